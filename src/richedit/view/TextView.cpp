// TextView's state: the text, blocks and rows, scrolling, selection, editing
// operations, formats and search. Painting is in TextViewPaint.cpp, keyboard,
// mouse and clipboard in TextViewInput.cpp.
#include "richedit/view/TextView.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "progress/ProgressTask.h"
#include "richedit/buffer/Windows1252.h"
#include "richedit/view/TextViewPrivate.h"
#include "richedit/view/WaitCursor.h"

namespace tv {

namespace {

// Last `c` in [from, to) or -1. Pieces are only reachable forwards, so the
// range is read in slices from its end; callers keep it short (one block).
Pos findByteBack(const TextBuffer& text, char c, Pos from, Pos to) {
  // Reads backwards in 4096-byte slices and scans each slice from its end. Example: from 0 to
  // 10000 reads [5904,10000), then [1808,5904), then [0,1808). The result is an absolute position.
  char slice[4096];
  while (to > from) {
    const Pos a = std::max(from, to - static_cast<Pos>(sizeof slice));
    const Pos n = text.copyText(a, to, slice);
    for (Pos i = n; i > 0; --i)
      if (slice[i - 1] == c) return a + i - 1;
    to = a;
  }
  return -1;
}


// Where text typed at `pos` goes: after a form feed that begins a line (also
// one of a report whose lines end in a lone CR), so that what is typed at a
// page's start (the form feed shows as nothing) stays on that page.
Pos pastPageBreak(const TextBuffer& text, Pos pos) {
  // Only a form feed that starts a line is stepped over: in "\n\fabc", position 1 becomes 2, while
  // a form feed in mid-line stays in place.
  if (pos >= text.length() || text.at(pos) != '\f') return pos;
  return pos == 0 || text.at(pos - 1) == '\n' || text.at(pos - 1) == '\r' ? pos + 1 : pos;
}

std::string toBytes(const QString& s, TextEncoding encoding) {
  // Encodes the UTF-16 code units in the buffer's own encoding, so the result can be compared with
  // or stored into the buffer directly.
  return encodeText(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()), encoding);
}

uint32_t searchFlags(const FindOptions& o) {
  return (o.down ? FR_DOWN : 0) | (o.matchCase ? FR_MATCHCASE : 0) | (o.wholeWord ? FR_WHOLEWORD : 0);
}

}  // namespace

// ---- Impl: blocks ------------------------------------------------------------------------

TextView::Impl::Impl(TextView* view) : q(view) { listenTo(std::make_shared<TextBuffer>()); }

void TextView::Impl::listenTo(std::shared_ptr<TextBuffer> shared) {
  // The old buffer may be shared with other views, so this view's listener is removed before the
  // new buffer is adopted. Otherwise the old buffer would keep calling into this view.
  if (text) text->removeChangeListener(listenerId);
  text = std::move(shared);
  listenerId = text->addChangeListener([this](const TextChange& c) { onBufferChange(c); });
}

// A line of at most kMaxBlockBytes is one block. A longer line is cut at the
// multiples of kMaxBlockBytes inside it, so a block is found from any position
// with scans of bounded length whatever the line's length.
BlockRef TextView::Impl::blockFrom(Pos start) const {
  // The search for a line feed stops after kMaxBlockBytes + 1 bytes. Three outcomes follow: a line
  // feed ends the block, the text's end lies within reach, or the block is cut at the next
  // absolute multiple of kMaxBlockBytes. Say kMaxBlockBytes were 100, with start 250, no line feed
  // before 351 and length 1000: lineEnd and next are 300. Because cuts are at absolute multiples,
  // blockStartOf can find them by rounding.
  const Pos len = buf().length();
  const Pos lf = findByte(buf(), '\n', start, std::min(start + kMaxBlockBytes + 1, len));
  BlockRef r;
  r.start = start;
  if (lf >= 0) {
    r.lineEnd = lf;
    r.next = lf + 1;
  } else if (start + kMaxBlockBytes >= len) {
    r.lineEnd = len;
    r.next = -1;
  } else {
    r.lineEnd = (start / kMaxBlockBytes + 1) * kMaxBlockBytes;
    r.next = r.lineEnd;
    r.lastOfLine = false;
  }
  r.end = r.lineEnd;
  // The CR of a CR LF is kept out of the block's text, while lineEnd still marks the LF. This
  // applies only when a line feed ended the block.
  if (lf >= 0 && r.end > start && buf().isLineEndCr(r.end - 1)) --r.end;
  return r;
}

Pos TextView::Impl::blockStartOf(Pos pos) const {
  const Pos len = buf().length();
  pos = std::clamp<Pos>(pos, 0, len);
  // Looks back at most one block plus one byte for the previous line feed.
  const Pos lo = std::max<Pos>(0, pos - kMaxBlockBytes - 1);
  const Pos lf = findByteBack(buf(), '\n', lo, pos);
  // The line's start, when it lies within reach (else the line is long anyway).
  const Pos lineStart = lf >= 0 ? lf + 1 : lo == 0 ? 0 : -1;
  if (lineStart >= 0 &&
      (lineStart + kMaxBlockBytes >= len ||
       findByte(buf(), '\n', lineStart, std::min(lineStart + kMaxBlockBytes + 1, len)) >= 0))
    return lineStart;  // a line short enough to be one block
  // With kMaxBlockBytes 100, a line from 0 whose LF is at 300 has blocks at 0, 100 and 200, and
  // the LF belongs to the block at 200. For pos 300, rounding gives 300, and this step moves it
  // back to 200. A line's first block starts at the line's start, not at a multiple, hence the
  // final comparison.
  const bool lineEndsHere = pos == len || buf().at(pos) == '\n';
  Pos cut = pos / kMaxBlockBytes * kMaxBlockBytes;
  if (lineEndsHere && cut == pos) cut -= kMaxBlockBytes;  // the line's end belongs to its last block
  return lineStart >= 0 && cut <= lineStart ? lineStart : cut;
}

qreal TextView::Impl::wrapWidth() const {
  // 0 means no wrapping; entry() passes this through cacheWidth as the layout width.
  if (wrap == WrapMode::None) return 0;
  return std::max<qreal>(1, q->viewport()->width() - 2 * kPadding);
}

