// Tables in rich text: a row is one line whose cells are apart by tabs, its
// cells' edges (from \cellx) in the format of its text; saving writes the
// rows back as rows and each change of format as only the words that changed,
// so a file read and saved again is no bigger than the program that wrote it
// made it, and reads back the same.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RtfTestUtil.h"
#include "richedit/rtf/RtfWriter.h"

namespace tv {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TV_SOURCE_DIR "/tests/rtf/fixtures/") + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Load(TextBuffer& buf, const std::string& rtf) {
  test::StringSource src{rtf, 0, 4093};
  auto in = std::make_shared<RtfStreamIn>(src.stream(), 1000);
  EditStream stream = in->stream();
  StreamInOptions options;
  options.formatRuns = in;
  buf.streamIn(stream, options);
  ASSERT_EQ(stream.error, 0u);
}

// Written as the document saves: header, the body in pieces, the end. Small
// pieces so that lines and rows straddle them.
std::string Save(const TextBuffer& buf, Pos piece = 97) {
  std::string out;
  const RtfWriter::Sink sink = [&out](const char* d, size_t n) {
    out.append(d, n);
    return true;
  };
  RtfWriter w(buf);
  EXPECT_TRUE(w.writeHeader(sink));
  for (Pos pos = 0; pos < buf.length(); pos += piece)
    EXPECT_TRUE(w.writeBody(sink, pos, std::min(buf.length(), pos + piece)));
  EXPECT_TRUE(w.writeEnd(sink));
  return out;
}

// The saved bytes read back give the buffer's text and its formats, run by
// run, cell edges included.
void ExpectReadsBackTheSame(const TextBuffer& buf, const std::string& saved, const std::string& what) {
  const auto back = test::ReadRtf(saved);
  EXPECT_EQ(back.warnings, 0u) << what;
  ASSERT_EQ(back.text, buf.text(0, buf.length())) << what;
  size_t k = 0;
  buf.forEachFormatRun(0, buf.length(), [&](Pos a, Pos, const CharFormat& f) {
    ASSERT_LT(k, back.runs.size()) << what;
    EXPECT_EQ(back.runs[k].start, a) << what << " run " << k;
    EXPECT_EQ(back.formats[back.runs[k].format].differingProperties(f), 0u) << what << " run " << k;
    ++k;
  });
  EXPECT_EQ(k, back.runs.size()) << what;
}

std::vector<int32_t> EdgesAt(const TextBuffer& buf, Pos pos) {
  const CharFormat f = buf.charFormat(pos, pos + 1);
  return {f.cellRight, f.cellRight + f.cells};
}

// Rows as the word processor and the converter write them: each row's line
// carries its row's edges (from the row's left: the word processor's rows
// start at \trleft-55); lines outside the table carry none.
TEST(RtfTables, RowsCarryTheirCellEdges) {
  struct Case {
    const char* fixture;
    std::vector<std::string> rows;
    std::vector<int32_t> edges;
  };
  const Case cases[] = {
      {"formats-pandoc.rtf", {"Item\tCost", "Pump\t1,250", "Tank\t3,400"}, {4320, 8640}},
      {"formats-writer.rtf", {"Item\tCost", "Pump\t1,250"}, {811, 1637}},
      {"table-writer.rtf",
       {"Item\tDescription\tCost", "P-1\tCentrifugal pump, 40 kW\t1,250.00", "T-12\tTank\t3,400.00",
        "V-7\tGate valve DN150 with actuator\t875.50"},
       {1701, 7371, 9638}},
  };
  for (const Case& c : cases) {
    TextBuffer buf;
    Load(buf, Fixture(c.fixture));
    size_t seen = 0;
    for (int64_t line = 0; line < buf.lineCount(); ++line) {
      const Pos start = buf.lineStart(line);
      const std::string text = buf.text(start, buf.lineEnd(line));
      const bool isRow = seen < c.rows.size() && text == c.rows[seen];
      if (text.empty()) continue;
      EXPECT_EQ(EdgesAt(buf, start), isRow ? c.edges : std::vector<int32_t>{}) << c.fixture << ": " << text;
      // Every character of the row, its line end too, is in the row.
      if (isRow) {
        EXPECT_EQ(EdgesAt(buf, buf.lineEnd(line)), c.edges) << c.fixture << ": " << text;
      }
      seen += isRow;
    }
    EXPECT_EQ(seen, c.rows.size()) << c.fixture;
  }
}

