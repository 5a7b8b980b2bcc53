// Document windows in the main frame: a failed open that leaves nothing
// behind, activation when windows close or are minimised, Cascade, the main
// title, the Window list and the folder of the File Open dialog.
#include "AppFixture.h"

#include "app/OpenDialog.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QStyle>

using namespace tvtest;

namespace {

// Meant only for a document whose open succeeded: a failed open returns null, and front() needs at
// least one frame.
QMdiSubWindow* FrameOf(tv::Document* doc) { return doc->GetFrames().front(); }

// Closed windows are destroyed through deferred deletion, which processEvents alone does not run,
// so the second call is what actually removes them before the next check.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// A document whose open fails after its window became the active one, as
// it does while the failure's message box runs its event loop on a screen.
class FailingDoc : public TestDoc {
 public:
  // Each frame is shown and made the active one in its area, and events are pumped so the
  // activation changes are delivered while the document still exists. Only then does returning
  // false make the open fail.
  bool OnOpenDocument(const QString&) override {
    for (tv::ChildFrame* f : GetFrames()) {
      f->show();
      f->mdiArea()->setActiveSubWindow(f);
    }
    QCoreApplication::processEvents();
    return false;
  }
};

// The crash came one run in a few: the window of the failed open went while
// the area still told it about activation changes.
TEST_F(AppTest, FailedOpensOfAnActivatedWindowLeaveNothingBehind) {
  // The test classes are copied and only the report document factory is replaced, so each .srp
  // open below builds a FailingDoc.
  tv::CTheApp::TemplateClasses classes = TestClasses();
  classes.reportDocument = [] { return static_cast<tv::Document*>(new FailingDoc); };
  tv::CTheApp::SetTemplateClasses(classes);
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  // Sixteen attempts are made because the fault showed only now and then. Settling after each one
  // destroys the failed window before the next open.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(a.OpenDocumentFile(MakeFile(QStringLiteral("fails%1.srp").arg(i))), nullptr);
    Settle();
  }
  // Once everything has failed, no sub-window is left, nothing is active, and the main title
  // carries no document name.
  EXPECT_TRUE(Frame()->MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(Frame()->ActiveChild(), nullptr);
  EXPECT_EQ(Frame()->windowTitle(), "TVEdit32");
}

TEST_F(AppTest, FailedOpensBesideAnOpenWindowLeaveItActive) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  tv::Document* doc = a.OpenDocumentFile(MakeFile("kept.srp"));
  // The gone files are never created, so each open fails on a missing file while the kept window
  // must stay the active one.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(a.OpenDocumentFile(files.filePath(QStringLiteral("gone%1.srp").arg(i))), nullptr);
    Settle();
  }
  EXPECT_EQ(Frame()->MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(Frame()->ActiveChild(), FrameOf(doc));
}

// The whole program, as a user starts it with a report that cannot be opened.
TEST_F(AppTest, FailedCommandLineOpenEndsWithOneEveryTime) {
  // Two kinds of failure alternate with the run's parity. Even runs pass the missing file and odd
  // runs pass the unparsable one, so run 0 uses missing and run 1 uses unsplittable.
  const QString unsplittable = MakeFile("garbage.prp", "no contents a parser could cut\r\n");
  const QString missing = files.filePath("nope.srp");
  QStringList failures;
  for (int run = 0; run < 8; ++run) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TVEDIT32_MESSAGE_LOG", "-");
    // The offscreen platform lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(TVEDIT32_EXE, {run % 2 ? unsplittable : missing});
    // A run that has not finished after 60 seconds aborts the whole test instead of hanging it.
    ASSERT_TRUE(p.waitForFinished(60000)) << "run " << run;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // One message, the open's own, then the end.
    const qsizetype told = err.count(QRegularExpression(QStringLiteral("^TVEdit32: "), QRegularExpression::MultilineOption));
    // Failures are collected rather than asserted, so all eight runs are reported. A run fails on
    // a crash, on an exit code other than 1, on anything but exactly one message, or on the
    // generic initialisation error.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 1 || told != 1 ||
        err.contains("Unknown Initialization Error."))
      failures << QStringLiteral("run %1: status %2 code %3\n%4").arg(run).arg(p.exitStatus()).arg(p.exitCode()).arg(err);
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

TEST_F(AppTest, ClosingOrMinimisingGoesBackToThePreviouslyActiveWindow) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  a.SetOpenChildMaximized(0);
  QMdiSubWindow* w1 = FrameOf(a.OpenDocumentFile(MakeFile("1.srp")));
  QMdiSubWindow* w2 = FrameOf(a.OpenDocumentFile(MakeFile("2.srp")));
  QMdiSubWindow* w3 = FrameOf(a.OpenDocumentFile(MakeFile("3.srp")));
  QMdiArea* area = Frame()->MdiArea();
  area->setActiveSubWindow(w1);
  area->setActiveSubWindow(w3);  // used last: 3, before it 1, then 2
  w3->close();
  Settle();
  EXPECT_EQ(area->activeSubWindow(), w1) << "not the first-opened window";

  // With w1 minimised, w2 is the only window still in its normal state, so it should become
  // active.
  w1->showMinimized();
  Settle();
  EXPECT_EQ(area->activeSubWindow(), w2) << "a minimised window does not stay active";
  w2->showMinimized();
  Settle();
  EXPECT_EQ(area->activeSubWindow(), nullptr) << "nothing left to activate";
}