void TextView::Impl::validateCache() const {
  const qreal w = wrapWidth();
  // Layouts are dropped when the text or the width changes, or when more than 1024 blocks are
  // held. Only the first two change row heights, so only they reset maxTopCache.
  if (cacheRevision != buf().revision() || cacheWidth != w || cache.size() > 1024) {
    if (cacheRevision != buf().revision() || cacheWidth != w) maxTopCache = -1;
    cache.clear();
    cacheRevision = buf().revision();
    cacheWidth = w;
  }
}

void TextView::Impl::dropCache() {
  cache.clear();
  // An impossible revision makes the next validateCache clear again and take the current width.
  cacheRevision = ~0ull;
  maxTopCache = -1;
}

// Lays a block out on first use. Every BlockEntry sits behind a unique_ptr, so references and
// RowRef pointers stay valid until the cache is cleared; validateCache must therefore run before a
// walk, not during one. widestRow only grows here and is reset by the callers that drop the cache.
const BlockEntry& TextView::Impl::entry(Pos blockStart) const {
  auto it = cache.find(blockStart);
  if (it != cache.end()) return *it->second;
  auto e = std::make_unique<BlockEntry>();
  e->ref = blockFrom(blockStart);
  e->layout = std::make_unique<BlockLayout>(buf().text(e->ref.start, e->ref.end),
                                            formatSpans(buf(), e->ref.start, e->ref.end), cacheWidth, nullptr,
                                            buf().encoding());
  const_cast<Impl*>(this)->widestRow = std::max(widestRow, e->layout->width());
  return *cache.emplace(blockStart, std::move(e)).first->second;
}

// ---- Impl: rows -------------------------------------------------------------------------

RowRef TextView::Impl::rowAt(Pos pos) const {
  const BlockEntry& e = entryAt(pos);
  // The offset is clamped into the layout, so the text's end maps to the last row.
  const auto off = static_cast<int32_t>(std::clamp<Pos>(pos - e.ref.start, 0, e.layout->size()));
  return {&e, e.layout->rowOf(off)};
}

bool TextView::Impl::nextRow(RowRef& r) const {
  // Steps within the block first, then to the first row of the next block; false at the text's
  // last row, leaving r unchanged.
  if (r.row + 1 < static_cast<int>(r.block->layout->rows().size())) {
    ++r.row;
    return true;
  }
  if (r.block->ref.next < 0) return false;
  r.block = &entry(r.block->ref.next);
  r.row = 0;
  return true;
}

bool TextView::Impl::prevRow(RowRef& r) const {
  if (r.row > 0) {
    --r.row;
    return true;
  }
  if (r.block->ref.start == 0) return false;
  // The byte before this block belongs to the previous block, whose last row is taken.
  r.block = &entryAt(r.block->ref.start - 1);
  r.row = static_cast<int>(r.block->layout->rows().size()) - 1;
  return true;
}

// The highest top that still fills the viewport with the text's final rows. The walk goes back
// from the last row while the summed heights fit. Example: 14-px rows in a 100-px viewport keep 7
// rows (98 px), since an eighth would make 112.
Pos TextView::Impl::maxTop() const {
  validateCache();
  if (maxTopCache >= 0) return maxTopCache;
  const qreal vh = q->viewport()->height();
  RowRef r = rowAt(buf().length());
  RowRef p = r;
  qreal h = rowHeight(r);
  while (prevRow(p)) {
    if (h + rowHeight(p) > vh) break;
    h += rowHeight(p);
    r = p;
  }
  maxTopCache = r.pos();
  return maxTopCache;
}

// Counts the rows that fit fully from the top.
int TextView::Impl::pageRows() const {
  validateCache();
  const qreal vh = q->viewport()->height();
  RowRef r = rowAt(topPos);
  qreal h = rowHeight(r);
  int n = 1;
  bool more = true;
  while ((more = nextRow(r)) && h + rowHeight(r) <= vh) {
    h += rowHeight(r);
    ++n;
  }
  // Past the text's end the page goes on in rows of the last row's height.
  if (!more) n += static_cast<int>((vh - h) / std::max<qreal>(1, rowHeight(r)));
  return n;
}

// ---- Impl: scrolling -------------------------------------------------------------------

void TextView::Impl::setTop(Pos pos) {
  validateCache();
  // Clamped to maxTop, then snapped to the start of its row.
  pos = std::clamp<Pos>(pos, 0, maxTop());
  topPos = rowAt(pos).pos();
  updateScrollBars();
  q->viewport()->update();
}

void TextView::Impl::scrollRows(int64_t rows) {
  validateCache();
  RowRef r = rowAt(topPos);
  const Pos limit = maxTop();
  // The loop bodies are empty because the conditions do the stepping; forward scrolling stops at
  // maxTop, backward at the text's start.
  for (int64_t i = 0; i < rows && r.pos() < limit && nextRow(r); ++i) {
  }
  for (int64_t i = 0; i > rows && prevRow(r); --i) {
  }
  setTop(r.pos());
}

// QScrollBar takes an int, so beyond a billion lines each bar step covers several lines:
// 3,000,000,000 lines give a scale of 4.
int64_t TextView::Impl::scrollScale() const {
  const int64_t lines = buf().lineCount();
  constexpr int64_t kMaxBar = 1'000'000'000;
  return lines > kMaxBar ? lines / kMaxBar + 1 : 1;
}

void TextView::Impl::updateScrollBars() {
  // Set while the bars are updated, so that onVerticalBar ignores the valueChanged these setValue
  // calls emit and setTop is not entered again.
  syncingScrollBars = true;
  const int64_t scale = scrollScale();
  QScrollBar* v = q->verticalScrollBar();
  v->setRange(0, static_cast<int>(buf().lineFromPosition(maxTop()) / scale));
  v->setPageStep(std::max(1, pageRows()));
  v->setSingleStep(1);
  v->setValue(static_cast<int>(buf().lineFromPosition(topPos) / scale));
  QScrollBar* h = q->horizontalScrollBar();
  if (wrap == WrapMode::Window) {
    h->setRange(0, 0);
  } else {
    const int vw = q->viewport()->width();
    // The range is widestRow, the widest row laid out so far, plus padding on both sides and 8 px,
    // less the viewport width; it grows as more blocks are laid out.
    h->setRange(0, std::max(0, static_cast<int>(std::ceil(widestRow)) + 2 * kPadding + 8 - vw));
    h->setPageStep(std::max(1, vw));
    h->setSingleStep(std::max(1, q->fontMetrics().horizontalAdvance(QLatin1Char('M'))));
  }
  syncingScrollBars = false;
}

