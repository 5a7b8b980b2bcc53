// ProgressTask: one long operation (an open and its indexing, a project
// report's parse, Replace All, Save As, a print job, a search) that shows its
// progress in the main window's status bar, a bar and a percentage that appear
// only once it has run for half a second, and that the user may cancel with
// Esc. The operation owns the task for as long as it runs; the status bar
// (the board's listener) shows the newest task still running.
//
// Two kinds:
// - Background: the work runs beside the interface (a worker thread, the text
//   engine's loader) and its owner reports on a timer with Step(). Esc in the
//   main window cancels it once it shows; the owner hears `cancelled` and must
//   undo what it started (an open closes its window).
// - Blocking: the work runs on the interface thread and calls Step() as it
//   goes. Step keeps the window painted and lets the user press Esc, while
//   every other key, click and close request is held off until the work ends,
//   so nothing can change the document under it. Step returns false once Esc
//   was pressed: the work stops and leaves nothing half-done.
//
// A task ends (its owner destroys it) before its work tells the user anything,
// so the status bar never shows a progress that is over. Should a message box
// or dialog come up while a task runs all the same, it gets every key, click
// and close: only the work's own windows are held off, and Qt's modality
// keeps those out of reach until the box is answered.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <vector>

namespace tv {

class ProgressTask;

// Where the running tasks are announced: the main frame's status bar listens.
// Lives on the interface thread for the whole run.
class ProgressBoard : public QObject {
  Q_OBJECT
 public:
  // The tasks running now, oldest first (the last is the one shown).
  const std::vector<ProgressTask*>& Tasks() const { return m_tasks; }
  // The newest task, or null.
  ProgressTask* Current() const { return m_tasks.empty() ? nullptr : m_tasks.back(); }
  // True while a blocking task runs (input is held off; callers that would
  // change a document from a timer wait for the next tick).
  bool BlockingRunning() const;
  // True while a modal window that came up after the newest task began (a
  // message box, a dialog) is open: all input is its own.
  bool ModalAboveWork() const;
  // The window whose Esc cancels a background task (the main window); when
  // none is set, Esc in any window without a modal dialog does.
  void SetHomeWindow(QWidget* window) { m_home = window; }

 signals:
  // A task came, went, moved on, became visible or was cancelled.
  void changed();
  // A task has just started (tests and listeners that act on it).
  void taskStarted(tv::ProgressTask* task);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ProgressTask;
  void Add(ProgressTask* task);
  void Remove(ProgressTask* task);
  bool HandleEsc(QObject* watched);

  std::vector<ProgressTask*> m_tasks;
  QPointer<QWidget> m_home;
  bool m_filtering = false;
};

class ProgressTask : public QObject {
  Q_OBJECT
 public:
  enum class Kind { Background, Blocking };
  // The bar and the percentage show from this long after the start on.
  static constexpr int kShowAfterMs = 500;

  // `text` says what runs ("Saving report.txt..."); `total` is the amount of
  // work (bytes, usually), at least 1.
  ProgressTask(const QString& text, int64_t total, Kind kind = Kind::Blocking);
  ~ProgressTask() override;
  ProgressTask(const ProgressTask&) = delete;
  ProgressTask& operator=(const ProgressTask&) = delete;

  // The board of the running application (created on first use).
  static ProgressBoard* Board();

  // Records how far the work has come (0 .. total). A blocking task lets the
  // window repaint and hears Esc here. False once the task is cancelled.
  bool Step(int64_t done);
  void SetText(const QString& text);
  void SetTotal(int64_t total);
  // Cancels the task as Esc does (once; `cancelled` is emitted once).
  void Cancel();

  bool IsCancelled() const { return m_cancelled; }
  Kind GetKind() const { return m_kind; }
  QString Text() const { return m_text; }
  int64_t Done() const { return m_done; }
  int64_t Total() const { return m_total; }
  // 0 .. 100.
  int Percent() const;
  // True once the task has run for kShowAfterMs.
  bool IsVisible() const { return m_started.elapsed() >= kShowAfterMs; }

 signals:
  void cancelled();

 private:
  QString m_text;
  int64_t m_total = 1;
  int64_t m_done = 0;
  Kind m_kind;
  bool m_cancelled = false;
  bool m_announcedVisible = false;
  friend class ProgressBoard;
  // The modal window open when the task began (a task run from a dialog), if any.
  QPointer<QWindow> m_modalAtStart;
  QElapsedTimer m_started;
  QElapsedTimer m_lastPump;
  int m_lastPercent = -1;
};

}  // namespace tv