// Read, saved, read again: the same text and formats, and no more than 1.2
// times the bytes the other program wrote (the word processor's and the
// converter's files, one where nearly every word has its own format, and a
// report of fixed-pitch lines).
TEST(RtfTables, SavedFilesReadBackTheSameAndStaySmall) {
  for (const char* name : {"formats-pandoc.rtf", "dense-pandoc.rtf", "formats-writer.rtf", "table-writer.rtf",
                           "scan-report-writer.rtf"}) {
    const std::string original = Fixture(name);
    TextBuffer buf;
    Load(buf, original);
    ASSERT_GT(buf.length(), 0) << name;
    const std::string saved = Save(buf);
    EXPECT_LE(static_cast<double>(saved.size()), 1.2 * static_cast<double>(original.size()))
        << name << ": " << saved.size() << " bytes saved from " << original.size();
    ExpectReadsBackTheSame(buf, saved, name);
    // Saved again from what was read back: the same bytes.
    TextBuffer again;
    Load(again, saved);
    EXPECT_EQ(Save(again, 1 << 20), saved) << name;
  }
}

// Rows as an edit leaves them: a tab typed into the last cell, a row with
// fewer tabs than cells, empty cells, a row as the text's last line without a
// line end, a row between plain lines, rows of different widths in a row.
TEST(RtfTables, EditedRowsReadBackTheSame) {
  struct Line {
    std::string text;
    std::vector<int32_t> edges;  // empty: not a row
  };
  const std::vector<std::vector<Line>> cases = {
      {{"a\tb\tc\n", {1000, 2000}}},
      {{"only\tone\n", {1000, 2000, 3000}}},
      {{"\t\t\n", {500, 1000, 1500}}, {"after\n", {}}},
      {{"before\n", {}}, {"x\ty", {1440, 2880}}},
      {{"head\n", {}}, {"r1\tc\n", {1440, 4000}}, {"r2\tc\n", {2000, 4000}}, {"\n", {}}, {"tail\n", {}}},
  };
  int n = 0;
  for (const auto& lines : cases) {
    std::string text;
    for (const Line& l : lines) text += l.text;
    TextBuffer buf;
    buf.setText(text);
    Pos pos = 0;
    for (const Line& l : lines) {
      CharFormat f;
      f.mask = CFM_CELLS;
      f.cells = static_cast<uint8_t>(l.edges.size());
      std::copy(l.edges.begin(), l.edges.end(), f.cellRight);
      buf.setCharFormat(pos, pos + static_cast<Pos>(l.text.size()), f);
      pos += static_cast<Pos>(l.text.size());
    }
    const std::string saved = Save(buf, 3);
    const std::string what = "case " + std::to_string(n++) + ":\n" + saved;
    // What arrives is a table: a definition and a row end per row.
    size_t rows = 0, ends = 0;
    for (const Line& l : lines) rows += !l.edges.empty() && l.text.back() == '\n';
    for (size_t at = saved.find("\\row"); at != std::string::npos; at = saved.find("\\row", at + 1))
      ends += saved.compare(at, 5, "\\rowd") != 0;
    EXPECT_EQ(ends, rows) << what;
    ExpectReadsBackTheSame(buf, saved, what);
  }
}

// A change of one property writes that property's word only.
TEST(RtfTables, FormatChangesWriteOnlyWhatChanged) {
  TextBuffer buf;
  buf.setText("plain bold plain");
  CharFormat bold;
  bold.mask = CFM_BOLD;
  bold.effects = CFE_BOLD;
  buf.setCharFormat(6, 10, bold);
  const std::string saved = Save(buf);
  EXPECT_NE(saved.find("plain \\b bold\\b0  plain"), std::string::npos) << saved;
  ExpectReadsBackTheSame(buf, saved, saved);
}

}  // namespace
}  // namespace tv