// The first position of `line`, also for lines the index has not reached yet.
static Pos lineStartFor(const TextBuffer& text, Line line) {
  // Negative lines become 0. A line the index knows is returned directly. With a complete index, a
  // line past the end gives the last line's start.
  line = std::max<Line>(line, 0);
  const Pos known = text.lineStart(line);
  if (known >= 0) return known;
  const Line count = text.lineCount();
  if (text.isIndexComplete()) return text.lineStart(count - 1);
  Pos p = text.lineStart(count - 1);
  // Up to 10000 lines past the last indexed one are walked line by line.
  if (line - (count - 1) <= 10000) {
    for (Line l = count - 1; l < line && p < text.length(); ++l) p = text.nextLineStart(p);
    return p;
  }
  // Far beyond the index: estimate from the mean line length seen so far.
  const double mean = static_cast<double>(std::max<Pos>(1, text.indexedBytes())) / std::max<Line>(1, count);
  return text.lineStartAt(std::min<Pos>(text.length(), static_cast<Pos>(mean * static_cast<double>(line))));
}

void TextView::Impl::onVerticalBar(int value) {
  if (syncingScrollBars) return;
  // Multiplies by the scale to turn the bar value back into a line.
  setTop(lineStartFor(buf(), static_cast<Line>(value) * scrollScale()));
}

void TextView::Impl::ensureVisible(Pos pos) {
  validateCache();
  const qreal vh = q->viewport()->height();
  const RowRef target = rowAt(pos);
  const Pos targetPos = target.pos();
  // A row above the top becomes the top row.
  if (targetPos < topPos) {
    setTop(targetPos);
  } else {
    RowRef r = rowAt(topPos);
    qreal y = 0;
    bool visible = false;
    for (;;) {
      if (r.pos() == targetPos) {
        // A row counts as visible when it is the top row or ends inside the viewport.
        visible = y == 0 || y + rowHeight(r) <= vh;
        break;
      }
      y += rowHeight(r);
      if (y >= vh || !nextRow(r)) break;
    }
    // Walks back from the target while heights fit, so the target ends up as the last full row.
    if (!visible) {  // bring the row in at the bottom
      RowRef p = target, top = target;
      qreal h = rowHeight(p);
      while (prevRow(p)) {
        if (h + rowHeight(p) > vh) break;
        h += rowHeight(p);
        top = p;
      }
      setTop(top.pos());
    }
  }
  if (wrap == WrapMode::None) {
    const RowRef r = rowAt(pos);
    const qreal x = r.block->layout->xOf(static_cast<int32_t>(std::min<Pos>(pos - r.block->ref.start,
                                                                            r.block->layout->size())),
                                         r.row);
    QScrollBar* h = q->horizontalScrollBar();
    const int vw = q->viewport()->width() - 2 * kPadding;
    // rowAt may just have laid out a wider block, so the range is refreshed before value() is read
    // and set.
    updateScrollBars();
    // Left of the view, the caret lands a quarter width from the left edge; right of it, three
    // quarters in, which leaves room for further moves the same way.
    if (x < h->value())
      h->setValue(std::max(0, static_cast<int>(x) - vw / 4));
    else if (x + 2 > h->value() + vw)
      h->setValue(static_cast<int>(x) - vw * 3 / 4);
  }
}

// ---- Impl: caret and selection ------------------------------------------------------------

Pos TextView::Impl::normalize(Pos pos) const {
  const Pos len = buf().length();
  // A position inside a CR LF moves back before the CR, so the caret never splits the pair.
  pos = buf().charStart(std::clamp<Pos>(pos, 0, len));  // never inside a UTF-8 character
  if (pos > 0 && pos < len && buf().at(pos) == '\n' && buf().isLineEndCr(pos - 1)) --pos;
  return pos;
}

void TextView::Impl::setSelection(Pos newAnchor, Pos newCaret, bool keepDesiredX) {
  // Repaints and restarts the blink on every call, but emits each signal only when its value
  // changed.
  pendingEnd = PendingEnd::None;  // any other placement replaces a Ctrl+End still waiting
  box.active = false;              // and any other selection a box
  newAnchor = normalize(newAnchor);
  newCaret = normalize(newCaret);
  const bool selChanged = newAnchor != anchor || newCaret != caret;
  const bool caretChanged = newCaret != caret;
  anchor = newAnchor;
  caret = newCaret;
  if (!keepDesiredX) desiredX = -1;
  restartBlink();
  q->viewport()->update();
  if (selChanged) emit q->selectionChanged();
  if (caretChanged) emit q->caretMoved(caret);
}

void TextView::Impl::moveCaret(Pos pos, bool extend, bool keepDesiredX) {
  // Any caret move closes the current undo group, so typing before and after the move are separate
  // undo steps.
  buf().breakUndoGroup();
  setSelection(extend ? anchor : pos, pos, keepDesiredX);
  ensureVisible(caret);
}

// Length of the line break starting at pos: 1 for LF, 2 for a CR that starts a CR LF, 0 otherwise.
Pos TextView::Impl::lineBreakAt(Pos pos) const {
  const Pos len = buf().length();
  if (pos >= len) return 0;
  if (buf().at(pos) == '\n') return 1;
  if (buf().isLineEndCr(pos)) return 2;
  return 0;
}

// Length of the line break ending at pos: 2 for CR LF, 1 for a lone LF, 0 otherwise.
Pos TextView::Impl::lineBreakBefore(Pos pos) const {
  if (pos <= 0 || buf().at(pos - 1) != '\n') return 0;
  return pos >= 2 && buf().isLineEndCr(pos - 2) ? 2 : 1;
}

