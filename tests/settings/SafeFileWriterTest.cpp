// Writing a user's file: a failed write or flush leaves the target as it was
// and nothing behind; a good one replaces the target and keeps its mode; a
// process killed in the middle leaves nothing behind either, or (where the
// temporary must have a name) what it left is swept by a later save.
#include "core/SafeFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TempDir {
  TempDir() {
    char pattern[] = "/tmp/tv-safewrite-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string path;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Stand-ins for the system: a disk that fills after 1000 bytes, a short
// write followed by a full disk, and a flush that fails.
int64_t g_room = 0;
ssize_t FillingDisk(int fd, const void* data, size_t size) {
  if (g_room <= 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t n = std::min<size_t>(size, static_cast<size_t>(g_room));
  g_room -= static_cast<int64_t>(n);
  return ::write(fd, data, n);
}
// Whether the file system of `folder` makes unnamed files.
bool HasUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int FailingSync(int) {
  errno = EIO;
  return -1;
}

// A writer on the system's own calls, with or without unnamed temporaries.
tv::SafeFileWriter::FileCalls Temporaries(bool named) {
  tv::SafeFileWriter::FileCalls calls;
  calls.unnamedTemporaries = !named;
  return calls;
}

}  // namespace

TEST(SafeFileWriter, FailuresLeaveTheTargetAndNoLeftovers) {
  const struct {
    const char* what;
    tv::SafeFileWriter::WriteFn write;
    tv::SafeFileWriter::SyncFn sync;
    int error;
  } cases[] = {
      {"disk full while writing", FillingDisk, nullptr, ENOSPC},
      {"flush to the disk fails", nullptr, FailingSync, EIO},
  };
  const std::string text(5000, 'x');
  for (const bool named : {false, true}) {
    for (const auto& c : cases) {
      TempDir dir;
      const std::string target = dir.File("ORIGINAL.txt");
      Write(target, "the original\n");
      g_room = 1000;
      tv::SafeFileWriter::FileCalls calls = Temporaries(named);
      calls.write = c.write;
      calls.sync = c.sync;
      tv::SafeFileWriter writer(calls);
      ASSERT_TRUE(writer.Open(target)) << c.what;
      const bool written = writer.Write(text.data(), 2500) && writer.Write(text.data() + 2500, 2500);
      const bool ok = written && writer.Commit();
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(writer.Error(), c.error) << c.what;
      EXPECT_EQ(Read(target), "the original\n") << c.what;
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"ORIGINAL.txt"}) << c.what;
    }
  }
}

