// The hand-off between real processes: a running TVEdit32 (offscreen) and
// `tvreg handoff`, sharing a registry folder of their own. Whether a report
// opened is read from the recent-file list, which the program writes the
// moment a document opens.
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class HandOffRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(TV_APP_EXE) || !fs::exists(TV_TVREG_EXE)) GTEST_SKIP() << "program not built";
    std::string pattern = (fs::temp_directory_path() / "tvhandoff-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "registry");
    setenv("TVEDIT32_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    setenv("XDG_STATE_HOME", dir_.c_str(), 1);
    for (const char* name : {"first.srp", "second.srp"}) {
      std::ofstream out(dir_ / name, std::ios::binary);
      out << "\f " << name << "  SCAN REPORT                       PAGE 1\r\n";
      for (int i = 0; i < 40; ++i) out << "   LINE " << i << " OF " << name << "\r\n";
    }
  }
  void TearDown() override {
    if (app_ > 0) {
      kill(app_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 50 && waitpid(app_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(app_, SIGKILL);
      waitpid(app_, &status, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    unsetenv("TVEDIT32_REGISTRY_DIR");
  }

  // Starts the program in the test folder (the reports named relative to it).
  void StartApp(const std::vector<std::string>& params) {
    app_ = fork();
    ASSERT_GE(app_, 0);
    if (app_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      std::vector<char*> argv;
      std::string exe = TV_APP_EXE;
      argv.push_back(exe.data());
      std::vector<std::string> copy = params;
      for (auto& p : copy) argv.push_back(p.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
  }

  int RunTvreg(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> argv;
      std::string exe = TV_TVREG_EXE;
      argv.push_back(exe.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The most recently opened report, from the recent-file list.
  static std::string LastOpened() {
    char buffer[600] = {};
    const std::string key = std::string(tv::kProfileKey) + "\\Recent File List";
    tv::CRegistryStore::Instance().ReadString(nullptr, tv::HKEY_CURRENT_USER, key.c_str(), "File1",
                                              buffer, sizeof buffer);
    return buffer;
  }

  static bool WaitFor(const std::string& name, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      if (LastOpened().find(name) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static uint32_t CommandProcessed() {
    uint32_t v = 12345;
    tv::CRegistryStore::Instance().ReadDword(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                                             tv::kHandOffCommandProcessed, &v);
    return v;
  }

  bool AppRunning() { return app_ > 0 && waitpid(app_, nullptr, WNOHANG) == 0; }

  fs::path dir_;
  pid_t app_ = -1;
};

TEST_F(HandOffRoundTrip, SecondReportOpensInTheRunningInstance) {
  StartApp({"first.srp"});
  ASSERT_TRUE(WaitFor("first.srp", 20)) << "the program did not open its own report";

  const auto handedOver = Clock::now();
  ASSERT_EQ(RunTvreg({"handoff", (dir_ / "second.srp").string(), "--wait", "10"}), 0);
  ASSERT_TRUE(WaitFor("second.srp", 8)) << "the handed-over report did not open";
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - handedOver).count();
  std::printf("handed-over report opened after %lld ms (timer period 3000 ms)\n",
              static_cast<long long>(ms));
  EXPECT_LT(ms, 3000 + 1500);  // one timer period, and some room for a busy machine
  EXPECT_EQ(CommandProcessed(), 1u);
  EXPECT_TRUE(AppRunning());
}

// However the instance was started (no report, or its own option last), a
// handed-over report opens, and tvreg says so only once it was taken.
TEST_F(HandOffRoundTrip, InstanceStartedWithoutAReportOpensHandedOverReports) {
  StartApp({"first.srp", "-R"});
  ASSERT_EQ(RunTvreg({"handoff", (dir_ / "second.srp").string(), "--wait", "15"}), 0);
  EXPECT_TRUE(WaitFor("second.srp", 5)) << "the handed-over report did not open";
  EXPECT_EQ(CommandProcessed(), 1u);
  EXPECT_TRUE(AppRunning());
}

// Writers handing over at the same time: each exits 0 and each report opens.
TEST_F(HandOffRoundTrip, ParallelWritersAllGetTheirReportOpened) {
  StartApp({});
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    names.push_back("p" + std::to_string(i) + ".srp");
    std::ofstream(dir_ / names.back(), std::ios::binary) << "\f " << names.back() << " REPORT\r\n";
  }
  std::vector<pid_t> writers;
  for (const auto& n : names) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string exe = TV_TVREG_EXE, cmd = "handoff", path = (dir_ / n).string(), w = "--wait", s = "20";
      char* argv[] = {exe.data(), cmd.data(), path.data(), w.data(), s.data(), nullptr};
      execv(exe.c_str(), argv);
      _exit(127);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Each report is in the recent-file list once it opened. Taken is not yet
  // opened: the open of the last request taken follows its tick.
  auto recentList = [] {
    std::string recent;
    for (const char* entry : {"File1", "File2", "File3"}) {
      char buffer[600] = {};
      const std::string key = std::string(tv::kProfileKey) + "\\Recent File List";
      tv::CRegistryStore::Instance().ReadString(nullptr, tv::HKEY_CURRENT_USER, key.c_str(), entry, buffer,
                                                sizeof buffer);
      recent += std::string(buffer) + "\n";
    }
    return recent;
  };
  auto allOpened = [&](const std::string& recent) {
    for (const auto& n : names)
      if (recent.find(n) == std::string::npos) return false;
    return true;
  };
  std::string recent = recentList();
  for (const auto deadline = Clock::now() + std::chrono::seconds(10); !allOpened(recent) && Clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    recent = recentList();
  }
  for (const auto& n : names) EXPECT_NE(recent.find(n), std::string::npos) << n << " not opened:\n" << recent;
  EXPECT_TRUE(AppRunning());
}

}  // namespace