TextView::Impl::ByteClass TextView::Impl::classOf(char c) const {
  const auto b = static_cast<uint8_t>(c);
  if (b == '\n' || b == '\r' || b == '\f') return ByteClass::Break;
  if (b == ' ' || b == '\t') return ByteClass::Blank;
  return isWordByte(b, buf().encoding()) ? ByteClass::Word : ByteClass::Other;
}

namespace {
// Word moves stay bounded on huge lines without spaces: a move stops after this many bytes even
// mid-word.
constexpr Pos kWordScanLimit = 4096;  // word moves never walk further than this
}  // namespace

Pos TextView::Impl::wordStart(Pos pos) const {
  // At a break or at the text's end, the word before is used, unless the byte before is also a
  // break or there is none; then the empty word at pos is returned.
  if (pos >= buf().length() || classOf(buf().at(pos)) == ByteClass::Break) {
    if (pos == 0 || classOf(buf().at(pos - 1)) == ByteClass::Break) return pos;
    --pos;
  }
  const ByteClass c = classOf(buf().at(pos));
  const Pos stop = std::max<Pos>(0, pos - kWordScanLimit);
  while (pos > stop && classOf(buf().at(pos - 1)) == c) --pos;
  return pos;
}

Pos TextView::Impl::wordEnd(Pos pos) const {
  const Pos len = buf().length();
  // At a break or the text's end, both branches return pos, so the word there is empty.
  if (pos >= len || classOf(buf().at(pos)) == ByteClass::Break) {
    if (pos == 0 || classOf(buf().at(pos - 1)) == ByteClass::Break) return pos;
    return pos;
  }
  const ByteClass c = classOf(buf().at(pos));
  const Pos stop = std::min(len, pos + kWordScanLimit);
  while (pos < stop && classOf(buf().at(pos)) == c) ++pos;
  return pos;
}

Pos TextView::Impl::nextWordStart(Pos pos) const {
  const Pos len = buf().length();
  if (pos >= len) return len;
  // A line break counts as one step, so from a CR LF the caret jumps 2 bytes.
  if (const Pos n = lineBreakAt(pos)) return pos + n;
  const Pos stop = std::min(len, pos + kWordScanLimit);
  const ByteClass c = classOf(buf().at(pos));
  // Skips the run under the caret, then the blanks after it, then one form feed. In "ab  cd",
  // position 0 moves to 4.
  if (c != ByteClass::Blank && c != ByteClass::Break)
    while (pos < stop && classOf(buf().at(pos)) == c) ++pos;
  while (pos < stop && classOf(buf().at(pos)) == ByteClass::Blank) ++pos;
  if (pos < len && buf().at(pos) == '\f') ++pos;
  return pos;
}

Pos TextView::Impl::prevWordStart(Pos pos) const {
  if (pos <= 0) return 0;
  const Pos stop = std::max<Pos>(0, pos - kWordScanLimit);
  Pos p = pos;
  while (p > stop && classOf(buf().at(p - 1)) == ByteClass::Blank) --p;
  // When no blanks were skipped, the whole line break before p is stepped over. Otherwise the move
  // stops at the line's start, just after the LF.
  if (p > 0 && buf().at(p - 1) == '\n') return p == pos ? p - lineBreakBefore(p) : p;
  if (p > 0 && classOf(buf().at(p - 1)) == ByteClass::Break) return p - 1;
  if (p > 0) {
    // In "ab  cd", position 4 skips the blanks to 2, then the word back to 0.
    const ByteClass c = classOf(buf().at(p - 1));
    while (p > stop && classOf(buf().at(p - 1)) == c) --p;
  }
  return p;
}

void TextView::Impl::verticalMove(int64_t rows, bool extend) {
  validateCache();
  RowRef r = rowAt(caret);
  // desiredX is kept across vertical moves (keepDesiredX is true), so the caret returns to its
  // column after passing shorter rows.
  if (desiredX < 0)
    desiredX = r.block->layout->xOf(
        static_cast<int32_t>(std::min<Pos>(caret - r.block->ref.start, r.block->layout->size())), r.row);
  bool moved = true;
  for (int64_t i = 0; i < rows && moved; ++i) moved = nextRow(r);
  for (int64_t i = 0; i > rows && moved; --i) moved = prevRow(r);
  Pos pos = r.block->ref.start + r.block->layout->offsetAt(r.row, desiredX);
  // Running out of rows sends the caret to the text's start or end rather than to a column on the
  // edge row.
  if (!moved) pos = rows > 0 ? buf().length() : 0;  // past either end: to the end or the start
  moveCaret(pos, extend, true);
}

void TextView::Impl::restartBlink() {
  // After every caret placement the caret is shown at once, and the blink restarts only while the
  // view has focus.
  caretOn = true;
  if (q->hasFocus()) blinkTimer.start();
}

// ---- Impl: editing ---------------------------------------------------------------------------

bool TextView::Impl::refuseChange() {
  if (!readOnly) return false;
  QApplication::beep();
  return true;
}

void TextView::Impl::eraseRange(Pos from, Pos to, bool selection, EditKind run) {
  // Deleting a selection is its own undo step. Other deletions pass their run kind, so repeated
  // keystrokes can merge.
  if (selection) buf().breakUndoGroup();
  edit(from, to, {}, selection ? EditKind::Other : run);
}

bool TextView::Impl::edit(Pos from, Pos to, std::string_view bytes, EditKind kind) {
  if (refuseChange()) return false;
  // Both ends are clamped into the text, with to never before from. An empty insert at an empty
  // range is a no-op that returns false.
  from = std::clamp<Pos>(from, 0, buf().length());
  to = std::clamp<Pos>(to, from, buf().length());
  if (from == to && bytes.empty()) return false;
  // Only a pure insertion moves past a form feed that starts a line; a replacement keeps its
  // range.
  if (from == to) from = to = pastPageBreak(buf(), from);
  buf().replace(from, to, bytes, kind);
  const Pos at = from + static_cast<Pos>(bytes.size());
  // The caret lands after the inserted bytes, with the selection collapsed.
  setSelection(at, at);
  ensureVisible(caret);
  return true;
}

