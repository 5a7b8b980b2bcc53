// Two runs of a report compared: numbers and fields of a line, page lines
// masked, and generated pairs with known differences (every one found,
// nothing else listed, the lines between the differences aligned).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ReportGenerator.h"
#include "core/ReportCompare.h"

namespace fs = std::filesystem;
namespace cmp = tv::compare;

namespace {

// Each case gives a token, whether ParseReportNumber should accept it, and the value it should
// yield. Accepted forms include thousands groups of three, a trailing minus, parentheses for a
// negative, a leading sign, a percent and a leading point. Comma groups of two or four digits, two
// points, codes, a bare dash, empty parentheses and words are refused.
TEST(CompareFields, ReportNumbers) {
  struct Case {
    const char* token;
    bool ok;
    double value;
  } cases[] = {
      {"1250", true, 1250},       {"1,250.50", true, 1250.5},  {"1,234,567", true, 1234567},
      {"1,250.00-", true, -1250}, {"(300)", true, -300},       {"(1,000.25)", true, -1000.25},
      {"-12.5", true, -12.5},     {"+7", true, 7},             {"12.5%", true, 12.5},
      {".75", true, 0.75},        {"1,25", false, 0},          {"12,3456", false, 0},
      {"1.2.3", false, 0},        {"E-0416", false, 0},        {"-", false, 0},
      {"()", false, 0},           {"12-JUN-2025", false, 0},   {"ABC", false, 0},
  };
  for (const Case& c : cases) {
    // v is compared only when the token is accepted, so what the parser leaves in it after a
    // refusal is not checked.
    double v = 0;
    EXPECT_EQ(cmp::ParseReportNumber(c.token, v), c.ok) << c.token;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.token;
    }
  }
}

// Worked: in "  P-0001  PUMP    12 EA   1,250.00" the amount starts at zero-based column 26 and is
// 8 characters long. Its partner "1,300.00-" is 9 long and reads as -1300.
TEST(CompareFields, ChangedFieldsAndTheirColumns) {
  // One number changed: its columns on both sides and both values.
  auto f = cmp::DiffFields("  P-0001  PUMP    12 EA   1,250.00", "  P-0001  PUMP    12 EA   1,300.00-");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_TRUE(f[0].numeric);
  EXPECT_DOUBLE_EQ(f[0].oldValue, 1250);
  EXPECT_DOUBLE_EQ(f[0].newValue, -1300);
  EXPECT_EQ(f[0].colA, 26);
  EXPECT_EQ(f[0].lenA, 8);
  EXPECT_EQ(f[0].lenB, 9);
  // Text replaced and a field added: two changes, only their own fields.
  f = cmp::DiffFields("A PUMP 10", "A VALVE 10 NEW");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_FALSE(f[0].numeric);
  // PUMP at column 2 is replaced by VALVE (5 characters). NEW has no counterpart in A, so its lenA
  // is 0, and in B it starts at column 11.
  EXPECT_EQ(f[0].colA, 2);
  EXPECT_EQ(f[0].lenB, 5);
  EXPECT_EQ(f[1].lenA, 0);
  EXPECT_EQ(f[1].colB, 11);
  // Only the spacing moved: no field changed.
  EXPECT_TRUE(cmp::DiffFields("A  B   10", "A B 10").empty());
}

// The expected outputs show each run of digits masked to # and the form feed and trailing spaces
// dropped. Month names are masked only as whole words, so two run dates mask alike.
TEST(CompareFields, PageLinesMasked) {
  EXPECT_EQ(cmp::MaskPageLine("\fPIPING GROUP        PAGE 11.01-3   "), "PIPING GROUP        PAGE #.#-#");
  EXPECT_EQ(cmp::MaskPageLine("RUN DATE 12-JUN-2025"), "RUN DATE #-#-#");
  EXPECT_EQ(cmp::MaskPageLine("RUN DATE  JULY 4"), cmp::MaskPageLine("RUN DATE  JUNE 28"));
  // A month inside a word is a word.
  EXPECT_EQ(cmp::MaskPageLine("JUNEAU MARCHING"), "JUNEAU MARCHING");
}

