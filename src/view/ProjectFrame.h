// The document window of a project report: a splitter with the contents pane
// (200 pixels) on the left and the report view on the right. View > Contents
// hides and shows the pane; a pane dragged down to 12 pixels or less counts as
// closed. Window > Split lets the keyboard move the divider.
#pragma once

#include "docview/ChildFrame.h"
#include "docview/WaitCursor.h"

#include <memory>

class QSplitter;

namespace tv {

class CContentsForm;
class CProjectView;

class CProjectFrame : public ChildFrame {
  Q_OBJECT
 public:
  // Width of the contents pane when it opens or is shown again.
  static constexpr int kContentsWidth = 200;

  CProjectFrame();
  ~CProjectFrame() override;

  // The splitter with the contents pane (column 0) and the template's view
  // (column 1); the report view becomes the active view.
  bool OnCreateClient(CreateContext& context) override;
  void OnMDIActivate(bool active) override;

  // Contents (32773): hides the pane (width 0) or shows it at 200 pixels.
  void ToggleContents();
  bool IsContentsVisible() const { return m_bContentsVisible != 0; }
  // Sets the visible flag from the pane's width (more than 12 pixels: open).
  void FitTree();
  // Window > Split: the arrow keys move the divider, Enter keeps it, Escape
  // puts it back.
  void BeginSplitTracking();
  bool IsSplitTracking() const { return m_bTracking; }

  QSplitter* Splitter() const { return m_pSplitter; }
  CContentsForm* ContentsPane() const { return m_pContents; }
  View* ReportView() const { return m_pReportView; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EndSplitTracking(bool keep);
  void MovePane(int step);

  int m_bContentsVisible = 1;
  QSplitter* m_pSplitter = nullptr;
  CContentsForm* m_pContents = nullptr;
  View* m_pReportView = nullptr;
  int m_bPanesCreated = 0;
  bool m_bTracking = false;
  QList<int> m_trackStart;  // the sizes to go back to on Escape
  std::unique_ptr<WaitCursor> m_splitCursor;  // while tracking
};

}  // namespace tv
