// Substring search over contiguous bytes at memory speed, with or without
// case folding (the letters of the text's encoding). Candidates are found 16 positions at a
// time (32 with AVX2) by comparing the needle's first and last byte (both
// cases) with SIMD, then checked in full; no per-character calls through a
// generic interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "richedit/buffer/TextEncoding.h"

namespace tv {

class ByteNeedle {
 public:
  // With `crAsBlank`, a CR in the haystack also matches a blank of the
  // needle: for bytes as stored in a file whose CR before an LF is shown as a
  // blank. Such a search finds every match as shown and perhaps more: check
  // each hit against the bytes as shown when hitsNeedCheck().
  ByteNeedle(std::string_view needle, bool matchCase, bool crAsBlank = false,
             TextEncoding encoding = TextEncoding::Windows1252);

  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
  bool matchCase() const { return matchCase_; }
  bool hitsNeedCheck() const { return needsCheck_; }
  // True when the needle matches the bytes at p (size() bytes readable).
  bool matchesAt(const char* p) const;

  // The first start s in [0, n - size()] where the needle matches, or -1.
  int64_t findForward(const char* hay, int64_t n) const;
  // The last such start, or -1.
  int64_t findBackward(const char* hay, int64_t n) const;

 private:
  std::string bytes_;   // folded when !matchCase_
  bool matchCase_;
  bool blankTakesCr_ = false;  // a blank of the needle matches a CR too
  bool needsCheck_ = false;
  uint8_t first_[2];    // the first byte, both cases
  uint8_t last_[2];     // the last byte, both cases
  const uint8_t* fold_;  // the encoding's case folding
};

}  // namespace tv