// A folder of its own for one test's reports.
class TempDir {
 public:
  // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder, which is why
  // the pattern is a writable array.
  TempDir() {
    char pattern[] = "/tmp/tvcompare-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  // Deletes the folder and every report written into it when the test's TempDir goes out of scope.
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Binary mode writes the generated line ends unchanged, so the CRLF cases reach the comparer with
// their carriage returns.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// getline splits on '\n' only, so CRLF text keeps a '\r' at each line's end, which Trim strips
// before lines are compared. A last line without a newline is still taken.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// With form feeds, padding and '\r' removed, a page break or line-end style alone never makes two
// lines differ.
std::string Trim(std::string s) {
  while (!s.empty() && s.front() == '\f') s.erase(0, 1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// crlf, contract and ext choose the generated report's shape and file extension; only ".srp" is
// expected to be read as other than a project report. windowLines is passed on to CompareOptions.
struct Pair {
  const char* name;
  tvgen::Revision revision;
  bool crlf = true;
  bool contract = false;
  const char* ext = ".prp";
  int64_t windowLines = 16384;
};

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Whether `c` is one of the planted differences (or what one brings along:
// the contents line of an added group, the item lines of an added page).
bool Planted(const cmp::Change& c, const std::vector<tvgen::Planted>& planted) {
  // A change counts as planted if any planted difference matches it by kind. A number must match
  // on both old and new text exactly, and a removed or inserted line on its trimmed text.
  for (const tvgen::Planted& p : planted) {
    switch (p.kind) {
      case tvgen::Planted::Number:
        if (c.kind == cmp::ChangeKind::Changed && c.oldText == p.oldText && c.newText == p.newText) return true;
        break;
      case tvgen::Planted::Removed:
        if (c.kind == cmp::ChangeKind::Removed && c.oldText == Trim(p.oldText)) return true;
        break;
      case tvgen::Planted::Inserted:
        if (c.kind == cmp::ChangeKind::Added && c.newText == Trim(p.newText)) return true;
        break;
      case tvgen::Planted::Section:
        if ((c.kind == cmp::ChangeKind::SectionAdded || c.kind == cmp::ChangeKind::Added) &&
            Contains(c.newText, p.newText))
          return true;
        // Compared as one text, the added group's lines come one by one:
        // its items are numbered from 8001, its pages' captions are fixed.
        if (c.kind == cmp::ChangeKind::Added &&
            ((c.newText.size() > 5 && c.newText.compare(3, 2, "-8") == 0) || c.newText == "  EQUIPMENT LIST" ||
             c.newText == "  BULK MATERIALS" || c.newText == "  REPORT GROUP COST SUMMARY"))
          return true;
        break;
      // An item line shaped like "  P-9001" has "-9" at index 3. The size check keeps compare from
      // starting past the string's end.
      case tvgen::Planted::Page:
        // The added page's items are numbered from 9001.
        if (c.kind == cmp::ChangeKind::Added && c.newText.size() > 5 && c.newText.compare(3, 2, "-9") == 0) return true;
        break;
    }
  }
  // A change that no planted difference accepts is reported as "not planted".
  return false;
}

// The first change that Planted accepts decides the answer. Any kind but a number is found there.
// A number also needs a numeric change whose difference equals new minus old, as stod reads them,
// compared exactly.
bool Found(const tvgen::Planted& p, const std::vector<cmp::Change>& changes) {
  for (const cmp::Change& c : changes)
    if (Planted(c, {p})) {
      if (p.kind != tvgen::Planted::Number) return true;
      return c.numeric && c.difference() == std::stod(p.newText) - std::stod(p.oldText);
    }
  return false;
}

// Each Pair listed in INSTANTIATE_TEST_SUITE_P runs the test below once.
class PlantedPairs : public ::testing::TestWithParam<Pair> {};

TEST_P(PlantedPairs, EveryPlantedChangeFoundAndNothingElse) {
  const Pair& pair = GetParam();
  TempDir dir;
  tvgen::Options o;
  // 600 << 10 is 614400, the target size of each report.
  o.targetBytes = 600 << 10;
  o.crlf = pair.crlf;
  o.contract = pair.contract;
  o.runDate = "12-JUN-2025";
  const std::string textA = tvgen::MakeReport(o);
  std::vector<tvgen::Planted> planted;
  o.revision = pair.revision;
  o.runDate = "03-JUL-2025";
  // Only B's run gets the list, so it records exactly what the revision changed. The differing run
  // date must not show up as a change.
  o.planted = &planted;
  const std::string textB = tvgen::MakeReport(o);
  const std::string a = dir.file(std::string("a") + pair.ext), b = dir.file(std::string("b") + pair.ext);
  Write(a, textA);
  Write(b, textB);

  cmp::CompareOptions options;
  options.windowLines = pair.windowLines;
  const cmp::CompareResult r = cmp::CompareReports(a, b, options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.projectReports, std::string(pair.ext) != ".srp");
  for (const tvgen::Planted& p : planted)
    EXPECT_TRUE(Found(p, r.changes)) << "not found: kind " << p.kind << " '" << p.oldText << "' -> '" << p.newText << "'";
  for (const cmp::Change& c : r.changes)
    EXPECT_TRUE(Planted(c, planted)) << "not planted: " << cmp::ChangeKindName(c.kind) << " line A " << c.lineA
                                     << " line B " << c.lineB << " '" << c.oldText << "' -> '" << c.newText << "'";
  // With no revision nothing is planted, so the two loops above check nothing; this asserts
  // directly that the run date alone yields no change.
  if (planted.empty()) {
    EXPECT_TRUE(r.changes.empty());
  }

  // Between the hunks the lines correspond one to one: each line of A there
  // is its aligned line of B (page lines up to their page numbers and dates).
  const std::vector<std::string> la = Lines(textA), lb = Lines(textB);
  // One flag per line of A, plus a spare slot. A hunk covers A's lines from a up to a + na, so a
  // hunk with na of 0 marks none.
  std::vector<bool> inHunk(la.size() + 1, false);
  for (const cmp::Hunk& h : r.hunks)
    for (int64_t i = h.a; i < h.a + h.na; ++i) inHunk[static_cast<std::size_t>(i)] = true;
  int64_t checked = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(la.size()); ++i) {
    if (inHunk[static_cast<std::size_t>(i)]) continue;
    // Each line outside the hunks must have a partner inside B, equal after trimming or else after
    // masking. Mapping the partner back must give i again, so the alignment is one to one.
    const int64_t j = cmp::AlignedLineB(r.hunks, i);
    ASSERT_LT(j, static_cast<int64_t>(lb.size())) << "line A " << i;
    const std::string x = Trim(la[static_cast<std::size_t>(i)]), y = Trim(lb[static_cast<std::size_t>(j)]);
    if (x != y) {
      ASSERT_EQ(cmp::MaskPageLine(x), cmp::MaskPageLine(y)) << "line A " << i << " line B " << j;
    }
    EXPECT_EQ(cmp::AlignedLineA(r.hunks, j), i);
    ++checked;
  }
  // More than half of A must lie outside hunks. A result that marked nearly everything as changed
  // fails here even when every planted change is found.
  EXPECT_GT(checked, static_cast<int64_t>(la.size()) / 2);
}

// Each helper sets one kind of change and leaves the other Revision members at their defaults.
tvgen::Revision Numbers(int n) {
  tvgen::Revision r;
  r.changedNumbers = n;
  return r;
}
tvgen::Revision Inserted(int n) {
  tvgen::Revision r;
  r.insertedLines = n;
  return r;
}
tvgen::Revision Removed(int n) {
  tvgen::Revision r;
  r.removedLines = n;
  return r;
}
tvgen::Revision AddedSection() {
  tvgen::Revision r;
  r.addedSection = true;
  return r;
}
tvgen::Revision ShiftedPages() {
  tvgen::Revision r;
  r.shiftedPages = true;
  return r;
}
tvgen::Revision All() {
  // Positional initialisation, so these values follow the order of Revision's members.
  tvgen::Revision r{8, 3, 2, true, true};
  return r;
}

// The lambda makes each Pair's name the test's suffix. A Pair given only a name and a revision
// uses CRLF, a non-contract layout, ".prp" and 16384-line windows.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedPairs,
    ::testing::Values(Pair{"OnlyTheRunDate", {}}, Pair{"Numbers", Numbers(12)}, Pair{"Inserted", Inserted(4)},
                      Pair{"Removed", Removed(3)}, Pair{"AddedSection", AddedSection()},
                      Pair{"ShiftedPages", ShiftedPages()}, Pair{"All", All()},
                      Pair{"AllLfLineEnds", All(), false},
                      Pair{"AllContractStructure", All(), true, true, ".ccp"},
                      // Windows much shorter than a section: the cuts between them.
                      Pair{"AllSmallWindows", All(), true, false, ".prp", 64},
                      // Not a project report: one section, the same changes.
                      Pair{"AllAsOneText", All(), true, false, ".srp"}),
    [](const ::testing::TestParamInfo<Pair>& p) { return std::string(p.param.name); });

TEST(Compare, OneSectionOnly) {
  TempDir dir;
  tvgen::Options o;
  o.runDate = "12-JUN-2025";
  Write(dir.file("a.prp"), tvgen::MakeReport(o));
  o.revision = All();
  Write(dir.file("b.prp"), tvgen::MakeReport(o));
  cmp::CompareOptions options;
  options.section = 12;  // PIPING GROUP / Equipment List
  const cmp::CompareResult r = cmp::CompareReports(dir.file("a.prp"), dir.file("b.prp"), options);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.sections.size(), 1u);
  EXPECT_EQ(r.sections[0].title, "PIPING GROUP / Equipment List");
  ASSERT_FALSE(r.changes.empty());
  for (const cmp::Change& c : r.changes) {
    // A change with no A line has lineA below zero, so its B line is checked against the section's
    // start instead. The upper bound holds for it trivially.
    EXPECT_GE(c.lineA < 0 ? c.lineB : c.lineA, r.sections[0].firstLineA);
    EXPECT_LT(c.lineA, r.sections[0].firstLineA + r.sections[0].lineCountA);
  }
  // A section number matching no section fails with notFound rather than giving an empty result.
  options.section = 999;
  const cmp::CompareResult none = cmp::CompareReports(dir.file("a.prp"), dir.file("b.prp"), options);
  EXPECT_FALSE(none.ok);
  EXPECT_TRUE(none.notFound);
}

TEST(Compare, SortedBySizeAndCancelled) {
  TempDir dir;
  tvgen::Options o;
  // 300 << 10 is 307200 target bytes, smaller than the planted-pair runs.
  o.targetBytes = 300 << 10;
  Write(dir.file("a.prp"), tvgen::MakeReport(o));
  o.revision = All();
  Write(dir.file("b.prp"), tvgen::MakeReport(o));
  cmp::CompareResult r = cmp::CompareReports(dir.file("a.prp"), dir.file("b.prp"));
  ASSERT_TRUE(r.ok);
  // After sorting, the first change must be a number and sizes must never grow down the list.
  cmp::SortBySize(r.changes);
  ASSERT_TRUE(r.changes.front().numeric);
  for (std::size_t k = 1; k < r.changes.size(); ++k) EXPECT_GE(r.changes[k - 1].size(), r.changes[k].size());
  // The section total names its largest change.
  bool total = false;
  // largest below zero means a section names no change; at least one section must name one.
  for (const cmp::SectionPair& s : r.sections) total = total || s.largest >= 0;
  EXPECT_TRUE(total);

  // The flag is already set when the call begins, so the comparison stops with ok false, cancelled
  // true and no changes kept.
  std::atomic<bool> cancel{true};
  cmp::CompareOptions options;
  options.cancel = &cancel;
  const cmp::CompareResult stopped = cmp::CompareReports(dir.file("a.prp"), dir.file("b.prp"), options);
  EXPECT_FALSE(stopped.ok);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_TRUE(stopped.changes.empty());

  // A missing first report gives notFound, and the error text names the file.
  const cmp::CompareResult missing = cmp::CompareReports(dir.file("none.prp"), dir.file("b.prp"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.notFound);
  EXPECT_NE(missing.error.find("none.prp"), std::string::npos);
}

// tvreport compare: the list for scripts, its sort and its exit statuses.
std::string RunTool(const std::string& args, int& status) {
  std::string out;
  // The command runs through the shell with stderr discarded, so only the list on stdout is read
  // back.
  FILE* p = ::popen((std::string(TVREPORT_PATH) + " " + args + " 2>/dev/null").c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // WEXITSTATUS takes the program's exit code out of the wait status that pclose returns.
  status = WEXITSTATUS(::pclose(p));
  return out;
}

// Exit statuses used: 0 for a finished comparison, 3 for an unknown section or a missing report,
// and 2 for wrong arguments (one report, an unknown sort key, an unknown option).
TEST(CompareTool, ListSortAndStatuses) {
  TempDir dir;
  tvgen::Options o;
  o.runDate = "12-JUN-2025";
  Write(dir.file("a.prp"), tvgen::MakeReport(o));
  o.revision = All();
  o.runDate = "03-JUL-2025";
  Write(dir.file("b.prp"), tvgen::MakeReport(o));
  const std::string pair = dir.file("a.prp") + " " + dir.file("b.prp");
  int status = -1;
  const std::string tsv = RunTool("compare --tsv " + pair, status);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> rows = Lines(tsv);
  ASSERT_GT(rows.size(), 10u);
  EXPECT_EQ(rows[0], "section\tline A\tline B\tkind\told\tnew\tdiff\t%");
  EXPECT_NE(tsv.find("\tchanged\t"), std::string::npos);
  EXPECT_NE(tsv.find("\tsection added\t"), std::string::npos);
  EXPECT_NE(tsv.find("\ntotal\t"), std::string::npos);
  // Run-date lines differ between the runs but must be masked away, so neither run's date may
  // appear in the list.
  EXPECT_EQ(tsv.find("JUL-2025"), std::string::npos) << "a run date listed";

  // Sorted by size: the first row is the largest number change (+8007).
  const std::string sorted = RunTool("compare " + pair + " --sort=size --tsv", status);
  EXPECT_EQ(status, 0);
  // Row 0 is the header, so row 1 is the first change; its difference column carries an explicit
  // sign.
  EXPECT_NE(Lines(sorted)[1].find("\t+8007\t"), std::string::npos) << Lines(sorted)[1];

  // One section: only its rows.
  const std::string one = RunTool("compare " + pair + " --section=12 --tsv", status);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> oneRows = Lines(one);
  ASSERT_GT(oneRows.size(), 2u);
  for (std::size_t k = 1; k < oneRows.size(); ++k)
    EXPECT_NE(oneRows[k].find("12 PIPING GROUP / Equipment List\t"), std::string::npos) << oneRows[k];

  RunTool("compare " + pair + " --section 999", status);
  EXPECT_EQ(status, 3);
  RunTool("compare " + dir.file("a.prp") + " " + dir.file("missing.prp"), status);
  EXPECT_EQ(status, 3);
  RunTool("compare " + dir.file("a.prp"), status);
  EXPECT_EQ(status, 2);
  RunTool("compare " + pair + " --sort=name", status);
  EXPECT_EQ(status, 2);
  RunTool("compare " + pair + " --bogus", status);
  EXPECT_EQ(status, 2);
}

}  // namespace

#include "core/CompareRequest.h"

namespace {

// TakeCompareRequest removes "--compare" and the two names after it, leaving the other parameters
// in order. With only one name, or after "--", it takes nothing and leaves the list unchanged.
TEST(CompareRequest, TakenOutOfTheCommandLine) {
  using Params = std::vector<std::string>;
  struct Case {
    Params in;
    bool taken;
    Params rest;
    std::string a, b;
  } cases[] = {
      {{"--compare", "a.prp", "b.prp"}, true, {}, "a.prp", "b.prp"},
      {{"-R", "--compare", "a.prp", "b.prp", "x.prp"}, true, {"-R", "x.prp"}, "a.prp", "b.prp"},
      {{"--compare", "a.prp"}, false, {"--compare", "a.prp"}, "", ""},
      {{"--", "--compare", "a.prp", "b.prp"}, false, {"--", "--compare", "a.prp", "b.prp"}, "", ""},
      {{"x.prp"}, false, {"x.prp"}, "", ""},
  };
  for (Case& c : cases) {
    std::string a, b;
    // A copy, so that the case's own input stays intact while the call edits params.
    Params params = c.in;
    EXPECT_EQ(tv::TakeCompareRequest(params, a, b), c.taken);
    EXPECT_EQ(params, c.rest);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
}

}  // namespace
