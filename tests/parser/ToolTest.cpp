// tvreport over the worked examples: the TAB-separated contents table, the
// section bytes, the title, and the exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "WorkedExamples.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
};

// Runs tvreport with `args`; with `err` its standard error goes there.
ToolRun Tool(const std::string& args, const std::string& err = "/dev/null") {
  const std::string command = std::string(TVREPORT_PATH) + " " + args + " 2>'" + err + "'";
  std::FILE* p = ::popen(command.c_str(), "r");
  ToolRun r{-1, {}};
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string ExpectedTsv(const char* title, const std::vector<tvtest::ExpectedEntry>& table,
                        const std::vector<std::string>& groups) {
  std::string s = "result\t0\ntitle\t" + std::string(title) + "\nsections\t" + std::to_string(table.size()) + "\n";
  for (std::size_t i = 0; i < table.size(); ++i)
    s += "entry\t" + std::to_string(i) + "\t" + std::to_string(table[i].level) + "\t" +
         std::to_string(table[i].start) + "\t" + std::to_string(table[i].end) + "\t" + table[i].title + "\n";
  for (std::size_t k = 0; k < groups.size(); ++k) s += "group\t" + std::to_string(k) + "\t" + groups[k] + "\n";
  return s;
}

TEST(Tvreport, ContentsTsvOfTheWorkedExamples) {
  tvtest::ScratchDir dir;
  const std::string prp = dir.File("PLANT.prp");
  const std::string ccp = dir.File("PLANT.ccp");
  tvtest::WriteFile(prp, tvtest::JoinLines(tvtest::PlainExampleLines()));
  tvtest::WriteFile(ccp, tvtest::JoinLines(tvtest::ContractExampleLines()));

  ToolRun r = Tool("contents --tsv " + prp);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ExpectedTsv("ACME PLANT DESIGN", tvtest::PlainExampleTable(), {"PIPING GROUP"}));
  r = Tool("contents --tsv " + ccp);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ExpectedTsv("PROJECT REPORT", tvtest::ContractExampleTable(), {}));

  // Split mode: each entry line followed by the length of the range of the
  // file the view shows for it and where the section's own bytes lie in that
  // range. The title page shows the contents heading's page-start line too
  // (0 .. 103).
  r = Tool("contents --split --tsv " + prp);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("entry\t0\t0\t0\t65\tTitle page\ntext\t0\t103\t0\t65\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("entry\t11\t0\t0\t0\tPIPING GROUP\ntext\t11\t0\t0\t0\n"), std::string::npos) << r.out;

  r = Tool("contents " + prp);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Report group cost summary"), std::string::npos);
}

TEST(Tvreport, SectionsTitleAndStatuses) {
  tvtest::ScratchDir dir;
  const std::string prp = dir.File("PLANT.prp");
  const std::string bytes = tvtest::JoinLines(tvtest::PlainExampleLines());
  tvtest::WriteFile(prp, bytes);
  ToolRun r = Tool("section " + prp + " 13");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, bytes.substr(611, 643 - 611));
  // Split mode shows from the section's first line to the next section: the
  // ".05" page with "  VALVES" belongs to the equipment list.
  // The range is the file's own bytes: the text shown, its CR LF line ends
  // read as the engine reads any report.
  const auto shown = [](std::string raw) {
    std::string out;
    for (std::size_t k = 0; k < raw.size(); ++k)
      if (!(raw[k] == '\r' && k + 1 < raw.size() && raw[k + 1] == '\n')) out += raw[k];
    return out;
  };
  r = Tool("section --split " + prp + " 12");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(shown(r.out), "  PUMPS\n  COMPRESSORS\n  EXCHANGERS\n\fPIPING GROUP   11.05\n  VALVES\n");
  EXPECT_NE(bytes.find(r.out), std::string::npos);
  r = Tool("section --split " + prp + " 13");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(shown(r.out), "\fPIPING GROUP   11.06\n  COSTS\n\fAPPENDICES\n\n\n");
  EXPECT_NE(bytes.find(r.out), std::string::npos);
  EXPECT_EQ(Tool("section " + prp + " 17").status, 3);  // no such section
  EXPECT_EQ(Tool("section " + prp + " x").status, 2);

  r = Tool("title " + prp);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ACME PLANT DESIGN\n");

  // A failed parse: the result and title lines only, status 1.
  const std::string bad = dir.File("BAD.prp");
  tvtest::WriteFile(bad, "NOTHING\r\n");
  r = Tool("contents --tsv " + bad);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "result\t10\ntitle\t\n");
  EXPECT_EQ(Tool("contents " + dir.File("missing.prp")).status, 3);  // no such file
  EXPECT_EQ(Tool("contents").status, 2);
  EXPECT_EQ(Tool("contents --bogus " + prp).status, 2);
}

