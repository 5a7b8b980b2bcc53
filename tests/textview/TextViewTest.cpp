// TextView on the offscreen platform: keys, selection, editing, overtype,
// read-only refusal, the clipboard's Windows-1252 mapping, wrapping, scrolling
// (also while the line index is still being built, and while a background
// load brings the rest of the text) and painting.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "richedit/view/TextView.h"
#include "richedit/view/WaitCursor.h"

using tv::TextView;

namespace {

// A pixel size, not a point size, so the metrics measured in SetUp match the view's font whatever
// the screen's dpi.
QFont monoFont() {
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setPixelSize(14);
  return f;
}

// Each test gets a fresh 400×300 view, shown and focused. The fixture measures advance and
// rowHeight from the same font, and cell() and visibleRows() turn them into click points and page
// sizes.
class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(400, 300);
    view.setScreenFont(monoFont());
    view.show();
    // The key and mouse events below need a widget that is exposed and focused. The assertion ends
    // the test here if the window never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    const QFontMetricsF fm(monoFont());
    advance = fm.horizontalAdvance(QLatin1Char('M'));
    rowHeight = std::ceil(fm.height());
  }
  // An end of -1 reads to the end, so this is the whole byte text.
  std::string text() const { return view.textRange(0, -1).toStdString(); }
  void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&view, Qt::Key(k), m); }
  // Each Latin-1 character becomes one key click.
  void type(const char* s) { QTest::keyClicks(&view, QString::fromLatin1(s)); }
  // x lies 0.2 of a column into the cell, so a click lands inside the character at col and not on
  // the boundary before it. y is the middle of the row.
  QPoint cell(int col, int row) const {
    return QPoint(int(3 + (col + 0.2) * advance), int(row * rowHeight + rowHeight / 2));
  }
  // This counts whole rows only, rounded down. The scroll tests use it for the page size and for
  // the top line of the last page.
  int visibleRows() const { return int(view.viewport()->height() / rowHeight); }

  TextView view;
  qreal advance = 0;
  qreal rowHeight = 0;
};

using Keys = std::vector<std::pair<int, Qt::KeyboardModifiers>>;
constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

// Anchor and caret are the expected values after the keys, pressed from the state setText leaves.
struct KeyCase {
  const char* name;
  Keys keys;
  int64_t anchor, caret;
};

TEST_F(TextViewTest, NavigationKeysMoveAndExtend) {
  //                 0123456 7 89012345 6 7890
  const char* kText = "abc def\nghij kl\n\nxyz";
  // "Down keeps the column": Right twice reaches column 2. Down goes to 10, then to the empty line
  // at 16, then to column 2 of "xyz" at 19. "Up past the empty line" works the same way. From 20,
  // column 3, Up goes to 16 and then to column 3 of "ghij kl" at 11.
  const std::vector<KeyCase> cases = {
      {"End", {{Qt::Key_End, kNone}}, 7, 7},
      {"End Home", {{Qt::Key_End, kNone}, {Qt::Key_Home, kNone}}, 0, 0},
      {"Right x3", {{Qt::Key_Right, kNone}, {Qt::Key_Right, kNone}, {Qt::Key_Right, kNone}}, 3, 3},
      {"Ctrl+Right", {{Qt::Key_Right, kCtrl}}, 4, 4},
      {"Ctrl+Right to line end", {{Qt::Key_Right, kCtrl}, {Qt::Key_Right, kCtrl}}, 7, 7},
      {"Ctrl+Right over the break", {{Qt::Key_Right, kCtrl}, {Qt::Key_Right, kCtrl}, {Qt::Key_Right, kCtrl}}, 8, 8},
      {"Right at line end", {{Qt::Key_End, kNone}, {Qt::Key_Right, kNone}}, 8, 8},
      {"Down", {{Qt::Key_Down, kNone}}, 8, 8},
      {"Down to the empty line", {{Qt::Key_Down, kNone}, {Qt::Key_Down, kNone}}, 16, 16},
      {"Down keeps the column", {{Qt::Key_Right, kNone}, {Qt::Key_Right, kNone}, {Qt::Key_Down, kNone},
                                 {Qt::Key_Down, kNone}, {Qt::Key_Down, kNone}}, 19, 19},
      {"Ctrl+End", {{Qt::Key_End, kCtrl}}, 20, 20},
      {"Ctrl+End Ctrl+Home", {{Qt::Key_End, kCtrl}, {Qt::Key_Home, kCtrl}}, 0, 0},
      {"Ctrl+Left", {{Qt::Key_End, kCtrl}, {Qt::Key_Left, kCtrl}}, 17, 17},
      {"Ctrl+Left over the break", {{Qt::Key_Down, kNone}, {Qt::Key_Left, kCtrl}}, 7, 7},
      {"Up past the empty line", {{Qt::Key_End, kCtrl}, {Qt::Key_Up, kNone}, {Qt::Key_Up, kNone}}, 11, 11},
      {"Up on the first line", {{Qt::Key_Right, kNone}, {Qt::Key_Up, kNone}}, 0, 0},
      {"Shift+End", {{Qt::Key_End, kShift}}, 0, 7},
      {"Shift+Down", {{Qt::Key_Down, kShift}}, 0, 8},
      {"Ctrl+Shift+Right", {{Qt::Key_Right, kCtrl | kShift}}, 0, 4},
      {"Shift+Left", {{Qt::Key_Right, kNone}, {Qt::Key_Right, kNone}, {Qt::Key_Left, kShift}}, 2, 1},
      {"Right collapses a selection", {{Qt::Key_End, kNone}, {Qt::Key_Home, kShift}, {Qt::Key_Right, kNone}}, 7, 7},
      {"Page Down on a short text", {{Qt::Key_PageDown, kNone}}, 20, 20},
      {"Ctrl+A", {{Qt::Key_A, kCtrl}}, 0, 20},
  };
  // Each case starts over from setText, which, as the zero-key starting cases show, leaves the
  // caret at 0 with no selection.
  for (const KeyCase& c : cases) {
    view.setText(kText);
    for (auto [k, m] : c.keys) key(k, m);
    EXPECT_EQ(view.anchorPosition(), c.anchor) << c.name;
    EXPECT_EQ(view.caretPosition(), c.caret) << c.name;
  }
}

