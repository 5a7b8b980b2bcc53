/*
 * Keeps two index-aligned lists, the paths and their RecentPlace values. Both are mirrored through
 * optional reader and writer callbacks into two profile sections that share the entry names
 * "File1".."FileN". Add and Remove rewrite every slot through WriteList, while SetPlace writes
 * only its one place slot. Paths are matched through SameFileKey on absolute paths. Menu texts
 * pass through DisplayPath and then AbbreviatePath.
 */
#include "docview/RecentFileList.h"

#include "docview/Document.h"
#include "docview/FilePath.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tv {

// size is both the most entries kept and the number of slots every write covers.
RecentFileList::RecentFileList(int size, const QString& section, const QString& entryFormat,
                               int maxDisplayLength)
    : m_nSize(size), m_section(section), m_entryFormat(entryFormat), m_nMaxDisplayLength(maxDisplayLength) {}

void RecentFileList::SetStorage(Reader reader, Writer writer) {
  m_reader = std::move(reader);
  m_writer = std::move(writer);
}

namespace {

// "top,caret,size,mtime,path": the path guards against a list reordered by
// a program that keeps only the file entries.
QString PlaceText(const RecentPlace& p, const QString& path) {
  // An invalid place is stored as an empty string, which ParsePlace reads back as an invalid
  // place.
  if (!p.IsValid()) return QString();
  // For example, top 120, caret 130, size 4096, mtime 5000 and the path "/a,b.txt" give
  // "120,130,4096,5000,/a,b.txt".
  return QStringLiteral("%1,%2,%3,%4,%5").arg(p.top).arg(p.caret).arg(p.size).arg(p.mtimeMs).arg(path);
}

RecentPlace ParsePlace(const QString& text, const QString& path) {
  RecentPlace p;
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() < 5) return p;
  // A path may contain commas, so every part from the fifth on is joined back. In "1,2,3,4,/x,y"
  // the path is "/x,y". A place saved for another path is dropped.
  if (QStringList(parts.mid(4)).join(QLatin1Char(',')) != path) return p;
  bool ok[4] = {};
  const RecentPlace read{parts[0].toLongLong(&ok[0]), parts[1].toLongLong(&ok[1]), parts[2].toLongLong(&ok[2]),
                         parts[3].toLongLong(&ok[3])};
  // All four numbers must parse, and top and caret must be non-negative; otherwise the place stays
  // invalid.
  if (ok[0] && ok[1] && ok[2] && ok[3] && read.IsValid()) p = read;
  return p;
}

}  // namespace

QString RecentFileList::EntryName(int i) const {
  // With the default format "File%d", entry 3 is named "File3".
  return QString(m_entryFormat).replace(QStringLiteral("%d"), QString::number(i));
}

void RecentFileList::ReadList() {
  m_entries.clear();
  m_places.clear();
  if (!m_reader) return;
  for (int i = 1; i <= m_nSize; ++i) {
    const QString value = m_reader(m_section, EntryName(i));
    // The first empty entry ends the list, so entries stored after a gap are never read.
    if (value.isEmpty()) break;
    m_entries.append(value);
    m_places.append(ParsePlace(m_reader(PlaceSection(), EntryName(i)), value));
  }
}

void RecentFileList::WriteList() const {
  if (!m_writer) return;
  for (int i = 1; i <= m_nSize; ++i) {
    // Slots past the current entries are written empty, which clears names left over from a longer
    // list.
    m_writer(m_section, EntryName(i), i <= m_entries.size() ? m_entries[i - 1] : QString());
    WritePlace(i - 1);
  }
}

void RecentFileList::WritePlace(int index) const {
  // An index beyond size has no slot in storage, so nothing is written for it.
  if (!m_writer || index < 0 || index >= m_nSize) return;
  const bool have = index < m_entries.size() && index < m_places.size();
  m_writer(PlaceSection(), EntryName(index + 1), have ? PlaceText(m_places[index], m_entries[index]) : QString());
}

void RecentFileList::Add(const QString& path) {
  if (path.isEmpty()) return;
  const QString full = AbsolutePath(path);
  const QString key = SameFileKey(full);
  RecentPlace place;
  // The loop runs backwards so that removeAt does not shift entries still to be visited. Every
  // duplicate is removed. The place kept is the one from the lowest matching index, which is the
  // most recent.
  for (int i = m_entries.size() - 1; i >= 0; --i)
    if (SameFileKey(m_entries[i]) == key) {
      if (i < m_places.size()) place = m_places.takeAt(i);
      m_entries.removeAt(i);
    }
  // Stored absolute, so a relative name given later still matches through SameFileKey. The list is
  // then cut to size, and the places to match.
  m_entries.prepend(full);
  m_places.prepend(place);
  while (m_entries.size() > m_nSize) m_entries.removeLast();
  while (m_places.size() > m_entries.size()) m_places.removeLast();
  WriteList();
}

