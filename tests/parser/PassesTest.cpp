// Behaviours of the passes beyond the worked examples: group numbers, the
// appendix titles and the per-group parts of the design data sheets.
#include <gtest/gtest.h>

#include "ReportGenerator.h"
#include "WorkedExamples.h"
#include "core/ContentsParser.h"
#include "core/DocKind.h"
#include "core/ReportTitle.h"

namespace {

struct Parsed {
  tv::ParseResult rc;
  std::unique_ptr<tv::SectionTableBuilder> doc;
};

Parsed ParseBytes(const tvtest::ScratchDir& dir, const char* name, const std::string& bytes) {
  const std::string path = dir.File(name);
  tvtest::WriteFile(path, bytes);
  Parsed p{0, std::make_unique<tv::SectionTableBuilder>()};
  p.doc->kind = tv::DocKindFromName(path.c_str());
  p.rc = tv::ParseContents(*p.doc, path.c_str());
  return p;
}

std::vector<std::string> Titles(const tv::SectionTable& doc) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < doc.titledCount(); ++i) out.push_back(doc.EntryTitle(i));
  return out;
}

int32_t FindTitle(const tv::SectionTable& doc, const std::string& title, int32_t from = 0) {
  for (int32_t i = from; i < doc.titledCount(); ++i)
    if (title == doc.EntryTitle(i)) return i;
  return -1;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// '   PIPING AREA 3' with '3-4' at column 60: name 'PIPING AREA 3', group
// number '4', cut at the '4.05' and '4.06' pages.
TEST(ReportGroups, GroupNumberAfterTheDash) {
  auto lines = tvtest::PlainExampleLines();
  lines[7] = tvtest::AtColumn("   PIPING AREA 3", 60, "3-4");
  lines[31] = "\fPIPING GROUP   4.05";
  lines[33] = "\fPIPING GROUP   4.06";
  tvtest::ScratchDir dir;
  const Parsed p = ParseBytes(dir, "PLANT.prp", tvtest::JoinLines(lines));
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.doc->groupName(0), "PIPING AREA 3");
  EXPECT_STREQ(p.doc->EntryTitle(11), "PIPING AREA 3");
  // The group line grew by one byte, so the ".05" page starts at 579; it has
  // 20 characters: the list ends at 579 - 20. The ".06" page stays at 611.
  EXPECT_EQ(p.doc->entry(12)->end, 559);
  EXPECT_EQ(p.doc->entry(13)->start, 611);
}

// The fixed summaries end on a page-start line without a digit even without
// their end key; the next report starts after that line.
TEST(FixedReports, PageWithoutDigitEndsAReport) {
  auto lines = tvtest::PlainExampleLines();
  lines[11] = "\fPROJECT DATA SHEET";
  tvtest::ScratchDir dir;
  const Parsed p = ParseBytes(dir, "PLANT.prp", tvtest::JoinLines(lines));
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.doc->entry(2)->end, 266);
  EXPECT_EQ(p.doc->entry(3)->start, 287);
}

TEST(Appendices, TitlesOfTheBulkSummaries) {
  tvtest::ScratchDir dir;
  tvgen::Options plain;
  const Parsed a = ParseBytes(dir, "a.prp", tvgen::MakeReport(plain));
  ASSERT_EQ(a.rc, 0);
  const int32_t first = FindTitle(*a.doc, "Bulk summary, groups");
  ASSERT_GE(first, 0);
  // Without a contract structure the second is "groups" again; the third's
  // side line says TOTAL PROJECT.
  const auto titles = Titles(*a.doc);
  EXPECT_EQ(std::vector<std::string>(titles.begin() + first, titles.begin() + first + 3),
            (std::vector<std::string>{"Bulk summary, groups", "Bulk summary, groups", "Bulk summary, total"}));
  // Without TOTAL PROJECT on the third, it is "groups" once more.
  const Parsed b = ParseBytes(dir, "b.prp", Replace(tvgen::MakeReport(plain), "  TOTAL PROJECT", "  ALL"));
  ASSERT_EQ(b.rc, 0);
  EXPECT_STREQ(b.doc->EntryTitle(first + 2), "Bulk summary, groups");

  tvgen::Options contract;
  contract.contract = true;
  const Parsed c = ParseBytes(dir, "c.ccp", tvgen::MakeReport(contract));
  ASSERT_EQ(c.rc, 0);
  const int32_t at = FindTitle(*c.doc, "Bulk summary, groups");
  ASSERT_GE(at, 0);
  EXPECT_STREQ(c.doc->EntryTitle(at + 1), "Bulk summary, contract");
  EXPECT_STREQ(c.doc->EntryTitle(at + 2), "Bulk summary, total");
}

