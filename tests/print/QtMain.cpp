// One QApplication on the offscreen platform for the whole test program.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  // Setting QT_QPA_PLATFORM only takes effect when it is unset, because setenv's zero flag keeps
  // any value already there.
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // These are static because QApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "print_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// gtest takes ownership of the environment and calls SetUp once, before the first test.
[[maybe_unused]] ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
