/*
 * A top-level window that compares two report files: two read-only views side by side over a
 * sortable list of changes, with a status line and a progress bar. The constructor opens both
 * files and starts a worker thread running CompareReports. A 50 ms timer polls the worker's atomic
 * counters, and once m_done is set, takeResult joins the thread, takes the result and fills the
 * list. From then on, scrolling one view scrolls the other to the aligned line through the hunks,
 * the paint of each block shades its line by hunk and marks the differing fields, and choosing a
 * row shows that change on both sides. The destructor cancels the worker and joins it.
 */
#include "compare/CompareWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "docview/FilePath.h"
#include "core/ReportFile.h"
#include "progress/ProgressTask.h"
#include "richedit/view/TextView.h"

namespace tv {

namespace {

namespace cmp = compare;

// "1 change", "2 changes".
QString Counted(int64_t n, const char* one, const char* many) {
  // For example, Counted(1, "change", "changes") gives "1 change", and 0 gives "0 changes".
  return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// kColumns is the column count, used to size the table and in its width loop.
enum Column { kSection, kLineA, kLineB, kKind, kOld, kNew, kDiff, kPercent, kColumns };

// A cell that sorts by a key of its own (numbers as numbers; the difference
// column by the size of the change).
class KeyedItem : public QTableWidgetItem {
 public:
  KeyedItem(const QString& text, double key) : QTableWidgetItem(text), key_(key) {}
  bool operator<(const QTableWidgetItem& other) const override {
    // Two keyed cells compare by key, so line "10" sorts after "9". A comparison with any other
    // cell falls back to text order.
    if (const auto* k = dynamic_cast<const KeyedItem*>(&other)) return key_ < k->key_;
    return QTableWidgetItem::operator<(other);
  }

 private:
  double key_;
};

// Whole values show no decimals and others show two: 3.0 gives "3" and 2.5 gives "2.50". The 1e-9
// allowance absorbs floating-point error.
QString Number(double v) {
  if (std::fabs(v - std::round(v)) < 1e-9) return QString::number(v, 'f', 0);
  return QString::number(v, 'f', 2);
}

// The hunk holding `line` on one side (A: by a, B: by b), or null.
const cmp::Hunk* HunkAt(const std::vector<cmp::Hunk>& hunks, int64_t line, bool sideA) {
  auto key = [sideA](const cmp::Hunk& h) { return sideA ? h.a : h.b; };
  auto it = std::upper_bound(hunks.begin(), hunks.end(), line,
                             [&](int64_t v, const cmp::Hunk& h) { return v < key(h); });
  if (it == hunks.begin()) return nullptr;
  --it;
  const int64_t n = sideA ? it->na : it->nb;
  return line < key(*it) + n ? &*it : nullptr;
}

// Always returns a view, even when the open fails. error is written only on failure, so when both
// calls share one string, the later failure's message is the one kept.
TextView* MakeView(const QString& path, QWidget* parent, QString& error) {
  auto* view = new TextView(parent);
  view->setReadOnly(true);
  view->setWrapMode(WrapMode::None);
  FileError fe;
  const QByteArray name = EncodePath(path);  // a name that is not UTF-8 keeps its bytes
  const int fd = OpenReportFile(name.constData(), &fe);
  if (fd < 0 || !view->openFile(fd, name.toStdString())) error = QString::fromLocal8Bit(fe.message.c_str());
  return view;
}

}  // namespace

// On an open error, the window shows the message and is marked finished without starting a worker.
// The timer is then never made, and the destructor finds no thread to join.
CompareWindow::CompareWindow(const QString& pathA, const QString& pathB, QWidget* parent, int32_t section)
    : QWidget(parent, Qt::Window), m_pathA(pathA), m_pathB(pathB) {
  setObjectName(QStringLiteral("CompareWindow"));
  // Closing deletes the window, and its destructor stops and joins the worker.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Compare - %1 / %2").arg(pathA.section('/', -1), pathB.section('/', -1)));
  QString error;
  m_viewA = MakeView(pathA, this, error);
  m_viewB = MakeView(pathB, this, error);
  m_viewA->setObjectName(QStringLiteral("compareA"));
  m_viewB->setObjectName(QStringLiteral("compareB"));

  auto side = [this](TextView* view, const QString& path) {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(path, box);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    layout->addWidget(view, 1);
    return box;
  };
  auto* sides = new QSplitter(Qt::Horizontal, this);
  sides->addWidget(side(m_viewA, pathA));
  sides->addWidget(side(m_viewB, pathB));

  m_list = new QTableWidget(0, kColumns, this);
  m_list->setObjectName(QStringLiteral("changeList"));
  m_list->setHorizontalHeaderLabels({QStringLiteral("Section"), QStringLiteral("Line A"), QStringLiteral("Line B"),
                                     QStringLiteral("Kind"), QStringLiteral("Old"), QStringLiteral("New"),
                                     QStringLiteral("Difference"), QStringLiteral("%")});
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->verticalHeader()->hide();
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_list->setToolTip(QStringLiteral("Click a heading to sort; Difference sorts by the size of the change"));
  // The first argument is the new current row, so keyboard moves also show their change.
  connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row) { showChange(row); });

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(sides);
  split->addWidget(m_list);
  // A 3:1 stretch gives the texts three quarters of any extra height.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);

