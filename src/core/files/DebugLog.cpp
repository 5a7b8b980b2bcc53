// The debug log of `-D` runs.
#include "core/DebugLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tv {

namespace {

// Guards g_folder, which SetLogFolder writes and PrimaryLogPath reads, possibly from different
// threads.
std::mutex g_folderMutex;
std::string g_folder;

// Creates each prefix of `dir` in turn, mode 0700; an existing folder (EEXIST) is not a failure.
// For "/a/b" the first find starts at 2, so the prefixes are "/a" then "/a/b", never an empty one.
bool MakeDirs(const std::string& dir) {
  for (size_t pos = 1; pos != std::string::npos;) {
    pos = dir.find('/', pos + 1);
    std::string cur = dir.substr(0, pos);
    if (mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Opens, writes and closes for every line, so nothing stays open between messages; a failed fclose
// also counts as failure.
bool AppendLine(const std::string& path, const std::string& line) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  return (std::fclose(f) == 0) && ok;
}

}  // namespace

// Builds a line of 14 digits (year, month, day, hour, minute, second), two blanks, the message cut
// to kMaxLogMessage characters, and an LF; a null message gives an empty one.
std::string FormatLogLine(const std::tm& when, const char* message) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string msg = message ? message : "";
  if (msg.size() > kMaxLogMessage) msg.resize(kMaxLogMessage);
  return std::string(stamp) + "  " + msg + "\n";
}

// Looks for kExecutableName only after the last slash, so a folder name holding it is never cut;
// without a match the log name is appended to the whole path.
std::string LogPathForExecutable(const std::string& executablePath) {
  size_t nameStart = executablePath.rfind('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  size_t hit = executablePath.find(kExecutableName, nameStart);
  std::string base = hit == std::string::npos ? executablePath : executablePath.substr(0, hit);
  return base + kLogFileName;
}

void SetLogFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_folder = folder;
}

std::string PrimaryLogPath() {
  {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (!g_folder.empty()) return g_folder + "/" + kLogFileName;
  }
  char exe[PATH_MAX + 1];
  // readlink stores no terminator, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
  if (n <= 0) return "";
  return LogPathForRun(std::string(exe, static_cast<size_t>(n)));
}

std::string LogPathForRun(const std::string& executablePath) {
  const std::string beside = LogPathForExecutable(executablePath);
  const size_t cut = beside.rfind('/');
  // A path without a slash means the current folder, a slash at 0 the root; the root's `name`
  // comes out empty.
  const std::string folder = cut == std::string::npos ? std::string(".") : beside.substr(0, cut == 0 ? 1 : cut);
  const std::string name = folder.substr(folder.rfind('/') + 1);
  // A program folder on PATH (/usr/bin, ~/.local/bin) is no place for a log, nor
  // is one the user may not write; the per-user state folder is.
  struct stat st;
  const bool writable = stat(folder.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 &&
                        access(folder.c_str(), W_OK) == 0;
  if (name == "bin" || name == "sbin" || name == "libexec" || !writable) {
    const std::string state = FallbackLogPath();
    if (!state.empty()) return state;
  }
  return beside;
}

std::string FallbackLogPath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/state";
  } else {
    return "";
  }
  return base + "/TVEdit32/" + kLogFileName;
}

void WriteLog(bool enabled, const char* message) {
  if (!enabled || !message) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line = FormatLogLine(local, message);
  std::string primary = PrimaryLogPath();
  // The fallback is tried only when the primary path is unknown or its append fails; its folder
  // chain is created first.
  if (!primary.empty() && AppendLine(primary, line)) return;
  std::string fallback = FallbackLogPath();
  if (fallback.empty()) return;
  MakeDirs(fallback.substr(0, fallback.rfind('/')));
  AppendLine(fallback, line);  // a log that cannot be written is silently skipped
}

}  // namespace tv
