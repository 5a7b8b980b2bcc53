/*
 * Tests for the report view. Each one opens a report file written to the temporary directory, then
 * drives the view through its command handlers or through real key and mouse events. It then
 * checks the host's status panes and messages, the stored profile values and the view's character
 * formats. View settings reach the profile only when a view goes away, so tests call CloseAll
 * before reading them. The host's prompt hooks stand in for the font and file properties dialogs.
 */
#include "ViewFixture.h"

#include "core/Profile.h"
#include "dialogs/AttrDlg.h"
#include "docview/ChildFrame.h"
#include "richedit/buffer/TextBuffer.h"
#include "view/ViewSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QtTest/QTest>

using tv::CProjectView;

namespace {

QByteArray Lines(int count) {
  QByteArray text;
  for (int i = 1; i <= count; ++i) text += "line " + QByteArray::number(i) + "\r\n";
  return text;
}

}  // namespace

using ReportView = ViewFixture;

// The host constructor cleared the profile, so this is what a first start shows. The default
// character format and the shared font are checked apart, and they differ in face name.
TEST_F(ReportView, FirstStartDefaults) {
  tv::CREDoc* doc = Open(WriteFile("a.srp", "abc\r\n"));
  ASSERT_NE(doc, nullptr);
  CProjectView* view = ViewOf(doc);
  EXPECT_FALSE(view->IsWordWrap());
  EXPECT_EQ(view->wrapMode(), tv::WrapMode::None);
  tv::CmdUI ui;
  ui.id = tv::cmd::kWordWrap;
  // OnUpdateCmdUI returns true when the view handles the command id.
  ASSERT_TRUE(view->OnUpdateCmdUI(ui));
  EXPECT_FALSE(ui.checked);

  const tv::CharFormat& def = view->DefaultCharFormat();
  EXPECT_EQ(def.mask, tv::CFM_ALL);
  EXPECT_EQ(def.effects, tv::CFE_AUTOCOLOR);
  EXPECT_EQ(def.height, 14);
  EXPECT_EQ(def.charSet, 1);
  EXPECT_EQ(def.face(), "Terminal");

  const tv::LogFont& font = tv::SharedViewSettings::Get().font;
  EXPECT_EQ(font.height, 14);
  EXPECT_EQ(font.weight, 400);
  EXPECT_EQ(font.charSet, 1);
  EXPECT_EQ(tv::FaceName(font), QStringLiteral("Courier New"));
  EXPECT_EQ(view->screenFont().pixelSize(), 14);
}

// Turning wrap on shows the formatting message and then the idle text again. The profile value is
// written only when the view closes.
TEST_F(ReportView, WordWrapIsSavedAtCloseAndReloaded) {
  tv::CREDoc* doc = Open(WriteFile("a.srp", "abc\r\n"));
  CProjectView* view = ViewOf(doc);
  host->messages.clear();
  ASSERT_TRUE(view->OnCmdMsg(tv::cmd::kWordWrap));
  EXPECT_TRUE(view->IsWordWrap());
  EXPECT_EQ(view->wrapMode(), tv::WrapMode::Window);
  EXPECT_EQ(host->messages, (QStringList{"Formatting... Please Wait.", "For Help, press F1"}));
  // -1 as the default tells an absent key from a stored 0.
  EXPECT_EQ(tv::GetProfileInt("Settings", "WordWrap", -1), -1) << "written only when a view goes";

  CloseAll();
  EXPECT_EQ(tv::GetProfileInt("Settings", "WordWrap", -1), 1);

  tv::CREDoc* next = Open(WriteFile("b.srp", "abc\r\n"));
  EXPECT_TRUE(ViewOf(next)->IsWordWrap());
  EXPECT_EQ(ViewOf(next)->wrapMode(), tv::WrapMode::Window);
  tv::CmdUI ui;
  ui.id = tv::cmd::kWordWrap;
  ViewOf(next)->OnUpdateCmdUI(ui);
  EXPECT_TRUE(ui.checked);
}

// Closing a view whose settings never changed must leave every key absent.
TEST_F(ReportView, UnchangedSettingsAreNotWritten) {
  Open(WriteFile("a.srp", "abc\r\n"));
  CloseAll();
  EXPECT_EQ(tv::GetProfileInt("Settings", "WordWrap", -1), -1);
  EXPECT_EQ(tv::GetProfileInt("Font", "Height", -1), -1);
  EXPECT_EQ(tv::GetProfileString("Font", "FaceName", "none"), "none");
}

