// The store's connection kept between calls: a run opens the file once, yet
// every call still reads the file that is there now, with the access it has
// now; an update that changes nothing leaves the file's bytes alone.
#include "core/RegistryStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OpenCount.h"
#include "TempRegistry.h"

namespace tv {
namespace {

using test::TempRegistry;

constexpr const char* kKey = "Software\\TAVORA\\TVEdit32\\Settings";

class StoreConnectionTest : public TempRegistry {
 protected:
  CRegistryStore& reg = CRegistryStore::Instance();

  uint32_t Read(const char* name) {
    uint32_t v = 0;
    EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, name, &v), ERROR_SUCCESS) << name;
    return v;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(StoreConnectionTest, ManyReadsAndWritesOpenTheFileOnce) {
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "A", 1), ERROR_SUCCESS);
  const int opens = tvtest::CountOpens(UserDb(), [&] {
    for (uint32_t i = 0; i < 30; ++i) {
      ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "A", i), ERROR_SUCCESS);
      ASSERT_EQ(Read("A"), i);
      std::vector<RegValue> values;
      ASSERT_EQ(reg.EnumValues(nullptr, HKEY_CURRENT_USER, kKey, &values), ERROR_SUCCESS);
    }
  });
  ASSERT_GE(opens, 0) << "inotify unavailable";
  EXPECT_LE(opens, 1);
}

// Another program replaces the store (a restore, a copy from another
// machine) or takes write access away between two calls of this one.
TEST_F(StoreConnectionTest, EachCallUsesTheFileAsItIsNow) {
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "V", 1), ERROR_SUCCESS);
  ASSERT_EQ(Read("V"), 1u);

  // A store written elsewhere, renamed over ours.
  const std::string mine = dir_;
  const std::string other = dir_ + "/other";
  ASSERT_TRUE(std::filesystem::create_directory(other));
  setenv("TVEDIT32_REGISTRY_DIR", other.c_str(), 1);
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "V", 2), ERROR_SUCCESS);
  setenv("TVEDIT32_REGISTRY_DIR", mine.c_str(), 1);
  ASSERT_EQ(std::rename((other + "/user.db").c_str(), UserDb().c_str()), 0);
  EXPECT_EQ(Read("V"), 2u);
  // A write lands in the file that is there, not in the one replaced.
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "W", 3), ERROR_SUCCESS);
  setenv("TVEDIT32_REGISTRY_DIR", other.c_str(), 1);  // nothing there any more: a fresh store
  uint32_t gone = 9;
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, "W", &gone), ERROR_FILE_NOT_FOUND);
  setenv("TVEDIT32_REGISTRY_DIR", mine.c_str(), 1);
  EXPECT_EQ(Read("W"), 3u);

  // Write access taken away: the store is read, not written.
  ASSERT_EQ(chmod(UserDb().c_str(), 0444), 0);
  EXPECT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "V", 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read("V"), 2u);
  ASSERT_EQ(chmod(UserDb().c_str(), 0600), 0);
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "V", 5), ERROR_SUCCESS);
  EXPECT_EQ(Read("V"), 5u);
}

// A child of a process that has used the store works through its own
// connection, never through the one it inherited.
TEST_F(StoreConnectionTest, ForkedChildOpensItsOwnConnection) {
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "Parent", 1), ERROR_SUCCESS);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint32_t v = 0;
    const bool ok = reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, "Parent", &v) == ERROR_SUCCESS && v == 1 &&
                    reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "Child", 2) == ERROR_SUCCESS;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Read("Child"), 2u);
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "Parent", 3), ERROR_SUCCESS);
  EXPECT_EQ(Read("Parent"), 3u);
}

TEST_F(StoreConnectionTest, UpdateThatChangesNothingLeavesTheFileAlone) {
  ASSERT_EQ(reg.WriteValues(nullptr, HKEY_CURRENT_USER, kKey,
                            {RegValue::String("List", "a\nb"), RegValue::Dword("N", 7)}),
            ERROR_SUCCESS);
  const auto update = [&](std::vector<RegValue> writes, std::vector<std::string> deletes) {
    return reg.UpdateValues(nullptr, HKEY_CURRENT_USER, kKey,
                            [&](const std::vector<RegValue>&, std::vector<RegValue>* w, std::vector<std::string>* d) {
                              *w = writes;
                              *d = deletes;
                            });
  };
  const std::string before = Bytes(UserDb());
  // The same bytes under a name spelled otherwise, and a value that is not there.
  ASSERT_EQ(update({RegValue::String("list", "a\nb"), RegValue::Dword("N", 7)}, {"Missing"}), ERROR_SUCCESS);
  EXPECT_EQ(Bytes(UserDb()), before);
  // A real change is still written, and a held value still deleted.
  ASSERT_EQ(update({RegValue::Dword("N", 8)}, {"List"}), ERROR_SUCCESS);
  EXPECT_NE(Bytes(UserDb()), before);
  EXPECT_EQ(Read("N"), 8u);
  RegValue list;
  EXPECT_EQ(reg.ReadValue(nullptr, HKEY_CURRENT_USER, kKey, "List", &list), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace tv
