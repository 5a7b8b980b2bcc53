/*
 * Pairs two auto-repeating arrow buttons with a buddy line edit. Clicks on the buttons, and Up or
 * Down typed in the edit (caught by an event filter), step the edit's number within the range. The
 * number is read back from the edit's text with DecimalValue.
 */
#include "prefs/UpDownCtrl.h"

#include "prefs/PrefsRules.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tv {

UpDownCtrl::UpDownCtrl(QWidget* parent) : QWidget(parent) {
  auto make = [this](Qt::ArrowType arrow, int delta) {
    auto* b = new QToolButton(this);
    b->setArrowType(arrow);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);  // the keys work in the edit
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    connect(b, &QToolButton::clicked, this, [this, delta] { Step(delta); });
    return b;
  };
  m_up = make(Qt::UpArrow, +1);
  m_down = make(Qt::DownArrow, -1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_up, 1);
  layout->addWidget(m_down, 1);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void UpDownCtrl::SetBuddy(QLineEdit* buddy) {
  if (m_buddy) m_buddy->removeEventFilter(this);
  m_buddy = buddy;
  if (m_buddy) m_buddy->installEventFilter(this);
}

void UpDownCtrl::SetRange(int lower, int upper) {
  // The bounds may be given in either order; SetRange(10, 1) stores 1 to 10.
  m_lower = std::min(lower, upper);
  m_upper = std::max(lower, upper);
}

int UpDownCtrl::GetPos() const {
  const int value = m_buddy ? prefs::DecimalValue(m_buddy->text().toStdString()) : m_lower;
  // Text outside the range is clamped, so "1200" with a range of 1 to 999 reads 999.
  return std::clamp(value, m_lower, m_upper);
}

void UpDownCtrl::SetPos(int pos) {
  if (m_buddy) m_buddy->setText(QString::number(std::clamp(pos, m_lower, m_upper)));
}

void UpDownCtrl::Step(int delta) {
  if (!m_buddy || !isEnabled()) return;
  // Emitted before the text changes, even when the clamped result leaves the text as it was.
  emit aboutToChange(delta);
  // An empty or zero text steps from the bottom of the range.
  const int typed = prefs::DecimalValue(m_buddy->text().toStdString());
  // With a range of 1 to 999 and an empty text, Up starts from 0 and shows 1; Down starts from 1,
  // gives 0 and is clamped back to 1.
  const int from = typed < m_lower ? m_lower - (delta > 0 ? 1 : 0) : GetPos();
  SetPos(from + delta);
  m_buddy->selectAll();
}

bool UpDownCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_buddy && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only plain or keypad arrows are taken; every other key reaches the edit.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      if (key->key() == Qt::Key_Up) {
        Step(+1);
        return true;
      }
      if (key->key() == Qt::Key_Down) {
        Step(-1);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tv
