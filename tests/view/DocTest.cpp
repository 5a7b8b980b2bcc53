/*
 * Tests the report document CREDoc through ViewFixture, which provides a host with settings and an
 * MDI area, a temporary directory, Open, ViewOf, FrameOf, CloseAll, and the recorded message boxes
 * with a scripted answer. The tests cover orientation, margins and read-only taken from the
 * application host and from one-run registry values. They also check how files load, including
 * plain and rich text, missing files and running out of memory, and how titles are set. Further
 * tests cover the close prompt, Save As to a copy while the report itself is never overwritten,
 * and failures and cancels that leave no files behind. The last tests cover progress on the status
 * bar, sending mail through an argument list, and reloading when the report changes on disk.
 */
#include "ViewFixture.h"

#include "core/DocPrefs.h"

#include "core/SafeFileWriter.h"
#include "docview/Prompts.h"
#include "live/LiveReport.h"
#include "progress/ProgressTask.h"
#include "richedit/buffer/LineFeedIndex.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QtTest/QTest>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

using tv::CREDoc;

namespace {

// Writes a DWORD under HKEY_CURRENT_USER in the registry store. Any non-zero result stops this
// helper through ASSERT.
void WriteDword(const char* key, const char* name, uint32_t value) {
  ASSERT_EQ(tv::CRegistryStore::Instance().WriteDword(nullptr, tv::HKEY_CURRENT_USER, key, name, value), 0);
}

// Returns the whole file, or an empty array after recording a failure if the file cannot be
// opened.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

}  // namespace

using ReportDoc = ViewFixture;

TEST_F(ReportDoc, OrientationAtConstructionAndAfterOpening) {
  const struct {
    int app;
    int param;  // ParamDocOrientation, 0 = absent
    int constructed;
  } cases[] = {{1, 2, 2}, {1, 0, 1}, {1, 1, 1}, {0, 2, 2}, {0, 0, 0}, {2, 2, 2}};
  for (const auto& c : cases) {
    host->settings->SetOrientation(c.app);
    // The value is deleted in every round so that one case's value does not carry into the next.
    tv::CRegistryStore::Instance().DeleteValue(nullptr, tv::HKEY_CURRENT_USER, tv::kPageSetupKey,
                                               "ParamDocOrientation");
    if (c.param) WriteDword(tv::kPageSetupKey, "ParamDocOrientation", c.param);
    CREDoc fresh;
    EXPECT_EQ(fresh.GetDocPrefs()->GetOrientation(), c.constructed) << c.app << " " << c.param;
  }
  host->settings->SetOrientation(1);
  WriteDword(tv::kPageSetupKey, "ParamDocOrientation", 2);
  CREDoc* doc = Open(WriteFile("a.srp", "a\r\n"));
  // After opening, the one-run value 2 still beats the app's 1. The default margins are 500 on
  // every side, and m_szDocName holds the file path in the file system's encoding.
  EXPECT_EQ(doc->GetDocPrefs()->GetOrientation(), 2) << "the one-run landscape request holds through the open";
  EXPECT_EQ(doc->GetDocPrefs()->GetMargins(), (tv::Rect{500, 500, 500, 500}));
  EXPECT_STREQ(doc->GetDocPrefs()->m_szDocName, QFile::encodeName(dir.filePath("a.srp")).constData());
  // A written 0 behaves like an absent value, so the next open takes the application's
  // orientation, 1.
  WriteDword(tv::kPageSetupKey, "ParamDocOrientation", 0);
  doc = Open(WriteFile("b.srp", "b\r\n"));
  EXPECT_EQ(doc->GetDocPrefs()->GetOrientation(), 1) << "without it, opening takes the application's orientation";
}

// A host whose answers differ from the store: what a document takes comes
// from the application host alone.
class ScriptedHost : public StandInHost {
 public:
  // Each override answers from a public field, so the test can change the host's answers between
  // documents.
  tv::DocumentDefaults GetDocumentDefaults() override { return defaults; }
  bool LandscapeRequested() override { return landscape; }
  bool ReadOnlyRequested() override { return readOnly; }
  tv::DocumentDefaults defaults;
  bool landscape = false;
  bool readOnly = false;
};

