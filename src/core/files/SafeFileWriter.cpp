#include "core/SafeFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tv {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What makes a hidden file ours: ".NAME" + kMarker + six letters or digits.
constexpr char kMarker[] = ".tvsave-";
constexpr size_t kMarkerLength = sizeof kMarker - 1;
constexpr size_t kRandomLength = 6;
// The target's name in the temporary's is cut so that the whole stays a valid name.
constexpr size_t kNameInTemporary = 200;

std::string TemporaryPrefix(const std::string& target) {
  return FolderOf(target) + "/." + NameOf(target).substr(0, kNameInTemporary) + kMarker;
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsOurTemporaryName(const char* name) {
  const size_t n = std::strlen(name);
  if (name[0] != '.' || n < 2 + kMarkerLength + kRandomLength) return false;
  const char* random = name + n - kRandomLength;
  for (size_t i = 0; i < kRandomLength; ++i)
    if (!IsAsciiAlnum(random[i])) return false;
  return std::memcmp(random - kMarkerLength, kMarker, kMarkerLength) == 0;
}

std::string RandomSuffix() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomLength];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Only uniqueness matters here; a clash is retried.
    static std::atomic<unsigned> counter{0};
    unsigned x = static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(std::time(nullptr)) ^
                 (counter++ * 40503u);
    for (unsigned char& b : bytes) {
      x = x * 1103515245u + 12345u;
      b = static_cast<unsigned char>(x >> 16);
    }
  }
  std::string s(kRandomLength, 'x');
  for (size_t i = 0; i < kRandomLength; ++i) s[i] = kAlphabet[bytes[i] % (sizeof kAlphabet - 1)];
  return s;
}

// A temporary of ours that no process writes any more (it was killed before
// it could remove it): a regular file of this user, untouched for a while.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dfd = ::dirfd(dir);
  const time_t now = std::time(nullptr);
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(dir)) {
    if (!IsOurTemporaryName(e->d_name)) continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != me || st.st_mtime + SafeFileWriter::kStaleSeconds > now) continue;
    ::unlinkat(dfd, e->d_name, 0);
  }
  ::closedir(dir);
}

// The named temporaries that exist right now, for the signal handler: fixed
// storage, claimed and released with atomics, read without a lock.
constexpr int kPendingSlots = 64;
struct Pending {
  std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 names a file
  char path[PATH_MAX];
};
Pending g_pending[kPendingSlots];

void OnFatalSignal(int signalNumber) {
  for (Pending& p : g_pending)
    if (p.state.load(std::memory_order_acquire) == 2) ::unlink(p.path);
  // The handler was reset on entry: the signal now ends the process as it
  // would have without us.
  ::raise(signalNumber);
}

// Where a signal would end the process outright, the temporaries go first. A
// program that handles the signal itself (a clean shut-down) keeps its
// handler; its writers finish or abort on their own.
void GuardSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = &OnFatalSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(sig, &action, nullptr);
  }
}

int Remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  GuardSignals();
  for (int i = 0; i < kPendingSlots; ++i) {
    int expected = 0;
    if (!g_pending[i].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
    std::memcpy(g_pending[i].path, path.c_str(), path.size() + 1);
    g_pending[i].state.store(2, std::memory_order_release);
    return i;
  }
  return -1;  // more writers than places: the stale sweep is left for this one
}

void ForgetSlot(int slot) {
  if (slot < 0) return;
  g_pending[slot].state.store(1, std::memory_order_release);
  g_pending[slot].path[0] = '\0';
  g_pending[slot].state.store(0, std::memory_order_release);
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

SafeFileWriter::~SafeFileWriter() { Abort(); }

std::string SafeFileWriter::WritePath() const {
  if (m_fd < 0) return {};
  return m_tempPath.empty() ? ProcPath(m_fd) : m_tempPath;
}

bool SafeFileWriter::Fail(int error) {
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
  // Beside the target: the rename stays on one file system.
  const std::string folder = FolderOf(m_target);
  RemoveStaleTemporaries(folder);
  if (m_calls.unnamedTemporaries && (m_fd = OpenUnnamed(folder)) >= 0) return true;
  // Not supported here, or the folder is refused: the named file says why.
  return OpenNamed();
}

int SafeFileWriter::OpenUnnamed(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // Only a file that can be linked by its descriptor can be put in place.
  if (::access(ProcPath(fd).c_str(), F_OK) == 0) return fd;
  ::close(fd);
  return -1;
}

std::string SafeFileWriter::LinkPath(int fd) { return ProcPath(fd); }

bool SafeFileWriter::OpenNamed() {
  std::string pattern = TemporaryPrefix(m_target) + "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    m_error = errno ? errno : EIO;
    return false;
  }
  m_fd = fd;
  m_tempPath = pattern;
  m_slot = Remember(m_tempPath);
  return true;
}

bool SafeFileWriter::Write(const char* data, size_t size) {
  if (m_fd < 0) return Fail(m_error ? m_error : EBADF);
  while (size > 0) {
    const ssize_t n = m_calls.write ? m_calls.write(m_fd, data, size) : ::write(m_fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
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
  const bool replacing = ::stat(m_target.c_str(), &st) == 0;
  mode_t mode;
  if (replacing) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(m_fd, mode) != 0) return Fail(errno);
  // Delayed allocation reports a full disk only here.
  if ((m_calls.sync ? m_calls.sync(m_fd) : ::fsync(m_fd)) != 0) return Fail(errno);

  // An unnamed file gets its name only now, whole and on the disk.
  bool inPlace = false;
  if (Unnamed()) {
    const std::string proc = ProcPath(m_fd);
    struct stat any {};
    if (!replacing && ::lstat(m_target.c_str(), &any) != 0 && errno == ENOENT) {
      // Nothing to replace: the file goes straight under the target's name
      // (and a target that appeared meanwhile is replaced below instead).
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0) inPlace = true;
      else if (errno != EEXIST) return Fail(errno);
    }
    const std::string prefix = TemporaryPrefix(m_target);
    for (int attempt = 0; !inPlace && m_tempPath.empty(); ++attempt) {
      const std::string name = prefix + RandomSuffix();
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        m_tempPath = name;
        m_slot = Remember(m_tempPath);
      } else if (errno != EEXIST || attempt >= 100) {
        return Fail(errno);
      }
    }
  }
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    if (inPlace) ::unlink(m_target.c_str());  // new, and not known to be whole
    return Fail(error);
  }
  if (!inPlace && ::rename(m_tempPath.c_str(), m_target.c_str()) != 0) return Fail(errno);
  Forget();
  // The new name itself reaches the disk with the folder.
  const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void SafeFileWriter::Forget() {
  ForgetSlot(m_slot);
  m_slot = -1;
  m_tempPath.clear();
}

void SafeFileWriter::Abort() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  Forget();
}

}  // namespace tv
