// Split mode of large project reports: the decision from the file size and
// the split size. A section shown is a range of the report file, read by the
// text engine as any report is (SectionEntry::shownBegin).
#pragma once

#include <cstdint>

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

}  // namespace tv
