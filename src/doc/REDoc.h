// The report document: every file that is not a project report (scan, item,
// database and capital cost item reports, text files, anything else). It loads
// the file into its view's text engine byte for byte, owns the document's print
// preferences, and never writes the report file: a changed report is closed
// only after the user agrees to discard the changes, and File > Save As writes
// the text to a file the user chooses.
#pragma once

#include "doc/ReportDocument.h"
#include "core/DocKind.h"
#include "docview/Document.h"

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace tv {

class CDocPrefs;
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

  // Writes the view's text to `path` through a temporary file beside it that
  // is renamed into place only after every byte and the flush to the disk
  // succeeded, so a failed or cancelled write leaves an existing file as it
  // was. Line ends go back to CR LF when the report had them; a rich-text
  // document is written as rich text with its formats. Big texts show
  // a progress dialog with Cancel. False (with a message to the user, none
  // for a cancel) on failure.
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

  // Closing a changed document offers Save As..., Discard or Cancel.
  bool SaveModified() override;

  // Send starts the mail program with the report attached (docview/SendMail.h):
  // the program and its arguments go to the system as a list, never through a
  // shell. The mail helper's full path, or empty when it is not installed.
  static QString MailProgram();

  // Reads the report again from its file (after it changed on disk) into the
  // view, keeping the caret's line where the new text has it. The edits made
  // in the window are dropped. False (with a message) when it cannot be opened.
  bool ReloadFromFile();

 private:
  // Opens the report file without ever blocking; -1 when it is no regular file.
  int OpenReportFile() const;
  // Shows the file `fd` in the view: read on demand, or (rich text) streamed in.
  bool LoadIntoView(TextView* view, int fd, const QString& path);
  // The view found the report changed on disk: tell the user, offer Reload.
  void OnReportFileChanged();

  void OnFileSaveAs();
  void OnFilePrint();
  // Print Preview (57609) of the whole text with the document's settings.
  void OnFilePrintPreview();
  // Page Setup (57605): the document's paper, orientation and margins.
  void OnFilePageSetup();
  void OnFileSendMail();

  int m_nDocKind = 0;
  std::unique_ptr<CDocPrefs> m_pDocPrefs;
  QString m_strPath;
  QString m_strReportPath;  // the report as opened: Save As never writes it
  bool m_bCrLf = false;
  bool m_bAskingReload = false;
  bool m_bRichText = false;
};

}  // namespace tv
