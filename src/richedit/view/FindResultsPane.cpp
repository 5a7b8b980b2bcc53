/*
 * The model keeps, for each searched text, only its match positions and optional section groups,
 * and lays them out as blocks of rows (one heading row, or a run of match rows), so any row is
 * found by binary search over block starts. The pane runs Find All on each target's buffer in
 * turn; a timer polls the buffer for batches of hits, appends them to the model and moves on to
 * the next target when one ends. Page, line and text are worked out in data() from the view's
 * buffer only when a row is asked for. A delegate paints the text column with the match range from
 * kMatchRole on the highlight colour.
 */
#include "richedit/view/FindResultsPane.h"

#include <QApplication>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "richedit/buffer/Windows1252.h"
#include "richedit/view/TextView.h"
#include "richedit/view/UniformRowView.h"
#include "richedit/view/WaitCursor.h"

namespace tv {

namespace {

// Milliseconds between polls; each poll takes the hits found since the last one, appends them and
// refreshes the summary.
constexpr int kPollMs = 40;
// Example: a match 300 bytes after its line start is cut on the left, since 300 > 120, and the row
// shows "..." and the 120 bytes before it.
constexpr Pos kContext = 120;  // bytes of a long line shown either side of the match

// The text column with its match drawn on the highlight colour.
class MatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only a text cell with a non-empty match range is drawn by hand. The style draws the
  // background, selection and focus with the text cleared, then the text is drawn in three pieces:
  // before, the hit on its highlight rectangle, and the rest.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPoint match = index.data(FindResultsModel::kMatchRole).toPoint();
    // Heading rows give no kMatchRole value, so toPoint() is (0, 0) and they take the default
    // paint.
    if (index.column() != FindResultsModel::kText || match.y() <= 0)
      return QStyledItemDelegate::paint(p, option, index);
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const QRect r = o.rect.adjusted(3, 0, -3, 0);
    const QFontMetrics fm(o.font);
    // x and y of the point are the start and length in characters of the shown string, so they
    // index the same text that is measured here.
    const QString before = text.left(match.x()), hit = text.mid(match.x(), match.y());
    const int x0 = r.left() + fm.horizontalAdvance(before);
    const QRect hitRect(x0, r.top() + 1, fm.horizontalAdvance(hit), r.height() - 2);
    p->save();
    p->fillRect(hitRect, o.palette.color(QPalette::Highlight));
    p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, before);
    p->setPen(o.palette.color(QPalette::HighlightedText));
    p->drawText(hitRect, Qt::AlignVCenter | Qt::AlignLeft, hit);
    p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // The rest starts right after the hit rectangle and fills what is left of the cell.
    p->drawText(QRect(x0 + hitRect.width(), r.top(), r.right() - x0 - hitRect.width(), r.height()),
                Qt::AlignVCenter | Qt::AlignLeft, text.mid(match.x() + match.y()));
    p->restore();
  }
};

// What is looked for, as the bytes of a text in `encoding`.
std::string NeedleFor(const QString& what, TextEncoding encoding) {
  // The byte count of this encoding is the match length in that text: reset stores its size per
  // target, and goToRow selects that many bytes.
  return encodeText(reinterpret_cast<const char16_t*>(what.utf16()), static_cast<size_t>(what.size()), encoding);
}

// Decodes bytes from the text's encoding and turns every character below 0x20 into a space, one
// for one, so a row stays one line and the string keeps the length the match offsets are counted
// in.
QString Shown(const QByteArray& bytes, TextEncoding encoding) {
  const std::u16string u = decodeText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), encoding);
  QString s = QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
  for (QChar& c : s)
    if (c.unicode() < 0x20) c = QLatin1Char(' ');
  return s;
}

}  // namespace

// ---------------------------------------------------------------- model

FindResultsModel::FindResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Sources start with no hits and Layout skips a source without hits, so after a reset the list has
// no rows; rows come only through append.
void FindResultsModel::reset(const std::vector<FindTarget>& targets, const QString& what, bool byReport) {
  beginResetModel();
  m_sources.clear();
  for (const FindTarget& t : targets) {
    Source& s = m_sources.emplace_back();
    s.view = t.view;
    s.name = t.name;
    // A null target view leaves the needle length at 0.
    if (t.view) s.length = static_cast<int64_t>(NeedleFor(what, t.view->buffer().encoding()).size());
    // Groups start with count 0; append fills first and count as matches arrive.
    for (const FindResultGroup& g : t.groups) s.groups.push_back({g.start, g.title});
  }
  m_byReport = byReport;
  m_blocks = Layout();
  m_blockRow.clear();
  m_rows = 0;
  for (const Block& b : m_blocks) {
    m_blockRow.push_back(m_rows);
    m_rows += b.rows;
  }
  endResetModel();
}

