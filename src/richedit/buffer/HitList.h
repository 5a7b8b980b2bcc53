// HitList: a long ascending list of text positions (Find All's matches) kept
// small. Positions are stored as the gaps between them, a varint each, in
// fixed-size chunks that never move, with the first position of every run of
// kRun entries kept whole so that any entry is found by decoding at most one
// run. Matches of a report are a few bytes to a few kilobytes apart, so an
// entry costs one to two bytes (at most ten, for gaps beyond 2^63 / 2^7);
// growing never copies what is held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tv {

class HitList {
 public:
  using Pos = int64_t;
  static constexpr int kRun = 128;                 // entries decoded to reach one
  static constexpr int64_t kChunkBytes = 64 << 10;  // storage grows by this much

  HitList() = default;
  HitList(HitList&&) noexcept = default;
  HitList& operator=(HitList&&) noexcept = default;

  // `pos` is greater than every position held.
  void push(Pos pos);
  // Moves every entry of `from` (all greater than ours) to the end of this
  // list; `from` is left empty.
  void takeFrom(HitList& from);
  void clear();

  int64_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Pos at(int64_t i) const;  // 0 <= i < size()
  Pos back() const { return last_; }
  // The memory the list holds (its chunks and run table).
  int64_t bytesHeld() const;

  // Calls f(pos) for every entry in order.
  template <typename F>
  void forEach(F&& f) const {
    for (size_t r = 0; r < runs_.size(); ++r) {
      const int64_t n = std::min<int64_t>(kRun, count_ - static_cast<int64_t>(r) * kRun);
      const uint8_t* p = chunks_[runs_[r].chunk].get() + runs_[r].offset;
      Pos pos = runs_[r].first;
      f(pos);
      for (int64_t k = 1; k < n; ++k) {
        pos += readGap(p);
        f(pos);
      }
    }
  }

 private:
  struct Run {
    Pos first;        // the run's first entry, whole
    uint32_t chunk;   // where the gaps of its other entries start
    uint32_t offset;
  };
  static constexpr int kMaxVarint = 10;

  static Pos readGap(const uint8_t*& p) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = *p++;
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return static_cast<Pos>(v);
    }
  }

  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  std::vector<Run> runs_;
  int64_t used_ = 0;  // bytes used of the last chunk
  int64_t count_ = 0;
  Pos last_ = -1;
};

}  // namespace tv