  m_status = new QLabel(this);
  m_bar = new QProgressBar(this);
  m_bar->setRange(0, 100);
  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(m_status, 1);
  statusRow->addWidget(m_bar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(statusRow);
  resize(1200, 800);

  // Scrolling one side scrolls the other to the aligned line; a paint also
  // tells, for the scrolls that leave the bar's value (a very long text).
  for (TextView* v : {m_viewA, m_viewB}) {
    const bool fromA = v == m_viewA;
    connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, fromA] { follow(fromA); });
    // Mirrors the raw horizontal value. The echo from the other bar sets an equal value, which
    // emits nothing more, so the pair settles.
    connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this, fromA](int x) {
      (fromA ? m_viewB : m_viewA)->horizontalScrollBar()->setValue(x);
    });
    // Viewport paints reach eventFilter, which calls follow for scrolls that leave the bar's value
    // unchanged.
    v->viewport()->installEventFilter(this);
    v->setBlockMarker([this, fromA](QPainter& p, int64_t start, const QRectF& rect,
                                    const std::function<qreal(int32_t)>& xOf) { markBlock(fromA, p, start, rect, xOf); });
  }
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, &CompareWindow::cancel);

  if (!error.isEmpty()) {
    m_status->setText(error);
    m_bar->hide();
    m_finished = true;
    return;
  }
  m_status->setText(QStringLiteral("Comparing... (Esc cancels)"));
  m_task = std::make_unique<ProgressTask>(QStringLiteral("Comparing %1 with %2...")
                                              .arg(pathA.section('/', -1), pathB.section('/', -1)),
                                          1, ProgressTask::Kind::Background);
  connect(m_task.get(), &ProgressTask::cancelled, this, &CompareWindow::cancel);
  // The paths are encoded here and copied into the lambda, so the worker touches none of the
  // window's strings.
  const std::string a = EncodePath(pathA).toStdString(), b = EncodePath(pathB).toStdString();
  // The worker writes only the atomics and m_work. m_work is read only after m_done has been seen
  // true.
  m_worker = std::thread([this, a, b, section] {
    cmp::CompareOptions options;
    options.section = section;
    options.cancel = &m_cancel;
    // The total is stored as at least 1, so poll never divides by zero. Cancelling goes through
    // options.cancel, not through this return value.
    options.progress = [this](int64_t done, int64_t total) {
      m_progressTotal.store(std::max<int64_t>(1, total));
      m_progressDone.store(done);
      return true;
    };
    m_work = cmp::CompareReports(a, b, options);
    // This release pairs with the acquire in poll, so m_work is complete when takeResult reads it.
    m_done.store(true, std::memory_order_release);
  });
  m_poll = new QTimer(this);
  connect(m_poll, &QTimer::timeout, this, &CompareWindow::poll);
  m_poll->start(50);
}

CompareWindow::~CompareWindow() {
  // The cancel flag is raised before the join, so a running comparison ends promptly. If
  // takeResult has already joined, the thread is no longer joinable.
  m_cancel.store(true);
  if (m_worker.joinable()) m_worker.join();
}

// Returns the base result, so the paint itself goes ahead.
bool CompareWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    if (watched == m_viewA->viewport()) follow(true);
    else if (watched == m_viewB->viewport()) follow(false);
  }
  return QWidget::eventFilter(watched, event);
}

void CompareWindow::cancel() {
  // After the result is taken, cancelling does nothing. Before that, the worker sees the flag and
  // returns a cancelled result, which poll picks up.
  if (m_finished) return;
  m_cancel.store(true);
}

void CompareWindow::poll() {
  const int64_t total = m_progressTotal.load(), done = m_progressDone.load();
  if (m_task) {
    m_task->SetTotal(total);
    m_task->Step(done);
  }
  // For example, 250 done of 1000 gives 25%.
  m_bar->setValue(static_cast<int>(done * 100 / std::max<int64_t>(1, total)));
  if (m_done.load(std::memory_order_acquire)) takeResult();
}

