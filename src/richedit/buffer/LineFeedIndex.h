// The positions of the LF bytes of one text block, in order: the line index of
// a TextBuffer's original text. One thread appends (the index worker) while
// another reads the entries published so far. Entries live in chunks of 1 Mi
// behind a fixed two-level directory, so nothing a reader holds ever moves and
// no big array is ever copied. A chunk stores each entry as a 2-byte offset
// from the first entry of its group of 256, beside a 4-byte offset per group
// from the chunk's first entry, so the index costs about 2 bytes per line.
// A group whose lines span 64 KiB or more switches its chunk to 4-byte
// offsets, and a chunk whose lines span 4 GiB or more to 8-byte entries.
// Chunks sit in huge pages.
// The same pass may list the form feeds (page starts) in a sibling index.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tv {

class LineFeedIndex {
 public:
  // `dense`: entries mostly less than 256 bytes apart (the LFs of a text);
  // otherwise (form feeds) they are kept in 4-byte offsets from the start.
  explicit LineFeedIndex(bool dense = true);
  ~LineFeedIndex();
  LineFeedIndex(const LineFeedIndex&) = delete;
  LineFeedIndex& operator=(const LineFeedIndex&) = delete;

  // Drops every entry (no reader or writer may be running).
  void clear();
  // Entries published so far.
  int64_t size() const { return count_.load(std::memory_order_acquire); }
  // Entry k (k < size()).
  int64_t at(int64_t k) const {
    const Chunk* c = chunk(k >> kChunkShift);
    const int64_t i = k & kChunkMask;
    if (c->small) return c->base + c->group[i >> kGroupShift] + c->small[i];
    return c->wide ? c->wide[i] : c->base + c->narrow[i];
  }
  // Number of entries < pos among the first `n` (n <= size()).
  int64_t lowerBound(int64_t pos, int64_t n) const;

  // Writer: appends the LF positions of bytes [data, data+len), which start at
  // text position `base`, and publishes them. Throws std::bad_alloc when no
  // memory for a chunk can be had; nothing of that call is published then, so
  // the same bytes may be scanned again. With `formFeeds`, the positions of
  // the FF bytes are appended to that index in the same pass (published
  // before this index's entries).
  void scan(const char* data, int64_t len, int64_t base, LineFeedIndex* formFeeds = nullptr);
  // Tests: chunks that may still be made before the next ones fail as if
  // memory had run out (-1: no limit).
  static void FailChunksAfterForTest(int64_t chunks);
  // Memory held, for figures.
  int64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  static constexpr int kChunkShift = 20;  // 1 Mi entries: 2 MiB small, 4 MiB narrow, 8 MiB wide
  static constexpr int kGroupShift = 8;   // 256 entries to a group of a small chunk
  static constexpr int64_t kChunkSize = int64_t(1) << kChunkShift;
  static constexpr int64_t kChunkMask = kChunkSize - 1;
  static constexpr int kPageBits = 12;    // 4096 chunks per directory page
  static constexpr int64_t kPageMask = (int64_t(1) << kPageBits) - 1;
  static constexpr int kPages = 512;      // 2^41 entries in all

  // Immutable once published, except for entries appended behind `count_`.
  struct Chunk {
    int64_t base = 0;           // the chunk's first entry
    uint16_t* small = nullptr;  // entry - base - group[entry's group]
    uint32_t* group = nullptr;  // a small chunk's group's first entry - base
    uint32_t* narrow = nullptr; // entry - base
    int64_t* wide = nullptr;    // entries as they are
  };
  enum class Width { Small, Narrow, Wide };

  const Chunk* chunk(int64_t c) const {
    return pages_[c >> kPageBits][c & kPageMask].load(std::memory_order_acquire);
  }
  Chunk* newChunk(int64_t c, int64_t base, Width width, bool publish = true);
  void publish(int64_t c, Chunk* chunk);
  void widen(int64_t c, int64_t filled, Width width);
  void put(int64_t& k, int64_t pos);
  template <bool kPages>
  void scanImpl(const char* data, int64_t len, int64_t base, LineFeedIndex* formFeeds);

  std::unique_ptr<std::atomic<Chunk*>[]> pages_[kPages];
  std::vector<std::unique_ptr<Chunk>> owned_;  // every chunk made, retired ones included
  std::vector<std::pair<void*, size_t>> storage_;  // mappings to release
  std::atomic<int64_t> count_{0};
  std::atomic<int64_t> bytes_{0};
  Chunk* cur_ = nullptr;  // writer's chunk
  bool dense_ = true;
};

}  // namespace tv
