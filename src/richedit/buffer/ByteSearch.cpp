// SIMD candidate filter (first and last byte) plus a full check per candidate.
#include "richedit/buffer/ByteSearch.h"

#include <cstring>

#include "richedit/buffer/CpuFeatures.h"
#include "richedit/buffer/Windows1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tv {

// The needle is prepared once so each search only compares bytes. first_ and last_ each hold two
// forms, and a haystack byte equal to either form makes a candidate.
ByteNeedle::ByteNeedle(std::string_view needle, bool matchCase, bool crAsBlank, TextEncoding encoding)
    : bytes_(needle), matchCase_(matchCase), fold_(foldTable(encoding)) {
  // Without case the needle is stored folded, so matchesAt folds only the haystack byte before
  // comparing.
  if (!matchCase_)
    for (char& c : bytes_) c = static_cast<char>(fold_[static_cast<uint8_t>(c)]);
  if (bytes_.empty()) {
    // An empty needle's tables are never read: both find functions return before using them.
    first_[0] = first_[1] = last_[0] = last_[1] = 0;
    return;
  }
  const auto f = static_cast<uint8_t>(bytes_.front());
  const auto l = static_cast<uint8_t>(bytes_.back());
  first_[0] = first_[1] = f;
  last_[0] = last_[1] = l;
  if (!matchCase_) {
    // The second slot holds the other case of the folded byte, so "a" and "A" both pass the SIMD
    // filter.
    first_[1] = otherCaseTable(encoding)[f];
    last_[1] = otherCaseTable(encoding)[l];
  }
  if (crAsBlank) {
    // A blank has no other case, so its second slot is free for the CR.
    blankTakesCr_ = bytes_.find(' ') != std::string::npos;
    // A needle blank may match a stored CR, and a needle CR may match a CR that is shown as a
    // blank, so either one makes a hit uncertain against the text as shown.
    needsCheck_ = blankTakesCr_ || bytes_.find('\r') != std::string::npos;
    if (f == ' ') first_[1] = '\r';
    if (l == ' ') last_[1] = '\r';
  }
}

bool ByteNeedle::matchesAt(const char* p) const {
  // This is the slow path, byte by byte. A needle blank accepts a blank or a CR, and any other
  // byte is compared folded unless case matters.
  if (blankTakesCr_) {
    for (size_t i = 0; i < bytes_.size(); ++i) {
      const auto b = static_cast<uint8_t>(p[i]);
      const auto n = static_cast<uint8_t>(bytes_[i]);
      if (n == ' ' ? b != ' ' && b != '\r' : (matchCase_ ? b : fold_[b]) != n) return false;
    }
    return true;
  }
  if (matchCase_) return std::memcmp(p, bytes_.data(), bytes_.size()) == 0;
  for (size_t i = 0; i < bytes_.size(); ++i)
    if (fold_[static_cast<uint8_t>(p[i])] != static_cast<uint8_t>(bytes_[i])) return false;
  return true;
}

namespace {
#if defined(__SSE2__)
// Returns a 16-bit mask whose bit i is set when p[i] equals a first form and p[i+lastOff] equals a
// last form. For "abc" (lastOff 2), bit i means start i begins with a and ends with c.
inline uint32_t candidates(const char* p, int64_t lastOff, __m128i f0, __m128i f1, __m128i l0,
                           __m128i l1) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lastOff));
  const __m128i ma = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
  const __m128i mb = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(ma, mb)));
}
#endif

#if defined(__x86_64__)
// Candidates for starts [s, s+31] (needs bytes up to s+31+lastOff). kTwo:
// the first or the last byte has a second form (other case, CR for blank).
template <bool kTwo>
__attribute__((target("avx2"))) inline uint32_t candidates32(const char* p, int64_t lastOff,
                                                             const uint8_t* first, const uint8_t* last) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + lastOff));
  __m256i ma = _mm256_cmpeq_epi8(a, _mm256_set1_epi8(static_cast<char>(first[0])));
  __m256i mb = _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(last[0])));
  // With one form per end the second comparisons would only repeat the first, so kTwo false leaves
  // them out.
  if constexpr (kTwo) {
    ma = _mm256_or_si256(ma, _mm256_cmpeq_epi8(a, _mm256_set1_epi8(static_cast<char>(first[1]))));
    mb = _mm256_or_si256(mb, _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(last[1]))));
  }
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(ma, mb)));
}

