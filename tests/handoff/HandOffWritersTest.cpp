// Many `tvreg handoff` processes against one or two instances taking requests
// (the take of the running viewer, each in its own process): every report is
// opened exactly once, and every writer's exit status says whether its own
// request was taken.
#include "core/AppSettings.h"
#include "core/CommandLineInfo.h"
#include "core/HandOff.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "TempRegistry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using tv::HandOffOutcome;

class HandOffWriters : public tv::test::TempRegistry {
 protected:
  void TearDown() override {
    for (pid_t v : viewers_) {
      kill(v, SIGKILL);
      waitpid(v, nullptr, 0);
    }
    TempRegistry::TearDown();
  }

  std::string TakenLog() const { return dir_ + "/taken.log"; }

  // An instance that polls every 20 ms (the viewer's timer, sped up) and logs
  // each report it would open; it stops after `limit` requests.
  void StartViewer(int limit) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      tv::CAppSettings settings;
      tv::CTVEdit32CommandLineInfo record(settings);
      for (int taken = 0; taken < limit;) {
        std::string refusal;
        if (tv::TakeHandOffRequest(true, record, &refusal) == HandOffOutcome::kTaken) {
          const std::string line = record.m_strFileName + "\n";
          int fd = open(TakenLog().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
          if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(2);
          close(fd);
          ++taken;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      _exit(0);
    }
    viewers_.push_back(pid);
  }

  static pid_t StartTvreg(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      std::vector<std::string> copy = args;
      std::vector<char*> argv = {const_cast<char*>(TVREG_EXE)};
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(TVREG_EXE, argv.data());
      _exit(127);
    }
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // How often each report was taken.
  std::map<std::string, int> Taken() const {
    std::map<std::string, int> counts;
    std::ifstream in(TakenLog());
    for (std::string line; std::getline(in, line);) ++counts[line];
    return counts;
  }

  uint32_t CommandProcessed() {
    uint32_t v = 12345;
    tv::CRegistryStore::Instance().ReadDword(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                                             tv::kHandOffCommandProcessed, &v);
    return v;
  }

  std::vector<pid_t> viewers_;
};

TEST_F(HandOffWriters, EveryReportOpensOnceAndEveryExitStatusTellsTheTruth) {
  const struct {
    int writers, viewers, limitPerViewer;
    const char* wait;
  } kCases[] = {
      {12, 1, 1000, "30"},  // one instance, all taken
      {12, 2, 1000, "30"},  // two instances on one store, all taken once
      {8, 2, 2, "4"},       // the instances stop after four: the rest must fail
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.writers) + " writers, " + std::to_string(c.viewers) + " viewers");
    std::remove(TakenLog().c_str());
    for (int v = 0; v < c.viewers; ++v) StartViewer(c.limitPerViewer);
    std::vector<std::pair<std::string, pid_t>> writers;
    for (int w = 0; w < c.writers; ++w) {
      const std::string path = "/r/h" + std::to_string(w) + ".srp";
      writers.push_back({path, StartTvreg({"handoff", path, "--wait", c.wait})});
    }
    std::map<std::string, int> status;
    for (auto& [path, pid] : writers) status[path] = Wait(pid);
    for (pid_t v : viewers_) {
      kill(v, SIGKILL);
      waitpid(v, nullptr, 0);
    }
    viewers_.clear();

    const std::map<std::string, int> taken = Taken();
    int takenCount = 0;
    for (auto& [path, code] : status) {
      const int times = taken.count(path) ? taken.at(path) : 0;
      EXPECT_LE(times, 1) << path << " opened more than once";
      EXPECT_EQ(code == 0, times == 1) << path << ": exit " << code << ", taken " << times << " times";
      takenCount += times;
    }
    EXPECT_EQ(taken.size(), static_cast<size_t>(takenCount)) << "a report no writer asked for";
    const int expected = std::min(c.writers, c.viewers * c.limitPerViewer);
    EXPECT_EQ(takenCount, expected);
    // Nothing is left waiting for an instance started later.
    EXPECT_NE(CommandProcessed(), 0u);
  }
}

