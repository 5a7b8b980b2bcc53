// The recent-file list of the File menu: most recent first, kept under a
// profile section as "File1".."FileN", shown with names shortened for the menu.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tv {

class RecentFileList {
 public:
  using Reader = std::function<QString(const QString& section, const QString& entry)>;
  using Writer = std::function<void(const QString& section, const QString& entry, const QString& value)>;

  RecentFileList(int size = 6, const QString& section = QStringLiteral("Recent File List"),
                 const QString& entryFormat = QStringLiteral("File%d"), int maxDisplayLength = 30);

  // Where the list is stored; without them the list lives in memory only.
  void SetStorage(Reader reader, Writer writer);
  // Reads the entries from storage (empty entries end the list).
  void ReadList();
  // Writes every entry to storage (absent ones as empty strings).
  void WriteList() const;

  // Puts path first (moving it up when it is in the list already, compared
  // by canonical path) and stores the list.
  void Add(const QString& path);
  void Remove(int index);

  int GetSize() const { return m_nSize; }
  const QStringList& GetEntries() const { return m_entries; }
  // The menu text of entry index (without the "&1 " prefix): the path shortened
  // to the display length, or only the file name when the file lies in currentDir.
  QString GetDisplayName(int index, const QString& currentDir = QString()) const;

  // Shortens a path to maxLength characters as "/.../last/dirs/name"; a file
  // name longer than that is returned whole.
  static QString AbbreviatePath(const QString& path, int maxLength);

 private:
  int m_nSize;
  QString m_section;
  QString m_entryFormat;
  int m_nMaxDisplayLength;
  QStringList m_entries;
  Reader m_reader;
  Writer m_writer;
};

}  // namespace tv