// With no selection, Set Font changes the display font of the whole text. The document stays
// unmodified, and the font is stored as a shared setting at close.
TEST_F(ReportView, SetFontWithoutSelectionKeepsDocumentUnmodifiedAndPersists) {
  tv::CREDoc* doc = Open(WriteFile("a.srp", "first line\r\nsecond line\r\n"));
  CProjectView* view = ViewOf(doc);
  QFont offered;
  // The hook edits the offered font in place and returns true for OK.
  host->prompts.font = [&](QFont& font, QWidget*) {
    offered = font;
    font = QFont(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(10.5);
    font.setBold(true);
    return true;
  };
  ASSERT_TRUE(view->OnCmdMsg(tv::cmd::kSetFont));

  EXPECT_FALSE(doc->IsModified());
  // (0, -1) selects all the text.
  view->setSelection(0, -1);
  const tv::CharFormat all = view->charFormat(tv::FormatTarget::Selection);
  // Formats are in twips, 20 per point: 10.5 × 20 = 210.
  EXPECT_EQ(all.height, 210);  // 10.5 points in twips
  EXPECT_TRUE(all.effects & tv::CFE_BOLD);
  EXPECT_FALSE(all.effects & tv::CFE_ITALIC);
  EXPECT_EQ(all.face(), "DejaVu Sans Mono");
  EXPECT_TRUE(messages.empty());

  const int dpi = view->logicalDpiY();
  CloseAll();
  // The profile keeps a negative pixel height: at 96 dpi, 10.5 × 96 / 72 = 14, stored as -14.
  EXPECT_EQ(tv::GetProfileInt("Font", "Height", 0), -static_cast<int>(std::lround(10.5 * dpi / 72.0)));
  EXPECT_EQ(tv::GetProfileInt("Font", "Weight", 0), 700);
  EXPECT_EQ(tv::GetProfileString("Font", "FaceName"), "DejaVu Sans Mono");

  tv::CREDoc* next = Open(WriteFile("b.srp", "x\r\n"));
  EXPECT_EQ(tv::FaceName(tv::SharedViewSettings::Get().font), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(ViewOf(next)->screenFont().weight(), QFont::Bold);
}

// On a selection, Cancel changes nothing, and OK reformats the selection and marks the document
// modified; 12 points is 240 twips.
TEST_F(ReportView, SetFontOnSelectionModifiesDocumentAndCancelChangesNothing) {
  tv::CREDoc* doc = Open(WriteFile("a.srp", "first line\r\nsecond line\r\n"));
  CProjectView* view = ViewOf(doc);
  view->setSelection(0, 5);
  host->prompts.font = [](QFont&, QWidget*) { return false; };
  view->OnSetFont();
  EXPECT_FALSE(doc->IsModified());

  host->prompts.font = [](QFont& font, QWidget*) {
    font.setPointSize(12);
    return true;
  };
  view->OnSetFont();
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(view->charFormat(tv::FormatTarget::Selection).height, 240);
}

TEST_F(ReportView, LineDisplayFollowsTheCaret) {
  tv::CREDoc* doc = Open(WriteFile("lines.srp", Lines(250)));
  CProjectView* view = ViewOf(doc);
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QStringLiteral("Ln 1 of 250"));
  view->setSelection(view->lineIndex(10), view->lineIndex(10));
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QStringLiteral("Ln 11 of 250"));
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QStringLiteral("Ln 12 of 250"));
}

// Activating another frame makes the pane show that window's caret line and count.
TEST_F(ReportView, SwitchingWindowsShowsTheActiveWindowsLine) {
  tv::CREDoc* first = Open(WriteFile("a.srp", Lines(5)));
  tv::CREDoc* second = Open(WriteFile("b.srp", Lines(9)));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QStringLiteral("Ln 1 of 9"));
  host->area->setActiveSubWindow(FrameOf(first));
  QApplication::processEvents();
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QStringLiteral("Ln 1 of 5"));
}