TEST_F(ReportDoc, SettingsAndOneRunRequestsComeThroughTheHost) {
  host.reset();
  auto scripted = std::make_unique<ScriptedHost>();
  // A reference is kept so the fields can still be set after ownership moves into the fixture's
  // host.
  ScriptedHost& h = *scripted;
  host = std::move(scripted);
  ASSERT_EQ(host->settings->GetOrientation(), 0) << "the store says: no orientation, default margins";
  h.defaults.orientation = 1;
  h.defaults.margins = {100, 200, 300, 400};
  h.landscape = true;
  h.readOnly = true;
  CREDoc* doc = Open(WriteFile("a.srp", "a\r\n"));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(ViewOf(doc)->isReadOnly());
  EXPECT_EQ(doc->GetDocPrefs()->GetMargins(), (tv::Rect{100, 200, 300, 400}));
  // The landscape request gives 2 even though the host's defaults say 1.
  EXPECT_EQ(doc->GetDocPrefs()->GetOrientation(), 2) << "the one-run landscape request holds through the open";
  CREDoc fresh;
  // A document constructed directly also asks the host, so it gets the same orientation and
  // read-only state.
  EXPECT_EQ(fresh.GetDocPrefs()->GetOrientation(), 2);
  EXPECT_TRUE(fresh.GetDocPrefs()->IsReadOnly());
  // With both one-run requests off, orientation falls back to the defaults (1), and read-only now
  // comes from openReadOnly alone.
  h.landscape = h.readOnly = false;
  h.defaults.openReadOnly = true;
  CREDoc plain;
  EXPECT_EQ(plain.GetDocPrefs()->GetOrientation(), 1);
  EXPECT_TRUE(plain.GetDocPrefs()->IsReadOnly());
}

TEST_F(ReportDoc, ReadOnlyFromSettingOrOneRunRequest) {
  const struct {
    uint8_t setting;
    int param;  // ParamDocOpenReadOnly, -1 = absent
    bool readOnly;
  } cases[] = {{0, -1, false}, {0, 0, false}, {0, 1, true}, {0, 7, true}, {1, -1, true}, {1, 0, true}};
  const QString path = WriteFile("a.srp", "text\r\n");
  for (const auto& c : cases) {
    host->settings->SetOpenReadOnly(c.setting);
    tv::CRegistryStore::Instance().DeleteValue(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey,
                                               "ParamDocOpenReadOnly");
    if (c.param >= 0) WriteDword(tv::kSettingsKey, "ParamDocOpenReadOnly", static_cast<uint32_t>(c.param));
    CREDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    tv::CProjectView* view = ViewOf(doc);
    EXPECT_EQ(view->isReadOnly(), c.readOnly) << int(c.setting) << " " << c.param;
    // Typing "xy" at the start proves whether the view really refuses edits, not just what its
    // flag says.
    view->setSelection(0, 0);
    QTest::keyClicks(view, "xy");
    EXPECT_EQ(view->textRange(0, 2) == "xy", !c.readOnly);
    // Each case closes its document so that the next Open reads the file again under the new
    // setting.
    CloseAll();
  }
}

TEST_F(ReportDoc, OpenLoadsEveryByteAndIsUnmodified) {
  CREDoc* doc = Open(WriteFile("a.srp", QByteArray("A\r\nB\r\n\fPAGE 2\rX\r\n")));
  ASSERT_NE(doc, nullptr);
  // Each CR LF is shown as a space followed by LF, which keeps the byte count. A lone CR and the
  // form feed stay as they are.
  EXPECT_EQ(ViewOf(doc)->textRange(0, -1), QByteArray("A \nB \n\fPAGE 2\rX \n"));
  EXPECT_EQ(doc->GetDocKindFlag(), 0);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(ViewOf(doc)->isModified());
  EXPECT_EQ(doc->GetReportPath(), dir.filePath("a.srp"));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("a.srp"));

  CREDoc* rtf = Open(WriteFile("b.srp", "{\\rtf1 hello}"));
  ASSERT_NE(rtf, nullptr);
  // Content that starts with an RTF header gives kind flag 1, and the view holds only the rendered
  // text.
  EXPECT_EQ(rtf->GetDocKindFlag(), 1);
  EXPECT_EQ(ViewOf(rtf)->textRange(0, -1), QByteArray("hello")) << "read as rich text";
}

TEST_F(ReportDoc, MissingFileFailsAndLeavesNoWindow) {
  EXPECT_EQ(Open(dir.filePath("missing.srp")), nullptr);
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  // A missing file gives exactly one message and no window.
  ASSERT_EQ(messages.size(), 1u);
}

