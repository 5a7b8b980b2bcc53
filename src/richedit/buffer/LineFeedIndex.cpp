// LF scanning at memory speed: 64 bytes compared per step, positions taken
// from the bit mask, published to readers as they are written.
#include "richedit/buffer/LineFeedIndex.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "richedit/buffer/CpuFeatures.h"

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

LineFeedIndex::LineFeedIndex(bool dense) : dense_(dense) {}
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

LineFeedIndex::Chunk* LineFeedIndex::newChunk(int64_t c, int64_t base, Width width, bool publish) {
  // Entry arrays of 2, 4 or 8 MiB: whole huge pages. A small chunk's group
  // table lies apart, so that its entries fill their huge page exactly.
  const size_t groupBytes = static_cast<size_t>(kChunkSize >> kGroupShift) * 4;
  const size_t len = static_cast<size_t>(kChunkSize) * (width == Width::Small ? 2 : width == Width::Narrow ? 4 : 8);
  for (int64_t left = chunksBeforeFailure.load(); left >= 0;) {
    if (left == 0) throw std::bad_alloc();
    if (chunksBeforeFailure.compare_exchange_weak(left, left - 1)) break;
  }
  auto map = [this](size_t bytes) {
    void* mem = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) throw std::bad_alloc();
    storage_.emplace_back(mem, bytes);
    bytes_ += static_cast<int64_t>(bytes);
    return mem;
  };
  void* mem = map(len);
  // Huge pages from the second chunk on: a small text keeps a small index.
  if (c > 0) ::madvise(mem, len, MADV_HUGEPAGE);
  auto chunk = std::make_unique<Chunk>();
  chunk->base = base;
  if (width == Width::Small) {
    chunk->small = static_cast<uint16_t*>(mem);
    chunk->group = static_cast<uint32_t*>(map(groupBytes));
  } else if (width == Width::Wide) {
    chunk->wide = static_cast<int64_t*>(mem);
  } else {
    chunk->narrow = static_cast<uint32_t*>(mem);
  }
  Chunk* raw = chunk.get();
  owned_.push_back(std::move(chunk));
  if (publish) this->publish(c, raw);
  return raw;
}

void LineFeedIndex::publish(int64_t c, Chunk* chunk) {
  auto& page = pages_[c >> kPageBits];
  if (!page) {
    page.reset(new std::atomic<Chunk*>[size_t(1) << kPageBits]);
    for (int64_t i = 0; i <= kPageMask; ++i) page[i].store(nullptr, std::memory_order_relaxed);
  }
  page[c & kPageMask].store(chunk, std::memory_order_release);
}

// The current chunk cannot hold the next entry in its width (a group of lines
// spanning 64 KiB, or lines 4 GiB past its base): copy what it has into
// wider entries. Readers holding the old chunk still read valid data.
void LineFeedIndex::widen(int64_t c, int64_t filled, Width width) {
  const Chunk* old = cur_;
  Chunk* w = newChunk(c, old->base, width, false);
  for (int64_t i = 0; i < filled; ++i) {
    const int64_t rel = old->small ? int64_t(old->group[i >> kGroupShift]) + old->small[i]
                                   : old->narrow ? int64_t(old->narrow[i]) : old->wide[i] - old->base;
    if (width == Width::Wide) w->wide[i] = old->base + rel;
    else w->narrow[i] = static_cast<uint32_t>(rel);
  }
  publish(c, w);  // filled first: a reader may look at these entries at once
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
  if (c->narrow)
    return first + (std::lower_bound(c->narrow, c->narrow + count, static_cast<uint32_t>(rel)) - c->narrow);
  // The last group whose first entry is below pos (the chunk's first is), then inside it.
  const int64_t groups = ((count - 1) >> kGroupShift) + 1;
  const int64_t g = (std::lower_bound(c->group, c->group + groups, static_cast<uint32_t>(rel)) - c->group) - 1;
  const int64_t gFirst = g << kGroupShift;
  const int64_t gEnd = std::min(count, gFirst + (int64_t(1) << kGroupShift));
  const int64_t inGroup = rel - c->group[g];
  if (inGroup > int64_t(UINT16_MAX)) return first + gEnd;
  return first + (std::lower_bound(c->small + gFirst, c->small + gEnd, static_cast<uint16_t>(inGroup)) - c->small);
}

