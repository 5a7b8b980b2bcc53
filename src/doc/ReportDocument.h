// What the report view needs of the document it shows, whatever its class:
// the document's print preferences and the path of the report file. The
// report document and the project document both answer it, so the view does
// not depend on either class.
#pragma once

#include "docview/AppHost.h"
#include "docview/MessageBox.h"
#include "richedit/buffer/FileSource.h"

#include <QString>

#include <cstdint>

namespace tv {

class CDocPrefs;
class TextView;

// Reports (and split-mode sections) from this size on reach the view in the
// background after their first bytes; smaller ones load at once. Both report
// documents open through the same rule.
inline constexpr int64_t kBackgroundLoadFrom = int64_t(8) << 20;

// The title a report document shows: the pending title of the command line's
// -T when one is waiting (the first document to be titled takes it), else `title`.
inline QString TitleWithPending(const QString& title) {
  AppHost* host = AppHost::Instance();
  const QString pending = host ? host->TakePendingTitle() : QString();
  return pending.isEmpty() ? title : pending;
}

// What a report window tells the user when the view finds its report file
// changed on disk (TextView::sourceChanged); the question of Reload is the
// caller's to add.
inline QString SourceChangeMessage(const QString& shownPath, SourceChange change) {
  if (change == SourceChange::None) return {};
  const QString what = QString::fromLatin1(SourceChangeWords(change));
  const bool whole = change == SourceChange::Replaced || change == SourceChange::Deleted;
  return QStringLiteral("%1\n%2 since it was opened.\n\n").arg(shownPath, what) +
         (whole ? QStringLiteral("This window still shows the report as it was opened.")
                : QStringLiteral("This window keeps the text it has read; parts of the report "
                                 "not read before the change are shown blank."));
}

// Tells the user the report's bytes changed on disk under the window and asks
// whether to load it again (Reload / Keep; only OK for a deleted report). True
// for Reload. `modified`: the edits made in the window would be lost.
inline bool AskReloadAfterChange(const QString& shownPath, SourceChange change, bool modified) {
  MessageRequest request;
  request.text = SourceChangeMessage(shownPath, change);
  request.caption = QString::fromLatin1(kAppCaption);
  request.icon = QMessageBox::Warning;
  if (change == SourceChange::Deleted) {
    request.buttons = QMessageBox::Ok;
  } else {
    request.text += QStringLiteral("\n\nReload the report from the file?");
    if (modified) request.text += QStringLiteral(" The changes made in this window will be lost.");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    request.buttonTexts = {{QMessageBox::Yes, QStringLiteral("&Reload")}, {QMessageBox::No, QStringLiteral("&Keep")}};
  }
  return ShowMessage(request) == QMessageBox::Yes;
}

class ReportDocument {
 public:
  virtual ~ReportDocument() = default;
  // The document's own print preferences (never null while the document lives).
  virtual CDocPrefs* GetDocPrefs() const = 0;
  // The path of the report file as it was opened; empty for a new document.
  virtual QString GetReportPath() const = 0;
  // Loads the file again in place because it changed on disk: the window keeps
  // showing the same page and line at its top (a project report is parsed
  // again and keeps the section shown). Whoever notices the change calls it
  // (the document's own file watcher, the engine); an edited document asks
  // the user before it is called. False when the file could not be read (the
  // text shown stays).
  virtual bool ReloadFromDisk() = 0;
  // The report view: the view that shows the report's text (null while none
  // does). Print, Print Preview and Page Setup act on it.
  virtual TextView* ReportView() const = 0;

 protected:
  // The printing commands of the report view, the same for every kind of
  // report document: Print (57607) of the view's text or selection, Print
  // Preview (57609) of its text (in split mode the section shown) and Page
  // Setup (57605), all with the document's print preferences.
  void OnFilePrint();
  void OnFilePrintPreview();
  void OnFilePageSetup();
};

}  // namespace tv
