// TextBuffer search and replace-all. Each piece is searched in place (SIMD
// candidate filter in ByteSearch); only the few bytes around a piece boundary
// are copied, to find matches that straddle it. A file-backed piece is read
// in windows of up to a MiB that overlap by the needle's length, past the
// block cache, so a search of a whole report costs no memory beyond one
// window; a long stretch of it is shared with a second thread. Those windows
// hold the file's bytes mostly as stored (a CR before an LF not turned into a
// blank, one pass saved): the search there takes a CR for a blank, and a hit
// that only matched that way is checked as shown.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "richedit/buffer/ByteSearch.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/TextBufferImpl.h"
#include "richedit/buffer/Windows1252.h"

namespace tv {
namespace {

// Windows start small (a match is often near) and double up to kWindow.
constexpr Pos kFirstWindow = Pos(64) << 10;
constexpr Pos kWindow = Pos(1) << 20;

struct Searcher {
  const TextBuffer& buf;
  const TextBuffer::Impl& d;
  const ByteNeedle& nd;
  const ByteNeedle& stored;  // nd for a file's bytes as stored
  bool wholeWord;
  mutable std::unique_ptr<char[]> window = {};  // a file-backed piece's bytes being searched
  mutable Pos windowSize = 0;
  mutable size_t windowPiece = SIZE_MAX;  // what it holds: piece, text position, bytes
  mutable Pos windowFrom = 0, windowLen = 0;

  // Bytes [from, from+n) of piece i (text positions), read into `window`
  // unless it holds them already. A Replace All searches on from each of
  // millions of matches, so a window is read kWindow long where the piece
  // allows, and the next searches find their bytes in it.
  const char* readWindow(size_t i, Pos from, Pos n) const {
    if (i == windowPiece && from >= windowFrom && from + n <= windowFrom + windowLen)
      return window.get() + (from - windowFrom);
    const Piece& p = d.pieces[i];
    n = std::max(n, std::min(kWindow, d.cumLen[i + 1] - from));
    if (windowSize < n) {
      window = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(n));
      windowSize = n;
    }
    d.file->copyForScan(p.start + (from - d.cumLen[i]), n, window.get());
    windowPiece = i;
    windowFrom = from;
    windowLen = n;
    return window.get();
  }

  // Whether the needle matches the text as shown at c.
  bool matchesShown(Pos c) const {
    const std::string t = buf.text(c, c + nd.size());
    return static_cast<Pos>(t.size()) == nd.size() && nd.matchesAt(t.data());
  }

  // Whether a hit at `hit` in the window (text position c) is one as shown:
  // bytes without a CR are the same as stored and as shown.
  bool shownHit(const char* hit, Pos c) const {
    return !stored.hitsNeedCheck() || !std::memchr(hit, '\r', static_cast<size_t>(nd.size())) || matchesShown(c);
  }

  // First (last) start in the window w of n bytes (text position `at`) that
  // matches as shown, or -1.
  Pos findInWindow(const char* w, Pos n, Pos at, bool forward) const {
    if (forward) {
      for (Pos off = 0; off <= n - nd.size();) {
        const Pos r = stored.findForward(w + off, n - off);
        if (r < 0) return -1;
        if (shownHit(w + off + r, at + off + r)) return off + r;
        off += r + 1;
      }
      return -1;
    }
    for (Pos end = n; end >= nd.size();) {
      const Pos r = stored.findBackward(w, end);
      if (r < 0) return -1;
      if (shownHit(w + r, at + r)) return r;
      end = r + nd.size() - 1;
    }
    return -1;
  }

  // First (last) match starting in [a, b] inside piece i, which holds [a, b + m).
  Pos findInPiece(size_t i, Pos a, Pos b, bool forward, bool mayShare = true) const {
    const Pos m = nd.size();
    if (!d.fileBacked(d.pieces[i].src)) {
      const Pos r = forward ? nd.findForward(pieceBase(i) + a, b - a + m)
                            : nd.findBackward(pieceBase(i) + a, b - a + m);
      return r >= 0 ? a + r : -1;
    }
    if (mayShare && b - a >= d.options.searchOnTwoThreadsFrom) return findInPieceOnTwo(i, a, b, forward);
    Pos step = kFirstWindow;
    if (forward) {
      for (Pos s = a; s <= b; step = std::min(step * 2, kWindow)) {
        const Pos e = std::min(b, s + step - 1);
        const Pos r = findInWindow(readWindow(i, s, e - s + m), e - s + m, s, true);
        if (r >= 0) return s + r;
        s = e + 1;
      }
    } else {
      for (Pos e = b; e >= a; step = std::min(step * 2, kWindow)) {
        const Pos s = std::max(a, e - step + 1);
        const Pos r = findInWindow(readWindow(i, s, e - s + m), e - s + m, s, false);
        if (r >= 0) return s + r;
        e = s - 1;
      }
    }
    return -1;
  }

