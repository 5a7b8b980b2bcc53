#include "view/ProjectFrame.h"

#include "docview/CommandIds.h"
#include "docview/DocTemplate.h"
#include "docview/View.h"
#include "view/ContentsForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSplitter>

#include <algorithm>

namespace tv {

namespace {

// Panes narrower than this (less the two pixels of the tree's border) count as closed.
constexpr int kClosedWidth = 10;
// Keyboard steps of the divider: a plain arrow and an arrow with Ctrl.
constexpr int kTrackStep = 16;
constexpr int kTrackFineStep = 1;

// The contents pane is created through the same framework step as the
// template's view, so that it joins the document as its first view.
DocTemplate& ContentsPaneTemplate() {
  static DocTemplate tmpl(0, QString(), nullptr, nullptr,
                          [](QWidget* parent) -> View* { return new CContentsForm(parent); });
  return tmpl;
}

}  // namespace

CProjectFrame::CProjectFrame() {
  OnCommand(cmd::kViewContents, [this] { ToggleContents(); });
  OnUpdate(cmd::kViewContents, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(m_bContentsVisible != 0);
  });
  OnCommand(cmd::kWindowSplit, [this] { BeginSplitTracking(); });
  OnUpdate(cmd::kWindowSplit, [this](CmdUI& ui) { ui.Enable(m_bPanesCreated != 0); });
  // F6 and Shift+F6 move between the two panes.
  auto otherPane = [this] {
    if (!m_bPanesCreated) return;
    View* target = GetActiveView() == m_pReportView && m_bContentsVisible ? static_cast<View*>(m_pContents)
                                                                           : m_pReportView;
    if (target && target->GetWidget()) target->GetWidget()->setFocus(Qt::OtherFocusReason);
    SetActiveView(target, true);
  };
  OnCommand(cmd::kNextPane, otherPane);
  OnCommand(cmd::kPrevPane, otherPane);
  OnUpdate(cmd::kNextPane, [this](CmdUI& ui) { ui.Enable(m_bPanesCreated != 0); });
  OnUpdate(cmd::kPrevPane, [this](CmdUI& ui) { ui.Enable(m_bPanesCreated != 0); });
}

CProjectFrame::~CProjectFrame() {
  if (m_bTracking) qApp->removeEventFilter(this);
}

bool CProjectFrame::OnCreateClient(CreateContext& context) {
  m_pSplitter = new QSplitter(Qt::Horizontal, this);
  m_pSplitter->setChildrenCollapsible(true);

  CreateContext paneContext{&ContentsPaneTemplate(), context.pDocument};
  m_pContents = static_cast<CContentsForm*>(CreateView(paneContext, m_pSplitter));
  m_pReportView = CreateView(context, m_pSplitter);
  if (!m_pContents || !m_pReportView) return false;
  m_pSplitter->addWidget(m_pContents);
  m_pSplitter->addWidget(m_pReportView->GetWidget());
  // The contents keep their width when the window is resized.
  m_pSplitter->setStretchFactor(0, 0);
  m_pSplitter->setStretchFactor(1, 1);
  m_pSplitter->setSizes({kContentsWidth, 400});
  setWidget(m_pSplitter);
  connect(m_pSplitter, &QSplitter::splitterMoved, this, [this] { FitTree(); });

  SetActiveView(m_pReportView, true);
  m_bPanesCreated = 1;
  return true;
}

void CProjectFrame::OnMDIActivate(bool active) {
  FitTree();
  ChildFrame::OnMDIActivate(active);
}

void CProjectFrame::resizeEvent(QResizeEvent* event) {
  ChildFrame::resizeEvent(event);
  if (m_bPanesCreated) FitTree();
}

void CProjectFrame::FitTree() {
  if (!m_pSplitter || m_pSplitter->count() < 1) return;
  const int w = m_pSplitter->sizes().value(0);
  m_bContentsVisible = (w - 2 > kClosedWidth) ? 1 : 0;
}

void CProjectFrame::ToggleContents() {
  if (!m_pSplitter) return;
  m_bContentsVisible = m_bContentsVisible ? 0 : 1;
  const QList<int> sizes = m_pSplitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (m_bContentsVisible) {
    m_pSplitter->setSizes({kContentsWidth, std::max(0, total - kContentsWidth)});
  } else {
    // The report view takes the whole window; a pane that had the focus gives it up.
    if (m_pContents && m_pContents->isAncestorOf(QApplication::focusWidget()) && m_pReportView)
      m_pReportView->GetWidget()->setFocus(Qt::OtherFocusReason);
    m_pSplitter->setSizes({0, total});
  }
}

void CProjectFrame::BeginSplitTracking() {
  if (!m_pSplitter || m_bTracking) return;
  m_bTracking = true;
  m_trackStart = m_pSplitter->sizes();
  m_splitCursor = std::make_unique<WaitCursor>(Qt::SplitHCursor);
  qApp->installEventFilter(this);
}

void CProjectFrame::EndSplitTracking(bool keep) {
  if (!m_bTracking) return;
  m_bTracking = false;
  qApp->removeEventFilter(this);
  m_splitCursor.reset();
  if (!keep) m_pSplitter->setSizes(m_trackStart);
  FitTree();
}

void CProjectFrame::MovePane(int step) {
  const QList<int> sizes = m_pSplitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  const int left = std::clamp(sizes.value(0) + step, 0, total);
  m_pSplitter->setSizes({left, total - left});
  FitTree();
}

bool CProjectFrame::eventFilter(QObject* watched, QEvent* event) {
  if (!m_bTracking) return ChildFrame::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const int step = (key->modifiers() & Qt::ControlModifier) ? kTrackFineStep : kTrackStep;
      switch (key->key()) {
        case Qt::Key_Left:
          MovePane(-step);
          break;
        case Qt::Key_Right:
          MovePane(step);
          break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          EndSplitTracking(true);
          break;
        case Qt::Key_Escape:
          EndSplitTracking(false);
          break;
        default:
          break;
      }
      return true;  // keys belong to the divider while it is tracked
    }
    case QEvent::ShortcutOverride:
      event->accept();  // no menu shortcut while the divider is tracked
      return true;
    case QEvent::KeyRelease:
      return true;
    case QEvent::MouseButtonPress:
      EndSplitTracking(true);
      return false;
    default:
      return false;
  }
}

}  // namespace tv