bool TextView::Impl::typeText(const QString& text) {
  // A Ctrl+End still waiting for the load is settled first, waiting if needed, so the typed text
  // lands at the true end.
  settlePendingEnd(true);  // typed after Ctrl+End: at the true end
  std::string bytes = toBytes(text, buf().encoding());
  if (bytes.empty()) return false;
  const Pos a = std::min(anchor, caret), b = std::max(anchor, caret);
  if (a != b) return edit(a, b, bytes, EditKind::Other);
  const Pos from = pastPageBreak(buf(), caret);
  Pos to = from;
  if (overtype) {
    // Overtype replaces characters of the line, never its line break or a page break.
    const Pos len = buf().length();
    // Overtype replaces as many characters as are typed, stopping at a line break, a form feed or
    // the end. Typing "xy" over "a\n" replaces the 'a' and inserts the 'y'.
    for (Pos i = 0, n = charCount(bytes); i < n && to < len && lineBreakAt(to) == 0 && buf().at(to) != '\f'; ++i)
      to += buf().charSizeAt(to);
  }
  return edit(from, to, bytes, EditKind::Typing);
}

void TextView::Impl::onBufferChange(const TextChange& c) {
  if (c.reset) {
    // Replaced by another view of the text or by its document: start over
    // here too (the view that replaced it does so itself, afterwards).
    if (!ownReset) afterReset();
    return;
  }
  maxTopCache = -1;
  if (c.loaded) {
    // More of a background load: the text grew at its end, nothing moved and
    // nothing was edited. The scroll range grows as it does while indexing.
    validateCache();
    updateScrollBars();
    q->viewport()->update();
    return;
  }
  if (!c.formatOnly) {
    // Positions before the change stay, those after the removed bytes shift, and those inside
    // collapse to its start. With pos 10, removed 5, inserted 2: 12 becomes 10, 20 becomes 17.
    auto adjust = [&c](Pos p) {
      if (p <= c.pos) return p;
      if (p >= c.pos + c.removed) return p + c.inserted - c.removed;
      return c.pos;
    };
    anchor = adjust(anchor);
    caret = adjust(caret);
    topPos = adjust(topPos);
  }
  validateCache();
  // An edit can leave the top past maxTop or inside a row, so it is clamped and snapped.
  topPos = rowAt(std::min(topPos, maxTop())).pos();
  updateScrollBars();
  q->viewport()->update();
  if (c.encoding) {  // the same bytes read anew: the caret goes to a character's start
    // setSelection moves both ends to character starts, and caretMoved is emitted even if the byte
    // position stayed.
    setSelection(anchor, caret);
    emit q->caretMoved(caret);
    return;
  }
  // quietChange hides changes of the default look from textChanged listeners.
  if (!quietChange) emit q->textChanged();
  if (buf().takeHistoryDropped()) emit q->undoHistoryLost();
  // The signal fires only when the flag changed since it was last reported.
  if (buf().isModified() != lastModified) {
    lastModified = buf().isModified();
    emit q->modificationChanged(lastModified);
  }
}

void TextView::Impl::afterReset() {
  pendingEnd = PendingEnd::None;
  // Every per-text state is cleared, including the once-only reports, so the new text gets its own
  // load-failure and source-change signals.
  polledLines = polledLength = -1;
  loadFailReported = false;
  sourceReported = SourceChange::None;
  dropCache();
  widestRow = 0;
  anchor = caret = topPos = 0;
  desiredX = -1;
  q->horizontalScrollBar()->setValue(0);
  indexTimer.start();  // also reports a complete index once, after the load
  updateScrollBars();
  q->viewport()->update();
  emit q->textReplaced();
  emit q->selectionChanged();
  emit q->caretMoved(0);
  if (lastModified) {
    lastModified = false;
    emit q->modificationChanged(false);
  }
}

void TextView::Impl::pollIndex() {
  // Runs every 100 ms while indexTimer is active.
  buf().takeLoaded();
  maxTopCache = -1;
  updateScrollBars();
  // A pending Ctrl+End settles here without waiting, and only after the load has finished.
  if (pendingEnd != PendingEnd::None && !buf().isLoading()) settlePendingEnd(false);
  const int64_t lines = buf().lineCount();
  const Pos length = buf().length();
  if (lines != polledLines || length != polledLength) {
    polledLines = lines;
    polledLength = length;
    emit q->indexingProgressed();
  }
  pollSource();
  // A load error is reported once, and the poll stops, because a failed index never completes.
  if (!loadFailReported && !buf().isLoading() && buf().loadError() != 0) {
    // Reported once; an index that failed will not complete, so polling ends.
    loadFailReported = true;
    indexTimer.stop();
    emit q->loadFailed(buf().loadError());
    return;
  }
  if (buf().isIndexComplete()) {
    indexTimer.stop();
    emit q->indexingFinished();
  }
}

// A change is reported once; a name moved away may later be followed by a
// change of the bytes themselves, which is reported again. The file itself is
// watched by the document; this only tells what reading the text ran into.
void TextView::Impl::pollSource() {
  const SourceChange c = buf().sourceChange();
  // Repeats of the last reported state are ignored, while a different state is reported again.
  if (c == SourceChange::None || c == sourceReported) return;
  sourceReported = c;
  emit q->sourceChanged();
}

void TextView::Impl::waitForLoad() const {
  // The wait cursor shows only while a load is actually waited for.
  if (!buf().isLoading()) return;
  WaitCursor wait;
  buf().waitForLoad();
}

void TextView::Impl::settlePendingEnd(bool wait) {
  if (pendingEnd == PendingEnd::None) return;
  if (buf().isLoading()) {
    // With wait false and the load still running, the pending move stays for a later poll.
    if (!wait) return;
    waitForLoad();
  }
  const bool extend = pendingEnd == PendingEnd::Extend;
  pendingEnd = PendingEnd::None;
  moveCaret(buf().length(), extend);
}

