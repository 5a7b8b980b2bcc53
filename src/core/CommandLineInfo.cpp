// The command line: the framework's standard handling and the program's options.
#include "core/CommandLineInfo.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/AppSettings.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"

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
  auto& store = CRegistryStore::Instance();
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
    std::_Exit(0);  // nothing has been created yet and nothing is saved
  }
  if (std::strcmp(p, "2") == 0) return;  // every launch is its own instance anyway

  bool suiteVersionForm = strncasecmp(p, "A:", 2) == 0;
  if (suiteVersionForm) {
    m_settings->SetSuiteVersion(p + 2);
    m_settings->SetProductFilter(kProductFilterSuiteVersion);
  }
  if (EqualNoCase(p, "A0")) {
    m_settings->SetProductFilter(kProductFilterAll);
  } else if (EqualNoCase(p, "A1")) {
    m_settings->SetProductFilter(kProductFilterTV2000);
  } else if (EqualNoCase(p, "A2")) {
    m_settings->SetProductFilter(kProductFilterKPV);
  } else if (EqualNoCase(p, "D")) {
    m_settings->SetDebug(true);
  } else if (EqualNoCase(p, "L")) {
    store.WriteDword(nullptr, HKEY_CURRENT_USER, kPageSetupKey, "ParamDocOrientation", 2);
  } else if (EqualNoCase(p, "O")) {
    m_settings->SetShowOpenDialog(true);
  } else if (EqualNoCase(p, "R")) {
    store.WriteDword(nullptr, HKEY_CURRENT_USER, kSettingsKey, "ParamDocOpenReadOnly", 1);
  } else if (p[0] == 'T' || p[0] == 't') {
    m_settings->SetPendingTitle(p + 1);
  } else {
    // Not one of ours (the "A:" form included): the framework's handling, which
    // also runs the end-of-line step.
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
  }
}

namespace {

// Every absolute path here begins with '/', the other option prefix the suite
// uses. A parameter is taken as a path when it has a second '/' ("/home/u/r.prp")
// or names something that exists ("/r.prp" at the root); "/D", "/?", "/A:40.2"
// and "/Ttitle" stay options. A title with a '/' in it needs the '-' prefix.
bool LooksLikeAbsolutePath(const char* param) {
  if (std::strchr(param + 1, '/') != nullptr) return true;
  struct stat st;
  return ::stat(param, &st) == 0;
}

}  // namespace

void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* param = argv[i] ? argv[i] : "";
    bool flag = param[0] == '-' || (param[0] == '/' && !LooksLikeAbsolutePath(param));
    if (flag) ++param;
    info.ParseParam(param, flag, i + 1 == argc);
  }
}

void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& params) {
  std::vector<const char*> argv;
  argv.reserve(params.size() + 1);
  argv.push_back("");
  for (const auto& p : params) argv.push_back(p.c_str());
  ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
}

}  // namespace tv
