// The section table, split mode (decision, kept texts, section stream) and
// the project document table.
#include <gtest/gtest.h>

#include <cstring>

#include "ReportGenerator.h"
#include "WorkedExamples.h"
#include "core/ContentsParser.h"
#include "core/ProjectDocTable.h"
#include "core/ReportReader.h"
#include "core/ReportTitle.h"
#include "core/SplitMode.h"

namespace {

// The text split mode must keep for file bytes [start, end): each CR whose
// next byte in the file is an LF dropped.
std::string KeptText(const std::string& file, int64_t start, int64_t end) {
  std::string out;
  end = std::min<int64_t>(end, static_cast<int64_t>(file.size()));
  for (int64_t i = std::max<int64_t>(start, 0); i < end; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!(file[k] == '\r' && k + 1 < file.size() && file[k + 1] == '\n')) out += file[k];
  }
  return out;
}

TEST(SectionTable, EntriesTitlesAndLimits) {
  tv::SectionTable doc;
  doc.ClearEntries();  // an empty table: nothing to do
  ASSERT_EQ(doc.AddEntry(), 0);
  ASSERT_EQ(doc.AddEntry(), 0);
  const tv::SectionEntry* e = doc.entry(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->start, 0);
  EXPECT_EQ(e->end, 0);
  EXPECT_EQ(e->level, 0);
  EXPECT_EQ(e->text, nullptr);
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
  for (int k = 0; k < 120; ++k) doc.AddGroupName("G", 1);
  EXPECT_EQ(doc.groupNameCount(), 99);
  EXPECT_EQ(doc.groupName(99), "");
}

TEST(SectionTable, SplitModeKeepsTheTextWithTheLineEndRule) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("s.prp");
  tvtest::WriteFile(path, "AB\r\nCD\r\nE\r\nZ");
  tv::ReportReader in;
  ASSERT_TRUE(in.Open(path.c_str()));
  tv::SectionTable doc;
  doc.splitMode = 1;
  ASSERT_EQ(doc.AddEntry(), 0);
  ASSERT_TRUE(in.Seek(9));
  doc.EndEntry(in, 0);  // 'AB' CR LF 'CD' CR LF 'E'
  const tv::SectionEntry* e = doc.entry(0);
  ASSERT_NE(e->text, nullptr);
  EXPECT_EQ(std::string(e->text.get(), static_cast<std::size_t>(e->textLength)), "AB\nCD\nE");
  EXPECT_EQ(in.Tell(), 9);
  ASSERT_TRUE(in.Seek(10));
  doc.EndEntry(in, 0);  // ends on a CR whose LF follows: dropped, the text replaced
  EXPECT_EQ(std::string(e->text.get(), static_cast<std::size_t>(e->textLength)), "AB\nCD\nE");
  ASSERT_TRUE(in.Seek(0));
  doc.EndEntry(in, 5);  // end before start: an empty text
  EXPECT_EQ(e->textLength, 0);
  EXPECT_STREQ(e->text.get(), "");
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

TEST(SplitMode, StreamSectionDeliversAndRewinds) {
  tv::ProjectDocs().Clear();
  tv::SectionTable other;
  tv::SectionTable doc;
  ASSERT_EQ(tv::ProjectDocs().Register(&other), 0);
  const int32_t slot = tv::ProjectDocs().Register(&doc);
  ASSERT_EQ(slot, 1);
  ASSERT_EQ(doc.AddEntry(), 0);
  ASSERT_EQ(doc.AddEntry(), 0);
  tv::SectionEntry* e = doc.entry(1);
  e->text = std::make_unique<char[]>(5001);
  std::memset(e->text.get(), 'x', 5000);
  e->textLength = 5000;
  std::vector<uint8_t> buf(4096);
  for (int round = 0; round < 2; ++round) {
    int32_t got = -1;
    EXPECT_EQ(tv::StreamSection(tv::SectionCookie(slot, 1), buf.data(), 4096, &got), 0u);
    EXPECT_EQ(got, 4096);
    EXPECT_EQ(tv::StreamSection(tv::SectionCookie(slot, 1), buf.data(), 4096, &got), 0u);
    EXPECT_EQ(got, 904);
    EXPECT_EQ(tv::StreamSection(tv::SectionCookie(slot, 1), buf.data(), 4096, &got), 0u);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(e->streamPos, 0);
  }
  // A section without text, an unknown entry, a released slot: empty.
  int32_t got = -1;
  EXPECT_EQ(tv::StreamSection(tv::SectionCookie(slot, 0), buf.data(), 4096, &got), 0u);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(tv::StreamSection(tv::SectionCookie(slot, 7), buf.data(), 4096, &got), 0u);
  EXPECT_EQ(got, 0);
  tv::ProjectDocs().Release(slot);
  EXPECT_EQ(tv::StreamSection(tv::SectionCookie(slot, 1), buf.data(), 4096, &got), 0u);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(tv::ProjectDocs().count(), 2);  // the slot stays used
  tv::ProjectDocs().Clear();
}

TEST(ProjectDocTable, SlotsAreNeverReusedAndTheTableGrows) {
  tv::ProjectDocTable table;
  tv::SectionTable doc;
  for (int i = 0; i < 150; ++i) ASSERT_EQ(table.Register(&doc), i);
  table.Release(3);
  EXPECT_EQ(table.Find(3), nullptr);
  EXPECT_EQ(table.Find(149), &doc);
  EXPECT_EQ(table.Register(&doc), 150);
  EXPECT_EQ(table.Find(151), nullptr);
  EXPECT_EQ(tv::SectionCookie(120, 999), 120999);
}

// In split mode every entry keeps exactly the bytes of its range with the
// line-end rule, and the table is the same as without split mode.
TEST(SplitMode, ParsedTextsMatchTheirRanges) {
  tvtest::ScratchDir dir;
  struct Report {
    const char* file;
    std::string bytes;
  };
  tvgen::Options contract;
  contract.contract = true;
  contract.byArea = true;
  const Report reports[] = {{"PLANT.prp", tvtest::JoinLines(tvtest::PlainExampleLines())},
                            {"PLANT.ccp", tvtest::JoinLines(tvtest::ContractExampleLines())},
                            {"GEN.prp", tvgen::MakeReport(tvgen::Options{})},
                            {"GEN.ccp", tvgen::MakeReport(contract)}};
  for (const Report& r : reports) {
    SCOPED_TRACE(r.file);
    const std::string path = dir.File(r.file);
    tvtest::WriteFile(path, r.bytes);
    tv::SectionTable plain;
    tv::SectionTable split;
    plain.kind = split.kind = tv::ProjectKindFromPath(path.c_str());
    split.splitMode = 1;
    ASSERT_EQ(tv::ParseContents(plain, path.c_str()), 0);
    ASSERT_EQ(tv::ParseContents(split, path.c_str()), 0);
    ASSERT_EQ(split.entryCount(), plain.entryCount());
    for (int32_t i = 0; i < split.entryCount(); ++i) {
      const tv::SectionEntry* e = split.entry(i);
      EXPECT_EQ(e->start, plain.entry(i)->start);
      EXPECT_EQ(e->end, plain.entry(i)->end);
      EXPECT_STREQ(split.EntryTitle(i), plain.EntryTitle(i));
      if (e->text == nullptr) {  // headings are never ended
        EXPECT_EQ(e->end, 0) << i;
        continue;
      }
      EXPECT_EQ(std::string(e->text.get(), static_cast<std::size_t>(e->textLength)),
                KeptText(r.bytes, e->start, e->end))
          << i;
    }
  }
}

}  // namespace
