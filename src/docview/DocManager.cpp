/*
 * The manager owns its templates but only lists the open documents until shutdown. Opening by path
 * makes the path absolute and reuses an open document found by its same-file key. Otherwise the
 * path goes to the template chosen by extension. Templates and documents report back through
 * DocumentAdded and DocumentClosed, which keep the list free of repeats and emit the matching
 * signals.
 */
#include "docview/DocManager.h"

#include "docview/ChildFrame.h"
#include "docview/DocTemplate.h"
#include "docview/Document.h"
#include "docview/FilePath.h"
#include "docview/WaitCursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>

namespace tv {

DocManager::DocManager() = default;

DocManager::~DocManager() {
  // Documents still open at the end of the run (their frames are gone by now).
  auto docs = m_documents;
  // Cleared before deleting, so a DocumentClosed reached while a document is deleted finds nothing
  // to erase.
  m_documents.clear();
  for (Document* d : docs) delete d;
}

DocTemplate* DocManager::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
  // This back-pointer lets the template and its documents reach the recent-file list and report
  // new documents.
  docTemplate->m_pDocManager = this;
  m_templates.push_back(std::move(docTemplate));
  return m_templates.back().get();
}

std::vector<DocTemplate*> DocManager::GetTemplates() const {
  std::vector<DocTemplate*> list;
  for (const auto& t : m_templates) list.push_back(t.get());
  return list;
}

DocTemplate* DocManager::TemplateForPath(const QString& path) const {
  for (const auto& t : m_templates)
    if (t->MatchesExtension(path)) return t.get();
  // A path whose extension no template lists falls back to the first template; the result is null
  // only when there are no templates.
  return m_templates.empty() ? nullptr : m_templates.front().get();
}

Document* DocManager::FindOpenDocument(const QString& path) const {
  if (path.isEmpty()) return nullptr;
  const QString key = SameFileKey(path);
  // Documents without a path (new, untitled ones) are skipped, so they never match.
  for (Document* d : m_documents)
    if (!d->GetPathName().isEmpty() && SameFileKey(d->GetPathName()) == key) return d;
  return nullptr;
}

Document* DocManager::OpenDocumentFile(const QString& given, bool addToMRU) {
  if (given.isEmpty()) return nullptr;
  // Documents hold full paths: messages, titles and File Properties name the
  // file whatever the folder the program was started in.
  const QString path = AbsolutePath(given);
  if (Document* open = FindOpenDocument(path)) {
    const auto frames = open->GetFrames();
    if (!frames.empty()) {
      ChildFrame* f = frames.front();
      if (f->isMinimized()) f->showNormal();
      if (m_pArea) m_pArea->setActiveSubWindow(f);
      f->raise();
    }
    open->OnOpenAgain();
    return open;
  }
  DocTemplate* t = TemplateForPath(path);
  if (!t) return nullptr;
  // A busy cursor shows for the whole open and is released when this scope ends.
  WaitCursor wait;
  return t->OpenDocumentFile(path, m_pArea, addToMRU);
}

Document* DocManager::OnFileNew() {
  if (m_templates.empty()) return nullptr;
  DocTemplate* chosen = m_templates.front().get();
  // The first template with a non-empty File New name wins; when none has one, the first template
  // is used.
  for (const auto& t : m_templates)
    if (!t->GetDocString(DocTemplate::fileNewName).isEmpty()) {
      chosen = t.get();
      break;
    }
  // An empty path makes the template create an untitled document.
  return chosen->OpenDocumentFile(QString(), m_pArea);
}

std::vector<Document*> DocManager::GetDocuments() const { return m_documents; }

bool DocManager::SaveAllModified() {
  for (Document* d : m_documents)
    if (!d->SaveModified()) return false;
  return true;
}

void DocManager::CloseAllDocuments() {
  // Iterates a copy because OnCloseDocument calls DocumentClosed, which erases from m_documents
  // during the loop.
  auto docs = m_documents;
  for (Document* d : docs) d->OnCloseDocument();
}

void DocManager::AddToRecentFileList(const QString& path) {
  m_mru.Add(path);
  emit recentFilesChanged();
}

void DocManager::DocumentAdded(Document* doc) {
  if (std::find(m_documents.begin(), m_documents.end(), doc) != m_documents.end()) return;
  m_documents.push_back(doc);
  emit documentAdded(doc);
}

void DocManager::DocumentClosed(Document* doc) {
  auto it = std::find(m_documents.begin(), m_documents.end(), doc);
  if (it == m_documents.end()) return;
  m_documents.erase(it);
  emit documentRemoved(doc);
}

}  // namespace tv
