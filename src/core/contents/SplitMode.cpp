// The split decision of split mode.
#include "core/SplitMode.h"

#include <sys/stat.h>


namespace tv {

// A size strictly above the limit splits: with splitSizeMb 2, exactly 2 * kBytesPerMegabyte bytes
// still gives 0.
int32_t DecideSplitMode(int64_t fileSize, uint32_t splitSizeMb) {
  return fileSize > static_cast<int64_t>(splitSizeMb) * kBytesPerMegabyte ? 1 : 0;
}

// A null path or a failing stat gives 0, no split.
int32_t DecideSplitMode(const char* path, uint32_t splitSizeMb) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) return 0;
  return DecideSplitMode(static_cast<int64_t>(st.st_size), splitSizeMb);
}

}  // namespace tv
