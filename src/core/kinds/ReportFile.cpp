// The one open of a report file, with the true reason of every failure.
#include "core/ReportFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tv {

void SetFileError(FileError* error, const std::string& path, int errorNumber, const char* reason) {
  if (error == nullptr) return;
  error->errorNumber = errorNumber ? errorNumber : EIO;
  error->reason = reason ? reason : std::strerror(error->errorNumber);
  error->message = "Cannot open \"" + path + "\": " + error->reason;
}

const char* NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "not a regular file (a folder)";
  if (S_ISFIFO(mode)) return "not a regular file (a named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
}

int OpenReportFile(const char* path, FileError* error, struct stat* st) {
  if (error) *error = FileError();
  if (path == nullptr || *path == '\0') {
    SetFileError(error, path ? path : "", ENOENT);
    return -1;
  }
  // O_NONBLOCK: a named pipe must not hold the program until someone writes
  // to it; a device like /dev/zero would never end. Both fail the test below.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    SetFileError(error, path, errno);
    return -1;
  }
  struct stat own {};
  struct stat& s = st ? *st : own;
  if (::fstat(fd, &s) != 0) {
    const int e = errno;
    ::close(fd);
    SetFileError(error, path, e);
    return -1;
  }
  if (const char* why = NotRegularReason(s.st_mode)) {
    ::close(fd);
    SetFileError(error, path, S_ISDIR(s.st_mode) ? EISDIR : EINVAL, why);
    return -1;
  }
  // Reads of a regular file never wait on O_NONBLOCK, but the flag is not the
  // caller's to inherit.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace tv
