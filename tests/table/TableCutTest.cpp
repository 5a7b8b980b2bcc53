// The table cut: report numbers, the columns found from the gutters, the
// header row, page headings across pages, the outputs, and tvreport table.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/TableCut.h"

namespace {

using Cells = std::vector<std::vector<std::string>>;

// What a cell shows: the normalized number, or its text.
Cells Shown(const tv::Table& t) {
  // Each cell becomes one string for comparison: a cell read as a number gives its normalized
  // value (for example "1,234.50-" gives "-1234.50"), any other cell gives its text as cut.
  Cells out;
  for (const tv::TableRow& row : t.rows) {
    std::vector<std::string> r;
    for (const tv::TableCell& c : row) r.push_back(c.number ? c.value : c.text);
    out.push_back(r);
  }
  return out;
}

// Every raw line goes through ExpandReportLine before cutting, so the tabbed case's cells sit at
// the columns its 8-column tab stops put them, as in the other cases.
std::vector<std::string> Expand(const std::vector<std::string>& raw) {
  std::vector<std::string> out;
  for (const std::string& l : raw) out.push_back(tv::ExpandReportLine(l));
  return out;
}

// A trailing minus and parentheses both make a value negative; a sign, a currency mark and spaces
// inside parentheses are dropped. Commas count only in groups of three after the first, so "1,23",
// "12,3456" and "1234,567" are rejected.
TEST(ReportNumber, ReadsTheWaysReportsWriteThem) {
  const struct {
    const char* text;
    const char* value;  // nullptr: no number
  } cases[] = {
      {"1,234.50", "1234.50"}, {"1,234.50-", "-1234.50"}, {"(1,234.50)", "-1234.50"}, {"-12", "-12"},
      {"+7", "7"},             {"$1,000", "1000"},        {".5", "0.5"},             {"12.", "12"},
      {"0", "0"},              {"1,234,567", "1234567"},  {"( 42 )", "-42"},         {"1234567.891", "1234567.891"},
      {"1,23", nullptr},       {"12,3456", nullptr},      {"1234,567", nullptr},     {"A09", nullptr},
      {"12-DEC-2026", nullptr}, {"14:05", nullptr},       {"-", nullptr},            {".", nullptr},
      {"1.2.3", nullptr},      {"EA", nullptr},           {"", nullptr},             {"(12", nullptr},
  };
  for (const auto& c : cases) {
    std::string v;
    const bool number = tv::ParseReportNumber(c.text, &v);
    EXPECT_EQ(number, c.value != nullptr) << c.text;
    // The value is checked only for cases that expect a number; a case with a null value only
    // checks that parsing fails.
    if (number && c.value) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Report blocks and the cells they must give.
TEST(TableCut, CutsReportTablesIntoTheExpectedCells) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    bool header;
    Cells cells;
  } cases[] = {
      {"cost summary: wrapped header, rules, trailing minus, parentheses, title left out",
       {"                 COST SUMMARY - CASE BASE",
        "",
        "                         MATERIAL        LABOR         TOTAL",
        "ACCOUNT                      COST         COST          COST",
        "---------------------  -----------  -----------  ------------",
        "EQUIPMENT               1,234,567      210,000     1,444,567",
        "PIPING                    456,789.50    98,765.25    555,554.75",
        "CREDITS                    12,000-      (3,500)       15,500-",
        "=============================================================",
        "TOTAL                   1,679,356.50   305,265.25  1,984,621.75"},
       true,
       {{"ACCOUNT", "MATERIAL COST", "LABOR COST", "TOTAL COST"},
        {"EQUIPMENT", "1234567", "210000", "1444567"},
        {"PIPING", "456789.50", "98765.25", "555554.75"},
        {"CREDITS", "-12000", "-3500", "-15500"},
        {"TOTAL", "1679356.50", "305265.25", "1984621.75"}}},
      {"equipment list: EA/LF units one blank from the quantity, descriptions of several words",
       {"ITEM    DESCRIPTION                QTY UNIT   UNIT COST      AMOUNT",
        "P-101   CENTRIFUGAL PUMP 50 HP       2 EA      12,500.00   25,000.00",
        "L-220   PIPE CS 4 IN SCH 40        120 LF          45.10    5,412.00",
        "V-7     GATE VALVE                  14 EA         310.00    4,340.00"},
       true,
       {{"ITEM", "DESCRIPTION", "QTY", "UNIT", "UNIT COST", "AMOUNT"},
        {"P-101", "CENTRIFUGAL PUMP 50 HP", "2", "EA", "12500.00", "25000.00"},
        {"L-220", "PIPE CS 4 IN SCH 40", "120", "LF", "45.10", "5412.00"},
        {"V-7", "GATE VALVE", "14", "EA", "310.00", "4340.00"}}},
      {"blank cells; group headings under the rule and between rows cross the gutters",
       {"CODE   DESCRIPTION          HOURS      COST",
        "----   -----------          -----    ------",
        "       MECHANICAL EQUIPMENT AND PIPING WORK",
        "110    PUMPS                  12.5     1,200",
        "120    COMPRESSORS                     9,800",
        "       ELECTRICAL",
        "130    TANKS                   4.0"},
       true,
       {{"CODE", "DESCRIPTION", "HOURS", "COST"},
        {"", "MECHANICAL EQUIPMENT AND PIPING WORK", "", ""},
        {"110", "PUMPS", "12.5", "1200"},
        {"120", "COMPRESSORS", "", "9800"},
        {"", "ELECTRICAL", "", ""},
        {"130", "TANKS", "4.0", ""}}},
      {"no header: the lines are the rows; tabs stop every 8 columns",
       {"A09\t   4\tEA", "A10\t 452\tM"},
       false,
       {{"A09", "4", "EA"}, {"A10", "452", "M"}}},
      {"text only: columns from every line",
       {"NAME      AREA", "PUMP      NORTH", "VALVE     SOUTH"},
       false,
       {{"NAME", "AREA"}, {"PUMP", "NORTH"}, {"VALVE", "SOUTH"}}},
  };
  for (const auto& c : cases) {
    // Lines are expanded before cutting, and both the header flag and every shown cell must match
    // the case.
    const tv::Table t = tv::CutTable(Expand(c.lines));
    EXPECT_EQ(t.hasHeader, c.header) << c.name;
    EXPECT_EQ(Shown(t), c.cells) << c.name;
  }
}

TEST(TableCut, ColumnsGivenOverrideTheGutters) {
  const std::vector<std::string> lines = {"AB  12", "CD  34"};
  // Each pair gives a column's start and end as character offsets, end excluded: {1, 6} covers "B
  // 12", so the two-blank gutter that would split "AB" from "12" is ignored.
  const tv::Table t = tv::CutTable(lines, {{0, 1}, {1, 6}});
  EXPECT_EQ(Shown(t), (Cells{{"A", "B  12"}, {"C", "D  34"}}));
}

// A top line counts as heading when it matches the other page's line once digits are masked: "PAGE
// 9" and "PAGE   10" have the same width, so they compare equal.
TEST(PageHeaders, RepeatedTopLinesWithDigitsMasked) {
  const std::vector<std::string> p1 = {"REPORT      PAGE    9", "DATE 12-DEC-2026", "", "ITEM  QTY", "A     1"};
  const std::vector<std::string> p2 = {"REPORT      PAGE   10", "DATE 12-DEC-2026", "", "ITEM  QTY", "B     2"};
  // The column header repeats too; the data line differs in letters.
  EXPECT_EQ(tv::RepeatedHeaderLines(p1, p2), 4);
  // A first row that differs from the other page's only in its numbers is data, not heading.
  const std::vector<std::string> p3 = {"REPORT      PAGE   11", "DATE 12-DEC-2026", "", "ITEM  QTY", "A     2"};
  EXPECT_EQ(tv::RepeatedHeaderLines(p1, p3), 4);
  // A page whose first line differs shares no heading, and an empty page shares none either.
  EXPECT_EQ(tv::RepeatedHeaderLines(p1, {"OTHER"}), 0);
  EXPECT_EQ(tv::RepeatedHeaderLines(p1, {}), 0);
}

// Three pages with a heading each: the heading goes, the column header is
// given once, every data row comes out, a page's own gutters cut it.
const char kPages[] =
    "\fACME ESTIMATING                 PAGE  1\n"
    "EQUIPMENT LIST\n"
    "\n"
    "ITEM   QTY UNIT      COST\n"
    "----   --- ----  --------\n"
    "PUMP     2 EA    1,200.00\n"
    "PIPE   120 LF      450.50-\n"
    "\fACME ESTIMATING                 PAGE  2\n"
    "EQUIPMENT LIST\n"
    "\n"
    "ITEM   QTY UNIT      COST\n"
    "----   --- ----  --------\n"
    "TANK     1 EA     (75.00)\n"
    "\fACME ESTIMATING                 PAGE 10\n"
    "EQUIPMENT LIST\n"
    "\n"
    "ITEM   QTY UNIT      COST\n"
    "----   --- ----  --------\n"
    "FAN      3 EA       10.00\n";

// The stream gets one line at a time and calls back once per row with a flag for the header; the
// test keeps count of header rows and the shown text of each row.
TEST(TableStream, PageByPageWithoutHeadings) {
  Cells rows;
  int headers = 0;
  tv::TableStream s([&](const tv::TableRow& row, bool header) {
    headers += header;
    std::vector<std::string> r;
    for (const tv::TableCell& c : row) r.push_back(c.number ? c.value : c.text);
    rows.push_back(r);
  });
  std::string text = kPages;
  size_t at = 0;
  while (at < text.size()) {
    const size_t lf = text.find('\n', at);
    // Each line goes in without its LF; the form feed that starts each page stays at the front of
    // that page's first line.
    s.AddLine(std::string_view(text).substr(at, lf - at));
    at = lf + 1;
  }
  // Finish must come after the last line so that the rows of the last page come out.
  s.Finish();
  // Three pages each repeat the column header, yet it comes out once; the titles and the dashed
  // rules make no rows.
  EXPECT_EQ(headers, 1);
  EXPECT_EQ(rows, (Cells{{"ITEM", "QTY", "UNIT", "COST"},
                         {"PUMP", "2", "EA", "1200.00"},
                         {"PIPE", "120", "LF", "-450.50"},
                         {"TANK", "1", "EA", "-75.00"},
                         {"FAN", "3", "EA", "10.00"}}));
}

TEST(TableOutput, CsvQuotesJsonNumbersHtmlEscapes) {
  tv::Table t;
  t.hasHeader = true;
  tv::TableCell name{"A \"B\", C", false, ""}, num{"1,234.50-", true, "-1234.50"}, lead{"007", true, "007"};
  t.rows = {{name, num}, {lead, tv::TableCell{"<x> & \xE9", false, ""}}};
  std::string csv, json;
  tv::AppendCsvRow(t.rows[0], csv);
  // CSV quotes a field that holds quotes or commas and doubles each inner quote; a number cell is
  // written as its normalized value, and each row ends with CR LF.
  EXPECT_EQ(csv, "\"A \"\"B\"\", C\",-1234.50\r\n");
  // The converter returns the same bytes for any byte it is given, so the expected output only
  // shows that the one byte above 127 went through it.
  tv::AppendJsonRow(t.rows[1], json, [](uint8_t) { return std::string("\xC3\xA9"); });
  // In JSON a number cell becomes a bare number ("007" turns into 7) and a text cell a quoted
  // string, with no HTML escaping.
  EXPECT_EQ(json, "[7,\"<x> & \xC3\xA9\"]");
  const std::string html = tv::TableToHtml(t, [](uint8_t) { return std::string("\xC3\xA9"); });
  // With hasHeader set, the first row is written with th cells and HTML escaping, and its number
  // cell gets no alignment.
  EXPECT_NE(html.find("<tr><th>A &quot;B&quot;, C</th><th>-1234.50</th></tr>"), std::string::npos) << html;
  // Number cells in data rows are right-aligned, and <, > and & are escaped.
  EXPECT_NE(html.find("<td align=\"right\">007</td><td>&lt;x&gt; &amp; \xC3\xA9</td>"), std::string::npos) << html;
}

// Runs the built tvreport through the shell with stderr merged into what is read, so error text
// would show up in the compared output.
std::string RunTvreport(const std::string& args, int* status) {
  std::string out;
  FILE* p = ::popen((std::string(TVREPORT_PATH) + " " + args + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = ::pclose(p);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

TEST(TvreportTable, FormatsRangesAndExitStatuses) {
  const std::string path = ::testing::TempDir() + "/table_pages.srp";
  std::ofstream(path, std::ios::binary) << kPages;
  int status = 0;
  EXPECT_EQ(RunTvreport("table " + path + " --csv", &status),
            "ITEM,QTY,UNIT,COST\r\nPUMP,2,EA,1200.00\r\nPIPE,120,LF,-450.50\r\nTANK,1,EA,-75.00\r\nFAN,3,EA,10.00\r\n");
  EXPECT_EQ(status, 0);
  // Both "--pages=2-2" and "--pages 5-6" forms are accepted; page 2 alone still gets the column
  // header first, then only its TANK row.
  EXPECT_EQ(RunTvreport("table --pages=2-2 --json " + path, &status),
            "[\n[\"ITEM\",\"QTY\",\"UNIT\",\"COST\"],\n[\"TANK\",1,\"EA\",-75.00]\n]\n");
  EXPECT_EQ(RunTvreport("table " + path + " --lines 4-6", &status), "ITEM\tQTY\tUNIT\tCOST\nPUMP\t2\tEA\t1200.00\n");
  EXPECT_EQ(status, 0);
  RunTvreport("table " + path + " --pages 5-6", &status);
  // The file has three pages, so asking for pages 5-6 fails with status 3, the same status as for
  // a missing file.
  EXPECT_EQ(status, 3);
  RunTvreport("table " + path + "-missing", &status);
  EXPECT_EQ(status, 3);
  RunTvreport("table " + path + " --pages 2-1", &status);
  // A reversed range and the mix of --pages with --lines fail with status 2, a different code from
  // the file-side failures above.
  EXPECT_EQ(status, 2);
  RunTvreport("table " + path + " --pages 1 --lines 2", &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
