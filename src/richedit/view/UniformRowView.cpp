/*
 * Shows a table whose rows all share one height, so row geometry is arithmetic: the vertical
 * scroll bar's value is the first row on screen, and a row's top is (row − first) × rowHeight. A
 * child QHeaderView gives each column's x and width, and the horizontal scroll bar moves it
 * through setOffset. updateGeometries sizes both bars from rowCount, visibleRows and the header's
 * length; header resizes, removed or inserted rows, font and style changes and reset all rerun it.
 * rowHeight measures row 0 once and keeps the result in m_rowHeight until setModel, reset or a
 * font or style change clears it. Painting, hit testing and selection only do arithmetic on the
 * rows that fit in the viewport.
 */
#include "richedit/view/UniformRowView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace tv {

UniformRowView::UniformRowView(QWidget* parent) : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this)) {
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  setEditTriggers(NoEditTriggers);
  setHorizontalScrollMode(ScrollPerPixel);
  m_header->setSectionsClickable(false);
  m_header->setStretchLastSection(true);
  m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Keeps the horizontal range and the painted cells in step with the header whenever a section is
  // resized or the column count changes.
  auto relayout = [this] {
    updateGeometries();
    viewport()->update();
  };
  connect(m_header, &QHeaderView::sectionResized, this, relayout);
  connect(m_header, &QHeaderView::sectionCountChanged, this, relayout);
}

void UniformRowView::setModel(QAbstractItemModel* model) {
  QAbstractItemView::setModel(model);
  m_header->setModel(model);
  // The new model's rows may be taller or shorter, so the next rowHeight() measures again.
  m_rowHeight = 0;
  // Rows taken out (a group folded): the scroll bar counts fewer.
  if (model)
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
      updateGeometries();
      viewport()->update();
    });
}

void UniformRowView::setColumnHidden(int column, bool hide) { m_header->setSectionHidden(column, hide); }

bool UniformRowView::isColumnHidden(int column) const { return m_header->isSectionHidden(column); }

void UniformRowView::resizeColumnToContents(int column) {
  if (column < 0 || column >= m_header->count() || isColumnHidden(column)) return;
  // Takes the larger of the rows' width and the header's own hint, so the column title still fits;
  // hidden or out-of-range columns are left as they are.
  m_header->resizeSection(column, std::max(sizeHintForColumn(column), m_header->sectionSizeHint(column)));
}

int UniformRowView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int UniformRowView::rowHeight() const {
  if (m_rowHeight > 0) return m_rowHeight;
  // The font-based height is returned but not kept while there is no model or no row, so the first
  // real row is measured once it arrives.
  int h = fontMetrics().height() + 4;
  if (model() && rowCount() > 0) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.widget = this;
    for (int c = 0; c < model()->columnCount(rootIndex()); ++c) {
      const QModelIndex i = model()->index(0, c, rootIndex());
      // The tallest delegate hint across row 0's columns sets the height of every row.
      h = std::max(h, itemDelegateForIndex(i)->sizeHint(option, i).height());
    }
    m_rowHeight = h;  // measured on a real row: kept
  }
  return h;
}

int UniformRowView::firstVisibleRow() const { return verticalScrollBar()->value(); }

// Integer division leaves out a partly shown last row; for example a 100-pixel viewport with
// 18-pixel rows gives 5. The minimum of 1 keeps page steps moving.
int UniformRowView::visibleRows() const { return std::max(1, viewport()->height() / rowHeight()); }

QRect UniformRowView::rowRect(int row) const {
  const int h = rowHeight();
  // Rows above the first visible row get a negative top.
  return QRect(0, (row - firstVisibleRow()) * h, viewport()->width(), h);
}

QRect UniformRowView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex() || isIndexHidden(index)) return {};
  const QRect row = rowRect(index.row());
  return QRect(m_header->sectionViewportPosition(index.column()), row.top(), m_header->sectionSize(index.column()),
               row.height());
}

