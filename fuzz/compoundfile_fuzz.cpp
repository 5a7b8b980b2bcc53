// Fuzzes the compound-file reader with arbitrary bytes: it must answer
// without crashing, hanging or allocating beyond the input's size.
#include <cstddef>
#include <cstdint>

#include "core/CompoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tv::CompoundFileHasStream(data, size, tv::kSummaryInformationStream);
  tv::CompoundFileHasStream(data, size, "WordDocument");
  return 0;
}
