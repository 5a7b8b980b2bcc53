// SIGTERM, SIGHUP and SIGINT (`kill`, logout, Ctrl+C) as a request to shut down cleanly. The
// handler only writes the signal's number into a pipe; a socket notifier
// reads it on the interface thread, where the shut-down itself can run.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace tv {

class ShutdownSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers for SIGTERM, SIGHUP and SIGINT (once per process; a second
  // object takes the signals over).
  explicit ShutdownSignals(QObject* parent = nullptr);
  ~ShutdownSignals() override;

 signals:
  // Emitted on the interface thread, once per signal received.
  void shutdownRequested(int signalNumber);

 private:
  void ReadPipe();
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace tv
