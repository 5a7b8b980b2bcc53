// The section table, split mode (decision, kept texts, section stream) and
// the project document table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ReportGenerator.h"
#include "ShownTexts.h"
#include "WorkedExamples.h"
#include "core/ContentsParser.h"
#include "core/ProjectDocTable.h"
#include "core/ReportReader.h"
#include "core/ReportTitle.h"
#include "core/SplitMode.h"

namespace {

TEST(SectionTable, EntriesTitlesAndLimits) {
  tv::SectionTableBuilder doc;
  doc.ClearEntries();  // an empty table: nothing to do
  ASSERT_EQ(doc.AddEntry(), 0);
  ASSERT_EQ(doc.AddEntry(), 0);
  const tv::SectionEntry* e = doc.entry(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->start, 0);
  EXPECT_EQ(e->end, 0);
  EXPECT_EQ(e->level, 0);
  EXPECT_FALSE(e->shown);
  // Titles go to the entries in creation order, whatever entry is current.
  doc.set_currentEntry(1);
  doc.SetEntryTitle(1, std::string(70, 'T').c_str());
  doc.SetEntryTitle(0, "Second");
  EXPECT_EQ(std::string(doc.EntryTitle(0)), std::string(63, 'T'));
  EXPECT_EQ(doc.entry(0)->level, 1);
  EXPECT_STREQ(doc.EntryTitle(1), "Second");
  EXPECT_EQ(doc.titledCount(), 2);
  EXPECT_EQ(doc.info.sectionCount, 2);
  while (doc.entryCount() < tv::SectionTable::kMaxEntries) ASSERT_EQ(doc.AddEntry(), 0);
  EXPECT_EQ(doc.AddEntry(), tv::kTableFull);
  EXPECT_EQ(doc.entryCount(), 1000);
  doc.ClearEntries();
  EXPECT_EQ(doc.entry(999), nullptr);
  EXPECT_EQ(doc.entryCount(), 1000);  // the counters keep their values
  for (int k = 0; k < 120; ++k) doc.AddGroupName(k == 110 ? "G110" : "G", k == 110 ? 4 : 1);
  EXPECT_EQ(doc.groupNameCount(), 120);  // no cap: groups 100 and up keep their names
  EXPECT_EQ(doc.groupName(110), "G110");
  EXPECT_EQ(doc.groupName(120), "");
}

// What split mode shows for each ended section: the file from the start of
// the line holding its start to the next section's line start (the file's
// end for the last); where its own bytes lie in that range.
TEST(SplitMode, ShownRangesRunFromLineStartToTheNextSection) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("s.prp");
  tvtest::WriteFile(path, "AB\r\nCD\r\nE\r\nZ");  // lines start at 0, 4, 8, 11; 12 bytes
  struct Range {
    int64_t start, end;
  };
  struct Expect {
    bool shown;  // false: no range (never ended)
    int64_t begin, length, offset, own, tail;
  };
  struct Case {
    const char* name;
    std::vector<Range> ranges;  // start < 0: a heading, never ended
    std::vector<Expect> expect;
  } cases[] = {
      {"one section of 9 bytes shows the whole file", {{0, 9}}, {{true, 0, 12, 0, 9, 0}}},
      {"the next section starts mid-line: cut at its line start",
       {{0, 9}, {5, 12}},
       {{true, 0, 4, 0, 4, 5}, {true, 4, 8, 1, 7, 0}}},
      {"two sections on one line share the range, a heading shows nothing",
       {{0, 2}, {-1, 0}, {4, 6}, {6, 8}, {11, 12}},
       {{true, 0, 4, 0, 2, 0}, {false, 0, 0, 0, 0, 0}, {true, 4, 7, 0, 2, 0}, {true, 4, 7, 2, 2, 0},
        {true, 11, 1, 0, 1, 0}}},
      {"an end before the start and gaps between sections",
       {{0, 1}, {9, 3}},
       {{true, 0, 8, 0, 1, 0}, {true, 8, 4, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tv::ReportReader in;
    ASSERT_TRUE(in.Open(path.c_str()));
    tv::SectionTableBuilder doc;
    doc.splitMode = 1;
    for (const Range& r : c.ranges) {
      ASSERT_EQ(doc.AddEntry(), 0);
      if (r.start < 0) continue;
      doc.set_currentEntry(doc.entryCount() - 1);
      doc.entry(doc.currentEntry())->start = r.start;
      ASSERT_TRUE(in.Seek(r.end));
      doc.EndEntry(in, 0);
    }
    ASSERT_TRUE(in.Seek(7));
    doc.KeepShownRanges(in);
    EXPECT_EQ(in.Tell(), 7);
    for (std::size_t i = 0; i < c.expect.size(); ++i) {
      const tv::SectionEntry* e = doc.entry(static_cast<int32_t>(i));
      const Expect& x = c.expect[i];
      EXPECT_EQ(e->shown, x.shown) << i;
      if (!x.shown) continue;
      EXPECT_EQ(e->shownBegin, x.begin) << i;
      EXPECT_EQ(e->textLength, x.length) << i;
      EXPECT_EQ(e->sectionOffset, x.offset) << i;
      EXPECT_EQ(e->sectionLength, x.own) << i;
      EXPECT_EQ(e->sectionTail, x.tail) << i;
    }
  }
}

TEST(SplitMode, Decision) {
  const int64_t mb = tv::kBytesPerMegabyte;
  struct Case {
    int64_t size;
    uint32_t splitMb;
    int32_t split;
  } cases[] = {{100 * mb, 100, 0}, {100 * mb + 1, 100, 1}, {1, 0, 1},          {0, 0, 0},
               {2048 * mb, 2048, 0}, {2048 * mb + 1, 2048, 1}, {5000 * mb, 4095, 1}, {3000 * mb, 4095, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(tv::DecideSplitMode(c.size, c.splitMb), c.split) << c.size << " " << c.splitMb;
  EXPECT_EQ(tv::DecideSplitMode("/nonexistent/file.prp", 0), 0);
}

TEST(ProjectDocTable, SlotsAreNeverReusedAndTheTableGrows) {
  tv::ProjectDocTable table;
  tv::SectionTableBuilder doc;
  for (int i = 0; i < 150; ++i) ASSERT_EQ(table.Register(&doc), i);
  table.Release(3);
  EXPECT_EQ(table.Find(3), nullptr);
  EXPECT_EQ(table.Find(149), &doc);
  EXPECT_EQ(table.Register(&doc), 150);
  EXPECT_EQ(table.Find(151), nullptr);
  EXPECT_EQ(tv::SectionCookie(120, 999), 120999);
}

// Split mode leaves the table as it is without split mode, and every byte of
// the report is shown by some section: the texts, in file order, are the
// whole file (CR LF pairs delivered as LF); each begins at a line start and
// holds its section's own bytes where the section lies inside it.
TEST(SplitMode, ShownTextsCoverTheWholeReport) {
  tvtest::ScratchDir dir;
  struct Report {
    std::string file;
    std::string bytes;
  };
  std::vector<Report> reports = {{"PLANT.prp", tvtest::JoinLines(tvtest::PlainExampleLines())},
                                 {"PLANT.ccp", tvtest::JoinLines(tvtest::ContractExampleLines())}};
  const auto variant = [&](const char* file, auto change) {
    tvgen::Options o;
    change(o);
    reports.push_back({file, tvgen::MakeReport(o)});
  };
  variant("gen.prp", [](tvgen::Options&) {});
  variant("lf.prp", [](tvgen::Options& o) { o.crlf = false; });
  variant("area.prp", [](tvgen::Options& o) { o.byArea = true; });
  variant("plain.prp", [](tvgen::Options& o) { o.groupedAppendices = false; });
  variant("many.prp", [](tvgen::Options& o) { o.groups = 150; });
  variant("contract.ccp", [](tvgen::Options& o) { o.contract = true; });
  variant("contract-area.ccp", [](tvgen::Options& o) {
    o.contract = true;
    o.byArea = true;
    o.crlf = false;
  });
  variant("contracts.ccp", [](tvgen::Options& o) {
    o.contract = true;
    o.contractReports = 5;
    o.reportsByContract = 4;
    o.groupedAppendices = false;
  });
  variant("sized.prp", [](tvgen::Options& o) {
    o.targetBytes = 600000;
    o.seed = 7;
  });
  for (const Report& r : reports) {
    SCOPED_TRACE(r.file);
    const std::string path = dir.File(r.file);
    tvtest::WriteFile(path, r.bytes);
    tv::SectionTableBuilder plain;
    tv::SectionTableBuilder split;
    plain.kind = split.kind = tv::DocKindFromName(path.c_str());
    split.splitMode = 1;
    ASSERT_EQ(tv::ParseContents(plain, path.c_str()), 0);
    ASSERT_EQ(tv::ParseContents(split, path.c_str()), 0);
    ASSERT_EQ(split.entryCount(), plain.entryCount());
    for (int32_t i = 0; i < split.entryCount(); ++i) {
      const tv::SectionEntry* e = split.entry(i);
      EXPECT_EQ(e->start, plain.entry(i)->start);
      EXPECT_EQ(e->end, plain.entry(i)->end);
      EXPECT_STREQ(split.EntryTitle(i), plain.EntryTitle(i));
      if (!e->shown) {
        EXPECT_EQ(e->end, 0) << i;  // headings are never ended and show nothing
      }
    }
    const std::string fault = tvtest::ShownTextsFault(split, r.bytes);
    EXPECT_TRUE(fault.empty()) << fault;
  }
}

}  // namespace
