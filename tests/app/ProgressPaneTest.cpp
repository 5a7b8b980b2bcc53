// The status bar's progress pane: a long operation shows its text, a bar and
// the percentage once it has run for half a second, and Esc in the main
// window cancels it (a dialog's own Esc stays the dialog's).
#include "AppFixture.h"

#include "app/ProgressPane.h"
#include "progress/ProgressTask.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QStatusBar>
#include <QtTest/QTest>

using namespace tvtest;

TEST_F(AppTest, ProgressShowsAfterHalfASecondAndEscInTheMainWindowCancelsIt) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  auto* pane = Frame()->statusBar()->findChild<tv::ProgressPane*>();
  ASSERT_NE(pane, nullptr);

  tv::ProgressTask task(QStringLiteral("Opening big.srp..."), 200, tv::ProgressTask::Kind::Background);
  int cancelled = 0;
  QObject::connect(&task, &tv::ProgressTask::cancelled, [&] { ++cancelled; });
  task.Step(50);
  EXPECT_TRUE(pane->ShownText().isEmpty()) << "nothing shows in the first half second";

  // Esc before the bar shows is the window's own key, not a cancel.
  QKeyEvent early(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Frame()->MdiArea(), &early);
  EXPECT_EQ(cancelled, 0);

  QTest::qWait(tv::ProgressTask::kShowAfterMs + 150);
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
