// The project document's open: title, table, the view's text, read-only,
// split mode, the parse-failure message, the pending title and orientation.
#include "OpenCount.h"
#include "ProjectFixture.h"

#include "core/DocKind.h"
#include "core/DocPrefs.h"
#include "core/ReportFeed.h"
#include "doc/REDoc.h"
#include "progress/ProgressTask.h"
#include "richedit/buffer/LineFeedIndex.h"
#include "view/REFrame.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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
  // The open's progress ended before the user was told.
  EXPECT_EQ(progressAtMessage[0], 0u);
  EXPECT_FALSE(statusAtMessage[0].startsWith("Opening")) << statusAtMessage[0].toStdString();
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
  tv::CProjectDoc* doc = OpenAndShow(path);
  ASSERT_NE(doc, nullptr);  // the window shows first
  for (int i = 0; i < 2000 && messages.empty(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  tv::LineFeedIndex::FailChunksAfterForTest(-1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("Unable to open %1.\n\nThere is not enough memory for the whole report.").arg(path));
  EXPECT_EQ(progressAtMessage[0], 0u);
  EXPECT_FALSE(statusAtMessage[0].startsWith("Opening")) << statusAtMessage[0].toStdString();
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
}

// Not a report the parser could not cut: a file that is not there, said so.
TEST_F(ProjectFixture, AMissingReportIsSaidToBeMissing) {
  const QString path = dir.filePath(QStringLiteral("GONE.prp"));
  EXPECT_EQ(Open(path), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("Failed to open document.\n\n%1\nNo such file or directory").arg(path));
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
      EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Not a regular file"))) << messages[0].text.toStdString();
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

TEST_F(ProjectFixture, SplitModeShowsTheTitlePageFromTheFile) {
  host->settings->SetSplitSize(0);  // every non-empty report is split
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsSplitMode());
  EXPECT_EQ(doc->CurrentSection(), 0);
  tv::CProjectView* view = ViewOf(doc);
  // A section is a range of the file, shown as every report is: the CR of a
  // CR LF line end reads as a blank. The title page runs on to the contents,
  // so its heading line is shown too.
  EXPECT_EQ(view->textRange(0, -1), QByteArray("REPORT SYSTEM \n   LICENSED FOR USE BY: \n      ACME PLANT DESIGN \n"
                                               "\fT A B L E    O F    C O N T E N T S \n"));
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_TRUE(view->buffer().isFileBacked());  // read on demand, never held
}

TEST_F(ProjectFixture, OrientationFromTheOneRunRequestWhateverTheApplicationHas) {
  auto& reg = tv::CRegistryStore::Instance();
  const uint32_t landscape = 2;
  reg.WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kPageSetupKey, "ParamDocOrientation", landscape);
  const struct {
    int appOrientation;
    int expected;
  } cases[] = {{0, 2}, {1, 2}};
  for (const auto& c : cases) {
    host->settings->GetDocPrefs()->SetOrientation(c.appOrientation);
    tv::CProjectDoc doc;
    EXPECT_EQ(doc.GetDocPrefs()->GetOrientation(), c.expected) << "application orientation " << c.appOrientation;
    EXPECT_TRUE(doc.GetDocPrefs()->IsReadOnly());
  }
}

}  // namespace

// ---- The open beside its parse: the window first, the contents when the
// parse ends, and every way the open can still fail after the window showed
// (a parse failure, a read error, a file changed while it was read, the
// window closed mid-parse).

