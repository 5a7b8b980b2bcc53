// The project document's open: title, table, the view's text, read-only,
// split mode, the parse-failure message, the pending title and orientation.
#include "ProjectFixture.h"

#include "core/DocKind.h"
#include "core/DocPrefs.h"
#include "richedit/buffer/LineFeedIndex.h"

#include <QMdiSubWindow>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// What the view must hold for a whole report: every CR before an LF becomes a blank.
std::string ViewTextOf(std::string bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') bytes[i] = ' ';
  return bytes;
}

TEST_F(ProjectFixture, OpensTheWorkedExampleReadOnlyWithTheFileByteForByte) {
  const QString path = WriteExample();
  const int32_t slotsBefore = tv::ProjectDocs().count();
  tv::CProjectDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(doc->Info().title, "ACME PLANT DESIGN");
  EXPECT_EQ(doc->Kind(), tv::DOCKIND_PROJECT);
  EXPECT_EQ(doc->Slot(), slotsBefore);
  EXPECT_EQ(tv::ProjectDocs().count(), slotsBefore + 1);
  EXPECT_FALSE(doc->IsSplitMode());
  EXPECT_EQ(doc->Table().entryCount(), 17);
  EXPECT_EQ(doc->Table().titledCount(), 17);  // the pane took its titles
  EXPECT_EQ(doc->GetReportPath(), path);
  EXPECT_STREQ(doc->GetDocPrefs()->m_szDocName, QFile::encodeName(path).constData());
  EXPECT_TRUE(doc->GetDocPrefs()->IsReadOnly());

  tv::CProjectView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  const std::string expected = ViewTextOf(tvtest::ReadFile(path.toStdString()));
  EXPECT_EQ(view->textRange(0, -1).toStdString(), expected);
  EXPECT_EQ(view->textLength(), 1407);
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_FALSE(view->isModified());
  // A byte offset of the table is a character position of the view.
  EXPECT_EQ(view->textRange(660, 670), QByteArray("APPENDIX A"));

  // Never modified, so closing never asks.
  doc->SetModifiedFlag(true);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ProjectFixture, AReportTheParserCannotCutLeavesAMessageAndNoWindow) {
  const QString path = WriteFile(QStringLiteral("NOHEADINGS.prp"), "REPORT\r\n\fPAGE 1\r\n  TEXT\r\n");
  const int32_t slotsBefore = tv::ProjectDocs().count();
  EXPECT_EQ(Open(path), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            QStringLiteral("Unable to split %1  (Try renaming this file to a .txt file).").arg(path));
  EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  // The slot is used up all the same, and the section stream no longer finds it.
  EXPECT_EQ(tv::ProjectDocs().count(), slotsBefore + 1);
  EXPECT_EQ(tv::ProjectDocs().Find(slotsBefore), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Out of memory for the line index of an unsplit report: one message naming
// the file and the reason, and the window goes.
TEST_F(ProjectFixture, ALoadOutOfMemoryLeavesAMessageAndNoWindow) {
  const QString path = WriteExample(QStringLiteral("MEMORY.prp"));
  tv::LineFeedIndex::FailChunksAfterForTest(0);
  tv::CProjectDoc* doc = Open(path);
  tv::LineFeedIndex::FailChunksAfterForTest(-1);
  ASSERT_NE(doc, nullptr);
  for (int i = 0; i < 200 && messages.empty(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("Unable to open %1.\n\nThere is not enough memory for the whole report.").arg(path));
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
}

TEST_F(ProjectFixture, AMissingReportGetsTheSameMessage) {
  const QString path = dir.filePath(QStringLiteral("GONE.prp"));
  EXPECT_EQ(Open(path), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Unable to split ") + path));
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
}

// A FIFO or a device named like a report must not hold the program: refused
// at once, before the parser or the loader could open it.
TEST_F(ProjectFixture, AFifoOrADeviceNamedLikeAReportIsRefusedWithoutWaiting) {
  const QString fifo = dir.filePath(QStringLiteral("x.prp")), zero = dir.filePath(QStringLiteral("ZERO.ccp"));
  const QByteArray native = QFile::encodeName(fifo);
  ASSERT_EQ(::mkfifo(native.constData(), 0644), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  // Should an open wait for a writer, a writer comes after a while, so that
  // the test fails instead of hanging.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  bool rescued = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    while (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
      const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        rescued = true;
        ::close(fd);
      }
    }
  });
  for (int32_t split : {100, 0}) {
    host->settings->SetSplitSize(split);
    for (const QString& path : {fifo, zero}) {
      messages.clear();
      EXPECT_EQ(Open(path), nullptr);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].text.contains(QStringLiteral("not a regular file"))) << messages[0].text.toStdString();
      EXPECT_TRUE(host->area->subWindowList().isEmpty());
    }
  }
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
  EXPECT_FALSE(rescued) << "an open waited for a writer on the FIFO";
}

TEST_F(ProjectFixture, PendingTitleNamesOnlyTheFirstDocument) {
  host->settings->SetPendingTitle("Run 42 estimate");
  tv::CProjectDoc* first = Open(WriteExample(QStringLiteral("FIRST.prp")));
  tv::CProjectDoc* second = Open(WriteExample(QStringLiteral("SECOND.prp")));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetTitle(), QStringLiteral("Run 42 estimate"));
  EXPECT_EQ(FrameOf(first)->windowTitle(), QStringLiteral("Run 42 estimate"));
  EXPECT_EQ(second->GetTitle(), QStringLiteral("SECOND.prp"));
  EXPECT_FALSE(host->settings->HasPendingTitle());
}

TEST_F(ProjectFixture, SplitModeShowsTheTitlePageFromMemory) {
  host->settings->SetSplitSize(0);  // every non-empty report is split
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsSplitMode());
  EXPECT_EQ(doc->CurrentSection(), 0);
  tv::CProjectView* view = ViewOf(doc);
  // Section texts keep the parser's line ends: CR LF arrives as LF. The title
  // page runs on to the contents, so its heading line is shown too.
  EXPECT_EQ(view->textRange(0, -1), QByteArray("REPORT SYSTEM\n   LICENSED FOR USE BY:\n      ACME PLANT DESIGN\n"
                                               "\fT A B L E    O F    C O N T E N T S\n"));
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_EQ(doc->Table().entry(0)->streamPos, 0);  // ready to be streamed again
}

TEST_F(ProjectFixture, OrientationFromTheOneRunRequestOnlyWhenTheApplicationHasNone) {
  auto& reg = tv::CRegistryStore::Instance();
  const uint32_t landscape = 2;
  reg.WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kPageSetupKey, "ParamDocOrientation", landscape);
  const struct {
    int appOrientation;
    int expected;
  } cases[] = {{0, 2}, {1, 1}};
  for (const auto& c : cases) {
    host->settings->GetDocPrefs()->SetOrientation(c.appOrientation);
    tv::CProjectDoc doc;
    EXPECT_EQ(doc.GetDocPrefs()->GetOrientation(), c.expected) << "application orientation " << c.appOrientation;
    EXPECT_TRUE(doc.GetDocPrefs()->IsReadOnly());
  }
}

}  // namespace
