// Find All: a worker thread lists every match over a snapshot of the text
// (the original block's stretches as they lie, or read from the file when the
// text is file-backed; a copy of the few bytes of the add buffer), searching
// it in blocks and handing the matches over in batches, so that the first
// ones show while a gigabyte is still searched. The matches wait for the
// owner in a HitList (a byte or two each), so that an owner busy elsewhere
// does not let them pile up at eight.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "richedit/buffer/ByteSearch.h"
#include "richedit/buffer/FileSource.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/TextBufferImpl.h"
#include "richedit/buffer/Windows1252.h"

namespace tv {

namespace {
constexpr Pos kFindAllBlock = Pos(4) << 20;  // searched between batches and cancel checks
constexpr size_t kFindAllBatch = 1 << 16;    // matches held by the worker before it hands them on
}  // namespace

struct FindAllJob {
  using State = TextBuffer::FindAllState;

  // The text as it stood at the start, stretch by stretch in text order.
  struct Stretch {
    const char* data;  // null: the file's bytes from srcStart on
    Pos start;         // text position of the stretch's first byte
    Pos len;
    Pos srcStart = 0;
  };
  std::vector<Stretch> stretches;
  FileSource* file = nullptr;  // outlives the job: a new text or the buffer's end stops it first
  std::string window;          // a file stretch's bytes being searched
  std::string addCopy;  // the add buffer may move with the next edit
  Pos length = 0;
  ByteNeedle needle;
  bool wholeWord;
  TextEncoding encoding;
  int64_t maxHits;

  std::thread worker;
  std::atomic<bool> cancel{false};
  std::atomic<Pos> searched{0};
  std::mutex mutex;            // guards `found` and `state`
  HitList found;               // not yet taken by the owner
  State state = State::Running;

  FindAllJob(std::string_view n, uint32_t flags, TextEncoding enc, int64_t max)
      : needle(n, (flags & FR_MATCHCASE) != 0, false, enc), wholeWord((flags & FR_WHOLEWORD) != 0), encoding(enc),
        maxHits(max) {}
  ~FindAllJob() { stop(State::Cancelled); }

  void stop(State why) {
    cancel = true;
    if (worker.joinable()) worker.join();
    std::lock_guard<std::mutex> g(mutex);
    if (state == State::Running) state = why;
  }

  // Bytes [from, from+n) of stretch s; false when the file can no longer be
  // read as it was indexed (the list would name places in another text).
  bool read(const Stretch& s, Pos from, Pos n, char* out) const {
    if (s.data) {
      std::copy_n(s.data + from, n, out);
      return true;
    }
    return file->readUncached(s.srcStart + from, n, out) == n && file->readable();
  }

  // The bytes of stretch s from `from` on, n of them: in place, or read into
  // the window. Null when the file changed.
  const char* bytesOf(const Stretch& s, Pos from, Pos n) {
    if (s.data) return s.data + from;
    window.resize(static_cast<size_t>(n));
    return read(s, from, n, window.data()) ? window.data() : nullptr;
  }

  // The byte at text position pos (0 <= pos < length); a blank when unreadable.
  char at(Pos pos) const {
    const auto it = std::upper_bound(stretches.begin(), stretches.end(), pos,
                                     [](Pos p, const Stretch& s) { return p < s.start; });
    const Stretch& s = *std::prev(it);
    char c = ' ';
    return read(s, pos - s.start, 1, &c) ? c : ' ';
  }

  bool isWholeWord(Pos c) const {
    const Pos m = needle.size();
    if (c > 0 && isWordByte(static_cast<uint8_t>(at(c - 1)), encoding)) return false;
    if (c + m < length && isWordByte(static_cast<uint8_t>(at(c + m)), encoding)) return false;
    return true;
  }

  // A match straddling the end of stretch i at start c (its bytes gathered).
  bool straddles(size_t i, Pos c) const {
    const Pos m = needle.size();
    if (c + m > length) return false;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(m));
    for (size_t k = i; k < stretches.size() && static_cast<Pos>(bytes.size()) < m; ++k) {
      const Stretch& s = stretches[k];
      const Pos from = std::max(c, s.start) - s.start;
      const Pos n = std::min(s.len - from, m - static_cast<Pos>(bytes.size()));
      const size_t had = bytes.size();
      bytes.resize(had + static_cast<size_t>(n));
      if (!read(s, from, n, bytes.data() + had)) return false;
    }
    return static_cast<Pos>(bytes.size()) == m && needle.matchesAt(bytes.data());
  }