// Every key the view acts on, one press each from a known caret and selection:
// what the text, the selection and the clipboard are afterwards. A key that
// does nothing in the view leaves all three as they were.
TEST_F(TextViewTest, EveryEditingKeyFromOneTable) {
  //                 0123456 7 890123 4 5678
  const char* kText = "one two\nthree\n\nfour";
  // Alt+Left must do nothing, while the keypad flag must not stop Right or Enter from acting.
  const Qt::KeyboardModifiers kAlt = Qt::AltModifier, kKeypad = Qt::KeypadModifier;
  struct Press {
    int key;
    Qt::KeyboardModifiers mods;
  };
  // Null text or clipboard fields stand for "unchanged", so read-only keys need only their
  // positions.
  struct Case {
    const char* name;
    int64_t anchor, caret;  // before the first press
    std::vector<Press> presses;
    const char* text;        // afterwards; nullptr: unchanged
    int64_t endAnchor, endCaret;
    const char* clipboard;   // afterwards; nullptr: still "XY"
  };
  // Some worked cases: "Home" from 10 goes to 8, the start of "three". "Ctrl+Backspace" from 7
  // removes "two" back to 4. "Ctrl+V" replaces "one" with "XY", leaving the caret at 2. "Ctrl+Y"
  // redoes the undone "q", leaving the caret after it at 1.
  const std::vector<Case> cases = {
      {"Left", 5, 5, {{Qt::Key_Left, kNone}}, nullptr, 4, 4, nullptr},
      {"Left collapses to the start", 2, 5, {{Qt::Key_Left, kNone}}, nullptr, 2, 2, nullptr},
      {"Shift+Left", 5, 5, {{Qt::Key_Left, kShift}}, nullptr, 5, 4, nullptr},
      {"Ctrl+Left", 6, 6, {{Qt::Key_Left, kCtrl}}, nullptr, 4, 4, nullptr},
      {"Ctrl+Shift+Left", 6, 6, {{Qt::Key_Left, kCtrl | kShift}}, nullptr, 6, 4, nullptr},
      {"Alt+Left does nothing", 5, 5, {{Qt::Key_Left, kAlt}}, nullptr, 5, 5, nullptr},
      {"Right", 5, 5, {{Qt::Key_Right, kNone}}, nullptr, 6, 6, nullptr},
      {"Right collapses to the end", 2, 5, {{Qt::Key_Right, kNone}}, nullptr, 5, 5, nullptr},
      {"Shift+Right", 5, 5, {{Qt::Key_Right, kShift}}, nullptr, 5, 6, nullptr},
      {"Ctrl+Right", 0, 0, {{Qt::Key_Right, kCtrl}}, nullptr, 4, 4, nullptr},
      {"Ctrl+Shift+Right", 0, 0, {{Qt::Key_Right, kCtrl | kShift}}, nullptr, 0, 4, nullptr},
      {"Keypad Right", 5, 5, {{Qt::Key_Right, kKeypad}}, nullptr, 6, 6, nullptr},
      {"Down", 1, 1, {{Qt::Key_Down, kNone}}, nullptr, 9, 9, nullptr},
      {"Shift+Down", 1, 1, {{Qt::Key_Down, kShift}}, nullptr, 1, 9, nullptr},
      {"Up", 9, 9, {{Qt::Key_Up, kNone}}, nullptr, 1, 1, nullptr},
      {"Shift+Up", 9, 9, {{Qt::Key_Up, kShift}}, nullptr, 9, 1, nullptr},
      {"Ctrl+Down scrolls, the caret stays", 9, 9, {{Qt::Key_Down, kCtrl}}, nullptr, 9, 9, nullptr},
      {"Home", 10, 10, {{Qt::Key_Home, kNone}}, nullptr, 8, 8, nullptr},
      {"Shift+Home", 10, 10, {{Qt::Key_Home, kShift}}, nullptr, 10, 8, nullptr},
      {"End", 9, 9, {{Qt::Key_End, kNone}}, nullptr, 13, 13, nullptr},
      {"Shift+End", 9, 9, {{Qt::Key_End, kShift}}, nullptr, 9, 13, nullptr},
      {"Ctrl+Home", 10, 10, {{Qt::Key_Home, kCtrl}}, nullptr, 0, 0, nullptr},
      {"Ctrl+Shift+Home", 10, 10, {{Qt::Key_Home, kCtrl | kShift}}, nullptr, 10, 0, nullptr},
      {"Ctrl+End", 1, 1, {{Qt::Key_End, kCtrl}}, nullptr, 19, 19, nullptr},
      {"Ctrl+Shift+End", 1, 1, {{Qt::Key_End, kCtrl | kShift}}, nullptr, 1, 19, nullptr},
      {"Page Down", 1, 1, {{Qt::Key_PageDown, kNone}}, nullptr, 19, 19, nullptr},
      {"Shift+Page Down", 1, 1, {{Qt::Key_PageDown, kShift}}, nullptr, 1, 19, nullptr},
      {"Ctrl+Page Down", 1, 1, {{Qt::Key_PageDown, kCtrl}}, nullptr, 19, 19, nullptr},
      {"Page Up", 17, 17, {{Qt::Key_PageUp, kNone}}, nullptr, 0, 0, nullptr},
      {"Shift+Page Up", 17, 17, {{Qt::Key_PageUp, kShift}}, nullptr, 17, 0, nullptr},
      {"Delete", 0, 0, {{Qt::Key_Delete, kNone}}, "ne two\nthree\n\nfour", 0, 0, nullptr},
      {"Delete a selection", 0, 4, {{Qt::Key_Delete, kNone}}, "two\nthree\n\nfour", 0, 0, nullptr},
      {"Delete the line break", 7, 7, {{Qt::Key_Delete, kNone}}, "one twothree\n\nfour", 7, 7, nullptr},
      {"Ctrl+Delete", 0, 0, {{Qt::Key_Delete, kCtrl}}, "two\nthree\n\nfour", 0, 0, nullptr},
      {"Ctrl+Shift+Delete", 0, 0, {{Qt::Key_Delete, kCtrl | kShift}}, "two\nthree\n\nfour", 0, 0, nullptr},
      {"Shift+Delete cuts", 0, 4, {{Qt::Key_Delete, kShift}}, "two\nthree\n\nfour", 0, 0, "one "},
      {"Backspace", 5, 5, {{Qt::Key_Backspace, kNone}}, "one wo\nthree\n\nfour", 4, 4, nullptr},
      {"Shift+Backspace", 5, 5, {{Qt::Key_Backspace, kShift}}, "one wo\nthree\n\nfour", 4, 4, nullptr},
      {"Backspace a selection", 0, 4, {{Qt::Key_Backspace, kNone}}, "two\nthree\n\nfour", 0, 0, nullptr},
      {"Ctrl+Backspace", 7, 7, {{Qt::Key_Backspace, kCtrl}}, "one \nthree\n\nfour", 4, 4, nullptr},
      {"Ctrl+Shift+Backspace", 7, 7, {{Qt::Key_Backspace, kCtrl | kShift}}, "one \nthree\n\nfour", 4, 4, nullptr},
      {"Return", 3, 3, {{Qt::Key_Return, kNone}}, "one\n two\nthree\n\nfour", 4, 4, nullptr},
      {"Shift+Return", 3, 3, {{Qt::Key_Return, kShift}}, "one\n two\nthree\n\nfour", 4, 4, nullptr},
      {"Keypad Enter", 3, 3, {{Qt::Key_Enter, kKeypad}}, "one\n two\nthree\n\nfour", 4, 4, nullptr},
      {"Return over a selection", 0, 4, {{Qt::Key_Return, kNone}}, "\ntwo\nthree\n\nfour", 1, 1, nullptr},
      {"Ctrl+Return does nothing", 3, 3, {{Qt::Key_Return, kCtrl}}, nullptr, 3, 3, nullptr},
      {"Tab", 3, 3, {{Qt::Key_Tab, kNone}}, "one\t two\nthree\n\nfour", 4, 4, nullptr},
      {"Shift+Tab", 3, 3, {{Qt::Key_Tab, kShift}}, "one\t two\nthree\n\nfour", 4, 4, nullptr},
      {"Typing", 3, 3, {{Qt::Key_X, kNone}}, "onex two\nthree\n\nfour", 4, 4, nullptr},
      {"Typing over a selection", 0, 3, {{Qt::Key_X, kNone}}, "x two\nthree\n\nfour", 1, 1, nullptr},
      {"Ctrl+A", 5, 5, {{Qt::Key_A, kCtrl}}, nullptr, 0, 19, nullptr},
      {"Ctrl+C", 0, 3, {{Qt::Key_C, kCtrl}}, nullptr, 0, 3, "one"},
      {"Ctrl+Insert copies", 0, 3, {{Qt::Key_Insert, kCtrl}}, nullptr, 0, 3, "one"},
      {"Ctrl+X", 0, 4, {{Qt::Key_X, kCtrl}}, "two\nthree\n\nfour", 0, 0, "one "},
      {"Ctrl+V", 0, 3, {{Qt::Key_V, kCtrl}}, "XY two\nthree\n\nfour", 2, 2, nullptr},
      {"Shift+Insert pastes", 3, 3, {{Qt::Key_Insert, kShift}}, "oneXY two\nthree\n\nfour", 5, 5, nullptr},
      {"Ctrl+Z", 0, 0, {{Qt::Key_Q, kNone}, {Qt::Key_Z, kCtrl}}, nullptr, 0, 0, nullptr},
      {"Alt+Backspace undoes", 0, 0, {{Qt::Key_Q, kNone}, {Qt::Key_Backspace, kAlt}}, nullptr, 0, 0, nullptr},
      {"Ctrl+Y", 0, 0, {{Qt::Key_Q, kNone}, {Qt::Key_Z, kCtrl}, {Qt::Key_Y, kCtrl}},
       "qone two\nthree\n\nfour", 1, 1, nullptr},
      {"Ctrl+Shift+Z", 0, 0, {{Qt::Key_Q, kNone}, {Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrl | kShift}},
       "qone two\nthree\n\nfour", 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    view.setText(kText);
    view.setSelection(c.anchor, c.caret);
    // The clipboard is reset before every case. A case that must leave the clipboard alone is then
    // checked against a known value, and the paste cases always insert "XY".
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    for (const Press& p : c.presses) key(p.key, p.mods);
    EXPECT_EQ(text(), c.text ? c.text : kText) << c.name;
    EXPECT_EQ(view.anchorPosition(), c.endAnchor) << c.name;
    EXPECT_EQ(view.caretPosition(), c.endCaret) << c.name;
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.clipboard ? c.clipboard : "XY") << c.name;
  }
  // The table leaves "XY" or cut text behind, so it empties the clipboard before the next test.
  QGuiApplication::clipboard()->clear();
}

