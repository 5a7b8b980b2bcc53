// The recent-file list of the File menu: most recent first, kept under a
// profile section as "File1".."FileN", shown with names shortened for the menu.
// Beside it, in the section "<section> Positions" under the same entry names,
// each report's place when it was last closed: its top line and caret (as text
// positions) and the file's size and time then, so that reopening the same,
// unchanged file returns there.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tv {

// Where a report was left.
struct RecentPlace {
  int64_t top = -1;     // start of the top line
  int64_t caret = -1;
  int64_t size = -1;    // the file's size and modification time (ms) then
  int64_t mtimeMs = -1;
  bool IsValid() const { return top >= 0 && caret >= 0; }
  bool operator==(const RecentPlace&) const = default;
};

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

  // Keeps where the report `path` was left (nothing when it is not in the
  // list), and stores it.
  void SetPlace(const QString& path, const RecentPlace& place);
  // Where `path` was left; not valid when unknown.
  RecentPlace GetPlace(const QString& path) const;
  // The place of `path` when the file still has the size and time it had
  // then; otherwise not valid (the report opens at its top).
  RecentPlace PlaceIfUnchanged(const QString& path) const;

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
  QList<RecentPlace> m_places;  // one per entry
  QString PlaceSection() const { return m_section + QStringLiteral(" Positions"); }
  QString EntryName(int i) const;
  void WritePlace(int index) const;
  Reader m_reader;
  Writer m_writer;
};

}  // namespace tv
