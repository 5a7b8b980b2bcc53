/*
 * The template drives the document's life cycle: new and open both clear the contents and the
 * modified flag. Frames are found through the views rather than stored. Closing sets m_bClosing so
 * that re-entry does nothing, unregisters from the manager and leaves deletion to the event loop.
 */
#include "docview/Document.h"

#include "core/EditStream.h"
#include "core/DocKind.h"
#include "core/ReportFile.h"
#include "docview/ChildFrame.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/View.h"


#include <algorithm>

namespace tv {

QString SameFileKey(const QString& path) {
  const QString canonical = CanonicalPath(path);
  // realpath fails when the file does not exist, so such a path falls back to its cleaned absolute
  // form.
  return canonical.isEmpty() ? AbsolutePath(path) : canonical;
}

QString Document::OpenFailureReason(const FileError& error) {
  // A line of its own in the message: a sentence.
  QString reason = QString::fromLocal8Bit(error.reason.c_str());
  // Only the first character changes: "no such file" becomes "No such file". An empty reason stays
  // empty.
  if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
  return reason;
}

bool Document::OpenReportOnce(const QString& path) {
  // The result is kept until a derived document takes it with TakeOpenedReport, so the file is
  // opened only once.
  m_openedReport = OpenReport(EncodePath(path).toStdString());
  if (m_openedReport.ok()) return true;
  ShowOpenFailure(path, OpenFailureReason(m_openedReport.error()));
  return false;
}

QString Document::OpenFailureMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Failed to open document.\n\n%1\n%2").arg(DisplayPath(AbsolutePath(path)), reason);
}

void Document::ShowOpenFailure(const QString& path, const QString& reason) {
  ShowMessage(OpenFailureMessage(path, reason), QMessageBox::Warning);
}

void Document::ShowLoadFailure(const QString& path, uint32_t error) {
  ShowMessage(QStringLiteral("Unable to open %1.\n\n%2").arg(DisplayPath(path), QString::fromUtf8(StreamErrorText(error))),
              QMessageBox::Warning, QMessageBox::Ok);
}

Document::Document() {
  // File > Close: the document with all its windows, after the user agrees
  // to lose unsaved changes.
  OnCommand(cmd::kFileClose, [this] {
    if (SaveModified()) OnCloseDocument();
  });
}

Document::~Document() {
  // Views can outlive their document; clearing their back-pointer keeps them from reaching a
  // deleted one.
  for (View* v : m_views) v->m_pDocument = nullptr;
}

void Document::SetPathName(const QString& path, bool addToMRU) {
  m_strPathName = AbsolutePath(path);
  SetTitle(DisplayPath(FileNameOf(m_strPathName)));
  if (addToMRU && m_pDocTemplate && m_pDocTemplate->GetDocManager())
    m_pDocTemplate->GetDocManager()->AddToRecentFileList(m_strPathName);
}

void Document::SetTitle(const QString& title) {
  m_strTitle = title;
  for (ChildFrame* f : GetFrames()) f->setWindowTitle(title);
  emit titleChanged(title);
}

void Document::SetModifiedFlag(bool modified) {
  // No signal is sent when the flag does not change.
  if (m_bModified == modified) return;
  m_bModified = modified;
  emit modifiedChanged(modified);
}

void Document::AddView(View* view) {
  // Null views and repeats are ignored, so OnViewAdded runs once for each view.
  if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
  m_views.push_back(view);
  view->m_pDocument = this;
  OnViewAdded(view);
}

void Document::RemoveView(View* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_pDocument = nullptr;
}

std::vector<ChildFrame*> Document::GetFrames() const {
  std::vector<ChildFrame*> frames;
  for (View* v : m_views) {
    ChildFrame* f = v->GetParentFrame();
    if (f && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
  }
  return frames;
}

bool Document::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

bool Document::OnOpenDocument(const QString& path) {
  if (!OpenReportOnce(path)) return false;
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

void Document::OnCloseDocument() {
  if (m_bClosing) return;
  // Set before the frames close: each frame's close asks CanCloseFrame, which says yes while
  // closing, so no prompt appears. A re-entrant call returns at once.
  m_bClosing = true;
  // Frames first: their views leave this document as they go.
  // Frames delete themselves when closed (a frame closing right now is left
  // to finish its own close).
  for (ChildFrame* f : GetFrames()) f->close();
  DeleteContents();
  if (m_pDocTemplate && m_pDocTemplate->GetDocManager())
    m_pDocTemplate->GetDocManager()->DocumentClosed(this);
  // Deletion waits for the event loop, so frames still in their own close code can finish using
  // the document.
  deleteLater();
}

bool Document::CanCloseFrame(ChildFrame* frame) {
  if (m_bClosing) return true;
  // While another frame still shows the document, closing this one loses nothing.
  for (ChildFrame* f : GetFrames())
    if (f != frame) return true;  // another window still shows the document
  return SaveModified();
}

bool Document::SaveModified() {
  if (!IsModified()) return true;
  const QString name = m_strTitle.isEmpty() ? QStringLiteral("Untitled") : m_strTitle;
  const auto answer = ShowMessage(
      QStringLiteral("%1 has been changed.\n\nDiscard the changes?").arg(name),
      QMessageBox::Warning, QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
  // Any answer other than Discard keeps the document open.
  return answer == QMessageBox::Discard;
}

void Document::DeleteContents() {}

}  // namespace tv
