// Writing a user's file: a failed write or flush leaves the target as it was
// and nothing behind; a good one replaces the target and keeps its mode.
#include "core/SafeFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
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
int FailingSync(int) {
  errno = EIO;
  return -1;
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
  for (const auto& c : cases) {
    TempDir dir;
    const std::string target = dir.File("ORIGINAL.txt");
    Write(target, "the original\n");
    g_room = 1000;
    tv::SafeFileWriter::SetWriteFunctionForTest(c.write);
    tv::SafeFileWriter::SetSyncFunctionForTest(c.sync);
    tv::SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(target)) << c.what;
    const bool written = writer.Write(text.data(), 2500) && writer.Write(text.data() + 2500, 2500);
    const bool ok = written && writer.Commit();
    tv::SafeFileWriter::SetWriteFunctionForTest(nullptr);
    tv::SafeFileWriter::SetSyncFunctionForTest(nullptr);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(writer.Error(), c.error) << c.what;
    EXPECT_EQ(Read(target), "the original\n") << c.what;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ORIGINAL.txt"}) << c.what;
  }
}

TEST(SafeFileWriter, CommitReplacesTheTargetKeepingItsModeAndLinks) {
  TempDir dir;
  const std::string target = dir.File("report copy.txt");
  Write(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ::symlink(target.c_str(), dir.File("link.txt").c_str());
  {
    tv::SafeFileWriter writer;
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
    tv::SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("never.txt")));
    ASSERT_TRUE(writer.Write("partial", 7));
  }
  EXPECT_EQ(dir.Names().size(), 2u);
  // A folder that does not exist cannot take the temporary file.
  tv::SafeFileWriter writer;
  EXPECT_FALSE(writer.Open(dir.File("no-such-folder/a.txt")));
  EXPECT_EQ(writer.Error(), ENOENT);
}
