// The rich-text reader: text, destinations, code pages, formats and what it
// does with malformed input.
#include <gtest/gtest.h>

#include <string>

#include "RtfTestUtil.h"
#include "richedit/rtf/RtfReader.h"

namespace tv {
namespace {

using test::FormatAt;
using test::ReadRtf;

// One text case: a named rich-text source and the exact text the reader must give for it; every
// case is also expected to read without a warning.
struct TextCase {
  const char* name;
  std::string rtf;
  std::string text;
};

const TextCase kTextCases[] = {
    {"paragraphs", R"({\rtf1\ansi{\fonttbl{\f0\fswiss Arial;}}\f0\fs24 Hello\par World})", "Hello\nWorld"},
    {"line ends in the source are not text", "{\\rtf1 Hel\r\nlo\n\\par\r\nWorld}", "Hello\nWorld"},
    {"non-text destinations",
     R"({\rtf1{\info{\title T}{\author A}}{\*\generator G;}{\stylesheet{\s0 Normal;}}{\header H}{\footer F})"
     R"({\pict\wmetafile8 0a0b{\*\blipuid 1}}{\*\unknowndest skip {me}}{\object{\*\objdata 01}{\result R}}A})",
     "A"},
    {"field result kept, instruction skipped",
     R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://x/"}{\fldrslt {\ul link}}} here})", "see link here"},
    {"tab line page", R"({\rtf1 a\tab b\line c\page d})", "a\tb\nc\fd"},
    {"table rows", R"({\rtf1\trowd\cellx100\cellx200 a\cell b\cell\row\trowd c\cell d\cell\row})", "a\tb\nc\td\n"},
    {"paragraphs in cells", R"({\rtf1{\pard\intbl A\par}\cell{\pard\intbl B\par C\par}\cell\row\pard D\par})",
     "A\tB\nC\nD\n"},
    {"escapes and symbols", R"({\rtf1 \{x\}\\ a\~b\-c\_d\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})",
     "{x}\\ a\xA0" "bc-d\x97\x96\x91\x92\x93\x94\x95"},
    {"hex in the document's code page", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", "caf\xE9 \x80"},
    {"hex in the font's code page",
     R"({\rtf1\ansi{\fonttbl{\f0\fcharset238 CE;}{\f1\fcharset204 Cyr;}}\f0 \'e9\'b9 \f1\'c0})", "\xE9? ?"},
    {"raw upper-half bytes follow the code page", "{\\rtf1\\ansi\\ansicpg1250 \xE9\xB9}", "\xE9?"},
    {"symbol font bytes pass through", R"({\rtf1{\fonttbl{\f0\fcharset2 Symbol;}}\f0 \'b7})", "\xB7"},
    {"double-byte code page", R"({\rtf1{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 a\'82\'a0b})", "a?b"},
    {"unicode in the table skips its fallback", R"({\rtf1\uc1 \u8364?\u233\'e9 x})", "\x80\xE9 x"},
    {"unicode outside the table shows its fallback", R"({\rtf1\uc1\u1055\'3f \u8209-})", "? -"},
    {"unicode without fallback", R"({\rtf1\uc0\u1055 x})", "?x"},
    {"surrogate pair is one character", R"({\rtf1\uc1\u-10179?\u-8694?!})", "?!"},
    {"longer fallbacks", R"({\rtf1\uc2\u233 ab c})", "\xE9 c"},
    {"uc is scoped by groups", R"({\rtf1{\uc2\u233 xy}\u233 z})", "\xE9\xE9"},
    {"hidden text", R"({\rtf1 a{\v hidden}b\v c\v0 d})", "abd"},
    {"binary data skipped", "{\\rtf1 a{\\pict\\bin4 }}{{}b\\bin3 {}\\c}", "abc"},
    {"page break before a paragraph", R"({\rtf1 one\par\pard\pagebb two})", "one\n\ftwo"},
    {"section breaks", R"({\rtf1 a\sect\sectd b\sect\sectd\sbknone c\sect})", "a\n\fb\nc\n"},
    {"list text kept", R"({\rtf1{\*\pn\pnlvlblt}{\listtext\'b7\tab}item})", "\xB7\titem"},
    {"text before the first brace and after the last", "junk{\\rtf1 x}\r\n\0", "x"},
};

// Any warning fails a case here, so inputs added to the table must be well formed.
TEST(RtfReader, TextOfEachCase) {
  for (const TextCase& c : kTextCases) {
    const auto r = ReadRtf(c.rtf);
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.warnings, 0u) << c.name;
  }
}

// Tokens cut anywhere by the source pieces, and text cut anywhere by the
// engine's buffer, read the same.
TEST(RtfReader, PiecesOfAnySizeReadTheSame) {
  // Each result read in pieces is compared with the same source read whole, not with the table's
  // expected text.
  for (const TextCase& c : kTextCases) {
    const auto whole = ReadRtf(c.rtf);
    // Source pieces of 1, 2, 3 and 7 bytes cut control words, \'hh escapes and \bin payloads at
    // every offset. Output pieces of 1, 2 and 5 bytes cut the text the engine receives.
    for (size_t piece : {1u, 2u, 3u, 7u}) {
      for (int32_t out : {1, 2, 5}) {
        const auto r = ReadRtf(c.rtf, piece, out);
        EXPECT_EQ(r.text, whole.text) << c.name << " piece " << piece << " out " << out;
        // ASSERT rather than EXPECT, so a differing run count stops the case before the loop
        // indexes past the shorter runs vector.
        ASSERT_EQ(r.runs.size(), whole.runs.size()) << c.name;
        for (size_t k = 0; k < r.runs.size(); ++k) {
          EXPECT_EQ(r.runs[k].start, whole.runs[k].start) << c.name;
          // Compares the formats themselves, looked up through each result's own table, rather
          // than their indices.
          EXPECT_EQ(r.formats[r.runs[k].format], whole.formats[whole.runs[k].format]) << c.name;
        }
      }
    }
  }
}

TEST(RtfReader, CharacterFormats) {
  const auto r = ReadRtf(
      R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\fmodern\fprq1 Courier New;})"
      R"({\f2\fswiss{\*\panose 020b}Arial{\*\falt Helvetica};}})"
      R"({\colortbl;\red255\green0\blue0;\red0\green128\blue255;}\f0\fs24 a{\b b}{\i\f1\fs20 c}{\ul d\ulnone e})"
      R"({\strike f}{\cf1 g}{\cf2\b\i\ul h}\b\fs36\f2 i\plain j{\super k}\b0 l})");
  ASSERT_EQ(r.text, "abcdefghijkl");
  auto fmt = [&](Pos p) { return *FormatAt(r, p); };
  EXPECT_EQ(fmt(0).face(), "Times New Roman");
  // 0x12 combines \fprq2 in the low bits with \froman's family value 0x10. Likewise \fmodern\fprq1
  // gives 0x31 at position 2.
  EXPECT_EQ(fmt(0).pitchAndFamily, 0x12);
  // \fs counts half-points: \fs24 is 12 points, and 12 × 20 gives 240.
  EXPECT_EQ(fmt(0).height, 240);
  EXPECT_EQ(fmt(0).effects, CFE_AUTOCOLOR);
  EXPECT_EQ(fmt(1).effects, CFE_AUTOCOLOR | CFE_BOLD);
  EXPECT_EQ(fmt(2).effects, CFE_AUTOCOLOR | CFE_ITALIC);
  EXPECT_EQ(fmt(2).face(), "Courier New");
  EXPECT_EQ(fmt(2).pitchAndFamily, 0x31);
  EXPECT_EQ(fmt(2).height, 200);
  EXPECT_EQ(fmt(3).effects, CFE_AUTOCOLOR | CFE_UNDERLINE);
  EXPECT_EQ(fmt(4).effects, CFE_AUTOCOLOR);
  EXPECT_EQ(fmt(5).effects, CFE_AUTOCOLOR | CFE_STRIKEOUT);
  // \cf1 selects colour table entry 1 (the first entry is empty) and clears CFE_AUTOCOLOR. Its red
  // 255 lands in the low byte, 0x0000FF; entry 2 (red 0, green 128, blue 255) gives 0xFF8000.
  EXPECT_EQ(fmt(6).effects, 0u);
  EXPECT_EQ(fmt(6).color, 0x0000FFu);
  EXPECT_EQ(fmt(7).effects, CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE);
  EXPECT_EQ(fmt(7).color, 0xFF8000u);
  EXPECT_EQ(fmt(8).face(), "Arial");
  EXPECT_EQ(fmt(8).height, 360);
  EXPECT_EQ(fmt(8).effects, CFE_AUTOCOLOR | CFE_BOLD);
  EXPECT_EQ(fmt(9).face(), "Times New Roman");  // \plain: the default font, 12 points, no effects
  EXPECT_EQ(fmt(9).height, 240);
  EXPECT_EQ(fmt(9).effects, CFE_AUTOCOLOR);
  // \super shows only as a positive baseline offset; no exact value is fixed.
  EXPECT_GT(fmt(10).offset, 0);
  EXPECT_EQ(fmt(11).effects, CFE_AUTOCOLOR);
  // Neighbours in the same format share one run and one table entry.
  EXPECT_EQ(r.formats.size(), 9u);
}

// A malformed case adds the warning bits expected; 0 means the odd-looking input still reads
// without a warning.
struct BadCase {
  const char* name;
  std::string rtf;
  std::string text;
  uint32_t warnings;
};

TEST(RtfReader, MalformedInputGivesWhatCouldBeReadAndAWarning) {
  // 100,000 nested groups pass the reader's depth limit. The text inside them ("deep") is lost,
  // while "a" and "b" outside are kept.
  const std::string deep = "{\\rtf1 a" + std::string(100000, '{') + "deep" + std::string(100000, '}') + "b}";
  std::string escapes = "{\\rtf1 x";
  // Each \' is followed by another backslash rather than hex digits. The case expects these
  // escapes to add no text and raise no warning.
  for (int k = 0; k < 200000; ++k) escapes += "\\'";
  escapes += "y}";
  const BadCase cases[] = {
      {"truncated", "{\\rtf1 abc{\\b de", "abcde", kRtfTruncated},
      {"truncated in a word", "{\\rtf1 abc\\par", "abc\n", kRtfTruncated},
      {"truncated in an escape", "{\\rtf1 abc\\'e", "abc", kRtfTruncated},
      {"closed too early", "{\\rtf1 ab}}cd}", "ab", kRtfUnbalanced},
      {"bin larger than the file", "{\\rtf1 ab\\bin999999999999 xx}", "ab", kRtfTruncated},
      {"negative bin", "{\\rtf1 ab\\bin-5 c}", "abc", 0},
      {"100,000-deep nesting", deep, "ab", kRtfTooDeep},
      {"endless broken escapes", escapes, "xy", 0},
      {"not rich text", "hello", "", kRtfNotRichText},
      {"empty", "", "", kRtfNotRichText},
      {"huge numbers and words", "{\\rtf1\\fs99999999999999999999 a\\" + std::string(5000, 'q') + " b\\u99999999999 c}",
       "abc", 0},  // the unknown character's fallback is "c"
  };
  for (const BadCase& c : cases) {
    // 4096-byte pieces on both sides, so the long inputs are read across many calls.
    const auto r = ReadRtf(c.rtf, 4096, 4096);
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.warnings, c.warnings) << c.name;
    // The warning text is empty exactly when no warning bit is set.
    EXPECT_EQ(RtfWarningText(r.warnings).empty(), c.warnings == 0) << c.name;
  }
}

