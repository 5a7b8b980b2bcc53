#include "docview/RecentFileList.h"

#include "docview/Document.h"
#include "docview/FilePath.h"

#include <QDir>
#include <algorithm>

namespace tv {

RecentFileList::RecentFileList(int size, const QString& section, const QString& entryFormat,
                               int maxDisplayLength)
    : m_nSize(size), m_section(section), m_entryFormat(entryFormat), m_nMaxDisplayLength(maxDisplayLength) {}

void RecentFileList::SetStorage(Reader reader, Writer writer) {
  m_reader = std::move(reader);
  m_writer = std::move(writer);
}

void RecentFileList::ReadList() {
  m_entries.clear();
  if (!m_reader) return;
  for (int i = 1; i <= m_nSize; ++i) {
    const QString value = m_reader(m_section, QString(m_entryFormat).replace(QStringLiteral("%d"), QString::number(i)));
    if (value.isEmpty()) break;
    m_entries.append(value);
  }
}

void RecentFileList::WriteList() const {
  if (!m_writer) return;
  for (int i = 1; i <= m_nSize; ++i)
    m_writer(m_section, QString(m_entryFormat).replace(QStringLiteral("%d"), QString::number(i)),
             i <= m_entries.size() ? m_entries[i - 1] : QString());
}

void RecentFileList::Add(const QString& path) {
  if (path.isEmpty()) return;
  const QString full = AbsolutePath(path);
  const QString key = SameFileKey(full);
  for (int i = m_entries.size() - 1; i >= 0; --i)
    if (SameFileKey(m_entries[i]) == key) m_entries.removeAt(i);
  m_entries.prepend(full);
  while (m_entries.size() > m_nSize) m_entries.removeLast();
  WriteList();
}

void RecentFileList::Remove(int index) {
  if (index < 0 || index >= m_entries.size()) return;
  m_entries.removeAt(index);
  WriteList();
}

QString RecentFileList::GetDisplayName(int index, const QString& currentDir) const {
  if (index < 0 || index >= m_entries.size()) return QString();
  // Names that are not UTF-8 are kept as bytes (docview/FilePath.h) and shown readably.
  const QString path = DisplayPath(m_entries[index]);
  if (!currentDir.isEmpty()) {
    const QString folder = path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 1));
    if (QDir::cleanPath(folder) == QDir::cleanPath(currentDir))
      return AbbreviatePath(FileNameOf(path), m_nMaxDisplayLength);
  }
  return AbbreviatePath(path, m_nMaxDisplayLength);
}

namespace {
QString CutName(const QString& name, int maxLength) {
  if (name.size() <= maxLength) return name;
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
  while (true) {
    const int sep = rest.indexOf(QLatin1Char('/'));
    if (sep < 0) break;
    rest = rest.mid(sep);  // keeps the separator in front
    if (root.size() + 3 + rest.size() <= maxLength) return root + QStringLiteral("...") + rest;
    rest = rest.mid(1);
  }
  return name;
}

}  // namespace tv