namespace {

// The worked example with enough bar-chart lines behind it that the view's
// load goes on in the background (and the parse takes a while).
std::string BigExample(int extraLines) {
  std::vector<std::string> lines = tvtest::PlainExampleLines();
  lines.reserve(lines.size() + static_cast<size_t>(extraLines));
  for (int i = 0; i < extraLines; ++i) lines.push_back("  BAR CHART LINE ======================================== " + std::to_string(i));
  return tvtest::JoinLines(lines);
}

// A project report big enough to stream in behind its first screen, grown
// on disk: it is parsed and loaded again, and the top line, the caret and
// the selection come back to their page, line and column once the text has
// arrived and been indexed that far (not at its first block).
TEST_F(ProjectFixture, AReloadOfAStreamedReportKeepsTopCaretAndSelection) {
  host->settings->SetSplitSize(100);  // not split
  const std::string bytes = BigExample(400000);
  ASSERT_GE(bytes.size(), size_t(20) << 20);
  const QString path = WriteFile(QStringLiteral("BIGLIVE.prp"), bytes);
  tv::CProjectDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  tv::CProjectView* view = ViewOf(doc);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->buffer().isIndexComplete() && !doc->IsOpening(); }, 20000));
  const tv::TextBuffer& text = view->buffer();
  const auto lineOf = [&](int n) { return text.lineStartAt(text.find("= " + std::to_string(n) + " ", 0, tv::FR_DOWN)); };
  view->setSelection(lineOf(300002) + 4, lineOf(300004) + 9);
  view->scrollToTop(lineOf(300000));
  const auto lineText = [&](int64_t pos) {
    QByteArray line = view->textRange(text.lineStartAt(pos), text.nextLineStart(pos));
    while (line.endsWith('\n') || line.endsWith(' ')) line.chop(1);
    return line;
  };
  const auto placeIs = [&] {
    const int64_t top = view->lineIndex(view->firstVisibleLine());
    const int64_t c = view->caretPosition(), a = view->anchorPosition();
    return lineText(top).endsWith("= 300000") && lineText(c).endsWith("= 300004") && c - text.lineStartAt(c) == 9 &&
           lineText(a).endsWith("= 300002") && a - text.lineStartAt(a) == 4;
  };
  ASSERT_TRUE(placeIs());

  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write("  APPENDED LINE\r\n");
  }
  const int64_t grown = static_cast<int64_t>(bytes.size()) + 17;
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->textLength() == grown && !doc->IsOpening(); }, 20000)) << "reloaded";
  EXPECT_TRUE(QTest::qWaitFor(placeIs, 20000))
      << "top " << lineText(view->lineIndex(view->firstVisibleLine())).constData() << ", caret "
      << lineText(view->caretPosition()).constData();
  QTest::qWait(300);
  EXPECT_TRUE(placeIs()) << "nothing moves it afterwards";
  EXPECT_TRUE(messages.empty());
}

TEST_F(ProjectFixture, TheWindowShowsBeforeTheParseAndTheTreeFillsWhenItEnds) {
  const QString path = WriteExample();
  tv::CProjectDoc* doc = OpenAndShow(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(host->area->subWindowList().size(), 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // no wait cursor across the parse
  QTreeWidget* tree = PaneOf(doc)->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("ACME PLANT DESIGN"));
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);  // the parse's end has not been heard yet
  ASSERT_EQ(WaitForOpen(doc), doc);
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 15);
  EXPECT_EQ(doc->Table().entryCount(), 17);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ProjectFixture, AFailedParseClosesTheWindowThatShowedWithOneMessage) {
  for (int32_t split : {100, 0}) {
    host->settings->SetSplitSize(split);
    messages.clear();
    const QString path = WriteFile(QStringLiteral("NOHEADINGS%1.prp").arg(split), "REPORT\r\n\fPAGE 1\r\n  TEXT\r\n");
    tv::CProjectDoc* doc = OpenAndShow(path);
    ASSERT_NE(doc, nullptr) << split;
    EXPECT_EQ(host->area->subWindowList().size(), 1) << split;
    EXPECT_EQ(WaitForOpen(doc), nullptr) << split;
    ASSERT_EQ(messages.size(), 1u) << split;
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Unable to split %1  (Try renaming this file to a .txt file).").arg(path));
    EXPECT_TRUE(host->area->subWindowList().isEmpty()) << split;
  }
}

