/*
 * Positions are stored as varint gaps after the whole first entry of each run of kRun; push()
 * appends, at() and forEach() decode from a run's start, and takeFrom() either moves a whole list
 * or pushes entry by entry.
 */
#include "richedit/buffer/HitList.h"

namespace tv {

void HitList::push(Pos pos) {
  // A run's first entry is kept whole in runs_ with no gap written.
  if (count_ % kRun == 0) {
    // A run's gaps stay in one chunk, so that reading one never crosses over.
    constexpr int64_t kRunBytes = int64_t(kRun - 1) * kMaxVarint;
    if (chunks_.empty() || used_ + kRunBytes > kChunkBytes) {
      chunks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kChunkBytes));
      used_ = 0;
    }
    runs_.push_back({pos, static_cast<uint32_t>(chunks_.size() - 1), static_cast<uint32_t>(used_)});
  } else {
    uint8_t* p = chunks_.back().get() + used_;
    auto gap = static_cast<uint64_t>(pos - last_);
    // Seven bits per byte, low bits first, with the high bit set on all but the last byte; for
    // example, a gap of 300 becomes 0xAC 0x02.
    while (gap >= 0x80) {
      *p++ = static_cast<uint8_t>(gap | 0x80);
      gap >>= 7;
    }
    *p++ = static_cast<uint8_t>(gap);
    used_ = p - chunks_.back().get();
  }
  last_ = pos;
  ++count_;
}

void HitList::takeFrom(HitList& from) {
  if (from.empty()) return;
  // An empty list takes over the other list's chunks as they are, with no decoding.
  if (empty()) {
    *this = std::move(from);
  } else {
    from.forEach([this](Pos p) { push(p); });
  }
  from.clear();
}

void HitList::clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  runs_.clear();
  runs_.shrink_to_fit();
  used_ = 0;
  count_ = 0;
  last_ = -1;
}

HitList::Pos HitList::at(int64_t i) const {
  const Run& r = runs_[static_cast<size_t>(i / kRun)];
  const uint8_t* p = chunks_[r.chunk].get() + r.offset;
  Pos pos = r.first;
  // Entry i is its run's first entry plus i % kRun gaps; for example, i = 130 adds two gaps in run
  // 1.
  for (int64_t k = i % kRun; k > 0; --k) pos += readGap(p);
  return pos;
}

int64_t HitList::bytesHeld() const {
  return static_cast<int64_t>(chunks_.capacity() * sizeof(chunks_[0]) + runs_.capacity() * sizeof(Run)) +
         static_cast<int64_t>(chunks_.size()) * kChunkBytes;
}

}  // namespace tv
