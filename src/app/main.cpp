// TVEdit32: the viewer and light editor of the suite's report files.
#include "app/TheApp.h"
#include "core/CommandLineInfo.h"
#include "core/Version.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether a local X server listens for display number `display`: its socket,
// abstract or in /tmp/.X11-unix, accepts a connection.
bool LocalXServerListens(const std::string& display) {
  const std::string path = "/tmp/.X11-unix/X" + display;
  for (bool abstract : {true, false}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    std::memcpy(addr.sun_path + offset, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1 - offset));
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0;
    ::close(fd);
    if (connected) return true;
  }
  return false;
}

// Whether the windowing platform has a screen to connect to. Without one, Qt
// ends the process (SIGABRT) before any of ours runs. A remote X display is
// taken on trust; a local one must be listening.
bool HaveDisplay() {
  if (Set("WAYLAND_DISPLAY")) return true;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0)
    return true;  // offscreen, vnc and the like need no screen
  if (!Set("DISPLAY")) return false;
  const std::string display = std::getenv("DISPLAY");
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  return LocalXServerListens(number);
}

}  // namespace

int main(int argc, char** argv) {
  switch (tv::CommandLineAsksForInfo(argc, argv)) {
    case tv::InfoRequest::Help:
      std::fputs(tv::HelpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case tv::InfoRequest::Version:
      std::fputs(tv::VersionText("TVEdit32").c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case tv::InfoRequest::None:
      break;
  }
  if (!HaveDisplay()) {
    // `-?` on a terminal: the usage text on standard output instead of a box.
    if (tv::CommandLineAsksForUsage(argc, argv)) {
      std::printf("%s\n", tv::UsageText().c_str());
      return 0;
    }
    // -p and -pt print without a window: from a terminal without a display too.
    tv::CCommandLineInfo request;  // the framework's part alone: no option acts
    tv::ParseCommandLine(request, argc, argv);
    if (request.m_nShellCommand == tv::CCommandLineInfo::FilePrint ||
        request.m_nShellCommand == tv::CCommandLineInfo::FilePrintTo) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
      // Qt would end the process with an abort and a text about reinstalling.
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr, "TVEdit32: cannot open display%s%s\n", display && *display ? " " : "",
                   display ? display : "");
      return 1;
    }
  }
  tv::CTheApp app(argc, argv);
  return app.Run();
}