// Ctrl+Up and Ctrl+Down scroll by a line and leave the caret; Page Down moves
// the caret a page less a line and scrolls with it.
TEST_F(TextViewTest, ScrollKeysMoveTheViewByLinesAndPages) {
  std::string t;
  // 200 lines each ending in a line break make 201 lines, the last one empty.
  for (int i = 0; i < 200; ++i) t += "line " + std::to_string(i) + "\n";
  view.setText(t);
  view.setSelection(view.lineIndex(20), view.lineIndex(20));
  view.setFirstVisibleLine(10);
  key(Qt::Key_Down, kCtrl);
  EXPECT_EQ(view.firstVisibleLine(), 11);
  key(Qt::Key_Up, kCtrl | kShift);
  key(Qt::Key_Up, kCtrl);
  EXPECT_EQ(view.firstVisibleLine(), 9);
  EXPECT_EQ(view.caretPosition(), view.lineIndex(20));
  EXPECT_EQ(view.anchorPosition(), view.lineIndex(20));
  // Page Down moves a page less one line, which is visibleRows() - 1.
  const int page = visibleRows() - 1;
  key(Qt::Key_PageDown);
  EXPECT_EQ(view.lineFromChar(-1), 20 + page);
  key(Qt::Key_PageUp, kShift);
  EXPECT_EQ(view.lineFromChar(-1), 20);
  EXPECT_EQ(view.anchorPosition(), view.lineIndex(20 + page));
}