// Each Insert release sends kToggleInsert to the host, which flips `insert`. Releasing A sends
// nothing, so exactly two commands are recorded.
TEST_F(ReportView, InsertKeyReleaseTogglesInsertState) {
  tv::CREDoc* doc = Open(WriteFile("a.srp", "abc\r\n"));
  CProjectView* view = ViewOf(doc);
  QTest::keyRelease(view, Qt::Key_Insert);
  EXPECT_FALSE(host->insert);
  QTest::keyRelease(view, Qt::Key_Insert);
  EXPECT_TRUE(host->insert);
  QTest::keyRelease(view, Qt::Key_A);
  EXPECT_EQ(host->commands, (std::vector<int>{tv::cmd::kToggleInsert, tv::cmd::kToggleInsert}));
}

// Each effect is set and cleared again, and its check state follows. The document stays modified
// even though the text ends as it began.
TEST_F(ReportView, CharacterEffectsToggleAndCheck) {
  tv::CREDoc* doc = Open(WriteFile("a.srp", "abcdef\r\n"));
  CProjectView* view = ViewOf(doc);
  view->setSelection(0, 3);
  const int ids[] = {tv::cmd::kCharBold, tv::cmd::kCharItalic, tv::cmd::kCharUnderline};
  for (int id : ids) {
    tv::CmdUI ui;
    ui.id = id;
    view->OnUpdateCmdUI(ui);
    EXPECT_FALSE(ui.checked) << id;
    ASSERT_TRUE(view->OnCmdMsg(id));
    view->OnUpdateCmdUI(ui);
    EXPECT_TRUE(ui.checked) << id;
    view->OnCmdMsg(id);
    view->OnUpdateCmdUI(ui);
    EXPECT_FALSE(ui.checked) << id;
  }
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(ReportView, FilePropertiesShowsTheReportsFile) {
  // 321 bytes of 'x'. A file just written here has none of the four attribute boxes checked.
  const QString path = WriteFile("props.srp", QByteArray(321, 'x'));
  tv::CREDoc* doc = Open(path);
  QString shownPath, shownSize;
  bool boxes[4] = {};
  host->prompts.properties = [&](QDialog& shown) {
    auto& dlg = dynamic_cast<tv::CAttrDlg&>(shown);
    shownPath = dlg.PathText();
    shownSize = dlg.SizeText();
    for (int i = 0; i < 4; ++i) boxes[i] = dlg.FlagBox(i)->isChecked();
  };
  ASSERT_TRUE(ViewOf(doc)->OnCmdMsg(tv::cmd::kFileProperties));
  EXPECT_EQ(shownPath, path);
  EXPECT_EQ(shownSize, QStringLiteral("321 bytes"));
  EXPECT_FALSE(boxes[0] || boxes[1] || boxes[2] || boxes[3]);

  // A new document has no file: the command is greyed and shows nothing.
  auto* untitled = tmpl->OpenDocumentFile(QString(), host->area, false);
  tv::CmdUI ui;
  ui.id = tv::cmd::kFileProperties;
  ViewOf(untitled)->OnUpdateCmdUI(ui);
  EXPECT_FALSE(ui.enabled);
  bool shown = false;
  host->prompts.properties = [&](QDialog&) { shown = true; };
  ViewOf(untitled)->OnCmdMsg(tv::cmd::kFileProperties);
  EXPECT_FALSE(shown);
}

// Stored heights are clamped to ±MaxFontHeight and weights to 0..1000. So 2147483647 becomes
// `most`, 99999 becomes 1000, -5 becomes 0, and in-range values such as -14 and 700 pass
// unchanged.
TEST_F(ReportView, StoredFontIsKeptToWhatTheFontDialogCanGive) {
  const int32_t most = tv::MaxFontHeight();
  const struct {
    int32_t storedHeight, height;
    int32_t storedWeight, weight;
  } cases[] = {
      {2147483647, most, 400, 400},
      {-2147483647 - 1, -most, 400, 400},
      {-14, -14, 700, 700},
      {0, 0, 99999, 1000},
      {most + 1, most, -5, 0},
  };
  auto& settings = tv::SharedViewSettings::Get();
  for (const auto& c : cases) {
    tv::WriteProfileInt("Font", "Height", c.storedHeight);
    tv::WriteProfileInt("Font", "Weight", c.storedWeight);
    settings.Load();
    EXPECT_EQ(settings.font.height, c.height) << c.storedHeight;
    EXPECT_EQ(settings.font.weight, c.weight) << c.storedWeight;
  }
  EXPECT_GE(most, 72) << "at least 54 points on any screen";
  // The shared settings are a process-wide singleton, so they are reloaded after the stored Font
  // values are written over, leaving no extreme values for later tests.
  tv::WriteProfileString("Font", nullptr, nullptr);
  settings.Load();
}

// A context request on an inactive window's viewport first activates that window's frame, then
// opens a popup that holds the copy commands.
TEST_F(ReportView, ContextRequestActivatesTheFrameAndShowsTheCopyMenu) {
  tv::CREDoc* first = Open(WriteFile("a.srp", "a\r\n"));
  tv::CREDoc* second = Open(WriteFile("b.srp", "b\r\n"));
  ASSERT_EQ(host->area->activeSubWindow(), FrameOf(second));
  CProjectView* view = ViewOf(first);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(view->viewport(), &event);
  QApplication::processEvents();
  EXPECT_EQ(host->area->activeSubWindow(), FrameOf(first));
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  QStringList texts;
  for (QAction* a : popup->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Copy as &Table"))) << texts.join(u',').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Skip Page &Headers"))) << texts.join(u',').toStdString();
  // The popup is closed here so it does not outlive the test.
  popup->close();
}