// Walks the sources in target order. Example, by report, none collapsed: a first text with
// sections A (3 matches) and B (none) and a second flat text with 5 matches give report(1),
// section A(1), matches(3), report(1), matches(5): 11 rows, with no heading for B.
std::vector<FindResultsModel::Block> FindResultsModel::Layout() const {
  std::vector<Block> blocks;
  for (int t = 0; t < static_cast<int>(m_sources.size()); ++t) {
    const Source& s = m_sources[static_cast<size_t>(t)];
    if (s.hits.empty()) continue;  // a heading only over matches
    if (m_byReport) {
      blocks.push_back({kReportRow, t, -1, 0, 1});
      // A collapsed report hides its section headings as well as its matches.
      if (s.collapsed) continue;
    }
    if (s.groups.empty()) {
      blocks.push_back({kMatchRow, t, -1, 0, s.hits.size()});
      continue;
    }
    for (int g = 0; g < static_cast<int>(s.groups.size()); ++g) {
      const Group& group = s.groups[static_cast<size_t>(g)];
      if (group.count == 0) continue;
      blocks.push_back({kSectionRow, t, g, group.first, 1});
      if (!group.collapsed) blocks.push_back({kMatchRow, t, g, group.first, group.count});
    }
  }
  return blocks;
}

// Sorts the new matches into their groups, takes them into the source, lays the rows out again and
// reports the growth as rows inserted at the end.
void FindResultsModel::append(int t, HitList& hits) {
  if (hits.empty() || t < 0 || t >= targetCount()) return;
  // Rows are ints; the engine's cap keeps one list far below.
  static_assert(TextBuffer::kFindAllMaxHits < INT_MAX);
  Source& s = m_sources[static_cast<size_t>(t)];
  if (!s.groups.empty()) {
    // Matches come in text order: each goes to the last part starting at or before it.
    int64_t k = s.hits.size();
    hits.forEach([&](Pos pos) {
      while (s.cursor + 1 < s.groups.size() && s.groups[s.cursor + 1].start <= pos) ++s.cursor;
      Group& g = s.groups[s.cursor];
      if (g.count++ == 0) g.first = k;
      ++k;
    });
  }
  s.hits.takeFrom(hits);
  // New rows only ever come at the end: a part or text after every listed one,
  // or more matches of the last (none, while it is collapsed).
  std::vector<Block> blocks = Layout();
  std::vector<int64_t> starts;
  int64_t rows = 0;
  for (const Block& b : blocks) {
    starts.push_back(rows);
    rows += b.rows;
  }
  const int64_t before = m_rows;
  // Inserting only at the end holds because of the rule stated above; a row count that did not
  // grow signals no insert.
  if (rows > before) beginInsertRows({}, static_cast<int>(before), static_cast<int>(rows - 1));
  m_blocks = std::move(blocks);
  m_blockRow = std::move(starts);
  m_rows = rows;
  if (rows > before) endInsertRows();
  // The counts in the headings.
  if (before > 0 && (m_byReport || !s.groups.empty())) emit dataChanged(index(0, kText), index(static_cast<int>(before - 1), kText));
}

// upper_bound finds the first block starting after `row`; the one before it holds the row.
// Example: starts {0, 1, 2, 5}, row 3 gives the block at row 2, offset 1. Rows out of range give a
// null block.
std::pair<const FindResultsModel::Block*, int64_t> FindResultsModel::BlockOf(int row) const {
  if (row < 0 || row >= m_rows) return {nullptr, 0};
  const auto it = std::upper_bound(m_blockRow.begin(), m_blockRow.end(), static_cast<int64_t>(row));
  const size_t b = static_cast<size_t>(it - m_blockRow.begin()) - 1;
  return {&m_blocks[b], m_blockRow[b]};
}

// Heading rows give the default Place, target and position -1.
FindResultsModel::Place FindResultsModel::place(int row) const {
  const auto [block, from] = BlockOf(row);
  if (!block || block->kind != kMatchRow) return {};
  return {block->source, m_sources[static_cast<size_t>(block->source)].hits.at(block->first + (row - from))};
}

