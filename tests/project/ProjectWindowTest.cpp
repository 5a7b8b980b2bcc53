// A project report's window as the user meets it: after an open the report
// view has the focus and is the active view, Send is offered, and the line
// display is the report view's whichever pane is active (on activation, after
// a section is streamed in, while a load arrives).
#include "ProjectFixture.h"

#include "docview/CommandIds.h"
#include "docview/CommandTarget.h"
#include "docview/Prompts.h"
#include "docview/SendMail.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {

// What the line display must say for the caret at the start of `view`.
QString FirstLineOf(tv::CProjectView* view) {
  const QByteArray text = view->textRange(0, -1);
  qsizetype lines = text.count('\n');
  if (!text.endsWith('\n')) ++lines;
  return QStringLiteral("Ln 1 of %1").arg(std::max<qsizetype>(lines, 1));
}

TEST_F(ProjectFixture, TheReportViewHasTheFocusAfterEveryOpen) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host->window));
  for (const char* name : {"A.prp", "B.prp"}) {
    tv::CProjectDoc* doc = Open(WriteExample(QString::fromLatin1(name)));
    ASSERT_NE(doc, nullptr) << name;
    tv::CProjectView* view = ViewOf(doc);
    EXPECT_EQ(FrameOf(doc)->GetActiveView(), static_cast<tv::View*>(view)) << name;
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(view)) << name;
    // Keys go to the report, not to the tree.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->caretPosition(), view->textLength()) << name;
    EXPECT_EQ(PaneOf(doc)->Tree()->currentItem(), PaneOf(doc)->Tree()->topLevelItem(0)) << name;
  }
}

TEST_F(ProjectFixture, LineDisplayIsTheReportViewsWhileTheContentsPaneIsActive) {
  host->settings->SetSplitSize(0);
  tv::CProjectDoc* split = Open(WriteExample(QStringLiteral("SPLIT.prp")));
  host->settings->SetSplitSize(100);
  tv::CProjectDoc* whole = Open(WriteExample(QStringLiteral("WHOLE.prp"), 40));
  ASSERT_TRUE(split && whole);
  ASSERT_TRUE(split->IsSplitMode());
  ASSERT_FALSE(whole->IsSplitMode());
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), FirstLineOf(ViewOf(whole)));

  // The user works in the split report's tree.
  host->area->setActiveSubWindow(FrameOf(split));
  FrameOf(split)->SetActiveView(PaneOf(split));
  QApplication::processEvents();
  const QString titlePage = FirstLineOf(ViewOf(split));
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), titlePage);

  // A section streamed in brings its own count.
  PaneOf(split)->GoToSection(ItemOf(PaneOf(split), QStringLiteral("Units of measure data")));
  const QString section = FirstLineOf(ViewOf(split));
  ASSERT_NE(section, titlePage);
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), section);

  // Activation shows the window that became active, whichever of its panes is active.
  host->area->setActiveSubWindow(FrameOf(whole));
  QApplication::processEvents();
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), FirstLineOf(ViewOf(whole)));
  host->area->setActiveSubWindow(FrameOf(split));
  QApplication::processEvents();
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), section);

  // Closing it shows the window that is active now.
  FrameOf(split)->close();
  QApplication::processEvents();
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), FirstLineOf(ViewOf(whole)));
}

// A stream that takes its time, so that a load runs on behind the view.
struct SlowStream {
  std::string text;
  size_t at = 0;
  static uint32_t read(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
    auto* s = reinterpret_cast<SlowStream*>(cookie);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const size_t n = std::min(static_cast<size_t>(size), s->text.size() - s->at);
    std::memcpy(buf, s->text.data() + s->at, n);
    s->at += n;
    *delivered = static_cast<int32_t>(n);
    return 0;
  }
};

TEST_F(ProjectFixture, LineDisplayFollowsALoadToItsFinalCount) {
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  FrameOf(doc)->SetActiveView(PaneOf(doc));
  tv::CProjectView* view = ViewOf(doc);

  SlowStream slow;
  int lines = 0;
  for (; slow.text.size() < (4u << 20); ++lines) slow.text += "line " + std::to_string(lines) + " of a long report\n";
  tv::EditStream stream;
  stream.cookie = reinterpret_cast<intptr_t>(&slow);
  stream.callback = &SlowStream::read;
  tv::StreamInOptions options;
  options.sizeHint = static_cast<int64_t>(slow.text.size());
  options.chunkSize = 16 << 10;
  options.backgroundLoadFrom = 1;
  options.foregroundBytes = 64 << 10;
  view->streamIn(stream, options);

  std::set<QString> seen;
  QElapsedTimer timer;
  timer.start();
  while ((view->isIndexing() || view->buffer().isLoading()) && timer.elapsed() < 20000) {
    QTest::qWait(30);
    seen.insert(host->panes.value(tv::cmd::kPaneLine));
  }
  QTest::qWait(150);
  EXPECT_GE(seen.size(), 2u) << "the total grows with the index";
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QStringLiteral("Ln 1 of %1").arg(lines));
}

// Send is no printing command: a project report is mailed like any report,
// and a mail helper that fails says why in a message box.
TEST_F(ProjectFixture, SendMailsTheReportAndReportsAFailingHelper) {
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);

  QTemporaryDir bin;
  struct PathGuard {  // the tests after this one find the real helper again
    QByteArray saved = qgetenv("PATH");
    ~PathGuard() { qputenv("PATH", saved); }
  } path;
  qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path.saved);
  // The real prompts run the helper (a script stands in for it).
  tv::Prompts* testPrompts = host->SetPrompts(nullptr);
  struct Case {
    const char* name;
    const char* script;
    const char* message;  // nullptr: no message
  } cases[] = {
      {"no mail client", "echo \"xdg-email: no method available for opening 'mailto:'\" >&2; exit 3",
       "Mail failed to send message.\n\nxdg-email: no method available for opening 'mailto:'"},
      {"silent failure", "exit 4", "Mail failed to send message.\n\nxdg-email ended with exit code 4."},
      {"a mail client took it", "exit 0", nullptr},
  };
  for (const Case& c : cases) {
    QFile script(QDir(bin.path()).filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    tv::CmdUI ui;
    ui.id = tv::cmd::kFileSendMail;
    ASSERT_TRUE(doc->OnUpdateCmdUI(ui)) << c.name;
    EXPECT_TRUE(ui.enabled) << c.name;
    messages.clear();
    ASSERT_TRUE(doc->OnCmdMsg(tv::cmd::kFileSendMail)) << c.name;
    QElapsedTimer timer;
    timer.start();
    while (messages.empty() && timer.elapsed() < (c.message ? 10000 : 1000)) QTest::qWait(20);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u) << c.name;
      EXPECT_EQ(messages[0].text, QString::fromLatin1(c.message)) << c.name;
    } else {
      EXPECT_TRUE(messages.empty()) << c.name;
    }
  }

  // What the helper is given: the report's full path as an attachment.
  host->SetPrompts(testPrompts);
  QStringList arguments;
  host->prompts.mail = [&](const QString&, const QStringList& a) {
    arguments = a;
    return true;
  };
  doc->OnCmdMsg(tv::cmd::kFileSendMail);
  ASSERT_GE(arguments.size(), 2);
  EXPECT_EQ(arguments.mid(arguments.size() - 2), (QStringList{"--attach", doc->GetReportPath()}));
}

}  // namespace
