// A minimal reader of compound files (the structured-storage container of
// older word-processor documents): it answers only whether the root storage
// holds a stream of a given name. Versions 3 (512-byte sectors) and 4
// (4096-byte sectors) are read; the allocation table is followed through the
// header's list and its extension sectors.
//
// The input is untrusted. Sector numbers out of range, chains that loop,
// truncated files and absurd counts all answer false; the work and memory
// spent are bounded by the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

// The standard summary-information property stream: character 5, then the name.
inline constexpr std::string_view kSummaryInformationStream = "\x05" "SummaryInformation";

// Whether the compound file at `path` has a stream named `name` directly in
// its root storage. Each byte of `name` is one character (code 0 to 255);
// letters a-z compare without regard to case, as the format's names do.
// False when the file cannot be read or is not a well-formed compound file.
bool CompoundFileHasStream(const std::string& path, std::string_view name);

// The same over a compound file held in memory.
bool CompoundFileHasStream(const uint8_t* data, size_t size, std::string_view name);

}  // namespace tv
