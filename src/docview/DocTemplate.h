// A document template: binds a report kind (its document string, extension,
// menu and icon resource id) to the classes of its document, frame and view,
// and opens or creates documents of that kind.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMdiArea;
class QWidget;

namespace tv {

class ChildFrame;
class DocManager;
class Document;
class View;

class DocTemplate {
 public:
  // The fields of the document string, separated by line feeds.
  enum DocStringIndex {
    windowTitle = 0,
    docName = 1,
    fileNewName = 2,
    filterName = 3,
    filterExt = 4,
    regFileTypeId = 5,
    regFileTypeName = 6,
  };

  using DocumentFactory = std::function<Document*()>;
  using FrameFactory = std::function<ChildFrame*()>;
  using ViewFactory = std::function<View*(QWidget* parent)>;

  DocTemplate(int resourceId, const QString& docString, DocumentFactory newDocument,
              FrameFactory newFrame, ViewFactory newView);

  // The resource id of the template's string, menu and icon.
  int GetResourceId() const { return m_nIDResource; }
  // One field of the document string; empty when the string has fewer fields.
  QString GetDocString(DocStringIndex index) const;
  // The filter extension with its dot, as written (".srp"); empty when none.
  QString GetExtension() const { return GetDocString(filterExt); }
  // True when path ends with the template's extension, compared case-insensitively.
  bool MatchesExtension(const QString& path) const;

  // Opens path (empty: a new, untitled document) in a new frame in area.
  // Returns the document, or null when it could not be opened (nothing stays open).
  Document* OpenDocumentFile(const QString& path, QMdiArea* area, bool addToMRU = true);

  Document* CreateNewDocument() const;
  ChildFrame* CreateNewFrame() const;
  View* CreateView(QWidget* parent) const;

  DocManager* GetDocManager() const { return m_pDocManager; }

 private:
  friend class DocManager;
  int m_nIDResource;
  QStringList m_docStrings;
  DocumentFactory m_newDocument;
  FrameFactory m_newFrame;
  ViewFactory m_newView;
  DocManager* m_pDocManager = nullptr;
  int m_nUntitledCount = 0;
};

}  // namespace tv
