// UniformRowView: a table of rows of one height under a column header, for
// lists of millions of rows (Find All's matches). Qt's tree and table views
// keep a record for every row (40 to 60 bytes a row in the tree, a header
// section each in the table); this view keeps nothing per row: the row on
// screen is the scroll bar's value plus its place, and only the cells on
// screen are asked for their data, so a list costs what its model holds.
// Rows are selected whole, one at a time; Enter and a double-click activate.
#pragma once

#include <QAbstractItemView>

class QHeaderView;

namespace tv {

class UniformRowView : public QAbstractItemView {
  Q_OBJECT
 public:
  explicit UniformRowView(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
  QHeaderView* header() const { return m_header; }
  void setColumnHidden(int column, bool hide);
  bool isColumnHidden(int column) const;
  // Widens (or narrows) the column to what the rows on screen, the first and
  // the last row need: never every row.
  void resizeColumnToContents(int column);
  int rowHeight() const;
  // The first row on screen and how many rows fit.
  int firstVisibleRow() const;
  int visibleRows() const;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  int sizeHintForColumn(int column) const override;
  // Typing in the list would read every row's text looking for a match.
  void keyboardSearch(const QString&) override {}

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  // Qt's own unites the rectangles of every cell changed: a pass over all rows.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void reset() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int rowCount() const;
  QRect rowRect(int row) const;

  QHeaderView* m_header;
  mutable int m_rowHeight = 0;  // measured on first use; 0 again when the font changes
};

}  // namespace tv