// Cursors stack: an arrow over a box shown during a long step gives the wait
// cursor back, an early Restore is not repeated by the destructor, and a
// cursor told not to show leaves the stack alone.
TEST(WaitCursorTest, StacksRestoresOnceAndCanShowNothing) {
  // Every check below reads the top of the override cursor stack, so it must start empty.
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    tv::WaitCursor wait;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      // The second argument is true only because a cursor is already shown. This arrow goes onto
      // the stack above the wait cursor.
      tv::WaitCursor arrow(Qt::ArrowCursor, QApplication::overrideCursor() != nullptr);
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
      arrow.Restore();
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // The arrow's destructor runs after its early Restore. The wait cursor still being shown means
    // nothing was popped a second time.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    tv::WaitCursor none(Qt::ArrowCursor, false);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  // Leaving the scope pops the wait cursor, and "none", which pushed nothing, pops nothing.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TextViewTest, TypingDeletingAndUndo) {
  view.setText("");
  // "Hello" loses its last letter to Backspace and its first to Delete after Home, leaving "ell".
  // Right to 1 then Return and Tab give "e\n\tll", caret at 3.
  type("Hello");
  key(Qt::Key_Backspace);
  key(Qt::Key_Home);
  key(Qt::Key_Delete);
  EXPECT_EQ(text(), "ell");
  key(Qt::Key_Right);
  key(Qt::Key_Return);
  key(Qt::Key_Tab);
  EXPECT_EQ(text(), "e\n\tll");
  EXPECT_EQ(view.caretPosition(), 3);

  view.setText("");
  type("one two");
  EXPECT_TRUE(view.isModified());
  key(Qt::Key_Z, kCtrl);  // a run of typing is one step
  EXPECT_EQ(text(), "");
  // Undo back to the text that setText loaded also clears the modified flag.
  EXPECT_FALSE(view.isModified());
  key(Qt::Key_Y, kCtrl);
  EXPECT_EQ(text(), "one two");
  key(Qt::Key_Z, kCtrl);
  // Ctrl+Shift+Z redoes just as Ctrl+Y does, so the text comes back.
  key(Qt::Key_Z, kCtrl | kShift);
  EXPECT_EQ(text(), "one two");

  // Typing over a selection replaces it.
  key(Qt::Key_Home, kShift);
  // Shift+Home selected from the end at 7 back to 0, so one letter replaces all seven bytes.
  type("X");
  EXPECT_EQ(text(), "X");
}

TEST_F(TextViewTest, CrLfIsOneStep) {
  // Position 2 is the CR and 3 the LF, so 4 is the start of "cd".
  view.setText("ab\r\ncd\r\n");
  view.setSelection(4, 4);
  key(Qt::Key_Left);
  EXPECT_EQ(view.caretPosition(), 2);  // before the CR, never between CR and LF
  key(Qt::Key_Right);
  EXPECT_EQ(view.caretPosition(), 4);
  key(Qt::Key_Return);  // a new line ends like the line it splits
  EXPECT_EQ(text(), "ab\r\n\r\ncd\r\n");
  // The first Backspace removes the CR LF just inserted at 4–6 as one step, and the second removes
  // the one at 2–4.
  key(Qt::Key_Backspace);
  key(Qt::Key_Backspace);
  EXPECT_EQ(text(), "abcd\r\n");
  key(Qt::Key_End);
  // From the end of "abcd", a single Delete removes both bytes of the final CR LF.
  key(Qt::Key_Delete);
  EXPECT_EQ(text(), "abcd");
}

TEST_F(TextViewTest, InsertTogglesOvertype) {
  QSignalSpy spy(&view, &TextView::overtypeChanged);
  view.setText("abc\ndef");
  key(Qt::Key_Insert);
  EXPECT_TRUE(view.isOvertype());
  type("XY");
  EXPECT_EQ(text(), "XYc\ndef");
  type("ZW");  // at the line's end overtype inserts: the line break stays
  EXPECT_EQ(text(), "XYZW\ndef");
  key(Qt::Key_Insert);
  EXPECT_FALSE(view.isOvertype());
  type("!");
  EXPECT_EQ(text(), "XYZW!\ndef");
  // overtypeChanged fires once for each Insert, carrying the new state: true, then false.
  ASSERT_EQ(spy.count(), 2);
  EXPECT_TRUE(spy.at(0).at(0).toBool());
  EXPECT_FALSE(spy.at(1).at(0).toBool());
}

TEST_F(TextViewTest, ReadOnlyRefusesEveryChangeButNavigatesAndCopies) {
  view.setText("abc\ndef");
  view.setReadOnly(true);
  QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
  // Every editing path is tried below: typed text, Backspace, Delete, Return, Tab, both pastes,
  // both cuts, an input method commit, replaceSelection and replaceAll. None may change the text,
  // the modified flag or the undo stack.
  type("x");
  key(Qt::Key_Backspace);
  key(Qt::Key_Delete);
  key(Qt::Key_Return);
  key(Qt::Key_Tab);
  key(Qt::Key_V, kCtrl);
  key(Qt::Key_Insert, kShift);
  // Shift+End is a selection, not an edit, so it still acts. It leaves "abc" selected for the
  // Ctrl+C at 737.
  key(Qt::Key_End, kShift);
  key(Qt::Key_X, kCtrl);
  key(Qt::Key_Delete, kShift);
  QInputMethodEvent ime;
  ime.setCommitString(QStringLiteral("ime"));
  QApplication::sendEvent(&view, &ime);
  EXPECT_FALSE(view.replaceSelection(QStringLiteral("q")));
  EXPECT_EQ(view.replaceAll({QStringLiteral("abc")}, QStringLiteral("q")), 0);
  EXPECT_EQ(text(), "abc\ndef");
  EXPECT_FALSE(view.isModified());
  EXPECT_FALSE(view.canUndo());

  EXPECT_EQ(view.selection(), (tv::CharRange{0, 3}));
  key(Qt::Key_C, kCtrl);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
  key(Qt::Key_Down);
  // Down keeps column 3 and lands at the end of "def", position 7.
  EXPECT_EQ(view.caretPosition(), 7);

  view.setReadOnly(false);
  // The caret is still at 7 from the Down, so the "!" goes at the end.
  type("!");
  EXPECT_EQ(text(), "abc\ndef!");
}

TEST_F(TextViewTest, ClipboardMapsThroughWindows1252) {
  // The bytes 0x80 and 0xFC copy as € and ü through the Windows-1252 table, and 0x01 comes through
  // as U+0001.
  view.setText("\x80 \xFC\x01");
  view.selectAll();
  view.copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("\u20AC \u00FC\u0001"));
  view.setText("");
  // U+263A has no Windows-1252 byte, so it is pasted as '?'. A cut and a Shift+Insert then give
  // back the same bytes.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\u20AC\u00FC\u263A\n"));
  key(Qt::Key_V, kCtrl);
  EXPECT_EQ(text(), "\x80\xFC?\n");
  key(Qt::Key_A, kCtrl);
  key(Qt::Key_X, kCtrl);
  EXPECT_EQ(text(), "");
  key(Qt::Key_Insert, kShift);
  EXPECT_EQ(text(), "\x80\xFC?\n");
}

