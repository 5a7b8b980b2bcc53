// TextBuffer's page queries: the form feeds of the text in order, found
// through the pieces' FF counts (or the original's FF list while the index is
// still being built), turned into the page numbering printing uses.
#include <algorithm>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/TextBufferImpl.h"

namespace tv {

int64_t TextBuffer::Impl::ffLower(uint8_t src, Pos srcPos) const {
  if (src == 0) return origFf.lowerBound(srcPos, origFf.size());
  return std::lower_bound(addFf.begin(), addFf.end(), srcPos) - addFf.begin();
}

int64_t TextBuffer::Impl::ffAt(uint8_t src, int64_t k) const {
  return src == 0 ? origFf.at(k) : addFf[static_cast<size_t>(k)];
}

int64_t TextBuffer::Impl::knownFfs() const {
  if (final) return cumFf.back();
  // The indexed prefix of the original, and never past what has been taken in.
  const int64_t n = origFf.size();
  return loading ? origFf.lowerBound(q.length_, n) : n;
}

int64_t TextBuffer::Impl::ffBefore(Pos pos) const {
  if (!final) return std::min(origFf.lowerBound(pos, origFf.size()), knownFfs());
  if (pos >= q.length_) return cumFf.back();
  if (pos <= 0) return 0;
  const size_t i = pieceAt(pos);
  const Piece& p = pieces[i];
  return cumFf[i] + ffLower(p.src, p.start + (pos - cumLen[i])) - p.firstFf;
}

Pos TextBuffer::Impl::ffPosition(int64_t k) const {
  if (!final) return origFf.at(k);
  const size_t i = static_cast<size_t>(std::upper_bound(cumFf.begin(), cumFf.end(), k) - cumFf.begin() - 1);
  const Piece& p = pieces[i];
  const int64_t j = p.firstFf + (k - cumFf[i]);
  return cumLen[i] + (ffAt(p.src, j) - p.start);
}

namespace {

// Where the form feeds stand against the page numbering.
struct FormFeeds {
  int64_t count = 0;      // form feeds known
  bool leading = false;   // the first is the text's first byte: it begins page 0
  bool trailing = false;  // the last is the text's last byte (and not the leading one): no page
};

FormFeeds formFeedsOf(const TextBuffer& q, const TextBuffer::Impl& d) {
  FormFeeds f;
  f.count = d.knownFfs();
  if (f.count == 0) return f;
  f.leading = d.ffPosition(0) == 0;
  // Only a complete index knows the text's last byte is its last form feed.
  f.trailing = d.final && q.length() > 0 && d.ffPosition(f.count - 1) == q.length() - 1 &&
               !(f.leading && f.count == 1);
  return f;
}

}  // namespace

Page TextBuffer::pageCount() const {
  d_->ensureFinal();
  const FormFeeds f = formFeedsOf(*this, *d_);
  return 1 + f.count - (f.leading ? 1 : 0) - (f.trailing ? 1 : 0);
}

Page TextBuffer::pageFromPosition(Pos pos) const {
  Impl& d = *d_;
  d.ensureFinal();
  pos = std::clamp<Pos>(pos, 0, length_);
  const FormFeeds f = formFeedsOf(*this, d);
  // Form feeds at or before pos, the leading one not counted: it begins page 0.
  const int64_t upTo = d.ffBefore(pos + 1) - (f.leading ? 1 : 0);
  const Page last = f.count - (f.leading ? 1 : 0) - (f.trailing ? 1 : 0);
  return std::clamp<Page>(upTo, 0, last);
}

Pos TextBuffer::pageStart(Page page) const {
  Impl& d = *d_;
  d.ensureFinal();
  if (page == 0) return 0;
  if (page < 0 || page >= pageCount()) return -1;
  const FormFeeds f = formFeedsOf(*this, d);
  return d.ffPosition(page - 1 + (f.leading ? 1 : 0));
}

}  // namespace tv