// The setting is read when each frame opens, so changing it affects only frames opened afterwards.
TEST_F(ReportView, FramesOpenMaximizedByTheSetting) {
  host->settings->SetOpenChildMaximized(1);
  tv::CREDoc* maxed = Open(WriteFile("a.srp", "a\r\n"));
  EXPECT_TRUE(FrameOf(maxed)->isMaximized());
  CloseAll();
  host->settings->SetOpenChildMaximized(0);
  tv::CREDoc* normal = Open(WriteFile("b.srp", "b\r\n"));
  EXPECT_FALSE(FrameOf(normal)->isMaximized());
}

// A read-only report still takes a display font change. No character format error is raised, the
// document stays unmodified, and 9 points gives 180 twips.
TEST_F(ReportView, SetFontWorksOnAReadOnlyReport) {
  host->settings->SetOpenReadOnly(1);
  tv::CREDoc* doc = Open(WriteFile("a.srp", "first line\r\n"));
  CProjectView* view = ViewOf(doc);
  ASSERT_TRUE(view->isReadOnly());
  host->prompts.font = [](QFont& font, QWidget*) {
    font.setPointSize(9);
    return true;
  };
  view->OnSetFont();
  EXPECT_TRUE(messages.empty()) << "no \"Error setting character format.\"";
  EXPECT_FALSE(doc->IsModified());
  view->setSelection(0, -1);
  EXPECT_EQ(view->charFormat(tv::FormatTarget::Selection).height, 180);
}

// The caret's line and the count agree also after the last line feed, where a
// typed character starts one more line.
TEST_F(ReportView, LineDisplayAgreesWithTheCaretAfterTheLastLineFeed) {
  // Lines(3) ends with a line feed, so the caret at textLength sits on an empty fourth line and is
  // counted as "Ln 4 of 4". Typing x there keeps it at 4. Back at 0, the count stays 4 because the
  // typed line now exists.
  tv::CREDoc* doc = Open(WriteFile("lines.srp", Lines(3)));
  CProjectView* view = ViewOf(doc);
  const int64_t end = view->textLength();
  struct Case {
    const char* name;
    int64_t caret;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"first line", 0, "", "Ln 1 of 3"},
      {"last line", view->lineIndex(2), "", "Ln 3 of 3"},
      {"after the last line feed", end, "", "Ln 4 of 4"},
      {"a character typed there", end, "x", "Ln 4 of 4"},
      {"back on the first line", 0, "", "Ln 1 of 4"},
  };
  for (const Case& c : cases) {
    view->setSelection(c.caret, c.caret);
    if (*c.typed) QTest::keyClicks(view, QString::fromLatin1(c.typed));
    EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QString::fromLatin1(c.shown)) << c.name;
  }
}

// Select-all puts the caret after the final line feed: 144 lines plus that empty one gives 145.
// After the close, the pane shows the frame that is active then.
TEST_F(ReportView, ClosingAWindowShowsTheLineOfTheOneNowActive) {
  Open(WriteFile("a.srp", Lines(5)));
  tv::CREDoc* second = Open(WriteFile("b.srp", Lines(144)));
  ViewOf(second)->setSelection(0, -1);
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QStringLiteral("Ln 145 of 145"));
  FrameOf(second)->close();
  QApplication::processEvents();
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine), QStringLiteral("Ln 1 of 5"));
}