// A writer that gives up withdraws its request, so that a viewer started later
// does not open it out of the blue; --keep leaves it waiting on purpose.
TEST_F(HandOffWriters, TimedOutRequestIsWithdrawnUnlessKept) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  std::string refusal;

  EXPECT_EQ(Wait(StartTvreg({"handoff", "/r/late.srp", "--wait", "0.3"})), 1);
  EXPECT_EQ(CommandProcessed(), tv::kHandOffWithdrawn);
  EXPECT_EQ(tv::TakeHandOffRequest(true, record, &refusal), HandOffOutcome::kNoRequest);

  EXPECT_EQ(Wait(StartTvreg({"handoff", "/r/kept.srp", "--wait", "0.3", "--keep"})), 1);
  EXPECT_EQ(CommandProcessed(), 0u);
  ASSERT_EQ(tv::TakeHandOffRequest(true, record, &refusal), HandOffOutcome::kTaken);
  EXPECT_EQ(record.m_strFileName, "/r/kept.srp");
}

// A writer that follows the old rules (no RequestId) and replaces a waiting
// request: the replaced writer must not go on waiting for a success it cannot get.
TEST_F(HandOffWriters, WriterWhoseRequestWasReplacedFails) {
  const pid_t writer = StartTvreg({"handoff", "/r/mine.srp", "--wait", "20"});
  auto& store = tv::CRegistryStore::Instance();
  char path[400] = {};
  for (int i = 0; i < 200 && std::string(path) != "/r/mine.srp"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    store.ReadString(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, tv::kHandOffFileName, path, sizeof path);
  }
  ASSERT_STREQ(path, "/r/mine.srp");
  using tv::RegValue;
  ASSERT_EQ(store.WriteValues(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                              {RegValue::String(tv::kHandOffFileName, "/r/other.srp"),
                               RegValue::Dword(tv::kHandOffCommandProcessed, 0)}),
            0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Wait(writer), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "it waited out its time";
  EXPECT_EQ(CommandProcessed(), 0u) << "the other writer's request was withdrawn";
}

}  // namespace

// A writer that gives up says why: a viewer that runs but has not come to
// its request (its queue is long) is told from no viewer at all, whose
// process may also have ended without a word.
TEST_F(HandOffWriters, AWriterThatGivesUpTellsABusyViewerFromNone) {
  auto giveUp = [&](const std::string& path, const char* wait) {
    const std::string err = dir_ + "/err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 2);
      execl(TVREG_EXE, TVREG_EXE, "handoff", path.c_str(), "--wait", wait, static_cast<char*>(nullptr));
      _exit(127);
    }
    EXPECT_EQ(Wait(pid), 1) << path;
    std::ifstream in(err);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string none = "is it running?";
  EXPECT_NE(giveUp("/r/nobody.srp", "0.3").find(none), std::string::npos);

  // A viewer that is named in the block but takes nothing for now.
  const pid_t viewer = fork();
  ASSERT_GE(viewer, 0);
  if (viewer == 0) {
    if (!tv::RegisterHandOffViewer(true)) _exit(1);
    pause();
    _exit(0);
  }
  viewers_.push_back(viewer);
  std::vector<tv::RegValue> block;
  for (int i = 0; i < 200 && !tv::HandOffViewerAlive(block); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    block.clear();
    tv::CRegistryStore::Instance().EnumValues(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, &block);
  }
  ASSERT_TRUE(tv::HandOffViewerAlive(block));
  const std::string busy = giveUp("/r/busy.srp", "0.3");
  EXPECT_NE(busy.find("not taken within 0.3 s (the viewer has 1 requests queued)"), std::string::npos) << busy;
  EXPECT_EQ(busy.find(none), std::string::npos) << busy;

  // Queued behind a request that waits: that one and this writer.
  ASSERT_EQ(Wait(StartTvreg({"handoff", "/r/first.srp"})), 0);
  const std::string queued = giveUp("/r/second.srp", "0.3");
  EXPECT_NE(queued.find("not taken within 0.3 s (the viewer has 2 requests queued), so it was not written"),
            std::string::npos)
      << queued;
  block.clear();
  tv::CRegistryStore::Instance().EnumValues(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, &block);
  EXPECT_EQ(tv::HandOffRequestsQueued(block), 1) << "the writer that gave up left the queue";

  // The viewer ended without taking its name out.
  kill(viewer, SIGKILL);
  waitpid(viewer, nullptr, 0);
  viewers_.clear();
  tv::CRegistryStore::Instance().WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                                            tv::kHandOffCommandProcessed, tv::kHandOffTaken);
  EXPECT_NE(giveUp("/r/gone.srp", "0.3").find(none), std::string::npos);
}
