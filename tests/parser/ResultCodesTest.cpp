// Every result code of the parse reached by a small fixture, and the files
// that are no reports at all: each ends with a clear code, the table cleared,
// nothing written but the empty piece file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "ReportGenerator.h"
#include "WorkedExamples.h"
#include "core/ContentsParser.h"
#include "core/DocKind.h"
#include "core/ReportTitle.h"

namespace {

using Lines = std::vector<std::string>;

Lines Head(Lines l, std::size_t n) {
  l.resize(std::min(n, l.size()));
  return l;
}
Lines With(Lines l, std::size_t lineNumber, const std::string& text) {
  l[lineNumber - 1] = text;
  return l;
}

tv::ParseResult ParseFile(const std::string& path, tv::SectionTableBuilder& doc, int split = 0) {
  doc.kind = tv::DocKindFromName(path.c_str());
  doc.splitMode = split;
  return tv::ParseContents(doc, path.c_str());
}

void ExpectCleared(const tv::SectionTable& doc) {
  for (int32_t i = 0; i < tv::SectionTable::kMaxEntries; ++i) ASSERT_EQ(doc.entry(i), nullptr) << i;
}

struct CodeCase {
  const char* name;
  const char* file;
  std::string bytes;
  tv::ParseResult code;
};

TEST(ResultCodes, EachCodeFromASmallReport) {
  const Lines plain = tvtest::PlainExampleLines();
  const Lines contract = tvtest::ContractExampleLines();
  auto crlf = [](const Lines& l) { return tvtest::JoinLines(l); };
  const CodeCase cases[] = {
      {"no structural heading", "a.prp", "TITLE\r\n\fPAGE 1\r\nTEXT\r\n", 10},
      {"ends right after a page-start line", "a.prp", "TITLE\r\n\f", 10},
      {"contents heading with two blanks between words", "a.prp",
       "\fT A B L E  O F  C O N T E N T S\r\n\fMASTER 1\r\n", 10},
      {"project schedule runs to the end", "a.ccp", crlf(Head(contract, 24)), 11},
      {"contract report runs to the end", "a.ccp", crlf(Head(contract, 28)), 12},
      {"report by contract runs to the end", "a.ccp", crlf(Head(contract, 31)), 13},
      {"contract structure without contents heading", "a.ccp", crlf(Head(contract, 7)), 14},
      {"contents without a closing page", "a.prp", crlf(Head(plain, 9)), 15},
      {"table of contents ends before REPORTS BY CONTRACT", "a.ccp",
       crlf({"PROJECT REPORT", "\fC O N T R A C T    S T R U C T U R E", "\fT A B L E    O F    C O N T E N T S",
             "  REPORT   PAGE", "", tvtest::AtColumn("  PROJECT SCHEDULE", 60, "1"), "\fSCHEDULE   PAGE 1",
             "  WEEKS", "\fNEXT   PAGE 2"}),
       15},
      {"group line without group number", "a.prp", crlf(With(plain, 8, "  PIPING GROUP    X")), 15},
      {"no equipment heading", "a.prp", crlf(With(plain, 6, "  EQUIPMENT BY SOMETHING ELSE")), 16},
      {"listed report line without a letter", "a.ccp", crlf(With(contract, 13, tvtest::AtColumn("  ", 60, "2"))),
       16},
      {"fewer than nine fixed reports", "a.prp", crlf(Head(plain, 21)), 18},
      {"group name followed by three blanks only", "a.prp",
       crlf(With(plain, 8, "  PIPING GROUP   11")), 19},
      {"cost summary runs to the end", "a.prp", crlf(Head(plain, 35)), 20},
      {"ends in the appendices", "a.prp", crlf(Head(plain, 40)), 21},
      {"ends in the input statistics", "a.prp", crlf(Head(plain, 55)), 22},
      {"no bar charts is no failure", "a.ccp", crlf(contract), 0},
  };
  tvtest::ScratchDir dir;
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.file);
    tvtest::WriteFile(path, c.bytes);
    tv::SectionTableBuilder doc;
    const tv::ParseResult rc = ParseFile(path, doc);
    EXPECT_EQ(rc, c.code);
    if (rc != 0) ExpectCleared(doc);
  }
}

