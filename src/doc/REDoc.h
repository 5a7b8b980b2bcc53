// The report document: every file that is not a project report (scan, item,
// database and capital cost item reports, text files, anything else). It loads
// the file into the document's text byte for byte (rich text with its
// formats), and never writes the report file: a changed report is closed only
// after the user agrees to discard the changes, and File > Save As writes the
// text to a file the user chooses, with the report's line ends.
#pragma once

#include "doc/ReportDocument.h"
#include "core/DocKind.h"
#include "core/SafeFileWriter.h"

#include <QString>

#include <cstdint>
#include <memory>

class QTimer;
class QWidget;

namespace tv {

class ProgressTask;

class CREDoc : public ReportDocument {
  Q_OBJECT
 public:
  // Takes orientation and read-only state from the application's settings and
  // the one-run requests of the command line (-L, -R), through the application host.
  CREDoc();
  ~CREDoc() override;

  bool OnNewDocument() override;
  // Loads the file into the text (plain text, or rich text with its formats;
  // a damaged rich text shows what could be read and a warning), read-only
  // by the print preferences, not modified.
  bool OnOpenDocument(const QString& path) override;

  // 0 when the file was loaded as plain text (and for a new document), 1 when
  // its kind is anything else.
  int GetDocKindFlag() const { return m_nDocKind; }
  // True when the file's first line ended in CR LF.
  bool HasCrLfLines() const { return m_bCrLf; }
  // True when the file was read as rich text (it starts with "{\rtf"): it is
  // shown with its formats and Save As writes rich text.
  bool IsRichText() const { return m_bRichText; }

  // The progress of a big open or reload, while it runs (null otherwise).
  ProgressTask* OpenTask() const { return m_openTask.get(); }
  // The system calls Save As writes with (the system's own unless a caller,
  // such as a test of a failing disk, hands others).
  void SetSaveFileCalls(const SafeFileWriter::FileCalls& calls) { m_saveCalls = calls; }

  // Send starts the mail program with the report attached (docview/SendMail.h):
  // the program and its arguments go to the system as a list, never through a
  // shell. The mail helper's full path, or empty when it is not installed.
  static QString MailProgram();

 protected:
  // The file changed on disk: loads it again, keeping read-only state and
  // print preferences; not modified afterwards. A big file shows its progress
  // as an open does.
  bool LoadAgain() override;
  // Writes the text to `path` through a temporary file beside it that is
  // renamed into place only after every byte and the flush to the disk
  // succeeded, so a failed or cancelled write leaves an existing file as it
  // was. Line ends go back to CR LF when the report had them; a rich-text
  // document is written as rich text with its formats. A long save shows its
  // progress in the status bar and stops at Esc, leaving no file.
  bool WriteText(const QString& path) override;

 private:
  // Opens the file and shows it; false (with the message) when it cannot.
  bool LoadFile(const QString& path, bool reload);
  // Loads the file `fd` into the text: read on demand, or (rich text) streamed in.
  bool LoadText(int fd, const QString& path);
  void WatchOpenProgress();
  void OnOpenProgressTick();
  // The open's progress in the status bar ends (before a failure is told).
  void EndOpenProgress();

  int m_nDocKind = 0;
  bool m_bCrLf = false;
  SafeFileWriter::FileCalls m_saveCalls;
  bool m_bRichText = false;
  std::unique_ptr<ProgressTask> m_openTask;
  QTimer* m_openTimer = nullptr;
};

}  // namespace tv
