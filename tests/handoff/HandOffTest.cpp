// Taking a hand-off request: what the running instance reads, writes and ends
// up asking to process.
#include "core/AppSettings.h"
#include "core/CommandLineInfo.h"
#include "core/HandOff.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "StoreLocker.h"
#include "TempRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tv::CCommandLineInfo;
using tv::CRegistryStore;
using tv::test::TempRegistry;
using tv::HandOffOutcome;

class HandOff : public TempRegistry {
 protected:
  auto& Store() { return CRegistryStore::Instance(); }

  // What the suite (or `tvreg handoff`) writes: the values, then CommandProcessed = 0.
  void WriteRequest(const std::string& path, uint32_t showSplash = 1, uint32_t embedded = 0,
                    uint32_t automated = 0) {
    using tv::RegValue;
    ASSERT_EQ(Store().WriteValues(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                                  {RegValue::Dword("m_bShowSplash", showSplash),
                                   RegValue::Dword("m_bRunEmbedded", embedded),
                                   RegValue::Dword("m_bRunAutomated", automated),
                                   RegValue::String("m_strFileName", path),
                                   RegValue::String("m_strPrinterName", "printer"),
                                   RegValue::String("m_strDriverName", "driver"),
                                   RegValue::String("m_strPortName", "port"),
                                   RegValue::Dword("CommandProcessed", 0)}),
              0);
  }

  uint32_t Dword(const char* key, const char* name) {
    uint32_t v = 12345;
    Store().ReadDword(nullptr, tv::HKEY_CURRENT_USER, key, name, &v);
    return v;
  }
  uint32_t CommandProcessed() { return Dword(tv::kHandOffKey, "CommandProcessed"); }

  // One tick of the running instance.
  HandOffOutcome Poll(tv::CTVEdit32CommandLineInfo& record, bool ready = true) {
    return tv::PollHandOffRequest(
        ready, record,
        [&](tv::CTVEdit32CommandLineInfo& r) {
          processed.push_back({r.m_nShellCommand, r.m_strFileName});
          return true;
        },
        [&](const std::string& message) { refusals.push_back(message); });
  }

  std::string Text(const char* name) {
    char buffer[600] = {};
    Store().ReadString(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, name, buffer, sizeof buffer);
    return buffer;
  }

  struct Processed {
    CCommandLineInfo::ShellCommand action;
    std::string path;
  };
  std::vector<Processed> processed;
  std::vector<std::string> refusals;
};

TEST_F(HandOff, NothingWaitingTakesNothing) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  // No block at all: no request (the key is created as a side effect of the read).
  EXPECT_EQ(Poll(record), HandOffOutcome::kNoRequest);
  EXPECT_EQ(Store().KeyExists(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey), 0);
  // A request already taken, or withdrawn by its writer, stays so.
  for (uint32_t mark : {1u, 2u}) {
    WriteRequest("/r/b.srp");
    ASSERT_EQ(Store().WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, "CommandProcessed", mark), 0);
    EXPECT_EQ(Poll(record), HandOffOutcome::kNoRequest);
  }
  EXPECT_TRUE(processed.empty());
}

TEST_F(HandOff, NoMainWindowLeavesTheRequestWaiting) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  WriteRequest("/r/b.srp");
  EXPECT_EQ(Poll(record, /*ready=*/false), HandOffOutcome::kNotReady);
  EXPECT_EQ(CommandProcessed(), 0u);
  EXPECT_TRUE(record.m_strFileName.empty());
  // The first tick with a main window takes it.
  EXPECT_EQ(Poll(record), HandOffOutcome::kTaken);
  EXPECT_EQ(CommandProcessed(), 1u);
}

// Whatever the instance's own start-up line left in the record (a start
// without a report, an option after the report, the shell's exchange start),
// the request opens the report it names, and the instance's own options do not
// act again.
TEST_F(HandOff, RequestOpensItsOwnReportWhateverTheInstanceStartedWith) {
  for (CCommandLineInfo::ShellCommand before :
       {CCommandLineInfo::FileNothing, CCommandLineInfo::FileNew, CCommandLineInfo::FileDDE,
        CCommandLineInfo::FileOpen}) {
    processed.clear();
    tv::CAppSettings settings;
    settings.SetPendingTitle("Start-up title");
    settings.SetProductFilter(0);
    tv::CTVEdit32CommandLineInfo record(settings);
    record.m_nShellCommand = before;

    WriteRequest("/r/second.srp", 0, 1, 1);
    ASSERT_EQ(Poll(record), HandOffOutcome::kTaken) << before;
    EXPECT_EQ(CommandProcessed(), 1u);
    ASSERT_EQ(processed.size(), 1u);
    EXPECT_EQ(processed[0].action, CCommandLineInfo::FileOpen) << before;
    EXPECT_EQ(processed[0].path, "/r/second.srp");
    EXPECT_EQ(record.m_strPrinterName, "printer");
    EXPECT_EQ(record.m_strDriverName, "driver");
    EXPECT_EQ(record.m_strPortName, "port");
    EXPECT_EQ(record.m_bShowSplash, 0);
    EXPECT_EQ(record.m_bRunEmbedded, 1);
    EXPECT_EQ(record.m_bRunAutomated, 1);
    EXPECT_EQ(tv::HandOffFlagVariable(), 1u);  // the last flag read: m_bRunAutomated
    EXPECT_EQ(settings.GetProductFilter(), 0);
    EXPECT_EQ(settings.GetPendingTitle(), "Start-up title");
  }
}

