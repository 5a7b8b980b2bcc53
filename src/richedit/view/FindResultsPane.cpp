#include "richedit/view/FindResultsPane.h"

#include <QApplication>
#include <climits>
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

constexpr int kPollMs = 40;
constexpr Pos kContext = 120;  // bytes of a long line shown either side of the match

// The text column with its match drawn on the highlight colour.
class MatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPoint match = index.data(FindResultsModel::kMatchRole).toPoint();
    if (index.column() != FindResultsModel::kText || match.y() <= 0)
      return QStyledItemDelegate::paint(p, option, index);
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const QRect r = o.rect.adjusted(3, 0, -3, 0);
    const QFontMetrics fm(o.font);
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
    p->drawText(QRect(x0 + hitRect.width(), r.top(), r.right() - x0 - hitRect.width(), r.height()),
                Qt::AlignVCenter | Qt::AlignLeft, text.mid(match.x() + match.y()));
    p->restore();
  }
};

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

void FindResultsModel::reset(TextView* view, int64_t needleLength, std::function<QString(Pos)> sectionAt) {
  beginResetModel();
  m_view = view;
  m_hits.clear();
  m_length = needleLength;
  m_sectionAt = std::move(sectionAt);
  endResetModel();
}

void FindResultsModel::append(HitList& hits) {
  if (hits.empty()) return;
  // Rows are ints; the engine's cap keeps the list far below.
  static_assert(TextBuffer::kFindAllMaxHits < INT_MAX);
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(hits.size()) - 1);
  m_hits.takeFrom(hits);
  endInsertRows();
}

void FindResultsModel::refreshNumbers() {
  if (!m_hits.empty()) emit dataChanged(index(0, kPage), index(rowCount() - 1, kLine));
}

int FindResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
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