TextView* FindResultsModel::viewOf(int target) const {
  return target >= 0 && target < targetCount() ? m_sources[static_cast<size_t>(target)].view.data() : nullptr;
}

int64_t FindResultsModel::matchCount(int t) const {
  return t >= 0 && t < targetCount() ? m_sources[static_cast<size_t>(t)].hits.size() : 0;
}

// Only the first target's list is returned; with no targets, a static empty list.
const HitList& FindResultsModel::hits() const {
  static const HitList none;
  return m_sources.empty() ? none : m_sources.front().hits;
}

bool FindResultsModel::isCollapsed(int row) const {
  const auto [block, from] = BlockOf(row);
  if (!block || block->kind == kMatchRow) return false;
  const Source& s = m_sources[static_cast<size_t>(block->source)];
  return block->kind == kReportRow ? s.collapsed : s.groups[static_cast<size_t>(block->group)].collapsed;
}

// Everything a heading covers lies in the rows right after it, so the change in row count is the
// number of rows removed or inserted below it. Example: a section heading at row 1 over 3 matches:
// collapsing removes rows 2 to 4.
bool FindResultsModel::toggle(int row) {
  const auto [block, from] = BlockOf(row);
  if (!block || block->kind == kMatchRow) return false;
  Source& s = m_sources[static_cast<size_t>(block->source)];
  bool& collapsed = block->kind == kReportRow ? s.collapsed : s.groups[static_cast<size_t>(block->group)].collapsed;
  // What the heading covers moves in or out right below it.
  collapsed = !collapsed;
  std::vector<Block> blocks = Layout();
  std::vector<int64_t> starts;
  int64_t rows = 0;
  for (const Block& b : blocks) {
    starts.push_back(rows);
    rows += b.rows;
  }
  const int64_t changed = std::abs(rows - m_rows);
  if (changed > 0) {
    if (collapsed)
      beginRemoveRows({}, row + 1, static_cast<int>(row + changed));
    else
      beginInsertRows({}, row + 1, static_cast<int>(row + changed));
  }
  m_blocks = std::move(blocks);
  m_blockRow = std::move(starts);
  m_rows = rows;
  if (changed > 0) {
    if (collapsed)
      endRemoveRows();
    else
      endInsertRows();
  }
  // The heading's marker and count change, so the whole row is repainted.
  emit dataChanged(index(row, 0), index(row, kColumns - 1));
  return true;
}

void FindResultsModel::refreshNumbers() {
  // Repaints the page and line columns of every row, so rows blank while the index was still short
  // of them show their numbers.
  if (m_rows > 0) emit dataChanged(index(0, kPage), index(rowCount() - 1, kLine));
}

int FindResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows);
}

int FindResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant FindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kPage: return QStringLiteral("Page");
    case kLine: return QStringLiteral("Line");
    case kSection: return QStringLiteral("Section");
    default: return QStringLiteral("Text");
  }
}

// The heading reads a marker chosen by the collapsed state, the title (section titles indented by
// four spaces under report headings), two spaces and the count in parentheses, in the locale's
// digit grouping.
QString FindResultsModel::HeadingText(const Block& b) const {
  const Source& s = m_sources[static_cast<size_t>(b.source)];
  const bool report = b.kind == kReportRow;
  const bool collapsed = report ? s.collapsed : s.groups[static_cast<size_t>(b.group)].collapsed;
  const int64_t n = report ? s.hits.size() : s.groups[static_cast<size_t>(b.group)].count;
  QString title = report ? s.name : s.groups[static_cast<size_t>(b.group)].title;
  if (title.isEmpty()) title = QStringLiteral("(no section)");
  return QStringLiteral("%1 %2%3  (%4)")
      .arg(collapsed ? QChar(0x25B8) : QChar(0x25BE))
      .arg(report || !m_byReport ? QString() : QStringLiteral("    "), title,
           QLocale().toString(static_cast<qlonglong>(n)));
}

