// Start-up, documents, routing, the main frame's panes, clock and placement.
#include "AppFixture.h"

#include "app/OpenDialog.h"
#include "app/ToolIcons.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "core/RunRequests.h"
#include "project/ProjectDoc.h"
#include "richedit/buffer/TextBuffer.h"
#include "docview/DocTemplate.h"
#include "docview/FilePath.h"
#include "docview/SendMail.h"
#include "richedit/view/FindReplaceDialog.h"
#include "richedit/view/TextView.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

using namespace tvtest;

namespace {

// Reads a profile entry as a QString with an empty default, so an absent entry compares equal to
// "".
QString ProfileString(const char* section, const char* entry) {
  return QString::fromStdString(tv::GetProfileString(section, entry, ""));
}

}  // namespace

TEST_F(AppTest, StartWithoutPathShowsMainWindowWithNoDocument) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  EXPECT_TRUE(Frame()->isVisible());
  EXPECT_TRUE(Docs().empty());
  // 33 is the menu expected with no document open. The report tests below expect their template's
  // id instead, and closing the last window brings 33 back.
  EXPECT_EQ(Frame()->CurrentMenuId(), 33);
  EXPECT_EQ(Frame()->windowTitle(), "TVEdit32");
  EXPECT_EQ(a.GetProductFilter(), 0);
  EXPECT_TRUE(messages.empty());
  // No document: the OVR pane is empty, the line display a blank, the idle prompt shows.
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneOvr), "");
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneLine), " ");
  EXPECT_EQ(Frame()->MessageText(), "For Help, press F1");
}

// A command's icon is made on the first request; the menus, the toolbar and a
// later main window get that same icon.
TEST_F(AppTest, EachCommandIconIsMadeOnceAndShared) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  const QIcon shown = Frame()->ActionFor(tv::cmd::kFileNew)->icon();
  ASSERT_FALSE(shown.isNull());
  // Equal cache keys show that the icons are the same cached icon, not merely equal pixels. The
  // frame's action and a later CommandIcon call share that one icon.
  EXPECT_EQ(tv::CommandIcon(tv::cmd::kFileNew).cacheKey(), shown.cacheKey());
  EXPECT_EQ(tv::CommandIcon(tv::cmd::kFileNew).cacheKey(), tv::CommandIcon(tv::cmd::kFileNew).cacheKey());
  // A different command gives a different key, so the equality above does not come from every icon
  // sharing one key.
  EXPECT_NE(tv::CommandIcon(tv::cmd::kFileOpen).cacheKey(), shown.cacheKey());
  EXPECT_TRUE(tv::CommandIcon(tv::cmd::kAppExit).isNull());  // a command without an icon
}

// An icon is drawn when a picture of it is asked for, at the size asked (in
// device pixels), greyed when disabled, and once for each size and state.
TEST_F(AppTest, CommandIconIsDrawnAtTheSizeAndStateAsked) {
  Start();
  const QIcon icon = tv::CommandIcon(tv::cmd::kViewContents);  // no theme name: always our drawing
  // Returns the largest alpha among all pixels. 255 means at least one pixel is fully opaque; a
  // small value means everything is drawn faint.
  const auto maxAlpha = [](const QPixmap& pm) {
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
    return most;
  };
  const QPixmap normal = icon.pixmap(QSize(20, 20), 1.0);
  EXPECT_EQ(normal.size(), QSize(20, 20));
  EXPECT_EQ(maxAlpha(normal), 255);
  // At ratio 2.0 the pixmap holds 40×40 device pixels and keeps 2.0 as its ratio, so it still
  // covers 20×20 logical pixels.
  const QPixmap sharp = icon.pixmap(QSize(20, 20), 2.0);
  EXPECT_EQ(sharp.size(), QSize(40, 40));
  EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
  EXPECT_EQ(maxAlpha(sharp), 255);
  // The disabled state must still draw something, with alpha above 0, but no pixel may reach 100
  // of 255.
  const QPixmap greyed = icon.pixmap(QSize(20, 20), 1.0, QIcon::Disabled);
  EXPECT_EQ(greyed.size(), QSize(20, 20));
  EXPECT_GT(maxAlpha(greyed), 0);
  EXPECT_LT(maxAlpha(greyed), 100);
  // A second request for the same size and state returns the cached pixmap, as the equal cache key
  // shows.
  EXPECT_EQ(icon.pixmap(QSize(20, 20), 1.0).cacheKey(), normal.cacheKey());
}

TEST_F(AppTest, StartWithPathOpensTheReportInItsTemplate) {
  const QString path = MakeFile("scan.SRP");
  // The option comes before the path. Only the path decides which template opens the document.
  auto& a = Start({"-A1", path.toStdString()});
  ASSERT_TRUE(a.InitInstance());
  ASSERT_EQ(Docs().size(), 1u);
  tv::Document* doc = Docs()[0];
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_EQ(doc->GetDocTemplate()->GetResourceId(), 3);  // upper-case extension still a scan report
  EXPECT_EQ(Frame()->CurrentMenuId(), 3);
  EXPECT_EQ(Frame()->windowTitle(), "TVEdit32 - scan.SRP");
  // With a document open the OVR pane shows the insert mode, which starts as INS.
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneOvr), "INS");
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneLine), "Ln 1 of 1");  // the frame keeps the view's text
  EXPECT_EQ(a.GetProductFilter(), 0);  // whatever A1 said
  // A start-up open puts its path first in the profile's recent-file list.
  EXPECT_EQ(ProfileString("Recent File List", "File1"), path);
}

