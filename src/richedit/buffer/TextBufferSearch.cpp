// TextBuffer search and replace-all. Each piece is searched in place (SIMD
// candidate filter in ByteSearch); only the few bytes around a piece boundary
// are copied, to find matches that straddle it. A file-backed piece is read
// in windows of a few MiB that overlap by the needle's length, past the block
// cache, so a search of a whole report costs no memory beyond one window.
#include <algorithm>
#include <memory>
#include <string>

#include "richedit/buffer/ByteSearch.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/TextBufferImpl.h"
#include "richedit/buffer/Windows1252.h"

namespace tv {
namespace {

// Windows start small (a match is often near) and double up to kWindow.
constexpr Pos kFirstWindow = Pos(64) << 10;
constexpr Pos kWindow = Pos(4) << 20;

struct Searcher {
  const TextBuffer& buf;
  const TextBuffer::Impl& d;
  const ByteNeedle& nd;
  bool wholeWord;
  mutable std::unique_ptr<char[]> window = {};  // a file-backed piece's bytes being searched
  mutable Pos windowSize = 0;

  // Bytes [from, from+n) of piece i (text positions), read into `window`.
  const char* readWindow(size_t i, Pos from, Pos n) const {
    const Piece& p = d.pieces[i];
    if (windowSize < n) {
      window = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(n));
      windowSize = n;
    }
    d.file->copy(p.start + (from - d.cumLen[i]), n, window.get());
    return window.get();
  }

  // First (last) match starting in [a, b] inside piece i, which holds [a, b + m).
  Pos findInPiece(size_t i, Pos a, Pos b, bool forward) const {
    const Pos m = nd.size();
    if (!d.fileBacked(d.pieces[i].src)) {
      const Pos r = forward ? nd.findForward(pieceBase(i) + a, b - a + m)
                            : nd.findBackward(pieceBase(i) + a, b - a + m);
      return r >= 0 ? a + r : -1;
    }
    Pos step = kFirstWindow;
    if (forward) {
      for (Pos s = a; s <= b; step = std::min(step * 2, kWindow)) {
        const Pos e = std::min(b, s + step - 1);
        const Pos r = nd.findForward(readWindow(i, s, e - s + m), e - s + m);
        if (r >= 0) return s + r;
        s = e + 1;
      }
    } else {
      for (Pos e = b; e >= a; step = std::min(step * 2, kWindow)) {
        const Pos s = std::max(a, e - step + 1);
        const Pos r = nd.findBackward(readWindow(i, s, e - s + m), e - s + m);
        if (r >= 0) return s + r;
        e = s - 1;
      }
    }
    return -1;
  }

  const char* pieceBase(size_t i) const {  // base[pos] is the byte at text position pos
    const Piece& p = d.pieces[i];
    return d.srcData(p.src) + p.start - d.cumLen[i];
  }

  bool isWholeWord(Pos c) const {
    const Pos m = nd.size();
    if (c > 0 && isWordByteCp1252(static_cast<uint8_t>(buf.at(c - 1)))) return false;
    if (c + m < buf.length() && isWordByteCp1252(static_cast<uint8_t>(buf.at(c + m)))) return false;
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

// The pieces of [from, to) as they stand, clipped at both ends.
std::vector<Piece> piecesOf(const TextBuffer::Impl& d, Pos from, Pos to) {
  std::vector<Piece> out;
  if (from >= to) return out;
  for (size_t i = d.pieceAt(from); i < d.pieces.size() && d.cumLen[i] < to; ++i) {
    const Piece& p = d.pieces[i];
    const Pos s = std::max(from, d.cumLen[i]) - d.cumLen[i];
    const Pos e = std::min(to, d.cumLen[i + 1]) - d.cumLen[i];
    if (s == 0 && e == p.len) out.push_back(p);
    else out.push_back(d.makePiece(p.src, p.start + s, e - s));
  }
  return out;
}

}  // namespace

Pos TextBuffer::find(std::string_view needle, Pos from, uint32_t flags, Pos limit) const {
  d_->takeLoaded(true);  // a search covers the whole text, as a user expects
  const Pos m = static_cast<Pos>(needle.size());
  if (m == 0 || m > length_) return -1;
  const ByteNeedle nd(needle, (flags & FR_MATCHCASE) != 0);
  const Searcher s{*this, *d_, nd, (flags & FR_WHOLEWORD) != 0};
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
  const ByteNeedle nd(needle, (flags & FR_MATCHCASE) != 0);
  const Searcher s{*this, d, nd, (flags & FR_WHOLEWORD) != 0};
  std::vector<Pos> matches;
  // Matches are collected window by window (by where they start, so none is
  // missed at a window's edge), and the caller hears of each window; the text
  // changes only once the whole search has run.
  constexpr Pos kWindow = Pos(8) << 20;
  for (Pos lo = from; lo <= to - m;) {
    const Pos hi = progress ? std::min(to - m, lo + kWindow - 1) : to - m;
    for (Pos c = s.forward(lo, hi); c >= 0; c = s.forward(c + m, hi)) {
      matches.push_back(c);
      lo = c + m;
    }
    lo = std::max(lo, hi + 1);
    if (progress && !progress(std::min(lo, to) - from)) return -1;
  }
  if (matches.empty()) return 0;

  // One record for the whole span: the text between matches keeps its pieces
  // and formats; every replacement refers to one copy in the add buffer and
  // takes the format of the match's first character.
  const Pos first = matches.front();
  const Pos end = matches.back() + m;
  const Pos rlen = static_cast<Pos>(replacement.size());
  Piece rp;
  if (rlen > 0) rp = d.appendToAdd(replacement);
  EditRecord r;
  r.pos = first;
  r.oldLen = end - first;
  Pos prev = first;
  const Pos span = to - from;
  size_t done = 0;
  for (const Pos c : matches) {
    // Many matches take long to gather into the record: the caller hears of
    // that too, and may still stop before anything has changed.
    if (progress && (++done & 0xFFF) == 0 && !progress(span + (c - from))) return -1;
    Impl::appendPieces(r.newPieces, piecesOf(d, prev, c));
    Impl::appendRuns(r.newRuns, d.runsOf(prev, c));
    if (rlen > 0) {
      r.newPieces.push_back(rp);
      Impl::appendRuns(r.newRuns, {RunSpan{rlen, d.fmtAt(c)}});
    }
    prev = c + m;
  }
  r.newLen = r.oldLen + static_cast<Pos>(matches.size()) * (rlen - m);
  d.replacePieces(first, r.oldLen, r.newPieces, &r.oldPieces);
  d.replaceRuns(first, r.oldLen, r.newLen, r.newRuns, &r.oldRuns);
  length_ += r.newLen - r.oldLen;
  d.pendingPos = -1;
  const TextChange c{first, r.oldLen, r.newLen, false, false};
  d.commit(std::move(r), EditKind::Other);
  d.notify(c);
  return static_cast<int64_t>(matches.size());
}

}  // namespace tv