// Heading rows answer only kind, position -1, a bold font and their heading text; match rows read
// the position from the source's hit list and work out the rest from the buffer.
QVariant FindResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto [block, blockRow] = BlockOf(index.row());
  if (!block) return {};
  if (role == kKindRole) return static_cast<int>(block->kind);
  if (block->kind != kMatchRow) {
    if (role == kPositionRole) return QVariant::fromValue<qint64>(-1);
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    if (role == Qt::DisplayRole && index.column() == kText) return HeadingText(*block);
    return {};
  }
  const Source& src = m_sources[static_cast<size_t>(block->source)];
  // A closed view leaves its match rows blank.
  if (!src.view) return {};
  const Pos pos = src.hits.at(block->first + (index.row() - blockRow));
  if (role == kPositionRole) return QVariant::fromValue<qint64>(pos);
  const TextView* view = src.view.data();
  const TextBuffer& buf = view->buffer();
  // Page and line are shown only once the buffer's index covers the position; until then the cells
  // stay empty and refreshNumbers repaints them later.
  const bool known = buf.isIndexComplete() || pos < buf.indexedBytes();
  if (role == Qt::TextAlignmentRole && (index.column() == kPage || index.column() == kLine))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != kMatchRole) return {};
  // A position beyond the current buffer length is clamped to that length before any lookup.
  const Pos at = std::min(pos, buf.length());
  switch (index.column()) {
    case kPage:
      return role == Qt::DisplayRole && known ? QVariant(QString::number(buf.pageFromPosition(at) + 1)) : QVariant();
    case kLine:
      return role == Qt::DisplayRole && known ? QVariant(QString::number(buf.lineFromPosition(at) + 1)) : QVariant();
    case kSection:
      return role == Qt::DisplayRole && block->group >= 0
                 ? QVariant(src.groups[static_cast<size_t>(block->group)].title)
                 : QVariant();
    default: {
      // The line without its line end, cut around the match when it is long.
      Pos from = buf.lineStartAt(at);
      Pos to = buf.nextLineStart(at);
      while (to > from && (buf.at(to - 1) == '\n' || buf.at(to - 1) == '\r')) --to;
      // The right cut is measured from the match's end: a match ending 200 bytes before the line
      // end is cut there too, since 200 > 120.
      const bool cutLeft = at - from > kContext, cutRight = to - (at + src.length) > kContext;
      const Pos length = src.length;
      if (cutLeft) from = buf.charStart(at - kContext);
      if (cutRight) to = buf.charStart(at + length + kContext);
      const TextEncoding enc = buf.encoding();
      // The "..." prefix is part of `before`, so the match start given by kMatchRole counts those
      // three characters.
      const QString before = (cutLeft ? QStringLiteral("...") : QString()) + Shown(view->textRange(from, at), enc);
      const QString rest =
          Shown(view->textRange(at, std::max(at, to)), enc) + (cutRight ? QStringLiteral("...") : QString());
      // The match's length in characters shown (its bytes are the source's needle length).
      const qsizetype matched = Shown(view->textRange(at, at + length), enc).size();
      if (role == kMatchRole)
        return QPoint(static_cast<int>(before.size()), static_cast<int>(std::min<qsizetype>(matched, rest.size())));
      return before + rest;
    }
  }
}

// ---------------------------------------------------------------- pane

FindResultsPane::FindResultsPane(QWidget* parent)
    : QWidget(parent), m_model(new FindResultsModel(this)), m_list(new UniformRowView(this)),
      m_summary(new QLabel(this)), m_stop(new QPushButton(QStringLiteral("Stop"), this)), m_timer(new QTimer(this)) {
  // The pane filters the list's keys itself (Esc, Enter, Left, Right) and the timer drives poll
  // while a search runs; Stop is shown only then.
  setObjectName(QStringLiteral("findResultsPane"));
  m_list->setModel(m_model);
  m_list->setItemDelegate(new MatchDelegate(m_list));
  m_list->installEventFilter(this);
  connect(m_list, &UniformRowView::activated, this, [this](const QModelIndex& i) { goToRow(i.row()); });
  m_stop->setVisible(false);
  connect(m_stop, &QPushButton::clicked, this, &FindResultsPane::cancel);
  m_timer->setInterval(kPollMs);
  connect(m_timer, &QTimer::timeout, this, &FindResultsPane::poll);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(4, 2, 4, 0);
  top->addWidget(m_summary, 1);
  top->addWidget(m_stop);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(0, 0, 0, 0);
  all->setSpacing(2);
  all->addLayout(top);
  all->addWidget(m_list, 1);
}

// A search still running on the current target's buffer is cancelled when the pane goes.
FindResultsPane::~FindResultsPane() {
  if (TextView* v = currentView(); v && isRunning()) v->buffer().cancelFindAll();
}

TextView* FindResultsPane::currentView() const {
  return m_current >= 0 && m_current < static_cast<int>(m_views.size()) ? m_views[static_cast<size_t>(m_current)].data()
                                                                          : nullptr;
}

