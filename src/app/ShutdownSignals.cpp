// The self-pipe: the one thing a signal handler may safely do is write().
#include "app/ShutdownSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <iterator>

namespace tv {

namespace {

int g_pipe[2] = {-1, -1};

// Logout and `kill` (SIGTERM, SIGHUP), and Ctrl+C in the terminal that started us.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// What each had before us, given back at the end.
struct sigaction g_before[std::size(kSignals)];
bool g_taken[std::size(kSignals)] = {};

// A hang-up or Ctrl+C that whoever started us chose to ignore (nohup, a
// background job of a script) stays ignored, as in every other program;
// SIGTERM always asks for the clean end.
bool Inherit(int signalNumber, const struct sigaction& before) {
  return signalNumber != SIGTERM && before.sa_handler == SIG_IGN && (before.sa_flags & SA_SIGINFO) == 0;
}

void OnSignal(int signalNumber) {
  const int savedErrno = errno;
  const char byte = static_cast<char>(signalNumber);
  // A full pipe already holds a request; nothing more is needed.
  (void)!::write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent) {
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::ReadPipe);
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (g_taken[i] || ::sigaction(kSignals[i], nullptr, &g_before[i]) != 0) continue;
    if (Inherit(kSignals[i], g_before[i])) continue;
    g_taken[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

ShutdownSignals::~ShutdownSignals() {
  // Back to what was there before: a signal after the interface is gone acts
  // as it would have without us.
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (!g_taken[i]) continue;
    ::sigaction(kSignals[i], &g_before[i], nullptr);
    g_taken[i] = false;
  }
}

void ShutdownSignals::ReadPipe() {
  char bytes[16];
  ssize_t n;
  while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < n; ++i) emit shutdownRequested(bytes[i]);
}

}  // namespace tv
