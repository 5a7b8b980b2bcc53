// The document manager: the templates in their order, the open documents,
// opening by path (template by extension, an open document brought to the
// front instead of opening it twice), File New, and the recent-file list.
#pragma once

#include "docview/RecentFileList.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QMdiArea;

namespace tv {

class DocTemplate;
class Document;

class DocManager : public QObject {
  Q_OBJECT
 public:
  DocManager();
  ~DocManager() override;

  // The area new document windows go into.
  void SetMdiArea(QMdiArea* area) { m_pArea = area; }
  QMdiArea* GetMdiArea() const { return m_pArea; }

  // Takes ownership; templates are searched in the order they were added.
  DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
  std::vector<DocTemplate*> GetTemplates() const;
  // The template of the path's extension (case-insensitive), else the first.
  DocTemplate* TemplateForPath(const QString& path) const;

  // Opens path; when it is open already (same canonical path) its window is
  // brought to the front, the document looks at its file again (OnOpenAgain:
  // a report changed on disk is loaded again) and is returned. Null when it fails.
  Document* OpenDocumentFile(const QString& path, bool addToMRU = true);
  // File New: a new document of the template whose document string names new
  // documents (the text template), else of the first template.
  Document* OnFileNew();

  // The open documents in the order they were opened.
  std::vector<Document*> GetDocuments() const;
  Document* FindOpenDocument(const QString& path) const;
  // Asks every modified document whether it may close; false when one refuses.
  bool SaveAllModified();
  // Closes every document without asking.
  void CloseAllDocuments();

  RecentFileList& GetRecentFileList() { return m_mru; }
  void AddToRecentFileList(const QString& path);

  // Called by the template when a document has been opened or created, and
  // by the document when it closes.
  void DocumentAdded(Document* doc);
  void DocumentClosed(Document* doc);

 signals:
  void documentAdded(tv::Document* doc);
  void documentRemoved(tv::Document* doc);
  void recentFilesChanged();

 private:
  std::vector<std::unique_ptr<DocTemplate>> m_templates;
  std::vector<Document*> m_documents;
  QMdiArea* m_pArea = nullptr;
  RecentFileList m_mru;
};

}  // namespace tv
