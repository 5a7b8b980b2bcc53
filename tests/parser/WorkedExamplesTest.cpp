// The two worked examples reproduced byte for byte: offsets, titles, levels,
// the report title, the group names and the piece file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "WorkedExamples.h"
#include "core/ContentsParser.h"
#include "core/ReportFeed.h"
#include "core/ReportTitle.h"

namespace {

using tvtest::ExpectedEntry;

// Line offsets of the fixture, so that a wrong fixture cannot pass for a wrong parse.
std::vector<int64_t> LineOffsets(const std::vector<std::string>& lines) {
  // Gives the offset of each line's first byte as JoinLines writes it with CR LF, each line adding
  // its length plus 2, then one last value that is the file size; the result has one more item
  // than there are lines.
  std::vector<int64_t> out;
  int64_t at = 0;
  for (const auto& l : lines) {
    out.push_back(at);
    at += static_cast<int64_t>(l.size()) + 2;
  }
  out.push_back(at);
  return out;
}

// The count is asserted first so that entry(i) is only asked for indexes that exist. Every row
// must also be titled, counted in info.sectionCount and not shown.
void ExpectTable(const tv::SectionTable& doc, const std::vector<ExpectedEntry>& want) {
  ASSERT_EQ(doc.entryCount(), static_cast<int32_t>(want.size()));
  EXPECT_EQ(doc.titledCount(), static_cast<int32_t>(want.size()));
  EXPECT_EQ(doc.info.sectionCount, static_cast<int32_t>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const tv::SectionEntry* e = doc.entry(static_cast<int32_t>(i));
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(doc.EntryTitle(static_cast<int32_t>(i)), want[i].title);
    EXPECT_EQ(e->level, want[i].level);
    EXPECT_EQ(e->start, want[i].start);
    EXPECT_EQ(e->end, want[i].end);
    EXPECT_FALSE(e->shown);
  }
}

TEST(WorkedExamples, ReportWithoutContractStructure) {
  const auto lines = tvtest::PlainExampleLines();
  const auto at = LineOffsets(lines);
  // Fixture offsets are pinned before any parse: 65 ends the title page, 520 ends Equipment rental
  // and starts the first PIPING GROUP page, 1298 is the A - 2 page and 1320 starts INPUT
  // STATISTICS.
  ASSERT_EQ(at[3], 65);
  ASSERT_EQ(at[27], 520);
  ASSERT_EQ(at[51], 1298);
  ASSERT_EQ(at[53], 1320);
  ASSERT_EQ(at.back(), 1407);

  tvtest::ScratchDir dir;
  const std::string path = dir.File("PLANT.prp");
  tvtest::WriteFile(path, tvtest::JoinLines(lines));
  tv::SectionTableBuilder doc;
  // The kind comes from the file name alone; a .prp name must give 4 here and a .ccp name gives 7
  // below.
  doc.kind = tv::DocKindFromName(path.c_str());
  ASSERT_EQ(doc.kind, 4);
  tv::ReadReportTitle(doc.info, path.c_str(), doc.kind);
  EXPECT_STREQ(doc.info.title, "ACME PLANT DESIGN");

  // A return of 0 is a successful parse. Beside the report, the parse leaves a PLANT.1p file,
  // which is empty for this report.
  ASSERT_EQ(tv::ParseContents(doc, path.c_str()), 0);
  ExpectTable(doc, tvtest::PlainExampleTable());
  EXPECT_EQ(doc.contractStructure, 0);
  ASSERT_EQ(doc.groupNameCount(), 1);
  EXPECT_EQ(doc.groupName(0), "PIPING GROUP");
  EXPECT_TRUE(std::filesystem::exists(dir.File("PLANT.1p")));
  EXPECT_EQ(std::filesystem::file_size(dir.File("PLANT.1p")), 0u);
}

TEST(WorkedExamples, ReportWithContractStructure) {
  const auto lines = tvtest::ContractExampleLines();
  const auto at = LineOffsets(lines);
  // Here the title page ends at 57, the REPORTS BY CONTRACT page starts at 995, the AREA REPORTS
  // page at 1120 and INPUT STATISTICS at 1846.
  ASSERT_EQ(at[3], 57);
  ASSERT_EQ(at[28], 995);
  ASSERT_EQ(at[31], 1120);
  ASSERT_EQ(at[52], 1846);
  ASSERT_EQ(at.back(), 1906);

  tvtest::ScratchDir dir;
  const std::string path = dir.File("PLANT.ccp");
  tvtest::WriteFile(path, tvtest::JoinLines(lines));
  tv::SectionTableBuilder doc;
  doc.kind = tv::DocKindFromName(path.c_str());
  ASSERT_EQ(doc.kind, 7);
  ASSERT_EQ(tv::ParseContents(doc, path.c_str()), 0);
  ExpectTable(doc, tvtest::ContractExampleTable());
  EXPECT_EQ(doc.contractStructure, 1);
  EXPECT_EQ(doc.groupNameCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("PLANT.1p")));
}

}  // namespace