TEST(ResultCodes, PathsAndFiles) {
  tvtest::ScratchDir dir;
  const std::string report = tvtest::JoinLines(tvtest::PlainExampleLines());
  tv::SectionTableBuilder doc;
  // 7: no report extension in the file's own name, whatever its folder says.
  std::filesystem::create_directory(dir.File("runs.prp.d"));
  tvtest::WriteFile(dir.File("runs.prp.d/a.txt"), report);
  EXPECT_EQ(ParseFile(dir.File("a.txt"), doc), 7);
  EXPECT_EQ(ParseFile(dir.File("runs.prp.d/a.txt"), doc), 7);
  // 8: missing, a directory.
  EXPECT_EQ(ParseFile(dir.File("missing.prp"), doc), 8);
  std::filesystem::create_directory(dir.File("folder.prp"));
  EXPECT_EQ(ParseFile(dir.File("folder.prp"), doc), 8);
  // 9: the piece file's name is taken by a folder.
  tvtest::WriteFile(dir.File("b.prp"), report);
  std::filesystem::create_directory(dir.File("b.1p"));
  EXPECT_EQ(ParseFile(dir.File("b.prp"), doc), 9);
  // A FIFO named like a report is refused as unreadable, without waiting
  // for a writer.
  ASSERT_EQ(::mkfifo(dir.File("x.prp").c_str(), 0644), 0);
  EXPECT_EQ(ParseFile(dir.File("x.prp"), doc), 8);
  // 17 is never a parse's result, only its text exists.
  EXPECT_STREQ(tv::ParseResultText(17), "Can not split up project! Unexpected end of file.");
  EXPECT_STREQ(tv::ParseResultText(16), "Can not split up project! Error in  Table of contents.");
  EXPECT_STREQ(tv::ParseResultText(7), "Can not split up project file!\nBad file name.");
  EXPECT_STREQ(tv::ParseResultText(24), "Can not split up project! Too many sections in the report.");
}

TEST(ResultCodes, UnreadableReport) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  tvtest::ScratchDir dir;
  const std::string path = dir.File("locked.prp");
  tvtest::WriteFile(path, tvtest::JoinLines(tvtest::PlainExampleLines()));
  ::chmod(path.c_str(), 0);
  tv::SectionTableBuilder doc;
  EXPECT_EQ(ParseFile(path, doc), 8);
}

// More than 1000 sections end the parse with 24 wherever the table fills up:
// in the report groups, and inside a contract report (not 12).
TEST(ResultCodes, FullTableGives24) {
  tvtest::ScratchDir dir;
  struct Big {
    const char* file;
    tvgen::Options options;
  };
  tvgen::Options groups;
  groups.groups = 340;
  tvgen::Options contracts;
  contracts.contract = true;
  contracts.contractReports = 1005;
  tvgen::Options byContract;
  byContract.contract = true;
  byContract.contractReports = 1;
  byContract.reportsByContract = 1005;
  for (const Big& b : {Big{"groups.prp", groups}, Big{"contracts.ccp", contracts}, Big{"by.ccp", byContract}}) {
    SCOPED_TRACE(b.file);
    tvtest::WriteFile(dir.File(b.file), tvgen::MakeReport(b.options));
    tv::SectionTableBuilder doc;
    EXPECT_EQ(ParseFile(dir.File(b.file), doc), 24);
    ExpectCleared(doc);
  }
  // Just below the limit the same families parse.
  contracts.contractReports = 900;
  tvtest::WriteFile(dir.File("fits.ccp"), tvgen::MakeReport(contracts));
  tv::SectionTableBuilder doc;
  EXPECT_EQ(ParseFile(dir.File("fits.ccp"), doc), 0);
}