// Closing the window while the parse still reads: the parse stops, nothing
// is reported, nothing is touched after the document has gone.
TEST_F(ProjectFixture, ClosingTheWindowMidParseCancelsTheParse) {
  const QString path = WriteFile(QStringLiteral("BIG.prp"), BigExample(400000));
  for (int32_t split : {100, 0}) {
    host->settings->SetSplitSize(split);
    QPointer<tv::CProjectDoc> doc = OpenAndShow(path);
    ASSERT_TRUE(doc) << split;
    EXPECT_TRUE(doc->IsParsing()) << split;
    FrameOf(doc)->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(doc) << split;
    EXPECT_TRUE(host->area->subWindowList().isEmpty()) << split;
  }
  EXPECT_TRUE(messages.empty());
}

// A report cut short, grown or replaced while it was read is never shown as
// complete: one message naming it, and the window goes.
TEST_F(ProjectFixture, AReportChangedDuringTheOpenIsReported) {
  const std::string bytes = BigExample(300000);
  struct Case {
    const char* name;
    void (*change)(const QString& path, const std::string& bytes);
  };
  const Case cases[] = {
      {"truncated", [](const QString& p, const std::string&) { ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), 1 << 20), 0); }},
      {"grown", [](const QString& p, const std::string&) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write("\fMORE PAGES 99\r\n");
       }},
      {"replaced", [](const QString& p, const std::string& b) {
         const QString other = p + QStringLiteral(".new");
         QFile f(other);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(b.data(), static_cast<qint64>(b.size()));
         f.close();
         ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(p).constData()), 0);
       }},
  };
  for (int32_t split : {100, 0}) {
    host->settings->SetSplitSize(split);
    for (const Case& c : cases) {
      messages.clear();
      const QString path = WriteFile(QStringLiteral("CHANGING-%1-%2.prp").arg(QLatin1String(c.name)).arg(split), bytes);
      tv::CProjectDoc* doc = OpenAndShow(path);
      ASSERT_NE(doc, nullptr) << c.name;
      c.change(path, bytes);
      EXPECT_EQ(WaitForOpen(doc), nullptr) << c.name << " split " << split;
      ASSERT_EQ(messages.size(), 1u) << c.name << " split " << split;
      // Also when the parser met the cut first: the message says the file changed.
      EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Unable to open %1.").arg(path)) &&
                  messages[0].text.contains(QStringLiteral("changed while it was being read")))
          << messages[0].text.toStdString();
      EXPECT_TRUE(host->area->subWindowList().isEmpty()) << c.name;
    }
  }
}

