// LF scanning at memory speed: 64 bytes compared per step, positions taken
// from the bit mask, published to readers a chunk at a time.
#include "richedit/buffer/LineFeedIndex.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv {

LineFeedIndex::LineFeedIndex() = default;
LineFeedIndex::~LineFeedIndex() = default;

void LineFeedIndex::clear() {
  for (auto& p : pages_) p.reset();
  count_.store(0, std::memory_order_release);
  chunks_ = 0;
}

int64_t* LineFeedIndex::slot(int64_t k) {
  auto& page = pages_[k >> kPageShift];
  if (!page) page.reset(new std::unique_ptr<int64_t[]>[size_t(1) << kPageBits]);
  auto& chunk = page[(k >> kChunkShift) & kPageMask];
  if (!chunk) {
    chunk.reset(new int64_t[size_t(1) << kChunkShift]);
    ++chunks_;
  }
  return &chunk[k & kChunkMask];
}

int64_t LineFeedIndex::lowerBound(int64_t pos, int64_t n) const {
  int64_t lo = 0, hi = n;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (at(mid) < pos) lo = mid + 1; else hi = mid;
  }
  return lo;
}

void LineFeedIndex::scan(const char* data, int64_t len, int64_t base) {
  int64_t k = count_.load(std::memory_order_relaxed);
  int64_t* out = k >= 0 ? slot(k) : nullptr;
  int64_t room = (int64_t(1) << kChunkShift) - (k & kChunkMask);
  auto put = [&](int64_t pos) {
    if (room == 0) {
      count_.store(k, std::memory_order_release);
      out = slot(k);
      room = int64_t(1) << kChunkShift;
    }
    *out++ = pos;
    ++k;
    --room;
  };
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 64 <= len; i += 64) {
    const char* p = data + i;
    const uint64_t m0 = uint32_t(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf)));
    const uint64_t m1 = uint32_t(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), lf)));
    const uint64_t m2 = uint32_t(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), lf)));
    const uint64_t m3 = uint32_t(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), lf)));
    uint64_t m = m0 | (m1 << 16) | (m2 << 32) | (m3 << 48);
    while (m) {
      put(base + i + __builtin_ctzll(m));
      m &= m - 1;
    }
  }
#endif
  for (; i < len; ++i) {
    const void* hit = std::memchr(data + i, '\n', static_cast<size_t>(len - i));
    if (!hit) break;
    i = static_cast<const char*>(hit) - data;
    put(base + i);
  }
  count_.store(k, std::memory_order_release);
}

int64_t LineFeedIndex::bytes() const {
  return chunks_ * (int64_t(8) << kChunkShift) + int64_t(sizeof pages_);
}

}  // namespace tv
