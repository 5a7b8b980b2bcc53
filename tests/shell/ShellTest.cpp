// The splash window, the big icon, the About box, the help window and the
// program icon, on the offscreen platform (or under Xvfb for screenshots:
// TV_SHOT_DIR=DIR writes PNGs of the windows there).
#include "core/HelpLookup.h"
#include "shell/AboutBox.h"
#include "shell/Help.h"
#include "shell/HelpWindow.h"
#include "shell/HtmlHelp.h"
#include "shell/ProgramIcon.h"
#include "shell/ShellStrings.h"
#include "shell/SplashWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Creates the QApplication on the first call and keeps it for the rest of the process. argc and
// argv are static because QApplication holds on to them for its whole life. The offscreen platform
// is chosen only when QT_QPA_PLATFORM is unset, so a run under Xvfb with the variable set keeps
// its real display.
QApplication& App() {
  static int argc = 1;
  static char name[] = "shell_test";
  static char* argv[] = {name, nullptr};
  // This has to happen before the QApplication is constructed, because the platform is read only
  // then.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Counts the presses that reach a widget.
class PressCounter : public QObject {
 public:
  int keys = 0;
  int buttons = 0;

 protected:
  // Counts each key and mouse-button press and always returns false, so the event still goes on to
  // the widget. A test can then show that removing the splash did not swallow the press that
  // removed it.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++keys;
    if (e->type() == QEvent::MouseButtonPress) ++buttons;
    return false;
  }
};

// Each test gets a shown 800 x 600 main window whose central widget is focusable and has the
// focus, so QTest key clicks land on it.
class Splash : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    main_ = std::make_unique<QMainWindow>();
    run_ = std::make_unique<tv::SplashRun>();
    main_->resize(800, 600);
    main_->setCentralWidget(new QWidget);
    main_->centralWidget()->setFocusPolicy(Qt::StrongFocus);
    main_->show();
    // The splash is centred on the main window's frame geometry, so the window must be exposed
    // first for that geometry to be real.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    main_->centralWidget()->setFocus();
  }
  void TearDown() override {
    // The run is destroyed before the main window it was shown over.
    run_.reset();
    main_.reset();
  }
  std::unique_ptr<QMainWindow> main_;
  // The run under test: a fresh one per test, on the system's clock unless a
  // test hands it a clock of its own.
  std::unique_ptr<tv::SplashRun> run_;
};

TEST_F(Splash, KeyPressRemovesItAndStillReachesItsTarget) {
  ASSERT_TRUE(run_->ShowSplashScreen(main_.get(), true));
  ASSERT_NE(run_->Current(), nullptr);
  EXPECT_TRUE(run_->Current()->isVisible());
  // Centred on the main window.
  EXPECT_LE((run_->Current()->frameGeometry().center() - main_->frameGeometry().center())
                .manhattanLength(), 2);

  PressCounter counter;
  main_->centralWidget()->installEventFilter(&counter);
  QTest::keyClick(main_->centralWidget(), Qt::Key_Down);
  // The splash is gone after one key press, and the counter shows that this same press also
  // reached the central widget.
  EXPECT_EQ(run_->Current(), nullptr);
  EXPECT_EQ(counter.keys, 1);
  // Never shown twice in a run.
  EXPECT_FALSE(run_->ShowSplashScreen(main_.get(), true));
}

TEST_F(Splash, MouseButtonPressRemovesItAndStillReachesItsTarget) {
  ASSERT_TRUE(run_->ShowSplashScreen(main_.get(), true));
  PressCounter counter;
  main_->centralWidget()->installEventFilter(&counter);
  QTest::mousePress(main_->centralWidget(), Qt::RightButton, {}, QPoint(20, 20));
  EXPECT_EQ(run_->Current(), nullptr);
  EXPECT_EQ(counter.buttons, 1);
  QTest::mouseRelease(main_->centralWidget(), Qt::RightButton, {}, QPoint(20, 20));
}