void CompareWindow::takeResult() {
  // The timer is stopped first, so no later tick calls takeResult again. The join returns at once,
  // because setting m_done was the worker's last step.
  m_poll->stop();
  m_worker.join();
  m_task.reset();
  m_result = std::move(m_work);
  m_finished = true;
  m_bar->hide();
  if (m_result.cancelled) {
    m_status->setText(QStringLiteral("Comparison cancelled"));
  } else if (!m_result.ok) {
    m_status->setText(QString::fromLocal8Bit(m_result.error.c_str()));
  } else {
    fillList();
    QString text = Counted(static_cast<int64_t>(m_result.changes.size()), "change", "changes") + QStringLiteral(" in ") +
                   Counted(static_cast<int64_t>(m_result.sections.size()), "section", "sections");
    if (m_result.noiseLines > 0)
      text += QStringLiteral("; ") + Counted(m_result.noiseLines, "page line", "page lines") +
              QStringLiteral(" moved (not changes)");
    if (m_result.unlisted > 0) text += QStringLiteral("; %1 more not listed").arg(m_result.unlisted);
    m_status->setText(text);
  }
  // The views are repainted so the markers appear now that the result is in. follow(true) then
  // aligns B to A's current top.
  m_viewA->viewport()->update();
  m_viewB->viewport()->update();
  follow(true);
  emit finished();
}

void CompareWindow::fillList() {
  // Sorting is off while filling, or rows would move under setItem and later items would land in
  // the wrong rows.
  m_list->setSortingEnabled(false);
  const auto& changes = m_result.changes;
  int rows = static_cast<int>(changes.size());
  // One extra row for each section that has changes and a largest change.
  for (const cmp::SectionPair& s : m_result.sections) rows += s.changes > 0 && s.largest >= 0 ? 1 : 0;
  m_list->setRowCount(rows);
  auto lineItem = [](int64_t line) {
    return new KeyedItem(line < 0 ? QStringLiteral("-") : QString::number(line + 1), static_cast<double>(line));
  };
  auto sectionName = [this](int32_t index) {
    const cmp::SectionPair& s = m_result.sections[static_cast<std::size_t>(index)];
    return QString::fromLocal8Bit(s.title.c_str());
  };
  int row = 0;
  auto put = [&](const cmp::Change& c, int32_t index, const QString& kind) {
    // The section column sorts in the comparison's own order (by section, then line).
    auto* section = new KeyedItem(sectionName(c.section), row);
    section->setData(Qt::UserRole, index);
    m_list->setItem(row, kSection, section);
    m_list->setItem(row, kLineA, lineItem(c.lineA));
    m_list->setItem(row, kLineB, lineItem(c.lineB));
    m_list->setItem(row, kKind, new QTableWidgetItem(kind));
    m_list->setItem(row, kOld, new QTableWidgetItem(QString::fromLocal8Bit(c.oldText.c_str())));
    m_list->setItem(row, kNew, new QTableWidgetItem(QString::fromLocal8Bit(c.newText.c_str())));
    // Only numeric changes get a difference. A positive one gains a "+", and the column sorts by
    // c.size().
    const QString diff = c.numeric ? (c.difference() > 0 ? QStringLiteral("+") : QString()) + Number(c.difference()) : QString();
    m_list->setItem(row, kDiff, new KeyedItem(diff, c.size()));
    double pct = 0;
    const bool hasPct = c.percent(pct);
    m_list->setItem(row, kPercent, new KeyedItem(hasPct ? QString::asprintf("%+.1f%%", pct) : QString(),
                                                 hasPct ? std::fabs(pct) : -1.0));
    ++row;
  };
  for (std::size_t k = 0; k < changes.size(); ++k)
    put(changes[k], static_cast<int32_t>(k), QString::fromLatin1(cmp::ChangeKindName(changes[k].kind)));
  // A total line for each section: its largest change, the sum of its numbers' differences.
  for (const cmp::SectionPair& s : m_result.sections) {
    if (s.changes == 0 || s.largest < 0) continue;
    // The total row repeats the section's largest change under that change's index, so choosing it
    // shows the largest change. The kind column reads like "total: 3 changes, sum 12.50".
    cmp::Change total = changes[static_cast<std::size_t>(s.largest)];
    put(total, static_cast<int32_t>(s.largest),
        QStringLiteral("total: %1, sum %2").arg(Counted(s.changes, "change", "changes"), Number(s.totalDifference)));
  }
  m_list->resizeColumnsToContents();
  // Widths are capped at 320 px so long old or new text cannot crowd out the other columns.
  for (int col = 0; col < kColumns; ++col) m_list->setColumnWidth(col, std::min(m_list->columnWidth(col), 320));
  m_list->setSortingEnabled(true);
  m_list->sortItems(kSection);
}