// A load that fails after the first screen (here the line index runs out of
// memory) is never left as a window that looks complete.
TEST_F(ReportDoc, ALoadOutOfMemoryLeavesAMessageAndNoWindow) {
  const QString path = WriteFile("memory.srp", "A\r\nB\r\n");
  // With a limit of 0, the line index fails on its first chunk; -1 removes the limit. Open still
  // returns the document because the failure only comes after the first screen.
  tv::LineFeedIndex::FailChunksAfterForTest(0);
  CREDoc* doc = Open(path);
  tv::LineFeedIndex::FailChunksAfterForTest(-1);
  ASSERT_NE(doc, nullptr);
  // The message arrives asynchronously. The deferred deletes then have to run before the window is
  // gone from the area.
  QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1u, 2000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages[0].text,
            QStringLiteral("Unable to open %1.\n\nThere is not enough memory for the whole report.").arg(path));
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
}

TEST_F(ReportDoc, PendingTitleNamesOnlyTheFirstDocument) {
  // The pending title is used up by the first document only, so the second one is named after its
  // file.
  host->settings->SetPendingTitle("Plant 7 Scan");
  CREDoc* first = Open(WriteFile("a.srp", "a\r\n"));
  CREDoc* second = Open(WriteFile("b.srp", "b\r\n"));
  EXPECT_EQ(first->GetTitle(), QStringLiteral("Plant 7 Scan"));
  EXPECT_EQ(second->GetTitle(), QStringLiteral("b.srp"));
  EXPECT_FALSE(host->settings->HasPendingTitle());
}

TEST_F(ReportDoc, NewDocumentIsPlainTextWithoutMargins) {
  // An empty path creates a new document: plain text, no margins, nothing in it, and unmodified.
  CREDoc* doc = static_cast<CREDoc*>(tmpl->OpenDocumentFile(QString(), host->area, false));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDocKindFlag(), 0);
  EXPECT_EQ(doc->GetDocPrefs()->GetMargins(), (tv::Rect{0, 0, 0, 0}));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(ViewOf(doc)->textLength(), 0);
}

TEST_F(ReportDoc, ClosingAChangedReportOffersSaveAsDiscardOrCancel) {
  const QString path = WriteFile("a.srp", "abc\r\n");
  CREDoc* doc = Open(path);
  tv::CProjectView* view = ViewOf(doc);
  QTest::keyClicks(view, "zz");
  ASSERT_TRUE(doc->IsModified());

  // Cancel as the answer: the prompt offers three buttons, and its Save button is labelled "Save
  // &As...".
  answer = QMessageBox::Cancel;
  FrameOf(doc)->close();
  QApplication::processEvents();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  QStringList texts;
  for (const auto& [button, text] : messages[0].buttonTexts) texts << text;
  EXPECT_EQ(texts, (QStringList{"Save &As...", "&Discard", "&Cancel"}));
  EXPECT_EQ(host->area->subWindowList().size(), 1) << "cancel keeps the window";

  // Save As... from the prompt: a cancelled dialog keeps the window, a saved
  // copy lets it close.
  answer = QMessageBox::Save;
  // Rejecting the Save As dialog keeps the window open.
  host->prompts.saveAs = [](QFileDialog&) { return int(QDialog::Rejected); };
  FrameOf(doc)->close();
  QApplication::processEvents();
  EXPECT_EQ(host->area->subWindowList().size(), 1);
  const QString copy = dir.filePath("kept.txt");
  // Accepting with a copy's name saves the edit "zz" followed by the original text, with CR LF
  // restored, and then lets the window close.
  host->prompts.saveAs = [&](QFileDialog& d) {
    d.selectFile(copy);
    static_cast<QDialog&>(d).accept();
    return d.result();
  };
  FrameOf(doc)->close();
  QApplication::processEvents();
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  EXPECT_EQ(ReadAll(copy), QByteArray("zzabc\r\n"));
  doc = Open(path);
  QTest::keyClicks(ViewOf(doc), "zz");

  // Discard closes the window without writing anything.
  answer = QMessageBox::Discard;
  FrameOf(doc)->close();
  QApplication::processEvents();
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  EXPECT_EQ(ReadAll(path), QByteArray("abc\r\n")) << "the report file is never written";
}

