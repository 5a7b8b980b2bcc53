// tvreg end to end: add, query, the sqlite3 shell on the same file, export, hand-off.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TempRegistry.h"
#include "core/AppSettings.h"
#include "core/CommandLineInfo.h"
#include "core/HandOff.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"

namespace tv {
namespace {

struct ShellRun {
  int status;
  std::string out;
};

// Runs a shell command line, returning its exit status and standard output.
ShellRun Shell(const std::string& command) {
  ShellRun r{-1, ""};
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Tvreg(const std::string& args) { return std::string("'") + TVREG_EXE + "' " + args; }

class TvregTest : public test::TempRegistry {};

TEST_F(TvregTest, AddThenQueryThenSqliteShellSeeTheSameValue) {
  ShellRun add = Shell(Tvreg("add 'HKCU\\Software\\TAVORA\\TVEdit32\\Settings' /v SplitSize /t REG_DWORD /d 250 /f"));
  ASSERT_EQ(add.status, 0) << add.out;
  add = Shell(Tvreg("add 'HKEY_CURRENT_USER\\Software\\TAVORA\\TVEdit32\\Settings' /v Folder /t REG_SZ /d '/data/reports'"));
  ASSERT_EQ(add.status, 0);

  ShellRun q = Shell(Tvreg("query 'HKCU\\software\\tavora\\tvedit32\\settings' /v splitsize"));
  EXPECT_EQ(q.status, 0);
  EXPECT_NE(q.out.find("SplitSize    REG_DWORD    0xfa"), std::string::npos) << q.out;
  q = Shell(Tvreg("query 'HKCU\\Software\\TAVORA\\TVEdit32\\Settings'"));
  EXPECT_NE(q.out.find("Folder    REG_SZ    /data/reports"), std::string::npos) << q.out;

  uint32_t v = 0;
  EXPECT_EQ(CRegistryStore::Instance().ReadDword(nullptr, HKEY_CURRENT_USER, kSettingsKey, "SplitSize", &v), 0);
  EXPECT_EQ(v, 250u);

  ShellRun sql = Shell("sqlite3 '" + UserDb() +
                  "' \"SELECT type, value FROM registry WHERE path = 'Software\\TAVORA\\TVEdit32\\Settings' "
                  "AND name IN ('SplitSize', 'Folder') ORDER BY name\"");
  ASSERT_EQ(sql.status, 0);
  EXPECT_EQ(sql.out, "REG_SZ|/data/reports\nREG_DWORD|250\n");
}

// Exit statuses: 0 success, 1 failure, 2 usage error, 3 nothing by that name.
TEST_F(TvregTest, ExitStatusesAndTheGnuOptionForms) {
  EXPECT_EQ(Shell(Tvreg("--help")).status, 0);
  const ShellRun version = Shell(Tvreg("--version"));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tvreg 40.0\n");
  EXPECT_EQ(Shell(Tvreg("query 'HKCU\\Software\\Absent' 2>/dev/null")).status, 3);
  EXPECT_EQ(Shell(Tvreg("query 'HKXX\\Software' 2>/dev/null")).status, 2);
  EXPECT_EQ(Shell(Tvreg("add 'HKCU\\S' /v D /t REG_DWORD /d nope 2>/dev/null")).status, 2);
  EXPECT_EQ(Shell(Tvreg("add 'HKCU\\S' --value=D --type REG_DWORD --data=1 --force=yes 2>/dev/null")).status, 2);
  EXPECT_EQ(Shell(Tvreg("frobnicate 2>/dev/null")).status, 2);
  EXPECT_EQ(Shell(Tvreg("2>/dev/null")).status, 2);
  // Existing value, no /f and no terminal to ask: refused, value kept.
  ASSERT_EQ(Shell(Tvreg("add 'HKCU\\S' --value=D --type REG_DWORD --data=1")).status, 0);
  EXPECT_EQ(Shell(Tvreg("add 'HKCU\\S' /v D /t REG_DWORD /d 2 </dev/null 2>/dev/null")).status, 1);
  ASSERT_EQ(Shell(Tvreg("add 'HKCU\\S' --value D --type=REG_DWORD --data 3 --force")).status, 0);
  const ShellRun q = Shell(Tvreg("query 'HKCU\\S' --value=d"));
  EXPECT_EQ(q.status, 0);
  EXPECT_NE(q.out.find("0x3"), std::string::npos) << q.out;
  EXPECT_EQ(Shell(Tvreg("delete 'HKCU\\S' /v D /f")).status, 0);
  EXPECT_EQ(Shell(Tvreg("delete 'HKCU\\S' --value=D --force 2>/dev/null")).status, 3);
  ASSERT_EQ(Shell(Tvreg("add 'HKCU\\S' --value=F --data=/data/reports --force")).status, 0);
  char folder[32] = {};
  ASSERT_EQ(CRegistryStore::Instance().ReadString(nullptr, HKEY_CURRENT_USER, "S", "F", folder, sizeof folder), 0);
  EXPECT_STREQ(folder, "/data/reports");
}

TEST_F(TvregTest, DwordDataIsDecimalOrHexNeverOctal) {
  const struct {
    const char* data;
    int status;
    uint32_t value;
  } kCases[] = {
      {"010", 0, 10},         {"08", 0, 8},           {"0x10", 0, 16},   {"0X1f", 0, 31},
      {"4294967295", 0, 0xffffffffu}, {"4294967296", 2, 0}, {"-1", 2, 0}, {"0x", 2, 0},
      {"' 5'", 2, 0},         {"+5", 2, 0},           {"1e3", 2, 0},
  };
  for (const auto& c : kCases) {
    Shell(Tvreg("delete 'HKCU\\S' /v D /f 2>/dev/null"));
    EXPECT_EQ(Shell(Tvreg(std::string("add 'HKCU\\S' /v D /t REG_DWORD /d ") + c.data + " /f 2>/dev/null")).status,
              c.status)
        << c.data;
    if (c.status != 0) continue;
    uint32_t v = 0;
    EXPECT_EQ(CRegistryStore::Instance().ReadDword(nullptr, HKEY_CURRENT_USER, "S", "D", &v), 0);
    EXPECT_EQ(v, c.value) << c.data;
  }
}

// A failed write (here: the file size limit, as a full disk would) leaves the
// previous export whole and no temporary file behind.
TEST_F(TvregTest, FailedExportLeavesThePreviousFileUntouched) {
  ASSERT_EQ(Shell(Tvreg("add 'HKCU\\Software\\T' /v Big /t REG_BINARY /d " + std::string(6000, 'a') + " /f")).status, 0);
  const std::string file = dir_ + "/out.reg";
  std::ofstream(file) << "previous export\n";
  ShellRun r = Shell("ulimit -f 4; trap '' XFSZ; " + Tvreg("export 'HKCU\\Software\\T' '" + file + "' /y 2>&1"));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write"), std::string::npos) << r.out;
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_EQ(text.str(), "previous export\n");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) entries += e.path().filename() != "user.db";
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
  // Without the limit the export replaces it.
  ASSERT_EQ(Shell(Tvreg("export 'HKCU\\Software\\T' '" + file + "' /y --utf8")).status, 0);
  std::stringstream again;
  again << std::ifstream(file).rdbuf();
  EXPECT_EQ(again.str().rfind("Windows Registry Editor Version 5.00", 0), 0u);
}

// A link named as the file stays a link and its file gets the export; a target
// that is no regular file (here standard output) is written as it is.
TEST_F(TvregTest, ExportThroughALinkOrToANonRegularFile) {
  ASSERT_EQ(Shell(Tvreg("add 'HKCU\\Software\\T' /v V /d x")).status, 0);
  const std::string real = dir_ + "/real.reg", link = dir_ + "/link.reg";
  std::ofstream(real) << "old\n";
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(Shell(Tvreg("export 'HKCU\\Software\\T' '" + link + "' /y --utf8")).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::stringstream text;
  text << std::ifstream(real).rdbuf();
  EXPECT_EQ(text.str().rfind("Windows Registry Editor Version 5.00", 0), 0u) << text.str();

  ShellRun out = Shell(Tvreg("export 'HKCU\\Software\\T' /dev/stdout /y --utf8"));
  EXPECT_EQ(out.status, 0);
  EXPECT_NE(out.out.find("\"V\"=\"x\""), std::string::npos) << out.out;
}

TEST_F(TvregTest, ExportWritesRegFileVersion5) {
  ASSERT_EQ(Shell(Tvreg("add 'HKCU\\Software\\T' /v Name /d 'a \"q\" \\ b'")).status, 0);
  ASSERT_EQ(Shell(Tvreg("add 'HKCU\\Software\\T' /ve /t REG_DWORD /d 0x1f")).status, 0);
  ASSERT_EQ(Shell(Tvreg("add 'HKCU\\Software\\T\\Sub' /v Bin /t REG_BINARY /d 0102ff")).status, 0);
  std::string file = dir_ + "/out.reg";
  ASSERT_EQ(Shell(Tvreg("export 'HKCU\\Software\\T' '" + file + "' --utf8")).status, 0);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_EQ(text.str(),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\T]\n"
            "@=dword:0000001f\n"
            "\"Name\"=\"a \\\"q\\\" \\\\ b\"\n\n"
            "[HKEY_CURRENT_USER\\Software\\T\\Sub]\n"
            "\"Bin\"=hex:01,02,ff\n\n");

  // The default form is what Windows writes: UTF-16LE with a byte order mark, CR LF.
  ASSERT_EQ(Shell(Tvreg("export 'HKCU\\Software\\T' '" + file + "' /y")).status, 0);
  std::stringstream wide;
  wide << std::ifstream(file, std::ios::binary).rdbuf();
  std::string w = wide.str();
  ASSERT_GE(w.size(), 6u);
  EXPECT_EQ(w.substr(0, 6), std::string("\xff\xfeW\0i\0", 6));
  EXPECT_NE(w.find(std::string("0\0\r\0\n\0", 6)), std::string::npos);
  // An existing file is not replaced without /y.
  EXPECT_EQ(Shell(Tvreg("export 'HKCU\\Software\\T' '" + file + "' </dev/null 2>/dev/null")).status, 1);
}

TEST_F(TvregTest, HandOffWritesTheWholeBlockAndWaitsForTheViewer) {
  ASSERT_EQ(Shell("cd /tmp && " + Tvreg("handoff rel/report.prp --printer P --driver D --port LPT1")).status, 0);
  auto& reg = CRegistryStore::Instance();
  std::vector<RegValue> values;
  ASSERT_EQ(reg.EnumValues(nullptr, HKEY_CURRENT_USER, kHandOffKey, &values), 0);
  EXPECT_EQ(values.size(), 9u);
  char id[kHandOffStringBuffer];
  reg.ReadString(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffRequestId, id, sizeof id);
  EXPECT_NE(std::string(id), "");
  char buf[kHandOffStringBuffer];
  reg.ReadString(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffFileName, buf, sizeof buf);
  EXPECT_STREQ(buf, "/tmp/rel/report.prp");
  reg.ReadString(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffPortName, buf, sizeof buf);
  EXPECT_STREQ(buf, "LPT1");
  uint32_t processed = 9;
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffCommandProcessed, &processed), 0);
  EXPECT_EQ(processed, 0u);

