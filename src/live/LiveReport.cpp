#include "live/LiveReport.h"

#include "docview/AppHost.h"
#include "docview/Document.h"
#include "docview/FilePath.h"
#include "docview/Prompts.h"
#include "progress/ProgressTask.h"
#include "richedit/view/TextView.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace tv {

namespace {

constexpr int kRetryMs = 300;
constexpr int kTextPollMs = 1000;

}  // namespace

LiveReport::LiveReport(Document* doc, const QString& path, Hooks hooks)
    : QObject(doc), m_doc(doc), m_path(path), m_hooks(std::move(hooks)) {
  m_watcher = new ReportWatcher(path, this);
  connect(m_watcher, &ReportWatcher::changed, this, &LiveReport::OnChanged);
  connect(m_watcher, &ReportWatcher::removed, this, &LiveReport::OnRemoved);
  if (m_hooks.textChange) {
    // Reading the text looks at no file by itself: what it found is asked for.
    m_textPoll = new QTimer(this);
    m_textPoll->setInterval(kTextPollMs);
    connect(m_textPoll, &QTimer::timeout, this, &LiveReport::PollText);
    m_textPoll->start();
  }
}

LiveReport::~LiveReport() {
  ShowNotice(QString());  // the view gets its room back
  delete m_notice;
}

void LiveReport::Loaded(const FileIdentity& identity) {
  ShowNotice(QString());
  ClearDeletedStatus();
  m_actedOn.reset();
  m_textSeen = SourceChange::None;
  m_watcher->SetShown(identity);
}

void LiveReport::CheckNow() { m_watcher->CheckNow(); }

QString LiveReport::Notice() const { return m_notice && !m_notice->isHidden() ? m_notice->text() : QString(); }

void LiveReport::Retry() {
  if (m_waiting) return;
  m_waiting = true;
  QTimer::singleShot(kRetryMs, this, [this] {
    m_waiting = false;
    Act();
  });
}

void LiveReport::OnChanged() {
  m_pending = true;
  Act();
}

void LiveReport::PollText() {
  const SourceChange c = m_hooks.textChange();
  if (c == SourceChange::None || c == m_textSeen) return;
  m_textSeen = c;
  BytesChanged();
}

void LiveReport::BytesChanged() {
  if (!m_doc) return;
  const FileIdentity now = FileIdentity::Of(m_path);
  // A new name, size or time (or a file gone): the watcher has seen it or
  // will once the file settles, and that is the one question.
  if (now != m_watcher->Shown()) return;
  // The state the watcher reported and was answered (Keep mine, or loaded).
  if (m_actedOn && *m_actedOn == now) return;
  m_pending = true;
  Act();
}

void LiveReport::Act() {
  if (!m_doc || m_asking || !m_pending) return;
  // Nothing changes a document under a save or a replacement still running,
  // nor under its own open.
  if (ProgressTask::Board()->BlockingRunning() || (m_hooks.busy && m_hooks.busy())) {
    Retry();
    return;
  }
  m_pending = false;
  if (!m_watcher->Shown().exists) return;
  ClearDeletedStatus();
  m_actedOn = m_watcher->Shown();
  if (m_doc->IsModified()) {
    AppHost* host = AppHost::Instance();
    m_asking = true;
    const bool reload = AppPrompts().AskReloadChanged(m_path, host ? host->MainWindow() : nullptr);
    m_asking = false;
    // Keep mine: the watcher already counts this state as seen, so the
    // question comes back only with the next change.
    if (!m_doc || !reload) {
      ShowNotice(QString());
      return;
    }
  }
  if (m_hooks.reload && m_hooks.reload()) ShowNotice(QString());
}

void LiveReport::OnRemoved() {
  if (!m_doc) return;
  const QString name = DisplayPath(FileNameOf(m_path));
  ShowNotice(tr("%1 was deleted on disk. This window keeps the text as it was; it loads the report again "
                "if the file comes back.")
                 .arg(name));
  if (AppHost* host = AppHost::Instance()) {
    host->SetMessageText(tr("%1 was deleted on disk.").arg(name));
    m_deletedStatus = true;
  }
}

void LiveReport::ClearDeletedStatus() {
  if (!m_deletedStatus) return;
  m_deletedStatus = false;
  if (AppHost* host = AppHost::Instance()) host->SetMessageText(QString());
}

void LiveReport::ShowNotice(const QString& text) {
  if (text.isEmpty()) {
    if (!m_notice) return;
    m_notice->hide();
    if (auto* view = qobject_cast<TextView*>(m_notice->parentWidget())) view->setTopMargin(0);
    return;
  }
  QAbstractScrollArea* view = m_hooks.view ? m_hooks.view() : nullptr;
  if (!view) return;
  if (!m_notice || m_notice->parentWidget() != view) {
    delete m_notice;
    m_notice = new QLabel(view);
    m_notice->setObjectName(QStringLiteral("reportNotice"));
    m_notice->setWordWrap(true);
    m_notice->setMargin(6);
    m_notice->setFocusPolicy(Qt::NoFocus);
    m_notice->setStyleSheet(QStringLiteral(
        "QLabel#reportNotice { background: #fff4c2; color: #3a3000; border: 1px solid #c8a800; }"));
    view->installEventFilter(this);
  }
  m_notice->setText(text);
  PlaceNotice();
  m_notice->show();
  m_notice->raise();
}

void LiveReport::PlaceNotice() {
  if (!m_notice) return;
  auto* view = qobject_cast<QAbstractScrollArea*>(m_notice->parentWidget());
  if (!view) return;
  // A bar across the top of the view: the text moves down below it (a view
  // that cannot make room has the bar over its first lines).
  const int frame = view->frameWidth();
  const int width = std::max(120, view->width() - 2 * frame);
  m_notice->setFixedWidth(width);
  m_notice->adjustSize();
  m_notice->move(frame, frame);
  if (auto* text = qobject_cast<TextView*>(view)) text->setTopMargin(m_notice->height());
}

bool LiveReport::eventFilter(QObject* watched, QEvent* event) {
  if (m_notice && watched == m_notice->parentWidget() && event->type() == QEvent::Resize) PlaceNotice();
  return QObject::eventFilter(watched, event);
}

}  // namespace tv
