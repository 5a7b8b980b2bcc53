/*
 * Writes a file by streaming bytes into a hidden temporary file beside the target, then on Commit
 * giving it the target's mode, syncing, closing and renaming it over the target, so readers see
 * either the old file or the whole new one. Open must come first. Once anything fails, Abort
 * closes and deletes the temporary file, and Write and Commit keep failing with the first stored
 * error. Writes and syncs go through replaceable function pointers that the test hooks set.
 */
#include "core/SafeFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

namespace {

SafeFileWriter::WriteFn g_write = nullptr;
SafeFileWriter::SyncFn g_sync = nullptr;

// A null hook means the system call itself is used.
ssize_t DoWrite(int fd, const void* data, size_t size) { return g_write ? g_write(fd, data, size) : ::write(fd, data, size); }
int DoSync(int fd) { return g_sync ? g_sync(fd) : ::fsync(fd); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // Keeps "/" for a file at the root, so the folder of "/a" is never empty.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SafeFileWriter::~SafeFileWriter() { Abort(); }

SafeFileWriter::WriteFn SafeFileWriter::SetWriteFunctionForTest(WriteFn fn) {
  WriteFn old = g_write;
  g_write = fn;
  return old;
}

SafeFileWriter::SyncFn SafeFileWriter::SetSyncFunctionForTest(SyncFn fn) {
  SyncFn old = g_sync;
  g_sync = fn;
  return old;
}

bool SafeFileWriter::Fail(int error) {
  // Only the first error is kept; an error of zero is stored as EIO.
  if (m_error == 0) m_error = error ? error : EIO;
  Abort();
  return false;
}

bool SafeFileWriter::Open(const std::string& targetPath) {
  Abort();
  m_error = 0;
  m_written = 0;
  m_target = targetPath;
  // A link chosen as the target keeps being a link: its file is replaced.
  struct stat link {};
  if (::lstat(targetPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = ::realpath(targetPath.c_str(), nullptr)) {
      m_target = real;
      std::free(real);
    }
  }
  // Hidden, beside the target: the rename stays on one file system.
  std::string pattern = FolderOf(m_target) + "/." + NameOf(m_target) + ".XXXXXX";
  // mkostemp fills in the XXXXXX in place, so for "docs/a.txt" the pattern becomes a path such as
  // "docs/.a.txt.k3Zq1P".
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    m_error = errno ? errno : EIO;
    return false;
  }
  m_fd = fd;
  m_tempPath = pattern;
  return true;
}

bool SafeFileWriter::Write(const char* data, size_t size) {
  if (m_fd < 0) return Fail(m_error ? m_error : EBADF);
  while (size > 0) {
    const ssize_t n = DoWrite(m_fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    // A write of zero bytes while bytes remain counts as a full disk, so the loop cannot spin
    // forever.
    if (n == 0) return Fail(ENOSPC);
    data += n;
    size -= static_cast<size_t>(n);
    m_written += n;
  }
  return true;
}

bool SafeFileWriter::Commit() {
  if (m_fd < 0) return Fail(m_error ? m_error : EBADF);
  // The mode an existing target has, else what a new file gets under the umask.
  struct stat st {};
  mode_t mode;
  if (::stat(m_target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is restored at once; with a mask of 022 the
    // mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(m_fd, mode) != 0) return Fail(errno);
  // Delayed allocation reports a full disk only here.
  if (DoSync(m_fd) != 0) return Fail(errno);
  const int fd = m_fd;
  // The descriptor is cleared before close, so Abort never closes it a second time, while the
  // temporary path stays set for Abort to unlink.
  m_fd = -1;
  if (::close(fd) != 0) return Fail(errno);
  if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) return Fail(errno);
  // After the rename the temporary name no longer exists, so Abort must not unlink it.
  m_tempPath.clear();
  // The new name itself reaches the disk with the folder.
  const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // If the folder cannot be opened, Commit still reports success.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void SafeFileWriter::Abort() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
  }
}

}  // namespace tv