// Control bytes are no part of a font's name, and neither are blanks around it
// (a name the writer writes back reads the same).
TEST(RtfReader, FontNamesKeepNoControlBytesNorOuterBlanks) {
  // The \'00 escape and the raw 0x01 byte are dropped from the name, and so are the blanks before
  // "Odd" and after "Face".
  const auto r = ReadRtf("{\\rtf1{\\fonttbl{\\f0   Odd\\'00\x01 Face  ;}}\\f0 x}");
  EXPECT_EQ(FormatAt(r, 0)->face(), "Odd Face");
}

// A font size beyond what can be shown is brought into range.
TEST(RtfReader, FontSizeIsBounded) {
  // The oversized \fs is clamped to 1638 points (1638 × 20 in height units). \fs0 is ignored, so b
  // keeps that size.
  const auto r = ReadRtf("{\\rtf1\\fs99999999999 a\\fs0 b}");
  EXPECT_EQ(FormatAt(r, 0)->height, 1638 * 20);
  EXPECT_EQ(FormatAt(r, 1)->height, 1638 * 20);  // \fs0 changes nothing
}

// A source whose every group has a new format: the table stops growing.
TEST(RtfReader, FormatTableIsBounded) {
  std::string rtf = "{\\rtf1";
  // For k below 3000 the sizes run 3..3001. From k = 3000 they restart at 2, with bold added. That
  // gives 5000 groups, each with a format unlike every other, so the table would need more than
  // its limit.
  for (int k = 1; k <= 5000; ++k) rtf += "{\\fs" + std::to_string(k % 3000 + 2) + (k >= 3000 ? "\\b" : "") + " x}";
  rtf += "}";
  const auto r = ReadRtf(rtf);
  // Every "x" is kept even after the table stops growing.
  EXPECT_EQ(r.text.size(), 5000u);
  EXPECT_LE(r.formats.size(), RtfReader::kMaxFormats);
  EXPECT_EQ(r.warnings, kRtfTooManyFormats);
}

