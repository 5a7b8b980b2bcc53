// The view base: one widget showing a document inside a child frame. A view
// class derives from a QWidget class and from View, and returns itself from
// GetWidget. The view is the first target of the command chain.
#pragma once

#include "docview/CommandTarget.h"

class QWidget;

namespace tv {

class ChildFrame;
class Document;

class View : public CommandTarget {
 public:
  View() = default;
  // Leaves the document's view list (the widget part is destroyed afterwards).
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The widget of this view (normally the object itself).
  virtual QWidget* GetWidget() = 0;
  Document* GetDocument() const { return m_pDocument; }
  // The child frame the view sits in (null before it is placed in one).
  ChildFrame* GetParentFrame() const { return m_pFrame; }

  // Called once after the document is opened or created, before the frame shows.
  virtual void OnInitialUpdate() {}
  // Called when the view becomes (true) or stops being (false) its frame's active view.
  virtual void OnActivateView(bool /*active*/) {}
  // Brings the status bar's line display up to date; the frames call it when
  // they are activated.
  virtual void UpdateLineDisplay() {}

 private:
  friend class Document;
  friend class ChildFrame;
  Document* m_pDocument = nullptr;
  ChildFrame* m_pFrame = nullptr;
};

}  // namespace tv