// A start-up open that fails ends the start-up with its own message alone:
// "Unknown Initialization Error." would say nothing more.
TEST_F(AppTest, MissingPathEndsStartUpWithOneMessage) {
  // The path is never created, so the open fails inside InitInstance.
  auto& a = Start({files.filePath("absent.srp").toStdString()});
  EXPECT_FALSE(a.InitInstance());
  ASSERT_EQ(messages.size(), 1u);
  // Only the start of the text is checked, so the rest of the message may name the path.
  EXPECT_TRUE(messages[0].text.startsWith("Failed to open document."));
  EXPECT_EQ(messages[0].caption, "TVEdit32");
  EXPECT_TRUE(Docs().empty());
}

TEST_F(AppTest, UsageBoxEndsTheProcessWithCodeZero) {
  // Runs the real executable in a child process, because the usage box ends its process and would
  // otherwise end this test run too.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With this value set to "-", the test expects the message box's caption and text on standard
  // error instead of a shown box. The offscreen platform lets the program run without a display.
  env.insert("TVEDIT32_MESSAGE_LOG", "-");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(TVEDIT32_EXE, {"-?", "never-looked-at.srp"});
  // 20 seconds bounds a hang, so a stuck child fails the test instead of blocking it.
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(err.contains("TVEdit32: TVEdit32 Command Line Usage: \n\n\t-?   \t  Display usage\n")) << err.toStdString();
}

TEST_F(AppTest, TemplatesComeInOrderAndPathsFindThemByExtension) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  auto* dm = a.GetDocManager();
  std::vector<int> ids;
  for (auto* t : dm->GetTemplates()) ids.push_back(t->GetResourceId());
  // The ids are compared as a sequence, so the order of the templates matters as well as their
  // set.
  EXPECT_EQ(ids, (std::vector<int>{8, 9, 3, 4, 5, 6, 1}));
  // Extension matching ignores case, as in a.CCP and a.Irp. A name with an unknown extension, with
  // none, or with a report extension followed by another (a.srp.bak) goes to template 8.
  const struct {
    const char* path;
    int id;
  } cases[] = {{"a.cci", 8}, {"a.CCP", 9}, {"a.srp", 3}, {"a.Irp", 4}, {"a.prp", 5},
               {"a.drp", 6}, {"a.txt", 1}, {"a.rtf", 8}, {"noext", 8}, {"a.srp.bak", 8}};
  for (const auto& c : cases) EXPECT_EQ(dm->TemplateForPath(c.path)->GetResourceId(), c.id) << c.path;
}

TEST_F(AppTest, FileNewMakesAnUntitledTextDocument) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  // File New uses template 1, the one .txt paths map to, and names its first untitled document
  // Untitled1.
  ASSERT_TRUE(a.RunCommand(tv::cmd::kFileNew));
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Docs()[0]->GetDocTemplate()->GetResourceId(), 1);
  EXPECT_EQ(Docs()[0]->GetTitle(), "Untitled1");
  EXPECT_EQ(Frame()->windowTitle(), "TVEdit32 - Untitled1");
}

TEST_F(AppTest, SameFileTwiceBringsTheOpenWindowToTheFront) {
  const QString first = MakeFile("one.srp");
  const QString second = MakeFile("two.irp");
  // A symbolic link to the first report gives one more spelling of the same file.
  QFile::link(first, files.filePath("alias.srp"));
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  tv::Document* doc1 = a.OpenDocumentFile(first);
  tv::Document* doc2 = a.OpenDocumentFile(second);
  ASSERT_TRUE(doc1 && doc2);
  // The frame of the document opened last is the active one.
  EXPECT_EQ(Frame()->ActiveChild(), doc2->GetFrames()[0]);
  // Another spelling of the same file (a link, "./", "..") finds the open document.
  for (const QString& spelling : {first, files.filePath("alias.srp"), files.path() + "/./x/../one.srp"}) {
    EXPECT_EQ(a.OpenDocumentFile(spelling), doc1) << spelling.toStdString();
    EXPECT_EQ(Frame()->ActiveChild(), doc1->GetFrames()[0]);
    // Opening the second report at the end of each round makes it active again, so the next
    // spelling's activation of doc1 is a real change.
    a.OpenDocumentFile(second);
  }
  EXPECT_EQ(Docs().size(), 2u);
  // The first document was read only once: finding it again under another spelling does not reload
  // it.
  EXPECT_EQ(static_cast<TestDoc*>(doc1)->opens, 1);
}

