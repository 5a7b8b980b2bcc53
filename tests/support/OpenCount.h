// How many times a file is opened while some code runs, as the kernel sees
// it (inotify's IN_OPEN on the file): a descriptor duplicated or handed on is
// no open, every open() of the file by any name is one.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tvtest {

// -1 when the file cannot be watched.
inline int CountOpens(const std::string& path, const std::function<void()>& run) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return -1;
  if (::inotify_add_watch(watch, path.c_str(), IN_OPEN) < 0) {
    ::close(watch);
    return -1;
  }
  run();
  int opens = 0;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(watch, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (e->mask & IN_OPEN) ++opens;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  ::close(watch);
  return opens;
}

}  // namespace tvtest