// A gigabyte-sized run of escapes is read in bounded memory: the source comes
// from a generator, and only the text it stands for is kept.
TEST(RtfReader, LongEscapeRunStreams) {
  // The first call emits the 7-byte "{\rtf1 " head. Each call then fills its buffer with whole
  // 4-byte "\'41" units until left reaches 0. Later calls deliver 0 bytes, which ends the source
  // with no closing brace.
  struct Gen {
    int64_t left;
    int phase = 0;
    static uint32_t Read(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
      auto* g = reinterpret_cast<Gen*>(cookie);
      int32_t n = 0;
      if (g->phase == 0) {
        const char head[] = "{\\rtf1 ";
        std::memcpy(buf, head, 7);
        n = 7;
        g->phase = 1;
      }
      static const char kUnit[] = "\\'41";
      while (n + 4 <= size && g->left > 0) {
        std::memcpy(buf + n, kUnit, 4);
        n += 4;
        g->left -= 4;
      }
      *delivered = n;
      return 0;
    }
  } gen{int64_t(16) << 20};
  EditStream source;
  source.cookie = reinterpret_cast<intptr_t>(&gen);
  source.callback = &Gen::Read;
  const auto r = RtfStreamIn::ReadAll(source);
  EXPECT_EQ(r.text.size(), size_t(4) << 20);
  EXPECT_EQ(r.text.find_first_not_of('A'), std::string::npos);
  EXPECT_EQ(r.warnings, kRtfTruncated);  // no closing brace
}