// Every command names the file and the true reason it cannot be read, and
// fails; none of them waits on a FIFO or reads a device for ever.
TEST(Tvreport, EveryCommandSaysWhyAFileCannotBeRead) {
  tvtest::ScratchDir dir;
  const std::string ok = dir.File("PLANT.prp");
  tvtest::WriteFile(ok, tvtest::JoinLines(tvtest::PlainExampleLines()));
  const std::string fifo = dir.File("pipe.prp"), zero = dir.File("zero.prp"), folder = dir.File("folder.prp"),
                    loop = dir.File("loop.prp"), locked = dir.File("locked.prp"), missing = dir.File("gone.prp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::symlink("loop.prp", loop.c_str()), 0);
  tvtest::WriteFile(locked, tvtest::JoinLines(tvtest::PlainExampleLines()));
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  const std::string pdf = dir.File("out.pdf");

  struct File {
    std::string path;
    const char* reason;  // null: the file reads
  };
  std::vector<File> files = {
      {missing, "No such file or directory"},
      {fifo, "not a regular file (a named pipe)"},
      {zero, "not a regular file (a device)"},
      {folder, "not a regular file (a folder)"},
      {loop, "Too many levels of symbolic links"},
      {ok, nullptr},
  };
  // Root reads a file without permission bits.
  if (::geteuid() != 0) files.push_back({locked, "Permission denied"});
  std::vector<std::string> commands = {"contents %", "contents --tsv --split %", "title %", "section % 0", "kind %"};
#ifdef TVREPORT_HAS_PDF
  commands.push_back("pdf % -o " + pdf);
#endif
  const std::string err = dir.File("stderr.txt");
  for (const File& f : files) {
    for (std::string command : commands) {
      command.replace(command.find('%'), 1, "'" + f.path + "'");
      const ToolRun r = Tool(command, err);
      std::ifstream in(err);
      const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (f.reason == nullptr) {
        EXPECT_EQ(r.status, 0) << command << ": " << said;
        continue;
      }
      EXPECT_EQ(r.status, f.path == missing ? 3 : 1) << command << ": " << said;
      EXPECT_NE(said.find(f.path), std::string::npos) << command << ": " << said;
      // A missing project report keeps the parser's own words.
      const bool parses = command.rfind("contents", 0) == 0 || command.rfind("section", 0) == 0;
      const std::string reason = f.path == missing && parses ? "result 8: Project file does not exist!!" : f.reason;
      EXPECT_NE(said.find(reason), std::string::npos) << command << ": " << said;
      EXPECT_EQ(said.find("Invalid argument"), std::string::npos) << command << ": " << said;
    }
  }
#ifdef TVREPORT_HAS_PDF
  EXPECT_EQ(::access(pdf.c_str(), F_OK), 0);  // from the readable report
#endif
}

}  // namespace

// Help and version on standard output with status 0, for the tool and for
// each command wherever the option stands; after "--" it is a file's name.
TEST(Tvreport, HelpAndVersion) {
  const struct {
    const char* args;
    int status;
    const char* starts;
  } kCases[] = {
      {"--help", 0, "usage: tvreport"},   {"-h", 0, "usage: tvreport"},
      {"contents --help", 0, "usage: tvreport"}, {"pdf x.srp -h", 0, "usage: tvreport"},
      {"--version", 0, "tvreport 40.0\n"}, {"-V", 0, "tvreport 40.0\n"},
      {"title -- --help", 3, ""},  // a file named --help, which does not exist
  };
  for (const auto& c : kCases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << c.args << ": " << r.out;
  }
}