TEST(SafeFileWriter, CommitReplacesTheTargetKeepingItsModeAndLinks) {
  for (const bool named : {false, true}) {
    TempDir dir;
    const std::string target = dir.File("report copy.txt");
    Write(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ::symlink(target.c_str(), dir.File("link.txt").c_str());
    {
      tv::SafeFileWriter writer(Temporaries(named));
      ASSERT_TRUE(writer.Open(dir.File("link.txt")));
      ASSERT_TRUE(writer.Write("new text", 8));
      ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(Read(target), "new text");
    struct stat st {};
    ASSERT_EQ(::lstat(dir.File("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link chosen stays a link";
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Abandoned without Commit (a cancel): nothing new appears.
    {
      tv::SafeFileWriter writer(Temporaries(named));
      ASSERT_TRUE(writer.Open(dir.File("never.txt")));
      ASSERT_TRUE(writer.Write("partial", 7));
    }
    EXPECT_EQ(dir.Names().size(), 2u);
    // A new file: its name appears only when it is whole, with the usual mode.
    {
      const mode_t mask = ::umask(022);
      tv::SafeFileWriter writer(Temporaries(named));
      ASSERT_TRUE(writer.Open(dir.File("new.txt")));
      EXPECT_EQ(writer.Unnamed(), !named && HasUnnamedFiles(dir.path));
      ASSERT_TRUE(writer.Write("fresh", 5));
      EXPECT_EQ(dir.Names().size(), writer.Unnamed() ? 2u : 3u);
      ASSERT_TRUE(writer.Commit());
      ::umask(mask);
    }
    EXPECT_EQ(Read(dir.File("new.txt")), "fresh");
    ASSERT_EQ(::stat(dir.File("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.txt", "new.txt", "report copy.txt"}));
    // A folder that does not exist cannot take the temporary file.
    tv::SafeFileWriter writer(Temporaries(named));
    EXPECT_FALSE(writer.Open(dir.File("no-such-folder/a.txt")));
    EXPECT_EQ(writer.Error(), ENOENT);
  }
}

namespace {

// A child process that saves a big file over `target` and says on `ready`
// once some megabytes are written (and whether its temporary has a name);
// it would go on for a long while. Returns its process id.
pid_t StartBigSave(const std::string& target, bool named, int ready) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  tv::SafeFileWriter writer(Temporaries(named));
  if (!writer.Open(target)) ::_exit(2);
  const std::string chunk(1 << 20, 'z');
  for (int i = 0; i < 1024; ++i) {
    if (!writer.Write(chunk.data(), chunk.size())) ::_exit(3);
    if (i == 4) {
      const char said = writer.TempPath().empty() ? 'U' : 'N';
      if (::write(ready, &said, 1) != 1) ::_exit(4);
    }
  }
  ::_exit(5);  // never committed: not reached while the test works
}

}  // namespace

// A save killed outright (SIGKILL: no handler runs) in the middle of its
// writing leaves the folder as it was: the temporary never had a name.
TEST(SafeFileWriter, AKilledSaveLeavesNothingBehind) {
  TempDir dir;
  if (!HasUnnamedFiles(dir.path)) GTEST_SKIP() << "no unnamed files on " << dir.path;
  const std::string target = dir.File("ORIGINAL.txt");
  Write(target, "the original\n");
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = StartBigSave(target, false, pipeFds[1]);
  ASSERT_GT(child, 0);
  char said = 0;
  ASSERT_EQ(::read(pipeFds[0], &said, 1), 1);
  EXPECT_EQ(said, 'U');
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"ORIGINAL.txt"});
  EXPECT_EQ(Read(target), "the original\n");
}

// Where the temporary must have a name, the signals that end a process
// remove it first, and the process still ends by the signal.
TEST(SafeFileWriter, ANamedTemporaryGoesWithTheSignalThatEndsTheProcess) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    const std::string target = dir.File("ORIGINAL.txt");
    Write(target, "the original\n");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = StartBigSave(target, true, pipeFds[1]);
    ASSERT_GT(child, 0);
    char said = 0;
    ASSERT_EQ(::read(pipeFds[0], &said, 1), 1);
    EXPECT_EQ(said, 'N') << sig;
    EXPECT_EQ(dir.Names().size(), 2u) << sig;  // the temporary is there while it writes
    ::kill(child, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ORIGINAL.txt"}) << sig;
    EXPECT_EQ(Read(target), "the original\n") << sig;
  }
}

// What a killed process left (SIGKILL, or a machine that stopped) is taken
// away by the next save into the folder once it is old: only our own
// temporaries, only this user's, never a file of the user's that looks alike.
TEST(SafeFileWriter, ASaveSweepsOldTemporariesOfOurs) {
  TempDir dir;
  const std::string target = dir.File("ORIGINAL.txt");
  Write(target, "the original\n");
  const struct {
    const char* name;
    int ageSeconds;
    bool swept;
  } files[] = {
      {".ORIGINAL.txt.tvsave-aB3xY9", 3600, true},       // ours, long abandoned
      {".other report.prp.tvsave-Qq0000", 3600, true},   // ours, for another file
      {".ORIGINAL.txt.tvsave-fresh1", 60, false},        // ours, maybe still written
      {".ORIGINAL.txt.a8Kx9Q", 3600, false},             // not marked as ours
      {".config.backup", 3600, false},                   // not our pattern
      {".ORIGINAL.txt.tvsave-ab", 3600, false},          // too short
  };
  for (const auto& f : files) {
    Write(dir.File(f.name), "left");
    const timespec times[2] = {{::time(nullptr) - f.ageSeconds, 0}, {::time(nullptr) - f.ageSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(f.name).c_str(), times, 0), 0);
  }
  // An old folder of that name is not ours to remove either.
  ASSERT_EQ(::mkdir(dir.File(".x.tvsave-dir123").c_str(), 0700), 0);
  {
    tv::SafeFileWriter writer(Temporaries(true));
    ASSERT_TRUE(writer.Open(target));
    ASSERT_TRUE(writer.Write("new", 3));
    ASSERT_TRUE(writer.Commit());
  }
  EXPECT_EQ(Read(target), "new");
  for (const auto& f : files) EXPECT_EQ(::access(dir.File(f.name).c_str(), F_OK) != 0, f.swept) << f.name;
  EXPECT_EQ(::access(dir.File(".x.tvsave-dir123").c_str(), F_OK), 0);
}
