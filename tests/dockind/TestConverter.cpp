// A stand-in converter library for the tests: records each call in the file
// named by TV_TEST_CONVERTER_LOG, one line per call, and answers the format
// question with TV_CONVERTER_ANSWER (1 unless the build says otherwise).
#include <cstdio>
#include <cstdlib>

#include "core/Converter.h"

#ifndef TV_CONVERTER_ANSWER
#define TV_CONVERTER_ANSWER 1
#endif

namespace {

void Record(const char* what, const char* detail) {
  const char* logPath = std::getenv("TV_TEST_CONVERTER_LOG");
  if (logPath == nullptr) return;
  if (std::FILE* f = std::fopen(logPath, "a")) {
    std::fprintf(f, "%s %s %s\n", TV_CONVERTER_ID, what, detail);
    std::fclose(f);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t InitConverter32(void* ownerWindow,
                                                                          const char* moduleName) {
  Record(ownerWindow == nullptr ? "init null" : "init window", moduleName);
  return 0;
}

#ifndef TV_CONVERTER_NO_FORMAT_ENTRY
extern "C" __attribute__((visibility("default"))) int32_t IsFormatCorrect32(
    char* fileNameBlock, char* descriptionBlock) {
  bool clean = true;
  for (int i = 0; i < tv::kConverterDescriptionSize; ++i) clean = clean && descriptionBlock[i] == 0;
  // Scribble over the description block: the caller must not care.
  for (int i = 0; i < tv::kConverterDescriptionSize; ++i) descriptionBlock[i] = 'x';
  Record(clean ? "format clean" : "format dirty", fileNameBlock);
  return TV_CONVERTER_ANSWER;
}
[[maybe_unused]] static const PfnIsFormatCorrect32 kFormatSignature = &IsFormatCorrect32;
#endif

[[maybe_unused]] static const PfnInitConverter32 kInitSignature = &InitConverter32;
