// The command line: the framework's command-line record (report path, printer,
// shell command, the flags "p", "pt", "dde", "Embedding", "Automation", "Register",
// "Unregister" and the end-of-line step), the program's own options on top of it
// (`CTVEdit32CommandLineInfo`), and the walk that turns argv into ParseParam calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tv {

class CAppSettings;

// The framework's record and its standard handling of a parameter.
class CCommandLineInfo {
 public:
  // The requested action. FileNothing is -1; the others count up from FileNew = 0.
  enum ShellCommand : int {
    FileNew = 0,
    FileOpen = 1,
    FilePrint = 2,
    FilePrintTo = 3,
    FileDDE = 4,
    AppRegister = 5,
    AppUnregister = 6,
    FileNothing = -1,
  };

  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;

  // Standard handling of one parameter: a flag goes to ParseParamFlag, any other to
  // ParseParamNotFlag, and the end-of-line step runs when `bLast`.
  virtual void ParseParam(const char* pszParam, bool bFlag, bool bLast);

  int m_bShowSplash = 1;
  int m_bRunEmbedded = 0;
  int m_bRunAutomated = 0;
  ShellCommand m_nShellCommand = FileNew;
  std::string m_strFileName;
  std::string m_strPrinterName;
  std::string m_strDriverName;
  std::string m_strPortName;

 protected:
  // "pt" and "p" (case-sensitive) print to a named printer / print; "dde"
  // (case-sensitive) is the shell's exchange; "Register"/"Regserver",
  // "Unregister"/"Unregserver", "Embedding", "Automation" in any case. Others are
  // ignored.
  void ParseParamFlag(const char* pszParam);
  // The first non-flag is the report path; with FilePrintTo the next ones fill the
  // printer, driver and port; any further one is ignored.
  void ParseParamNotFlag(const char* pszParam);
  // End-of-line step: new document with a path becomes open; the splash shows unless
  // running embedded or automated.
  void ParseLast(bool bLast);
};

// The program's options. Effects go to `settings` (debug, open dialog, product
// filter, suite version, pending title) and to the registry (`-L`, `-R`).
class CTVEdit32CommandLineInfo : public CCommandLineInfo {
 public:
  explicit CTVEdit32CommandLineInfo(CAppSettings& settings) : m_settings(&settings) {}

  // Takes the program's own options in table order (?, 2, A:, A0, A1, A2, D, L, O, R,
  // T...); hands everything else, and the "A:" form after it has acted, to the
  // standard handling. The end-of-line step runs after an option of its own too,
  // so options may follow the report path.
  void ParseParam(const char* pszParam, bool bFlag, bool bLast) override;

  // Shows the usage text (`-?`). The default writes it to standard output; the
  // application installs a message box. The process ends with code 0 right after
  // the handler returns, without saving anything.
  using UsageHandler = std::function<void(const std::string& text)>;
  static void SetUsageHandler(UsageHandler handler);

 private:
  CAppSettings* m_settings;
};

// The usage text of `-?`, exactly as shown (260 characters).
std::string UsageText();

// Walks argv[1..argc-1] into `info`: a leading '-' (or the '/' of an option) is
// removed and the parameter marked as a flag; the last parameter is marked as
// last. "--" ends the options: every parameter after it is a path.
void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv);
// The same walk over the parameters alone (the program path not included).
void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& params);

// Whether the line holds `-?` (or `/?`) among its options, without acting on
// any of them: a start without a display prints the usage text instead of
// starting at all.
bool CommandLineAsksForUsage(int argc, const char* const* argv);

// `--help`/`-h` and `--version`/`-V` among the options (before any `--`): the
// program prints HelpText() or its version on standard output and ends with 0,
// with or without a display, before anything else is done.
enum class InfoRequest { None, Help, Version };
InfoRequest CommandLineAsksForInfo(int argc, const char* const* argv);

// The full help of `TVEdit32 --help`: every option, the keys that matter, where
// the settings live and the exit statuses.
std::string HelpText();

}  // namespace tv
