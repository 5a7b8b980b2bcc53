// The busy cursor over a long step (an open, a relayout, waiting for a load),
// with an early way out for the message box that may end it (a box must not
// show under a wait cursor). Header-only, so that the text engine and the
// document layers share the one class.
#pragma once

#include <QApplication>

namespace tv {

// Shows the wait cursor (or `shape`: an arrow over a box shown during a long
// step, the splitter cursor while a split is tracked) until restored or
// destroyed, whichever comes first. Override cursors stack: the one before
// comes back. With `show` false it shows nothing (a cursor some states need).
class WaitCursor {
 public:
  explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor, bool show = true) : m_bOn(show) {
    if (show) QApplication::setOverrideCursor(shape);
  }
  ~WaitCursor() { Restore(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void Restore() {
    if (m_bOn) QApplication::restoreOverrideCursor();
    m_bOn = false;
  }

 private:
  bool m_bOn;
};

}  // namespace tv