TEST(Appendices, UnknownHeadingIsItsOwnTitle) {
  tvtest::ScratchDir dir;
  const Parsed p = ParseBytes(
      dir, "a.prp", Replace(tvgen::MakeReport(tvgen::Options{}), "\nUNITS OF MEASURE DATA SHEET", "\nCATALYST DATA   SHEET"));
  ASSERT_EQ(p.rc, 0);
  EXPECT_GE(FindTitle(*p.doc, "CATALYST DATA"), 0);
  EXPECT_LT(FindTitle(*p.doc, "Units of measure data"), 0);
}

// Design data sheets split by group: a node and one child per group, titled
// with the group names; each child ends one byte after the first byte of the
// page-start line where the group changes and the next starts a byte later.
TEST(Appendices, DesignDataSheetsByReportGroup) {
  tvgen::Options o;
  o.groups = 3;
  const std::string bytes = tvgen::MakeReport(o);
  tvtest::ScratchDir dir;
  const Parsed p = ParseBytes(dir, "a.prp", bytes);
  ASSERT_EQ(p.rc, 0);
  const int32_t node = FindTitle(*p.doc, "Design data sheets by Report Group");
  ASSERT_GE(node, 0);
  for (int g = 1; g <= 3; ++g) {
    SCOPED_TRACE(g);
    const tv::SectionEntry* part = p.doc->entry(node + g);
    EXPECT_EQ(part->level, 1);
    EXPECT_EQ(std::string(p.doc->EntryTitle(node + g)), p.doc->groupName(g - 1));
    if (g == 1) continue;
    // The first page of group g: "A - <page>.<g>".
    const std::size_t change = bytes.find("A - " + std::to_string(2 * g) + "." + std::to_string(g));
    ASSERT_NE(change, std::string::npos);
    const auto lineStart = static_cast<int64_t>(bytes.rfind('\f', change));
    EXPECT_EQ(p.doc->entry(node + g - 1)->end, lineStart + 1);
    EXPECT_EQ(part->start, lineStart + 2);
  }
}

// Pages without a group number switch the report to plain titles.
TEST(Appendices, DesignDataSheetsWithoutGroupNumbers) {
  tvgen::Options o;
  o.groupedAppendices = false;
  tvtest::ScratchDir dir;
  const Parsed p = ParseBytes(dir, "a.prp", tvgen::MakeReport(o));
  ASSERT_EQ(p.rc, 0);
  EXPECT_GE(FindTitle(*p.doc, "Design data sheets"), 0);
  EXPECT_GE(FindTitle(*p.doc, "Detailed bulks"), 0);
  EXPECT_LT(FindTitle(*p.doc, "Design data sheets by Report Group"), 0);
  EXPECT_EQ(p.doc->byReportGroup, 0);
}

// Every group name is kept, so that the design data sheets and detailed bulks
// of groups 100 and up are titled like the others.
TEST(ReportGroups, GroupsPast99KeepTheirNames) {
  tvgen::Options o;
  o.groups = 150;
  tvtest::ScratchDir dir;
  const Parsed p = ParseBytes(dir, "a.prp", tvgen::MakeReport(o));
  ASSERT_EQ(p.rc, 0);
  ASSERT_EQ(p.doc->groupNameCount(), 150);
  int children = 0;
  for (int32_t i = 0; i < p.doc->entryCount(); ++i) {
    if (p.doc->entry(i)->level != 1) continue;
    ++children;
    EXPECT_STRNE(p.doc->EntryTitle(i), "") << i;
  }
  EXPECT_GT(children, 3 * 150);  // two per group, plus the appendix parts
  EXPECT_GE(FindTitle(*p.doc, p.doc->groupName(149).c_str()), 0);
}

// A parse of a table that was parsed before starts from an empty table.
TEST(ParseContents, ParsingTwiceGivesTheSameTable) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("PLANT.prp");
  tvtest::WriteFile(path, tvtest::JoinLines(tvtest::PlainExampleLines()));
  tv::SectionTableBuilder doc;
  doc.kind = tv::DOCKIND_PROJECT;
  ASSERT_EQ(tv::ParseContents(doc, path.c_str()), 0);
  ASSERT_EQ(tv::ParseContents(doc, path.c_str()), 0);
  EXPECT_EQ(doc.entryCount(), 17);
  EXPECT_EQ(doc.titledCount(), 17);
  EXPECT_EQ(doc.groupNameCount(), 1);
  EXPECT_STREQ(doc.EntryTitle(16), "Barcharts");
}

}  // namespace
