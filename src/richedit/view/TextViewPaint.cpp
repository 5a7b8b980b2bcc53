// Painting of TextView: only the rows on screen are laid out and drawn, from
// the top row down until the viewport is full, so the cost of a paint does not
// depend on the size of the text.
#include <QPaintEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "richedit/view/TextViewPrivate.h"

namespace tv {

namespace {

// Selection offsets of a block, with the end past the block's bytes when the
// selection takes in the line break after them.
void selectionInBlock(const BlockRef& ref, int32_t size, Pos selMin, Pos selMax, BlockPaintOptions& o) {
  o.selBegin = o.selEnd = -1;
  if (selMax <= selMin) return;
  const Pos blockEnd = ref.lastOfLine ? ref.lineEnd : ref.next;
  if (selMax <= ref.start || selMin > blockEnd) return;
  if (selMin == blockEnd && !(ref.lastOfLine && selMax > ref.lineEnd)) return;
  o.selBegin = static_cast<int32_t>(std::max<Pos>(selMin, ref.start) - ref.start);
  o.selBegin = std::min(o.selBegin, size);
  if (ref.lastOfLine && selMax > ref.lineEnd && ref.next >= 0)
    o.selEnd = size + 1;
  else
    o.selEnd = static_cast<int32_t>(std::min<Pos>(selMax, ref.start + size) - ref.start);
}

// The colours of text, selection and placeholders, and the x range worth drawing.
BlockPaintOptions paintOptions(const QPalette& pal, bool focused, const QRect& clip) {
  BlockPaintOptions o;
  o.text = pal.color(QPalette::Text);
  const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
  o.highlight = pal.color(group, QPalette::Highlight);
  o.highlightedText = pal.color(group, QPalette::HighlightedText);
  o.placeholder = pal.color(QPalette::Text);
  o.placeholder.setAlpha(120);
  o.placeholderText = pal.color(QPalette::Base);
  o.clipLeft = clip.left();
  o.clipRight = clip.right() + 1;
  return o;
}

// Where the text of row `r` ends on screen (blanks after it are room).
qreal rowRight(const BlockLayout& L, qreal left, int r) {
  const LayoutRow& row = L.rows()[r];
  int32_t end = row.end;
  while (end > row.begin && (L.bytes()[end - 1] == ' ' || L.bytes()[end - 1] == '\f')) --end;
  return left + L.xOf(end, r);
}

// A faint line across the whole width above each row where a page begins,
// with the page's number once the page index knows it. The number stands on
// the rule at the right, in the room the rows on both sides of the rule leave
// after their text (`prevRight`: where the row above the block's first row
// ends), never over report text: where the text runs wider than the window,
// it stands after the text and shows when scrolled to.
void drawPageRules(QPainter& p, const BlockLayout& L, qreal top, int firstRow, int lastRow, qreal width,
                   qreal left, qreal prevRight, const QColor& text, const QColor& base, const TextBuffer& buf,
                   Pos blockStart) {
  QColor rule = text;
  rule.setAlpha(60);
  const auto& rows = L.rows();
  for (int r = firstRow; r <= lastRow; ++r) {
    if (!rows[r].pageRule) continue;
    p.setPen(QPen(rule, 1));
    const qreal ry = std::floor(top + rows[r].y) + 0.5;
    p.drawLine(QPointF(0, ry), QPointF(width, ry));
    // The row's last byte lies on the page its form feed begins.
    const Pos last = blockStart + std::max(rows[r].end - 1, rows[r].begin);
    if (!buf.isIndexComplete() && last >= buf.indexedBytes()) continue;
    QFont small = p.font();
    small.setPointSizeF(std::max<qreal>(6, small.pointSizeF() * 0.8));
    const QFontMetricsF fm(small);
    const QString label = QStringLiteral(" Page %1 ").arg(buf.pageFromPosition(last) + 1);
    const qreal w = fm.horizontalAdvance(label);
    QRectF box(width - w - 12, ry - fm.height() / 2, w, fm.height());
    qreal textRight = rowRight(L, left, r);
    if (box.top() < 0)
      box.moveTop(ry + 1);  // a rule at the top edge: the number below it, beside this row only
    else
      textRight = std::max(textRight, r > 0 ? rowRight(L, left, r - 1) : prevRight);
    box.moveLeft(std::max(box.left(), textRight + 8));
    QColor back = base;
    back.setAlpha(200);
    p.save();
    p.setFont(small);
    p.fillRect(box, back);
    QColor faint = text;
    faint.setAlpha(130);
    p.setPen(faint);
    p.drawText(box, Qt::AlignCenter, label);
    p.restore();
  }
}

// The caret before block offset `off`: a bar, or in overtype a shaded cell
// over the character it will replace (`endWidth` wide at the block's end).
void drawCaret(QPainter& p, const BlockLayout& L, qreal left, qreal top, int32_t off, bool overtype,
               qreal endWidth, const QColor& text) {
  const int row = L.rowOf(off);
  const LayoutRow& r = L.rows()[row];
  const qreal x = left + L.xOf(off, row);
  if (overtype) {
    const qreal w = off < L.size() ? std::max<qreal>(2, L.xOf(off + 1, row) - (x - left)) : endWidth;
    QColor c = text;
    c.setAlpha(90);
    p.fillRect(QRectF(x, top + r.y, w, r.height), c);
  } else {
    p.fillRect(QRectF(x, top + r.y, 2, r.height), text);
  }
}

}  // namespace

void TextView::paintEvent(QPaintEvent* event) {
  Impl& d = *d_;
  d.validateCache();
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(event->rect(), pal.base());

  const qreal vh = viewport()->height();
  const qreal vw = viewport()->width();
  const qreal left = Impl::kPadding - (d.wrap == WrapMode::None ? horizontalScrollBar()->value() : 0);
  BlockPaintOptions o = paintOptions(pal, hasFocus(), event->rect());
  const Pos selMin = std::min(d.anchor, d.caret), selMax = std::max(d.anchor, d.caret);
  const Pos caretBlock = d.blockStartOf(d.caret);
  qreal caretTop = -1;
  const BlockEntry* caretEntry = nullptr;

  // Block by block from the top row down until the viewport is full.
  RowRef top = d.rowAt(d.topPos);
  const BlockEntry* b = top.block;
  int firstRow = top.row;
  qreal y = -b->layout->rows()[firstRow].y;  // top of the current block
  qreal prevRight = left;  // where the text of the row above ends
  for (;;) {
    const BlockLayout& L = *b->layout;
    const auto& rows = L.rows();
    int lastRow = firstRow;
    while (lastRow + 1 < static_cast<int>(rows.size()) && y + rows[lastRow + 1].y < vh) ++lastRow;
    selectionInBlock(b->ref, L.size(), selMin, selMax, o);
    if (d.blockMarker)
      d.blockMarker(p, b->ref.start, QRectF(0, y, vw, L.height()), [&L, left](int32_t off) { return left + L.xOf(off, 0); });
    L.draw(p, left, y, firstRow, lastRow, o);
    if (d.box.active) d.paintBox(p, *b, left, y, o.highlight);
    drawPageRules(p, L, y, firstRow, lastRow, vw, left, prevRight, o.text, pal.color(QPalette::Base), d.buf(),
                  b->ref.start);
    prevRight = rowRight(L, left, lastRow);
    if (b->ref.start == caretBlock) {
      caretTop = y;
      caretEntry = b;
    }
    y += L.height();
    if (y >= vh || b->ref.next < 0) break;
    b = &d.entry(b->ref.next);
    firstRow = 0;
  }

  if (caretEntry && d.caretOn && hasFocus()) {
    const BlockLayout& L = *caretEntry->layout;
    const auto off = static_cast<int32_t>(std::min<Pos>(d.caret - caretEntry->ref.start, L.size()));
    drawCaret(p, L, left, caretTop, off, d.overtype && !d.readOnly, fontMetrics().averageCharWidth(), o.text);
  }
}

void TextView::setBlockMarker(BlockMarker marker) {
  d_->blockMarker = std::move(marker);
  viewport()->update();
}

QRectF TextView::Impl::caretRect() const {
  validateCache();
  const qreal vh = q->viewport()->height();
  const qreal left = kPadding - (wrap == WrapMode::None ? q->horizontalScrollBar()->value() : 0);
  const RowRef target = rowAt(caret);
  const Pos targetPos = target.pos();
  if (targetPos < topPos) return {};
  RowRef r = rowAt(topPos);
  qreal y = 0;
  for (;;) {
    if (r.pos() == targetPos) {
      const BlockLayout& L = *r.block->layout;
      const auto off = static_cast<int32_t>(std::min<Pos>(caret - r.block->ref.start, L.size()));
      const qreal w = overtype ? std::max<qreal>(2, q->fontMetrics().averageCharWidth()) : 2;
      return QRectF(left + L.xOf(off, r.row), y, w, L.rows()[r.row].height);
    }
    y += rowHeight(r);
    if (y >= vh || !nextRow(r)) return {};
  }
}

Pos TextView::Impl::positionAt(QPoint point) const {
  validateCache();
  const qreal left = kPadding - (wrap == WrapMode::None ? q->horizontalScrollBar()->value() : 0);
  RowRef r = rowAt(topPos);
  if (point.y() < 0) {
    prevRow(r);
  } else {
    qreal y = 0;
    while (y + rowHeight(r) <= point.y()) {
      y += rowHeight(r);
      if (!nextRow(r)) break;  // below the text: its last row
    }
  }
  return r.block->ref.start + r.block->layout->offsetAt(r.row, point.x() - left);
}

}  // namespace tv
