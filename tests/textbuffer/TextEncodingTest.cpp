// The engine's side of the text encoding: deciding UTF-8 from a text's first
// bytes, character steps over the bytes (also across pieces and past invalid
// bytes), and search and whole-word matching by the encoding's letters.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/TextEncoding.h"

namespace {

const char kArgerUtf8[] = "\xC3\x84rger \xE2\x82\xAC";  // "Ärger €"
const char kArger1252[] = "\xC4rger \x80";

TEST(Utf8Detection, DecidesFromTheFirstBytesOnly) {
  struct Case {
    const char* name;
    std::string head;
    bool whole;
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"ASCII says nothing", "plain text\n", true, false},
      {"multibyte", kArgerUtf8, true, true},
      {"Windows-1252", kArger1252, true, false},
      {"byte-order mark", "\xEF\xBB\xBFplain", true, true},
      {"cut off at the sample's end", "\xC3\xA4 \xE2\x82", false, true},
      {"cut off at the text's end", "\xC3\xA4 \xE2\x82", true, false},
      {"overlong", "\xC3\xA4 \xC0\x80", true, false},
      {"surrogate", "\xC3\xA4 \xED\xA0\x80", true, false},
      {"past U+10FFFF", "\xC3\xA4 \xF4\x90\x80\x80", true, false},
      {"a stray continuation byte", "\xC3\xA4\xA4", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::looksLikeUtf8(c.head, c.whole), c.utf8) << c.name;
}

TEST(Utf8Steps, CharacterStartsAndSizesFollowTheEncoding) {
  tv::TextBuffer text;
  // An edit splits the ä across two pieces; a stray continuation byte and a
  // cut-off sequence are one character each.
  text.setText("a\xC3\xA4" "b\x80" "c\xE2\x82");
  text.setEncoding(tv::TextEncoding::Utf8);
  text.insert(2, "x");
  text.erase(2, 3);
  ASSERT_EQ(text.text(0, text.length()), "a\xC3\xA4" "b\x80" "c\xE2\x82");
  struct Case {
    tv::Pos pos, start;
    int size;
  };
  const std::vector<Case> utf8 = {{0, 0, 1}, {1, 1, 2}, {2, 1, 1}, {3, 3, 1}, {4, 4, 1},
                                  {5, 5, 1}, {6, 6, 1}, {7, 7, 1}, {8, 8, 1}};
  for (const Case& c : utf8) {
    EXPECT_EQ(text.charStart(c.pos), c.start) << c.pos;
    EXPECT_EQ(text.charSizeAt(c.pos), c.size) << c.pos;
  }
  text.setEncoding(tv::TextEncoding::Windows1252);
  for (tv::Pos p = 0; p <= text.length(); ++p) {
    EXPECT_EQ(text.charStart(p), p);
    EXPECT_EQ(text.charSizeAt(p), 1);
  }
}

TEST(Utf8Search, LettersFoldByTheEncodingAndWordsHoldMultibyteCharacters) {
  tv::TextBuffer text;
  text.setText(std::string("x \xC4\x8A \xC3\xA4rger ") + kArgerUtf8);
  text.setEncoding(tv::TextEncoding::Utf8);
  // "Ě" (C4 9A) is not "Ċ" (C4 8A): a continuation byte is no letter to fold.
  EXPECT_EQ(text.find("\xC4\x9A", 0, tv::FR_DOWN), -1);
  // ASCII letters fold; "Ä" and "ä" are different bytes and stay apart.
  EXPECT_EQ(text.find("\xC3\x84RGER", 0, tv::FR_DOWN), 12);
  // A whole word ends at a multibyte letter, not inside it.
  EXPECT_EQ(text.find("rger", 0, tv::FR_DOWN | tv::FR_WHOLEWORD), -1);
  EXPECT_EQ(text.find("\xC3\xA4rger", 0, tv::FR_DOWN | tv::FR_WHOLEWORD), 5);
  text.startFindAll("RGER", 0);
  std::vector<tv::Pos> hits;
  while (text.takeFindAllHits(hits) == tv::TextBuffer::FindAllState::Running) std::this_thread::yield();
  EXPECT_EQ(hits, (std::vector<tv::Pos>{7, 14}));

  // The same bytes read as Windows-1252 fold its letters.
  tv::TextBuffer old;
  old.setText(kArger1252);
  EXPECT_EQ(old.find("\xE4RGER", 0, tv::FR_DOWN), 0);
}

TEST(Utf8Detection, TheTextLooksAtItsFirstBytesOnly) {
  tv::TextBuffer text;
  std::string big(tv::kEncodingSampleBytes, 'a');
  big += kArgerUtf8;  // the only multibyte character lies past the sample
  text.setText(big);
  EXPECT_FALSE(text.startsAsUtf8());
  text.setText(std::string(kArgerUtf8) + std::string(tv::kEncodingSampleBytes, 'a') + "\xFF");
  EXPECT_TRUE(text.startsAsUtf8()) << "an invalid byte past the sample does not count";
}

}  // namespace
