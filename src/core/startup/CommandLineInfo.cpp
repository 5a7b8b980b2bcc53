// The command line: the framework's standard handling and the program's options.
#include "core/CommandLineInfo.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/AppSettings.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "core/RunRequests.h"

namespace tv {

namespace {

std::mutex g_usageMutex;
CTVEdit32CommandLineInfo::UsageHandler g_usageHandler;

bool EqualNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

void CCommandLineInfo::ParseParam(const char* pszParam, bool bFlag, bool bLast) {
  if (!pszParam) pszParam = "";
  if (bFlag)
    ParseParamFlag(pszParam);
  else
    ParseParamNotFlag(pszParam);
  ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* p) {
  // Shell verbs compare case-sensitively, the OLE switches without regard to case.
  if (std::strcmp(p, "pt") == 0) {
    m_nShellCommand = FilePrintTo;
  } else if (std::strcmp(p, "p") == 0) {
    m_nShellCommand = FilePrint;
  } else if (EqualNoCase(p, "Register") || EqualNoCase(p, "Regserver")) {
    m_nShellCommand = AppRegister;
  } else if (EqualNoCase(p, "Unregister") || EqualNoCase(p, "Unregserver")) {
    m_nShellCommand = AppUnregister;
  } else if (std::strcmp(p, "dde") == 0) {
    m_nShellCommand = FileDDE;
  } else if (EqualNoCase(p, "Embedding")) {
    m_bRunEmbedded = 1;
    m_bShowSplash = 0;
  } else if (EqualNoCase(p, "Automation")) {
    m_bRunAutomated = 1;
    m_bShowSplash = 0;
  }
}

void CCommandLineInfo::ParseParamNotFlag(const char* p) {
  if (m_strFileName.empty())
    m_strFileName = p;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty())
    m_strPrinterName = p;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.empty())
    m_strDriverName = p;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.empty())
    m_strPortName = p;
}

void CCommandLineInfo::ParseLast(bool bLast) {
  if (!bLast) return;
  if (m_nShellCommand == FileNew && !m_strFileName.empty()) m_nShellCommand = FileOpen;
  m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void CTVEdit32CommandLineInfo::SetUsageHandler(UsageHandler handler) {
  std::lock_guard<std::mutex> lock(g_usageMutex);
  g_usageHandler = std::move(handler);
}

std::string UsageText() {
  // The header's blank before the first line feed and the blanks around the tabs are
  // part of the text as the box shows it.
  static const char kHeader[] = "TVEdit32 Command Line Usage: \n\n\t";
  static const char kOptions[] =
      "-?   \t  Display usage\n"
      "\t-D\t  Debug mode (logs to TVEdit32.log)\n"
      "\t-L\t  Set document print orientation to landscape\n"
      "\t-O\t  Display File Open dialog on startup\n"
      "\t-R\t  Open document as read-only\n"
      "\t-2\t  Start a second instance of TVEdit32";
  return std::string(kHeader) + kOptions;
}

void CTVEdit32CommandLineInfo::ParseParam(const char* pszParam, bool bFlag, bool bLast) {
  if (!pszParam) pszParam = "";
  if (!bFlag) {
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    return;
  }
  const char* p = pszParam;

  if (EqualNoCase(p, "?")) {
    UsageHandler handler;
    {
      std::lock_guard<std::mutex> lock(g_usageMutex);
      handler = g_usageHandler;
    }
    std::string text = UsageText();
    if (handler)
      handler(text);
    else
      std::fputs((text + "\n").c_str(), stdout);
    std::fflush(nullptr);
    // Nothing has been created yet and nothing is saved, but a -R or -L before
    // the -? must not outlive this run.
    ResetOwnRunRequests();
    std::_Exit(0);
  }

  bool suiteVersionForm = strncasecmp(p, "A:", 2) == 0;
  if (suiteVersionForm) {
    m_settings->SetSuiteVersion(p + 2);
    m_settings->SetProductFilter(kProductFilterSuiteVersion);
  }
  if (std::strcmp(p, "2") == 0) {
    // every launch is its own instance anyway
  } else if (EqualNoCase(p, "A0")) {
    m_settings->SetProductFilter(kProductFilterAll);
  } else if (EqualNoCase(p, "A1")) {
    m_settings->SetProductFilter(kProductFilterTV2000);
  } else if (EqualNoCase(p, "A2")) {
    m_settings->SetProductFilter(kProductFilterKPV);
  } else if (EqualNoCase(p, "D")) {
    m_settings->SetDebug(true);
  } else if (EqualNoCase(p, "L")) {
    SetRunRequest(RunRequest::kLandscape);
  } else if (EqualNoCase(p, "O")) {
    m_settings->SetShowOpenDialog(true);
  } else if (EqualNoCase(p, "R")) {
    SetRunRequest(RunRequest::kReadOnly);
  } else if (p[0] == 'T' || p[0] == 't') {
    m_settings->SetPendingTitle(p + 1);
  } else {
    // Not one of ours (the "A:" form included): the framework's handling, which
    // also runs the end-of-line step.
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    return;
  }
  // Options may stand anywhere, after the report path too: the end-of-line step
  // runs whatever the last parameter is.
  ParseLast(bLast);
}

namespace {

bool EndsWithNoCase(const char* text, const char* suffix) {
  const size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && strcasecmp(text + n - m, suffix) == 0;
}

// A name with the extension of a kind the viewer opens.
bool HasDocumentExtension(const char* param) {
  static const char* const kExtensions[] = {".srp", ".irp", ".prp", ".drp", ".cci", ".ccp",
                                            ".txt", ".rtf", ".doc", ".wri"};
  for (const char* ext : kExtensions)
    if (EndsWithNoCase(param, ext)) return true;
  return false;
}

// Whether "/param" (given without its '/') is one of the options, the
// program's or the framework's, rather than a path at the root.
bool IsSlashOption(const char* p) {
  static const char* const kExact[] = {"?", "2", "A0", "A1", "A2", "D", "L", "O", "R",
                                       "Register", "Regserver", "Unregister", "Unregserver",
                                       "Embedding", "Automation"};
  for (const char* o : kExact)
    if (EqualNoCase(p, o)) return true;
  if (std::strcmp(p, "p") == 0 || std::strcmp(p, "pt") == 0 || std::strcmp(p, "dde") == 0) return true;
  // The forms that carry a text: "/Ttitle", "/A:16.1". "/tmp.srp" is a report.
  const bool textForm = p[0] == 'T' || p[0] == 't' || strncasecmp(p, "A:", 2) == 0;
  return textForm && !HasDocumentExtension(p);
}

// Every absolute path begins with '/', the other option prefix the suite uses.
// A '/' parameter is an option only when it has no second '/', names nothing
// that exists, and is one of the options; anything else ("/r.prp" at the root,
// existing or not) is a path, so a missing report is reported, never ignored.
bool IsSlashFlag(const char* param) {
  if (std::strchr(param + 1, '/') != nullptr) return false;
  struct stat st;
  if (::stat(param, &st) == 0) return false;
  return IsSlashOption(param + 1);
}

struct Param {
  const char* text;
  bool flag;
};

// The parameters with their flag marks: a leading '-' (or an option's '/') is
// removed and marks a flag; "--" ends the options and is itself dropped.
std::vector<Param> ClassifyParams(int argc, const char* const* argv) {
  std::vector<Param> params;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* param = argv[i] ? argv[i] : "";
    if (!optionsEnded && std::strcmp(param, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    const bool flag = !optionsEnded && (param[0] == '-' || (param[0] == '/' && IsSlashFlag(param)));
    params.push_back({flag ? param + 1 : param, flag});
  }
  return params;
}

std::vector<const char*> ArgvOf(const std::vector<std::string>& params) {
  std::vector<const char*> argv;
  argv.reserve(params.size() + 1);
  argv.push_back("");
  for (const auto& p : params) argv.push_back(p.c_str());
  return argv;
}

}  // namespace

void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv) {
  const std::vector<Param> params = ClassifyParams(argc, argv);
  if (params.empty()) {
    // A line of nothing but "--" still ends in the end-of-line step.
    if (argc > 1) info.ParseParam("", true, true);
    return;
  }
  for (size_t i = 0; i < params.size(); ++i)
    info.ParseParam(params[i].text, params[i].flag, i + 1 == params.size());
}

void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& params) {
  const std::vector<const char*> argv = ArgvOf(params);
  ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
}