// Measures the time from showing the splash until Current() becomes null. A 50 ms poll watches for
// that, and a 6000 ms single shot ends the loop if it never happens, leaving goneAfter at -1. The
// window must last past 2000 ms, and the 4500 ms bound leaves room for the first idle moment after
// that.
TEST_F(Splash, GoesAtTheFirstIdleMomentAfterTwoSeconds) {
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(run_->ShowSplashScreen(main_.get(), true));
  // A QPointer turns null when the widget is destroyed, so the final check tells a deleted window
  // apart from one that was only detached from the run.
  QPointer<tv::CSplashWnd> splash = run_->Current();
  // A real event loop that blocks when idle, as the program's does.
  QEventLoop loop;
  QTimer poll;
  qint64 goneAfter = -1;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!run_->Current()) {
      goneAfter = clock.elapsed();
      loop.quit();
    }
  });
  poll.start(50);
  QTimer::singleShot(6000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_GE(goneAfter, 0) << "the splash never went";
  EXPECT_GE(goneAfter, 2000);
  EXPECT_LT(goneAfter, 4500);
  // Runs any deletions deferred to the event loop now, since they would not otherwise be processed
  // after loop.exec() returns.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());  // the window itself is destroyed
}

// A clock the test controls. A SplashRun built with &FakeTicks reads the time from g_fakeTicks
// instead of the system clock.
std::uint32_t g_fakeTicks = 0;
std::uint32_t FakeTicks() { return g_fakeTicks; }

TEST_F(Splash, IdleTimeIsAnUnsignedDifferenceThatSurvivesTheWrap) {
  run_ = std::make_unique<tv::SplashRun>(&FakeTicks);
  // 0xFFFFFC00 is 2^32 - 1024. At 0x3D0 (976) the unsigned difference is 976 + 1024 = 2000 ms,
  // which is not yet over. At 0x3D1 it is 2001 ms, so the splash goes.
  g_fakeTicks = 0xFFFFFC00u;  // 1024 ms before the counter wraps
  ASSERT_TRUE(run_->ShowSplashScreen(main_.get(), true));
  EXPECT_EQ(run_->SplashTime(), 0xFFFFFC00u);
  g_fakeTicks = 0x000003D0u;  // 2000 ms later, past the wrap: not over yet
  // OnIdle returns true while the splash stays and false once it has removed it.
  EXPECT_TRUE(run_->OnIdle());
  EXPECT_NE(run_->Current(), nullptr);
  g_fakeTicks = 0x000003D1u;  // 2001 ms
  EXPECT_FALSE(run_->OnIdle());
  EXPECT_EQ(run_->Current(), nullptr);

  // SplashTimeOver(start, now) is true only above 2000 ms. 2100 - 100 = 2000 gives false, and 2101
  // - 100 = 2001 gives true. From 0xFFFFFFFF, now = 2000 wraps to a difference of 2001.
  EXPECT_FALSE(tv::SplashTimeOver(100, 2100));
  EXPECT_TRUE(tv::SplashTimeOver(100, 2101));
  EXPECT_TRUE(tv::SplashTimeOver(0xFFFFFFFFu, 2000));   // 2001 ms across the wrap
  EXPECT_FALSE(tv::SplashTimeOver(0xFFFFFFFFu, 1999));  // 2000 ms
}

TEST_F(Splash, NotShownForAutomationOrWhenMinimised) {
  run_ = std::make_unique<tv::SplashRun>(&FakeTicks);
  g_fakeTicks = 777;
  // With false as the second argument the splash is not shown, but the start time is still
  // recorded from the clock.
  EXPECT_FALSE(run_->ShowSplashScreen(main_.get(), false));
  EXPECT_EQ(run_->Current(), nullptr);
  EXPECT_EQ(run_->SplashTime(), 777u);  // the time is taken all the same

  // A new run, so nothing recorded by the first one carries over.
  run_ = std::make_unique<tv::SplashRun>(&FakeTicks);  // the next run
  main_->setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(run_->ShowSplashScreen(main_.get(), true));
  EXPECT_EQ(run_->Current(), nullptr);
  // Restores the window state that the minimise changed.
  main_->setWindowState(Qt::WindowNoState);
}

