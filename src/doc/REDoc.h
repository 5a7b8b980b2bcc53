// The report document: every file that is not a project report (scan, item,
// database and capital cost item reports, text files, anything else). It loads
// the file into its view's text engine byte for byte, owns the document's print
// preferences, and never writes the report file: a changed report is closed
// only after the user agrees to discard the changes, and File > Save As writes
// the text to a file the user chooses. It follows its file on disk
// (live/LiveReport.h): a rewritten report is loaded again in place.
#pragma once

#include "doc/ReportDocument.h"
#include "core/DocKind.h"
#include "core/SafeFileWriter.h"
#include "docview/Document.h"

#include <QString>

#include <cstdint>
#include <memory>

class QTimer;
class QWidget;

namespace tv {

class CDocPrefs;
class LiveReport;
class PageLineFinder;
class ProgressTask;
class TextView;

class CREDoc : public Document, public ReportDocument {
  Q_OBJECT
 public:
  // Takes orientation and read-only state from the application's settings and
  // the one-run requests of the command line (-L, -R), through the application host.
  CREDoc();
  ~CREDoc() override;

  bool OnNewDocument() override;
  // Loads the file into the first view (plain text, or rich text with its
  // formats; a damaged rich text shows what could be read and a warning),
  // read-only by the print preferences, not modified.
  bool OnOpenDocument(const QString& path) override;
  // The pending `-T` title, when there is one, names this document instead.
  void SetTitle(const QString& title) override;

  CDocPrefs* GetDocPrefs() const override { return m_pDocPrefs.get(); }
  QString GetReportPath() const override { return m_strPath; }
  // A copy of the path as it was opened (empty for a new document).
  QString GetPath() const { return m_strPath; }
  // 0 when the file was loaded as plain text (and for a new document), 1 when
  // its kind is anything else.
  int GetDocKindFlag() const { return m_nDocKind; }
  // True when the file's lines ended in CR LF (Save As writes them back so).
  bool HasCrLfLines() const { return m_bCrLf; }
  // True when the file was read as rich text (it starts with "{\rtf"): it is
  // shown with its formats and Save As writes rich text.
  bool IsRichText() const { return m_bRichText; }

  // The text engine of the first view, or null when the document has no view.
  TextView* GetTextView() const;
  TextView* ReportView() const override { return GetTextView(); }

  // Writes the view's text to `path` through a temporary file beside it that
  // is renamed into place only after every byte and the flush to the disk
  // succeeded, so a failed or cancelled write leaves an existing file as it
  // was. Line ends go back to CR LF when the report had them; a rich-text
  // document is written as rich text with its formats. A long save shows its
  // progress in the status bar and stops at Esc, leaving no file. False (with
  // a message to the user, none for a cancel) on failure.
  bool SaveTextAs(const QString& path);

  // The name Save As proposes: "<name> (edited).<ext>" beside the report, or
  // "Untitled.txt" in the home folder for a new document.
  QString SuggestedSaveAsPath() const;
  // True when Save As may write `path`; the report shown in the window is
  // refused (with a message), because the report file is never changed.
  bool AcceptSaveAsPath(const QString& path, QWidget* parent = nullptr) const;

  // Asks for the file name of Save As and writes the text there; on success
  // the window is titled with the new file and the document is no longer
  // modified. False when cancelled or failed (the document stays modified).
  bool DoSaveAs();
  // The system calls Save As writes with (the system's own unless a caller,
  // such as a test of a failing disk, hands others).
  void SetSaveFileCalls(const SafeFileWriter::FileCalls& calls) { m_saveCalls = calls; }

  // Closing a changed document offers Save As..., Discard or Cancel.
  bool SaveModified() override;

  // The file changed on disk: loads it again into the view, keeping the top
  // line's page and line (once the text has arrived that far), read-only
  // state and print preferences; not modified afterwards. A big file shows
  // its progress as an open does.
  bool ReloadFromDisk() override;
  // Asked to open again: a file changed on disk is loaded again (or, edited,
  // the user is asked).
  void OnOpenAgain() override;
  // The watcher of the file (null for a new document).
  LiveReport* Live() const { return m_live; }
  // The progress of a big open or reload, while it runs (null otherwise).
  ProgressTask* OpenTask() const { return m_openTask.get(); }

  // Send starts the mail program with the report attached (docview/SendMail.h):
  // the program and its arguments go to the system as a list, never through a
  // shell. The mail helper's full path, or empty when it is not installed.
  static QString MailProgram();

 private:
  // Opens the file and shows it in the view; false (with the message) when it cannot.
  bool LoadFile(const QString& path, bool reload);
  // Shows the file `fd` in the view: read on demand, or (rich text) streamed in.
  bool LoadIntoView(TextView* view, int fd, const QString& path);
  // The view found the report's bytes changed on disk.
  void OnReportFileChanged();
  void WatchOpenProgress();
  void OnOpenProgressTick();
  // The open's progress in the status bar ends (before a failure is told).
  void EndOpenProgress();
  void RestorePlace();
  void WatchFile();
  void OnFileSaveAs();
  void OnFileSendMail();

  int m_nDocKind = 0;
  std::unique_ptr<CDocPrefs> m_pDocPrefs;
  QString m_strPath;
  QString m_strReportPath;  // the report as opened: Save As never writes it
  bool m_bCrLf = false;
  SafeFileWriter::FileCalls m_saveCalls;
  bool m_bAskingReload = false;
  bool m_bRichText = false;
  LiveReport* m_live = nullptr;
  std::unique_ptr<ProgressTask> m_openTask;
  QTimer* m_openTimer = nullptr;
  std::unique_ptr<PageLineFinder> m_restore;  // the place to show again after a reload
  int64_t m_restoreCaretLines = 0;            // the caret's line below that place
};

}  // namespace tv
