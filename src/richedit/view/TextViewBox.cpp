// Box selection of TextView and Copy as table: the box's corners are a line
// start and a column each, so the box stays where it was drawn whatever the
// lines between hold; the caret sits at the caret corner (or the line's end
// when the line is shorter) so that scrolling follows it.
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "core/TableCut.h"
#include "richedit/view/BoxSelection.h"
#include "richedit/buffer/Windows1252.h"
#include "richedit/view/TableClipboard.h"
#include "richedit/view/TextViewPrivate.h"

namespace tv {

// The width of one column is the cell width reported by the layout of the block at the view's top.
// When that is zero or negative, the advance of 'M' in the screen font is used instead, so the
// pixel-to-column divisions below get a width from the font.
qreal TextView::Impl::cellWidth() const {
  validateCache();
  const qreal w = entryAt(topPos).layout->cellWidth();
  return w > 0 ? w : QFontMetricsF(screenFont).horizontalAdvance(QLatin1Char('M'));
}

void TextView::Impl::setBoxCaret(Pos line, int column, bool extend) {
  // The box is copied first because setSelection ends any box, and an extending call still needs
  // the old anchor corner.
  const Box keep = box;
  const Pos pos = PositionOfColumn(buf(), line, column);
  setSelection(pos, pos);  // ends any box: made again below
  // Only an extending call on an active box keeps its anchor corner. Any other call starts a
  // one-point box at this line and column.
  box = extend && keep.active ? keep : Box{true, line, line, column, column};
  box.active = true;
  box.caretLine = line;
  // Caret columns are never negative, even when a caller passes one.
  box.caretColumn = std::max(0, column);
  // pos is the column's character position, or the line's end when the line is shorter. So
  // scrolling follows the caret corner.
  ensureVisible(pos);
  q->viewport()->update();
  emit q->selectionChanged();
}

bool TextView::Impl::boxPress(QMouseEvent* e) {
  // Without Alt the press is left to ordinary click handling.
  if (!(e->modifiers() & Qt::AltModifier)) return false;
  if (wrap != WrapMode::None) {
    QToolTip::showText(e->globalPosition().toPoint(),
                       QStringLiteral("Box selection needs Word Wrap off (Edit > Word Wrap)."), q);
    // Under word wrap the tip is shown and false is returned, so the press still acts as an
    // ordinary click.
    return false;
  }
  const QPoint at = e->position().toPoint();
  const Pos pos = positionAt(at);
  const qreal left = kPadding - q->horizontalScrollBar()->value();
  // Rounding snaps to the nearest cell boundary. For example, 20 px right of the text's left edge
  // with 8 px cells is 2.5, which std::lround makes column 3. Points left of the text give column
  // 0.
  const int column = std::max(0, static_cast<int>(std::lround((at.x() - left) / cellWidth())));
  buf().breakUndoGroup();
  boxDrag = true;
  // Shift+Alt+click moves the caret corner of an active box and keeps its anchor.
  setBoxCaret(buf().lineStartAt(pos), column, e->modifiers() & Qt::ShiftModifier);
  return true;
}

void TextView::Impl::boxMove(QPoint at) {
  const int h = q->viewport()->height();
  if (at.y() < 0) scrollRows(-1);
  if (at.y() >= h) scrollRows(1);
  // Above or below the viewport the view scrolls a row, and y is pulled inside so that positionAt
  // lands on a visible row.
  at.setY(std::clamp(at.y(), 0, std::max(0, h - 1)));
  const Pos pos = positionAt(at);
  const qreal left = kPadding - q->horizontalScrollBar()->value();
  const int column = std::max(0, static_cast<int>(std::lround((at.x() - left) / cellWidth())));
  setBoxCaret(buf().lineStartAt(pos), column, true);
}

bool TextView::Impl::boxKey(QKeyEvent* e) {
  const auto mods = e->modifiers() & ~Qt::KeypadModifier;
  // Only Alt+Shift exactly, with the keypad flag ignored, drives the box from the keyboard.
  if (mods != (Qt::AltModifier | Qt::ShiftModifier)) return false;
  const int key = e->key();
  if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) return false;
  if (wrap != WrapMode::None) {
    QToolTip::showText(q->mapToGlobal(caretRect().topLeft().toPoint()),
                       QStringLiteral("Box selection needs Word Wrap off (Edit > Word Wrap)."), q);
    // Under word wrap the key is still consumed, so it does not fall through to ordinary selection
    // keys.
    return true;
  }
  // With no box yet, one starts as a point at the caret's line and column.
  if (!box.active) box = Box{true, buf().lineStartAt(caret), buf().lineStartAt(caret),
                             ColumnOfPosition(buf(), caret), ColumnOfPosition(buf(), caret)};
  Pos line = box.caretLine;
  int column = box.caretColumn;
  if (key == Qt::Key_Left) column = std::max(0, column - 1);
  if (key == Qt::Key_Right) ++column;
  // line - 1 is the last byte of the previous line, so lineStartAt gives that line's start.
  if (key == Qt::Key_Up && line > 0) line = buf().lineStartAt(line - 1);
  if (key == Qt::Key_Down) {
    const Pos next = buf().nextLineStart(line);
    // Down moves only to a line that exists: one starting before the end, or the empty line after
    // a final '\n'. Otherwise the caret line stays.
    if (next < buf().length() || (next > line && buf().at(next - 1) == '\n')) line = next;
  }
  setBoxCaret(line, column, true);
  return true;
}

