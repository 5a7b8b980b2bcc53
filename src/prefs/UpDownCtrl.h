// An up-down control beside an edit (its buddy): two arrow buttons and the Up
// and Down keys in the edit step the number the edit holds within a range and
// write it back as plain digits. Unlike a spin box it never rewrites what the
// user typed on its own, so an empty or zero text stays for the page to refuse.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tv {

class UpDownCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit UpDownCtrl(QWidget* parent = nullptr);

  // The edit whose text is the position (the arrow keys are taken from it).
  void SetBuddy(QLineEdit* buddy);
  void SetRange(int lower, int upper);
  int Lower() const { return m_lower; }
  int Upper() const { return m_upper; }
  // The buddy's number, limited to the range.
  int GetPos() const;
  // Sets the buddy's text to the number (limited to the range).
  void SetPos(int pos);
  // One step up (+1) or down (-1), as an arrow or an arrow key does.
  void Step(int delta);

  QToolButton* UpButton() const { return m_up; }
  QToolButton* DownButton() const { return m_down; }

 signals:
  // Before each step changes the position (the change is always made).
  void aboutToChange(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_buddy = nullptr;
  QToolButton* m_up = nullptr;
  QToolButton* m_down = nullptr;
  int m_lower = 0;
  int m_upper = 100;
};

}  // namespace tv