void UniformRowView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row(), first = firstVisibleRow(), n = visibleRows();
  int top = first;
  // Only the vertical bar moves, and QScrollBar clamps the value to its range. For example, row 50
  // with 10 rows fitting and PositionAtBottom gives top 41.
  switch (hint) {
    case PositionAtTop: top = row; break;
    case PositionAtBottom: top = row - n + 1; break;
    case PositionAtCenter: top = row - n / 2; break;
    case EnsureVisible:
      if (row < first) top = row;
      else if (row >= first + n) top = row - n + 1;
      break;
  }
  verticalScrollBar()->setValue(top);
}

QModelIndex UniformRowView::indexAt(const QPoint& point) const {
  // A negative y has to be refused here because integer division rounds toward zero: -5 / 18 would
  // give the first row.
  if (!model() || point.y() < 0) return {};
  const int row = firstVisibleRow() + point.y() / rowHeight();
  const int column = m_header->logicalIndexAt(point.x());
  if (row >= rowCount() || column < 0) return {};
  return model()->index(row, column, rootIndex());
}

int UniformRowView::sizeHintForColumn(int column) const {
  if (!model() || rowCount() == 0) return -1;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.widget = this;
  const int last = rowCount() - 1, first = firstVisibleRow();
  int width = -1;
  auto measure = [&](int row) {
    const QModelIndex i = model()->index(row, column, rootIndex());
    width = std::max(width, itemDelegateForIndex(i)->sizeHint(option, i).width());
  };
  measure(0);
  // Covers one row past the visible count, so a partly shown bottom row is measured too, and stops
  // at the last row.
  for (int r = first; r <= std::min(last, first + visibleRows()); ++r) measure(r);
  measure(last);  // the widest page and line numbers are at the end
  return width;
}

QModelIndex UniformRowView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  const int rows = rowCount();
  if (rows == 0) return {};
  const QModelIndex current = currentIndex();
  int column = current.isValid() ? current.column() : m_header->logicalIndex(0);
  // With no current index, the first column in visual order is used. If that column is hidden, the
  // visual order is walked until a shown column is found.
  for (int v = 0; column >= 0 && isColumnHidden(column) && v < m_header->count(); ++v) column = m_header->logicalIndex(v);
  if (!current.isValid()) return model()->index(0, std::max(column, 0), rootIndex());
  int row = current.row();
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious: --row; break;
    case MoveDown:
    case MoveNext: ++row; break;
    case MovePageUp: row -= visibleRows(); break;
    case MovePageDown: row += visibleRows(); break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    case MoveLeft:
    case MoveRight: break;
  }
  // Keeps every move inside the list. For example, PageDown from row 95 of 100 with 10 rows
  // fitting gives 105, which is clamped to 99.
  return model()->index(std::clamp(row, 0, rows - 1), column, rootIndex());
}

int UniformRowView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int UniformRowView::verticalOffset() const { return firstVisibleRow() * rowHeight(); }

bool UniformRowView::isIndexHidden(const QModelIndex& index) const { return isColumnHidden(index.column()); }

void UniformRowView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!model() || !selectionModel()) return;
  const QRect r = rect.normalized();
  const int h = rowHeight(), rows = rowCount(), columns = model()->columnCount(rootIndex());
  // Turns the rectangle's y range into rows, treating negative coordinates as 0. The whole rows
  // are selected across every column.
  const int top = std::max(0, firstVisibleRow() + std::max(0, r.top()) / h);
  const int bottom = std::min(rows - 1, firstVisibleRow() + std::max(0, r.bottom()) / h);
  if (top > bottom || columns == 0) return;
  selectionModel()->select(
      QItemSelection(model()->index(top, 0, rootIndex()), model()->index(bottom, columns - 1, rootIndex())),
      command | QItemSelectionModel::Rows);
}