void TextView::Impl::paintBox(QPainter& p, const BlockEntry& b, qreal left, qreal top, const QColor& color) const {
  const Pos first = std::min(box.anchorLine, box.caretLine), last = std::max(box.anchorLine, box.caretLine);
  const Pos start = b.ref.start;
  // Only blocks that start a line inside the box's line range are painted. A block that begins
  // partway through a line is skipped.
  if (start < first || start > last || buf().lineStartAt(start) != start) return;
  const qreal w = cellWidth();
  const int c0 = std::min(box.anchorColumn, box.caretColumn), c1 = std::max(box.anchorColumn, box.caretColumn);
  QColor fill = color;
  // The fill is made translucent so the text under the box stays readable.
  fill.setAlpha(110);
  // For example, with columns 3 to 5 and 8 px cells, the box starts 24 px right of left and is 16
  // px wide.
  const qreal x0 = left + c0 * w;
  // A box no column wide still shows where it stands.
  const qreal width = std::max<qreal>(2, (c1 - c0) * w);
  p.fillRect(QRectF(x0, top, width, b.layout->height()), fill);
}

bool TextView::hasBoxSelection() const { return d_->box.active; }

bool TextView::setBoxSelection(int64_t anchorLine, int anchorColumn, int64_t caretLine, int caretColumn) {
  if (d_->wrap != WrapMode::None) return false;
  const Pos a = d_->buf().lineStart(anchorLine), c = d_->buf().lineStart(caretLine);
  // A negative start means there is no such line, and nothing is changed.
  if (a < 0 || c < 0) return false;
  // The first call makes a fresh box at the anchor. The second extends it, so the anchor corner is
  // kept.
  d_->setBoxCaret(a, std::max(0, anchorColumn), false);
  d_->setBoxCaret(c, std::max(0, caretColumn), true);
  return true;
}

QString TextView::boxText() const {
  if (!d_->box.active) return {};
  const Impl::Box& b = d_->box;
  const std::vector<std::string> lines =
      BoxLines(d_->buf(), {b.anchorLine, b.caretLine, b.anchorColumn, b.caretColumn}, d_->skipPageHeaders);
  std::string all;
  // Each line, the last too, ends with "\n". The bytes are then decoded from Windows-1252 to
  // UTF-16.
  for (const std::string& l : lines) all += l + "\n";
  const std::u16string u = decodeCp1252(all);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

bool TextView::skipPageHeaders() const { return d_->skipPageHeaders; }
void TextView::setSkipPageHeaders(bool skip) { d_->skipPageHeaders = skip; }

std::vector<std::string> TextView::tableLines() const {
  // The buffer must be fully loaded before its lines are cut.
  d_->waitForLoad();
  const TextBuffer& t = d_->buf();
  if (d_->box.active) {
    const Impl::Box& b = d_->box;
    // A box always skips page headers here, whatever skipPageHeaders says.
    return BoxLines(t, {b.anchorLine, b.caretLine, b.anchorColumn, b.caretColumn}, true);
  }
  const CharRange r = selection();
  if (r.min == r.max) return {};
  // A selection that ends at a line's start takes nothing of that line.
  const Pos lastPos = r.max > r.min && t.lineStartAt(r.max) == r.max ? r.max - 1 : r.max;
  return BoxLines(t, {t.lineStartAt(r.min), t.lineStartAt(lastPos), 0, -1}, true);
}

void TextView::copyAsTable() {
  // A pending Ctrl+End is settled first, so the selection reaches the text's true end.
  d_->settlePendingEnd(true);
  const std::vector<std::string> lines = tableLines();
  if (lines.empty()) return;
  QGuiApplication::clipboard()->setMimeData(TableMimeData(CutTable(lines)));
}

}  // namespace tv