  // A long stretch of the file is searched on two threads: this one takes
  // the half a match is looked for first in, a helper the other half, read
  // past the cache and checked against the index pass. The helper's first
  // (last) hit as stored is checked here; should it not be one as shown, the
  // search goes on past it.
  Pos findInPieceOnTwo(size_t i, Pos a, Pos b, bool forward) const {
    const Pos m = nd.size();
    const Piece& p = d.pieces[i];
    const Pos toFile = p.start - d.cumLen[i];
    const Pos mid = a + (b - a) / 2;
    // This thread: [a, mid - 1] forward, [mid, b] backward; the helper the rest.
    const Pos hlo = forward ? mid : a, hhi = forward ? b : mid - 1;
    std::atomic<bool> stop{false};
    Pos helperHit = -1;
    bool helperDone = false;
    std::thread helper;
    try {
      helper = std::thread([&] {
        try {
          helperHit = searchStored(hlo + toFile, hhi + m + toFile, forward, stop);
          helperDone = true;
        } catch (const std::bad_alloc&) {
        }
      });
    } catch (const std::system_error&) {
      return findInPiece(i, a, b, forward, false);  // no thread to be had: alone, then
    }
    const Pos r = forward ? findInPiece(i, a, mid - 1, true, false) : findInPiece(i, mid, b, false, false);
    if (r >= 0) stop.store(true, std::memory_order_relaxed);
    helper.join();
    if (r >= 0) return r;
    if (!helperDone) return findInPiece(i, hlo, hhi, forward, false);
    if (helperHit < 0) return -1;
    const Pos c = helperHit - toFile;
    if (!stored.hitsNeedCheck() || matchesShown(c)) return c;
    if (forward) return c + 1 <= hhi ? findInPiece(i, c + 1, hhi, true) : -1;
    return c - 1 >= hlo ? findInPiece(i, hlo, c - 1, false) : -1;
  }

