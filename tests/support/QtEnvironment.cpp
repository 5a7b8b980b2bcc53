// One QApplication for the whole test program (offscreen), and a private
// registry folder so tests never touch the user's settings.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    m_registry = std::make_unique<QTemporaryDir>();
    ::setenv("TVEDIT32_REGISTRY_DIR", m_registry->path().toLocal8Bit().constData(), 1);
    static int argc = 1;
    static char name[] = "tvedit32_test";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override {
    m_app.reset();
    m_registry.reset();
  }

 private:
  std::unique_ptr<QTemporaryDir> m_registry;
  std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
