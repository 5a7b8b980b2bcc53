// A registry of its own for each test: TVEDIT32_REGISTRY_DIR at a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class TempRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvreg-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside pattern's own buffer, so pattern then names the created
    // folder; a null result stops SetUp.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("TVEDIT32_REGISTRY_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions go back onto the folder and its direct entries before remove_all, so a
    // test that took them away is still cleaned up; errors land in ec and are ignored.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
    unsetenv("TVEDIT32_REGISTRY_DIR");
  }
  std::filesystem::path dir_;
};
