/*
 * The document string is split into line-feed fields once, and documents, frames and views come
 * from the factories passed in. OpenDocumentFile pairs a new document with a new frame, then
 * either titles it as untitled or opens the file. Only after full success does it run each view's
 * initial update, show the frame and register with the manager.
 */
#include "docview/DocTemplate.h"

#include "core/DocKind.h"
#include "docview/ChildFrame.h"
#include "docview/DocManager.h"
#include "docview/FilePath.h"
#include "docview/Document.h"
#include "docview/View.h"

namespace tv {

DocTemplate::DocTemplate(int resourceId, const QString& docString, DocumentFactory newDocument,
                         FrameFactory newFrame, ViewFactory newView)
    : m_nIDResource(resourceId),
      m_docStrings(docString.split(QLatin1Char('\n'))),
      m_newDocument(std::move(newDocument)),
      m_newFrame(std::move(newFrame)),
      m_newView(std::move(newView)) {}

QString DocTemplate::GetDocString(DocStringIndex index) const {
  const int i = static_cast<int>(index);
  // Missing trailing fields read as empty; for example, a string with three fields gives an empty
  // filterExt (index 4).
  return i < m_docStrings.size() ? m_docStrings[i] : QString();
}

bool DocTemplate::MatchesExtension(const QString& path) const {
  const QString ext = GetExtension();
  // The same name rule as the kind of the report and of its contents.
  return NameHasExtension(EncodePath(path).toStdString(), EncodePath(ext).toStdString());
}

Document* DocTemplate::CreateNewDocument() const { return m_newDocument ? m_newDocument() : nullptr; }

ChildFrame* DocTemplate::CreateNewFrame() const { return m_newFrame ? m_newFrame() : nullptr; }

View* DocTemplate::CreateView(QWidget* parent) const { return m_newView ? m_newView(parent) : nullptr; }

Document* DocTemplate::OpenDocumentFile(const QString& path, QMdiArea* area, bool addToMRU) {
  Document* doc = CreateNewDocument();
  if (!doc) return nullptr;
  doc->m_pDocTemplate = this;
  ChildFrame* frame = CreateNewFrame();
  CreateContext context{this, doc};
  // The frame gets the document through the context. If either step fails, both are released, so
  // nothing stays open.
  if (!frame || !frame->Create(area, context)) {
    delete frame;
    delete doc;
    return nullptr;
  }
  bool ok;
  if (path.isEmpty()) {
    QString title = GetDocString(docName);
    // Untitled titles count up per template: a docName of Report gives Report1, then Report2. An
    // empty docName leaves the title empty and uses no number.
    if (!title.isEmpty()) title += QString::number(++m_nUntitledCount);
    doc->SetTitle(title);
    ok = doc->OnNewDocument();
  } else {
    ok = doc->OnOpenDocument(path);
    // The path is recorded only after a successful open, so a file that failed never reaches the
    // recent list.
    if (ok) doc->SetPathName(path, addToMRU);
  }
  if (!ok) {
    delete frame;  // its views leave the document as they go
    delete doc;
    return nullptr;
  }
  for (View* v : doc->GetViews()) v->OnInitialUpdate();
  frame->Show();
  if (m_pDocManager) m_pDocManager->DocumentAdded(doc);
  return doc;
}

}  // namespace tv