TEST_F(AppTest, CascadeKeepsWindowsUsableWithEveryTitleBarInSight) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  // Windows open maximised here, so Cascade also has to restore them, which the isMaximized check
  // below confirms.
  a.SetOpenChildMaximized(1);
  std::vector<QMdiSubWindow*> windows;
  for (int i = 1; i <= 3; ++i) windows.push_back(FrameOf(a.OpenDocumentFile(MakeFile(QStringLiteral("c%1.srp").arg(i)))));
  // The active window is remembered so the last check can show that Cascade leaves it unchanged.
  QMdiSubWindow* active = Frame()->ActiveChild();
  a.RunCommand(tv::cmd::kWindowCascade);
  Settle();
  const QSize area = Frame()->MdiArea()->viewport()->size();
  // The title bar height comes from the window's own style and is the smallest vertical step that
  // keeps each title bar visible.
  const int titleBar = windows[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows[0]);
  std::vector<int> tops;
  for (QMdiSubWindow* w : windows) {
    EXPECT_FALSE(w->isMaximized());
    // The minus one allows for integer rounding: a viewport 800 pixels wide gives 800*3/4-1 = 599.
    EXPECT_GE(w->width(), area.width() * 3 / 4 - 1);
    EXPECT_GE(w->height(), area.height() * 3 / 4 - 1);
    tops.push_back(w->y());
  }
  // The tops are sorted so that neighbouring differences are the gaps, whatever order the windows
  // are listed in.
  std::sort(tops.begin(), tops.end());
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_GE(tops[i] - tops[i - 1], titleBar) << "title bars uncovered";
  EXPECT_EQ(Frame()->ActiveChild(), active);
}

TEST_F(AppTest, MaximisedWindowNamesItsDocumentOnceInTheMainTitle) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  a.SetOpenChildMaximized(0);
  tv::Document* doc = a.OpenDocumentFile(MakeFile("x.ccp"));
  Frame()->UpdateCommandUI();
  EXPECT_EQ(Frame()->windowTitle(), "TVEdit32 - x.ccp");
  FrameOf(doc)->showMaximized();
  // Several rounds of settling and updating give any follow-up title change time to land. The
  // check then requires the name to appear once, not an exact title.
  for (int i = 0; i < 3; ++i) {
    Settle();
    Frame()->UpdateCommandUI();
  }
  EXPECT_EQ(Frame()->windowTitle().count("x.ccp"), 1) << Frame()->windowTitle().toStdString();
}

TEST_F(AppTest, WindowListMarksOnlyTheActiveWindow) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  a.OpenDocumentFile(MakeFile("w1.srp"));
  tv::Document* second = a.OpenDocumentFile(MakeFile("w2.srp"));
  Frame()->UpdateCommandUI();
  QMenu* windowMenu = nullptr;
  // The menu is matched by its text including the mnemonic ampersand.
  for (QAction* m : Frame()->menuBar()->actions())
    if (m->text() == "&Window") windowMenu = m->menu();
  ASSERT_TRUE(windowMenu);
  // Emitting aboutToShow fills in the window list the way opening the menu does.
  emit windowMenu->aboutToShow();
  int entries = 0;
  for (QAction* act : windowMenu->actions()) {
    if (!act->property("windowListEntry").toBool() || act->isSeparator()) continue;
    ++entries;
    // The second window opened is the active one, and its entry is recognised by ending with its
    // document's title.
    const bool isActive = act->text().endsWith(second->GetTitle());
    EXPECT_EQ(act->isCheckable(), isActive) << act->text().toStdString();
    EXPECT_EQ(act->isChecked(), isActive) << act->text().toStdString();
  }
  EXPECT_EQ(entries, 2);
}

// The folder File > Open shows first (the dialog is cancelled).
static QString FolderTheNextOpenStartsIn(tv::CTheApp& app) {
  QString startedIn;
  TestPrompts prompts;
  // The handler records the starting folder and cancels, so nothing gets opened.
  prompts.openFile = [&](QFileDialog& dlg) {
    startedIn = dlg.directory().absolutePath();
    return int(QDialog::Rejected);
  };
  // SetPrompts returns the prompts it replaced, and they are put back so later commands see them
  // again.
  tv::Prompts* installed = app.SetPrompts(&prompts);
  app.RunCommand(tv::cmd::kFileOpen);
  app.SetPrompts(installed);
  return startedIn;
}

TEST_F(AppTest, OpenDialogStartsInTheFolderUsedLastEvenInTheNextRun) {
  const QString chosen = MakeFile("sub/folder/r.srp");
  QString startedIn;
  prompts.openFile = [&](QFileDialog& dlg) {
    startedIn = dlg.directory().absolutePath();
    dlg.setDirectory(QFileInfo(chosen).absolutePath());
    dlg.selectFile(chosen);
    return int(QDialog::Accepted);
  };
  Start();
  ASSERT_TRUE(app->InitInstance());
  app->RunCommand(tv::cmd::kFileOpen);
  // The first instance is shut down and destroyed, so the folder the second one starts in must
  // have survived the restart.
  app->ExitInstance();
  app.reset();

  Start();
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(FolderTheNextOpenStartsIn(*app), QFileInfo(chosen).absolutePath());
}

TEST_F(AppTest, OpenDialogRemembersTheFolderOfAFileTypedWithItsPath) {
  // Typing a full path opens the file without moving the dialog: the next
  // Open must still start where that file is.
  const QString chosen = MakeFile("typed/elsewhere/r.srp");
  Start();
  ASSERT_TRUE(app->InitInstance());
  prompts.openFile = [&](QFileDialog& dlg) {
    // Moving the dialog to the root leaves the typed full path as the only clue to the file's
    // folder.
    dlg.setDirectory(QDir::rootPath());
    // If no line edit with this object name exists, nothing is typed and the final check fails.
    if (auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(chosen);
    return int(QDialog::Accepted);
  };
  app->RunCommand(tv::cmd::kFileOpen);
  EXPECT_EQ(FolderTheNextOpenStartsIn(*app), QFileInfo(chosen).absolutePath());
}
