// Live reports: a report window follows its file on disk (rewritten in place,
// replaced by rename, deleted and written again), keeping the place shown;
// and long operations of a report window (open, Replace All, Save As) can be
// cancelled without leaving anything half-done.
#include "ViewFixture.h"

#include "live/LiveReport.h"
#include "live/PagePosition.h"
#include "progress/ProgressTask.h"
#include "richedit/view/FindOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>

using tv::CREDoc;
using tv::PageLine;

namespace {

// A report of `pages` pages of 50 lines; `tag` marks every line, so a test
// can tell the old text from the new.
QByteArray Report(int pages, const QByteArray& tag, int extraLinesOnPage1 = 0) {
  QByteArray out;
  for (int p = 0; p < pages; ++p) {
    out += '\f';
    const int lines = 50 + (p == 1 ? extraLinesOnPage1 : 0);
    for (int l = 0; l < lines; ++l) out += tag + " page " + QByteArray::number(p + 1) + " line " + QByteArray::number(l) + "\r\n";
  }
  return out;
}

// Writes the file in place (same inode), as a writer that truncates does.
void Rewrite(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Writes a new file beside it and renames it over the report.
void ReplaceByRename(const QString& path, const QByteArray& bytes) {
  const QString tmp = path + QStringLiteral(".new");
  {
    QFile f(tmp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  ASSERT_EQ(std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()), 0);
}

QByteArray TopLineText(tv::TextView* view) {
  const int64_t start = view->lineIndex(view->firstVisibleLine());
  QByteArray line = view->textRange(start, view->buffer().nextLineStart(start));
  while (line.endsWith('\n') || line.endsWith(' ')) line.chop(1);
  return line;
}

// The user types "MINE " into the report's first line.
bool EditTheTop(tv::TextView* view) {
  view->setReadOnly(false);
  view->setSelection(1, 1);
  return view->replaceSelection(QStringLiteral("MINE "));
}

bool WaitForText(tv::TextView* view, const QByteArray& tag, int ms = 8000) {
  return QTest::qWaitFor([&] { return view->textRange(0, 64).contains(tag); }, ms);
}

}  // namespace

using LiveReport = ViewFixture;

TEST(PagePosition, PageLineAndColumnOfAPlaceAndFoundAgain) {
  const struct {
    const char* text;
    int64_t pos;
    PageLine at;
  } cases[] = {
      {"a\nb\nc", 4, {0, 2, 0}},           // no form feed: page 0
      {"\fa\nb\n\fc\nd\n", 8, {1, 1, 0}},  // second page, second line
      {"\fa\nb\n\fc\nd\n", 6, {1, 0, 1}},  // the line holding the form feed starts the page
      {"x\ny\fz\nw\n", 4, {1, 0, 2}},      // a form feed inside a line
      {"\fa\nb\n\fc\nd\n", 0, {0, 0, 0}},  // a leading form feed begins page 0
  };
  for (const auto& c : cases) {
    tv::TextBuffer text;
    text.setText(c.text);
    EXPECT_EQ(tv::PageLineAt(text, c.pos), c.at) << c.text << " @" << c.pos;
    EXPECT_EQ(tv::FindPageLine(text, c.at), c.pos) << c.text;
  }
  // In a rewritten text: lines added on an earlier page do not move the place;
  // a shorter page, line or report gives the nearest place before it.
  tv::TextBuffer text;
  text.setText("\fnew\nlines\nhere\na\n\fc\nd\n");
  const tv::Pos d = text.find("d", 0, tv::FR_DOWN);
  EXPECT_EQ(tv::FindPageLine(text, {1, 1, 0}), d);
  EXPECT_EQ(tv::FindPageLine(text, {1, 9, 0}), d);
  EXPECT_EQ(tv::FindPageLine(text, {1, 1, 7}), d + 1) << "the end of a shorter line";
  EXPECT_EQ(tv::FindPageLine(text, {0, 9, 0}), text.find("a\n", 0, tv::FR_DOWN)) << "the last line of page 0";
  EXPECT_EQ(tv::FindPageLine(text, {7, 0, 0}), text.find("\fc", 0, tv::FR_DOWN));
}

TEST_F(LiveReport, AnUneditedReportReloadsInPlaceKeepingPageAndLine) {
  const QString path = WriteFile("live.srp", Report(8, "old"));
  CREDoc* doc = Open(path);
  tv::TextView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  // Page 5 (the engine's page 4: the leading form feed begins page 0), line 10 at the top.
  view->buffer().waitForIndex();
  view->scrollToTop(tv::FindPageLine(view->buffer(), {4, 10, 0}));
  ASSERT_EQ(TopLineText(view), "old page 5 line 10");

  // Rewritten in place with 7 more lines on page 2: the top stays page 5 line 10.
  Rewrite(path, Report(9, "new", 7));
  ASSERT_TRUE(WaitForText(view, "new"));
  EXPECT_EQ(TopLineText(view), "new page 5 line 10");
  EXPECT_EQ(view->textLength(), Report(9, "new", 7).size());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(host->prompts.reloadQuestions.isEmpty()) << "an unedited report is not asked about";

  // Replaced by rename (a new inode), twice: the watch follows the name.
  for (const QByteArray& tag : {QByteArray("renamed"), QByteArray("again")}) {
    ReplaceByRename(path, Report(6, tag));
    ASSERT_TRUE(WaitForText(view, tag)) << tag.constData();
    EXPECT_EQ(TopLineText(view), tag + " page 5 line 10");
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(LiveReport, AnEditedReportAsksAndKeepMineWaitsForTheNextChange) {
  const QString path = WriteFile("edited.srp", Report(2, "old"));
  CREDoc* doc = Open(path);
  tv::TextView* view = ViewOf(doc);
  ASSERT_TRUE(EditTheTop(view));
  ASSERT_TRUE(doc->IsModified());

  Rewrite(path, Report(2, "new1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->prompts.reloadQuestions.size() == 1; }, 8000));
  EXPECT_EQ(host->prompts.reloadQuestions.front(), path);
  // Keep mine (the test prompts' default): the edits stay, nothing asked again.
  QTest::qWait(2 * tv::ReportWatcher::kSettleMs);
  EXPECT_EQ(host->prompts.reloadQuestions.size(), 1);
  EXPECT_TRUE(view->textRange(0, 16).contains("MINE"));
  EXPECT_TRUE(doc->IsModified());

  // The next change asks again; Reload loads it and the window is unmodified.
  host->prompts.reloadChanged = [](const QString&) { return true; };
  Rewrite(path, Report(2, "new2"));
  ASSERT_TRUE(WaitForText(view, "new2"));
  EXPECT_EQ(host->prompts.reloadQuestions.size(), 2);
  EXPECT_FALSE(view->textRange(0, 64).contains("MINE"));
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(LiveReport, ADeletedReportKeepsItsWindowWithANoticeAndReturnsWhenWrittenAgain) {
  const QString path = WriteFile("gone.srp", Report(2, "old"));
  CREDoc* doc = Open(path);
  tv::TextView* view = ViewOf(doc);
  const QByteArray before = view->textRange(0, -1);
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !doc->Live()->Notice().isEmpty(); }, 8000));
  EXPECT_TRUE(doc->Live()->Notice().contains("gone.srp was deleted on disk"));
  EXPECT_EQ(host->area->subWindowList().size(), 1);
  EXPECT_EQ(view->textRange(0, -1), before) << "the text stays as it was";
  auto* notice = view->findChild<QLabel*>(QStringLiteral("reportNotice"));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  const QRect text = view->viewport()->geometry();
  EXPECT_FALSE(notice->geometry().intersects(text)) << "the notice is a bar above the text, not over it";
  EXPECT_GE(text.top(), notice->geometry().bottom());

  ASSERT_FALSE(host->messages.isEmpty());
  EXPECT_TRUE(host->messages.last().contains("gone.srp was deleted on disk")) << "the status line says so too";

  WriteFile("gone.srp", Report(3, "back"));
  ASSERT_TRUE(WaitForText(view, "back"));
  EXPECT_TRUE(doc->Live()->Notice().isEmpty());
  EXPECT_FALSE(notice->isVisible());
  EXPECT_LT(view->viewport()->geometry().top(), text.top()) << "the text takes the bar's room back";
  EXPECT_TRUE(host->messages.last().isEmpty()) << "the status line forgets the deletion: " << host->messages.last().toStdString();
}

// A change reaches the document by two channels, the watcher and the text's
// own reads; an edited report must hear of one change once, whichever comes
// first. Questions are counted through both ways one could be asked: the
// prompts and the message boxes.
TEST_F(LiveReport, OneChangeOfAnEditedReportAsksOneQuestion) {
  const struct {
    const char* what;
    std::function<void(const QString&)> change;
  } cases[] = {
      {"rewritten", [](const QString& path) { Rewrite(path, Report(3, "new")); }},
      {"appended", [](const QString& path) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write(Report(1, "more"));
       }},
  };
  for (const auto& c : cases) {
    const QString path = WriteFile(QStringLiteral("%1.srp").arg(c.what), Report(2, "old"));
    CREDoc* doc = Open(path);
    tv::TextView* view = ViewOf(doc);
    ASSERT_TRUE(EditTheTop(view));
    host->prompts.reloadQuestions.clear();
    messages.clear();

    c.change(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->prompts.reloadQuestions.size() + messages.size() >= 1; }, 8000))
        << c.what;
    // Then the text's channel: a print between pages, or a read, finds the file changed.
    EXPECT_NE(doc->Text().checkSource(), tv::SourceChange::None) << c.what;
    // Long enough for the watcher's settle and poll and the text's poll to have spoken too.
    QTest::qWait(2 * tv::ReportWatcher::kSettleMs + tv::ReportWatcher::kPollMs + 500);
    EXPECT_EQ(host->prompts.reloadQuestions.size(), 1) << c.what;
    EXPECT_TRUE(messages.empty()) << c.what << ": " << (messages.empty() ? "" : messages[0].text.toStdString());
    EXPECT_TRUE(view->textRange(0, 16).contains("MINE")) << c.what << ": kept";
    CloseAll();
  }
}

TEST_F(LiveReport, AfterSaveAsTheWindowFollowsTheNewFile) {
  const QString path = WriteFile("first.srp", Report(2, "old"));
  CREDoc* doc = Open(path);
  tv::TextView* view = ViewOf(doc);
  ASSERT_TRUE(EditTheTop(view));
  const QString copy = dir.filePath("mine.srp");
  host->prompts.saveAs = [&](QFileDialog& d) {
    d.selectFile(copy);
    static_cast<QDialog&>(d).accept();
    return d.result();
  };
  ASSERT_TRUE(doc->DoSaveAs());
  host->prompts.saveAs = nullptr;
  EXPECT_EQ(doc->GetReportPath(), copy);
  EXPECT_FALSE(doc->IsModified());
  // The text is read from the saved file now, not from the report it came from.
  EXPECT_EQ(QString::fromStdString(doc->Text().sourcePath()), copy);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isIndexing(); }, 8000));
  EXPECT_TRUE(view->textRange(0, 16).contains("MINE"));

  // The report it came from changes: nothing to do with this window any more.
  Rewrite(path, Report(2, "other"));
  QTest::qWait(2 * tv::ReportWatcher::kSettleMs + tv::ReportWatcher::kPollMs + 500);
  EXPECT_TRUE(host->prompts.reloadQuestions.isEmpty());
  EXPECT_TRUE(view->textRange(0, 16).contains("MINE"));
  EXPECT_EQ(doc->Text().sourceChange(), tv::SourceChange::None);

  // The saved file changes: the window (unedited since the save) follows it.
  Rewrite(copy, Report(2, "theirs"));
  ASSERT_TRUE(WaitForText(view, "theirs"));
  EXPECT_TRUE(host->prompts.reloadQuestions.isEmpty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(LiveReport, OpeningAgainReloadsAChangedReportAtOnce) {
  // What a hand-off of an open report does (the document manager calls OnOpenAgain).
  const QString path = WriteFile("handoff.srp", Report(2, "old"));
  CREDoc* doc = Open(path);
  Rewrite(path, Report(2, "handed"));
  doc->OnOpenAgain();
  EXPECT_TRUE(ViewOf(doc)->textRange(0, 64).contains("handed")) << "no wait for the file to settle";
  doc->OnOpenAgain();  // unchanged since: nothing happens
  EXPECT_TRUE(messages.empty());
}

// ---- a changed file under an open report ------------------------------------------------

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Append(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
  f.write(bytes);
}

// The text of the line holding `pos`, without its line end.
QByteArray LineTextAt(tv::TextView* view, int64_t pos) {
  const tv::TextBuffer& text = view->buffer();
  QByteArray line = view->textRange(text.lineStartAt(pos), text.nextLineStart(pos));
  while (line.endsWith('\n') || line.endsWith(' ')) line.chop(1);
  return line;
}

// An edited report whose file changes on disk, the user keeping the edits:
// Save As writes the edited text byte for byte where the bytes it reads from
// the file are still the report as opened, and otherwise writes nothing and
// says why, naming the report and that the window's text is incomplete.
TEST_F(LiveReport, SaveAsAfterKeepWritesTheEditedTextOrNothing) {
  const QByteArray original = Report(3600, "old");  // 4.5 MB: many blocks, few of them shown
  QByteArray edited = original;
  edited.insert(1, "MINE ");
  const struct {
    const char* what;
    std::function<void(const QString&)> change;
    bool writes;
  } cases[] = {
      {"replaced by rename", [](const QString& p) { ReplaceByRename(p, Report(3, "new")); }, true},
      {"appended", [](const QString& p) { Append(p, Report(2, "more")); }, true},
      {"rewritten in place, same bytes", [&](const QString& p) { Rewrite(p, original); }, true},
      {"rewritten in place", [](const QString& p) { Rewrite(p, Report(3600, "new")); }, false},
      {"truncated", [&](const QString& p) { ASSERT_TRUE(QFile::resize(p, original.size() / 2)); }, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = WriteFile(QStringLiteral("keep%1.srp").arg(++i), original);
    CREDoc* doc = Open(path);
    tv::TextView* view = ViewOf(doc);
    ASSERT_TRUE(view->buffer().isFileBacked());
    view->setReadOnly(false);
    view->setSelection(1, 1);
    ASSERT_TRUE(view->replaceSelection(QStringLiteral("MINE ")));

    host->prompts.reloadQuestions.clear();
    messages.clear();
    c.change(path);
    // Keep: the test prompts' answer to the watcher, Ok (not Reload) to the view's own notice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->prompts.reloadQuestions.isEmpty() || !messages.empty(); }, 8000));
    QTest::qWait(2 * tv::ReportWatcher::kSettleMs);
    ASSERT_TRUE(doc->IsModified()) << "the edits were kept";
    messages.clear();

    const QString copy = dir.filePath(QStringLiteral("copy%1.txt").arg(i));
    const bool saved = doc->SaveTextAs(copy);
    if (c.writes) {
      EXPECT_TRUE(saved);
      const QByteArray written = ReadFile(copy);
      EXPECT_EQ(written.size(), edited.size());
      EXPECT_TRUE(written == edited) << "the copy is the edited text, byte for byte";
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_FALSE(saved);
      EXPECT_FALSE(QFile::exists(copy)) << "nothing written";
      ASSERT_EQ(messages.size(), 1u);
      const QString& text = messages[0].text;
      EXPECT_TRUE(text.startsWith("Unable to save")) << text.toStdString();
      EXPECT_TRUE(text.contains(QFileInfo(path).fileName()) && text.contains("since it was opened") &&
                  text.contains("incomplete"))
          << text.toStdString();
    }
    CloseAll();
  }
  // No temporary file of a refused save stays behind.
  const QStringList left = QDir(dir.path()).entryList(QDir::Files);
  for (const QString& name : left) EXPECT_TRUE(name.startsWith("keep") || name.startsWith("copy")) << name.toStdString();
}

// A report big enough that its line index is built in the background after
// the first screen: a reload in place keeps the top line, the caret and the
// selection on their pages and lines (and columns) after an append, a cut
// that leaves the place in the file, and a replacement with more lines on an
// earlier page; the next Down moves one line from there.
TEST_F(LiveReport, AReloadKeepsTopCaretAndSelectionOfABigReport) {
  const QByteArray original = Report(19000, "old");  // 22 MB
  ASSERT_GE(original.size(), 20 << 20);
  const QString path = WriteFile("big-live.srp", original);
  CREDoc* doc = Open(path);
  tv::TextView* view = ViewOf(doc);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->buffer().isIndexComplete(); }, 20000));
  const tv::PageLine top{14999, 10, 0}, anchor{14999, 12, 4}, caret{14999, 14, 9};
  view->setSelection(tv::FindPageLine(view->buffer(), anchor), tv::FindPageLine(view->buffer(), caret));
  view->scrollToTop(tv::FindPageLine(view->buffer(), top));
  ASSERT_EQ(TopLineText(view), "old page 15000 line 10");

  const auto placeIs = [&](const QByteArray& tag) {
    const tv::TextBuffer& text = view->buffer();
    const int64_t c = view->caretPosition(), a = view->anchorPosition();
    return TopLineText(view) == tag + " page 15000 line 10" && LineTextAt(view, c) == tag + " page 15000 line 14" &&
           c - text.lineStartAt(c) == 9 && LineTextAt(view, a) == tag + " page 15000 line 12" &&
           a - text.lineStartAt(a) == 4;
  };
  const struct {
    const char* what;
    std::function<void()> change;
    QByteArray tag;
    int64_t size;
  } steps[] = {
      {"appended", [&] { Append(path, Report(1, "more")); }, "old", original.size() + Report(1, "more").size()},
      {"cut short, the place kept", [&] { ASSERT_TRUE(QFile::resize(path, Report(15500, "old").size())); }, "old",
       Report(15500, "old").size()},
      {"replaced, more lines on page 2", [&] { ReplaceByRename(path, Report(16000, "new", 7)); }, "new",
       Report(16000, "new", 7).size()},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->textLength() == s.size; }, 20000)) << "reloaded";
    EXPECT_TRUE(QTest::qWaitFor([&] { return placeIs(s.tag); }, 20000))
        << "top " << TopLineText(view).constData() << ", caret " << LineTextAt(view, view->caretPosition()).constData();
    // Nothing moves it afterwards (a late restore, or a caret left at the top).
    QTest::qWait(300);
    EXPECT_TRUE(placeIs(s.tag));
  }
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(LineTextAt(view, view->caretPosition()), "new page 15000 line 15");
  EXPECT_TRUE(TopLineText(view).startsWith("new page 15000 ")) << TopLineText(view).constData();
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(doc->IsModified());
}

