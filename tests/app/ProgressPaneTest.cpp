// The status bar's progress pane: a long operation shows its text, a bar and
// the percentage once it has run for half a second, and Esc in the main
// window cancels it (a dialog's own Esc stays the dialog's).
#include "AppFixture.h"

#include "app/ProgressPane.h"
#include "progress/ProgressTask.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QMdiArea>
#include <QStatusBar>
#include <QtTest/QTest>

using namespace tvtest;

TEST_F(AppTest, ProgressShowsAfterHalfASecondAndEscInTheMainWindowCancelsIt) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  auto* pane = Frame()->statusBar()->findChild<tv::ProgressPane*>();
  ASSERT_NE(pane, nullptr);

  QElapsedTimer sinceStart;
  sinceStart.start();
  tv::ProgressTask task(QStringLiteral("Opening big.srp..."), 200, tv::ProgressTask::Kind::Background);
  int cancelled = 0;
  QObject::connect(&task, &tv::ProgressTask::cancelled, [&] { ++cancelled; });
  task.Step(50);
  EXPECT_TRUE(pane->ShownText().isEmpty()) << "nothing shows in the first half second";

  // Esc before the bar shows is the window's own key, not a cancel.
  QKeyEvent early(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Frame()->MdiArea(), &early);
  EXPECT_EQ(cancelled, 0);

  // The pane shows the task by itself once its half second is up (no step
  // needed), and not before.
  while (pane->ShownText().isEmpty() && sinceStart.elapsed() < 10000) QTest::qWait(10);
  EXPECT_GE(sinceStart.elapsed(), tv::ProgressTask::kShowAfterMs);
  task.Step(100);
  EXPECT_EQ(pane->ShownText(), "Opening big.srp... (Esc cancels)");
  EXPECT_EQ(pane->ShownPercent(), 50);

  // Esc in another window (a modeless dialog) leaves the task alone.
  QWidget other;
  other.show();
  QKeyEvent elsewhere(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&other, &elsewhere);
  EXPECT_EQ(cancelled, 0);

  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Frame()->MdiArea(), &esc);
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(task.IsCancelled());
  EXPECT_FALSE(task.Step(120));
}

// A message box that comes up while blocking work runs (a failure it reports)
// answers Return and closes: the box's own close reaches it from the window
// system, and the board must not eat it. A dialog the work was started from
// stays held off.
TEST_F(AppTest, AMessageBoxOverBlockingWorkAnswersAndCloses) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  QDialog under(Frame());
  auto* field = new QLineEdit(&under);
  under.setModal(true);
  under.show();
  QTRY_COMPARE(QGuiApplication::modalWindow(), under.windowHandle());
  tv::ProgressTask task(QStringLiteral("Saving big.txt..."), 100);
  ASSERT_TRUE(tv::ProgressTask::Board()->BlockingRunning());

  QMessageBox box(QMessageBox::Warning, QStringLiteral("TVEdit32"), QStringLiteral("Unable to save big.txt."),
                  QMessageBox::Ok, Frame());
  bool stuck = false;
  QTimer::singleShot(100, &box, [&] {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Return);
  });
  QTimer::singleShot(3000, &box, [&] {
    stuck = box.isVisible();
    box.hide();  // lets exec() return so that the test fails rather than hangs
  });
  EXPECT_EQ(box.exec(), QMessageBox::Ok);
  EXPECT_FALSE(stuck) << "Return did not close the box";
  EXPECT_FALSE(task.IsCancelled()) << "Return in the box is not the work's";

  // The dialog the work runs under is held off again.
  QTest::keyClicks(field, QStringLiteral("x"));
  EXPECT_TRUE(field->text().isEmpty());
}
