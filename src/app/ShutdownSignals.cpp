// The self-pipe: the one thing a signal handler may safely do is write().
#include "app/ShutdownSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace tv {

namespace {

int g_pipe[2] = {-1, -1};

// Logout and `kill` (SIGTERM, SIGHUP), and Ctrl+C in the terminal that started us.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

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
  for (int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
  // Back to the default: a signal after the interface is gone ends the process.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
}

void ShutdownSignals::ReadPipe() {
  char bytes[16];
  ssize_t n;
  while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < n; ++i) emit shutdownRequested(bytes[i]);
}

}  // namespace tv