TEST_F(TextViewTest, SignalsAndSelectionMessages) {
  QSignalSpy changed(&view, &TextView::textChanged);
  QSignalSpy replaced(&view, &TextView::textReplaced);
  QSignalSpy caret(&view, &TextView::caretMoved);
  view.setText("0123456789");
  EXPECT_EQ(changed.count(), 0);  // a load is not an edit
  EXPECT_EQ(replaced.count(), 1);
  EXPECT_FALSE(view.isModified());
  EXPECT_EQ(view.setSelection(7, 2), (tv::CharRange{2, 7}));  // either order
  EXPECT_EQ(view.caretPosition(), 2);
  // As the end, -1 means the end of the text. As the start it means no selection, with the caret
  // at the end.
  EXPECT_EQ(view.setSelection(0, -1), (tv::CharRange{0, 10}));  // all
  EXPECT_EQ(view.setSelection(-1, 0), (tv::CharRange{10, 10}));  // none, caret at its end
  EXPECT_EQ(view.setSelection(3, 99), (tv::CharRange{3, 10}));   // clamped
  EXPECT_GE(caret.count(), 3);
  type("x");
  // The selection 3–10 left above is replaced by "x", giving "012x". textRange(2, 5) then returns
  // only "2x", so its end is clamped to the length, 4.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(view.textRange(2, 5), QByteArray("2x"));
  view.setModified(false);
  EXPECT_FALSE(view.isModified());
}

TEST_F(TextViewTest, CharacterFormats) {
  view.setText("abcdef");
  // setText after SetUp's setScreenFont still reports no change.
  EXPECT_FALSE(view.isModified());  // the screen font alone is no change
  tv::CharFormat bold;
  bold.mask = tv::CFM_BOLD;
  bold.effects = tv::CFE_BOLD;
  view.setSelection(0, 3);
  EXPECT_TRUE(view.setCharFormat(bold, tv::FormatTarget::Selection));
  EXPECT_TRUE(view.isModified());
  EXPECT_TRUE(view.charFormat(tv::FormatTarget::Selection).effects & tv::CFE_BOLD);
  view.setSelection(0, 6);
  // Bold covers only 0–3 of 0–6, so the bold bit drops out of the mask. The face is the same all
  // through, so its bit stays.
  EXPECT_FALSE(view.charFormat(tv::FormatTarget::Selection).mask & tv::CFM_BOLD);  // mixed
  EXPECT_TRUE(view.charFormat(tv::FormatTarget::Selection).mask & tv::CFM_FACE);
  tv::CharFormat bad;
  bad.mask = tv::CFM_SIZE;
  bad.height = -5;
  // A negative height is refused and setCharFormat returns false.
  EXPECT_FALSE(view.setCharFormat(bad, tv::FormatTarget::All));
  // Mixed formats are laid out by Qt's text layout; it must paint and place the caret too.
  tv::CharFormat serif;
  serif.mask = tv::CFM_FACE;
  serif.setFace("DejaVu Serif");
  view.setSelection(3, 6);
  // Two faces in one line take the layout path for mixed formats. The grab and the Home/End round
  // trip check that it paints and keeps caret positions.
  EXPECT_TRUE(view.setCharFormat(serif, tv::FormatTarget::Selection));
  EXPECT_FALSE(view.viewport()->grab().isNull());
  view.setSelection(6, 6);
  key(Qt::Key_Home);
  key(Qt::Key_End);
  EXPECT_EQ(view.caretPosition(), 6);
}

TEST_F(TextViewTest, WrapModes) {
  std::string line;
  // 40 × "word " is 200 bytes on one line, wider than the 400-pixel view.
  for (int i = 0; i < 40; ++i) line += "word ";
  view.setText(line + "\nnext");
  EXPECT_EQ(view.wrapMode(), tv::WrapMode::None);
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  key(Qt::Key_Down);
  EXPECT_EQ(view.lineFromChar(-1), 1);

  view.setWrapMode(tv::WrapMode::Window);
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  key(Qt::Key_Home, kCtrl);
  key(Qt::Key_End);
  const int64_t rowEnd = view.caretPosition();
  // With window wrapping, End on the first row stops at the row's end somewhere inside the 200
  // bytes, just before a blank.
  EXPECT_GT(rowEnd, 20);
  EXPECT_LT(rowEnd, 200);
  EXPECT_EQ(view.textRange(rowEnd, rowEnd + 1), QByteArray(" "));  // wrapped at a blank
  key(Qt::Key_Home, kCtrl);
  key(Qt::Key_Down);
  EXPECT_EQ(view.lineFromChar(-1), 0);  // a wrapped row, still line 0
  EXPECT_GT(view.caretPosition(), 0);
  // lineCount counts lines, not rows: the wrapped line and "next" are still 2.
  EXPECT_EQ(view.lineCount(), 2);

  view.setWrapMode(tv::WrapMode::None);
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
}

TEST_F(TextViewTest, ScrollingByLinesAndToPositions) {
  std::string t;
  // 1000 lines plus the empty line after the last break make 1001.
  for (int i = 0; i < 1000; ++i) t += "line " + std::to_string(i) + "\n";
  view.setText(t);
  EXPECT_EQ(view.lineCount(), 1001);
  view.setFirstVisibleLine(120);
  EXPECT_EQ(view.firstVisibleLine(), 120);
  // lineScroll takes a relative count, so scrolling by minus the top line returns to 0.
  view.lineScroll(-view.firstVisibleLine());  // the contents pane's way back to the top
  EXPECT_EQ(view.firstVisibleLine(), 0);
  view.lineScroll(view.lineFromChar(view.lineIndex(120)));
  EXPECT_EQ(view.firstVisibleLine(), 120);
  EXPECT_EQ(view.verticalScrollBar()->value(), 120);
  EXPECT_EQ(view.caretPosition(), 0);  // scrolling leaves the caret alone

  const int64_t p500 = view.lineIndex(500);
  view.ensureVisible(p500);
  EXPECT_LE(view.firstVisibleLine(), 500);
  EXPECT_GT(view.firstVisibleLine() + visibleRows(), 500);

  // The clamp lands on 1001 - visibleRows(), which is also the scroll bar's maximum. The test
  // expects the scroll bar's value to track the top line.
  view.setFirstVisibleLine(5000);  // clamped to the last page
  const int64_t last = view.firstVisibleLine();
  EXPECT_EQ(last, view.verticalScrollBar()->maximum());
  EXPECT_EQ(last, 1001 - visibleRows());

  view.setSelection(view.lineIndex(300), view.lineIndex(300));
  EXPECT_LE(view.firstVisibleLine(), 300);
  EXPECT_GT(view.firstVisibleLine() + visibleRows(), 300);

  key(Qt::Key_Home, kCtrl);
  key(Qt::Key_PageDown);
  // Page Down from the top moves both the caret and the top line by visibleRows() - 1.
  EXPECT_EQ(view.firstVisibleLine(), visibleRows() - 1);
  EXPECT_EQ(view.lineFromChar(-1), visibleRows() - 1);
  key(Qt::Key_End, kCtrl);
  EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
  EXPECT_EQ(view.caretPosition(), view.textLength());
}