// Split mode holds no section text: a split parse needs no more memory than
// any other, and running out of memory keeps its own message.
TEST(ResultCodes, SplitModeKeepsNoTextAndOutOfMemoryHasItsMessage) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("a.prp");
  tvtest::WriteFile(path, tvtest::JoinLines(tvtest::PlainExampleLines()));
  tv::SectionTableBuilder doc;
  EXPECT_EQ(ParseFile(path, doc, 1), 0);
  EXPECT_STREQ(tv::ParseResultText(25), "Can not split up project! Not enough memory.");
}

// Files that are no reports: a result code, and no file but the piece file.
TEST(ResultCodes, FilesThatAreNoReports) {
  std::mt19937 rng(3);
  std::string binary(70000, '\0');
  for (char& c : binary) c = static_cast<char>(rng());
  struct Edge {
    const char* name;
    std::string bytes;
    tv::ParseResult code;
  };
  const Edge edges[] = {
      {"empty", "", 10},
      {"binary", binary, -1},
      {"no line ends", std::string(50000, 'A'), 10},
      {"100000-character lines", std::string(100000, 'B') + "\r\n" + std::string(100000, 'C') + "\r\n", 10},
      {"only form feeds", std::string(5000, '\f'), 10},
      {"heading in a 100000-character line", std::string(99000, ' ') + "T A B L E    O F    C O N T E N T S", -1},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    tvtest::ScratchDir dir;
    const std::string path = dir.File("x.prp");
    tvtest::WriteFile(path, e.bytes);
    for (int split = 0; split < 2; ++split) {
      tv::SectionTableBuilder doc;
      const tv::ParseResult rc = ParseFile(path, doc, split);
      if (e.code >= 0) {
        EXPECT_EQ(rc, e.code);
      }
      EXPECT_TRUE(rc == 0 || (rc >= 7 && rc <= 24)) << rc;
      tv::ReportInfo info;
      tv::ReadReportTitle(info, path.c_str(), tv::DOCKIND_PROJECT);
    }
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = f.path().filename().string();
      EXPECT_TRUE(name == "x.prp" || name == "x.1p") << name;
      if (name == "x.1p") {
        EXPECT_EQ(std::filesystem::file_size(f.path()), 0u);
      }
    }
    EXPECT_EQ(tvtest::ReadFile(path), e.bytes);
  }
}

// The kind and the base name come from the file's own name, compared without
// regard to case; the contents reader reads the report itself.
TEST(FileNames, KindAndBaseNameFromTheFileNameAlone) {
  tvtest::ScratchDir dir;
  const std::string plain = tvtest::JoinLines(tvtest::PlainExampleLines());
  const std::string contract = tvtest::JoinLines(tvtest::ContractExampleLines());
  std::filesystem::create_directory(dir.File("runs.ccp.d"));
  std::filesystem::create_directory(dir.File("old.prp.d"));
  // An unrelated report beside the folder, with other group names.
  tvgen::Options other;
  other.groups = 5;
  tvtest::WriteFile(dir.File("old.prp"), tvgen::MakeReport(other));
  struct Case {
    const char* file;
    const std::string* bytes;
    int32_t kind;
    const char* pieceFile;
  } cases[] = {
      {"runs.ccp.d/plant.prp", &plain, 4, "runs.ccp.d/plant.1p"},
      {"old.prp.d/old.prp", &plain, 4, "old.prp.d/old.1p"},
      {"UPPER.PRP", &plain, 4, "UPPER.1p"},
      {"Mixed.Ccp", &contract, 7, "Mixed.1p"},
      {"R.prp.ccp", &contract, 7, "R.prp.1p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    tvtest::WriteFile(dir.File(c.file), *c.bytes);
    tv::SectionTableBuilder doc;
    EXPECT_EQ(ParseFile(dir.File(c.file), doc), 0);
    EXPECT_EQ(doc.kind, c.kind);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(c.pieceFile)));
    if (c.bytes == &plain) {
      ASSERT_EQ(doc.groupNameCount(), 1);
      EXPECT_EQ(doc.groupName(0), "PIPING GROUP");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("old.1p")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("runs.1p")));
  EXPECT_EQ(tv::ReportBaseName("/runs/a.prp.d/R.ccp"), "/runs/a.prp.d/R");
  EXPECT_EQ(tv::ReportBaseName("/runs/PLANT.prp"), "/runs/PLANT");
  EXPECT_EQ(tv::ReportBaseName("/runs/PLANT.ccp"), "/runs/PLANT");
  EXPECT_EQ(tv::ReportBaseName("/runs/R.PRP.old"), "");
  EXPECT_EQ(tv::ReportBaseName("/runs/R.ccp.PRP"), "/runs/R.ccp");
  EXPECT_EQ(tv::ReportBaseName("/runs.prp/PLANT.txt"), "");
}