TEST_F(AppTest, CommandsGoToTheViewFirstThenDocumentFrameMainFrameApp) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  tv::Document* doc = a.OpenDocumentFile(MakeFile("r.srp"));
  ASSERT_TRUE(doc);
  auto* view = dynamic_cast<TestView*>(doc->GetFirstView());
  auto* frame = dynamic_cast<TestFrame*>(doc->GetFrames()[0]);
  ASSERT_TRUE(view && frame);

  EXPECT_TRUE(a.RunCommand(tv::cmd::kEditCopy));   // view and frame both handle it
  EXPECT_TRUE(a.RunCommand(tv::cmd::kWordWrap));   // only the frame handles it
  EXPECT_EQ(view->ran, (std::vector<std::string>{"view copy"}));
  EXPECT_EQ(frame->ran, (std::vector<std::string>{"frame wrap"}));

  // Update asks the routing chain for the command's state without running it. The view's update
  // handler enables and checks Bold.
  const tv::CmdUI bold = a.Router().Update(tv::cmd::kCharBold);
  EXPECT_TRUE(bold.enabled);
  EXPECT_TRUE(bold.checked);
  // Commands whose handlers are not built stay in the menus and toolbar, greyed;
  // Contents belongs to project frames only.
  for (int id : {tv::cmd::kFilePrint, tv::cmd::kFilePrintPreview, tv::cmd::kFilePageSetup,
                 tv::cmd::kViewContents}) {
    EXPECT_FALSE(a.Router().Update(id).enabled) << id;
    EXPECT_FALSE(a.RunCommand(id)) << id;
    // Refreshing the frame's command state copies the router's answers to the menu and toolbar
    // actions. Without the refresh the action states would not be checked.
    Frame()->UpdateCommandUI();
    ASSERT_NE(Frame()->ActionFor(id), nullptr) << id;
    EXPECT_FALSE(Frame()->ActionFor(id)->isEnabled()) << id;
  }
  // Commands handled higher in the chain stay enabled while a document is open, so the commands
  // greyed above are not the result of everything being greyed.
  EXPECT_TRUE(a.Router().Update(tv::cmd::kFileNew).enabled);
  EXPECT_TRUE(a.Router().Update(tv::cmd::kWindowCascade).enabled);
}

TEST_F(AppTest, InsertToggleShowsInPaneAndFollowsTheActiveWindowLineDisplay) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  tv::Document* d1 = a.OpenDocumentFile(MakeFile("a.srp"));
  // Each test view reports its own lineText, so switching the active window must change the line
  // pane.
  static_cast<TestView*>(d1->GetFirstView())->lineText = "Ln 5 of 9";
  tv::Document* d2 = a.OpenDocumentFile(MakeFile("b.srp"));
  static_cast<TestView*>(d2->GetFirstView())->lineText = "Ln 2 of 3";
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneOvr), "INS");
  // Insert mode is a single setting shown in the OVR pane. It is flipped twice here to come back
  // to INS.
  a.RunCommand(tv::cmd::kToggleInsert);
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneOvr), "OVR");
  a.RunCommand(tv::cmd::kToggleInsert);
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneOvr), "INS");
  Frame()->MdiArea()->setActiveSubWindow(d1->GetFrames()[0]);
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneLine), "Ln 5 of 9");
  Frame()->MdiArea()->setActiveSubWindow(d2->GetFrames()[0]);
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneLine), "Ln 2 of 3");
  // Closing the last window: no document, the pane is blank and the menu is 33 again.
  for (auto* d : Docs()) d->OnCloseDocument();
  // Closed frames are deleted later. Flushing the deferred deletes lets UpdateCommandUI see that
  // no window is left.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Frame()->UpdateCommandUI();
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneOvr), "");
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneLine), " ");
  EXPECT_EQ(Frame()->CurrentMenuId(), 33);
}

TEST_F(AppTest, ClockTexts) {
  const struct {
    int h, m;
    const char* text;
  } cases[] = {{0, 5, " 12:05 AM "}, {12, 30, " 12:30 PM "}, {13, 7, " 1:07 PM "},
               {11, 59, " 11:59 AM "}, {23, 0, " 11:00 PM "}};
  // A 12-hour clock is used, with no leading zero on the hour and two digits for the minutes.
  // Hours 0 and 12 both show as 12, and a space pads each side, so 13:07 gives " 1:07 PM ".
  for (const auto& c : cases) EXPECT_EQ(tv::FormatClock(QTime(c.h, c.m)), c.text);

  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  // A fixed clock source makes the pane text predictable. PollHandOff, called directly, updates
  // the clock pane from that source without waiting for the timer.
  Frame()->clockSource = [] { return QDateTime(QDate(2026, 1, 2), QTime(13, 7)); };
  Frame()->PollHandOff();
  EXPECT_EQ(Frame()->PaneText(tv::cmd::kPaneClock), " 1:07 PM ");
  // The clock label is found by its object name. It must be wide enough for the full advance of
  // its text, or the text would be cut.
  auto* clock = Frame()->findChild<QLabel*>("pane59143");
  ASSERT_TRUE(clock);
  EXPECT_GE(clock->width(), clock->fontMetrics().horizontalAdvance(" 1:07 PM "));
  EXPECT_TRUE(Frame()->IsTimerActive());
}