// The line holding a position becomes the top line, from its first row when
// wrapped; near the end the view stops at the last page as scrolling does.
TEST_F(TextViewTest, ScrollToTopShowsTheLineOfAPosition) {
  std::string t;
  for (int i = 0; i < 200; ++i) {
    if (i == 100)
      for (int w = 0; w < 60; ++w) t += "word ";  // wraps over several rows
    t += "line " + std::to_string(i) + "\n";
  }
  view.setText(t);
  const int64_t longLine = view.lineIndex(100);
  const int64_t inLongLine = longLine + 200;
  const struct {
    const char* what;
    int64_t pos;
    int64_t top;  // -1: the last page's top line
  } cases[] = {
      {"start", 0, 0},
      {"before the start", -5, 0},
      {"middle of a line", view.lineIndex(50) + 3, 50},
      {"line end", view.lineIndex(61) - 1, 60},
      {"middle of a long line", inLongLine, 100},
      {"near the end", view.lineIndex(198) + 2, -1},
      {"past the end", view.textLength() + 100, -1},
  };
  for (tv::WrapMode wrap : {tv::WrapMode::None, tv::WrapMode::Window}) {
    view.setWrapMode(wrap);
    view.setFirstVisibleLine(1000);
    const int64_t lastTop = view.firstVisibleLine();
    // The last page must start above 150 lines so a top of 120 lies above it and the near-end
    // targets fall inside it.
    ASSERT_GT(lastTop, 150);
    for (const auto& c : cases) {
      const std::string where = std::string(c.what) + (wrap == tv::WrapMode::Window ? ", wrapped" : "");
      view.setSelection(7, 7);
      view.setFirstVisibleLine(120);  // somewhere else first, above and below the targets
      view.scrollToTop(c.pos);
      const int64_t top = c.top < 0 ? lastTop : c.top;
      EXPECT_EQ(view.firstVisibleLine(), top) << where;
      EXPECT_EQ(view.caretPosition(), 7) << where;  // scrolling leaves the caret alone
      // The top row is the line's first row, not the row holding pos.
      if (c.top >= 0) {
        // A click at column 0 of the top row puts the caret at that row's start, and that start
        // must be the line's first byte.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, 0));
        EXPECT_EQ(view.caretPosition(), view.lineIndex(top)) << where;
      }
    }
  }
}

// Lines are laid out in blocks of bounded size; a line that crosses a block
// boundary of the text must still be one row, and only a line longer than a
// block is cut.
TEST_F(TextViewTest, LinesAcrossBlockBoundariesStayWhole) {
  std::string t;
  for (int i = 0; i < 3000; ++i) t += std::string(49, char('a' + i % 26)) + "\n";  // 150 KB
  const std::string longLine(200000, 'L');
  view.setText(t + longLine + "\nend");
  for (int i = 0; i < 3000; ++i) key(Qt::Key_Down);
  EXPECT_EQ(view.lineFromChar(-1), 3000);
  EXPECT_EQ(view.firstVisibleLine(), 3001 - visibleRows());
  key(Qt::Key_End, kCtrl);
  EXPECT_EQ(view.lineFromChar(-1), 3001);
  key(Qt::Key_Home);
  EXPECT_EQ(view.caretPosition(), view.lineIndex(3001));
  key(Qt::Key_Up);
  EXPECT_EQ(view.lineFromChar(-1), 3000);  // somewhere in the long line's last slice
  // Up from the start of "end" lands more than 64 KiB into the long line, not at its first byte.
  EXPECT_GT(view.caretPosition(), static_cast<int64_t>(t.size() + 65536));
  view.setFirstVisibleLine(2900);
  EXPECT_EQ(view.firstVisibleLine(), 2900);
}

// A text without line ends at all (a CR-only or binary file) is one line:
// it is laid out and drawn slice by slice, never as a whole.
TEST_F(TextViewTest, TextWithoutLineEnds) {
  std::string t;
  while (t.size() < 300000) t += "0123456789\r";
  view.setText(t);
  EXPECT_EQ(view.lineCount(), 1);
  EXPECT_FALSE(view.viewport()->grab().isNull());
  key(Qt::Key_End, kCtrl);
  EXPECT_EQ(view.caretPosition(), static_cast<int64_t>(t.size()));
  // The caret at the end of the one line scrolls the view sideways.
  EXPECT_GT(view.horizontalScrollBar()->value(), 0);
  EXPECT_FALSE(view.viewport()->grab().isNull());
  key(Qt::Key_Left, kCtrl);
  EXPECT_EQ(view.caretPosition(), static_cast<int64_t>(t.size()) - 1);  // before the lone CR
}

// A text big enough to be indexed on the worker, streamed in from memory.
struct MemoryStream {
  const std::string* text;
  size_t at = 0;
  static uint32_t read(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
    auto* s = reinterpret_cast<MemoryStream*>(cookie);
    const size_t n = std::min(static_cast<size_t>(size), s->text->size() - s->at);
    std::memcpy(buf, s->text->data() + s->at, n);
    s->at += n;
    *delivered = static_cast<int32_t>(n);
    return 0;
  }
};

