// LF scanning at memory speed: 64 bytes compared per step, positions taken
// from the bit mask, published to readers as they are written.
#include "richedit/buffer/LineFeedIndex.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tv {

namespace {
std::atomic<int64_t> chunksBeforeFailure{-1};
}  // namespace

void LineFeedIndex::FailChunksAfterForTest(int64_t chunks) { chunksBeforeFailure = chunks; }

LineFeedIndex::LineFeedIndex() = default;
LineFeedIndex::~LineFeedIndex() { clear(); }

void LineFeedIndex::clear() {
  for (auto& p : pages_) p.reset();
  owned_.clear();
  for (auto& [addr, len] : storage_) ::munmap(addr, len);
  storage_.clear();
  count_.store(0, std::memory_order_release);
  bytes_ = 0;
  cur_ = nullptr;
}

LineFeedIndex::Chunk* LineFeedIndex::newChunk(int64_t c, int64_t base, bool wide) {
  const size_t len = static_cast<size_t>(kChunkSize) * (wide ? 8 : 4);
  for (int64_t left = chunksBeforeFailure.load(); left >= 0;) {
    if (left == 0) throw std::bad_alloc();
    if (chunksBeforeFailure.compare_exchange_weak(left, left - 1)) break;
  }
  void* mem = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) throw std::bad_alloc();
  // Huge pages from the second chunk on: a small text keeps a small index.
  if (c > 0) ::madvise(mem, len, MADV_HUGEPAGE);
  storage_.emplace_back(mem, len);
  bytes_ += static_cast<int64_t>(len);
  auto chunk = std::make_unique<Chunk>();
  chunk->base = base;
  if (wide) chunk->wide = static_cast<int64_t*>(mem);
  else chunk->narrow = static_cast<uint32_t*>(mem);
  Chunk* raw = chunk.get();
  owned_.push_back(std::move(chunk));
  auto& page = pages_[c >> kPageBits];
  if (!page) {
    page.reset(new std::atomic<Chunk*>[size_t(1) << kPageBits]);
    for (int64_t i = 0; i <= kPageMask; ++i) page[i].store(nullptr, std::memory_order_relaxed);
  }
  page[c & kPageMask].store(raw, std::memory_order_release);
  return raw;
}

// The current chunk cannot hold an entry 4 GiB past its base: copy what it has
// into 8-byte entries. Readers holding the narrow chunk still read valid data.
void LineFeedIndex::widen(int64_t c, int64_t filled) {
  const Chunk* old = cur_;
  Chunk* w = newChunk(c, old->base, true);
  for (int64_t i = 0; i < filled; ++i) w->wide[i] = old->base + old->narrow[i];
  cur_ = w;
}

int64_t LineFeedIndex::lowerBound(int64_t pos, int64_t n) const {
  if (n <= 0) return 0;
  // The last chunk whose first entry is below pos, then inside it.
  int64_t lo = 0, hi = (n - 1) >> kChunkShift;  // candidate chunks
  if (at(0) >= pos) return 0;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo + 1) / 2;
    if (chunk(mid)->base < pos) lo = mid; else hi = mid - 1;
  }
  const Chunk* c = chunk(lo);
  const int64_t first = lo << kChunkShift;
  const int64_t count = std::min(kChunkSize, n - first);
  if (c->wide) return first + (std::lower_bound(c->wide, c->wide + count, pos) - c->wide);
  const int64_t rel = pos - c->base;
  if (rel > int64_t(UINT32_MAX)) return first + count;
  return first + (std::lower_bound(c->narrow, c->narrow + count, static_cast<uint32_t>(rel)) -
                  c->narrow);
}

void LineFeedIndex::put(int64_t& k, int64_t pos) {
  const int64_t i = k & kChunkMask;
  if (i == 0) cur_ = newChunk(k >> kChunkShift, pos, false);
  if (cur_->narrow) {
    const int64_t rel = pos - cur_->base;
    if (rel <= int64_t(UINT32_MAX)) cur_->narrow[i] = static_cast<uint32_t>(rel);
    else {
      widen(k >> kChunkShift, i);
      cur_->wide[i] = pos;
    }
  } else {
    cur_->wide[i] = pos;
  }
  ++k;
}