TEST_F(AppTest, WindowPosParsing) {
  tv::WindowPlacement wp;
  // The text holds ten comma-separated numbers: a flag, the show command, four -1 values, then
  // left, top, right and bottom. Formatting the parsed placement gives back the same text.
  EXPECT_TRUE(tv::ParseWindowPos("0,1,-1,-1,-1,-1,10,20,810,620", &wp));
  EXPECT_EQ(wp.showCmd, 1u);
  EXPECT_EQ(wp.right, 810);
  EXPECT_EQ(tv::FormatWindowPos(wp), "0,1,-1,-1,-1,-1,10,20,810,620");
  // These are rejected: empty text, only nine numbers, another separator, and a first field that
  // is not a number.
  for (const char* bad : {"", "0,1,-1,-1,-1,-1,10,20,810", "0;1;-1;-1;-1;-1;10;20;810;620", "x,1,2,3,4,5,6,7,8,9"})
    EXPECT_FALSE(tv::ParseWindowPos(bad, &wp)) << bad;
}

TEST_F(AppTest, WindowPlacementRoundTrip) {
  // The saved normal rectangle comes back, and closing writes it again.
  tv::WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,40,50,640,530");
  {
    auto& a = Start();
    a.SetOpenMaximized(0);
    ASSERT_TRUE(a.InitInstance());
    EXPECT_FALSE(Frame()->isMaximized());
    // The saved right and bottom lie one past the rectangle: 640 - 40 = 600 wide and 530 - 50 =
    // 480 high.
    EXPECT_EQ(Frame()->geometry(), QRect(40, 50, 600, 480));
    Frame()->close();
    EXPECT_EQ(ProfileString("Settings", "WindowPos"), "0,1,-1,-1,-1,-1,40,50,640,530");
    // Closing the main frame stops its timer.
    EXPECT_FALSE(Frame()->IsTimerActive());
    // The application is destroyed before the next block constructs another one over the same
    // profile.
    app.reset();
  }
  // Open maximized: the frame opens maximized; closed maximized, the flag 2 and
  // show command 3 are written with the normal rectangle kept.
  {
    auto& a = Start();
    a.SetOpenMaximized(1);
    ASSERT_TRUE(a.InitInstance());
    EXPECT_TRUE(Frame()->isMaximized());
    Frame()->close();
    EXPECT_EQ(ProfileString("Settings", "WindowPos"), "2,3,-1,-1,-1,-1,40,50,640,530");
    app.reset();
  }
  // Maximized last time, open maximized off: the saved normal rectangle.
  {
    auto& a = Start();
    a.SetOpenMaximized(0);
    ASSERT_TRUE(a.InitInstance());
    EXPECT_FALSE(Frame()->isMaximized());
    EXPECT_EQ(Frame()->geometry(), QRect(40, 50, 600, 480));
    app.reset();
  }
  // Nine numbers: ignored, the frame opens with its default size and state.
  tv::WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,40,50,640");
  {
    auto& a = Start();
    a.SetOpenMaximized(1);
    ASSERT_TRUE(a.InitInstance());
    EXPECT_FALSE(Frame()->isMaximized());
    // The nine-number placement is not applied, so neither the saved rectangle nor the
    // open-maximized setting takes effect.
    EXPECT_NE(Frame()->geometry(), QRect(40, 50, 600, 480));
  }
}

TEST_F(AppTest, FileCloseAsksForAModifiedDocumentAndClosesIt) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  tv::Document* doc = a.OpenDocumentFile(MakeFile("c.srp"));
  doc->SetModifiedFlag(true);
  // The fixture's message hook returns this answer to the save prompt. Cancel keeps the document
  // open, and Discard closes it without saving.
  answer = QMessageBox::Cancel;
  EXPECT_TRUE(a.RunCommand(tv::cmd::kFileClose));
  EXPECT_EQ(Docs().size(), 1u);
  answer = QMessageBox::Discard;
  EXPECT_TRUE(a.RunCommand(tv::cmd::kFileClose));
  EXPECT_TRUE(Docs().empty());
  // Each close attempt asks once, two prompts in all.
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(AppTest, CancelledCloseKeepsTheProgramAndItsClockRunning) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  tv::Document* doc = a.OpenDocumentFile(MakeFile("edited.srp"));
  doc->SetModifiedFlag(true);
  answer = QMessageBox::Cancel;
  // close() returns false when the save prompt is cancelled, so the main window and its clock
  // stay.
  EXPECT_FALSE(Frame()->close());
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(Docs().size(), 1u);
  EXPECT_TRUE(Frame()->IsTimerActive());
  EXPECT_TRUE(a.MainWindowReady());
  answer = QMessageBox::Discard;
  EXPECT_TRUE(Frame()->close());
  // MainWindowReady turns false only once a close has gone through.
  EXPECT_FALSE(a.MainWindowReady());
}