TEST_F(Splash, ShowsTheVersionNoticeAndLegalWarning) {
  ASSERT_TRUE(run_->ShowSplashScreen(main_.get(), true));
  tv::CSplashWnd* splash = run_->Current();
  QSet<QString> texts;
  // Label texts are gathered into a set, so each expected line is checked without depending on the
  // label order.
  for (QLabel* label : splash->findChildren<QLabel*>()) texts.insert(label->text());
  EXPECT_TRUE(texts.contains(QStringLiteral("TVEdit32  Version 40.0")));
  EXPECT_TRUE(texts.contains(QString::fromLatin1(tv::str::kNoticeLine)));
  auto* legal = splash->findChild<QLabel*>(QStringLiteral("legal"));
  ASSERT_NE(legal, nullptr);
  // Five newlines means the legal warning runs to six lines.
  EXPECT_EQ(legal->text().count(QLatin1Char('\n')), 5);
  EXPECT_LT(std::strlen(tv::str::kNoticeLine), 80u);
}

// 72 = 2 px of frame + 64 px of icon (32 doubled) + 2 px of frame + 4 px of shadow, so the frame
// corners sit at 0 and w - 5 = 67.
TEST(BigIcon, DrawsTheIconTwiceItsSizeInAFrameWithAShadow) {
  App();
  QWidget parent;
  auto* icon = new tv::CBigIcon(&parent);
  icon->move(10, 10);
  icon->SizeToContent();
  EXPECT_EQ(icon->size(), QSize(72, 72));
  EXPECT_FALSE(icon->isEnabled());
  // Converting to RGB32 makes every pixel read back as an opaque qRgb value that compares directly
  // with black and the shadow grey.
  const QImage image = icon->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int w = image.width();
  const int h = image.height();
  ASSERT_EQ(w, 72);
  const QRgb black = qRgb(0, 0, 0);
  const QRgb shadow = qRgb(64, 64, 64);
  EXPECT_EQ(image.pixel(0, 0), black);
  EXPECT_EQ(image.pixel(w - 5, 0), black);
  EXPECT_EQ(image.pixel(0, h - 5), black);
  EXPECT_EQ(image.pixel(w - 5, h - 5), black);
  // The shadow: four pixels wide at the right and the bottom, offset by four.
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(image.pixel(w - d, h / 2), shadow);
    EXPECT_EQ(image.pixel(w / 2, h - d), shadow);
  }
  // The shadow starts four pixels down and four pixels in, so the top-right and bottom-left
  // corners of the right and bottom strips are not shadow.
  EXPECT_NE(image.pixel(w - 1, 2), shadow);
  EXPECT_NE(image.pixel(2, h - 1), shadow);
  // The icon fills (2, 2)-(w-6, h-6) at twice its size: every 2 x 2 block is one pixel.
  const QImage icon32 = tv::ProgramIconPixmap(32).toImage();
  int differing = 0;
  // Walks the 64 x 64 icon area in 2 x 2 steps. Each block must hold a single colour, which means
  // the icon was doubled without smoothing.
  for (int y = 0; y < 64; y += 2) {
    for (int x = 0; x < 64; x += 2) {
      const QRgb p = image.pixel(2 + x, 2 + y);
      if (image.pixel(3 + x, 2 + y) != p || image.pixel(2 + x, 3 + y) != p ||
          image.pixel(3 + x, 3 + y) != p)
        ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  // The white page of the icon is where the icon has it, doubled.
  EXPECT_EQ(QColor(icon32.pixel(16, 20)).rgb(), qRgb(255, 255, 255));
  // The white pixel at (16, 20) in the 32 px icon lands at (2 + 32, 2 + 40) = (34, 42) in the
  // doubled copy.
  EXPECT_EQ(image.pixel(2 + 2 * 16, 2 + 2 * 20), qRgb(255, 255, 255));
}

TEST(ProgramIcon, IsCrispAtTheSmallSizes) {
  App();
  // Every pixel at 16, 32 and 48 is one of the icon's own colours (or clear): no blur.
  const QSet<QRgb> palette = {qRgb(0x2b, 0x3a, 0x55), qRgb(0xc9, 0xd6, 0xe8), qRgb(0x1f, 0x2b, 0x40),
                              qRgb(0xff, 0xff, 0xff), qRgb(0x2f, 0x6f, 0xb3), qRgb(0x5d, 0x6b, 0x82),
                              qRgb(0xe0, 0x7a, 0x1f)};
  // Any smoothing would leave blended colours or partial alpha. Each pixel must be fully clear, or
  // fully opaque and one of the palette colours. More than half of the pixels must be opaque, so
  // an almost empty image does not pass.
  for (int side : {16, 32, 48}) {
    const QImage image = tv::ProgramIconPixmap(side).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(side, side));
    int opaque = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const QRgb p = image.pixel(x, y);
        if (qAlpha(p) == 0) continue;
        ++opaque;
        EXPECT_EQ(qAlpha(p), 255) << side << " " << x << "," << y;
        EXPECT_TRUE(palette.contains(qRgb(qRed(p), qGreen(p), qBlue(p)))) << side << " " << x << "," << y;
      }
    }
    EXPECT_GT(opaque, side * side / 2);
  }
  EXPECT_FALSE(tv::ProgramIcon().pixmap(32, 32).isNull());
}

