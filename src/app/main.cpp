// TVEdit32: the viewer and light editor of the suite's report files.
#include "app/TheApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether the windowing platform has a screen to connect to. Without one, Qt
// ends the process (SIGABRT) before any of ours runs.
bool HaveDisplay() { return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

}  // namespace

int main(int argc, char** argv) {
  // `-?` on a terminal: the usage text on standard output instead of a box.
  if (!HaveDisplay() && tv::CommandLineAsksForUsage(argc, argv)) {
    std::printf("%s\n", tv::UsageText().c_str());
    return 0;
  }
  tv::CTheApp app(argc, argv);
  return app.Run();
}
