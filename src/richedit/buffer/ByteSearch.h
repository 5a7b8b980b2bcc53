// Substring search over contiguous bytes at memory speed, with or without
// case folding (Windows-1252 letters). Candidates are found 16 positions at a
// time by comparing the needle's first and last byte (both cases) with SIMD,
// then checked in full; no per-character calls through a generic interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

class ByteNeedle {
 public:
  ByteNeedle(std::string_view needle, bool matchCase);

  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
  bool matchCase() const { return matchCase_; }
  // True when the needle matches the bytes at p (size() bytes readable).
  bool matchesAt(const char* p) const;

  // The first start s in [0, n - size()] where the needle matches, or -1.
  int64_t findForward(const char* hay, int64_t n) const;
  // The last such start, or -1.
  int64_t findBackward(const char* hay, int64_t n) const;

 private:
  std::string bytes_;   // folded when !matchCase_
  bool matchCase_;
  uint8_t first_[2];    // the first byte, both cases
  uint8_t last_[2];     // the last byte, both cases
};

}  // namespace tv
