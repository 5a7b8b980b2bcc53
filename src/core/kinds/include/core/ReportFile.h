// Opening a report file for reading, and saying truly why it cannot be: every
// reader of a report (the kind test, the contents parser, the title reader,
// the view's loader, tvreport) opens it here, so that a missing file, a loop
// of symbolic links, a folder, a FIFO or a device each get their own reason.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tv {

// Why a file could not be opened. Empty (errorNumber 0) when nothing failed.
struct FileError {
  int errorNumber = 0;  // the system's error number (EISDIR, EINVAL for other non-regular files)
  std::string reason;   // the reason alone: the system's text, or "not a regular file (a named pipe)"
  std::string message;  // the reason naming the file: Cannot open "PATH": REASON

  bool Failed() const { return errorNumber != 0; }
};

// Opens the file at `path` read-only and close-on-exec, symbolic links
// followed. Only a regular file is accepted, and nothing waits: a FIFO without
// a writer opens at once and is refused, a terminal never becomes the
// controlling one. Returns the descriptor (in blocking mode again) with `st`
// filled when given, or -1 with `error` filled when given.
int OpenReportFile(const char* path, FileError* error, struct stat* st = nullptr);

// Records a failure: `reason` null means the system's text for `errorNumber`.
void SetFileError(FileError* error, const std::string& path, int errorNumber, const char* reason = nullptr);

// What a file of this mode is when it is not a regular file: "not a regular
// file (a folder)" and the like; null for a regular file.
const char* NotRegularReason(mode_t mode);

}  // namespace tv