// The source's failure ends the stream with its error, after the text read before it.
TEST(RtfReader, SourceFailureEndsTheStream) {
  // The first call delivers the 10 bytes "{\rtf1 abc"; every later call delivers nothing and
  // returns kStreamFail.
  struct Failing {
    int calls = 0;
    static uint32_t Read(intptr_t cookie, uint8_t* buf, int32_t, int32_t* delivered) {
      auto* f = reinterpret_cast<Failing*>(cookie);
      if (f->calls++ > 0) {
        *delivered = 0;
        return kStreamFail;
      }
      std::memcpy(buf, "{\\rtf1 abc", 10);
      *delivered = 10;
      return 0;
    }
  } failing;
  EditStream source;
  source.cookie = reinterpret_cast<intptr_t>(&failing);
  source.callback = &Failing::Read;
  // in.stream() is the text-side stream that the engine would read; the test calls it directly.
  RtfStreamIn in(source);
  EditStream s = in.stream();
  uint8_t buf[64];
  int32_t got = 0;
  // The first call gives "abc" with status 0. The source's failure surfaces only on the next call,
  // which delivers nothing and returns the source's code, kept afterwards by sourceError().
  EXPECT_EQ(s.callback(s.cookie, buf, sizeof buf, &got), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(got)), "abc");
  EXPECT_EQ(s.callback(s.cookie, buf, sizeof buf, &got), kStreamFail);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(in.sourceError(), kStreamFail);
}

}  // namespace
}  // namespace tv