TEST_F(ReportDoc, SaveAsProposesAnEditedCopyRefusesTheReportAndNamesTheWindowAfterTheCopy) {
  const QString path = WriteFile("a.srp", "one\r\ntwo \r\n");
  CREDoc* doc = Open(path);
  tv::CProjectView* view = ViewOf(doc);
  // The caret is placed at the end, so "three" is added after the last line end without one of its
  // own.
  view->setSelection(view->textLength(), view->textLength());
  QTest::keyClicks(view, "three");
  const QString target = dir.filePath("copy.txt");
  QString proposed;
  int resultOnReport = -1;
  size_t messagesOnReport = 0;
  // The callback first accepts the report's own path, which is refused with one message while the
  // dialog stays open, and then accepts the target.
  host->prompts.saveAs = [&](QFileDialog& d) {
    proposed = d.selectedFiles().value(0);
    // The report's own name is refused while the dialog stays open...
    d.selectFile(path);
    static_cast<QDialog&>(d).accept();
    resultOnReport = d.result();
    messagesOnReport = messages.size();
    // ...and the user goes on to another name.
    d.selectFile(target);
    static_cast<QDialog&>(d).accept();
    return d.result();
  };
  ASSERT_TRUE(doc->OnCmdMsg(tv::cmd::kFileSaveAs));
  // The proposed name puts " (edited)" before the extension.
  EXPECT_EQ(proposed, dir.filePath("a (edited).srp"));
  EXPECT_NE(resultOnReport, QDialog::Accepted);
  EXPECT_EQ(messagesOnReport, 1u);
  EXPECT_EQ(ReadAll(path), QByteArray("one\r\ntwo \r\n")) << "the report is never written";
  // The trailing space of "two " survives even though the view shows its CR as a space.
  EXPECT_EQ(ReadAll(target), QByteArray("one\r\ntwo \r\nthree"));
  EXPECT_FALSE(doc->IsModified()) << "the edits are safe in the copy";
  EXPECT_EQ(doc->GetTitle(), "copy.txt");
  EXPECT_EQ(FrameOf(doc)->windowTitle(), "copy.txt");
  EXPECT_EQ(doc->GetPathName(), target);
  // After the save, the suggestion is the copy itself, with no " (edited)" added.
  EXPECT_EQ(doc->SuggestedSaveAsPath(), target) << "the copy is the user's own file now";

  // Names without an extension and new documents.
  CREDoc* bare = Open(WriteFile("README", "x\n"));
  // A name without an extension simply gets the suffix at the end.
  EXPECT_EQ(bare->SuggestedSaveAsPath(), dir.filePath("README (edited)"));
  CREDoc* lf = Open(WriteFile("b.txt", "unix\nlines\n"));
  // A file with LF-only line ends is saved back with LF only.
  ASSERT_TRUE(lf->SaveTextAs(dir.filePath("b-copy.txt")));
  EXPECT_EQ(ReadAll(dir.filePath("b-copy.txt")), QByteArray("unix\nlines\n"));
}