  void run() {
    const Pos m = needle.size();
    Pos next = 0;  // matches start at or after the end of the one before
    std::vector<Pos> batch;
    int64_t total = 0;
    auto publish = [&](Pos upTo) {
      searched.store(upTo, std::memory_order_relaxed);
      if (batch.empty()) return;
      std::lock_guard<std::mutex> g(mutex);
      for (const Pos p : batch) found.push(p);
      batch.clear();
    };
    batch.reserve(kFindAllBatch);
    auto take = [&](Pos c) {
      if (wholeWord && !isWholeWord(c)) return false;
      batch.push_back(c);
      next = c + m;
      if (batch.size() == kFindAllBatch) publish(c);  // a block of one-letter matches
      return ++total >= maxHits;
    };
    for (size_t i = 0; i < stretches.size(); ++i) {
      const Stretch& s = stretches[i];
      // Matches wholly inside the stretch, a block at a time.
      for (Pos a = std::max<Pos>(next - s.start, 0); a + m <= s.len;) {
        // Stopped: stop() names the reason once the worker is gone.
        if (cancel.load(std::memory_order_relaxed)) return publish(s.start + a);
        const Pos b = std::min(s.len - m, a + kFindAllBlock - 1);  // starts a..b
        Pos lo = std::max(a, next - s.start);
        const char* bytes = bytesOf(s, lo, b - lo + m);
        if (!bytes) return finish(State::TextChanged, publish, s.start + lo);
        const Pos base = lo;
        while (lo <= b) {
          const Pos r = needle.findForward(bytes + (lo - base), b - lo + m);
          if (r < 0) break;
          const Pos c = lo + r;
          if (take(s.start + c)) return finish(State::Truncated, publish, s.start + c + m);
          lo = std::max(c + 1, next - s.start);
        }
        a = b + 1;
        publish(s.start + a);
      }
      // Matches that begin in the stretch's last m-1 bytes and end beyond it.
      if (i + 1 < stretches.size()) {
        for (Pos c = std::max({s.start + s.len - m + 1, s.start, next}); c < s.start + s.len; ++c) {
          if (c >= next && straddles(i, c) && take(c)) return finish(State::Truncated, publish, c + m);
        }
      }
    }
    finish(State::Finished, publish, length);
  }

  template <typename Publish>
  void finish(State why, Publish& publish, Pos upTo) {
    publish(std::min(upTo, length));
    std::lock_guard<std::mutex> g(mutex);
    if (state == State::Running) state = why;
  }
};

void TextBuffer::Impl::stopFindAll(TextBuffer::FindAllState why) {
  if (findAll) findAll->stop(why);
}

void TextBuffer::startFindAll(std::string_view needle, uint32_t flags, int64_t maxHits) {
  Impl& d = *d_;
  if (d.findAll) d.findAll->stop(FindAllState::Cancelled);
  d.findAll.reset();
  d.takeLoaded(true);  // the search covers the whole text, as find does
  auto job = std::make_shared<FindAllJob>(needle, flags, encoding(), std::max<int64_t>(maxHits, 1));
  job->length = length_;
  job->addCopy = d.add;
  for (size_t i = 0; i < d.pieces.size(); ++i) {
    const Piece& p = d.pieces[i];
    if (p.src == 0 && d.file) {
      job->stretches.push_back({nullptr, d.cumLen[i], p.len, p.start});
      continue;
    }
    const char* base = p.src ? job->addCopy.data() : d.original.data();
    job->stretches.push_back({base + p.start, d.cumLen[i], p.len});
  }
  job->file = d.file.get();
  d.findAll = job;
  if (needle.empty() || static_cast<Pos>(needle.size()) > length_) {
    job->searched = length_;
    job->state = FindAllState::Finished;
    return;
  }
  FindAllJob* raw = job.get();
  job->worker = std::thread([raw] { raw->run(); });
}

TextBuffer::FindAllState TextBuffer::takeFindAllHits(HitList& out) {
  FindAllJob* job = d_->findAll.get();
  if (!job) return FindAllState::None;
  HitList got;
  FindAllState state;
  {
    std::lock_guard<std::mutex> g(job->mutex);
    got = std::move(job->found);
    job->found.clear();
    state = job->state;
  }
  out.takeFrom(got);  // outside the lock: the worker goes on meanwhile
  return state;
}

TextBuffer::FindAllState TextBuffer::takeFindAllHits(std::vector<Pos>& out) {
  HitList got;
  const FindAllState state = takeFindAllHits(got);
  out.reserve(out.size() + static_cast<size_t>(got.size()));
  got.forEach([&out](Pos p) { out.push_back(p); });
  return state;
}

void TextBuffer::cancelFindAll() { d_->stopFindAll(FindAllState::Cancelled); }

Pos TextBuffer::findAllSearched() const {
  return d_->findAll ? d_->findAll->searched.load(std::memory_order_relaxed) : 0;
}

Pos TextBuffer::findAllLength() const { return d_->findAll ? d_->findAll->length : 0; }

}  // namespace tv