  // The first (last) start in [from, to - m] of the file where the needle
  // matches the bytes as stored, or -1 (also when the file changed or
  // `stop` was set). Any thread: touches nothing but the file.
  Pos searchStored(Pos from, Pos to, bool forward, const std::atomic<bool>& stop) const {
    constexpr Pos kChunk = Pos(1) << 20;  // whole cache blocks
    static_assert(kChunk % FileSource::kBlock == 0);
    const Pos m = nd.size();
    const auto buf = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kChunk + m));
    const Pos size = d.file->size();
    Pos wpos = 0, wlen = 0;  // buf holds the file's bytes [wpos, wpos + wlen)
    for (Pos cs = (forward ? from : to - 1) / kChunk * kChunk; forward ? cs < to : cs + kChunk > from;
         cs += forward ? kChunk : -kChunk) {
      if (stop.load(std::memory_order_relaxed)) return -1;
      const Pos ce = std::min(cs + kChunk, size);
      // The m - 1 bytes next to the chunk already read go along, for the
      // matches that straddle the two.
      const Pos keep = std::min(m - 1, wlen);
      if (forward) {
        std::memmove(buf.get(), buf.get() + wlen - keep, static_cast<size_t>(keep));
        if (!d.file->readStoredChecked(cs, ce - cs, buf.get() + keep)) return -1;
        wpos = cs - keep;
      } else {
        std::memmove(buf.get() + (ce - cs), buf.get(), static_cast<size_t>(keep));
        if (!d.file->readStoredChecked(cs, ce - cs, buf.get())) return -1;
        wpos = cs;
      }
      wlen = ce - cs + keep;
      const Pos lo = std::max(from, wpos), hi = std::min(to, wpos + wlen);
      if (hi - lo < m) continue;
      const char* w = buf.get() + (lo - wpos);
      const Pos r = forward ? stored.findForward(w, hi - lo) : stored.findBackward(w, hi - lo);
      if (r >= 0) return lo + r;
    }
    return -1;
  }

  const char* pieceBase(size_t i) const {  // base[pos] is the byte at text position pos
    const Piece& p = d.pieces[i];
    return d.srcData(p.src) + p.start - d.cumLen[i];
  }

  bool isWholeWord(Pos c) const {
    const Pos m = nd.size();
    if (c > 0 && isWordByte(static_cast<uint8_t>(buf.at(c - 1)), buf.encoding())) return false;
    if (c + m < buf.length() && isWordByte(static_cast<uint8_t>(buf.at(c + m)), buf.encoding())) return false;
    return true;
  }

  // First raw match starting in [lo, hi], or -1.
  Pos first(Pos lo, Pos hi) const {
    const Pos m = nd.size();
    const Pos len = buf.length();
    for (size_t i = d.pieceAt(lo); i < d.pieces.size() && d.cumLen[i] <= hi; ++i) {
      const Pos ps = d.cumLen[i], pe = d.cumLen[i + 1];
      const Pos a = std::max(ps, lo), b = std::min(pe - m, hi);
      if (a <= b) {
        const Pos r = findInPiece(i, a, b, true);
        if (r >= 0) return r;
      }
      const Pos a2 = std::max({pe - m + 1, ps, lo}), b2 = std::min(pe - 1, hi);
      if (a2 <= b2 && pe < len) {
        const std::string t = buf.text(a2, std::min(b2 + m, len));
        const Pos r = nd.findForward(t.data(), static_cast<Pos>(t.size()));
        if (r >= 0) return a2 + r;
      }
    }
    return -1;
  }

  // Last raw match starting in [lo, hi], or -1.
  Pos last(Pos lo, Pos hi) const {
    const Pos m = nd.size();
    const Pos len = buf.length();
    for (size_t i = d.pieceAt(hi);; --i) {
      const Pos ps = d.cumLen[i], pe = d.cumLen[i + 1];
      if (pe <= lo) break;
      const Pos a2 = std::max({pe - m + 1, ps, lo}), b2 = std::min(pe - 1, hi);
      if (a2 <= b2 && pe < len) {
        const std::string t = buf.text(a2, std::min(b2 + m, len));
        const Pos r = nd.findBackward(t.data(), static_cast<Pos>(t.size()));
        if (r >= 0) return a2 + r;
      }
      const Pos a = std::max(ps, lo), b = std::min(pe - m, hi);
      if (a <= b) {
        const Pos r = findInPiece(i, a, b, false);
        if (r >= 0) return r;
      }
      if (i == 0) break;
    }
    return -1;
  }

  Pos forward(Pos lo, Pos hi) const {
    while (lo <= hi) {
      const Pos c = first(lo, hi);
      if (c < 0 || !wholeWord || isWholeWord(c)) return c;
      lo = c + 1;
    }
    return -1;
  }

  Pos backward(Pos lo, Pos hi) const {
    while (lo <= hi) {
      const Pos c = last(lo, hi);
      if (c < 0 || !wholeWord || isWholeWord(c)) return c;
      hi = c - 1;
    }
    return -1;
  }
};

// Cuts consecutive stretches [from, to) of the text, in order, into pieces
// and format runs. Each piece's LFs and form feeds are found by stepping on
// from where the last cut ended in its source's list, not searched anew.
class SpanCutter {
 public:
  SpanCutter(const TextBuffer::Impl& d, Pos at) : d_(d), pi_(d.pieceAt(at)) {
    enter();
    if (!d.runs.empty()) {
      auto it = std::upper_bound(d.runs.begin(), d.runs.end(), at,
                                 [](Pos p, const Run& run) { return p < run.start; });
      ri_ = static_cast<size_t>(it - d.runs.begin()) - 1;
    }
  }

  void takePieces(Pos from, Pos to, std::vector<Piece>& pieces) {
    for (Pos at = from; at < to;) {
      while (d_.cumLen[pi_ + 1] <= at) {
        ++pi_;
        enter();
      }
      const Piece& p = d_.pieces[pi_];
      const Pos s = p.start + (at - d_.cumLen[pi_]);
      const Pos e = p.start + (std::min(to, d_.cumLen[pi_ + 1]) - d_.cumLen[pi_]);
      Piece np{s, e - s, 0, 0, p.src, 0, 0};
      np.firstLf = lf_.to(s);
      np.lfCount = lf_.to(e) - np.firstLf;
      np.firstFf = ff_.to(s);
      np.ffCount = ff_.to(e) - np.firstFf;
      TextBuffer::Impl::appendPiece(pieces, np);
      at += e - s;
    }
  }

