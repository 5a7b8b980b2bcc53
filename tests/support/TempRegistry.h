// A private registry store folder for one test: TVEDIT32_REGISTRY_DIR points at a
// fresh temporary folder, removed again afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tv::test {

class TempRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tvreg-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("TVEDIT32_REGISTRY_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // Undo any read-only marks so that the folder can go.
    std::error_code ec;
    chmod(dir_.c_str(), 0700);
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_, ec))
      chmod(e.path().c_str(), 0700);
    std::filesystem::remove_all(dir_, ec);
    unsetenv("TVEDIT32_REGISTRY_DIR");
  }
  std::string UserDb() const { return dir_ + "/user.db"; }
  std::string dir_;
};

}  // namespace tv::test
