// The debug log: line format, append across runs, location rules.
#include "core/DebugLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace tv {
namespace {

// Each test gets its own folder from mkdtemp and points the log there with SetLogFolder; TearDown
// clears that setting before deleting the folder.
class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so afterwards tmpl holds the path of the
    // folder it created.
    char tmpl[] = "/tmp/tvlog-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetLogFolder(dir_);
  }
  void TearDown() override {
    SetLogFolder("");
    std::filesystem::remove_all(dir_);
  }
  // Reads the whole file in binary; when the file is missing, nothing is inserted and the result
  // is an empty string.
  std::string Read(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  }
  std::string dir_;
};

// A line is a fourteen-digit stamp from year to second, two blanks, the message and a newline. A
// 300-character message keeps only its first 254 characters.
TEST_F(DebugLogTest, LineIsTimestampTwoBlanksMessage) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from zero, so the 1 set below appears as 02 in the stamp.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 5;
  EXPECT_EQ(FormatLogLine(t, "Debug logging enabled."), "20240203090705  Debug logging enabled.\n");
  std::string line = FormatLogLine(t, std::string(300, 'm').c_str());
  EXPECT_EQ(line, "20240203090705  " + std::string(254, 'm') + "\n");
}

// A call with logging off, or with a null message, must not even create the log file.
TEST_F(DebugLogTest, DisabledOrNullWritesNothing) {
  WriteLog(false, "x");
  WriteLog(true, nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/TVEdit32.log"));
}

// Two calls append two lines to the same file; the regex accepts any 14 digits for each stamp.
TEST_F(DebugLogTest, RunsAppendTheirLines) {
  WriteLog(true, "(PrintREDoc) 1000 Before PrintDlg");
  WriteLog(true, "(PrintREDoc) 1120 Before StartDoc");
  std::string text = Read(dir_ + "/TVEdit32.log");
  std::regex want(
      "[0-9]{14}  \\(PrintREDoc\\) 1000 Before PrintDlg\n"
      "[0-9]{14}  \\(PrintREDoc\\) 1120 Before StartDoc\n");
  EXPECT_TRUE(std::regex_match(text, want)) << text;
}

// When the set folder cannot be written, the line goes to TVEdit32/TVEdit32.log under
// XDG_STATE_HOME. The variable is unset right after the write, so later tests do not see it.
TEST_F(DebugLogTest, UnwritableFolderFallsBackToStateHome) {
  SetLogFolder(dir_ + "/no/such/folder");
  setenv("XDG_STATE_HOME", (dir_ + "/state").c_str(), 1);
  WriteLog(true, "moved");
  unsetenv("XDG_STATE_HOME");
  EXPECT_NE(Read(dir_ + "/state/TVEdit32/TVEdit32.log").find("  moved\n"), std::string::npos);
}

// Executables named TVEdit32 or TVEdit32-debug have their last path component replaced by the log
// name; a folder name that matches does not matter.
TEST_F(DebugLogTest, PathNextToTheExecutable) {
  struct {
    const char* exe;
    const char* log;
  } cases[] = {
      {"/opt/tv/TVEdit32", "/opt/tv/TVEdit32.log"},
      {"/opt/TVEdit32/bin/TVEdit32", "/opt/TVEdit32/bin/TVEdit32.log"},
      {"/opt/tv/TVEdit32-debug", "/opt/tv/TVEdit32.log"},
      // Another case is another name: the log name is appended to the whole path.
      {"/opt/tv/TVEDIT32", "/opt/tv/TVEDIT32TVEdit32.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogPathForExecutable(c.exe), c.log) << c.exe;
  SetLogFolder("");
  // With the folder cleared, PrimaryLogPath is worked out from the running test binary, whose name
  // ends in settings_test, so the log name is appended straight onto that name.
  EXPECT_NE(PrimaryLogPath().find("settings_testTVEdit32.log"), std::string::npos) << PrimaryLogPath();
}

// A program installed in a bin folder (~/.local/bin, /usr/bin) or in a folder
// without write permission logs in the per-user state folder instead.
TEST_F(DebugLogTest, ProgramFoldersAndReadOnlyFoldersLogInTheStateFolder) {
  // Only the folder named /opt gets the log beside the program. The bin, sbin and libexec folders,
  // and a folder without write permission, all get the state path instead.
  setenv("XDG_STATE_HOME", (dir_ + "/state").c_str(), 1);
  const std::string state = dir_ + "/state/TVEdit32/TVEdit32.log";
  for (const char* folder : {"/opt", "/bin", "/sbin", "/libexec", "/ro"}) mkdir((dir_ + folder).c_str(), 0755);
  // 0555 removes write permission from /ro while keeping it readable and searchable.
  chmod((dir_ + "/ro").c_str(), 0555);
  const struct {
    const char* folder;
    bool beside;
  } kCases[] = {{"/opt", true}, {"/bin", false}, {"/sbin", false}, {"/libexec", false}, {"/ro", false}};
  for (const auto& c : kCases)
    EXPECT_EQ(LogPathForRun(dir_ + c.folder + "/TVEdit32"), c.beside ? dir_ + c.folder + "/TVEdit32.log" : state)
        << c.folder;
  // Restores write permission on /ro before TearDown removes the tree.
  chmod((dir_ + "/ro").c_str(), 0755);
  unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace tv
