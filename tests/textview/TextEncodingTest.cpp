// The text view over UTF-8 and Windows-1252 bytes: what it shows and copies,
// where the caret may stand, what typing stores, what Find matches, and the
// column it reports.
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "richedit/buffer/TextEncoding.h"
#include "richedit/view/TextView.h"

using tv::TextEncoding;
using tv::TextView;

namespace {

constexpr auto kUtf8 = TextEncoding::Utf8;
constexpr auto k1252 = TextEncoding::Windows1252;
const char kArgerUtf8[] = "\xC3\x84rger \xE2\x82\xAC";  // "Ärger €": 10 bytes, 7 characters
const char kArger1252[] = "\xC4rger \x80";              // the same in Windows-1252: 7 bytes

class TextEncodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    view.resize(400, 300);
    view.setScreenFont(f);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    const QFontMetricsF fm(f);
    advance = fm.horizontalAdvance(QLatin1Char('M'));
    rowHeight = std::ceil(fm.height());
  }
  void show(const std::string& bytes, TextEncoding encoding) {
    view.setText(bytes);
    view.setTextEncoding(encoding);
  }
  QString copied() {
    QGuiApplication::clipboard()->clear();
    view.copy();
    return QGuiApplication::clipboard()->text();
  }
  void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&view, Qt::Key(k), m); }
  // What a keyboard or an input method delivers: text, not a key code.
  void typeText(const QString& s) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, s);
    QApplication::sendEvent(&view, &press);
  }
  QPoint cell(int col, int row) const {
    return QPoint(int(3 + (col + 0.2) * advance), int(row * rowHeight + rowHeight / 2));
  }
  std::string bytes() const { return view.textRange(0, -1).toStdString(); }

  TextView view;
  qreal advance = 0;
  qreal rowHeight = 0;
};

TEST_F(TextEncodingTest, ShowsAndCopiesTheCharactersOfItsEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    QString shown;      // the whole text as copied
    int64_t endColumn;  // the column at its end
    QString fromCol2;   // copied from a click at column 2 to the end
  };
  const std::vector<Case> cases = {
      {"UTF-8 read as UTF-8", kArgerUtf8, kUtf8, QString::fromUtf8("\u00C4rger \u20AC"), 7,
       QString::fromUtf8("ger \u20AC")},
      {"UTF-8 read as 1252", kArgerUtf8, k1252, QString::fromUtf8("\u00C3\u201Erger \u00E2\u201A\u00AC"), 10,
       QString::fromUtf8("rger \u00E2\u201A\u00AC")},
      {"1252 read as 1252", kArger1252, k1252, QString::fromUtf8("\u00C4rger \u20AC"), 7,
       QString::fromUtf8("ger \u20AC")},
      // Bytes of no UTF-8 sequence stay one character each, through the 1252 table.
      {"1252 read as UTF-8", kArger1252, kUtf8, QString::fromUtf8("\u00C4rger \u20AC"), 7,
       QString::fromUtf8("ger \u20AC")},
      {"four-byte character", "a\xF0\x9F\x98\x80z", kUtf8, QString::fromUtf8("a\U0001F600z"), 3,
       QStringLiteral("z")},
  };
  for (const Case& c : cases) {
    show(c.bytes, c.encoding);
    view.selectAll();
    EXPECT_EQ(copied(), c.shown) << c.name;
    EXPECT_EQ(view.textRangeUnicode(0, -1), c.shown) << c.name;
    key(Qt::Key_End);
    EXPECT_EQ(view.caretPosition(), static_cast<int64_t>(c.bytes.size())) << c.name;
    EXPECT_EQ(view.columnOf(-1), c.endColumn) << c.name;
    // A click at a column lands on the character shown there: the layout
    // gives one column to each character, not to each byte.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell(2, 0));
    EXPECT_EQ(view.columnOf(-1), 2) << c.name;
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(copied(), c.fromCol2) << c.name;
  }
}

TEST_F(TextEncodingTest, TheCaretNeverStandsInsideACharacter) {
  //            0 1   3       6           10 11
  const std::string text = "a\xC3\x84\xE2\x82\xAC\xF0\x9F\x98\x80z\r\nb";
  show(text, kUtf8);
  const std::vector<int64_t> stops = {0, 1, 3, 6, 10, 11, 13, 14};
  std::vector<int64_t> forward{view.caretPosition()};
  for (size_t i = 1; i < stops.size(); ++i) {
    key(Qt::Key_Right);
    forward.push_back(view.caretPosition());
  }
  EXPECT_EQ(forward, stops);
  std::vector<int64_t> back{view.caretPosition()};
  for (size_t i = 1; i < stops.size(); ++i) {
    key(Qt::Key_Left);
    back.insert(back.begin(), view.caretPosition());
  }
  EXPECT_EQ(back, stops);
  // A position asked for inside a character goes to its start.
  for (int64_t inside : {2, 4, 5, 7, 8, 9}) {
    view.setSelection(inside, inside);
    EXPECT_TRUE(std::find(stops.begin(), stops.end(), view.caretPosition()) != stops.end()) << inside;
    EXPECT_LT(view.caretPosition(), inside);
  }
  // Shift+Right selects one whole character; Delete and Backspace take one.
  view.setSelection(1, 1);
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(copied(), QString::fromUtf8("\u00C4"));
  view.setSelection(6, 6);
  key(Qt::Key_Delete);
  EXPECT_EQ(bytes(), "a\xC3\x84\xE2\x82\xACz\r\nb");
  key(Qt::Key_Backspace);
  EXPECT_EQ(bytes(), "a\xC3\x84z\r\nb");
  // Switching to Windows-1252 makes every byte a stop; back to UTF-8, a caret
  // inside a character goes to its start, and the column follows both ways.
  QSignalSpy moved(&view, &TextView::caretMoved);
  QSignalSpy edited(&view, &TextView::textChanged);
  view.setTextEncoding(k1252);
  view.setSelection(2, 2);
  EXPECT_EQ(view.columnOf(-1), 2);
  const int movesBefore = moved.count();
  view.setTextEncoding(kUtf8);
  EXPECT_EQ(view.caretPosition(), 1);
  EXPECT_EQ(view.columnOf(-1), 1);
  EXPECT_GT(moved.count(), movesBefore) << "the status bar hears of the new column";
  EXPECT_EQ(edited.count(), 0) << "reading the bytes anew is no edit";
}