// ---- TextView --------------------------------------------------------------------------------

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent), d_(std::make_unique<Impl>(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  // Each tick flips the caret, so one on-off cycle takes the platform's flash time; the tick is
  // never shorter than 100 ms.
  d_->blinkTimer.setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
  connect(&d_->blinkTimer, &QTimer::timeout, this, [this] {
    d_->caretOn = !d_->caretOn;
    const QRectF r = d_->caretRect();
    // Only the caret's rectangle, grown by 2 px, is repainted.
    if (!r.isEmpty()) viewport()->update(r.toAlignedRect().adjusted(-2, -2, 2, 2));
  });
  d_->indexTimer.setInterval(100);
  connect(&d_->indexTimer, &QTimer::timeout, this, [this] { d_->pollIndex(); });
  d_->dragTimer.setInterval(50);
  connect(&d_->dragTimer, &QTimer::timeout, this, [this] {
    const int h = viewport()->height();
    const QPoint p = d_->lastDragPoint;
    // While the pointer is outside the viewport during a drag, each 50-ms tick scrolls one row
    // plus one per 20 px beyond the edge: 45 px below gives 3 rows. The selection then follows the
    // point, clamped into the viewport.
    if (p.y() < 0)
      d_->scrollRows(-1 - (-p.y()) / 20);
    else if (p.y() >= h)
      d_->scrollRows(1 + (p.y() - h) / 20);
    else
      return;
    const Pos pos = d_->positionAt(QPoint(p.x(), std::clamp(p.y(), 0, h - 1)));
    d_->setSelection(d_->anchor, pos);
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { d_->onVerticalBar(v); });

  d_->buf().setDefaultFormat(initialFormat());
  d_->lastModified = d_->buf().isModified();
  d_->updateScrollBars();
}

// The buffer is shared and may outlive the view, so the listener that captures Impl is removed.
TextView::~TextView() { d_->text->removeChangeListener(d_->listenerId); }

CharFormat TextView::initialFormat() {
  CharFormat f;
  f.mask = CFM_ALL;
  f.effects = CFE_AUTOCOLOR;
  // Height is in twentieths of a point (setScreenFont multiplies points by 20), so 200 is 10 pt.
  // 0x31 is the value setScreenFont also uses for fixed-pitch fonts.
  f.height = 200;
  f.pitchAndFamily = 0x31;
  f.setFace("Courier New");
  return f;
}

void TextView::setBuffer(std::shared_ptr<TextBuffer> text) {
  if (!text || text == d_->text) return;
  // A text not loaded yet takes the look the view was given (its font).
  if (text->length() == 0 && !text->isLoading()) text->setDefaultFormat(d_->buf().defaultFormat());
  d_->listenTo(std::move(text));
  d_->lastModified = d_->buf().isModified();
  d_->afterReset();
}

std::shared_ptr<TextBuffer> TextView::sharedBuffer() const { return d_->text; }

TextBuffer& TextView::buffer() { return d_->buf(); }
const TextBuffer& TextView::buffer() const { return d_->buf(); }

int64_t TextView::streamIn(EditStream& stream, const StreamInOptions& options) {
  // With ownReset set, the buffer's reset notification is ignored, and afterReset runs once after
  // the call returns.
  d_->ownReset = true;
  const int64_t n = d_->buf().streamIn(stream, options);
  d_->ownReset = false;
  d_->afterReset();
  return n;
}

void TextView::adoptBlock(ByteBlock block) {
  d_->ownReset = true;
  d_->buf().adoptBlock(std::move(block));
  d_->ownReset = false;
  d_->afterReset();
}

bool TextView::openFile(int fd, const std::string& path) { return openFile(fd, path, FileOpenOptions{}); }

bool TextView::openFile(int fd, const std::string& path, const FileOpenOptions& options) {
  d_->ownReset = true;
  const bool ok = d_->buf().openFile(fd, path, options);
  d_->ownReset = false;
  d_->afterReset();
  return ok;
}

void TextView::setText(std::string_view bytes) {
  d_->ownReset = true;
  d_->buf().setText(bytes);
  d_->ownReset = false;
  d_->afterReset();
}

int64_t TextView::textLength() const { return d_->buf().length(); }

QByteArray TextView::textRange(int64_t min, int64_t max) const {
  // A negative max or one past the current length means the end, so the load is waited for first.
  // For min 5, max -1 and length 20, the result is 15 bytes.
  if (max < 0 || max > d_->buf().length()) d_->buf().waitForLoad();  // "to the end" means the whole text
  const Pos len = d_->buf().length();
  if (max < 0 || max > len) max = len;
  min = std::clamp<Pos>(min, 0, max);
  QByteArray out(static_cast<qsizetype>(max - min), Qt::Uninitialized);
  d_->buf().copyText(min, max, out.data());
  return out;
}

QString TextView::textRangeUnicode(int64_t min, int64_t max) const {
  const QByteArray bytes = textRange(min, max);
  const std::u16string u =
      decodeText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), d_->buf().encoding());
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

int64_t TextView::lineCount() const { return d_->buf().lineCount(); }

int64_t TextView::lineFromChar(int64_t pos) const {
  // A negative position means the caret's line.
  return d_->buf().lineFromPosition(pos < 0 ? d_->caret : pos);
}

int64_t TextView::lineIndex(int64_t line) const {
  if (line < 0) line = d_->buf().lineFromPosition(d_->caret);
  return d_->buf().lineStart(line);
}

int64_t TextView::firstVisibleLine() const { return d_->buf().lineFromPosition(d_->topPos); }

void TextView::lineScroll(int64_t lines, int64_t columns) {
  if (lines != 0) {
    // The target line is clamped into [0, lineCount - 1]. Columns scroll in single steps of one
    // 'M' width, and only when not wrapping.
    const Line target = std::clamp<Line>(firstVisibleLine() + lines, 0, std::max<Line>(0, lineCount() - 1));
    d_->setTop(lineStartFor(d_->buf(), target));
  }
  if (columns != 0 && d_->wrap == WrapMode::None) {
    QScrollBar* h = horizontalScrollBar();
    const qint64 step = h->singleStep();
    h->setValue(static_cast<int>(std::clamp<qint64>(h->value() + columns * step, h->minimum(), h->maximum())));
  }
}

void TextView::setFirstVisibleLine(int64_t line) { d_->setTop(lineStartFor(d_->buf(), line)); }

void TextView::scrollToTop(Pos pos) { d_->setTop(d_->buf().lineStartAt(pos)); }

void TextView::ensureVisible(int64_t pos) { d_->ensureVisible(d_->normalize(pos)); }

bool TextView::isIndexing() const { return !d_->buf().isIndexComplete(); }

void TextView::setTopMargin(int pixels) { setViewportMargins(0, std::max(0, pixels), 0, 0); }

CharRange TextView::selection() const {
  return {std::min(d_->anchor, d_->caret), std::max(d_->anchor, d_->caret)};
}

CharRange TextView::setSelection(int64_t min, int64_t max) {
  // (0, -1) selects everything, a negative min collapses the selection to its end, and a negative
  // max means the text's end. A negative max with a non-negative min waits for the load first.
  if (min >= 0 && max < 0) d_->buf().waitForLoad();  // "to the end" means the whole text
  const Pos len = d_->buf().length();
  if (min == 0 && max == -1) {
    d_->setSelection(0, len);
  } else if (min < 0) {
    const Pos end = std::max(d_->anchor, d_->caret);
    d_->setSelection(end, end);
  } else {
    if (max < 0) max = len;
    d_->setSelection(min, max);
  }
  d_->buf().breakUndoGroup();
  d_->ensureVisible(d_->caret);
  return selection();
}

int64_t TextView::caretPosition() const { return d_->caret; }
int64_t TextView::anchorPosition() const { return d_->anchor; }
void TextView::selectAll() {
  d_->waitForLoad();  // all of it, not what has arrived so far
  d_->setSelection(0, d_->buf().length());
}
// A box selection counts even when anchor equals caret.
bool TextView::hasSelection() const { return d_->anchor != d_->caret || d_->box.active; }

QString TextView::selectedText() const {
  const CharRange r = selection();
  return textRangeUnicode(r.min, r.max);
}

bool TextView::isReadOnly() const { return d_->readOnly; }

void TextView::setReadOnly(bool readOnly) {
  if (d_->readOnly == readOnly) return;
  d_->readOnly = readOnly;
  viewport()->update();
  emit readOnlyChanged(readOnly);
}

bool TextView::isModified() const { return d_->buf().isModified(); }

void TextView::setModified(bool modified) {
  d_->buf().setModified(modified);
  // The signal fires only when the buffer's flag actually changed.
  if (d_->lastModified != d_->buf().isModified()) {
    d_->lastModified = d_->buf().isModified();
    emit modificationChanged(d_->lastModified);
  }
}

bool TextView::isOvertype() const { return d_->overtype; }

void TextView::setOvertype(bool overtype) {
  if (d_->overtype == overtype) return;
  d_->overtype = overtype;
  viewport()->update();
  emit overtypeChanged(overtype);
}

// A read-only view offers neither undo nor redo, whatever the buffer holds.
bool TextView::canUndo() const { return !d_->readOnly && d_->buf().canUndo(); }
bool TextView::canRedo() const { return !d_->readOnly && d_->buf().canRedo(); }

bool TextView::replaceSelection(const QString& text) {
  return replaceSelectionBytes(QByteArray::fromStdString(toBytes(text, d_->buf().encoding())));
}

bool TextView::replaceSelectionBytes(const QByteArray& bytes) {
  d_->settlePendingEnd(true);
  const CharRange r = selection();
  d_->buf().breakUndoGroup();
  if (!d_->edit(r.min, r.max, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), EditKind::Other)) {
    // edit fails only when read-only or when there is nothing to do. Replacing an empty selection
    // with nothing counts as success.
    return d_->readOnly ? false : r.min == r.max && bytes.isEmpty();
  }
  return true;
}

