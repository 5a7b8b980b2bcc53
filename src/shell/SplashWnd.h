// The splash window (dialog 111) shown over the main window while the program
// starts, with the program's icon at twice its size (CBigIcon), the version and
// notice lines and a short legal warning. It goes at the first key or mouse
// press anywhere (the press still reaches its target) or at the first idle
// moment more than 2000 ms after it appeared, and is never shown again in the
// same run (SplashRun).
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

class CSplashWnd;
class SplashHooks;

// The splash of one run. The application holds one and shows it at start-up
// (after the main window has been shown and painted); only its first
// ShowSplashScreen does anything, and the splash is never shown again. Its
// clock is the tick source handed in (TickCount; a test hands a clock of its
// own). A splash still up goes with the run.
class SplashRun {
 public:
  using TickSource = std::uint32_t (*)();
  explicit SplashRun(TickSource ticks = TickCount);
  ~SplashRun();
  SplashRun(const SplashRun&) = delete;
  SplashRun& operator=(const SplashRun&) = delete;

  // Unless showSplash is false (a start for automation or embedded) or the
  // main window is minimised, creates the splash over mainWindow, shows it
  // and paints it at once. The splash time is taken in either case. Also
  // hooks the application so that the first key or mouse press, or the first
  // idle moment after 2000 ms, takes it down: nothing else needs wiring.
  // Returns true when the splash is shown.
  bool ShowSplashScreen(QWidget* mainWindow, bool showSplash);

  // The application's hooks, for a caller that drives them itself (both are
  // also run by the splash's own hooks): an input event removes the splash and
  // returns true when it did so (the event must still be delivered as usual);
  // OnIdle removes it once SplashTimeOver and returns true while the splash
  // still waits for its time.
  bool PreTranslateAppMessage(const QEvent* event);
  bool OnIdle();

  // Takes the splash down (if shown) and repaints the main window.
  void HideSplashScreen();
  // The splash window while it is shown, else null.
  CSplashWnd* Current() const { return m_splash; }
  // The splash time of this run (0 before ShowSplashScreen).
  std::uint32_t SplashTime() const { return m_splashTime; }

 private:
  friend class CSplashWnd;
  void DropHooks();

  TickSource m_ticks;
  // A plain pointer, cleared by the splash's own destructor: a QPointer would
  // only let go in ~QObject, and reading it while ~QWidget still sends events
  // to the application's filter would downcast a half-destroyed object.
  CSplashWnd* m_splash = nullptr;
  QPointer<QWidget> m_mainWindow;
  SplashHooks* m_hooks = nullptr;
  bool m_started = false;
  std::uint32_t m_splashTime = 0;
};

// The splash window itself; SplashRun shows it and takes it down.
class CSplashWnd : public QDialog {
  Q_OBJECT
 public:
  ~CSplashWnd() override;

  CBigIcon* BigIcon() const { return m_bigIcon; }

 protected:
  // The dialog's modal frame (the window itself has no decoration).
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class SplashRun;
  CSplashWnd(QWidget* parent, SplashRun* run);
  bool Create(QWidget* parent);

  SplashRun* m_run;
  CBigIcon* m_bigIcon = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_notice = nullptr;
};

}  // namespace tv
