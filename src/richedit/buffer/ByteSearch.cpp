// SIMD candidate filter (first and last byte) plus a full check per candidate.
#include "richedit/buffer/ByteSearch.h"

#include <cstring>

#include "richedit/buffer/Windows1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv {

ByteNeedle::ByteNeedle(std::string_view needle, bool matchCase)
    : bytes_(needle), matchCase_(matchCase) {
  if (!matchCase_)
    for (char& c : bytes_) c = static_cast<char>(foldCp1252(static_cast<uint8_t>(c)));
  if (bytes_.empty()) {
    first_[0] = first_[1] = last_[0] = last_[1] = 0;
    return;
  }
  const auto f = static_cast<uint8_t>(bytes_.front());
  const auto l = static_cast<uint8_t>(bytes_.back());
  first_[0] = first_[1] = f;
  last_[0] = last_[1] = l;
  if (!matchCase_) {
    first_[1] = otherCaseCp1252(f);
    last_[1] = otherCaseCp1252(l);
  }
}

bool ByteNeedle::matchesAt(const char* p) const {
  if (matchCase_) return std::memcmp(p, bytes_.data(), bytes_.size()) == 0;
  for (size_t i = 0; i < bytes_.size(); ++i)
    if (foldCp1252(static_cast<uint8_t>(p[i])) != static_cast<uint8_t>(bytes_[i])) return false;
  return true;
}

#if defined(__SSE2__)
namespace {
inline uint32_t candidates(const char* p, int64_t lastOff, __m128i f0, __m128i f1, __m128i l0,
                           __m128i l1) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lastOff));
  const __m128i ma = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
  const __m128i mb = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(ma, mb)));
}
}  // namespace
#endif

int64_t ByteNeedle::findForward(const char* hay, int64_t n) const {
  const int64_t m = size();
  if (m == 0 || n < m) return m == 0 && n >= 0 ? 0 : -1;
  const int64_t lastStart = n - m;
  if (m == 1 && matchCase_) {
    const void* hit = std::memchr(hay, bytes_[0], static_cast<size_t>(n));
    return hit ? static_cast<const char*>(hit) - hay : -1;
  }
  int64_t s = 0;
#if defined(__SSE2__)
  const __m128i f0 = _mm_set1_epi8(static_cast<char>(first_[0]));
  const __m128i f1 = _mm_set1_epi8(static_cast<char>(first_[1]));
  const __m128i l0 = _mm_set1_epi8(static_cast<char>(last_[0]));
  const __m128i l1 = _mm_set1_epi8(static_cast<char>(last_[1]));
  // Block at s covers starts s..s+15; needs bytes up to s+15+m-1 < n.
  for (; s + 15 <= lastStart; s += 16) {
    uint32_t mask = candidates(hay + s, m - 1, f0, f1, l0, l1);
    while (mask) {
      const int64_t c = s + __builtin_ctz(mask);
      if (matchesAt(hay + c)) return c;
      mask &= mask - 1;
    }
  }
#endif
  for (; s <= lastStart; ++s) {
    const auto b = static_cast<uint8_t>(hay[s]);
    if ((b == first_[0] || b == first_[1]) && matchesAt(hay + s)) return s;
  }
  return -1;
}

int64_t ByteNeedle::findBackward(const char* hay, int64_t n) const {
  const int64_t m = size();
  if (m == 0 || n < m) return m == 0 && n >= 0 ? n : -1;
  int64_t hi = n - m;  // highest start still to check
  if (m == 1 && matchCase_) {
    const void* hit = ::memrchr(hay, bytes_[0], static_cast<size_t>(n));
    return hit ? static_cast<const char*>(hit) - hay : -1;
  }
#if defined(__SSE2__)
  const __m128i f0 = _mm_set1_epi8(static_cast<char>(first_[0]));
  const __m128i f1 = _mm_set1_epi8(static_cast<char>(first_[1]));
  const __m128i l0 = _mm_set1_epi8(static_cast<char>(last_[0]));
  const __m128i l1 = _mm_set1_epi8(static_cast<char>(last_[1]));
  // Block covering starts hi-15..hi.
  for (; hi >= 15; hi -= 16) {
    const int64_t s = hi - 15;
    uint32_t mask = candidates(hay + s, m - 1, f0, f1, l0, l1);
    while (mask) {
      const int bit = 31 - __builtin_clz(mask);
      if (matchesAt(hay + s + bit)) return s + bit;
      mask &= ~(1u << bit);
    }
  }
#endif
  for (; hi >= 0; --hi) {
    const auto b = static_cast<uint8_t>(hay[hi]);
    if ((b == first_[0] || b == first_[1]) && matchesAt(hay + hi)) return hi;
  }
  return -1;
}

}  // namespace tv