TEST_F(AppTest, ChildWindowsOpenMaximizedOrNormalBySetting) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  a.SetOpenChildMaximized(1);
  tv::Document* d1 = a.OpenDocumentFile(MakeFile("max.srp"));
  EXPECT_TRUE(d1->GetFrames()[0]->isMaximized());
  d1->OnCloseDocument();
  // The closed frame's deferred deletion runs before the next document opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  a.SetOpenChildMaximized(0);
  tv::Document* d2 = a.OpenDocumentFile(MakeFile("normal.srp"));
  EXPECT_FALSE(d2->GetFrames()[0]->isMaximized());
}

TEST_F(AppTest, WindowMenuTilesSideBySideAndOneAboveTheOther) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  auto* w1 = a.OpenDocumentFile(MakeFile("1.srp"))->GetFrames()[0];
  auto* w2 = a.OpenDocumentFile(MakeFile("2.srp"))->GetFrames()[0];
  a.RunCommand(tv::cmd::kWindowTileVert);
  EXPECT_EQ(w1->geometry().top(), w2->geometry().top());
  // Tiled side by side, the first window ends left of where the second begins. right() is
  // inclusive, hence the + 1.
  EXPECT_LT(w1->geometry().right(), w2->geometry().left() + 1);
  a.RunCommand(tv::cmd::kWindowTileHorz);
  EXPECT_EQ(w1->geometry().left(), w2->geometry().left());
  EXPECT_LT(w1->geometry().bottom(), w2->geometry().top() + 1);
  a.RunCommand(tv::cmd::kWindowCascade);
  // Cascading offsets the windows, so their top-left corners differ.
  EXPECT_NE(w1->geometry().topLeft(), w2->geometry().topLeft());
}

TEST_F(AppTest, OpenDialogFiltersTitleAndChosenFile) {
  // The filter list depends on the product-filter number: 10, 8 or 7 entries, and none for -1.
  EXPECT_EQ(tv::OpenDialogFilters(0).size(), 10);
  EXPECT_EQ(tv::OpenDialogFilters(1).size(), 8);
  EXPECT_EQ(tv::OpenDialogFilters(2).size(), 7);
  EXPECT_EQ(tv::OpenDialogFilters(2).first(), "Capital Cost Item report files  (*.cci)");
  EXPECT_TRUE(tv::OpenDialogFilters(-1).isEmpty());

  const QString path = MakeFile("chosen.drp");
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  QStringList seenFilters, seenPatterns;
  QString seenTitle, seenSelected;
  // The prompt stands in for running the dialog. It records what the dialog was set up with,
  // selects the file, and reports the dialog as accepted.
  prompts.openFile = [&](QFileDialog& dlg) {
    auto* combo = dlg.findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; combo && i < combo->count(); ++i) seenFilters << combo->itemText(i);
    seenTitle = dlg.windowTitle();
    seenPatterns = dlg.nameFilters();
    seenSelected = dlg.selectedNameFilter();
    dlg.selectFile(path);
    return int(QDialog::Accepted);
  };
  a.RunCommand(tv::cmd::kFileOpen);
  EXPECT_EQ(seenTitle, "Select File");
  EXPECT_EQ(seenFilters, tv::OpenDialogFilters(0));
  EXPECT_EQ(seenPatterns.last(), "All files (*)");  // also names without a dot
  // With filter 0 the preselected filter is the .ccp one.
  EXPECT_EQ(seenSelected, "Capital Cost Project report files  (*.ccp)");
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Docs()[0]->GetPathName(), path);
  // The chosen path is also kept in the application settings.
  EXPECT_EQ(a.Settings()->GetChosenFileName(), path.toStdString());
}