namespace {
// A write call that fails the way a full disk does, by setting ENOSPC and returning -1.
ssize_t DiskFull(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}
// A flush call that fails with EIO.
int FlushFails(int) {
  errno = EIO;
  return -1;
}

// A small tmpfs filled to its last block (root only); empty when it cannot be had.
struct FullTmpfs {
  // Runs only as root. It mounts a 64 KiB tmpfs on a fresh directory, and if the mount fails it
  // removes the directory and clears path so the tmpfs case is skipped.
  FullTmpfs() {
    if (::geteuid() != 0) return;
    char pattern[] = "/tmp/tv-full-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    path = pattern;
    if (std::system(("mount -t tmpfs -o size=64k tvfull '" + path.toStdString() + "' 2>/dev/null").c_str()) != 0) {
      ::rmdir(pattern);
      path.clear();
    }
  }
  // Unmounts the tmpfs and removes its directory. Nothing happens when no tmpfs was made.
  ~FullTmpfs() {
    if (path.isEmpty()) return;
    std::system(("umount '" + path.toStdString() + "'").c_str());
    ::rmdir(QFile::encodeName(path).constData());
  }
  // Writes 512-byte blocks until a write or a flush fails.
  void Fill() {
    QFile filler(path + "/filler");
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(512, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // What a buffered write left over must not count as room.
    filler.close();
  }
  QString path;
};
}  // namespace

TEST_F(ReportDoc, SaveAsOnAFullDiskKeepsTheTargetAndTheEdits) {
  FullTmpfs tmpfs;
  QByteArray text;
  // Builds about 13000 bytes of CR LF lines for the save.
  for (int i = 0; text.size() < 13000; ++i) text += "line " + QByteArray::number(i) + " of the report\r\n";
  const QString path = WriteFile("edited.srp", text);
  const struct {
    const char* what;
    bool onTmpfs;
    // Each case replaces at most one of the writer's two calls. The tmpfs case replaces neither
    // and relies on a disk that is really full.
    tv::SafeFileWriter::WriteFn write;
    tv::SafeFileWriter::SyncFn sync;
  } cases[] = {
      {"write fails", false, DiskFull, nullptr},
      {"flush fails", false, nullptr, FlushFails},
      {"tmpfs full", true, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // The tmpfs case is reported as skipped when there is no root or the mount failed.
    if (c.onTmpfs && tmpfs.path.isEmpty()) {
      std::cout << "[  SKIPPED ] full tmpfs: needs root and mount; the injected failures stand in\n";
      continue;
    }
    const QString folder = c.onTmpfs ? tmpfs.path : dir.filePath(c.what);
    QDir().mkpath(folder);
    // The target already exists with known content, which every failed save must leave as it was.
    const QString target = folder + "/ORIGINAL.txt";
    {
      QFile f(target);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("the user's original file\n");
    }
    if (c.onTmpfs) tmpfs.Fill();
    CREDoc* doc = Open(path);
    QTest::keyClicks(ViewOf(doc), "edit");
    ASSERT_TRUE(doc->IsModified());
    messages.clear();
    tv::SafeFileWriter::FileCalls calls;
    calls.write = c.write;
    calls.sync = c.sync;
    // Gives the document's writer the failing calls for this save.
    doc->SetSaveFileCalls(calls);
    host->prompts.saveAs = [&](QFileDialog& d) {
      d.setOption(QFileDialog::DontConfirmOverwrite);  // the user said yes to replacing it
      d.selectFile(target);
      static_cast<QDialog&>(d).accept();
      return d.result();
    };
    int progressAtMessage = -1;
    // Records the progress state when the message appears; 0 means the progress display has
    // already ended.
    tv::SetMessageHook([&](const tv::MessageRequest& r) {
      progressAtMessage = host->prompts.saveProgressShown;
      messages.push_back(r);
      return answer;
    });
    const bool saved = doc->DoSaveAs();
    host->prompts.saveAs = nullptr;
    EXPECT_FALSE(saved) << c.what;
    ASSERT_EQ(messages.size(), 1u) << c.what;
    EXPECT_TRUE(messages[0].text.startsWith("Unable to save")) << c.what;
    EXPECT_EQ(progressAtMessage, 0) << c.what << ": the save's progress ends before the user is told";
    EXPECT_EQ(ReadAll(target), QByteArray("the user's original file\n")) << c.what;
    EXPECT_TRUE(doc->IsModified()) << c.what << ": closing must still ask";
    EXPECT_EQ(doc->GetTitle(), "edited.srp") << c.what;
    // Only the original file may remain. Apart from the filler, any other file would be a leftover
    // from the failed save.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("filler");
    EXPECT_EQ(left, QStringList{"ORIGINAL.txt"}) << c.what;
    CloseAll();
  }
}

TEST_F(ReportDoc, BigSaveAsReportsProgressAndACancelLeavesNoFile) {
  // Over two pieces of the writer, with line ends that must come back whole
  // wherever a piece ends.
  QByteArray text;
  // Builds 9 MiB of lines from 0 to 96 characters long, ending in either " \r\n" or "\r\n", with a
  // form feed every 1000 lines.
  for (int i = 0; text.size() < (9 << 20); ++i)
    text += QByteArray(i % 97, 'x') + (i % 3 ? " \r\n" : "\r\n") + (i % 1000 == 0 ? "\f" : "");
  const QString path = WriteFile("big.srp", text);
  CREDoc* doc = Open(path);
  std::vector<int64_t> seen;
  int64_t total = 0;
  // Returning true lets the save go on. The test then checks that the total equals the view's
  // length, that there were at least two steps, and that the last step reached the total.
  host->prompts.saveProgress = [&](int64_t done, int64_t all) {
    seen.push_back(done);
    total = all;
    return true;
  };
  const QString copy = dir.filePath("big copy.srp");
  ASSERT_TRUE(doc->SaveTextAs(copy));
  EXPECT_EQ(total, ViewOf(doc)->textLength());
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back(), total);
  EXPECT_TRUE(ReadAll(copy) == text) << "every line end back as CR LF";

  // Returning false cancels the save. SaveTextAs then fails, no target or temporary file is left,
  // and no message is shown.
  host->prompts.saveProgress = [](int64_t, int64_t) { return false; };
  const QString cancelled = dir.filePath("cancelled.srp");
  EXPECT_FALSE(doc->SaveTextAs(cancelled));
  EXPECT_FALSE(QFileInfo::exists(cancelled));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"big copy.srp", "big.srp"}));
  EXPECT_TRUE(messages.empty()) << "a cancel is no failure to report";
}

