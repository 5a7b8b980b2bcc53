// The debug log: time-stamped lines appended to "TVEdit32.log" next to the
// executable (or in the per-user state folder when the executable lives in a
// program folder such as ~/.local/bin) when the program runs with `-D`. Each line is a fourteen-digit local
// time stamp (YYYYMMDDhhmmss), two blanks, the message (at most 254 characters) and a
// line end. The file is opened and closed for every line, so each line is on disk
// when WriteLog returns. Failures are silent.
#pragma once

#include <ctime>
#include <string>

namespace tv {

// The name searched for in the executable's file name, and the log's file name.
inline constexpr const char* kExecutableName = "TVEdit32";
inline constexpr const char* kLogFileName = "TVEdit32.log";
// Longest message part of a line.
inline constexpr size_t kMaxLogMessage = 254;

// Appends one line when `enabled` and `message` is not null.
void WriteLog(bool enabled, const char* message);

// The line for `message` at local time `when`, line end included.
std::string FormatLogLine(const std::tm& when, const char* message);

// The log path derived from an executable path: where the executable's file name
// contains "TVEdit32" (case-sensitive), the path is cut there and "TVEdit32.log"
// appended (the log lands next to it); otherwise "TVEdit32.log" is appended to the
// whole path, so an executable "/x/tvedit32" logs to "/x/tvedit32TVEdit32.log".
std::string LogPathForExecutable(const std::string& executablePath);

// Where the next line goes first: the override folder if set, else
// LogPathForRun of the running executable (/proc/self/exe).
std::string PrimaryLogPath();
// LogPathForExecutable, unless the executable's folder is a program folder
// (named bin, sbin or libexec) or one without write permission: then the
// per-user FallbackLogPath.
std::string LogPathForRun(const std::string& executablePath);
// Per-user place used when the primary one cannot be opened:
// $XDG_STATE_HOME/TVEdit32/TVEdit32.log (default ~/.local/state/...).
std::string FallbackLogPath();

// Puts the log in `folder` instead of next to the executable (tests, portable use);
// "" restores the default.
void SetLogFolder(const std::string& folder);

}  // namespace tv
