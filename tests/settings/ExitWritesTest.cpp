// The store writes of a run's end with the store locked by another program:
// what the lock kept out is said once, kept beside the store and written by
// the next start-up; the one-run requests are left to their owner tag.
#include "core/ExitWrites.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "StoreLocker.h"
#include "TempRegistry.h"
#include "core/Profile.h"
#include "core/RegistryKeys.h"
#include "core/RunRequests.h"

namespace tv {
namespace {

class ExitWritesTest : public test::TempRegistry {
 protected:
  static bool Exists(const std::string& path) { return std::ifstream(path).good(); }
};

TEST_F(ExitWritesTest, WhatALockKeptOutIsSaidOnceAndWrittenByTheNextStart) {
  WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,1,2,3,4");
  WriteProfileString("Recent File List", "File2", "/r/old.srp");
  ASSERT_EQ(SetRunRequest(RunRequest::kReadOnly), ERROR_SUCCESS);
  std::string said;
  {
    test::StoreLocker lock(UserDb());
    ASSERT_TRUE(lock.held());
    ExitWrites exit(100);
    EXPECT_FALSE(WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,10,20,30,40"));
    EXPECT_FALSE(WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,50,60,70,80"));  // the last one counts
    EXPECT_FALSE(WriteProfileString("Recent File List", "File1", "/r/new.srp"));
    EXPECT_FALSE(WriteProfileString("Recent File List", "File2", nullptr));
    ResetOwnRunRequests();
    said = exit.Finish(true);
    EXPECT_EQ(exit.Finish(), "");  // once
  }
  EXPECT_NE(said.find("Settings\\WindowPos"), std::string::npos) << said;
  EXPECT_NE(said.find("Recent File List\\File1"), std::string::npos) << said;
  EXPECT_NE(said.find(KeptWritesFile()), std::string::npos) << said;
  EXPECT_NE(said.find("reset by the next start"), std::string::npos) << said;
  EXPECT_EQ(said.find("ParamDocOpenReadOnly"), std::string::npos) << said;
  const auto kept = ReadKeptWrites();
  ASSERT_EQ(kept.size(), 3u);  // WindowPos once, File1, File2's deletion; no run request
  // Nothing changed in the store meanwhile.
  EXPECT_EQ(GetProfileString("Settings", "WindowPos", ""), "0,1,-1,-1,-1,-1,1,2,3,4");

  EXPECT_EQ(WriteKeptWrites(), 3);
  EXPECT_EQ(GetProfileString("Settings", "WindowPos", ""), "0,1,-1,-1,-1,-1,50,60,70,80");
  EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), "/r/new.srp");
  EXPECT_EQ(GetProfileString("Recent File List", "File2", "none"), "none");
  EXPECT_FALSE(Exists(KeptWritesFile()));
}

TEST_F(ExitWritesTest, KeptWritesWaitWhileTheStoreStaysLockedAndAddUp) {
  {
    test::StoreLocker lock(UserDb());
    ExitWrites first(50);
    WriteProfileString("Settings", "WindowPos", "first");
    WriteProfileString("Recent File List", "File1", "/r/a.srp");
    first.Finish();
    ExitWrites second(50);
    WriteProfileString("Settings", "WindowPos", "second");
    second.Finish();
    StoreWaitLimit startUp(50);
    EXPECT_EQ(WriteKeptWrites(), 0);  // still locked: all of them stay
  }
  EXPECT_TRUE(Exists(KeptWritesFile()));
  EXPECT_EQ(WriteKeptWrites(), 2);
  EXPECT_EQ(GetProfileString("Settings", "WindowPos", ""), "second");
  EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), "/r/a.srp");
}

TEST_F(ExitWritesTest, AFreeStoreKeepsNothingAndSaysNothing) {
  ExitWrites exit(100);
  EXPECT_TRUE(WriteProfileString("Settings", "WindowPos", "free"));
  EXPECT_EQ(exit.Finish(), "");
  EXPECT_FALSE(Exists(KeptWritesFile()));
  // A damaged kept file is dropped, not written in.
  std::ofstream(KeptWritesFile()) << "TVEdit32 kept store writes 1\nS HKEY_CURRENT_USER zz 00 1 -\n";
  EXPECT_EQ(WriteKeptWrites(), 0);
  EXPECT_FALSE(Exists(KeptWritesFile()));
}

}  // namespace
}  // namespace tv
