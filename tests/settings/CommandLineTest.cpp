// The command line: the option table in order, options anywhere on the line, "--",
// '/' options against root paths, the framework's handling and its end-of-line
// step, the usage text, the cuts.
#include "core/CommandLineInfo.h"

#include <gtest/gtest.h>

#include "TempRegistry.h"
#include "core/AppSettings.h"
#include "core/RegistryKeys.h"

namespace tv {
namespace {

// Each test reads back, through ReadValue, the values the parser wrote to the store under
// HKEY_CURRENT_USER, so registry side effects of an option can be checked.
class CommandLineTest : public test::TempRegistry {
 protected:
  using Cmd = CCommandLineInfo;
  // Starts v at 0xffffffff and returns whatever ReadDword leaves in it; the status ReadDword
  // returns is ignored, so the tests compare only the value.
  uint32_t ReadValue(const char* key, const char* name) {
    uint32_t v = 0xffffffff;
    CRegistryStore::Instance().ReadDword(nullptr, HKEY_CURRENT_USER, key, name, &v);
    return v;
  }
};

// Each row is one command line and the state it must leave. The rows show that options may stand
// before or after the path and that only the first path is kept (-O x.srp y.srp keeps x.srp). A
// later -A or -T replaces an earlier one: -A2 -A0 gives 0, and -TFirst /T empties the title. An
// unknown suffix such as -DX sets nothing.
TEST_F(CommandLineTest, OptionsAndTheEndOfLineStep) {
  // command and file are compared with the info's m_nShellCommand and m_strFileName; the other
  // fields are compared with the CAppSettings getters (filter with GetProductFilter, version with
  // GetSuiteVersion, title with GetPendingTitle).
  struct Expect {
    std::vector<std::string> params;
    Cmd::ShellCommand command;
    std::string file;
    bool debug;
    bool openDialog;
    int32_t filter;
    std::string version;
    std::string title;
  } cases[] = {
      {{}, Cmd::FileNew, "", false, false, 0, "", ""},
      {{"r.prp"}, Cmd::FileOpen, "r.prp", false, false, 0, "", ""},
      // Options anywhere: one after the path still lets the path open.
      {{"r.prp", "-D"}, Cmd::FileOpen, "r.prp", true, false, 0, "", ""},
      {{"r.prp", "-R"}, Cmd::FileOpen, "r.prp", false, false, 0, "", ""},
      {{"r.prp", "-L"}, Cmd::FileOpen, "r.prp", false, false, 0, "", ""},
      {{"r.prp", "-O"}, Cmd::FileOpen, "r.prp", false, true, 0, "", ""},
      {{"r.prp", "-TTitle"}, Cmd::FileOpen, "r.prp", false, false, 0, "", "Title"},
      {{"r.prp", "-A1"}, Cmd::FileOpen, "r.prp", false, false, 1, "", ""},
      {{"-D", "r.prp"}, Cmd::FileOpen, "r.prp", true, false, 0, "", ""},
      {{"/d"}, Cmd::FileNew, "", true, false, 0, "", ""},
      {{"-DX"}, Cmd::FileNew, "", false, false, 0, "", ""},
      // "A:" runs the framework's handling after it, so the step runs.
      {{"r.prp", "-A:16.1"}, Cmd::FileOpen, "r.prp", false, false, 1999, "16.1", ""},
      {{"/A:"}, Cmd::FileNew, "", false, false, 1999, "", ""},
      {{"-a1"}, Cmd::FileNew, "", false, false, 1, "", ""},
      {{"-A2", "-A0"}, Cmd::FileNew, "", false, false, 0, "", ""},
      {{"-a:7", "-A2"}, Cmd::FileNew, "", false, false, 2, "7", ""},
      {{"-O", "x.srp", "y.srp"}, Cmd::FileOpen, "x.srp", false, true, 0, "", ""},
      {{"-TTwo words"}, Cmd::FileNew, "", false, false, 0, "", "Two words"},
      {{"-tTwo words"}, Cmd::FileNew, "", false, false, 0, "", "Two words"},
      {{"-TFirst", "/T"}, Cmd::FileNew, "", false, false, 0, "", ""},
      {{"-2"}, Cmd::FileNew, "", false, false, 0, "", ""},
      {{"r.prp", "-2"}, Cmd::FileOpen, "r.prp", false, false, 0, "", ""},
      // Framework flags: print verbs are case-sensitive, OLE switches are not.
      {{"-p", "r.prp"}, Cmd::FilePrint, "r.prp", false, false, 0, "", ""},
      {{"-P", "r.prp"}, Cmd::FileOpen, "r.prp", false, false, 0, "", ""},
      {{"r.prp", "/dde"}, Cmd::FileDDE, "r.prp", false, false, 0, "", ""},
      {{"r.prp", "-unregister"}, Cmd::AppUnregister, "r.prp", false, false, 0, "", ""},
      {{"-Register"}, Cmd::AppRegister, "", false, false, 0, "", ""},
      {{"r.prp", "-Whatever"}, Cmd::FileOpen, "r.prp", false, false, 0, "", ""},
      // Absolute paths begin with '/' too: a second '/', an existing name or a
      // name that is no option makes a path, so a missing report is reported.
      {{"/home/u/r.prp"}, Cmd::FileOpen, "/home/u/r.prp", false, false, 0, "", ""},
      {{"-D", "/tmp"}, Cmd::FileOpen, "/tmp", true, false, 0, "", ""},
      {{"/D", "/no/such/r.prp", "/R"}, Cmd::FileOpen, "/no/such/r.prp", true, false, 0, "", ""},
      {{"/r.prp"}, Cmd::FileOpen, "/r.prp", false, false, 0, "", ""},
      {{"/tmp.srp"}, Cmd::FileOpen, "/tmp.srp", false, false, 0, "", ""},
      {{"/Whatever"}, Cmd::FileOpen, "/Whatever", false, false, 0, "", ""},
      {{"/TTitle", "/A:16.1", "/O"}, Cmd::FileNew, "", false, true, 1999, "16.1", "Title"},
      // "--" ends the options: what follows is a path, whatever it looks like.
      {{"--", "-D"}, Cmd::FileOpen, "-D", false, false, 0, "", ""},
      {{"-D", "--", "-r.prp", "-O"}, Cmd::FileOpen, "-r.prp", true, false, 0, "", ""},
      {{"--", "/R"}, Cmd::FileOpen, "/R", false, false, 0, "", ""},
      {{"--"}, Cmd::FileNew, "", false, false, 0, "", ""},
  };
  // A fresh CAppSettings and info for every row, so no row sees in-memory settings left by the row
  // before.
  for (const auto& c : cases) {
    CAppSettings settings;
    CTVEdit32CommandLineInfo info(settings);
    // Takes only the parameters, without a program name, unlike CommandLineAsksForUsage below,
    // which is handed a full argv.
    ParseCommandLine(info, c.params);
    std::string line;
    // The row's parameters joined with blanks label every failing expectation, so the failing row
    // can be told from the output.
    for (const auto& p : c.params) line += p + " ";
    EXPECT_EQ(info.m_nShellCommand, c.command) << line;
    EXPECT_EQ(info.m_strFileName, c.file) << line;
    EXPECT_EQ(settings.GetDebug(), c.debug) << line;
    EXPECT_EQ(settings.GetShowOpenDialog(), c.openDialog) << line;
    EXPECT_EQ(settings.GetProductFilter(), c.filter) << line;
    EXPECT_EQ(settings.GetSuiteVersion(), c.version) << line;
    EXPECT_EQ(settings.GetPendingTitle(), c.title) << line;
  }
}

// -Embedding and -automation each set their run flag and clear m_bShowSplash, whether they stand
// before or after the path.
TEST_F(CommandLineTest, SplashFollowsEmbeddingAndAutomationOnlyAtTheEnd) {
  // One CAppSettings is shared by the three blocks, while each block builds its own info.
  CAppSettings settings;
  {
    CTVEdit32CommandLineInfo info(settings);
    ParseCommandLine(info, {"-Embedding", "r.prp"});
    EXPECT_EQ(info.m_bRunEmbedded, 1);
    EXPECT_EQ(info.m_bShowSplash, 0);
    EXPECT_EQ(info.m_nShellCommand, Cmd::FileOpen);
  }
  {
    CTVEdit32CommandLineInfo info(settings);
    ParseCommandLine(info, {"r.prp", "-automation"});
    EXPECT_EQ(info.m_bRunAutomated, 1);
    EXPECT_EQ(info.m_bShowSplash, 0);
  }
  {
    // The step runs after a program option that ends the line.
    CTVEdit32CommandLineInfo info(settings);
    // Here -R is the last parameter, after both the embedding switch and the path, yet the splash
    // is still cleared and the file still opens.
    ParseCommandLine(info, {"-Embedding", "r.prp", "-R"});
    EXPECT_EQ(info.m_bShowSplash, 0);
    EXPECT_EQ(info.m_nShellCommand, Cmd::FileOpen);
  }
}

// After -pt, the first plain parameter becomes the file and the next three fill printer, driver
// and port in that order; the fourth, Extra, is not compared with anything.
TEST_F(CommandLineTest, PrintToFillsPrinterDriverPortInOrder) {
  CAppSettings settings;
  CTVEdit32CommandLineInfo info(settings);
  ParseCommandLine(info, {"-pt", "r.prp", "Printer", "Driver", "Port", "Extra"});
  EXPECT_EQ(info.m_nShellCommand, Cmd::FilePrintTo);
  EXPECT_EQ(info.m_strFileName, "r.prp");
  EXPECT_EQ(info.m_strPrinterName, "Printer");
  EXPECT_EQ(info.m_strDriverName, "Driver");
  EXPECT_EQ(info.m_strPortName, "Port");
}

// The lower-case -l and /r both act, as the upper-case forms do. The orientation value becomes 2,
// the read-only value becomes 1, and the path still opens.
TEST_F(CommandLineTest, LandscapeAndReadOnlyWriteTheirRegistryValues) {
  CAppSettings settings;
  CTVEdit32CommandLineInfo info(settings);
  ParseCommandLine(info, {"r.prp", "-l", "/r"});
  EXPECT_EQ(ReadValue(kPageSetupKey, "ParamDocOrientation"), 2u);
  EXPECT_EQ(ReadValue(kSettingsKey, "ParamDocOpenReadOnly"), 1u);
  EXPECT_EQ(info.m_nShellCommand, Cmd::FileOpen);
}

// Both the -A: text and the -T text keep only their first 259 characters out of 400.
TEST_F(CommandLineTest, TextsAreCutTo259Characters) {
  CAppSettings settings;
  CTVEdit32CommandLineInfo info(settings);
  std::string longText(400, 'v');
  ParseCommandLine(info, {"-A:" + longText, "-T" + longText});
  EXPECT_EQ(settings.GetSuiteVersion(), std::string(259, 'v'));
  EXPECT_EQ(settings.GetPendingTitle(), std::string(259, 'v'));
  // TakePendingTitle returns the title and empties it, so the Get that follows returns an empty
  // string.
  EXPECT_EQ(settings.TakePendingTitle(), std::string(259, 'v'));
  EXPECT_EQ(settings.GetPendingTitle(), "");
}

TEST_F(CommandLineTest, UsageTextIsExact) {
  const std::string want =
      "TVEdit32 Command Line Usage: \n\n\t"
      "-?   \t  Display usage\n"
      "\t-D\t  Debug mode (logs to TVEdit32.log)\n"
      "\t-L\t  Set document print orientation to landscape\n"
      "\t-O\t  Display File Open dialog on startup\n"
      "\t-R\t  Open document as read-only\n"
      "\t-2\t  Start a second instance of TVEdit32";
  // The usage text is compared byte for byte, tabs and newlines included, and its length of 260 is
  // checked as well.
  EXPECT_EQ(UsageText(), want);
  EXPECT_EQ(UsageText().size(), 260u);
}

// EXPECT_EXIT runs each block in a child process, which must exit with code 0 and write text
// matching "Command Line Usage" to stderr; the installed handler prints the usage text there. If
// ParseCommandLine returned, the block would end without exiting and the expectation would fail.
TEST_F(CommandLineTest, QuestionMarkShowsUsageAndExitsBeforeLaterParameters) {
  // The usage request is accepted with a leading '-' and with a leading '/'.
  for (const char* q : {"-?", "/?"}) {
    EXPECT_EXIT(
        {
          CTVEdit32CommandLineInfo::SetUsageHandler(
              [](const std::string& text) { fprintf(stderr, "[%s]", text.c_str()); });
          CAppSettings settings;
          CTVEdit32CommandLineInfo info(settings);
          ParseCommandLine(info, {q, "-R"});
          fprintf(stderr, "walk went on");
        },
        testing::ExitedWithCode(0), "Command Line Usage");
  }
  // The -R after it never ran, in the child either.
  EXPECT_EQ(ReadValue(kSettingsKey, "ParamDocOpenReadOnly"), 0u);

  // A -R or -L before it acted, and the early exit takes them back.
  EXPECT_EXIT(
      {
        CTVEdit32CommandLineInfo::SetUsageHandler([](const std::string&) {});
        CAppSettings settings;
        CTVEdit32CommandLineInfo info(settings);
        ParseCommandLine(info, {"-R", "-L", "-?"});
      },
      testing::ExitedWithCode(0), "");
  // These are read in the parent after the child has exited, so the zeros show what the child's
  // exit left in the store.
  EXPECT_EQ(ReadValue(kSettingsKey, "ParamDocOpenReadOnly"), 0u);
  EXPECT_EQ(ReadValue(kPageSetupKey, "ParamDocOrientation"), 0u);
}

// CommandLineAsksForUsage only scans the line. A usage option counts wherever it stands, except
// after "--"; a bare "?" is not a request, and an empty line is not one either.
TEST_F(CommandLineTest, UsageRequestIsFoundWithoutActingOnTheLine) {
  struct {
    std::vector<std::string> params;
    bool usage;
  } cases[] = {
      {{"-?"}, true},  {{"r.prp", "/?"}, true}, {{"-R", "-?"}, true}, {{"--", "-?"}, false},
      {{"?"}, false},  {{"r.prp", "-R"}, false}, {{}, false},
  };
  for (const auto& c : cases) {
    // argv[0] holds the program name, as a process receives it, and the parameters follow it.
    std::vector<const char*> argv{"TVEdit32"};
    for (const auto& p : c.params) argv.push_back(p.c_str());
    // The row's last parameter labels a failure, and an empty string labels the empty row.
    EXPECT_EQ(CommandLineAsksForUsage(static_cast<int>(argv.size()), argv.data()), c.usage)
        << (c.params.empty() ? std::string() : c.params.back());
  }
  EXPECT_EQ(ReadValue(kSettingsKey, "ParamDocOpenReadOnly"), 0u);  // -R never acted
}

}  // namespace
}  // namespace tv
