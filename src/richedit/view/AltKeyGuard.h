// Alt with a letter is a mnemonic. When no control answers it (its button is
// greyed, or the dialog has no such letter) Qt hands the key press on to the
// control with the keyboard, and a line edit takes the key's text as typed:
// Alt+A with Apply greyed put an "a" into a margin. The guard stops that in
// the edits of a dialog; the key then does nothing but sound the bell.
// Characters typed with AltGr carry no Alt modifier and pass.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

namespace tv {

class AltKeyGuard : public QObject {
 public:
  using QObject::QObject;

  // True for a key press that is Alt with a printable character (no Ctrl, no Meta).
  static bool IsUnansweredMnemonic(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held = key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    return held == Qt::AltModifier && !key.text().isEmpty() && key.text().at(0).isPrint();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && IsUnansweredMnemonic(*static_cast<QKeyEvent*>(event))) {
      QApplication::beep();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Guards every line edit `dialog` holds now (built in its constructor).
inline void GuardAltKeys(QWidget* dialog) {
  auto* guard = new AltKeyGuard(dialog);
  for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) edit->installEventFilter(guard);
}

}  // namespace tv