QRegion UniformRowView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int first = firstVisibleRow(), last = first + visibleRows();
  for (const QItemSelectionRange& range : selection) {
    // Each range is clipped to the rows on screen. For example, range 3–500 with first row 10 and
    // 20 rows fitting paints rows 10 to 30 only.
    const int top = std::max(range.top(), first), bottom = std::min(range.bottom(), last);
    if (top <= bottom) region += rowRect(top).united(rowRect(bottom));
  }
  return region;
}

void UniformRowView::updateGeometries() {
  const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
  // The header sits in the viewport's top margin, and a hidden header gives up that room.
  setViewportMargins(0, headerHeight, 0, 0);
  const QRect vg = viewport()->geometry();
  m_header->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);
  const int n = visibleRows();
  // Stops scrolling where the last page is full. For example, 1000 rows with 25 fitting gives a
  // range of 0 to 975 and a page step of 25.
  verticalScrollBar()->setRange(0, std::max(0, rowCount() - n));
  verticalScrollBar()->setPageStep(n);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setRange(0, std::max(0, m_header->length() - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  m_header->setOffset(horizontalScrollBar()->value());
  QAbstractItemView::updateGeometries();
}

void UniformRowView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  updateGeometries();
  const int first = firstVisibleRow();
  // Repaints only when the new rows overlap the rows on screen or the row just below them.
  if (start <= first + visibleRows() && end >= first) viewport()->update();
}

void UniformRowView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&) {
  const int first = firstVisibleRow();
  // Repaints only when the changed rows overlap the screen; changes further away cost nothing.
  if (topLeft.row() <= first + visibleRows() && bottomRight.row() >= first) viewport()->update();
}

void UniformRowView::reset() {
  // The height is cleared first, so the geometry computed below measures against the reset model.
  m_rowHeight = 0;
  QAbstractItemView::reset();
  verticalScrollBar()->setValue(0);
  updateGeometries();
  viewport()->update();
}

void UniformRowView::scrollContentsBy(int, int) {
  // The scroll bar counts rows: everything on screen changes.
  m_header->setOffset(horizontalScrollBar()->value());
  viewport()->update();
}

bool UniformRowView::event(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // A new font or style can change a row's height, so the next rowHeight() measures again.
    m_rowHeight = 0;
    updateGeometries();
  }
  return QAbstractItemView::event(event);
}

void UniformRowView::paintEvent(QPaintEvent* event) {
  if (!model()) return;
  QPainter painter(viewport());
  const int h = rowHeight(), first = firstVisibleRow(), rows = rowCount();
  const QRect area = event->rect();
  QStyleOptionViewItem base;
  initViewItemOption(&base);
  base.widget = this;
  const QModelIndex current = currentIndex();
  const bool focused = hasFocus();
  // Starts at the row under the top of the exposed area and stops after its bottom or at the last
  // row.
  for (int row = first + std::max(0, area.top()) / h; row < rows && (row - first) * h <= area.bottom(); ++row) {
    const bool selected = selectionModel() && selectionModel()->isRowSelected(row, rootIndex());
    const QRect line = rowRect(row);
    for (int v = 0; v < m_header->count(); ++v) {
      const int column = m_header->logicalIndex(v);
      if (isColumnHidden(column)) continue;
      const QModelIndex index = model()->index(row, column, rootIndex());
      QStyleOptionViewItem option = base;
      option.rect = QRect(m_header->sectionViewportPosition(column), line.top(), m_header->sectionSize(column), h);
      // Cells outside the exposed area are never asked for their data.
      if (!option.rect.intersects(area)) continue;
      if (selected) option.state |= QStyle::State_Selected;
      if (!isEnabled()) option.state &= ~QStyle::State_Enabled;
      // Unselected cells always use Active colours, so only the selection changes look when focus
      // leaves.
      option.palette.setCurrentColorGroup(focused || !selected ? QPalette::Active : QPalette::Inactive);
      itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    // The focus frame surrounds the whole current row, and its background matches the selection so
    // the frame stays visible on it.
    if (focused && current.isValid() && current.row() == row) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = line;
      focus.backgroundColor = palette().color(selected ? QPalette::Highlight : QPalette::Base);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }
}

}  // namespace tv
