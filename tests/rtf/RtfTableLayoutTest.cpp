// Table rows of rich text laid out and printed as columns: each cell starts at
// the right edge the file gave the cell before it, in every row alike.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RtfTestUtil.h"
#include "print/PrintCore.h"
#include "richedit/view/BlockLayout.h"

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
  test::StringSource src{rtf};
  auto in = std::make_shared<RtfStreamIn>(src.stream());
  EditStream stream = in->stream();
  StreamInOptions options;
  options.formatRuns = in;
  buf.streamIn(stream, options);
}

qreal ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchX() : 96;
}

// x of each cell's start in a line's layout (the first cell's at 0).
std::vector<qreal> CellStarts(const TextBuffer& buf, Pos start, Pos end) {
  const std::string bytes = buf.text(start, end);
  const BlockLayout layout(bytes, formatSpans(buf, start, end), 0, nullptr);
  std::vector<qreal> xs{layout.xOf(0)};
  for (int32_t i = 0; i < layout.size(); ++i)
    if (bytes[static_cast<size_t>(i)] == '\t') xs.push_back(layout.xOf(i + 1));
  return xs;
}

TEST(RtfTableLayout, CellsStartAtTheFilesEdgesInEveryRow) {
  struct Case {
    const char* fixture;
    int rows;
    std::vector<int32_t> edges;
  };
  for (const Case& c : {Case{"table-writer.rtf", 4, {1701, 7371}}, Case{"formats-pandoc.rtf", 3, {4320}}}) {
    TextBuffer buf;
    Load(buf, Fixture(c.fixture));
    std::vector<qreal> want{0};
    for (int32_t e : c.edges) want.push_back(e * ScreenDpi() / 1440.0);
    int rows = 0;
    for (int64_t line = 0; line < buf.lineCount(); ++line) {
      const Pos start = buf.lineStart(line), end = buf.lineEnd(line);
      if (buf.text(start, end).find('\t') == std::string::npos) continue;
      ++rows;
      const std::vector<qreal> xs = CellStarts(buf, start, end);
      ASSERT_EQ(xs.size(), want.size()) << c.fixture << " line " << line;
      for (size_t k = 0; k < xs.size(); ++k) EXPECT_NEAR(xs[k], want[k], 1.0) << c.fixture << " line " << line << " cell " << k;
    }
    EXPECT_EQ(rows, c.rows) << c.fixture;
  }
}

// A cell's text wider than its cell pushes the rest of its row on to the next
// edge it has not passed (past the last, to the default stops); the other
// rows keep their columns.
TEST(RtfTableLayout, TextWiderThanItsCellPushesOn) {
  TextBuffer buf;
  buf.setText("a much longer first cell than its cell\tb\tc\nx\ty\tz\n");
  CharFormat f;
  f.mask = CFM_CELLS;
  f.cells = 3;
  f.cellRight[0] = 720;
  f.cellRight[1] = 7200;
  f.cellRight[2] = 8640;
  buf.setCharFormat(0, buf.length(), f);
  const qreal px = ScreenDpi() / 1440.0;
  const std::vector<qreal> wide = CellStarts(buf, buf.lineStart(0), buf.lineEnd(0));
  const std::vector<qreal> narrow = CellStarts(buf, buf.lineStart(1), buf.lineEnd(1));
  ASSERT_EQ(wide.size(), 3u);
  ASSERT_EQ(narrow.size(), 3u);
  EXPECT_NEAR(narrow[1], 720 * px, 1.0);
  EXPECT_NEAR(narrow[2], 7200 * px, 1.0);
  // The second cell goes to the third's start, the third past it.
  EXPECT_NEAR(wide[1], 7200 * px, 1.0);
  EXPECT_GT(wide[2], wide[1]);
}

// On paper too: the printed PDF's text, laid out by pdftotext, has each
// column's cells starting in one column of characters.
TEST(RtfTableLayout, PrintedColumnsLineUp) {
  TextBuffer buf;
  Load(buf, Fixture("table-writer.rtf"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(PrintText(printer, buf, {0, buf.length()}, {500, 500, 500, 500}, "job", {}).ok());
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  const std::string page = text.readAllStandardOutput().toStdString();
  const std::vector<std::vector<std::string>> columns = {
      {"Description", "Centrifugal", "Tank", "Gate valve"}, {"Cost", "1,250.00", "3,400.00", "875.50"}};
  std::istringstream lines(page);
  std::vector<std::string> rows;
  for (std::string l; std::getline(lines, l);)
    if (l.find("Item") == 0 || l.find("P-1") == 0 || l.find("T-12") == 0 || l.find("V-7") == 0) rows.push_back(l);
  ASSERT_EQ(rows.size(), 4u) << page;
  for (const auto& column : columns) {
    std::vector<size_t> at;
    for (size_t r = 0; r < rows.size(); ++r) {
      at.push_back(rows[r].find(column[r]));
      // A row's cells stand on its one line (not wrapped onto lines of their own).
      ASSERT_NE(at.back(), std::string::npos) << column[r] << " is not on the line of its row\n" << page;
    }
    for (size_t r = 1; r < at.size(); ++r) EXPECT_EQ(at[r], at[0]) << column[r] << "\n" << page;
  }
}

}  // namespace
}  // namespace tv
