// CompareWindow: two runs of a report side by side. Each side is a read-only
// TextView over its file (read on demand, any size); the two scroll together
// with their lines aligned by the comparison, changed lines and fields are
// marked under the text, and the list of changes below jumps both sides.
// The comparison runs on a worker with its progress in the status bar and
// in the window; Esc cancels it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/ReportCompare.h"

class QLabel;
class QProgressBar;
class QTableWidget;
class QTimer;

namespace tv {

class ProgressTask;
class TextView;

class CompareWindow : public QWidget {
  Q_OBJECT
 public:
  // Opens both reports and starts comparing them; `section` as
  // CompareOptions::section.
  CompareWindow(const QString& pathA, const QString& pathB, QWidget* parent = nullptr, int32_t section = -1);
  ~CompareWindow() override;

  TextView* viewA() const { return m_viewA; }
  TextView* viewB() const { return m_viewB; }
  QTableWidget* changeList() const { return m_list; }
  // True once the comparison has ended (finished, failed or cancelled).
  bool isFinished() const { return m_finished; }
  const compare::CompareResult& result() const { return m_result; }
  // Cancels a comparison that runs (Esc).
  void cancel();
  // Shows change `row` of the list (in its current order) in both views.
  void showChange(int row);

 signals:
  void finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void poll();
  void takeResult();
  void fillList();
  void follow(bool fromA);
  void markBlock(bool sideA, QPainter& p, int64_t blockStart, const QRectF& rect,
                 const std::function<qreal(int32_t)>& xOf);

  QString m_pathA, m_pathB;
  TextView* m_viewA = nullptr;
  TextView* m_viewB = nullptr;
  QTableWidget* m_list = nullptr;
  QLabel* m_status = nullptr;
  QProgressBar* m_bar = nullptr;
  QTimer* m_poll = nullptr;
  std::unique_ptr<ProgressTask> m_task;
  std::thread m_worker;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_done{false};
  std::atomic<int64_t> m_progressDone{0}, m_progressTotal{1};
  compare::CompareResult m_work;    // the worker's, until m_done
  compare::CompareResult m_result;  // the interface's
  bool m_finished = false;
  bool m_following = false;
  int64_t m_lastTopA = -1, m_lastTopB = -1;  // the tops the two sides were last aligned at
};

}  // namespace tv