TEST_F(TextEncodingTest, TypingStoresTheEncodingsBytes) {
  struct Case {
    const char* name;
    TextEncoding encoding;
    bool overtype;
    std::string expected;
  };
  // "xß€" typed after the first character of "aÄb".
  const std::vector<Case> cases = {
      {"UTF-8", kUtf8, false, "a" "x\xC3\x9F\xE2\x82\xAC" "\xC3\x84" "b"},
      {"UTF-8 overtype", kUtf8, true, "a" "x\xC3\x9F\xE2\x82\xAC"},
      {"1252", k1252, false, "a" "x\xDF\x80" "\xC4" "b"},
  };
  for (const Case& c : cases) {
    show(c.encoding == kUtf8 ? "a\xC3\x84" "b" : "a\xC4" "b", c.encoding);
    view.setOvertype(c.overtype);
    view.setSelection(1, 1);
    typeText(QString::fromUtf8("x\u00DF\u20AC"));
    EXPECT_EQ(bytes(), c.expected) << c.name;
    view.setOvertype(false);
  }
  // Paste goes through the same encoding.
  show("ab", kUtf8);
  view.setSelection(1, 1);
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\u00C4"));
  view.paste();
  EXPECT_EQ(bytes(), "a\xC3\x84" "b");
}

TEST_F(TextEncodingTest, FindMatchesTheEncodingsBytes) {
  struct Case {
    const char* name;
    std::string text;
    TextEncoding encoding;
    const char* what;  // UTF-8 of what the user typed
    bool matchCase;
    tv::CharRange found;  // {-1, -1}: no match
  };
  const std::vector<Case> cases = {
      {"euro in UTF-8", kArgerUtf8, kUtf8, "\u20AC", true, {7, 10}},
      {"euro in 1252", kArger1252, k1252, "\u20AC", true, {6, 7}},
      {"word in UTF-8", kArgerUtf8, kUtf8, "\u00C4rger", true, {0, 6}},
      {"ASCII folds in UTF-8", kArgerUtf8, kUtf8, "\u00C4RGER", false, {0, 6}},
      // A continuation byte is no letter of its own: "Ċ" (C4 8A) is not "Ě" (C4 9A).
      {"no false fold in UTF-8", "\xC4\x8A", kUtf8, "\u011A", false, {-1, -1}},
      {"1252 letters fold in 1252", kArger1252, k1252, "\u00E4rger", false, {0, 5}},
  };
  for (const Case& c : cases) {
    show(c.text, c.encoding);
    view.setSelection(0, 0);
    tv::FindOptions o;
    o.what = QString::fromUtf8(c.what);
    o.matchCase = c.matchCase;
    o.down = true;
    const bool found = view.findNext(o);
    EXPECT_EQ(found, c.found.min >= 0) << c.name;
    if (found) {
      EXPECT_EQ(view.selection(), c.found) << c.name;
    }
  }
}

TEST_F(TextEncodingTest, AnInvalidByteLaterInUtf8IsShownAndWalked) {
  // Valid UTF-8 past the first 64 KiB, then a byte of no sequence and a cut-off one.
  std::string text;
  while (text.size() < 70 * 1024) text += "\xC3\xA4\xC3\xB6\xC3\xBC abc\n";
  const int64_t bad = static_cast<int64_t>(text.size());
  text += "x\xFFy\xE2\x82\n\xC3";
  EXPECT_TRUE(tv::looksLikeUtf8(std::string_view(text).substr(0, tv::kEncodingSampleBytes), false));
  show(text, kUtf8);
  EXPECT_EQ(view.textRangeUnicode(bad, -1), QString::fromUtf8("x\u00FFy\u00E2\u201A\n\u00C3"));
  view.setSelection(bad, bad);
  for (int64_t expected : {bad + 1, bad + 2, bad + 3, bad + 4, bad + 5, bad + 6, bad + 7}) {
    key(Qt::Key_Right);
    EXPECT_EQ(view.caretPosition(), expected);
  }
  view.setSelection(bad, bad);
  QImage image(view.viewport()->size(), QImage::Format_RGB32);
  view.viewport()->render(&image);  // paints without a fault (ASan would say)
  EXPECT_EQ(view.columnOf(bad + 5), 5);
}

}  // namespace
