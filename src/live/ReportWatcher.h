// ReportWatcher: keeps an eye on one report file for the window that shows it.
// The suite rewrites reports in place, replaces them by renaming a new file
// over them, deletes them and writes them again; the watcher notices each of
// these (inotify through QFileSystemWatcher on the file and its folder, and a
// slow poll of size, modification time and inode behind it for file systems
// that send no events), waits until the file has stopped changing, and then
// says once what became of it. A file replaced by rename is watched again
// under its name at once.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QFileSystemWatcher;
class QTimer;

namespace tv {

// What tells one state of a file from another without reading it.
struct FileIdentity {
  bool exists = false;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  uint64_t inode = 0;
  uint64_t device = 0;
  bool operator==(const FileIdentity&) const = default;

  // The file at `path` as it is now (never opens it, so it never blocks on a FIFO).
  static FileIdentity Of(const QString& path);
  // The open file `fd` (what a load actually read).
  static FileIdentity OfOpenFile(int fd);
};

class ReportWatcher : public QObject {
  Q_OBJECT
 public:
  // A change counts once the file has stayed the same this long.
  static constexpr int kSettleMs = 600;
  // The poll behind the events.
  static constexpr int kPollMs = 2000;

  // Starts watching `path`; what it is now is what the window shows.
  explicit ReportWatcher(const QString& path, QObject* parent = nullptr);
  ~ReportWatcher() override;

  // The state of the file the window shows (set it from the file a load read).
  void SetShown(const FileIdentity& identity);
  const FileIdentity& Shown() const { return m_shown; }
  // Looks at the file now, without waiting for it to settle: a change found is
  // reported at once (a hand-off of a report that is open asks for this).
  void CheckNow();

 signals:
  // The file differs from what is shown and has settled (it was rewritten,
  // replaced, or has appeared again after it was deleted).
  void changed();
  // The file is gone (deleted, or renamed away) and has stayed gone.
  void removed();

 private:
  void Look();
  void Settled();
  void Report(const FileIdentity& now);
  void Rearm();

  QString m_path;
  QFileSystemWatcher* m_watcher = nullptr;
  QTimer* m_settle = nullptr;
  QTimer* m_poll = nullptr;
  FileIdentity m_shown;
  FileIdentity m_lastSeen;
};

}  // namespace tv