// Qt's folder listing leaves out names that are not UTF-8; the dialog lists
// them apart, and one chosen there opens by its own bytes.
TEST_F(AppTest, OpenDialogListsAndOpensANameThatIsNotUtf8) {
  const QByteArray folder = QFile::encodeName(files.path());
  // A lone 0xE9 byte and a leading 0x80 byte are not valid UTF-8, so Qt's folder listing leaves
  // these names out.
  const QByteArray odd = folder + "/caf\xe9.srp", text = "caf\xe9 report\f page 2\n";
  for (const QByteArray& n : {odd, folder + "/\x80uro.txt"}) {
    FILE* f = std::fopen(n.constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.constData(), 1, size_t(text.size()), f);
    std::fclose(f);
  }
  // A folder with a report-like name checks that the separate list takes only files.
  ASSERT_EQ(::mkdir((folder + "/dir\xe9.srp").constData(), 0700), 0);  // not a file
  // Qt's own removal of the folder would not see these names either.
  struct RemoveOdd {
    QByteArray folder;
    ~RemoveOdd() {
      ::unlink((folder + "/caf\xe9.srp").constData());
      ::unlink((folder + "/\x80uro.txt").constData());
      ::rmdir((folder + "/dir\xe9.srp").constData());
    }
  } removeOdd{folder};
  MakeFile("plain.srp");
  tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());  // a real report reads the bytes
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  QStringList qtNames, ours, oursAll;
  prompts.openFile = [&](QFileDialog& dlg) {
    dlg.setDirectory(files.path());
    auto* list = dlg.findChild<QListWidget*>("undecodableFiles");
    auto* combo = dlg.findChild<QComboBox*>("fileTypeCombo");
    if (!list || !combo) return int(QDialog::Rejected);
    // End selects the last filter, all files. Home followed by two Downs selects the third filter,
    // the .srp one, which narrows the list.
    QTest::keyClick(combo, Qt::Key_End);  // All files
    for (int i = 0; i < list->count(); ++i) oursAll << list->item(i)->text();
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down}) QTest::keyClick(combo, key);  // *.srp
    for (int i = 0; i < list->count(); ++i) ours << list->item(i)->text();
    // Qt's own part still lists the ordinary names.
    auto* model = dlg.findChild<QFileSystemModel*>();
    QElapsedTimer waited;
    waited.start();
    // The file system model fills in from another thread. Events are pumped for up to 5 seconds
    // until the folder has rows.
    const QModelIndex root = model->index(files.path());
    while (model->rowCount(root) == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < model->rowCount(root); ++i) qtNames << model->index(i, 0, root).data().toString();
    if (list->count() == 0) return int(QDialog::Rejected);
    list->setCurrentRow(0);
    // Return on the chosen row accepts the dialog with that name. The dialog's result is then
    // handed back as the prompt's answer.
    QTest::keyClick(list, Qt::Key_Return);
    return dlg.result();
  };
  a.RunCommand(tv::cmd::kFileOpen);
  // The separate list shows each name in a readable form, given here by the expected strings,
  // while the document below keeps the raw bytes.
  EXPECT_EQ(oursAll, QStringList({QString::fromUtf8("caf\xc3\xa9.srp"), QString::fromUtf8("\xe2\x82\xacuro.txt")}));
  EXPECT_EQ(ours, QStringList({QString::fromUtf8("caf\xc3\xa9.srp")}));
  EXPECT_TRUE(qtNames.contains("plain.srp")) << qtNames.join(',').toStdString();
  ASSERT_EQ(Docs().size(), 1u);
  // EncodePath turns the stored path back into bytes, which must equal the file name on disk
  // exactly.
  EXPECT_EQ(tv::EncodePath(Docs()[0]->GetPathName()), odd);
  EXPECT_EQ(Frame()->windowTitle(), QString::fromUtf8("TVEdit32 - caf\xc3\xa9.srp"));
  // The recent-file list and the chosen name both hold the raw bytes, not a decoded form.
  EXPECT_EQ(tv::GetProfileString("Recent File List", "File1", ""), odd.toStdString());
  EXPECT_EQ(a.Settings()->GetChosenFileName(), odd.toStdString());
  std::unique_ptr<tv::TextBuffer> whole;
  const tv::TextBuffer* loaded = tv::CTheApp::TextToPrint(Docs()[0], whole);
  ASSERT_NE(loaded, nullptr);
  loaded->waitForLoad();
  // The whole file's text is read back, which shows it was opened by its own bytes.
  EXPECT_EQ(loaded->text(0, loaded->length()), text.toStdString());
}

TEST_F(AppTest, DroppedFilesAreOpened) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(MakeFile("d1.srp")), QUrl::fromLocalFile(MakeFile("d2.txt"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Frame(), &enter);
  // The frame accepts a drag that carries local file URLs.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Frame(), &drop);
  // Each dropped URL opens its own document, the .txt one included.
  EXPECT_EQ(Docs().size(), 2u);
}

TEST_F(AppTest, OpenDialogOptionRunsOnceAfterStartUpDocument) {
  const QString path = MakeFile("first.srp");
  int shown = 0;
  size_t docsWhenShown = 0;
  prompts.openFile = [&](QFileDialog&) {
    ++shown;
    docsWhenShown = Docs().size();
    // Rejecting the dialog opens nothing more, so only the start-up document remains.
    return int(QDialog::Rejected);
  };
  auto& a = Start({"-O", path.toStdString()});
  ASSERT_TRUE(a.InitInstance());
  EXPECT_EQ(shown, 1);
  // The dialog was shown once, after the start-up document had opened.
  EXPECT_EQ(docsWhenShown, 1u);
}

TEST_F(AppTest, ReadOnlyRequestLastsForOneRun) {
  auto& a = Start({"-R"});
  ASSERT_TRUE(a.InitInstance());
  // The value is seeded with 7, so the 1 expected below must come from the read.
  uint32_t value = 7;
  tv::CRegistryStore::Instance().ReadDword(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey, "ParamDocOpenReadOnly",
                                           &value);
  EXPECT_EQ(value, 1u);
  // Destroying the application resets the stored value to 0 for the next run.
  app.reset();
  tv::CRegistryStore::Instance().ReadDword(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey, "ParamDocOpenReadOnly",
                                           &value);
  EXPECT_EQ(value, 0u);
}