void LineFeedIndex::put(int64_t& k, int64_t pos) {
  const int64_t i = k & kChunkMask;
  if (i == 0) cur_ = newChunk(k >> kChunkShift, pos, dense_ ? Width::Small : Width::Narrow);
  const int64_t rel = pos - cur_->base;
  if (cur_->small) {
    const int64_t g = i >> kGroupShift;
    if ((i & ((int64_t(1) << kGroupShift) - 1)) == 0 && rel <= int64_t(UINT32_MAX))
      cur_->group[g] = static_cast<uint32_t>(rel);
    const int64_t inGroup = rel - cur_->group[g];
    if (rel <= int64_t(UINT32_MAX) && inGroup <= int64_t(UINT16_MAX)) {
      cur_->small[i] = static_cast<uint16_t>(inGroup);
      ++k;
      return;
    }
    widen(k >> kChunkShift, i, rel <= int64_t(UINT32_MAX) ? Width::Narrow : Width::Wide);
  }
  if (cur_->narrow) {
    if (rel <= int64_t(UINT32_MAX)) cur_->narrow[i] = static_cast<uint32_t>(rel);
    else {
      widen(k >> kChunkShift, i, Width::Wide);
      cur_->wide[i] = pos;
    }
  } else {
    cur_->wide[i] = pos;
  }
  ++k;
}

namespace {
#if defined(__x86_64__)
// 64 bytes at a time with 32-byte compares, where the processor has them.
template <typename Take>
__attribute__((target("avx2"))) void lfsAvx2(const char* data, int64_t from, int64_t to, Take& take) {
  const __m256i lf = _mm256_set1_epi8('\n');
  for (int64_t i = from; i < to; i += 64) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    const uint64_t m = uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, lf)))) |
                       (uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v1, lf)))) << 32);
    if (m) take(i, m);
  }
}
#endif

// Calls take(offset, mask) for each 64 bytes of [from, to) with an LF, the
// mask's bits the LFs; then take(offset, 1) for each LF of the tail.
template <typename Take>
void forEachLf(const char* data, int64_t from, int64_t to, Take& take) {
  const int64_t whole = from + ((to - from) & ~int64_t(63));
  int64_t i = from;
#if defined(__x86_64__)
  if (haveAvx2()) {
    lfsAvx2(data, from, whole, take);
    i = whole;
  }
#endif
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  auto one = [&](const char* q) {
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), lf))));
  };
  for (; i < whole; i += 64) {
    const char* p = data + i;
    if (const uint64_t m = one(p) | (one(p + 16) << 16) | (one(p + 32) << 32) | (one(p + 48) << 48)) take(i, m);
  }
#endif
  for (; i < to; ++i)
    if (data[i] == '\n') take(i, 1);
}
}  // namespace

template <bool kPages>
void LineFeedIndex::scanImpl(const char* data, int64_t len, int64_t base, LineFeedIndex* formFeeds) {
  int64_t k = count_.load(std::memory_order_relaxed);
  auto takeLf = [&](int64_t at, uint64_t m) {
    for (; m; m &= m - 1) put(k, base + at + __builtin_ctzll(m));
  };
  if constexpr (!kPages) {
    forEachLf(data, 0, len, takeLf);
  } else {
    // Form feeds are rare: a stretch is gone over for LFs exactly as without
    // them, then for form feeds with memchr while it is still in the cache,
    // which costs less than testing for them beside every LF compare.
    int64_t kf = formFeeds->count_.load(std::memory_order_relaxed);
    constexpr int64_t kStretch = int64_t(64) << 10;
    for (int64_t s = 0; s < len; s += kStretch) {
      const int64_t e = std::min(len, s + kStretch);
      forEachLf(data, s, e, takeLf);
      for (const char* q = data + s; (q = static_cast<const char*>(std::memchr(q, '\f', static_cast<size_t>(data + e - q))));
           ++q)
        formFeeds->put(kf, base + (q - data));
    }
    formFeeds->count_.store(kf, std::memory_order_release);
  }
  count_.store(k, std::memory_order_release);
}

void LineFeedIndex::scan(const char* data, int64_t len, int64_t base, LineFeedIndex* formFeeds) {
  if (formFeeds) scanImpl<true>(data, len, base, formFeeds);
  else scanImpl<false>(data, len, base, nullptr);
}

}  // namespace tv