void CompareWindow::showChange(int row) {
  if (row < 0 || row >= m_list->rowCount() || !m_list->item(row, kSection)) return;
  const int index = m_list->item(row, kSection)->data(Qt::UserRole).toInt();
  if (index < 0 || static_cast<std::size_t>(index) >= m_result.changes.size()) return;
  const cmp::Change& c = m_result.changes[static_cast<std::size_t>(index)];
  // A side where the change has no line is placed at the line the hunks align with the other side.
  const int64_t lineA = c.lineA >= 0 ? c.lineA : cmp::AlignedLineA(m_result.hunks, c.lineB);
  const int64_t lineB = c.lineB >= 0 ? c.lineB : cmp::AlignedLineB(m_result.hunks, c.lineA);
  // m_following keeps the scroll signals from both moves away from follow. Recording the new tops
  // below makes the next follow see no change.
  m_following = true;
  // The field itself selected on each side where it is there, a few lines of
  // context above it.
  auto show = [](TextView* v, int64_t line, bool has, int32_t col, int32_t len) {
    const int64_t start = v->lineIndex(line);
    if (has && start >= 0) v->setSelection(start + col, start + col + len);
    v->setFirstVisibleLine(std::max<int64_t>(0, line - 3));
  };
  const bool field = c.kind == cmp::ChangeKind::Changed;
  show(m_viewA, lineA, field && c.lineA >= 0, c.field.colA, c.field.lenA);
  show(m_viewB, lineB, field && c.lineB >= 0, c.field.colB, c.field.lenB);
  m_lastTopA = m_viewA->firstVisibleLine();
  m_lastTopB = m_viewB->firstVisibleLine();
  m_following = false;
}

void CompareWindow::follow(bool fromA) {
  // follow acts only after a successful result, and not during moves it or showChange makes
  // itself.
  if (m_following || !m_finished || !m_result.ok) return;
  TextView* from = fromA ? m_viewA : m_viewB;
  TextView* to = fromA ? m_viewB : m_viewA;
  const int64_t top = from->firstVisibleLine();
  // A paint with an unchanged top returns here, so frequent paints cost only this check.
  if (top == (fromA ? m_lastTopA : m_lastTopB)) return;
  const int64_t other = fromA ? cmp::AlignedLineB(m_result.hunks, top) : cmp::AlignedLineA(m_result.hunks, top);
  m_following = true;
  to->setFirstVisibleLine(other);
  m_following = false;
  (fromA ? m_lastTopA : m_lastTopB) = top;
  (fromA ? m_lastTopB : m_lastTopA) = to->firstVisibleLine();
}

void CompareWindow::markBlock(bool sideA, QPainter& p, int64_t blockStart, const QRectF& rect,
                              const std::function<qreal(int32_t)>& xOf) {
  if (!m_finished || !m_result.ok) return;
  const TextBuffer& buffer = (sideA ? m_viewA : m_viewB)->buffer();
  const int64_t line = buffer.lineFromPosition(blockStart);
  // A very long line spans several blocks, and only its first block is shaded.
  if (buffer.lineStart(line) != blockStart) return;  // the rest of a very long line
  const cmp::Hunk* h = HunkAt(m_result.hunks, line, sideA);
  if (h == nullptr) return;
  if (h->noise) {
    p.fillRect(rect, QColor(232, 232, 232));
    return;
  }
  const int64_t k = line - (sideA ? h->a : h->b);
  // Paired lines end at the shorter side's count. For example, with na=5 and nb=2, A's lines k=2
  // to 4 are only on A and shade red; lines only on B shade green.
  if (k >= std::min(h->na, h->nb)) {  // only on this side
    p.fillRect(rect, sideA ? QColor(255, 220, 220) : QColor(215, 245, 215));
    return;
  }
  p.fillRect(rect, QColor(255, 245, 200));
  // The fields that differ from the line on the other side.
  const TextBuffer& other = (sideA ? m_viewB : m_viewA)->buffer();
  const int64_t otherLine = (sideA ? h->b : h->a) + k;
  // Skips the field marks when the paired line does not exist in the other buffer.
  if (other.lineStart(otherLine) < 0) return;
  const std::string mine = buffer.lineText(line), theirs = other.lineText(otherLine);
  // The arguments are always passed A first, so colA and lenA belong to side A.
  const auto fields = sideA ? cmp::DiffFields(mine, theirs) : cmp::DiffFields(theirs, mine);
  for (const cmp::FieldChange& f : fields) {
    const int32_t col = sideA ? f.colA : f.colB, len = sideA ? f.lenA : f.lenB;
    // Fields with no width on this side are skipped.
    if (len <= 0) continue;
    p.fillRect(QRectF(xOf(col), rect.top(), xOf(col + len) - xOf(col), rect.height()), QColor(255, 190, 90));
  }
}

}  // namespace tv
