// The wait cursor over a long step of an open, with an early way out for the
// message box that may end it (a box must not show under a wait cursor).
#pragma once

#include <QApplication>

namespace tv {

// Shows the wait cursor until restored or destroyed, whichever comes first.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { Restore(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void Restore() {
    if (m_bOn) QApplication::restoreOverrideCursor();
    m_bOn = false;
  }

 private:
  bool m_bOn = true;
};

}  // namespace tv