// An instance started with -R opens handed-over reports read-only for its
// whole run, also after another instance's -R, which replaced the owner tag,
// has ended and reset the value.
TEST_F(AppTest, ReadOnlyStartUpAppliesToHandOffsAfterAnotherInstanceEnded) {
  const QString report = MakeFile("handed.srp");
  auto& a = Start({"-R"});
  ASSERT_TRUE(a.InitInstance());
  auto& store = tv::CRegistryStore::Instance();
  // This mimics another instance ending: the value is reset to 0 and the owner tag removed.
  ASSERT_EQ(store.WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey, "ParamDocOpenReadOnly", 0), 0);
  store.DeleteValue(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey, "ParamDocOpenReadOnlyOwner");
  // The hand-off poll timer is found by its object name and shortened so the request is seen
  // quickly.
  auto* timer = Frame()->findChild<QTimer*>(QStringLiteral("timer1966"));
  ASSERT_TRUE(timer);
  timer->setInterval(30);
  // A file name written with its processed flag at 0 is a hand-off request for the running
  // instance.
  ASSERT_EQ(store.WriteValues(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                              {tv::RegValue::String(tv::kHandOffFileName, report.toStdString()),
                               tv::RegValue::Dword(tv::kHandOffCommandProcessed, 0)}),
            0);
  QElapsedTimer waited;
  waited.start();
  while (Docs().empty() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_EQ(Docs().size(), 1u);
  uint32_t value = 0;
  EXPECT_EQ(tv::ReadRunRequest(tv::RunRequest::kReadOnly, &value), 0);
  // The read-only request still reads 1, the value this instance's start-up -R set.
  EXPECT_EQ(value, 1u);
}

// Requests handed over while a message box is open (here the one of a
// handed-over report that cannot be opened) are still taken and opened; and
// the instance's own -T and -A options play no part in them.
TEST_F(AppTest, HandOffGoesOnWhileAMessageBoxIsOpen) {
  const QString second = MakeFile("second.srp");
  auto& a = Start({"-A1", "-TStart-up title"});
  ASSERT_TRUE(a.InitInstance());
  EXPECT_EQ(a.Settings()->GetPendingTitle(), "") << "a title no start-up document took was kept";
  auto* timer = Frame()->findChild<QTimer*>(QStringLiteral("timer1966"));
  ASSERT_TRUE(timer);
  timer->setInterval(30);

  // An ASSERT inside a lambda that returns void ends only the lambda, not the test.
  auto request = [](const std::string& path) {
    using tv::RegValue;
    ASSERT_EQ(tv::CRegistryStore::Instance().WriteValues(
                  nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                  {RegValue::String(tv::kHandOffFileName, path), RegValue::Dword(tv::kHandOffCommandProcessed, 0)}),
              0);
  };
  bool secondOpenedUnderTheBox = false;
  // This replaces the fixture's hook but still records into the fixture's list, so the counts
  // below include every box.
  tv::SetMessageHook([&](const tv::MessageRequest& r) {
    messages.push_back(r);
    // Only the first message, the failed open, waits for the second request. Later messages return
    // at once.
    if (messages.size() == 1) {
      // The box stays open (its own event loop runs) while another request comes.
      request(second.toStdString());
      QElapsedTimer waited;
      waited.start();
      while (Docs().empty() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      secondOpenedUnderTheBox = !Docs().empty();
    }
    return QMessageBox::Ok;
  });
  request(files.filePath("missing.srp").toStdString());
  QElapsedTimer waited;
  waited.start();
  while (messages.empty() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_FALSE(messages.empty()) << "the failed open said nothing";
  EXPECT_TRUE(secondOpenedUnderTheBox);
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Docs()[0]->GetPathName(), second);
  // The start-up -A1 did not change the filter through the hand-off.
  EXPECT_EQ(a.GetProductFilter(), 0);
}

// A refused request names its path as every other message names a file whose
// name is not UTF-8: its other bytes read as Windows-1252, none lost.
TEST_F(AppTest, RefusedHandOffShowsAPathThatIsNotUtf8Readably) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  auto* timer = Frame()->findChild<QTimer*>(QStringLiteral("timer1966"));
  ASSERT_TRUE(timer);
  timer->setInterval(30);
  // The second has a UTF-8 letter where the shortened message cuts the path.
  const struct {
    std::string path;
    const char* shown;
  } cases[] = {
      {"/tmp/" + std::string(320, 'a') + "lat\xe9in.srp", "lat\u00e9in.srp"},
      {"/tmp/" + std::string(34, 'b') + "\xc3\xa9" + std::string(320, 'c') + ".srp", "/tmp/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb..."},
  };
  // Each round clears the list and expects exactly one message, the refusal.
  for (const auto& c : cases) {
    messages.clear();
    ASSERT_EQ(tv::CRegistryStore::Instance().WriteValues(
                  nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                  {tv::RegValue::String(tv::kHandOffFileName, c.path), tv::RegValue::Dword(tv::kHandOffCommandProcessed, 0)}),
              0);
    QElapsedTimer waited;
    waited.start();
    while (messages.empty() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(messages.size(), 1u);
    // Only a fragment is checked: the whole file name in the first case, and the shortened start
    // of the path in the second.
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(c.shown))) << messages[0].text.toStdString();
  }
  // Neither refused path opened a document.
  EXPECT_TRUE(Docs().empty());
}