TEST_F(TextViewTest, ScrollsWhileTheIndexIsBuilt) {
  std::string t;
  const std::string page = "\fPAGE HEADER\n" + std::string(60, '-') + "\n";
  while (t.size() < (12u << 20)) t += t.size() % 4096 < 100 ? page : "some report line with figures 12345.67\n";
  // The final line break starts one more, empty, line, hence the + 1.
  const int64_t lines = static_cast<int64_t>(std::count(t.begin(), t.end(), '\n')) + 1;
  MemoryStream ms{&t};
  tv::EditStream es;
  es.cookie = reinterpret_cast<intptr_t>(&ms);
  es.callback = &MemoryStream::read;
  tv::StreamInOptions opt;
  opt.backgroundIndexFrom = 0;
  QSignalSpy finished(&view, &TextView::indexingFinished);
  // With background indexing from 0, streamIn still returns the whole size.
  EXPECT_EQ(view.streamIn(es, opt), static_cast<int64_t>(t.size()));
  EXPECT_EQ(es.error, 0u);
  // Whatever the index has reached, the view paints and goes to the end.
  EXPECT_FALSE(view.viewport()->grab().isNull());
  key(Qt::Key_End, kCtrl);
  EXPECT_EQ(view.caretPosition(), static_cast<int64_t>(t.size()));
  EXPECT_FALSE(view.viewport()->grab().isNull());
  // A jump by position lands on its line whether or not the index has got there.
  const int64_t mid = static_cast<int64_t>(t.size()) * 3 / 4;
  view.scrollToTop(mid);

  QElapsedTimer timer;
  timer.start();
  while (finished.count() == 0 && timer.elapsed() < 20000) QTest::qWait(20);
  EXPECT_FALSE(view.isIndexing());
  EXPECT_EQ(view.lineCount(), lines);
  EXPECT_EQ(view.verticalScrollBar()->maximum(), lines - visibleRows());
  EXPECT_EQ(view.lineFromChar(-1), lines - 1);
  // The scrollToTop made before the index was complete still holds once it is: the top line is
  // mid's line.
  EXPECT_EQ(view.firstVisibleLine(), view.lineFromChar(mid));
}

// A slow stream for background loads: each call sleeps a little, so a load
// of a few megabytes runs for a while behind the view.
struct SlowStream {
  const std::string* text;
  std::atomic<size_t> at{0};
  std::atomic<bool> released{false};
  static uint32_t read(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
    auto* s = reinterpret_cast<SlowStream*>(cookie);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    // at is read once, and both the copy and the new at come from that one value.
    const size_t from = s->at.load();
    const size_t n = std::min(static_cast<size_t>(size), s->text->size() - from);
    std::memcpy(buf, s->text->data() + from, n);
    s->at = from + n;
    *delivered = static_cast<int32_t>(n);
    return 0;
  }
  tv::EditStream stream() {
    tv::EditStream es;
    es.cookie = reinterpret_cast<intptr_t>(this);
    es.callback = &SlowStream::read;
    return es;
  }
  // These options load in 16 KiB chunks and give the first 64 KiB before streamIn returns.
  // releaseCookie records that the view gave the stream back.
  tv::StreamInOptions options() {
    tv::StreamInOptions o;
    o.sizeHint = static_cast<int64_t>(text->size());
    o.chunkSize = 16 << 10;
    o.backgroundLoadFrom = 1;
    o.foregroundBytes = 64 << 10;
    o.releaseCookie = [this](intptr_t) { released = true; };
    return o;
  }
};

TEST_F(TextViewTest, BackgroundLoadShowsTheFirstPageAndGrowsWithoutEditSignals) {
  std::string t;
  for (int i = 0; t.size() < (6u << 20); ++i)
    t += (i % 60 == 0 ? "\f" : "") + std::string("line ") + std::to_string(i) + " with figures 12345.67\n";
  const int64_t lines = static_cast<int64_t>(std::count(t.begin(), t.end(), '\n')) + 1;
  SlowStream ss{&t};
  tv::EditStream es = ss.stream();
  QSignalSpy changed(&view, &TextView::textChanged);
  QSignalSpy finished(&view, &TextView::indexingFinished);
  // streamIn returns only the foreground 64 KiB. The text length equals it until more arrives.
  EXPECT_EQ(view.streamIn(es, ss.options()), 64 << 10);
  EXPECT_TRUE(view.isIndexing());
  EXPECT_EQ(view.textLength(), 64 << 10);
  EXPECT_FALSE(view.viewport()->grab().isNull());  // the first page, from the first bytes
  EXPECT_EQ(view.textRange(0, 10).toStdString(), t.substr(0, 10));

  // The text grows at its end as the view takes it in; the caret and the top
  // stay where they were and nothing counts as an edit.
  key(Qt::Key_Down);
  const int64_t caret = view.caretPosition();
  int64_t seen = view.textLength();
  int grew = 0;
  QElapsedTimer timer;
  timer.start();
  while (view.buffer().isLoading() && timer.elapsed() < 20000) {
    QTest::qWait(20);
    if (view.textLength() > seen) ++grew;
    seen = view.textLength();
    ASSERT_LE(seen, static_cast<int64_t>(t.size()));
    // The line count never passes that of the whole text while loading.
    EXPECT_EQ(view.lineCount() <= lines, true);
  }
  EXPECT_GT(grew, 0);
  EXPECT_EQ(view.caretPosition(), caret);
  EXPECT_EQ(view.firstVisibleLine(), 0);
  while (finished.count() == 0 && timer.elapsed() < 20000) QTest::qWait(20);
  // Appended chunks emit no textChanged and set no modified flag.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(view.isModified());
  EXPECT_TRUE(ss.released);
  EXPECT_EQ(view.lineCount(), lines);
  EXPECT_EQ(view.verticalScrollBar()->maximum(), lines - visibleRows());
  EXPECT_TRUE(text() == t);
}

TEST_F(TextViewTest, WholeTextOperationsWaitForABackgroundLoadAndClosingCancelsIt) {
  std::string t;
  for (int i = 0; t.size() < (4u << 20); ++i) t += "row " + std::to_string(i) + "\n";
  t += "LAST WORDS";
  {  // Select All and "to the end" take the whole text, not the part loaded so far.
    SlowStream ss{&t};
    tv::EditStream es = ss.stream();
    view.streamIn(es, ss.options());
    ASSERT_TRUE(view.buffer().isLoading());
    view.selectAll();
    // The whole length, not what had arrived, shows that selectAll waits for the load. The load is
    // over when it returns.
    EXPECT_EQ(view.selection(), (tv::CharRange{0, static_cast<int64_t>(t.size())}));
    EXPECT_FALSE(view.buffer().isLoading());
  }
  {  // Find reaches the end of the file.
    SlowStream ss{&t};
    tv::EditStream es = ss.stream();
    view.streamIn(es, ss.options());
    ASSERT_TRUE(view.buffer().isLoading());
    tv::FindOptions find;
    find.what = QStringLiteral("LAST WORDS");
    find.down = true;
    EXPECT_TRUE(view.findNext(find));
    // The match starts 10 bytes before the end, at "LAST WORDS", past anything loaded when Find
    // began.
    EXPECT_EQ(view.selection().min, static_cast<int64_t>(t.size()) - 10);
  }
  {  // Closing the view mid-load stops the loader and gives the stream back.
    SlowStream ss{&t};
    auto other = std::make_unique<TextView>();
    tv::EditStream es = ss.stream();
    other->streamIn(es, ss.options());
    ASSERT_TRUE(other->buffer().isLoading());
    other.reset();
    EXPECT_TRUE(ss.released);
    const size_t at = ss.at;
    EXPECT_LT(at, t.size());
    // After 5 ms with no change in at, the loader has stopped reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ss.at.load(), at);
  }
}