namespace {

// Parsed through the engine's read (the parser takes the blocks the index
// pass reads, on another thread) a report gives the table a parse of the file
// gives, and the file is read once: nothing read again, however the parser
// lags behind or runs ahead.
TEST(WorkedExamples, ParsedThroughTheLoadersReadTheTableIsTheSame) {
  tvtest::ScratchDir dir;
  // Small limits plus 40000 extra lines, about 949,000 more bytes, make the parse span many 64 KiB
  // blocks. The limits are set back with zeros after both fixtures.
  tv::ReportFeed::LimitsForTest(64 * 1024, 256 * 1024);
  for (const bool contract : {false, true}) {
    SCOPED_TRACE(contract ? "contract" : "plain");
    std::vector<std::string> lines = contract ? tvtest::ContractExampleLines() : tvtest::PlainExampleLines();
    for (int i = 0; i < 40000; ++i) lines.push_back("  BAR CHART ==== " + std::to_string(i));
    const std::string path = dir.File(contract ? "BIG.ccp" : "BIG.prp");
    const std::string bytes = tvtest::JoinLines(lines);
    tvtest::WriteFile(path, bytes);
    tv::SectionTableBuilder expected;
    expected.kind = tv::DocKindFromName(path.c_str());
    ASSERT_EQ(tv::ParseContents(expected, path.c_str()), 0);

    std::shared_ptr<tv::ReportFeed> feed = tv::ReportFeed::Open(path.c_str());
    ASSERT_NE(feed, nullptr);
    // The stream is attached before the loader thread starts handing blocks to Take.
    feed->AttachStream();
    // The engine's index pass, as the feed hears it: the file's blocks in order.
    std::thread loader([&] {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      std::vector<char> block(64 * 1024);
      int64_t at = 0;
      for (;;) {
        // Reads in 64 KiB blocks at rising offsets until pread gives 0 or an error, then calls
        // Take with no data at the end offset to mark the end.
        const ssize_t got = ::pread(fd, block.data(), block.size(), at);
        if (got <= 0) break;
        feed->Take(at, block.data(), got);
        at += got;
      }
      feed->Take(at, nullptr, 0);
      ::close(fd);
    });
    tv::SectionTableBuilder doc;
    doc.kind = expected.kind;
    tv::ParseHooks hooks;
    hooks.feed = feed;
    // The parse runs on this thread while the loader feeds it; the loader is joined only after the
    // parse returns.
    EXPECT_EQ(tv::ParseContents(doc, path.c_str(), hooks), 0);
    loader.join();
    ASSERT_EQ(doc.entryCount(), expected.entryCount());
    for (int32_t i = 0; i < doc.entryCount(); ++i) {
      EXPECT_EQ(doc.entry(i)->start, expected.entry(i)->start) << i;
      EXPECT_EQ(doc.entry(i)->end, expected.entry(i)->end) << i;
      EXPECT_EQ(doc.entry(i)->level, expected.entry(i)->level) << i;
      EXPECT_STREQ(doc.EntryTitle(i), expected.EntryTitle(i)) << i;
    }
    // The feed must report no byte read a second time and no change to the file between the two
    // readers.
    EXPECT_EQ(feed->BytesReadAgain(), 0);
    EXPECT_FALSE(feed->Changed());
  }
  tv::ReportFeed::LimitsForTest(0, 0);
}

}  // namespace
