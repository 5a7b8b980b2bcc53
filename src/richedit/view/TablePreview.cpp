/*
 * Shows a Copy as Table preview, in which the user moves the column cuts by hand and sees the
 * cells they give before copying. GutterRuler draws the selected lines in a fixed-pitch font with
 * a bar at each cut, and its mouse handlers edit its public cuts vector, calling the dialog's
 * refresh after each finished change. refresh asks table() for the current Table, which sorts the
 * cuts into column spans for CutTable, and fills a read-only grid with its first rows. The ruler
 * reads the dialog's lines_ through a reference, so both always show the same text.
 */
#include "richedit/view/TablePreview.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

#include <algorithm>
#include <cmath>

#include "richedit/view/TableClipboard.h"
#include "richedit/view/TextView.h"

namespace tv {

namespace {

// Only the preview grid is capped; table() and the copy use every line.
constexpr int kPreviewRows = 200;  // cells shown; the copy takes them all

}  // namespace

// The lines in a fixed-pitch face with a line down each cut.
class GutterRuler : public QWidget {
 public:
  // A column is the advance of 'M' in the fixed font. The minimum size is the longest line plus
  // four columns wide, and one row per line plus 4 pixels high, so the scroll area can reach every
  // line: 80 bytes at 8 px gives 672 px.
  GutterRuler(const std::vector<std::string>& lines, std::function<void()> changed, QWidget* parent)
      : QWidget(parent), lines_(lines), changed_(std::move(changed)) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetricsF fm(font());
    cell_ = fm.horizontalAdvance(QLatin1Char('M'));
    row_ = std::ceil(fm.height());
    size_t width = 0;
    for (const std::string& l : lines_) width = std::max(width, l.size());
    setMinimumSize(static_cast<int>((width + 4) * cell_), static_cast<int>(lines_.size() * row_ + 4));
    setToolTip(QStringLiteral("Drag a gutter to move it, double-click to add one, right-click one to take it out."));
  }
  // Byte columns where a table column begins, kept in any order and possibly repeated; table()
  // sorts them and drops duplicates.
  std::vector<int> cuts;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(e->rect(), palette().base());
    // Only the lines crossing the exposed rectangle are drawn, one more at the bottom for a partly
    // shown row, clamped to the line count.
    const int first = std::max(0, static_cast<int>(e->rect().top() / row_));
    const int last = std::min(static_cast<int>(lines_.size()) - 1, static_cast<int>(e->rect().bottom() / row_) + 1);
    p.setPen(palette().color(QPalette::Text));
    const QFontMetricsF fm(font());
    for (int i = first; i <= last; ++i)
      p.drawText(QPointF(0, i * row_ + fm.ascent()), QString::fromStdString(ReportBytesToUtf8(lines_[i])));
    QColor c = palette().color(QPalette::Highlight);
    for (int cut : cuts) {
      // A 3-pixel bar centred on the left edge of the cut's column, spanning the exposed height.
      p.fillRect(QRectF(cut * cell_ - 1.5, e->rect().top(), 3, e->rect().height()), c);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The index of the cut under the pointer, or -1; a left press on empty space sets drag_ to -1,
    // so a later move does nothing.
    const int near = cutNear(e->position().x());
    if (e->button() == Qt::RightButton && near >= 0) {
      cuts.erase(cuts.begin() + near);
      changed_();
    } else if (e->button() == Qt::LeftButton) {
      drag_ = near;
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (drag_ < 0) return;
    // Snaps to the nearest column but never below 1, so the first span cannot become empty. Only
    // the ruler repaints here; the table is rebuilt on release.
    cuts[drag_] = std::max(1, static_cast<int>(std::lround(e->position().x() / cell_)));
    update();
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    // A drag is committed with a single changed_ call, so the grid is rebuilt once and not on
    // every move.
    if (drag_ < 0) return;
    drag_ = -1;
    changed_();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // Adds a cut at the nearest column, unless that is column 0 or an existing cut is already
    // within grabbing distance.
    const int at = static_cast<int>(std::lround(e->position().x() / cell_));
    if (at > 0 && cutNear(e->position().x()) < 0) {
      cuts.push_back(at);
      changed_();
    }
  }

 private:
  // The grab tolerance is half a column but at least 3 px, and the first matching cut in vector
  // order wins: with 8-px columns, a cut at column 10 is caught between x 76 and 84.
  int cutNear(qreal x) const {
    for (size_t k = 0; k < cuts.size(); ++k)
      if (std::abs(cuts[k] * cell_ - x) <= std::max<qreal>(3, cell_ / 2)) return static_cast<int>(k);
    return -1;
  }
  const std::vector<std::string>& lines_;
  std::function<void()> changed_;
  qreal cell_ = 8;
  qreal row_ = 14;
  int drag_ = -1;
};

// The starting cuts come from FindColumns. The first found column is skipped because the table
// always starts at byte 0.
TablePreviewDialog::TablePreviewDialog(std::vector<std::string> lines, QWidget* parent)
    : QDialog(parent), lines_(std::move(lines)) {
  setWindowTitle(QStringLiteral("Copy as Table"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Columns as cut (drag a gutter to move it, double-click to add one, "
                                              "right-click one to take it out):"),
                               this));
  // Each finished ruler change rebuilds the preview grid.
  ruler_ = new GutterRuler(lines_, [this] { refresh(); }, this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(ruler_);
  layout->addWidget(scroll, 1);
  cells_ = new QTableWidget(this);
  cells_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(cells_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::AcceptRole)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  std::vector<int> cuts;
  const std::vector<ColumnSpan> found = FindColumns(lines_);
  for (size_t k = 1; k < found.size(); ++k) cuts.push_back(found[k].begin);
  ruler_->cuts = cuts;
  refresh();
  resize(900, 600);
}

const std::vector<int>& TablePreviewDialog::cuts() const { return ruler_->cuts; }

void TablePreviewDialog::setCuts(std::vector<int> cuts) {
  ruler_->cuts = std::move(cuts);
  refresh();
}

// Works on a sorted, de-duplicated copy and skips any cut not past the previous one. The last span
// runs to the longest line's width, but is at least one column wide. Example: cuts {10, 5, 10}
// with width 30 give [0,5), [5,10), [10,30); a lone cut at 40 gives [0,40), [40,41).
Table TablePreviewDialog::table() const {
  std::vector<int> cuts = ruler_->cuts;
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  int width = 0;
  for (const std::string& l : lines_) width = std::max(width, static_cast<int>(l.size()));
  std::vector<ColumnSpan> spans;
  int from = 0;
  for (int c : cuts) {
    if (c <= from) continue;
    spans.push_back({from, c});
    from = c;
  }
  spans.push_back({from, std::max(from + 1, width)});
  return CutTable(lines_, spans);
}

// The clipboard takes ownership of the QMimeData built from the full table.
void TablePreviewDialog::copyToClipboard() const { QGuiApplication::clipboard()->setMimeData(TableMimeData(table())); }

void TablePreviewDialog::refresh() {
  const Table t = table();
  const int rows = std::min<int>(static_cast<int>(t.rows.size()), kPreviewRows);
  // clear() deletes the old items before the grid is refilled.
  cells_->clear();
  cells_->setColumnCount(static_cast<int>(t.columns.size()));
  cells_->setRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (size_t k = 0; k < t.rows[r].size(); ++k) {
      const TableCell& c = t.rows[r][k];
      auto* item = new QTableWidgetItem(QString::fromStdString(ReportBytesToUtf8(c.number ? c.value : c.text)));
      if (c.number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // When CutTable reports a header, the first row is shown in bold.
      if (t.hasHeader && r == 0) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      cells_->setItem(r, static_cast<int>(k), item);
    }
  // Repaints the ruler so a removed or added cut's bar matches the rebuilt grid.
  ruler_->update();
}

// Returns without opening anything when the view gives no table lines.
void ShowTablePreview(TextView* view) {
  std::vector<std::string> lines = view->tableLines();
  if (lines.empty()) return;
  auto* dialog = new TablePreviewDialog(std::move(lines), view);
  // The dialog deletes itself once closed. Window modality blocks only the view's window, and
  // show() returns at once, so the copy happens in the accepted handler and not here.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::accepted, dialog, [dialog] { dialog->copyToClipboard(); });
  dialog->setWindowModality(Qt::WindowModal);
  dialog->show();
}

// The menu deletes itself once closed, and popup() does not wait. The three copy entries are
// enabled only when hasSelection() is true, which also counts a box selection.
void ShowCopyMenu(TextView* view, QPoint globalPos) {
  auto* menu = new QMenu(view);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool any = view->hasSelection();
  menu->addAction(QStringLiteral("&Copy"), view, &TextView::copy)->setEnabled(any);
  QAction* table = menu->addAction(QStringLiteral("Copy as &Table"), view, &TextView::copyAsTable);
  table->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
  table->setEnabled(any);
  menu->addAction(QStringLiteral("Copy as Ta&ble..."), view, [view] { ShowTablePreview(view); })->setEnabled(any);
  QAction* skip = menu->addAction(QStringLiteral("Skip Page &Headers"));
  skip->setCheckable(true);
  skip->setChecked(view->skipPageHeaders());
  // The checkable entry starts from the view's current setting, and each toggle writes it back at
  // once.
  QObject::connect(skip, &QAction::toggled, view, [view](bool on) { view->setSkipPageHeaders(on); });
  menu->addSeparator();
  menu->addAction(QStringLiteral("Select &All"), view, &TextView::selectAll);
  menu->popup(globalPos);
}

}  // namespace tv