// A text that does not fit the block's 320-byte buffer is never cut (the cut
// path could name another, existing report), and a request without a path
// opens nothing: both are refused with a message and marked taken, so that
// they are not met again on every tick.
TEST_F(HandOff, RefusesRequestsItCannotTakeWhole) {
  const std::string at319 = "/" + std::string(318, 'p');
  const struct {
    std::string path, printer;
    bool refused;
    const char* says;
  } kCases[] = {
      {at319, "printer", false, ""},
      {at319 + "q", "printer", true, "report path is longer than 319"},
      {"/r/b.srp", std::string(320, 'n'), true, "printer name is longer than 319"},
      {"/" + std::string(5000, 'p'), "printer", true, "report path is longer than 319"},
      {"", "printer", true, "names no report"},
  };
  for (const auto& c : kCases) {
    processed.clear();
    refusals.clear();
    tv::CAppSettings settings;
    tv::CTVEdit32CommandLineInfo record(settings);
    using tv::RegValue;
    ASSERT_EQ(Store().WriteValues(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
                                  {RegValue::String("m_strFileName", c.path),
                                   RegValue::String("m_strPrinterName", c.printer),
                                   RegValue::Dword("CommandProcessed", 0)}),
              0);
    const HandOffOutcome outcome = Poll(record);
    EXPECT_EQ(CommandProcessed(), 1u) << c.path.size();
    if (!c.refused) {
      EXPECT_EQ(outcome, HandOffOutcome::kTaken);
      ASSERT_EQ(processed.size(), 1u);
      EXPECT_EQ(processed[0].path, c.path);
      continue;
    }
    EXPECT_EQ(outcome, HandOffOutcome::kRefused) << c.path.size();
    EXPECT_TRUE(processed.empty());
    EXPECT_TRUE(record.m_strFileName.empty());
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find(c.says), std::string::npos) << refusals[0];
  }
}

TEST_F(HandOff, RecordsTheWritersRequestIdWhenTakingIt) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  auto request = [&](const char* id) {
    WriteRequest("/r/b.srp");
    if (id) {
      ASSERT_EQ(Store().WriteString(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, "RequestId", id), 0);
    }
    ASSERT_EQ(Poll(record), HandOffOutcome::kTaken);
  };
  request("w1");
  request(nullptr);  // a writer that names no request adds nothing
  request("w2");
  EXPECT_EQ(Text("TakenRequestIds"), "w2\nw1");
  tv::RegValue gone;
  EXPECT_EQ(Store().ReadValue(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, "RequestId", &gone),
            tv::ERROR_FILE_NOT_FOUND);
  // The list keeps the newest ids only.
  for (int i = 3; i <= 40; ++i) request(("w" + std::to_string(i)).c_str());
  const std::string list = Text("TakenRequestIds");
  EXPECT_EQ(list.substr(0, 8), "w40\nw39\n");
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), tv::kHandOffTakenIdsKept - 1);
}

TEST_F(HandOff, LockedStoreLeavesTheRequestForALaterTick) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  WriteRequest("/r/b.srp");
  {
    tv::test::StoreLocker lock(UserDb());
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(Poll(record), HandOffOutcome::kBusy);
    EXPECT_TRUE(processed.empty());
  }
  EXPECT_EQ(CommandProcessed(), 0u);
  EXPECT_EQ(Poll(record), HandOffOutcome::kTaken);
  ASSERT_EQ(processed.size(), 1u);
}

TEST_F(HandOff, RequestThatCannotBeMarkedTakenIsLeftAlone) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  WriteRequest("/r/second.srp");
  // The per-user store turns read-only: the request cannot be marked taken,
  // and processing it anyway would repeat it on every tick.
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(dir_))
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Poll(record), HandOffOutcome::kNotTaken);
  EXPECT_TRUE(processed.empty());
  EXPECT_EQ(CommandProcessed(), 0u);
}

}  // namespace
