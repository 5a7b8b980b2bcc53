// The splash window and its big icon. The splash hooks the application itself
// (an event filter for the first key or button press, the event dispatcher's
// "about to block" signal for the first idle moment), so that start-up only
// has to show it.
#include "shell/SplashWnd.h"

#include "shell/DialogUnits.h"
#include "shell/ProgramIcon.h"
#include "shell/ShellStrings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGlobal>
#include <chrono>

namespace tv {

// ---------------------------------------------------------------- ticks

std::uint32_t TickCount() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms);
}

bool SplashTimeOver(std::uint32_t start, std::uint32_t now) {
  return static_cast<std::uint32_t>(now - start) > 2000u;
}

// ---------------------------------------------------------------- CBigIcon

CBigIcon::CBigIcon(QWidget* parent) : QAbstractButton(parent) {
  setEnabled(false);
  setFocusPolicy(Qt::NoFocus);
}

QSize CBigIcon::sizeHint() const { return QSize(2 * kIconSize + 8, 2 * kIconSize + 8); }

void CBigIcon::SizeToContent() { setFixedSize(sizeHint()); }

void CBigIcon::paintEvent(QPaintEvent*) {
  const int w = width();
  const int h = height();
  const int cx = kIconSize;
  const int cy = kIconSize;
  if (w <= 8 || h <= 8) return;
  const QPixmap icon = ProgramIconPixmap(cx);
  if (icon.isNull()) return;

  // The icon drawn over what lies behind the control, at the standard size.
  QImage memory(cx, cy, QImage::Format_ARGB32_Premultiplied);
  if (memory.isNull()) return;
  memory.fill(palette().color(QPalette::Window));
  {
    QPainter mp(&memory);
    mp.drawPixmap(0, 0, icon);
  }

  QPainter p(this);
  // The frame: a black outline around (0, 0)-(w-4, h-4), filled white.
  p.setPen(QPen(Qt::black, 0));
  p.setBrush(Qt::white);
  p.drawRect(QRect(0, 0, w - 5, h - 5));
  // A dark grey shadow four pixels wide, to the right and below.
  const QColor shadow(64, 64, 64);
  p.fillRect(QRect(w - 4, 4, 4, h - 4), shadow);
  p.fillRect(QRect(4, h - 4, w - 4, 4), shadow);
  // The icon stretched into the frame: twice its size after SizeToContent.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRect(2, 2, w - 8, h - 8), memory);
}

// ---------------------------------------------------------------- splash hooks

namespace {

bool IsRemovingPress(const QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:  // a shortcut key never arrives as a key press
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
      const auto b = static_cast<const QMouseEvent*>(e)->button();
      return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
    }
    default:
      return false;
  }
}

}  // namespace

// Watches the application while the splash is up, and goes with it. Detached
// before it goes: it may be dropped from inside its own filter, so it is
// deleted later and must not reach its run meanwhile.
class SplashHooks : public QObject {
 public:
  SplashHooks(SplashRun* run, std::uint32_t passed) : m_run(run) {
    qApp->installEventFilter(this);
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
      connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (m_run) m_run->OnIdle();
      });
    }
    // Without input the loop would block for good; wake it when the time is up
    // so that the next idle moment finds the time over.
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, [this] {
      if (m_run) m_run->OnIdle();
    });
    m_wake.start(passed > 2000u ? 0 : static_cast<int>(2001u - passed));
  }
  ~SplashHooks() override {
    if (qApp) qApp->removeEventFilter(this);
  }
  void Detach() {
    m_run = nullptr;
    m_wake.stop();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (m_run) m_run->PreTranslateAppMessage(event);
    return false;  // the press goes on to its target
  }

 private:
  SplashRun* m_run;
  QTimer m_wake;
};

// ---------------------------------------------------------------- SplashRun

SplashRun::SplashRun(TickSource ticks) : m_ticks(ticks ? ticks : TickCount) {}

SplashRun::~SplashRun() {
  if (CSplashWnd* splash = m_splash) {
    m_splash = nullptr;
    splash->m_run = nullptr;
    delete splash;
  }
  // Not inside the hooks' own filter here: they can go at once.
  delete m_hooks;
}

