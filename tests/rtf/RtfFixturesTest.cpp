// Rich text that real programs wrote (tests/rtf/fixtures, generated once from
// the sources beside them): the text we show matches what an independent
// reader (unrtf --text, its output committed beside them) shows, and the
// formats are the ones the sources asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RtfTestUtil.h"

namespace tv {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TV_SOURCE_DIR) + "/tests/rtf/fixtures/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The words of ASCII letters and digits, in order: what both readers must
// agree on (they differ, by design, in blanks and in characters outside ASCII).
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      w += c;
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// unrtf's text without its own header (up to the line of dashes).
std::string UnrtfBody(const std::string& out) {
  const size_t dashes = out.find("-----------------\n");
  return dashes == std::string::npos ? out : out.substr(dashes + 18);
}

void Replace(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

TEST(RtfFixtures, VisibleTextAgreesWithUnrtf) {
  const struct {
    const char* rtf;
    const char* unrtf;
    // unrtf shows a hyperlink's target where the field's result (its text) is shown here.
    std::string oursFrom, oursTo;
  } cases[] = {
      {"formats-writer.rtf", "formats-writer.unrtf.txt", "", ""},
      {"formats-pandoc.rtf", "formats-pandoc.unrtf.txt", "and a link.", "and a \"http://example.com/\"."},
      {"scan-report-writer.rtf", "scan-report-writer.unrtf.txt", "", ""},
  };
  for (const auto& c : cases) {
    const auto r = test::ReadRtf(Fixture(c.rtf));
    EXPECT_EQ(r.warnings, 0u) << c.rtf;
    std::string ours = r.text;
    if (!c.oursFrom.empty()) Replace(ours, c.oursFrom, c.oursTo);
    const std::vector<std::string> want = Words(UnrtfBody(Fixture(c.unrtf)));
    EXPECT_GT(want.size(), 20u) << c.rtf;
    EXPECT_EQ(Words(ours), want) << c.rtf;
  }
}

// A scan report converted by the word processor reads back as the report:
// every line, every blank, and a form feed where each page begins. (The word
// processor splits the line at each form feed: an empty paragraph, then a
// page break before the next one.)
TEST(RtfFixtures, ConvertedReportReadsAsTheReport) {
  std::string report = Fixture("scan-report.txt");
  Replace(report, "\r\n", "\n");
  Replace(report, "\f", "\n\f");
  const auto r = test::ReadRtf(Fixture("scan-report-writer.rtf"));
  std::string text = r.text;
  if (!report.empty() && report.back() == '\n' && (text.empty() || text.back() != '\n')) text += '\n';
  EXPECT_EQ(text, report);
}

struct Expect {
  const char* word;
  const char* face;      // nullptr: not checked
  int32_t height;        // 0: not checked
  uint32_t effects;      // the CFE bits that must be set (bold, italic, underline, strike)
  uint32_t color;        // 0xFFFFFFFF: automatic
};

void CheckFormats(const RtfStreamIn::Result& r, const std::vector<Expect>& expects, const char* what) {
  for (const Expect& e : expects) {
    const size_t at = r.text.find(e.word);
    ASSERT_NE(at, std::string::npos) << what << ": " << e.word;
    for (size_t k = at; k < at + std::strlen(e.word); ++k) {
      const CharFormat* f = test::FormatAt(r, static_cast<Pos>(k));
      ASSERT_NE(f, nullptr);
      if (e.face) {
        EXPECT_EQ(f->face(), e.face) << what << ": " << e.word;
      }
      if (e.height) {
        EXPECT_EQ(f->height, e.height) << what << ": " << e.word;
      }
      EXPECT_EQ(f->effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), e.effects)
          << what << ": " << e.word;
      if (e.color == 0xFFFFFFFFu) {
        EXPECT_TRUE(f->effects & CFE_AUTOCOLOR) << what << ": " << e.word;
      } else {
        EXPECT_FALSE(f->effects & CFE_AUTOCOLOR) << what << ": " << e.word;
        EXPECT_EQ(f->color, e.color) << what << ": " << e.word;
      }
    }
  }
}

TEST(RtfFixtures, WriterFormatsAreTheSourcesFormats) {
  const auto r = test::ReadRtf(Fixture("formats-writer.rtf"));
  constexpr uint32_t kAuto = 0xFFFFFFFFu;
  CheckFormats(r,
               {
                   {"Plain serif", "Liberation Serif", 240, 0, kAuto},
                   {"bold", "Liberation Serif", 240, CFE_BOLD, kAuto},
                   {"italic", "Liberation Serif", 240, CFE_ITALIC, kAuto},
                   {"underlined", "Liberation Serif", 240, CFE_UNDERLINE, kAuto},
                   {"struck", "Liberation Serif", 240, CFE_STRIKEOUT, kAuto},
                   {"Fixed pitch", "Liberation Mono", 200, 0, kAuto},
                   {"Red", "Liberation Sans", 360, 0, 0x0000FF},
                   {"blue", "Liberation Sans", 360, 0, 0xFF0000},
                   {"large sans", "Liberation Sans", 360, 0, kAuto},
               },
               "writer");
  // Characters of the table as the source wrote them; the rest as "?".
  EXPECT_NE(r.text.find("caf\xE9, na\xEFve, Stra\xDF" "e; euro \x80 and quotes \x93" "double\x94 \x91single\x92 \x96 dash \x97 em."),
            std::string::npos);
  EXPECT_NE(r.text.find("Outside the table: ?????? and ?? and ?."), std::string::npos);
  // The page break before a paragraph, the table's cells and rows.
  EXPECT_NE(r.text.find("\n\fSecond page starts here.\n"), std::string::npos);
  EXPECT_NE(r.text.find("Item\tCost\nPump\t1,250\n"), std::string::npos);
  EXPECT_NE(r.text.find("Braces {and} back\\slash."), std::string::npos);
}

TEST(RtfFixtures, PandocFormatsAreTheSourcesFormats) {
  const auto r = test::ReadRtf(Fixture("formats-pandoc.rtf"));
  constexpr uint32_t kAuto = 0xFFFFFFFFu;
  CheckFormats(r,
               {
                   {"Cost summary", "Helvetica", 360, CFE_BOLD, kAuto},
                   {"Plain text", "Helvetica", 240, 0, kAuto},
                   {"bold", "Helvetica", 240, CFE_BOLD, kAuto},
                   {"italic", "Helvetica", 240, CFE_ITALIC, kAuto},
                   {"code in a fixed font", "Courier", 240, 0, kAuto},
                   {"link", "Helvetica", 240, CFE_UNDERLINE, kAuto},
               },
               "pandoc");
  EXPECT_NE(r.text.find("and a link.\n"), std::string::npos);
  EXPECT_NE(r.text.find("caf\xE9, na\xEFve, Stra\xDF" "e; euro \x80 and \x93quotes\x94."), std::string::npos);
  EXPECT_NE(r.text.find("Item\tCost\nPump\t1,250\nTank\t3,400\n"), std::string::npos);
}

}  // namespace
}  // namespace tv