TEST_F(AppTest, AcceleratorsRunTheirCommands) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  // Keyboard shortcuts reach the frame only while it is the active window.
  QApplication::setActiveWindow(Frame());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
  QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Docs()[0]->GetDocTemplate()->GetResourceId(), 1);
  // Both accelerators of Copy reach the view's handler.
  auto* view = dynamic_cast<TestView*>(Docs()[0]->GetFirstView());
  ASSERT_TRUE(view);
  // Ctrl+C and Ctrl+Insert are both accelerators of Copy, and each runs the view's handler once.
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(view->ran, (std::vector<std::string>{"view copy", "view copy"}));
}

// A project report named at start-up opens with its report view focused and
// active: its commands are enabled as soon as a menu or the toolbar shows,
// and Ctrl+F reaches Find.
TEST_F(AppTest, AProjectReportAtStartUpHasItsReportViewFocusedAndItsCommandsEnabled) {
  tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());
  const QString path = files.filePath(QStringLiteral("plant.ccp"));
  // A real sample project report is copied under a new name and opened by the default report
  // classes.
  ASSERT_TRUE(QFile::copy(QStringLiteral(TV_SOURCE_DIR "/examples/sample-contract.ccp"), path));
  auto& a = Start({path.toStdString()});
  ASSERT_TRUE(a.InitInstance());
  QApplication::setActiveWindow(Frame());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
  ASSERT_EQ(Docs().size(), 1u);
  auto* frame = dynamic_cast<tv::ChildFrame*>(Frame()->ActiveChild());
  ASSERT_NE(frame, nullptr);
  tv::View* view = frame->GetActiveView();
  ASSERT_NE(view, nullptr);
  EXPECT_NE(dynamic_cast<tv::TextView*>(view->GetWidget()), nullptr) << "the report view, not the contents";
  EXPECT_EQ(QApplication::focusWidget(), view->GetWidget());
  for (int id : {tv::cmd::kFileProperties, tv::cmd::kFileSendMail, tv::cmd::kFilePrint, tv::cmd::kFilePrintPreview,
                 tv::cmd::kFilePageSetup, tv::cmd::kEditFind, tv::cmd::kEditRepeat, tv::cmd::kEditSelectAll,
                 tv::cmd::kWordWrap, tv::cmd::kCharBold, tv::cmd::kSetFont}) {
    // Send Mail is skipped where no mail program is found.
    if (id == tv::cmd::kFileSendMail && tv::MailProgram().isEmpty()) continue;
    ASSERT_NE(Frame()->ActionFor(id), nullptr) << id;
    EXPECT_TRUE(Frame()->ActionFor(id)->isEnabled()) << id;
  }
  // Ctrl+F, sent to the focused widget, should open the Find dialog as a child of the main frame.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
  auto* find = Frame()->findChild<tv::FindReplaceDialog*>();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  find->close();
}

// A print request prints a report whole: a project report in split mode, whose
// view shows one section at a time, too.
TEST_F(AppTest, PrintRequestTakesTheWholeReportAlsoInSplitMode) {
  tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  QFile sample(QStringLiteral(TV_SOURCE_DIR "/examples/sample.prp"));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QByteArray bytes = sample.readAll();
  // Split size 100 opens the report whole and 0 opens it in split mode, as IsSplitMode is expected
  // to show.
  for (const int splitSize : {100, 0}) {
    a.SetSplitSize(splitSize);
    QPointer<tv::Document> doc =
        a.OpenDocumentFile(MakeFile(splitSize ? QStringLiteral("whole.prp") : QStringLiteral("split.prp"), bytes));
    ASSERT_TRUE(doc);
    auto* project = qobject_cast<tv::CProjectDoc*>(doc.data());
    ASSERT_NE(project, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (doc && project->IsOpening() && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(doc);
    EXPECT_EQ(project->IsSplitMode(), splitSize == 0);
    std::unique_ptr<tv::TextBuffer> whole;
    const tv::TextBuffer* text = tv::CTheApp::TextToPrint(doc, whole);
    ASSERT_NE(text, nullptr) << splitSize;
    text->waitForLoad();
    // The length equals the file's byte count because each CRLF becomes a space and a newline,
    // which keeps the length the same.
    EXPECT_EQ(text->length(), bytes.size()) << splitSize;
    QByteArray loaded = bytes;
    loaded.replace("\r\n", " \n");  // the report readers' line-end rule
    EXPECT_TRUE(text->text(0, text->length()) == loaded.toStdString()) << splitSize;
    // The document is closed before the next round, so the split-mode round starts without the
    // whole one open.
    doc->OnCloseDocument();
  }
}