namespace {
#if defined(__SSE2__)
// The bytes of 64 that equal `a` or `b` (b == a: one byte), as a bit mask.
template <bool kTwo>
inline uint64_t hits64(const char* p, __m128i a, __m128i b) {
  auto one = [&](const char* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i eq = _mm_cmpeq_epi8(v, a);
    if constexpr (kTwo) eq = _mm_or_si128(eq, _mm_cmpeq_epi8(v, b));
    return uint64_t(uint32_t(_mm_movemask_epi8(eq)));
  };
  return one(p) | (one(p + 16) << 16) | (one(p + 32) << 32) | (one(p + 48) << 48);
}
#endif

#if defined(__x86_64__)
bool haveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

// 64 bytes at a time with 32-byte compares, where the processor has them:
// calls take(offset, mask) per 64 bytes; returns the bytes covered.
template <bool kTwo, typename Take>
__attribute__((target("avx2"))) int64_t scanAvx2(const char* data, int64_t len, Take& take) {
  const __m256i a = _mm256_set1_epi8('\n');
  const __m256i b = _mm256_set1_epi8(0x08);
  // With form feeds: LF (0x0A) and FF (0x0C) differ only in bits 1 and 2, so
  // one compare with those bits cleared finds both (and the rare 0x08 and
  // 0x0E, which the caller's byte check passes over).
  const __m256i mask = _mm256_set1_epi8(static_cast<char>(0xF9));
  auto one = [&](const char* q) __attribute__((target("avx2"))) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i eq = kTwo ? _mm256_cmpeq_epi8(_mm256_and_si256(v, mask), b) : _mm256_cmpeq_epi8(v, a);
    return uint64_t(uint32_t(_mm256_movemask_epi8(eq)));
  };
  int64_t i = 0;
  for (; i + 64 <= len; i += 64) {
    const uint64_t m = one(data + i) | (one(data + i + 32) << 32);
    if (m) take(i, m);
  }
  return i;
}
#endif
}  // namespace

template <bool kPages>
void LineFeedIndex::scanImpl(const char* data, int64_t len, int64_t base, LineFeedIndex* formFeeds) {
  int64_t k = count_.load(std::memory_order_relaxed);
  int64_t kf = kPages ? formFeeds->count_.load(std::memory_order_relaxed) : 0;
  // The bytes of each 64 that are LFs (or form feeds) come as one mask; form
  // feeds are rare, so telling them apart costs a byte load per set bit and
  // no second pass over the block.
  auto take = [&](int64_t at, uint64_t m) {
    while (m) {
      const int off = __builtin_ctzll(m);
      if (!kPages) {
        put(k, base + at + off);
      } else {
        const char c = data[at + off];
        if (c == '\n') put(k, base + at + off);
        else if (c == '\f') formFeeds->put(kf, base + at + off);
      }
      m &= m - 1;
    }
  };
  int64_t i = 0;
#if defined(__x86_64__)
  if (haveAvx2()) i = scanAvx2<kPages>(data, len, take);
#endif
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ff = _mm_set1_epi8('\f');
  for (; i + 64 <= len; i += 64) take(i, hits64<kPages>(data + i, lf, ff));
#endif
  for (; i < len; ++i) {
    if (data[i] == '\n') put(k, base + i);
    else if (kPages && data[i] == '\f') formFeeds->put(kf, base + i);
  }
  if constexpr (kPages) formFeeds->count_.store(kf, std::memory_order_release);
  count_.store(k, std::memory_order_release);
}

void LineFeedIndex::scan(const char* data, int64_t len, int64_t base, LineFeedIndex* formFeeds) {
  if (formFeeds) scanImpl<true>(data, len, base, formFeeds);
  else scanImpl<false>(data, len, base, nullptr);
}

}  // namespace tv