// A single view becomes one unnamed target; a null view gives no targets, so only the summary is
// set.
void FindResultsPane::start(TextView* view, const FindOptions& options, std::vector<FindResultGroup> groups) {
  std::vector<FindTarget> targets;
  if (view) targets.push_back({view, QString(), std::move(groups)});
  start(std::move(targets), options);
}

// Any search before is cancelled and the old views' signals to this pane are cut first, so their
// handlers, which capture target indexes, do not fire into the new list.
void FindResultsPane::start(std::vector<FindTarget> targets, const FindOptions& options) {
  if (TextView* v = currentView(); v && isRunning()) v->buffer().cancelFindAll();
  for (const QPointer<TextView>& v : m_views)
    if (v) disconnect(v, nullptr, this, nullptr);
  m_timer->stop();
  // Report headings appear only when more than one text is searched.
  const bool byReport = targets.size() > 1;
  m_views.clear();
  for (const FindTarget& t : targets) m_views.emplace_back(t.view);
  m_current = 0;
  m_what = options.what;
  m_textChanged = false;
  m_truncated = false;
  m_cancelled = false;
  m_state = TextBuffer::FindAllState::None;
  m_flags = (options.matchCase ? FR_MATCHCASE : 0) | (options.wholeWord ? FR_WHOLEWORD : 0);
  m_model->reset(targets, options.what, byReport);
  // The headings name the sections: no column repeats them.
  m_list->setColumnHidden(FindResultsModel::kSection, true);
  // With no targets or an empty search text nothing runs: the state stays None and only the
  // summary is set.
  if (m_views.empty() || options.what.isEmpty()) return updateSummary();
  for (size_t i = 0; i < m_views.size(); ++i) {
    TextView* view = m_views[i];
    if (!view) continue;
    // An edit does not stop the search; it only marks the list as out of date in the summary.
    connect(view, &TextView::textChanged, this, [this] {
      m_textChanged = true;
      updateSummary();
    });
    connect(view, &TextView::textReplaced, this, [this] {
      m_textChanged = true;
      updateSummary();
    });
    connect(view, &TextView::indexingFinished, m_model, &FindResultsModel::refreshNumbers);
    // The list is the window's: when the only window goes, so does the list;
    // of several, the closed one's rows stay, blank, and its search ends.
    connect(view, &QObject::destroyed, this, [this, i] {
      // With one target the whole list goes; with several, the closed view's rows stay and show
      // blank.
      if (m_views.size() == 1) {
        m_model->reset({}, QString(), false);
        m_timer->stop();
        m_stop->setVisible(false);
        m_state = TextBuffer::FindAllState::None;
        m_summary->setText(QStringLiteral("The window of the last Find All has been closed."));
        return;
      }
      // If the closed view was being searched, poll runs on the next event loop turn, finds no
      // current view and moves on to the next target.
      if (static_cast<int>(i) == m_current && isRunning()) QTimer::singleShot(0, this, &FindResultsPane::poll);
      m_model->refreshNumbers();
    });
  }
  // The state is set to Running before the first poll so the first batch is taken as part of a
  // running search.
  m_state = TextBuffer::FindAllState::Running;
  m_stop->setVisible(true);
  startCurrent();
  m_timer->start();
  poll();
}

void FindResultsPane::startCurrent() {
  TextView* view = currentView();
  if (!view) return;
  TextBuffer& buf = view->buffer();
  if (buf.isLoading()) {
    WaitCursor wait;  // the list covers the whole text, as Find does
    buf.waitForLoad();
  }
  // Each report is searched in its own encoding.
  buf.startFindAll(NeedleFor(m_what, buf.encoding()), m_flags);
}

void FindResultsPane::cancel() {
  if (!isRunning()) return;
  if (TextView* v = currentView()) v->buffer().cancelFindAll();
  // Once set, poll stops advancing to later targets and reports the search as cancelled.
  m_cancelled = true;  // the texts not yet searched stay so
  poll();
}

bool FindResultsPane::isRunning() const { return m_state == TextBuffer::FindAllState::Running; }