  void takeRuns(Pos from, Pos to, std::vector<RunSpan>& runs) {
    if (d_.runs.empty()) return;
    for (Pos at = from; at < to;) {
      advanceRun(at);
      const Pos runEnd = ri_ + 1 < d_.runs.size() ? d_.runs[ri_ + 1].start : to;
      const Pos e = std::min(to, runEnd);
      TextBuffer::Impl::appendRun(runs, RunSpan{e - at, d_.runs[ri_].fmt});
      at = e;
    }
  }

  uint32_t formatAt(Pos pos) {
    if (d_.runs.empty()) return d_.emptyTextFormat;
    advanceRun(pos);
    return d_.runs[ri_].fmt;
  }

 private:
  // The entries of one source's list (LFs or form feeds) that lie in the
  // current piece; `to` gives the first at or past a source position, which
  // only grows.
  struct Cursor {
    const TextBuffer::Impl* d = nullptr;
    bool ff = false;
    uint8_t src = 0;
    int64_t k = 0, end = 0;
    int64_t at(int64_t i) const { return ff ? d->ffAt(src, i) : d->lfAt(src, i); }
    int64_t to(Pos srcPos) {
      // A few steps cover the gap between two matches; a long gap is a search.
      for (int steps = 0; k < end && at(k) < srcPos; ++k) {
        if (++steps == 32) {
          k = std::min(end, ff ? d->ffLower(src, srcPos) : d->lfLower(src, srcPos));
          break;
        }
      }
      return k;
    }
  };

  void enter() {
    if (pi_ >= d_.pieces.size()) return;
    const Piece& p = d_.pieces[pi_];
    lf_ = Cursor{&d_, false, p.src, p.firstLf, p.firstLf + p.lfCount};
    ff_ = Cursor{&d_, true, p.src, p.firstFf, p.firstFf + p.ffCount};
  }

  void advanceRun(Pos pos) {
    while (ri_ + 1 < d_.runs.size() && d_.runs[ri_ + 1].start <= pos) ++ri_;
  }

  const TextBuffer::Impl& d_;
  size_t pi_;
  size_t ri_ = 0;
  Cursor lf_, ff_;
};

}  // namespace


Pos TextBuffer::find(std::string_view needle, Pos from, uint32_t flags, Pos limit) const {
  d_->takeLoaded(true);  // a search covers the whole text, as a user expects
  const Pos m = static_cast<Pos>(needle.size());
  if (m == 0 || m > length_) return -1;
  const ByteNeedle nd(needle, (flags & FR_MATCHCASE) != 0, false, encoding());
  const ByteNeedle stored(needle, (flags & FR_MATCHCASE) != 0, true, encoding());
  const Searcher s{*this, *d_, nd, stored, (flags & FR_WHOLEWORD) != 0};
  from = std::clamp<Pos>(from, 0, length_);
  if (flags & FR_DOWN) {
    const Pos end = limit < 0 ? length_ : std::clamp<Pos>(limit, from, length_);
    return s.forward(from, end - m);
  }
  const Pos lo = limit < 0 ? 0 : std::clamp<Pos>(limit, 0, from);
  return s.backward(lo, from - m);
}

