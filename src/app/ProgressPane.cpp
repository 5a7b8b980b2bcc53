/*
 * Shows the current progress task from the shared progress board in one pane: its text with a
 * cancel hint, a bar and a percentage. Refresh runs whenever the board signals a change, and also
 * every 100 ms while a task is current. The pane hides when there is no task or the task is not
 * yet visible.
 */
#include "app/ProgressPane.h"

#include "progress/ProgressTask.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace tv {

ProgressPane::ProgressPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("progressPane"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_text = new QLabel(this);
  m_bar = new QProgressBar(this);
  m_bar->setRange(0, 100);
  m_bar->setTextVisible(false);
  m_bar->setFixedWidth(160);
  m_bar->setMaximumHeight(fontMetrics().height());
  m_percent = new QLabel(this);
  // Wide enough for "100%" plus four pixels, so the label keeps its width as the number grows.
  m_percent->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
  m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(m_text);
  layout->addWidget(m_bar);
  layout->addWidget(m_percent);
  // Stays hidden until Refresh finds a visible current task.
  hide();

  // A task that does not step still appears once its half second is up.
  m_timer = new QTimer(this);
  m_timer->setInterval(100);
  connect(m_timer, &QTimer::timeout, this, &ProgressPane::Refresh);
  connect(ProgressTask::Board(), &ProgressBoard::changed, this, &ProgressPane::Refresh);
}

void ProgressPane::Refresh() {
  ProgressBoard* board = ProgressTask::Board();
  ProgressTask* task = board->Current();
  // Polling runs only while a task is current and stops once the board has none.
  if (task && !m_timer->isActive()) m_timer->start();
  if (!task) m_timer->stop();
  if (!task || !task->IsVisible()) {
    if (!isHidden()) hide();
    return;
  }
  // The suffix tells whether cancelling was already requested.
  const QString text = task->IsCancelled() ? tr("%1 (cancelling)").arg(task->Text())
                                           : tr("%1 (Esc cancels)").arg(task->Text());
  // Width is recomputed only when the text actually changes.
  if (m_text->text() != text) {
    m_text->setText(text);
    // The message line gives way; what runs is read whole.
    m_text->setMinimumWidth(m_text->sizeHint().width());
  }
  const int percent = task->Percent();
  if (m_bar->value() != percent) m_bar->setValue(percent);
  const QString pct = QStringLiteral("%1%").arg(percent);
  if (m_percent->text() != pct) m_percent->setText(pct);
  if (isHidden()) show();
}

// Empty while hidden, so callers see no stale text.
QString ProgressPane::ShownText() const { return isHidden() ? QString() : m_text->text(); }

// -1 while hidden, which no shown value can be.
int ProgressPane::ShownPercent() const { return isHidden() ? -1 : m_bar->value(); }

}  // namespace tv
