// The report document base: what every report window's document is, whatever
// the kind of report. It owns the text (the engine every view of the document
// shows; a view keeps only its caret, selection, scroll position and layout),
// the file the window stands for, the print preferences and the title; it
// follows the file on disk with one watcher and asks at most one question per
// change, loads the file again in place keeping the place shown, and writes
// the text elsewhere with Save As. The report document adds rich text and
// the line ends of its file; the project document adds the contents, split
// mode and sections.
#pragma once

#include "docview/Document.h"
#include "live/PagePosition.h"

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace tv {

class CDocPrefs;
class LiveReport;
class TextBuffer;
class TextView;
struct FileIdentity;

// Reports (and split-mode sections) from this size on reach the view in the
// background after their first bytes; smaller ones load at once. Both report
// documents open through the same rule.
inline constexpr int64_t kBackgroundLoadFrom = int64_t(8) << 20;

class ReportDocument : public Document {
  Q_OBJECT
 public:
  // Print preferences with the application's orientation (-L: landscape for
  // the documents of its run) and, by `readOnly`, read-only.
  explicit ReportDocument(bool readOnly);
  ~ReportDocument() override;

  // ---- the text, shared by every view of the document
  TextBuffer& Text() const { return *m_text; }
  const std::shared_ptr<TextBuffer>& SharedText() const { return m_text; }
  // The report view: the first view that shows the text (null while none
  // does). Print, Print Preview and Page Setup act on it.
  TextView* ReportView() const;

  // ---- the file
  // The document's own print preferences (never null while the document lives).
  CDocPrefs* GetDocPrefs() const { return m_pDocPrefs.get(); }
  // The file the window stands for: the report as opened, or the file a
  // Save As wrote since. Empty for a new document.
  QString GetReportPath() const { return m_path; }
  // True when the text is the whole file; a split-mode section is not, and
  // its positions are not the file's.
  virtual bool ShowsWholeFile() const { return true; }
  // The watcher of the file (null for a new document).
  LiveReport* Live() const { return m_live; }
  // The pending `-T` title, when there is one, names this document instead.
  void SetTitle(const QString& title) override;

  // ---- changes on disk
  // Loads the file again in place because it changed on disk: the window
  // keeps showing the same page and line at its top (once the text has
  // arrived that far; a project report is parsed again and keeps the section
  // shown). The watcher calls it; an edited document asks the user first.
  // False when the file could not be read (the text shown stays) or the
  // document is still opening.
  bool ReloadFromDisk();
  // Asked to open again: a file changed on disk is loaded again (or, edited,
  // the user is asked).
  void OnOpenAgain() override;
  // True while the document itself is still reading its file: changes wait.
  virtual bool IsOpening() const { return false; }
  // True while a save runs: no question is asked and nothing reloads.
  bool IsSaving() const { return m_saving; }

  // ---- Save As (the report file itself is never written)
  // Writes the text to `path` (WriteText) and, on success, the window stands
  // for that file: title, watcher and the text all follow it. False (with a
  // message to the user, none for a cancel) on failure.
  bool SaveTextAs(const QString& path);
  // Asks for the file name of Save As and writes the text there; on success
  // the document is no longer modified. False when cancelled or failed (the
  // document stays modified).
  bool DoSaveAs();
  // The name Save As proposes: "<name> (edited).<ext>" beside the report, or
  // "Untitled.txt" in the home folder for a new document.
  QString SuggestedSaveAsPath() const;
  // True when Save As may write `path`; the report shown in the window is
  // refused (with a message), because the report file is never changed.
  bool AcceptSaveAsPath(const QString& path, QWidget* parent = nullptr) const;
  // Closing a changed document offers Save As..., Discard or Cancel.
  bool SaveModified() override;

 protected:
  // Hands the text to a view that shows it.
  void OnViewAdded(View* view) override;
  // The report file as opened: the document's path, its print preferences'
  // name; Save As never writes it.
  void SetOpenedPath(const QString& path);
  // Starts watching the document's file (a new watcher after Save As).
  void WatchFile();
  // A load read the file as `identity`: what the watcher counts as shown.
  void FileLoaded(const FileIdentity& identity);

  // Reads the file into the text again for ReloadFromDisk.
  virtual bool LoadAgain() = 0;
  // Writes the text to `path` for SaveTextAs, every byte checked, through a
  // temporary file; the base cannot (false).
  virtual bool WriteText(const QString& path);
  // True when the text a reload's place is found in has begun to arrive (a
  // split-mode section only once the parse has ended).
  virtual bool PlaceReady() const { return true; }
  // Tries again to show the place kept by ReloadFromDisk (after what
  // PlaceReady waits for happened).
  void RestorePlace();
  // The place kept by a reload is not to be looked for any more.
  void ForgetPlace();

  // The printing commands of the report view, the same for every kind of
  // report: Print of the view's text or selection, Print Preview of its text
  // (in split mode the section shown) and Page Setup, all with the document's
  // print preferences.
  void OnFilePrint();
  void OnFilePrintPreview();
  void OnFilePageSetup();

 private:
  std::shared_ptr<TextBuffer> m_text;
  std::unique_ptr<CDocPrefs> m_pDocPrefs;
  QString m_path;        // the file the window stands for
  QString m_reportPath;  // the report as opened: Save As never writes it
  LiveReport* m_live = nullptr;
  bool m_saving = false;
  PlaceKeeper m_place;  // the place to show again after a reload
};

}  // namespace tv
