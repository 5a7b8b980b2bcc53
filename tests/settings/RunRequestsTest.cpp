// The life of -R and -L: one run, however it ends, while a value that another
// program wrote on purpose is kept.
#include "core/RunRequests.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempRegistry.h"
#include "core/AppSettings.h"
#include "core/CommandLineInfo.h"
#include "core/RegistryKeys.h"

namespace tv {
namespace {

class RunRequestsTest : public test::TempRegistry {
 protected:
  CRegistryStore& reg = CRegistryStore::Instance();
  uint32_t Stored(RunRequest r) {
    uint32_t v = 0;
    reg.ReadDword(nullptr, HKEY_CURRENT_USER, RunRequestKey(r), RunRequestValue(r), &v);
    return v;
  }
  uint32_t Seen(RunRequest r) {
    uint32_t v = 7;
    ReadRunRequest(r, &v);
    return v;
  }
  bool Tagged(RunRequest r) {
    RegValue v;
    return reg.ReadValue(nullptr, HKEY_CURRENT_USER, RunRequestKey(r), RunRequestOwnerValue(r), &v) ==
           ERROR_SUCCESS;
  }
  // A viewer run that walks `params` and is then killed: nothing of its own
  // end runs.
  void KilledRun(std::vector<std::string> params) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CAppSettings settings;
      CTVEdit32CommandLineInfo info(settings);
      ParseCommandLine(info, params);
      ::raise(SIGKILL);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
};

TEST_F(RunRequestsTest, NormalEndResetsBothRequests) {
  {
    CAppSettings settings;
    CTVEdit32CommandLineInfo info(settings);
    ParseCommandLine(info, {"r.prp", "-R", "-L"});
    EXPECT_EQ(Seen(RunRequest::kReadOnly), 1u);
    EXPECT_EQ(Seen(RunRequest::kLandscape), 2u);
  }
  for (RunRequest r : {RunRequest::kReadOnly, RunRequest::kLandscape}) {
    EXPECT_EQ(Stored(r), 0u);
    EXPECT_FALSE(Tagged(r));
  }
}

TEST_F(RunRequestsTest, KilledRunLeavesNothingForLaterRuns) {
  KilledRun({"-R", "-L", "r.prp"});
  // Documents of an instance that was already running no longer follow them...
  EXPECT_EQ(Stored(RunRequest::kReadOnly), 1u);
  EXPECT_EQ(Seen(RunRequest::kReadOnly), 0u);
  EXPECT_EQ(Seen(RunRequest::kLandscape), 0u);
  // ...and the next start-up resets them in the store.
  CAppSettings next;
  for (RunRequest r : {RunRequest::kReadOnly, RunRequest::kLandscape}) {
    EXPECT_EQ(Stored(r), 0u);
    EXPECT_FALSE(Tagged(r));
  }
}

TEST_F(RunRequestsTest, ValuesWrittenOnPurposeByAnotherProgramAreKept) {
  // A writer sets both before handing a report over: no tag.
  reg.WriteDword(nullptr, HKEY_CURRENT_USER, kSettingsKey, "ParamDocOpenReadOnly", 1);
  reg.WriteDword(nullptr, HKEY_CURRENT_USER, kPageSetupKey, "ParamDocOrientation", 2);
  {
    CAppSettings viewer;  // start-up leaves them alone
    EXPECT_EQ(Seen(RunRequest::kReadOnly), 1u);
    EXPECT_EQ(Seen(RunRequest::kLandscape), 2u);
  }
  // The viewer's end resets the read-only request as it always did; the
  // orientation is nobody's to reset.
  EXPECT_EQ(Stored(RunRequest::kReadOnly), 0u);
  EXPECT_EQ(Stored(RunRequest::kLandscape), 2u);
}

TEST_F(RunRequestsTest, RequestOfAnotherRunningInstanceOutlivesThisRun) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    SetRunRequest(RunRequest::kReadOnly);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  {
    CAppSettings viewer;
    EXPECT_EQ(Seen(RunRequest::kReadOnly), 1u);
  }
  EXPECT_EQ(Stored(RunRequest::kReadOnly), 1u);
  EXPECT_TRUE(Tagged(RunRequest::kReadOnly));
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  EXPECT_EQ(Seen(RunRequest::kReadOnly), 0u);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(RunRequestsTest, ProcessTagsTellTheSameProcessFromAReusedNumber) {
  const std::string self = ProcessTag(getpid());
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(ProcessTagAlive(self));
  // Same number, another start time: a different process.
  std::string other = self;
  other.replace(other.find(' ') + 1, 1, "x");
  EXPECT_FALSE(ProcessTagAlive(other));
  EXPECT_FALSE(ProcessTagAlive(""));
  EXPECT_FALSE(ProcessTagAlive("garbage"));
}

// A viewer killed while its parent (the suite that started it) has not yet
// collected its status is a zombie: it has ended, and so has its request.
TEST_F(RunRequestsTest, ProcessThatEndedButWasNotYetWaitedForIsGone) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte = 0;
    (void)!read(ready[0], &byte, 1);
    _exit(0);
  }
  const std::string tag = ProcessTag(child);
  ASSERT_FALSE(tag.empty());
  EXPECT_TRUE(ProcessTagAlive(tag));
  ASSERT_EQ(write(ready[1], "x", 1), 1);
  siginfo_t info{};
  // Until it has ended, without collecting it.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(ProcessTagAlive(tag));
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace tv
