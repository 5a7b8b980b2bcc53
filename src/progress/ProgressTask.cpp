#include "progress/ProgressTask.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace tv {

namespace {

// A blocking task lets the window repaint at most this often: often enough
// for a live bar and a prompt Esc, rarely enough to cost the work nothing.
constexpr int kPumpEveryMs = 30;

bool IsEsc(QEvent* event) {
  return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// What a person can do to the program: held off while a blocking task runs.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- ProgressBoard ----------------------------------------------------------------

bool ProgressBoard::BlockingRunning() const {
  return std::any_of(m_tasks.begin(), m_tasks.end(),
                     [](const ProgressTask* t) { return t->GetKind() == ProgressTask::Kind::Blocking; });
}

bool ProgressBoard::ModalAboveWork() const {
  QWindow* modal = QGuiApplication::modalWindow();
  return modal && !m_tasks.empty() && modal != m_tasks.back()->m_modalAtStart;
}

void ProgressBoard::Add(ProgressTask* task) {
  m_tasks.push_back(task);
  if (!m_filtering && qApp) {
    qApp->installEventFilter(this);
    m_filtering = true;
  }
  emit taskStarted(task);
  emit changed();
}

void ProgressBoard::Remove(ProgressTask* task) {
  m_tasks.erase(std::remove(m_tasks.begin(), m_tasks.end(), task), m_tasks.end());
  if (m_tasks.empty() && m_filtering && qApp) {
    qApp->removeEventFilter(this);
    m_filtering = false;
  }
  emit changed();
}

bool ProgressBoard::HandleEsc(QObject* watched) {
  // A blocking task is the only thing running: Esc is for it, wherever pressed.
  for (auto it = m_tasks.rbegin(); it != m_tasks.rend(); ++it) {
    if ((*it)->GetKind() != ProgressTask::Kind::Blocking) continue;
    (*it)->Cancel();
    return true;
  }
  // A background task is cancelled only by an Esc meant for the main window
  // while it shows: a dialog's or message box's Esc stays theirs.
  ProgressTask* task = Current();
  if (!task || !task->IsVisible() || task->IsCancelled()) return false;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (m_home && widget->window() != m_home->window()) return false;
  task->Cancel();
  return true;
}

bool ProgressBoard::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A message box that came up while the work runs must be answerable, Esc
  // and its own close included, or neither it nor the work could end. Every
  // event goes through, whatever it is sent to: input reaches its window
  // first (a QWindow, not a widget), and the box's own close arrives as a
  // spontaneous Close from the window system.
  if (ModalAboveWork()) return false;
  const bool blocking = BlockingRunning();
  if (type == QEvent::KeyPress && IsEsc(event) && watched->isWidgetType()) {
    if (HandleEsc(watched)) return true;
  }
  if (!blocking) return false;
  if (type == QEvent::Close && event->spontaneous()) {
    // The window manager's close waits: closing now would pull the document
    // from under the work.
    event->ignore();
    return true;
  }
  return IsUserInput(type) && watched->isWidgetType();
}

// ---- ProgressTask -----------------------------------------------------------------

ProgressBoard* ProgressTask::Board() {
  // One board per application object (tests make several in one process).
  static QPointer<ProgressBoard> board;
  if (!board) {
    board = new ProgressBoard;
    if (qApp) board->setParent(qApp);
  }
  return board;
}

ProgressTask::ProgressTask(const QString& text, int64_t total, Kind kind)
    : m_text(text), m_total(std::max<int64_t>(total, 1)), m_kind(kind) {
  m_started.start();
  m_modalAtStart = QGuiApplication::modalWindow();
  Board()->Add(this);
}

ProgressTask::~ProgressTask() {
  if (ProgressBoard* board = Board()) board->Remove(this);
}

int ProgressTask::Percent() const {
  const int64_t done = std::clamp<int64_t>(m_done, 0, m_total);
  return static_cast<int>(done * 100 / m_total);
}

bool ProgressTask::Step(int64_t done) {
  m_done = done;
  const int percent = Percent();
  const bool visible = IsVisible();
  const bool news = percent != m_lastPercent || (visible && !m_announcedVisible);
  if (m_kind == Kind::Background) {
    if (news) {
      m_lastPercent = percent;
      m_announcedVisible = visible;
      emit Board()->changed();
    }
    return !m_cancelled;
  }
  // The first step looks at input at once: an Esc pressed as the work began counts.
  if (!m_lastPump.isValid() || m_lastPump.elapsed() >= kPumpEveryMs) {
    m_lastPump.restart();
    if (news) {
      m_lastPercent = percent;
      m_announcedVisible = visible;
      emit Board()->changed();
    }
    // Paints the bar and delivers Esc; the board holds off all other input.
    QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpEveryMs);
  }
  return !m_cancelled;
}

void ProgressTask::SetText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  emit Board()->changed();
}

void ProgressTask::SetTotal(int64_t total) { m_total = std::max<int64_t>(total, 1); }

void ProgressTask::Cancel() {
  if (m_cancelled) return;
  m_cancelled = true;
  emit Board()->changed();
  emit cancelled();
}

}  // namespace tv
