#include "live/ReportWatcher.h"

#include "docview/FilePath.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

namespace tv {

namespace {

FileIdentity FromStat(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.size = static_cast<int64_t>(st.st_size);
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.device = static_cast<uint64_t>(st.st_dev);
  return id;
}

}  // namespace

FileIdentity FileIdentity::Of(const QString& path) {
  struct stat st {};
  if (::stat(EncodePath(path).constData(), &st) != 0) return {};
  return FromStat(st);
}

FileIdentity FileIdentity::OfOpenFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return FromStat(st);
}

ReportWatcher::ReportWatcher(const QString& path, QObject* parent) : QObject(parent), m_path(path) {
  m_shown = m_lastSeen = FileIdentity::Of(path);
  m_watcher = new QFileSystemWatcher(this);
  // The folder tells of a file renamed over the report, deleted or created again.
  const QString folder = QFileInfo(path).absolutePath();
  if (!folder.isEmpty()) m_watcher->addPath(folder);
  Rearm();
  connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ReportWatcher::Look);
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ReportWatcher::Look);

  m_settle = new QTimer(this);
  m_settle->setSingleShot(true);
  m_settle->setInterval(kSettleMs);
  connect(m_settle, &QTimer::timeout, this, &ReportWatcher::Settled);

  m_poll = new QTimer(this);
  m_poll->setInterval(kPollMs);
  connect(m_poll, &QTimer::timeout, this, &ReportWatcher::Look);
  m_poll->start();
}

ReportWatcher::~ReportWatcher() = default;

void ReportWatcher::Rearm() {
  // inotify follows the inode: after a rename over the report, or a delete and
  // a new file, the name must be watched again.
  if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
  if (QFileInfo::exists(m_path)) m_watcher->addPath(m_path);
}

void ReportWatcher::SetShown(const FileIdentity& identity) {
  m_shown = identity;
  // A change that came while the window was loading must still be seen.
  Look();
}

void ReportWatcher::Look() {
  const FileIdentity now = FileIdentity::Of(m_path);
  if (now != m_lastSeen) {
    if (now.inode != m_lastSeen.inode || now.exists != m_lastSeen.exists) Rearm();
    m_lastSeen = now;
    m_settle->start();  // (again): the writer may not be done
    return;
  }
  if (now != m_shown && !m_settle->isActive()) m_settle->start();
}

void ReportWatcher::Settled() {
  const FileIdentity now = FileIdentity::Of(m_path);
  if (now != m_lastSeen) {
    // Still being written: wait for it to stand still.
    m_lastSeen = now;
    m_settle->start();
    return;
  }
  Report(now);
}

void ReportWatcher::CheckNow() {
  const FileIdentity now = FileIdentity::Of(m_path);
  if (now.inode != m_lastSeen.inode || now.exists != m_lastSeen.exists) Rearm();
  m_lastSeen = now;
  m_settle->stop();
  Report(now);
}

void ReportWatcher::Report(const FileIdentity& now) {
  if (now == m_shown) return;
  const bool gone = !now.exists;
  const bool wasGone = !m_shown.exists;
  // Said once per state: the window answers by loading again (SetShown) or
  // by keeping what it shows until the next change.
  m_shown = now;
  if (gone) {
    if (!wasGone) emit removed();
    return;
  }
  emit changed();
}

}  // namespace tv