QVariant FindResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || !m_view) return {};
  const Pos pos = m_hits.at(index.row());
  if (role == kPositionRole) return QVariant::fromValue<qint64>(pos);
  const TextBuffer& buf = m_view->buffer();
  const bool known = buf.isIndexComplete() || pos < buf.indexedBytes();
  if (role == Qt::TextAlignmentRole && (index.column() == kPage || index.column() == kLine))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != kMatchRole) return {};
  const Pos at = std::min(pos, buf.length());
  switch (index.column()) {
    case kPage:
      return role == Qt::DisplayRole && known ? QVariant(QString::number(buf.pageFromPosition(at) + 1)) : QVariant();
    case kLine:
      return role == Qt::DisplayRole && known ? QVariant(QString::number(buf.lineFromPosition(at) + 1)) : QVariant();
    case kSection:
      return role == Qt::DisplayRole && m_sectionAt ? QVariant(m_sectionAt(at)) : QVariant();
    default: {
      // The line without its line end, cut around the match when it is long.
      Pos from = buf.lineStartAt(at);
      Pos to = buf.nextLineStart(at);
      while (to > from && (buf.at(to - 1) == '\n' || buf.at(to - 1) == '\r')) --to;
      const bool cutLeft = at - from > kContext, cutRight = to - (at + m_length) > kContext;
      if (cutLeft) from = buf.charStart(at - kContext);
      if (cutRight) to = buf.charStart(at + m_length + kContext);
      const TextEncoding enc = buf.encoding();
      const QString before = (cutLeft ? QStringLiteral("...") : QString()) + Shown(m_view->textRange(from, at), enc);
      const QString rest =
          Shown(m_view->textRange(at, std::max(at, to)), enc) + (cutRight ? QStringLiteral("...") : QString());
      // The match's length in characters shown (its bytes are m_length).
      const qsizetype matched = Shown(m_view->textRange(at, at + m_length), enc).size();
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

FindResultsPane::~FindResultsPane() {
  if (m_view && isRunning()) m_view->buffer().cancelFindAll();
}

void FindResultsPane::start(TextView* view, const FindOptions& options, std::function<QString(Pos)> sectionAt) {
  if (m_view && m_view != view && isRunning()) m_view->buffer().cancelFindAll();
  if (m_view) disconnect(m_view, nullptr, this, nullptr);
  m_view = view;
  m_what = options.what;
  m_textChanged = false;
  m_state = TextBuffer::FindAllState::None;
  const std::string needle =
      encodeText(reinterpret_cast<const char16_t*>(options.what.utf16()), static_cast<size_t>(options.what.size()),
                 view ? view->buffer().encoding() : TextEncoding::Windows1252);
  m_model->reset(view, static_cast<int64_t>(needle.size()), sectionAt);
  m_list->setColumnHidden(FindResultsModel::kSection, !sectionAt);
  if (!view || needle.empty()) return updateSummary();
  connect(view, &TextView::textChanged, this, [this] {
    m_textChanged = true;
    updateSummary();
  });
  connect(view, &TextView::textReplaced, this, [this] {
    m_textChanged = true;
    updateSummary();
  });
  connect(view, &TextView::indexingFinished, m_model, &FindResultsModel::refreshNumbers);
  // The list is the window's: when the window goes, so does the list.
  connect(view, &QObject::destroyed, this, [this] {
    m_model->reset(nullptr, 0, {});
    m_timer->stop();
    m_stop->setVisible(false);
    m_state = TextBuffer::FindAllState::None;
    m_summary->setText(QStringLiteral("The window of the last Find All has been closed."));
  });
  TextBuffer& buf = view->buffer();
  if (buf.isLoading()) {
    WaitCursor wait;  // the list covers the whole text, as Find does
    buf.waitForLoad();
  }
  buf.startFindAll(needle, (options.matchCase ? FR_MATCHCASE : 0) | (options.wholeWord ? FR_WHOLEWORD : 0));
  m_state = TextBuffer::FindAllState::Running;
  m_stop->setVisible(true);
  m_timer->start();
  poll();
}

void FindResultsPane::cancel() {
  if (!isRunning() || !m_view) return;
  m_view->buffer().cancelFindAll();
  poll();
}

bool FindResultsPane::isRunning() const { return m_state == TextBuffer::FindAllState::Running; }

void FindResultsPane::poll() {
  if (!m_view) {
    m_timer->stop();
    m_stop->setVisible(false);
    m_state = TextBuffer::FindAllState::Cancelled;
    updateSummary();
    emit finished();
    return;
  }
  HitList batch;
  m_state = m_view->buffer().takeFindAllHits(batch);
  const bool first = m_model->rowCount() == 0 && !batch.empty();
  m_model->append(batch);
  if (first) m_list->setCurrentIndex(m_model->index(0, 0));
  updateSummary();
  emit progressed();
  if (!isRunning()) {
    m_timer->stop();
    m_stop->setVisible(false);
    if (m_state == TextBuffer::FindAllState::TextChanged) m_textChanged = true;
    m_model->refreshNumbers();
    for (int c : {FindResultsModel::kPage, FindResultsModel::kLine, FindResultsModel::kSection})
      m_list->resizeColumnToContents(c);
    updateSummary();
    emit finished();
  }
}

QString FindResultsPane::summary() const { return m_summary->text(); }

void FindResultsPane::updateSummary() {
  const QLocale locale;
  const qsizetype n = m_model->rowCount();
  QString text = QStringLiteral("%1 %2 of \"%3\"")
                     .arg(locale.toString(static_cast<qlonglong>(n)), n == 1 ? QStringLiteral("match") : QStringLiteral("matches"), m_what);
  using S = TextBuffer::FindAllState;
  if (m_state == S::Running && m_view) {
    const Pos len = std::max<Pos>(1, m_view->buffer().findAllLength());
    text += QStringLiteral(" - searching %1%  (Esc stops)").arg(m_view->buffer().findAllSearched() * 100 / len);
  } else if (m_state == S::Cancelled) {
    text += QStringLiteral(" - stopped before the end");
  } else if (m_state == S::Truncated) {
    text += QStringLiteral(" - the list stops here: it holds at most %1 matches")
                .arg(locale.toString(static_cast<qlonglong>(TextBuffer::kFindAllMaxHits)));
  }
  if (m_textChanged) text += QStringLiteral(" - the text has changed since: Find All again to bring the list up to date");
  m_summary->setText(text);
}

void FindResultsPane::goToRow(int row) {
  if (!m_view || row < 0 || row >= m_model->rowCount()) return;
  const Pos pos = m_model->position(row);
  // Bring the view's document window up, then the match.
  for (QWidget* w = m_view; w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
      if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
      break;
    }
  m_view->setSelection(pos, pos + m_model->needleLength());
  m_view->setFocus();
}

bool FindResultsPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && isRunning()) {
      cancel();
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
      goToRow(m_list->currentIndex().row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tv