void SplashRun::DropHooks() {
  if (m_hooks) {
    m_hooks->Detach();
    m_hooks->deleteLater();
  }
  m_hooks = nullptr;
}

bool SplashRun::ShowSplashScreen(QWidget* mainWindow, bool showSplash) {
  if (m_started) return false;
  m_started = true;
  bool shown = false;
  const bool minimised = mainWindow && (mainWindow->windowState() & Qt::WindowMinimized);
  if (showSplash && !minimised) {
    auto* splash = new CSplashWnd(mainWindow, this);
    if (splash->Create(mainWindow)) {
      m_splash = splash;
      m_mainWindow = mainWindow;
      splash->show();
      splash->repaint();
      shown = true;
    } else {
      delete splash;
    }
  }
  m_splashTime = m_ticks();
  if (shown) m_hooks = new SplashHooks(this, m_ticks() - m_splashTime);
  return shown;
}

bool SplashRun::PreTranslateAppMessage(const QEvent* event) {
  if (!event || !IsRemovingPress(event) || !m_splash) return false;
  HideSplashScreen();
  return true;
}

bool SplashRun::OnIdle() {
  if (!m_splash) return false;
  if (!SplashTimeOver(m_splashTime, m_ticks())) return true;
  HideSplashScreen();
  return false;
}

void SplashRun::HideSplashScreen() {
  CSplashWnd* splash = m_splash;
  m_splash = nullptr;
  if (splash) {
    // The press that takes the splash down may be on its way to the splash
    // itself: hide now, destroy once the event has been delivered.
    splash->m_run = nullptr;
    splash->hide();
    splash->deleteLater();
  }
  if (m_mainWindow) m_mainWindow->update();
  DropHooks();
}

// ---------------------------------------------------------------- CSplashWnd

CSplashWnd::CSplashWnd(QWidget* parent, SplashRun* run)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_run(run) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowIcon(ProgramIcon());
}

CSplashWnd::~CSplashWnd() {
  if (m_run && m_run->m_splash == this) m_run->m_splash = nullptr;
}

bool CSplashWnd::Create(QWidget* parent) {
  if (!parent) {
    qWarning("Warning: creation of CSplashWnd dialog failed\n");
    return false;
  }
  m_bigIcon = new CBigIcon(this);
  m_bigIcon->SizeToContent();

  m_version = new QLabel(QString::fromStdString(str::VersionLine()), this);
  QFont versionFont = m_version->font();
  versionFont.setBold(true);
  m_version->setFont(versionFont);
  m_notice = new QLabel(QString::fromLatin1(str::kNoticeLine), this);

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::NoFrame);
  rule->setFixedHeight(qMax(1, DialogUnitsToPixels(*this, 0, 1).height()));
  rule->setAutoFillBackground(true);
  QPalette rulePalette = rule->palette();
  rulePalette.setColor(QPalette::Window, Qt::black);
  rule->setPalette(rulePalette);

  QStringList warning;
  for (const char* line : str::kLegalWarning) warning << QString::fromLatin1(line);
  auto* legal = new QLabel(warning.join(QLatin1Char('\n')), this);
  legal->setObjectName(QStringLiteral("legal"));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(DialogUnitsToPixels(*this, 0, 3).height());
  texts->addWidget(m_version);
  texts->addWidget(m_notice);
  texts->addWidget(rule);
  texts->addWidget(legal);
  texts->addStretch(1);

  auto* row = new QHBoxLayout(this);
  const QSize margin = DialogUnitsToPixels(*this, 8, 8);
  row->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
  row->setSpacing(margin.width() * 2);
  row->addWidget(m_bigIcon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);

  setMinimumSize(DialogUnitsToPixels(*this, 253, 92));
  adjustSize();
  // Centred on the main window.
  const QRect owner = parent->frameGeometry();
  move(owner.center() - rect().center());
  return true;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  // A raised two-pixel frame, as a dialog's modal frame looks.
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(QColor(64, 64, 64));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
  p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
}

}  // namespace tv