// An open opens the report file once: the kind, the title, the parser, the
// view and (split mode) every section shown read that one open file. Counted
// by the kernel, for the report document and the project document, a report
// small enough to be indexed at once and one indexed behind the window.
TEST_F(ProjectFixture, EveryOpenOpensTheFileOnce) {
  tv::DocTemplate report(3, QStringLiteral("\nUntitled\n\nScan Reports (*.srp)\n.srp\nTVEdit32.Scan.Document\nTVEdit32 Scan Document"),
                         [] { return new tv::CREDoc; }, [] { return new tv::CREFrame; },
                         [](QWidget* p) -> tv::View* { return new tv::CProjectView(p); });
  const std::string small = tvtest::JoinLines(tvtest::PlainExampleLines());
  const std::string big = BigExample(400000);
  const struct {
    const char* name;
    const std::string* bytes;
    int split;  // -1: the report document
  } cases[] = {{"SMALL.srp", &small, -1}, {"BIG.srp", &big, -1}, {"SMALL.prp", &small, 100},
               {"BIG.prp", &big, 100},    {"SPLIT.prp", &small, 0}, {"BIGSPLIT.prp", &big, 0}};
  for (const auto& c : cases) {
    const QString path = WriteFile(QString::fromLatin1(c.name), *c.bytes);
    tv::Document* doc = nullptr;
    const int opens = tvtest::CountOpens(QFile::encodeName(path).toStdString(), [&] {
      if (c.split < 0) {
        doc = report.OpenDocumentFile(path, host->area, false);
        if (auto* shown = doc ? dynamic_cast<tv::CREDoc*>(doc)->ReportView() : nullptr) shown->buffer().waitForIndex();
        return;
      }
      host->settings->SetSplitSize(c.split);
      tv::CProjectDoc* project = Open(path);
      doc = project;
      if (!project) return;
      ViewOf(project)->buffer().waitForIndex();
      // Every section shown is a range of the open file, not another open.
      for (int32_t k = 0; c.split == 0 && k < project->Table().entryCount(); ++k) project->StreamSectionIntoView(k);
    });
    ASSERT_NE(doc, nullptr) << c.name;
    EXPECT_EQ(opens, 1) << c.name;
    doc->OnCloseDocument();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A read error of the load (at its first block, or behind the first screen)
// is the document's one message; the window does not stay with part of the text.
TEST_F(ProjectFixture, AReadErrorDuringTheLoadIsReported) {
  const QString path = WriteFile(QStringLiteral("EIO.prp"), BigExample(400000));
  for (int64_t from : {int64_t(0), int64_t(12) << 20}) {
    messages.clear();
    tv::ReportFeed::FailReadsFromForTest(from, EIO);
    tv::CProjectDoc* doc = OpenAndShow(path);
    if (doc) doc = WaitForOpen(doc);
    tv::ReportFeed::FailReadsFromForTest(-1, 0);
    EXPECT_EQ(doc, nullptr) << from;
    ASSERT_EQ(messages.size(), 1u) << from;
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Unable to open %1.").arg(path))) << messages[0].text.toStdString();
    EXPECT_TRUE(host->area->subWindowList().isEmpty()) << from;
  }
}

// Split mode: a chosen big section is the file's range, read on demand.
TEST_F(ProjectFixture, ABigSectionIsReadFromTheFileOnDemand) {
  host->settings->SetSplitSize(0);
  tv::CProjectDoc* doc = Open(WriteFile(QStringLiteral("BIGSPLIT.prp"), BigExample(400000)));
  ASSERT_NE(doc, nullptr);
  const int32_t last = doc->Table().entryCount() - 1;
  const tv::SectionEntry* entry = doc->Table().entry(last);
  ASSERT_NE(entry, nullptr);
  ASSERT_GT(entry->textLength, int64_t(16) << 20);
  ASSERT_TRUE(doc->StreamSectionIntoView(last));
  tv::CProjectView* view = ViewOf(doc);
  EXPECT_TRUE(view->buffer().isFileBacked());
  EXPECT_EQ(view->textLength(), entry->textLength);
  QFile in(doc->GetReportPath());
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray file = in.readAll();
  QByteArray tail = file.mid(entry->shownBegin + entry->textLength - 10, 10);
  for (qsizetype k = 0; k + 1 < tail.size(); ++k)
    if (tail[k] == '\r' && tail[k + 1] == '\n') tail[k] = ' ';
  if (tail.endsWith('\r')) tail[tail.size() - 1] = ' ';
  EXPECT_EQ(view->textRange(view->textLength() - 10, -1), tail);
  EXPECT_EQ(view->textRange(0, 10), file.mid(entry->shownBegin, 10).replace('\r', ' '));
  EXPECT_EQ(doc->CurrentSection(), last);
}

}  // namespace

// Esc on a project report's open (its progress task cancelled): the parse
// stops and the window goes, without a message.
TEST_F(ProjectFixture, CancellingTheOpenStopsTheParseAndClosesTheWindow) {
  QPointer<tv::CProjectDoc> doc = OpenAndShow(WriteExample());
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->OpenTask(), nullptr);
  doc->OpenTask()->Cancel();
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return doc.isNull();
  }, 5000));
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  EXPECT_TRUE(messages.empty());
}