int64_t TextBuffer::replaceAll(std::string_view needle, std::string_view replacement,
                               uint32_t flags, Pos from, Pos to,
                               const std::function<bool(Pos scanned)>& progress) {
  Impl& d = *d_;
  const Pos m = static_cast<Pos>(needle.size());
  if (m == 0) return 0;
  d.ensureIndexed();
  from = std::clamp<Pos>(from, 0, length_);
  to = to < 0 ? length_ : std::clamp<Pos>(to, from, length_);
  const ByteNeedle nd(needle, (flags & FR_MATCHCASE) != 0, false, encoding());
  const ByteNeedle stored(needle, (flags & FR_MATCHCASE) != 0, true, encoding());
  const Searcher s{*this, d, nd, stored, (flags & FR_WHOLEWORD) != 0};
  std::vector<Pos> matches;
  // Matches are collected window by window (by where they start, so none is
  // missed at a window's edge), and the caller hears of each window; the text
  // changes only once the whole search has run. The windows also keep each
  // search short of the length that would start a second thread per match.
  constexpr Pos kProgressWindow = Pos(8) << 20;
  for (Pos lo = from; lo <= to - m;) {
    const Pos hi = std::min(to - m, lo + kProgressWindow - 1);
    for (Pos c = s.forward(lo, hi); c >= 0; c = s.forward(c + m, hi)) {
      matches.push_back(c);
      lo = c + m;
    }
    lo = std::max(lo, hi + 1);
    if (progress && !progress(std::min(lo, to) - from)) return -1;
  }
  if (matches.empty()) return 0;

  // One record for the whole span. Millions of matches are usual on a big
  // report, so pieces and runs are cut in one walk along the text (cursors,
  // no search per match). A stretch between matches that is short costs less
  // as a copy in the add buffer, together with the replacements around it,
  // than as a piece of its own: so the table stays small enough for typing
  // after it (its memory moves with every edit) and holds at most one piece
  // per kCopyGap of text. A longer stretch keeps its piece. The text keeps
  // its formats; each replacement takes the format of the match's first
  // character.
  constexpr Pos kCopyGap = 1024;
  constexpr size_t kFlush = size_t(1) << 20;
  const Pos first = matches.front();
  const Pos end = matches.back() + m;
  const Pos rlen = static_cast<Pos>(replacement.size());
  EditRecord r;
  r.pos = first;
  r.oldLen = end - first;
  const size_t addSize = d.add.size(), addLfs = d.addLf.size(), addFfs = d.addFf.size();
  std::string pending;  // bytes for the add buffer, appended a MiB at a time
  auto flush = [&] {
    if (!pending.empty()) Impl::appendPiece(r.newPieces, d.appendToAdd(pending));
    pending.clear();
  };
  {
    // Grown once, with room for typing after it: a doubling copy of hundreds
    // of MB stalls for a second (the progress here, the first key there).
    size_t copied = 0;
    for (size_t k = 1; k < matches.size(); ++k)
      if (const Pos gap = matches[k] - matches[k - 1] - m; gap <= kCopyGap) copied += static_cast<size_t>(gap);
    const size_t grown = copied + matches.size() * static_cast<size_t>(rlen);
    if (addSize + grown > d.add.capacity()) d.add.reserve(addSize + grown + grown / 4 + (size_t(1) << 20));
  }
  SpanCutter cut(d, first);
  Pos prev = first;
  const Pos span = to - from;
  size_t done = 0;
  for (const Pos c : matches) {
    // Many matches take long to gather into the record: the caller hears of
    // that too, and may still stop before anything has changed (the add
    // buffer gives back what was appended to it).
    if (progress && (++done & 0xFFF) == 0 && !progress(span + (c - from))) {
      d.add.resize(addSize);
      d.addLf.resize(addLfs);
      d.addFf.resize(addFfs);
      if (d.add.capacity() > 2 * addSize + (size_t(1) << 20)) d.add.shrink_to_fit();
      return -1;
    }
    if (c - prev <= kCopyGap) {
      const size_t at = pending.size();
      pending.resize(at + static_cast<size_t>(c - prev));
      copyText(prev, c, pending.data() + at);
    } else {
      flush();
      cut.takePieces(prev, c, r.newPieces);
    }
    cut.takeRuns(prev, c, r.newRuns);
    if (rlen > 0) {
      pending.append(replacement);
      Impl::appendRun(r.newRuns, RunSpan{rlen, cut.formatAt(c)});
    }
    if (pending.size() >= kFlush) flush();
    prev = c + m;
  }
  flush();
  r.newLen = r.oldLen + static_cast<Pos>(matches.size()) * (rlen - m);
  d.replacePieces(first, r.oldLen, std::move(r.newPieces), &r.oldPieces);
  r.newPieces = {};
  d.replaceRuns(first, r.oldLen, r.newLen, r.newRuns, &r.oldRuns);
  length_ += r.newLen - r.oldLen;
  d.pendingPos = -1;
  const TextChange c{first, r.oldLen, r.newLen, false, false};
  d.commit(std::move(r), EditKind::Other);
  d.notify(c);
  return static_cast<int64_t>(matches.size());
}

}  // namespace tv
