// The splash window (dialog 111) shown over the main window while the program
// starts, with the program's icon at twice its size (CBigIcon), the version and
// notice lines and a short legal warning. It goes at the first key or mouse
// press anywhere (the press still reaches its target) or at the first idle
// moment more than 2000 ms after it appeared, and is never shown again.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <cstdint>

class QLabel;

namespace tv {

// The owner-drawn picture of the splash: the program's icon at twice the
// standard icon size, in a black frame with a four-pixel dark grey shadow.
class CBigIcon : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CBigIcon(QWidget* parent = nullptr);
  // Standard icon size (the icon's width and height), in pixels.
  static constexpr int kIconSize = 32;
  // Resizes to (2 × icon width + 8) × (2 × icon height + 8), keeping the position.
  void SizeToContent();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The current tick count in milliseconds, 32 bits, wrapping like the system's.
std::uint32_t TickCount();
// True when more than 2000 ms lie between start and now, measured as an
// unsigned 32-bit difference so that a wrapping counter does no harm.
bool SplashTimeOver(std::uint32_t start, std::uint32_t now);

class CSplashWnd : public QDialog {
  Q_OBJECT
 public:
  // Start-up (after the main window has been shown and painted): unless
  // showSplash is false (a start for automation or embedded) or the main
  // window is minimised, creates the splash over mainWindow, shows it and
  // paints it at once. The splash time is taken in either case. Also hooks
  // the application so that the first key or mouse press, or the first idle
  // moment after 2000 ms, takes it down: nothing else needs wiring. Returns
  // true when the splash is shown. Only the first call of a run does anything.
  static bool ShowSplashScreen(QWidget* mainWindow, bool showSplash);

  // The application's hooks, for a caller that drives them itself (both are
  // also run by the splash's own hooks): an input event removes the splash and
  // returns true when it did so (the event must still be delivered as usual);
  // OnIdle removes it once SplashTimeOver and returns true while the splash
  // still waits for its time.
  static bool PreTranslateAppMessage(const QEvent* event);
  static bool OnIdle();

  // Takes the splash down (if shown) and repaints the main window.
  static void HideSplashScreen();
  // The splash window while it is shown, else null.
  static CSplashWnd* Current();
  // The splash time of this run (0 before ShowSplashScreen).
  static std::uint32_t SplashTime();

  // For tests: replaces the tick source (null restores TickCount) and forgets
  // that a splash has been shown in this run.
  static void SetTickSourceForTest(std::uint32_t (*ticks)());
  static void ResetForTest();

  ~CSplashWnd() override;

  CBigIcon* BigIcon() const { return m_bigIcon; }

 protected:
  // The dialog's modal frame (the window itself has no decoration).
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit CSplashWnd(QWidget* parent);
  bool Create(QWidget* parent);

  CBigIcon* m_bigIcon = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_notice = nullptr;
};

}  // namespace tv