  // Nobody takes the pending request: --wait gives up with 1.
  EXPECT_EQ(Shell(Tvreg("handoff /x/b.prp --wait 0.3 2>/dev/null")).status, 1);

  // The viewer's take, on its own thread; --wait then succeeds.
  reg.WriteDword(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffCommandProcessed, 1);
  std::thread viewer([&] {
    CAppSettings settings;
    CTVEdit32CommandLineInfo record(settings);
    std::string refusal;
    for (int i = 0; i < 100; ++i) {
      if (TakeHandOffRequest(true, record, &refusal) == HandOffOutcome::kTaken) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  ShellRun r = Shell(Tvreg("handoff /x/c.prp --wait 20"));
  viewer.join();
  EXPECT_EQ(r.status, 0) << r.out;
  reg.ReadString(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffFileName, buf, sizeof buf);
  EXPECT_STREQ(buf, "/x/c.prp");

  // A path the viewer would have to cut is refused.
  ShellRun tooLong = Shell(Tvreg("handoff /" + std::string(400, 'p') + " 2>&1"));
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_NE(tooLong.out.find("longer than"), std::string::npos) << tooLong.out;
}

// The viewer runs elsewhere and takes the path as it stands: the writer hands
// over the absolute path, in the bytes it was given, whatever the path looks like.
TEST_F(TvregTest, HandOffPathsAreAbsoluteWhateverTheirForm) {
  const struct {
    const char* args;
    std::string stored;
  } cases[] = {
      {"/r.prp", "/r.prp"},                        // at the root, not an option
      {"-- -x.srp", "/tmp/-x.srp"},                // -- ends the options
      {"./rel/../a.srp", "/tmp/a.srp"},            // the form the viewer compares
      {"\"$(printf 'lat\\351in.srp')\"", "/tmp/lat\xe9in.srp"},  // not UTF-8
  };
  auto& reg = CRegistryStore::Instance();
  for (const auto& c : cases) {
    ShellRun r = Shell("cd /tmp && " + Tvreg(std::string("handoff ") + c.args + " 2>&1"));
    EXPECT_NE(r.status, -1) << c.args;
    char buf[kHandOffStringBuffer] = {};
    reg.ReadString(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffFileName, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), c.stored) << c.args << ": " << r.out;
  }
}

}  // namespace
}  // namespace tv