// The piece file is created only as a new file, never through a symlink; an
// entry already there is left as it is, and a folder that cannot be written
// does not stop the report from opening.
TEST(PieceFile, ExistingEntriesSymlinksAndReadOnlyFolders) {
  tvtest::ScratchDir dir;
  const std::string report = tvtest::JoinLines(tvtest::PlainExampleLines());
  namespace fs = std::filesystem;
  const auto parse = [&](const std::string& name) {
    tvtest::WriteFile(dir.File(name + ".prp"), report);
    tv::SectionTableBuilder doc;
    const tv::ParseResult rc = ParseFile(dir.File(name + ".prp"), doc);
    EXPECT_EQ(doc.pieceFileNote, "") << name;
    return rc;
  };
  // A file of that name: untouched.
  tvtest::WriteFile(dir.File("kept.1p"), "kept");
  EXPECT_EQ(parse("kept"), 0);
  EXPECT_EQ(tvtest::ReadFile(dir.File("kept.1p")), "kept");
  // A dangling symlink: nothing is created at its target.
  fs::create_symlink(dir.File("elsewhere/target"), dir.File("dangling.1p"));
  fs::create_directory(dir.File("elsewhere"));
  EXPECT_EQ(parse("dangling"), 0);
  EXPECT_FALSE(fs::exists(dir.File("elsewhere/target")));
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling.1p")));
  // A symlink to a file: the file is not emptied or touched.
  tvtest::WriteFile(dir.File("elsewhere/data"), "data");
  fs::create_symlink(dir.File("elsewhere/data"), dir.File("linked.1p"));
  EXPECT_EQ(parse("linked"), 0);
  EXPECT_EQ(tvtest::ReadFile(dir.File("elsewhere/data")), "data");
  // A folder of that name takes the name: 9.
  fs::create_directory(dir.File("taken.1p"));
  EXPECT_EQ(parse("taken"), 9);

  // A folder the user cannot write (an immutable one for root): the report
  // parses, no piece file, and the note says why.
  const std::string ro = dir.File("ro");
  fs::create_directory(ro);
  tvtest::WriteFile(ro + "/r.prp", report);
  const bool root = ::geteuid() == 0;
  const std::string lock = root ? "chattr +i '" + ro + "' 2>/dev/null" : "chmod 0555 '" + ro + "'";
  if (std::system(lock.c_str()) != 0) GTEST_SKIP() << "cannot make a folder read-only here";
  tv::SectionTableBuilder doc;
  const tv::ParseResult rc = ParseFile(ro + "/r.prp", doc);
  std::system((root ? "chattr -i '" + ro + "'" : "chmod 0755 '" + ro + "'").c_str());
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(fs::exists(ro + "/r.1p"));
  EXPECT_NE(doc.pieceFileNote.find(ro + "/r.1p"), std::string::npos) << doc.pieceFileNote;
  EXPECT_GT(doc.entryCount(), 10);
}

}  // namespace