// The real prompts: a save is a task of the status bar's progress board,
// which Esc cancels (the save then stops and leaves no file).
TEST_F(ReportDoc, RealSaveProgressIsAStatusBarTaskThatEscCancels) {
  tv::Prompts real;
  tv::ProgressBoard* board = tv::ProgressTask::Board();
  // The real SaveProgress puts a task on the board. Step(500) out of 1000 shows 50 percent.
  auto save = real.SaveProgress("Saving b...", 1000, host->MainWindow());
  ASSERT_NE(board->Current(), nullptr);
  EXPECT_EQ(board->Current()->Text(), "Saving b...");
  EXPECT_TRUE(save->Step(500));
  EXPECT_EQ(board->Current()->Percent(), 50);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Esc sent to the MDI area cancels the task, so the next Step returns false. Resetting the
  // handle takes the task off the board.
  QApplication::sendEvent(host->area, &esc);
  EXPECT_FALSE(save->Step(600));
  save.reset();
  EXPECT_EQ(board->Current(), nullptr);
}

TEST_F(ReportDoc, SendAttachesTheReportThroughAnArgumentList) {
  // The file name contains shell characters, so they must reach the mail program as one argument,
  // not as shell text.
  const QString path = WriteFile("my report; rm -rf ~.srp", "a\r\n");
  CREDoc* doc = Open(path);
  QString program;
  QStringList arguments;
  host->prompts.mail = [&](const QString& p, const QStringList& a) {
    program = p;
    arguments = a;
    return true;
  };
  tv::CmdUI ui;
  ui.id = tv::cmd::kFileSendMail;
  doc->OnUpdateCmdUI(ui);
  // The command is enabled only when a mail program can be found. The call's arguments are only
  // checked in that case.
  const bool available = !CREDoc::MailProgram().isEmpty();
  EXPECT_EQ(ui.enabled, available);
  doc->OnCmdMsg(tv::cmd::kFileSendMail);
  if (available) {
    EXPECT_TRUE(program.endsWith(QStringLiteral("xdg-email")));
    ASSERT_GE(arguments.size(), 2);
    EXPECT_EQ(arguments.mid(arguments.size() - 2), (QStringList{"--attach", QFileInfo(path).absoluteFilePath()}));
  }
}

// A report that changes on disk while it is open: the user is told once and
// offered Reload, which reads the file again with the caret on its line; a
// deleted report keeps its window and text, with nothing to reload.
// A report read from its file that changes on disk: cut short, it is loaded
// again in place (the caret keeps its line); deleted, the window keeps its
// text with a notice.
TEST_F(ReportDoc, AReportChangedOnDiskIsReloadedInPlaceKeepingTheCaretLine) {
  QByteArray bytes;
  for (int i = 0; i < 3000; ++i) bytes += "LINE " + QByteArray::number(i) + "\r\n";
  const QString path = WriteFile("live.srp", bytes);
  CREDoc* doc = Open(path);
  tv::CProjectView* view = ViewOf(doc);
  ASSERT_TRUE(view->buffer().isFileBacked());
  const int64_t start = view->lineIndex(150);
  view->setSelection(start, start);

  const qint64 kept = bytes.indexOf("LINE 1000\r\n");
  ASSERT_TRUE(QFile::resize(path, kept));
  // The change is picked up asynchronously. The test waits up to 10 seconds for the view to shrink
  // to the new length.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->textLength() == kept; }, 10000)) << "reloaded";
  EXPECT_TRUE(messages.empty()) << "an unedited report reloads without a question";
  EXPECT_EQ(view->lineCount(), 1001);
  EXPECT_EQ(view->lineFromChar(-1), 150);
  EXPECT_EQ(view->textRange(view->caretPosition(), view->caretPosition() + 9), QByteArray("LINE 150 "));
  EXPECT_FALSE(doc->IsModified());

  messages.clear();
  // After the file is deleted, only a notice appears: no message box, the text stays, and the
  // window stays.
  ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !doc->Live()->Notice().isEmpty(); }, 10000));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(view->textRange(0, 9), QByteArray("LINE 0 \nL")) << "the text stays";
  EXPECT_EQ(host->area->subWindowList().size(), 1);
}
