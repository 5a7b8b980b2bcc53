// The split decision and the section stream of split mode.
#include "core/SplitMode.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/ProjectDocTable.h"

namespace tv {

int32_t DecideSplitMode(int64_t fileSize, uint32_t splitSizeMb) {
  return fileSize > static_cast<int64_t>(splitSizeMb) * kBytesPerMegabyte ? 1 : 0;
}

int32_t DecideSplitMode(const char* path, uint32_t splitSizeMb) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) return 0;
  return DecideSplitMode(static_cast<int64_t>(st.st_size), splitSizeMb);
}

int32_t StreamEntryText(SectionEntry& entry, uint8_t* buffer, int32_t size) {
  const int64_t n = entry.text ? entry.textLength : 0;
  if (entry.streamPos < n) {
    const int64_t count = std::min<int64_t>(n - entry.streamPos, std::max<int32_t>(size, 0));
    std::memcpy(buffer, entry.text.get() + entry.streamPos, static_cast<std::size_t>(count));
    entry.streamPos += count;
    return static_cast<int32_t>(count);
  }
  entry.streamPos = 0;
  return 0;
}

uint32_t StreamSection(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered) {
  int32_t count = 0;
  if (cookie >= 0) {
    SectionTable* table = ProjectDocs().Find(static_cast<int32_t>(cookie / kSectionsPerSlot));
    SectionEntry* entry = table ? table->entry(static_cast<int32_t>(cookie % kSectionsPerSlot)) : nullptr;
    if (entry != nullptr && buffer != nullptr) count = StreamEntryText(*entry, buffer, size);
  }
  if (delivered) *delivered = count;
  return 0;
}

}  // namespace tv
