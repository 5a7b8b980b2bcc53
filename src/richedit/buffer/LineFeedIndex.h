// The positions of the LF bytes of one text block, in order: the line index of
// a TextBuffer's original text. One thread appends (the index worker) while
// another reads the entries published so far; storage grows in fixed chunks
// behind a fixed two-level directory, so nothing a reader holds ever moves and
// no gigabyte-sized array is ever copied.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace tv {

class LineFeedIndex {
 public:
  LineFeedIndex();
  ~LineFeedIndex();
  LineFeedIndex(const LineFeedIndex&) = delete;
  LineFeedIndex& operator=(const LineFeedIndex&) = delete;

  // Drops every entry (no reader or writer may be running).
  void clear();
  // Entries published so far.
  int64_t size() const { return count_.load(std::memory_order_acquire); }
  // Entry k (k < size()).
  int64_t at(int64_t k) const {
    return pages_[k >> kPageShift][(k >> kChunkShift) & kPageMask][k & kChunkMask];
  }
  // Number of entries < pos among the first `n` (n <= size()).
  int64_t lowerBound(int64_t pos, int64_t n) const;

  // Writer: appends the LF positions of bytes [data, data+len), which start at
  // text position `base`, and publishes them.
  void scan(const char* data, int64_t len, int64_t base);
  // Memory held, for figures.
  int64_t bytes() const;

 private:
  static constexpr int kChunkShift = 16;  // 64 Ki entries (512 KiB) per chunk
  static constexpr int64_t kChunkMask = (int64_t(1) << kChunkShift) - 1;
  static constexpr int kPageBits = 12;    // 4096 chunks per page
  static constexpr int kPageShift = kChunkShift + kPageBits;
  static constexpr int64_t kPageMask = (int64_t(1) << kPageBits) - 1;
  static constexpr int kPages = 4096;     // 2^40 entries in all

  int64_t* slot(int64_t k);  // writer: the storage of entry k, allocating as needed

  std::unique_ptr<std::unique_ptr<int64_t[]>[]> pages_[kPages];
  std::atomic<int64_t> count_{0};
  std::atomic<int64_t> chunks_{0};
};

}  // namespace tv