CharFormat TextView::charFormat(FormatTarget which) const {
  if (which == FormatTarget::Default) return d_->buf().defaultFormat();
  if (which == FormatTarget::All) return d_->buf().charFormat(0, d_->buf().length());
  const CharRange r = selection();
  return d_->buf().charFormat(r.min, r.max);
}

bool TextView::setCharFormat(const CharFormat& format, FormatTarget which) {
  // A format is a look, not text: a read-only report may still change its font.
  if ((format.mask & CFM_SIZE) && (format.height <= 0 || format.height > 1638 * 20)) return false;
  switch (which) {
    case FormatTarget::Default:  // how text looks by default: not an edit
      d_->quietChange = true;
      d_->buf().setDefaultFormat(format);
      d_->quietChange = false;
      break;
    case FormatTarget::Selection: {
      const CharRange r = selection();
      d_->buf().setCharFormat(r.min, r.max, format);
      break;
    }
    case FormatTarget::All:
      d_->buf().setCharFormatAll(format);
      break;
  }
  // Glyph sizes may have changed, so every layout and the widest row are dropped, and setTop snaps
  // the top to its row again.
  d_->dropCache();
  d_->widestRow = 0;
  d_->setTop(d_->topPos);
  return true;
}

void TextView::setScreenFont(const QFont& font) {
  CharFormat f;
  f.mask = CFM_ALL;
  f.effects = CFE_AUTOCOLOR | (font.bold() ? CFE_BOLD : 0) | (font.italic() ? CFE_ITALIC : 0) |
              (font.underline() ? CFE_UNDERLINE : 0) | (font.strikeOut() ? CFE_STRIKEOUT : 0);
  // Point sizes become twentieths; pixel sizes go through the screen's DPI. At 96 dpi, 16 px gives
  // 240, which is 12 pt. The result is clamped to 1 pt..1638 pt.
  if (font.pointSizeF() > 0)
    f.height = static_cast<int32_t>(std::lround(font.pointSizeF() * 20));
  else
    f.height = static_cast<int32_t>(std::lround(font.pixelSize() * 1440.0 / std::max(1, logicalDpiY())));
  f.height = std::clamp(f.height, 20, 1638 * 20);
  f.charSet = d_->buf().defaultFormat().charSet;
  f.pitchAndFamily = isFixedPitch(font) ? 0x31 : 0x22;
  f.setFace(font.family().toLatin1().toStdString());
  // A change of screen font does not make an unmodified text modified.
  const bool wasModified = d_->buf().isModified();
  d_->quietChange = true;
  d_->buf().setDefaultFormat(f);
  d_->buf().setCharFormatAll(f);
  if (!wasModified) d_->buf().setModified(false);
  d_->quietChange = false;
  d_->lastModified = d_->buf().isModified();
  d_->screenFont = font;
  d_->dropCache();
  d_->widestRow = 0;
  d_->setTop(d_->topPos);
}