void RecentFileList::Remove(int index) {
  if (index < 0 || index >= m_entries.size()) return;
  m_entries.removeAt(index);
  if (index < m_places.size()) m_places.removeAt(index);
  WriteList();
}

void RecentFileList::SetPlace(const QString& path, const RecentPlace& place) {
  if (path.isEmpty()) return;
  const QString key = SameFileKey(AbsolutePath(path));
  while (m_places.size() < m_entries.size()) m_places.append(RecentPlace{});
  for (int i = 0; i < m_entries.size(); ++i)
    if (SameFileKey(m_entries[i]) == key) {
      // An unchanged place writes nothing, which spares the store a write on every close.
      if (m_places[i] == place) return;
      m_places[i] = place;
      WritePlace(i);
      return;
    }
}

RecentPlace RecentFileList::GetPlace(const QString& path) const {
  if (path.isEmpty()) return {};
  const QString key = SameFileKey(AbsolutePath(path));
  for (int i = 0; i < m_entries.size() && i < m_places.size(); ++i)
    if (SameFileKey(m_entries[i]) == key) return m_places[i];
  return {};
}

RecentPlace RecentFileList::PlaceIfUnchanged(const QString& path) const {
  const RecentPlace p = GetPlace(path);
  if (!p.IsValid()) return {};
  const QFileInfo info(path);
  // Any difference in existence, size or modification time in milliseconds makes the place
  // invalid, so the report opens at its top.
  if (!info.exists() || info.size() != p.size || info.lastModified().toMSecsSinceEpoch() != p.mtimeMs) return {};
  return p;
}

QString RecentFileList::GetDisplayName(int index, const QString& currentDir) const {
  if (index < 0 || index >= m_entries.size()) return QString();
  // Names that are not UTF-8 are kept as bytes (docview/FilePath.h) and shown readably.
  const QString path = DisplayPath(m_entries[index]);
  if (!currentDir.isEmpty()) {
    // The folder is everything before the last '/', but at least one character. "/home/a/r.txt"
    // gives "/home/a", and "/r.txt" gives "/".
    const QString folder = path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 1));
    if (QDir::cleanPath(folder) == QDir::cleanPath(currentDir))
      return AbbreviatePath(FileNameOf(path), m_nMaxDisplayLength);
  }
  return AbbreviatePath(path, m_nMaxDisplayLength);
}

namespace {
QString CutName(const QString& name, int maxLength) {
  if (name.size() <= maxLength) return name;
  // When the limit leaves no room for "...", the name is simply cut. With a limit of 10,
  // "abcdefghijkl" becomes "abcdefg...".
  if (maxLength <= 3) return name.left(qMax(0, maxLength));
  return name.left(maxLength - 3) + QStringLiteral("...");
}
}  // namespace

QString RecentFileList::AbbreviatePath(const QString& path, int maxLength) {
  if (path.size() <= maxLength) return path;
  const int lastSep = path.lastIndexOf(QLatin1Char('/'));
  // A name that alone is too long (the store may hold anything) is cut too:
  // the menu must stay usable.
  const QString name = CutName(path.mid(lastSep + 1), maxLength);
  if (lastSep < 0) return name;
  // Keep the root ("/" or the first component of a relative path) and as many
  // trailing folders as fit after "...".
  const int rootEnd = path.startsWith(QLatin1Char('/')) ? 1 : path.indexOf(QLatin1Char('/')) + 1;
  const QString root = path.left(rootEnd);
  QString rest = path.mid(rootEnd);
  // Leading folders are dropped one at a time until the rest fits. For
  // "/home/user/docs/reports/r.txt" with a limit of 20, the result is "/.../reports/r.txt", 18
  // characters.
  while (true) {
    const int sep = rest.indexOf(QLatin1Char('/'));
    if (sep < 0) break;
    rest = rest.mid(sep);  // keeps the separator in front
    if (root.size() + 3 + rest.size() <= maxLength) return root + QStringLiteral("...") + rest;
    rest = rest.mid(1);
  }
  // When not even the root, "..." and the file name fit, only the name is returned, possibly cut.
  return name;
}

}  // namespace tv
