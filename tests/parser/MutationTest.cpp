// Seeded mutations of the bundled samples and the worked examples: every
// mutant parses to a result code, never out of bounds (run under the
// sanitizer build too), a successful table keeps its invariants and, in split
// mode, the shown texts together are the whole file and hold each section's
// own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ShownTexts.h"
#include "WorkedExamples.h"
#include "core/ContentsParser.h"
#include "core/ReportTitle.h"

namespace {

// Fragments that Mutate's default case splices in: form feeds, each line end, page-number-like
// texts and heading-like texts.
const char* const kWords[] = {"\fT A B L E    O F    C O N T E N T S", "APPENDIX B", " *** END *** ", "PAGE",
                              "REPORTS BY CONTRACT",  "11.05", "11.06", "A - 1.2", "  EQUIPMENT", " 12 ",
                              "\f",                   "\r\n", "\n", "C O N T R A C T    S T R U C T U R E"};

// One random edit at a random offset: overwrite a byte, put a form feed at the start of that
// offset's line, erase up to 1999 bytes, copy in a slice of up to 2999 bytes, truncate, insert a
// CR or LF, insert up to 399 copies of one capital letter, or splice a kWords entry; an empty
// string first becomes "\f" so rng() % s.size() never divides by zero.
void Mutate(std::string& s, std::mt19937& rng) {
  if (s.empty()) s = "\f";
  const std::size_t at = rng() % s.size();
  switch (rng() % 8) {
    case 0: s[at] = static_cast<char>(rng()); break;
    case 1: {
      const std::size_t line = s.rfind('\n', at);
      // rfind finds the last LF at or before at; the form feed goes right after it, or at offset 0
      // when at lies on the first line.
      s.insert(line == std::string::npos ? 0 : line + 1, "\f");
      break;
    }
    case 2: s.erase(at, rng() % 2000); break;
    case 3: s.insert(at, s.substr(rng() % s.size(), rng() % 3000)); break;
    case 4: s.resize(at); break;
    case 5: s.insert(at, rng() % 2 ? "\r" : "\n"); break;
    case 6: s.insert(at, std::string(rng() % 400, static_cast<char>('A' + rng() % 26))); break;
    default: s.insert(at, kWords[rng() % (sizeof kWords / sizeof kWords[0])]); break;
  }
}

// Parses in one split mode; any failure code must lie in 7..24 but not 17, have non-empty
// ParseResultText (code 0 has empty text) and leave every entry null, while success needs titled ≤
// entries ≤ kMaxEntries, sectionCount equal to the titled count and no ShownTextsFault against
// bytes.
void CheckParse(const std::string& path, const std::string& bytes, int split, int& successes) {
  tv::SectionTableBuilder doc;
  doc.kind = tv::DocKindFromName(path.c_str());
  doc.splitMode = split;
  tv::ReadReportTitle(doc.info, path.c_str(), doc.kind);
  const tv::ParseResult rc = tv::ParseContents(doc, path.c_str());
  ASSERT_TRUE(rc == 0 || (rc >= 7 && rc <= 24 && rc != 17)) << rc;
  ASSERT_NE(std::string(tv::ParseResultText(rc)).empty(), rc != 0);
  if (rc == 0) ++successes;
  if (rc != 0) {
    for (int32_t i = 0; i < tv::SectionTable::kMaxEntries; ++i) ASSERT_EQ(doc.entry(i), nullptr);
    return;
  }
  ASSERT_LE(doc.titledCount(), doc.entryCount());
  ASSERT_LE(doc.entryCount(), tv::SectionTable::kMaxEntries);
  ASSERT_EQ(doc.info.sectionCount, doc.titledCount());
  const std::string fault = tvtest::ShownTextsFault(doc, bytes);
  ASSERT_TRUE(fault.empty()) << fault;
}

TEST(Mutation, SamplesAndExamplesNeverBreakTheParser) {
  struct Base {
    const char* name;
    std::string bytes;
  };
  const Base bases[] = {
      {"m.prp", tvtest::ReadFile(std::string(TV_SOURCE_DIR) + "/examples/sample.prp")},
      {"m.ccp", tvtest::ReadFile(std::string(TV_SOURCE_DIR) + "/examples/sample-contract.ccp")},
      {"m.prp", tvtest::JoinLines(tvtest::PlainExampleLines())},
      {"m.ccp", tvtest::JoinLines(tvtest::ContractExampleLines())},
  };
  // A fixed seed makes every run build the same mutants, so a failing base and round, named by
  // SCOPED_TRACE, can be rerun.
  std::mt19937 rng(20261212);
  tvtest::ScratchDir dir;
  int successes = 0;
  int parses = 0;
  for (const Base& base : bases) {
    ASSERT_FALSE(base.bytes.empty()) << base.name;
    const std::string path = dir.File(base.name);
    for (int round = 0; round < 60; ++round) {
      std::string bytes = base.bytes;
      const int count = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < count; ++k) Mutate(bytes, rng);
      tvtest::WriteFile(path, bytes);
      SCOPED_TRACE(std::string(base.name) + " round " + std::to_string(round));
      // Each mutant file is parsed in both split modes: 4 bases × 60 rounds × 2 gives 480 parses
      // for the final ratio.
      for (int split = 0; split < 2; ++split) {
        CheckParse(path, bytes, split, successes);
        ++parses;
        // An ASSERT inside CheckParse returns only from CheckParse, so HasFatalFailure ends the
        // test here before the next parse.
        if (HasFatalFailure()) return;
      }
    }
  }
  // Enough mutants still parse for the table checks to mean something.
  EXPECT_GT(successes, parses / 10) << successes << " of " << parses;
}

}  // namespace