// The first (last) full match among starts [0, lastStart] scanned 32 at a
// time; `s` is left at the first (last) start not scanned.
template <bool kTwo, typename Matches>
__attribute__((target("avx2"))) int64_t forward32(const char* hay, int64_t lastStart, int64_t m,
                                                  const uint8_t* first, const uint8_t* last,
                                                  const Matches& matches, int64_t& s) {
  // The loop stops while fewer than 32 starts remain. For n=100 and m=4, lastStart is 96, the
  // blocks scanned are 0, 32 and 64, and s is left at 96.
  for (; s + 31 <= lastStart; s += 32) {
    // mask &= mask - 1 clears the lowest bit, so candidates are tried from the lowest start up and
    // the first full match is the earliest.
    for (uint32_t mask = candidates32<kTwo>(hay + s, m - 1, first, last); mask; mask &= mask - 1) {
      const int64_t c = s + __builtin_ctz(mask);
      if (matches(hay + c)) return c;
    }
  }
  return -1;
}

template <bool kTwo, typename Matches>
__attribute__((target("avx2"))) int64_t backward32(const char* hay, int64_t m, const uint8_t* first,
                                                   const uint8_t* last, const Matches& matches,
                                                   int64_t& hi) {
  // Blocks run from the top down over starts hi-31..hi, so the first match found is the last in
  // the text. hi is left at the highest start not yet scanned.
  for (; hi >= 31; hi -= 32) {
    const int64_t s = hi - 31;
    for (uint32_t mask = candidates32<kTwo>(hay + s, m - 1, first, last); mask;) {
      // 31 minus the leading-zero count is the highest set bit, which is the highest candidate
      // start in this block.
      const int bit = 31 - __builtin_clz(mask);
      if (matches(hay + s + bit)) return s + bit;
      mask &= ~(1u << bit);
    }
  }
  return -1;
}
#endif
}  // namespace

int64_t ByteNeedle::findForward(const char* hay, int64_t n) const {
  const int64_t m = size();
  // An empty needle matches at 0. A haystack shorter than the needle, or a negative n, gives -1.
  if (m == 0 || n < m) return m == 0 && n >= 0 ? 0 : -1;
  const int64_t lastStart = n - m;
  // A one-byte needle with a single form is a plain memchr. With a second form (other case, or a
  // CR for a blank) the general path runs.
  if (m == 1 && first_[0] == first_[1]) {
    const void* hit = std::memchr(hay, first_[0], static_cast<size_t>(n));
    return hit ? static_cast<const char*>(hit) - hay : -1;
  }
  int64_t s = 0;
  auto matches = [this](const char* p) { return matchesAt(p); };
#if defined(__x86_64__)
  if (haveAvx2()) {
    const int64_t c = (first_[0] != first_[1] || last_[0] != last_[1]) ? forward32<true>(hay, lastStart, m, first_, last_, matches, s)
                          : forward32<false>(hay, lastStart, m, first_, last_, matches, s);
    // A miss leaves s at the first start not scanned, so the SSE2 and byte loops carry on from
    // there rather than from 0.
    if (c >= 0) return c;
  }
#endif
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
  // The remaining starts, fewer than a block, are checked one at a time. Without SSE2 this loop
  // does the whole search.
  for (; s <= lastStart; ++s) {
    const auto b = static_cast<uint8_t>(hay[s]);
    if ((b == first_[0] || b == first_[1]) && matchesAt(hay + s)) return s;
  }
  return -1;
}

int64_t ByteNeedle::findBackward(const char* hay, int64_t n) const {
  const int64_t m = size();
  // The backward search mirrors the forward one, but an empty needle matches at n, the end of the
  // haystack.
  if (m == 0 || n < m) return m == 0 && n >= 0 ? n : -1;
  int64_t hi = n - m;  // highest start still to check
  if (m == 1 && first_[0] == first_[1]) {
    const void* hit = ::memrchr(hay, first_[0], static_cast<size_t>(n));
    return hit ? static_cast<const char*>(hit) - hay : -1;
  }
  auto matches = [this](const char* p) { return matchesAt(p); };
#if defined(__x86_64__)
  if (haveAvx2()) {
    const int64_t c = (first_[0] != first_[1] || last_[0] != last_[1]) ? backward32<true>(hay, m, first_, last_, matches, hi)
                          : backward32<false>(hay, m, first_, last_, matches, hi);
    if (c >= 0) return c;
  }
#endif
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
  // The lowest starts, fewer than a block, are checked one at a time from hi down to 0.
  for (; hi >= 0; --hi) {
    const auto b = static_cast<uint8_t>(hay[hi]);
    if ((b == first_[0] || b == first_[1]) && matchesAt(hay + hi)) return hi;
  }
  return -1;
}

}  // namespace tv