// Ctrl+End while a report still arrives keeps the request and finishes it at
// the true end; what the user does meanwhile decides whether it still stands.
TEST_F(TextViewTest, CtrlEndDuringALoadFinishesAtTheTrueEnd) {
  std::string t;
  for (int i = 0; t.size() < (3u << 20); ++i) t += "row " + std::to_string(i) + "\n";
  t += "LAST";
  // The text ends in "LAST" with no line break, so the last line starts at end - 4.
  const auto end = static_cast<int64_t>(t.size());
  enum class Then { Wait, Click, Copy, Type };
  struct Case {
    const char* name;
    Qt::KeyboardModifiers mods;
    Then then;
    // The click case ignores this and checks where the click put the caret.
    tv::CharRange expected;  // (a click: where it put the caret)
  } cases[] = {
      {"Ctrl+End, then the load ends", Qt::ControlModifier, Then::Wait, {end, end}},
      {"Ctrl+Shift+End, then the load ends", Qt::ControlModifier | Qt::ShiftModifier, Then::Wait, {0, end}},
      {"Ctrl+Shift+End, then Copy at once", Qt::ControlModifier | Qt::ShiftModifier, Then::Copy, {0, end}},
      {"Ctrl+End, then a key at once", Qt::ControlModifier, Then::Type, {end - 4, end - 4}},
      {"Ctrl+End, then a click elsewhere", Qt::ControlModifier, Then::Click, {-1, -1}},
  };
  for (const Case& c : cases) {
    SlowStream ss{&t};
    // The view's look at the load that finds it over (a waiting Ctrl+End is
    // settled in the same look or an earlier one).
    QSignalSpy indexed(&view, &TextView::indexingFinished);
    tv::EditStream es = ss.stream();
    view.streamIn(es, ss.options());
    ASSERT_TRUE(view.buffer().isLoading()) << c.name;
    key(Qt::Key_End, c.mods);
    const int64_t arrived = view.caretPosition();
    // The caret goes to the end of what has loaded so far, short of the true end.
    EXPECT_LT(arrived, end) << c.name;
    switch (c.then) {
      case Then::Wait:
        ASSERT_TRUE(!indexed.isEmpty() || indexed.wait(20000)) << c.name;
        break;
      case Then::Copy:
        view.copy();
        // The text is ASCII, so the copied string's length equals its byte count, the whole text.
        EXPECT_EQ(QGuiApplication::clipboard()->text().size(), end) << c.name;
        break;
      case Then::Type:
        key(Qt::Key_Home);  // the key acts at the true end: the start of the last line
        break;
      case Then::Click:
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell(2, 0));
        break;
    }
    if (c.then == Then::Click) {
      const int64_t clicked = view.caretPosition();
      EXPECT_LT(clicked, arrived) << c.name;
      ASSERT_TRUE(!indexed.isEmpty() || indexed.wait(20000)) << c.name;
      // The click comes after Ctrl+End, so the waiting request is dropped and the caret stays
      // where the click put it.
      EXPECT_EQ(view.selection(), (tv::CharRange{clicked, clicked})) << c.name << ": the click stands";
    } else {
      EXPECT_EQ(view.selection(), c.expected) << c.name;
    }
  }
  QGuiApplication::clipboard()->clear();
}

TEST_F(TextViewTest, MouseClickDragShiftClickAndDoubleClick) {
  view.setText("alpha beta\ngamma delta\n");
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell(3, 1));
  EXPECT_EQ(view.caretPosition(), 14);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(8, 0));
  EXPECT_EQ(view.selection(), (tv::CharRange{8, 14}));
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell(7, 1));
  EXPECT_EQ(view.selection(), (tv::CharRange{17, 22}));  // "delta"
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell(7, 1));

  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell(1, 0));
  QMouseEvent move(QEvent::MouseMove, cell(2, 1), view.viewport()->mapToGlobal(cell(2, 1)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &move);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell(2, 1));
  EXPECT_EQ(view.anchorPosition(), 1);
  EXPECT_EQ(view.caretPosition(), 13);
  // y 250 is below both lines, so the caret goes to the end, 11 + 12 = 23.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 250));  // below the text
  EXPECT_EQ(view.caretPosition(), 23);
}

TEST_F(TextViewTest, InputMethodCommitsText) {
  view.setText("");
  QInputMethodEvent e;
  e.setCommitString(QString::fromUtf8("\u00E9t\u00E9"));
  QApplication::sendEvent(&view, &e);
  // é has the Windows-1252 byte 0xE9, which the buffer stores.
  EXPECT_EQ(text(), "\xE9t\xE9");
}

TEST_F(TextViewTest, PaintsPageRulesAndPlaceholdersNotGlyphs) {
  view.setText("abc\n\fdef\nx\x01y\r\n");
  const QImage img = view.viewport()->grab().toImage();
  const QRgb base = view.palette().color(QPalette::Base).rgb();
  const int x = img.width() - 10;  // right of all text
  // The rule sits at y = rowHeight, the top of the second line, where the form feed is. The pixels
  // half a row above and 3 below stay base color, so the rule is thin.
  const int ruleY = int(rowHeight);
  EXPECT_NE(img.pixel(x, ruleY), base) << "a page rule where the form feed's line begins";
  EXPECT_EQ(img.pixel(x, ruleY / 2), base);
  EXPECT_EQ(img.pixel(x, ruleY + 3), base);
  // The control byte shows as a tinted cell between "x" and "y".
  const int cx = int(3 + 1.5 * advance), cy = int(2 * rowHeight + 3);
  EXPECT_NE(img.pixel(cx, cy), base);
}

}  // namespace