QFont TextView::screenFont() const { return d_->screenFont; }

WrapMode TextView::wrapMode() const { return d_->wrap; }

void TextView::setWrapMode(WrapMode mode) {
  if (d_->wrap == mode) return;
  d_->wrap = mode;
  // Window wrapping hides the horizontal bar and resets its scroll to 0.
  setHorizontalScrollBarPolicy(mode == WrapMode::Window ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  horizontalScrollBar()->setValue(0);
  d_->dropCache();
  d_->widestRow = 0;
  d_->setTop(d_->topPos);
}

bool TextView::findNext(const FindOptions& options) {
  const std::string needle = toBytes(options.what, d_->buf().encoding());
  if (needle.empty()) return false;
  // The search covers the whole text, so it waits for any load first.
  d_->settlePendingEnd(true);  // the search covers the whole text anyway
  d_->waitForLoad();
  const CharRange r = selection();
  // Searching down starts at the selection's end, searching up at its start, so the current match
  // is not found again.
  const Pos from = options.down ? r.max : r.min;
  Pos hit = d_->buf().find(needle, from, searchFlags(options));
  bool wrapped = false;
  if (hit < 0) {
    // Once round from the other end, as far as where this search began (a
    // match there is the selection's own, found again).
    const Pos m = static_cast<Pos>(needle.size());
    // The wrapped search is bounded by the start point, widened by the needle length less one. For
    // a 3-byte needle begun at 100, downward runs from 0 with bound 102, upward from the end with
    // bound 98.
    hit = options.down ? d_->buf().find(needle, 0, searchFlags(options), std::min(d_->buf().length(), from + m - 1))
                       : d_->buf().find(needle, d_->buf().length(), searchFlags(options), std::max<Pos>(0, from - m + 1));
    if (hit < 0) return false;
    wrapped = true;
  }
  d_->buf().breakUndoGroup();
  d_->setSelection(hit, hit + static_cast<Pos>(needle.size()));
  // The anchor is shown first, then the caret, so the caret's end is on screen whichever way the
  // match runs.
  d_->ensureVisible(d_->anchor);
  d_->ensureVisible(d_->caret);
  if (wrapped) emit findWrapped(options.down);
  return true;
}

bool TextView::repeatLastFind() {
  const FindOptions& last = lastFind();
  if (last.what.isEmpty()) return false;
  if (findNext(last)) return true;
  QApplication::beep();
  emit textNotFound(last.what);
  return false;
}

bool TextView::selectionMatches(const FindOptions& options) const {
  const std::string needle = toBytes(options.what, d_->buf().encoding());
  const CharRange r = selection();
  if (needle.empty() || r.max - r.min != static_cast<Pos>(needle.size())) return false;
  // True only when the selection is exactly one match: the same length, and a search bounded to it
  // finds it at its start.
  return d_->buf().find(needle, r.min, searchFlags(options) | FR_DOWN, r.max) == r.min;
}

int64_t TextView::replaceAll(const FindOptions& options, const QString& with) {
  const std::string needle = toBytes(options.what, d_->buf().encoding());
  if (needle.empty() || d_->readOnly) return 0;
  // Undo groups are broken on both sides, so Replace All does not merge with neighbouring edits.
  d_->buf().breakUndoGroup();
  // A long replacement shows its progress and stops at Esc before it changes
  // anything, so a cancelled Replace All leaves the text as it was.
  ProgressTask task(tr("Replacing \"%1\"...").arg(options.what), 2 * d_->buf().length());
  const int64_t n = d_->buf().replaceAll(needle, toBytes(with, d_->buf().encoding()), searchFlags(options) | FR_DOWN,
                                         0, -1, [&task](Pos scanned) { return task.Step(scanned); });
  d_->buf().breakUndoGroup();
  return n;
}

int64_t TextView::formatRange(const FormatRange& range, bool render) const {
  return tv::formatRange(d_->buf(), range, render);
}

void TextView::releaseFormatCache() {
  d_->dropCache();
  viewport()->update();
}

void TextView::cut() {
  if (d_->refuseChange()) return;
  d_->settlePendingEnd(true);
  // In a read-only view nothing is copied either. The text is copied before it is deleted.
  if (!hasSelection()) return;
  copy();
  const CharRange r = selection();
  d_->buf().breakUndoGroup();
  d_->edit(r.min, r.max, {}, EditKind::Other);
}

void TextView::undo() {
  if (d_->readOnly) return;
  TextChange c;
  d_->buf().breakUndoGroup();
  if (d_->buf().undo(&c)) {
    // Undo selects the text it put back, while redo places the caret after it.
    d_->setSelection(c.pos, c.pos + c.inserted);
    d_->ensureVisible(d_->caret);
  }
}

void TextView::redo() {
  if (d_->readOnly) return;
  TextChange c;
  if (d_->buf().redo(&c)) {
    d_->setSelection(c.pos + c.inserted, c.pos + c.inserted);
    d_->ensureVisible(d_->caret);
  }
}

void TextView::clear() {
  d_->settlePendingEnd(true);
  const CharRange r = selection();
  if (r.min == r.max) return;
  d_->buf().breakUndoGroup();
  d_->edit(r.min, r.max, {}, EditKind::Other);
}

void TextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new height changes maxTop, so the cached value is dropped and the top is clamped again.
  d_->maxTopCache = -1;
  d_->setTop(d_->topPos);
}

// Painting reads topPos and the horizontal bar's value, so a full repaint is enough.
void TextView::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace tv
