// The document window base shared by every kind of child frame: a
// QMdiSubWindow that holds the document's view(s), routes commands, opens
// maximized or normal by the open-child-maximized setting, refreshes the line
// display of its active view when it is activated, and keeps status pane 59142
// (the line display) enabled while it is active.
#pragma once

#include "docview/CommandTarget.h"
#include "docview/Document.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <vector>

class QMdiArea;

namespace tv {

class DocTemplate;
class Document;
class View;

// What a template hands its frame when it creates one.
struct CreateContext {
  DocTemplate* pTemplate = nullptr;
  Document* pDocument = nullptr;
};

class ChildFrame : public QMdiSubWindow, public CommandTarget {
  Q_OBJECT
 public:
  ChildFrame();
  ~ChildFrame() override;

  // Adds the frame to the area and creates its client through OnCreateClient.
  // The frame is not shown yet: Show() does that once the document is loaded.
  virtual bool Create(QMdiArea* area, CreateContext& context);
  // Creates the views. The base creates one view of the template's view class
  // and makes it the frame's widget and active view.
  virtual bool OnCreateClient(CreateContext& context);
  // Shows the frame maximized when the open-child-maximized setting is on,
  // else in the normal state, and activates it.
  virtual void Show();

  // Creates a view of the template's class for the document, parented to
  // parent (for frames that place views themselves, e.g. in a splitter).
  View* CreateView(CreateContext& context, QWidget* parent);

  View* GetActiveView() const { return m_pActiveView; }
  // Makes view the active one; with notify, the views hear OnActivateView.
  void SetActiveView(View* view, bool notify = true);
  Document* GetActiveDocument() const;

  // The frame became (true) or stopped being (false) the active document
  // window. The base refreshes its active view's line display.
  virtual void OnMDIActivate(bool active);
  // True while this frame is the active document window.
  bool IsActiveFrame() const { return m_bActive; }

  // Called by a view of this frame as it is destroyed.
  void ViewDestroyed(View* view);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnFocusChanged(QWidget* now);
  View* m_pActiveView = nullptr;
  QPointer<Document> m_pDocument;
  // Dropped first thing in the destructor: QMdiSubWindow's own destructor
  // still emits activation and focus changes, which must not reach a frame
  // whose derived parts are gone.
  QMetaObject::Connection m_activation;
  QMetaObject::Connection m_focus;
  std::vector<View*> m_views;  // the views this frame created
  bool m_bActive = false;
};

}  // namespace tv