bool CommandLineAsksForUsage(int argc, const char* const* argv) {
  for (const Param& p : ClassifyParams(argc, argv))
    if (p.flag && std::strcmp(p.text, "?") == 0) return true;
  return false;
}

InfoRequest CommandLineAsksForInfo(int argc, const char* const* argv) {
  for (const Param& p : ClassifyParams(argc, argv)) {
    if (!p.flag) continue;
    if (std::strcmp(p.text, "-help") == 0 || std::strcmp(p.text, "h") == 0) return InfoRequest::Help;
    if (std::strcmp(p.text, "-version") == 0 || std::strcmp(p.text, "V") == 0) return InfoRequest::Version;
  }
  return InfoRequest::None;
}

std::string HelpText() {
  return R"(Usage: TVEdit32 [OPTION]... [REPORT]
View, print and lightly edit the report files of the cost-estimation suite
(scan .srp, item .irp, project .prp, database .drp, capital cost .cci/.ccp),
plain and rich text. Options may stand on either side of the report.

  -?                 show the usage box (on standard output without a display)
  -h, --help         show this help and exit
  -V, --version      show the version and exit
  -2                 start another instance (every start is one)
  -A0, -A1, -A2      show the reports of all products, of one product line
  -A:VERSION           or of one suite version in File Open
  -D                 debug mode: write a log (TVEdit32.log)
  -L                 print this run's documents landscape
  -O                 show the File Open dialog at start-up
  -R                 open this run's documents read-only
  -TTITLE            show the next report under TITLE
  -p REPORT          print REPORT on the default printer and exit
  -pt REPORT PRINTER [DRIVER PORT]
                     print REPORT on PRINTER (a CUPS queue) and exit
  --compare A B      show two runs of a report side by side with their changes
  --                 end the options: what follows is a report's name

With a viewer already running, a report named here opens in it.
Keys: Ctrl+O open, Ctrl+P print, Ctrl+F find, F3 find next, Ctrl+R replace,
Ctrl+G go to a page, line or section, Ctrl+A select all, F1 help.
Settings: $XDG_CONFIG_HOME/TVEdit32/registry/user.db (~/.config by default;
TVEDIT32_REGISTRY_DIR moves it); tvreg reads and writes them.
From scripts: tvreport lists a project report's contents and prints to PDF.

Exit status: 0 when all went well; 1 when a report could not be opened or
printed or no display could be opened.
)";
}

}  // namespace tv