// ---- progress and cancel ------------------------------------------------------------

TEST_F(LiveReport, ACancelledReplaceAllChangesNothing) {
  QByteArray text;
  while (text.size() < (12 << 20)) text += QByteArray(100, '.') + " cost item 0042 total\n";
  CREDoc* doc = Open(WriteFile("big.srp", text));
  tv::TextView* view = ViewOf(doc);
  view->buffer().waitForLoad();
  view->setReadOnly(false);
  tv::FindOptions find;
  find.what = QStringLiteral("0042");
  find.down = true;

  // Esc as the replacement starts: a blocking task takes it wherever it is pressed.
  auto started = QObject::connect(tv::ProgressTask::Board(), &tv::ProgressBoard::taskStarted, [&](tv::ProgressTask*) {
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  EXPECT_EQ(view->replaceAll(find, QStringLiteral("X")), -1);
  QObject::disconnect(started);
  EXPECT_EQ(view->textRange(0, -1), text);
  EXPECT_FALSE(view->canUndo());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(tv::ProgressTask::Board()->BlockingRunning()) << "the replacement's task has gone";

  // Not cancelled: every match replaced, and one undo takes all back.
  const int64_t n = view->replaceAll(find, QStringLiteral("X"));
  EXPECT_EQ(n, text.count("0042"));
  view->undo();
  EXPECT_EQ(view->textRange(0, -1), text);
}

TEST(ProgressTask, ABlockingTaskHoldsOffInputButEsc) {
  QWidget window;
  window.show();
  int clicks = 0;
  struct Counter : QObject {
    int* n;
    explicit Counter(int* c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress) ++*n;
      return false;
    }
  } counter(&clicks);
  window.installEventFilter(&counter);
  {
    tv::ProgressTask task(QStringLiteral("Working..."), 100);
    EXPECT_TRUE(tv::ProgressTask::Board()->BlockingRunning());
    QCoreApplication::postEvent(&window, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QTest::qWait(40);
    EXPECT_TRUE(task.Step(10));
    EXPECT_EQ(clicks, 0) << "a click during the work is not delivered";
    EXPECT_FALSE(task.IsVisible()) << "nothing shows in the first half second";
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QTest::qWait(40);
    EXPECT_FALSE(task.Step(20));
    EXPECT_TRUE(task.IsCancelled());
  }
  EXPECT_FALSE(tv::ProgressTask::Board()->BlockingRunning());
  QCoreApplication::postEvent(&window, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1) << "input flows again once the work is done";
}

TEST_F(LiveReport, CancellingABigOpenClosesItsWindow) {
  QByteArray text;
  while (text.size() < (48 << 20)) text += "a report line of some length for the loader to read\n";
  CREDoc* doc = Open(WriteFile("open.srp", text));
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->OpenTask(), nullptr) << "a big open shows its progress";
  EXPECT_EQ(doc->OpenTask()->GetKind(), tv::ProgressTask::Kind::Background);
  QPointer<tv::Document> alive(doc);
  doc->OpenTask()->Cancel();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return alive.isNull();
  }, 5000));
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  EXPECT_TRUE(messages.empty()) << "a cancel is not a failure";
  EXPECT_EQ(tv::ProgressTask::Board()->Current(), nullptr);
}