// F3 past the end goes on from the start and says so in the message line;
// the next plain find puts the idle text back.
TEST_F(ReportView, FindThatWrapsSaysSoInTheMessageLine) {
  // CRLF counts as two positions here: "beta" spans 7–11 and the second one 19–23. Position 20 is
  // inside the second one, so F3 finds nothing after it, wraps to 7–11 and reports that it
  // wrapped. The next F3 finds 19–23 without wrapping.
  tv::CREDoc* doc = Open(WriteFile("a.srp", "alpha\r\nbeta\r\nalpha beta\r\n"));
  CProjectView* view = ViewOf(doc);
  tv::lastFind() = tv::FindOptions{QStringLiteral("beta"), false, false, true};
  view->setSelection(20, 20);
  host->messages.clear();
  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_EQ(view->selection(), (tv::CharRange{7, 11}));
  ASSERT_FALSE(host->messages.isEmpty());
  EXPECT_EQ(host->messages.last(), QStringLiteral("Find reached the end of the text and continued from the beginning."));
  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_EQ(view->selection(), (tv::CharRange{19, 23}));
  EXPECT_EQ(host->messages.last(), QStringLiteral("For Help, press F1"));
  // lastFind is shared state, so it is reset for later tests.
  tv::lastFind() = {};
}

// Set Font starts from the font the text shows in (an installed family at its
// size), and OK without a change changes nothing at all.
TEST_F(ReportView, SetFontStartsFromTheCurrentFormatAndUnchangedOkChangesNothing) {
  // The dialog is offered the resolved family of the screen font and a size within half a point of
  // height / 20. Returning OK untouched must leave the formats, the shared font and the modified
  // flag as they were.
  tv::CREDoc* doc = Open(WriteFile("a.srp", "first line\r\nsecond line\r\n"));
  CProjectView* view = ViewOf(doc);
  const tv::LogFont sharedBefore = tv::SharedViewSettings::Get().font;
  view->setSelection(0, -1);
  const tv::CharFormat before = view->charFormat(tv::FormatTarget::Selection);
  view->setSelection(0, 0);

  QFont offered;
  host->prompts.font = [&](QFont& font, QWidget*) {
    offered = font;
    return true;
  };
  view->OnSetFont();
  EXPECT_EQ(offered.family(), QFontInfo(view->screenFont()).family()) << "a family the dialog lists";
  EXPECT_NEAR(offered.pointSizeF(), before.height / 20.0, 0.5);
  EXPECT_FALSE(offered.bold());
  view->setSelection(0, -1);
  EXPECT_EQ(view->charFormat(tv::FormatTarget::Selection), before);
  EXPECT_EQ(tv::SharedViewSettings::Get().font, sharedBefore);
  EXPECT_FALSE(doc->IsModified());

  // A bold selection starts bold; the rest of the text is left as it was.
  view->setSelection(0, 5);
  ASSERT_TRUE(view->OnCmdMsg(tv::cmd::kCharBold));
  view->OnSetFont();
  EXPECT_TRUE(offered.bold());
}

// An edit that finds no memory for its undo record stands, and the user hears
// once that the changes before it can no longer be undone.
TEST_F(ReportView, AnEditWithoutMemoryForUndoIsKeptAndSaysSo) {
  // The history hook returning false makes storing the undo record for 'b' fail. The edit still
  // stands, earlier undo is dropped, and one message says so.
  tv::CREDoc* doc = Open(WriteFile("undo.srp", Lines(3)));
  CProjectView* view = ViewOf(doc);
  view->setSelection(0, 0);
  QTest::keyClicks(view, QStringLiteral("a"));
  ASSERT_TRUE(view->canUndo());
  view->buffer().setHistoryMemory([] { return false; });
  QTest::keyClicks(view, QStringLiteral("b"));
  view->buffer().setHistoryMemory(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(view->textRange(0, 2), QByteArray("ab"));
  EXPECT_FALSE(view->canUndo());
  EXPECT_TRUE(doc->IsModified());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains(QStringLiteral("not enough memory to keep this change for Undo")));
  // With memory back, 'c' is undoable again and no second message appears.
  QTest::keyClicks(view, QStringLiteral("c"));
  QApplication::processEvents();
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(view->canUndo());
}