TEST(AboutBox, ShowsTheVersionAndNoticeAndTheCreditsOnThePicture) {
  App();
  tv::CAboutBox box;
  EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(box.VersionLabel()->text(), QStringLiteral("TVEdit32  Version 40.0"));
  EXPECT_EQ(box.NoticeLabel()->text(), QString::fromLatin1(tv::str::kNoticeLine));
  EXPECT_EQ(box.PictureButton()->iconSize(), QSize(32, 32));
  QString shown;
  QString caption;
  // The credits box is modal, so click() does not return until it closes. The zero-time single
  // shot fires inside that modal loop, records the text and title, and accepts the box. If no
  // message box is active, both strings stay empty and the checks fail.
  QTimer::singleShot(0, [&] {
    auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!message) return;
    shown = message->text();
    caption = message->windowTitle();
    message->accept();
  });
  box.show();
  box.PictureButton()->click();
  EXPECT_EQ(shown, QString::fromLatin1(tv::str::kCreditsLine));
  EXPECT_EQ(caption, QStringLiteral("TVEdit32"));
}

class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  // Closes the help window so that every test starts without one.
  void TearDown() override { tv::CloseHTMLHelp(); }
  static int ScrollAfter(int topic) {
    tv::ShowHelp(topic);
    // Lets the jump to the topic's anchor take effect before the scroll position is read.
    QCoreApplication::processEvents();
    return tv::CurrentHelpWindow()->Browser()->verticalScrollBar()->value();
  }
};

TEST_F(HelpWindowTest, ShowsTheProgramsOwnPageWhenTheSuiteHasNoHelp) {
  // With no suite folder given, InitHelp returns only the relative help path.
  EXPECT_EQ(tv::InitHelp(0, ""), tv::kHelpRelativePath);
  tv::ShowHelp(tv::kHelpTopicContents);
  tv::HelpWindow* window = tv::CurrentHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->ShowsOwnPage());
  // Without any suite there is no suite help to miss: no notice above the page.
  EXPECT_FALSE(window->NoticeLine()->isVisibleTo(window));
  EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("Command-line options")));
  EXPECT_EQ(window->CurrentSource(), QStringLiteral("qrc:/tvshell/help.html#0"));

  // Each topic has its anchor, further down the page.
  window->resize(600, 400);
  const int top = ScrollAfter(tv::kHelpTopicContents);
  const int overview = ScrollAfter(tv::kHelpTopicOverview);
  const int support = ScrollAfter(tv::kHelpTopicTechnicalSupport);
  EXPECT_LE(top, 30);  // the first anchor, at the top of the page
  EXPECT_GT(overview, top);
  EXPECT_GT(support, overview);
  EXPECT_TRUE(window->CurrentSource().endsWith(QStringLiteral("#98434")));
}