// Takes a batch of hits from the current buffer, appends it and, when that target is no longer
// running, starts the next one. Once nothing runs, the timer stops, Stop hides, the numbers are
// refreshed and the page and line columns are sized to their contents.
void FindResultsPane::poll() {
  using S = TextBuffer::FindAllState;
  TextView* view = currentView();
  S state = S::Cancelled;  // a window closed under its search
  if (view) {
    HitList batch;
    state = view->buffer().takeFindAllHits(batch);
    const bool first = m_model->rowCount() == 0 && !batch.empty();
    m_model->append(m_current, batch);
    // The first row becomes current as soon as the first matches arrive.
    if (first) m_list->setCurrentIndex(m_model->index(0, 0));
  }
  // Truncation sticks across targets: if a first text stops at the cap and a second finishes, the
  // search ends as Truncated.
  if (state == S::Truncated) m_truncated = true;
  if (state == S::TextChanged) m_textChanged = true;
  if (m_cancelled) {
    state = S::Cancelled;
  } else if (state != S::Running && m_current + 1 < static_cast<int>(m_views.size())) {
    // The next text (or past a window closed under its search), on the same
    // engine, its matches appended as they come.
    ++m_current;
    startCurrent();
    state = S::Running;
  }
  if (state == S::Finished && m_truncated) state = S::Truncated;
  m_state = state;
  updateSummary();
  emit progressed();
  if (!isRunning()) {
    m_timer->stop();
    m_stop->setVisible(false);
    m_model->refreshNumbers();
    for (int c : {FindResultsModel::kPage, FindResultsModel::kLine}) m_list->resizeColumnToContents(c);
    updateSummary();
    emit finished();
  }
}

QString FindResultsPane::summary() const { return m_summary->text(); }

// Sums the matches of all targets and adds the state: while running, the share searched in the
// current text, with its length taken as at least 1 so an empty text cannot divide by zero.
// Example: 250 of 1000 bytes searched shows 25%.
void FindResultsPane::updateSummary() {
  const QLocale locale;
  int64_t n = 0;
  for (int t = 0; t < m_model->targetCount(); ++t) n += m_model->matchCount(t);
  QString text = QStringLiteral("%1 %2 of \"%3\"")
                     .arg(locale.toString(static_cast<qlonglong>(n)), n == 1 ? QStringLiteral("match") : QStringLiteral("matches"), m_what);
  const int reports = static_cast<int>(m_views.size());
  if (reports > 1) text += QStringLiteral(" in %1 reports").arg(reports);
  using S = TextBuffer::FindAllState;
  TextView* view = currentView();
  if (m_state == S::Running && view) {
    const Pos len = std::max<Pos>(1, view->buffer().findAllLength());
    const QString which = reports > 1 ? QStringLiteral(" report %1 of %2,").arg(m_current + 1).arg(reports) : QString();
    text += QStringLiteral(" - searching%1 %2%  (Esc stops)").arg(which).arg(view->buffer().findAllSearched() * 100 / len);
  } else if (m_state == S::Cancelled) {
    text += QStringLiteral(" - stopped before the end");
  } else if (m_state == S::Truncated) {
    text += QStringLiteral(" - the list stops here: it holds at most %1 matches")
                .arg(locale.toString(static_cast<qlonglong>(TextBuffer::kFindAllMaxHits)));
  }
  if (m_textChanged) text += QStringLiteral(" - the text has changed since: Find All again to bring the list up to date");
  m_summary->setText(text);
}

// A heading row is toggled and stays current; a match row raises the sub-window that holds its
// view, found by walking up its parents, then selects the match's bytes, from its position for the
// target's needle length.
void FindResultsPane::goToRow(int row) {
  if (row < 0 || row >= m_model->rowCount()) return;
  if (m_model->toggle(row)) {
    m_list->setCurrentIndex(m_model->index(row, 0));
    m_list->viewport()->update();
    return;
  }
  const FindResultsModel::Place at = m_model->place(row);
  TextView* view = m_model->viewOf(at.target);
  if (!view) return;
  // Bring the view's document window up, then the match.
  for (QWidget* w = view; w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
      if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
      break;
    }
  view->setSelection(at.pos, at.pos + m_model->needleLength(at.target));
  view->setFocus();
}

bool FindResultsPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Esc is taken only while a search runs; otherwise it passes on to the list.
    if (key->key() == Qt::Key_Escape && isRunning()) {
      cancel();
      return true;
    }
    const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
      goToRow(row);
      return true;
    }
    // Left folds a heading, Right opens it, as in a tree.
    if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && row >= 0 &&
        m_model->index(row, 0).data(FindResultsModel::kKindRole).toInt() != FindResultsModel::kMatchRow) {
      // The toggle runs only when the key would change the state: Right on a collapsed heading
      // opens it, Left on an open one folds it; the other cases are taken with no effect.
      if (m_model->isCollapsed(row) == (key->key() == Qt::Key_Right)) goToRow(row);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tv
