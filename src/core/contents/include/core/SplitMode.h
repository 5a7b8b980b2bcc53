// Split mode of large project reports: the decision from the file size and
// the split size, and the stream-in callback over one section's kept text.
#pragma once

#include <cstdint>

#include "core/EditStream.h"
#include "core/SectionTable.h"

namespace tv {

inline constexpr int64_t kBytesPerMegabyte = 1048576;
inline constexpr int32_t kSectionsPerSlot = 1000;

// 1 when the file at `path` is larger than splitSizeMb * 1048576 bytes
// (64-bit arithmetic), 0 when it is not or its size cannot be read.
int32_t DecideSplitMode(const char* path, uint32_t splitSizeMb);
// The same decision from a known size.
int32_t DecideSplitMode(int64_t fileSize, uint32_t splitSizeMb);

// The cookie that names section `index` of the document in `slot`.
inline intptr_t SectionCookie(int32_t slot, int32_t index) {
  return static_cast<intptr_t>(slot) * kSectionsPerSlot + index;
}

// Stream-in callback over the kept text of the section named by `cookie`
// (ProjectDocs() slot cookie / 1000, entry cookie % 1000). Delivers the next
// bytes after the entry's streamPos and advances it; when nothing is left it
// delivers 0 and sets streamPos back to 0. A section without text, or an
// unknown slot or entry, streams as empty. Always returns 0.
uint32_t StreamSection(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered);

// The same over one entry, for callers that hold the table.
int32_t StreamEntryText(SectionEntry& entry, uint8_t* buffer, int32_t size);

}  // namespace tv
