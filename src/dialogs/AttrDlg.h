// The File Properties dialog: the full path of the active document's file, its
// last write time, its size and four attribute boxes that the user cannot
// change. It only shows; nothing in it writes to the file.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <ctime>

class QCheckBox;
class QLabel;

namespace tv {

// Dialog resource 139. The caller passes the path and a four-character
// attribute text ('1' or '0' for read-only, hidden, system and archive).
class CAttrDlg : public QDialog {
  Q_OBJECT
 public:
  // Control ids of the dialog, kept as object names so tests and tools can find them.
  static constexpr int kIdPath = 1051;
  static constexpr int kIdLastWrite = 1052;
  static constexpr int kIdSize = 1053;
  static constexpr int kIdReadOnly = 1047;  // 1047 + i for flag i

  CAttrDlg(const QString& path, const QString& attributes, QWidget* parent = nullptr);

  // Flag i (0 read-only, 1 hidden, 2 system, 3 archive) as the boxes show it.
  int Flag(int i) const { return m_flags[i]; }
  QString PathText() const;
  QString LastWriteText() const;
  QString SizeText() const;
  QCheckBox* FlagBox(int i) const { return m_boxes[i]; }

  // "%04d-%02d-%02d  %02d:%02d" of a local time (two blanks, no seconds).
  static QString FormatLastWrite(const std::tm& local);
  // "%ld bytes" of the whole size, so reports of 2 GB and more show their real
  // size; a file that cannot be opened shows -1 (the failed size query).
  static QString FormatSize(std::int64_t size);
  // The attribute text of a path as the file system reports it on this
  // platform: read-only when the user may not write the file, hidden when its
  // name starts with a full stop; system and archive have no counterpart and
  // stay '0'. A path whose status cannot be read gives "0000".
  static QString AttributeText(const QString& path);

 private:
  void FillFileTexts();

  int m_flags[4] = {0, 0, 0, 0};
  QString m_path;
  QString m_attributes;
  QLabel* m_pathLabel = nullptr;
  QLabel* m_lastWriteLabel = nullptr;
  QLabel* m_sizeLabel = nullptr;
  QCheckBox* m_boxes[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace tv
