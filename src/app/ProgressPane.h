// The status bar's progress pane: what the newest long operation is doing, a
// bar and its percentage, shown while a task of the progress board
// (progress/ProgressTask.h) has run for half a second, hidden otherwise. Esc
// cancels the task (the board hears it); the pane says so.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace tv {

class ProgressPane : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressPane(QWidget* parent = nullptr);

  // Brings the pane up to date with the board's newest task.
  void Refresh();
  // What the pane shows now (tests): the text and the percentage; empty while hidden.
  QString ShownText() const;
  int ShownPercent() const;

 private:
  QLabel* m_text = nullptr;
  QProgressBar* m_bar = nullptr;
  QLabel* m_percent = nullptr;
  QTimer* m_timer = nullptr;
};

}  // namespace tv