TEST_F(HelpWindowTest, ShowsTheSuitesHelpFileWhenItExists) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + QStringLiteral("/help dir");
  // The folder name contains a space. The page puts 200 paragraphs on each side of the second
  // anchor, so that anchor lies well below the first screen.
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Subsystems/TVEDIT32")));
  QFile page(folder + QStringLiteral("/") + QString::fromLatin1(tv::kHelpRelativePath));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  QByteArray html = "<html><body><a name=\"0\"></a><h1>Suite help</h1>";
  for (int i = 0; i < 200; ++i) html += "<p>line</p>";
  html += "<a name=\"98435\"></a><h2>Suite overview</h2>";
  for (int i = 0; i < 200; ++i) html += "<p>line</p>";
  html += "</body></html>";
  page.write(html);
  page.close();

  const std::string path = tv::HelpFilePathForFolder(folder.toStdString());
  tv::InitHTMLHelp(path);
  tv::DisplayHTMLHelp(tv::HelpTopicLocator(path, tv::kHelpTopicOverview));
  tv::HelpWindow* window = tv::CurrentHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->ShowsOwnPage());
  EXPECT_FALSE(window->NoticeLine()->isVisibleTo(window));
  EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("Suite help")));
  QCoreApplication::processEvents();
  // A scroll value above zero shows the view jumped down to the overview anchor rather than
  // staying at the top.
  EXPECT_GT(window->Browser()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(window->CurrentSource().endsWith(QStringLiteral("#98435")));
}

TEST_F(HelpWindowTest, NamesTheMissingSuiteHelpFile) {
  const std::string path = "/nonexistent/suite/" + std::string(tv::kHelpRelativePath);
  tv::InitHTMLHelp(path);
  // When the suite file is missing, the window falls back to the program's own page and shows a
  // notice line that names the path it looked for.
  tv::DisplayHTMLHelp(tv::HelpTopicLocator(path, 0));
  tv::HelpWindow* window = tv::CurrentHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->ShowsOwnPage());
  EXPECT_TRUE(window->NoticeLine()->isVisibleTo(window));
  EXPECT_TRUE(window->NoticeLine()->text().contains(QString::fromStdString(path)));
}

// Screenshots for a person to look at (run under Xvfb with TV_SHOT_DIR set).
TEST(Screenshots, AboutSplashAndHelp) {
  const QString dir = qEnvironmentVariable("TV_SHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "TV_SHOT_DIR not set";
  App();
  // Waits 400 ms so pending painting is done, then grabs the whole primary screen, since window id
  // 0 is the root window.
  auto screenShot = [&](const QString& name) {
    QTest::qWait(400);
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/") + name);
  };
  tv::ProgramIconPixmap(16).save(dir + QStringLiteral("/icon16.png"));
  tv::ProgramIconPixmap(32).save(dir + QStringLiteral("/icon32.png"));
  tv::ProgramIconPixmap(48).save(dir + QStringLiteral("/icon48.png"));

  QMainWindow main;
  main.setWindowTitle(QStringLiteral("TVEdit32"));
  main.setWindowIcon(tv::ProgramIcon());
  main.setCentralWidget(new QWidget);
  main.setGeometry(60, 40, 1000, 720);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  tv::SplashRun splashRun;
  ASSERT_TRUE(splashRun.ShowSplashScreen(&main, true));
  // Gives the splash time to paint. The grab is guarded because the splash may already be gone by
  // then.
  QTest::qWait(300);
  if (splashRun.Current()) splashRun.Current()->grab().save(dir + QStringLiteral("/splash-window.png"));
  screenShot(QStringLiteral("splash.png"));
  // Removes the splash before the About box is shown, so it does not appear in the later shots.
  splashRun.HideSplashScreen();

  // Shown without exec(), so the test carries on while the box is open and can grab it.
  tv::CAboutBox box(&main);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  box.grab().save(dir + QStringLiteral("/about-window.png"));
  screenShot(QStringLiteral("about.png"));
  box.close();

  // Uses the program's own help page, as no suite folder is given.
  tv::InitHelp(0, "");
  tv::ShowHelp(tv::kHelpTopicOverview);
  tv::CurrentHelpWindow()->move(100, 60);
  screenShot(QStringLiteral("help.png"));
  tv::CurrentHelpWindow()->grab().save(dir + QStringLiteral("/help-window.png"));
  tv::CloseHTMLHelp();
}

}  // namespace
