// Taking a hand-off request: what the running instance reads, writes and ends
// up asking to process, by its own start-up command line.
#include "core/AppSettings.h"
#include "core/CommandLineInfo.h"
#include "core/HandOff.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "TempRegistry.h"

#include <gtest/gtest.h>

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

  // One tick of the running instance started with `ownParams`.
  HandOffOutcome Poll(tv::CTVEdit32CommandLineInfo& record, const std::vector<std::string>& ownParams,
                      bool ready = true) {
    return tv::PollHandOffRequest(
        ready, record, [&](tv::CTVEdit32CommandLineInfo& r) { tv::ParseCommandLine(r, ownParams); },
        [&](tv::CTVEdit32CommandLineInfo& r) {
          processed.push_back({r.m_nShellCommand, r.m_strFileName});
          return true;
        });
  }

  struct Processed {
    CCommandLineInfo::ShellCommand action;
    std::string path;
  };
  std::vector<Processed> processed;
};

TEST_F(HandOff, NothingWaitingTakesNothing) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  // No block at all: no request (the key is created as a side effect of the read).
  EXPECT_EQ(Poll(record, {"/r/a.prp"}), HandOffOutcome::kNoRequest);
  EXPECT_EQ(Store().KeyExists(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey), 0);
  // A request already taken stays taken.
  WriteRequest("/r/b.srp");
  ASSERT_EQ(Store().WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, "CommandProcessed", 1), 0);
  EXPECT_EQ(Poll(record, {"/r/a.prp"}), HandOffOutcome::kNoRequest);
  EXPECT_TRUE(processed.empty());
}

TEST_F(HandOff, NoMainWindowLeavesTheRequestWaiting) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  WriteRequest("/r/b.srp");
  EXPECT_EQ(Poll(record, {"/r/a.prp"}, /*ready=*/false), HandOffOutcome::kNotReady);
  EXPECT_EQ(CommandProcessed(), 0u);
  EXPECT_TRUE(record.m_strFileName.empty());
  // The first tick with a main window takes it.
  EXPECT_EQ(Poll(record, {"/r/a.prp"}), HandOffOutcome::kTaken);
  EXPECT_EQ(CommandProcessed(), 1u);
}

TEST_F(HandOff, InstanceStartedWithAReportOpensEachRequest) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  const std::vector<std::string> own = {"-D", "/r/own.prp"};

  WriteRequest("/r/second.srp", 0, 1, 1);
  ASSERT_EQ(Poll(record, own), HandOffOutcome::kTaken);
  EXPECT_EQ(CommandProcessed(), 1u);
  EXPECT_EQ(tv::HandOffFlagVariable(), 1u);  // the last flag read: m_bRunAutomated
  ASSERT_EQ(processed.size(), 1u);
  EXPECT_EQ(processed[0].action, CCommandLineInfo::FileOpen);
  EXPECT_EQ(processed[0].path, "/r/second.srp");  // the block's path comes first
  EXPECT_EQ(record.m_strPrinterName, "printer");
  EXPECT_EQ(record.m_strDriverName, "driver");
  EXPECT_EQ(record.m_strPortName, "port");
  EXPECT_TRUE(settings.GetDebug());  // the instance's own -D acted again

  // A request without a path opens the instance's own report again.
  WriteRequest("");
  ASSERT_EQ(Poll(record, own), HandOffOutcome::kTaken);
  ASSERT_EQ(processed.size(), 2u);
  EXPECT_EQ(processed[1].action, CCommandLineInfo::FileOpen);
  EXPECT_EQ(processed[1].path, "/r/own.prp");
}

TEST_F(HandOff, CopiesTheBlockFlagsAndCutsLongTexts) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  const std::string longPath = "/" + std::string(400, 'p');
  WriteRequest(longPath, 0, 1, 0);
  ASSERT_EQ(Poll(record, {"/r/own.prp"}), HandOffOutcome::kTaken);
  EXPECT_EQ(record.m_bShowSplash, 0);
  EXPECT_EQ(record.m_bRunEmbedded, 1);
  EXPECT_EQ(record.m_bRunAutomated, 0);
  EXPECT_EQ(record.m_strFileName, longPath.substr(0, 319));
}

TEST_F(HandOff, InstanceStartedWithoutParametersOpensNothing) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  for (const char* path : {"/r/one.srp", "/r/two.srp"}) {
    WriteRequest(path);
    ASSERT_EQ(Poll(record, {}), HandOffOutcome::kTaken);
    EXPECT_EQ(CommandProcessed(), 1u) << path;
    EXPECT_EQ(record.m_nShellCommand, CCommandLineInfo::FileNothing);
  }
  ASSERT_EQ(processed.size(), 2u);
  for (const Processed& p : processed) EXPECT_EQ(p.action, CCommandLineInfo::FileNothing);
}

TEST_F(HandOff, OwnOptionAfterTheReportStillOpensTheRequestAndActsAgain) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  // "-R" last: options stand anywhere, so the end-of-line step runs after it.
  ASSERT_EQ(Store().WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey,
                               "ParamDocOpenReadOnly", 0), 0);
  WriteRequest("/r/second.srp");
  ASSERT_EQ(Poll(record, {"/r/own.prp", "-R"}), HandOffOutcome::kTaken);
  EXPECT_EQ(record.m_nShellCommand, CCommandLineInfo::FileOpen);
  EXPECT_EQ(record.m_strFileName, "/r/second.srp");
  EXPECT_EQ(Dword(tv::kSettingsKey, "ParamDocOpenReadOnly"), 1u);
}

TEST_F(HandOff, ReadOnlyOptionBeforeTheReportIsWrittenAgainOnEveryRequest) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Store().WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey,
                                 "ParamDocOpenReadOnly", 0), 0);
    WriteRequest("/r/second.srp");
    ASSERT_EQ(Poll(record, {"-R", "/r/own.prp"}), HandOffOutcome::kTaken);
    EXPECT_EQ(record.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(Dword(tv::kSettingsKey, "ParamDocOpenReadOnly"), 1u);
  }
}

TEST_F(HandOff, ExchangeStartOpensNothing) {
  tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  WriteRequest("/r/second.srp");
  ASSERT_EQ(Poll(record, {"-dde"}), HandOffOutcome::kTaken);
  EXPECT_EQ(record.m_nShellCommand, CCommandLineInfo::FileDDE);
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
  EXPECT_EQ(Poll(record, {"/r/own.prp"}), HandOffOutcome::kNotTaken);
  EXPECT_TRUE(processed.empty());
  EXPECT_EQ(CommandProcessed(), 0u);
}

}  // namespace
