#include "docview/ChildFrame.h"

#include "docview/AppHost.h"
#include "docview/CommandIds.h"
#include "docview/DocTemplate.h"
#include "docview/View.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace tv {

ChildFrame::ChildFrame() {
  setAttribute(Qt::WA_DeleteOnClose);
  // File > Close carries the close keys, for the document and its question:
  // the window menu's own Close keeping them too would make them ambiguous.
  if (QMenu* menu = systemMenu())
    for (QAction* action : menu->actions())
      if (!action->shortcuts().isEmpty() && action->shortcuts() == QKeySequence::keyBindings(QKeySequence::Close))
        action->setShortcuts({});
  // While a document window is active the line display stays as its view set it.
  OnUpdate(cmd::kPaneLine, [](CmdUI& ui) { ui.Enable(); });
  OnUpdate(cmd::kPanePage, [](CmdUI& ui) { ui.Enable(); });
  OnUpdate(cmd::kPaneColumn, [](CmdUI& ui) { ui.Enable(); });
  m_focus = connect(qApp, &QApplication::focusChanged, this,
                    [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

ChildFrame::~ChildFrame() {
  disconnect(m_activation);
  disconnect(m_focus);
  for (View* v : m_views) v->m_pFrame = nullptr;
}

bool ChildFrame::Create(QMdiArea* area, CreateContext& context) {
  m_pDocument = context.pDocument;
  if (!OnCreateClient(context)) return false;
  if (m_pDocument) setWindowTitle(m_pDocument->GetTitle());
  if (area) {
    area->addSubWindow(this);
    m_activation = connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
      const bool active = (w == this);
      if (active == m_bActive) return;
      m_bActive = active;
      OnMDIActivate(active);
    });
  }
  return true;
}

bool ChildFrame::OnCreateClient(CreateContext& context) {
  View* view = CreateView(context, this);
  if (!view) return false;
  setWidget(view->GetWidget());
  SetActiveView(view, false);
  return true;
}

View* ChildFrame::CreateView(CreateContext& context, QWidget* parent) {
  if (!context.pTemplate) return nullptr;
  View* view = context.pTemplate->CreateView(parent);
  if (!view) return nullptr;
  view->m_pFrame = this;
  m_views.push_back(view);
  if (context.pDocument) context.pDocument->AddView(view);
  return view;
}

void ChildFrame::Show() {
  // Showing the window makes Qt focus its first child that takes the focus
  // (the contents tree of a project window), which would make that the active
  // view: the view chosen at creation stays the active one and gets the focus.
  View* const initial = m_pActiveView;
  const bool maximized = AppHost::Instance() && AppHost::Instance()->OpenChildMaximized();
  if (!maximized && mdiArea()) {
    // A new document window takes three quarters of the area, each one a
    // step further down and right of the one before, as the desktop places
    // new document windows.
    const QSize area = mdiArea()->viewport()->size();
    const int others = static_cast<int>(mdiArea()->subWindowList().size()) - 1;
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const QSize size(qMax(area.width() * 3 / 4, 320), qMax(area.height() * 3 / 4, 200));
    const int positions = qMax(1, qMin(area.width() - size.width(), area.height() - size.height()) / qMax(step, 1));
    const int offset = (others % (positions + 1)) * step;
    setGeometry(offset, offset, size.width(), size.height());
  }
  if (maximized)
    showMaximized();
  else
    showNormal();
  if (mdiArea()) mdiArea()->setActiveSubWindow(this);
  if (initial) SetActiveView(initial, true);
  if (m_pActiveView && m_pActiveView->GetWidget()) m_pActiveView->GetWidget()->setFocus(Qt::OtherFocusReason);
}

void ChildFrame::SetActiveView(View* view, bool notify) {
  if (view == m_pActiveView) return;
  View* old = m_pActiveView;
  m_pActiveView = view;
  if (!notify) return;
  if (old) old->OnActivateView(false);
  if (view) view->OnActivateView(true);
}

Document* ChildFrame::GetActiveDocument() const {
  if (m_pActiveView && m_pActiveView->GetDocument()) return m_pActiveView->GetDocument();
  return m_pDocument.data();
}

void ChildFrame::OnMDIActivate(bool active) {
  if (active && m_pActiveView) m_pActiveView->UpdateLineDisplay();
  if (AppHost::Instance()) AppHost::Instance()->UpdateCommandUI();
}

void ChildFrame::ViewDestroyed(View* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  if (m_pActiveView == view) m_pActiveView = nullptr;
}

void ChildFrame::OnFocusChanged(QWidget* now) {
  if (!now || !isAncestorOf(now)) return;
  for (View* v : m_views) {
    QWidget* w = v->GetWidget();
    if (w && (w == now || w->isAncestorOf(now))) {
      SetActiveView(v, true);
      return;
    }
  }
}

void ChildFrame::closeEvent(QCloseEvent* event) {
  Document* doc = m_pDocument.data();
  if (doc) {
    if (!doc->CanCloseFrame(this)) {
      event->ignore();
      return;
    }
    if (doc->GetFrames().size() <= 1) {
      // The last window of the document: the document closes with it.
      QMdiSubWindow::closeEvent(event);
      doc->OnCloseDocument();
      return;
    }
  }
  QMdiSubWindow::closeEvent(event);
}

}  // namespace tv

namespace tv {

void ChildFrame::changeEvent(QEvent* event) {
  QMdiSubWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  // A minimised window is no place for the keyboard: the window used before
  // it takes over, or none when every other one is minimised too.
  QPointer<QMdiArea> area = mdiArea();
  if (!area || area->activeSubWindow() != this) return;
  QTimer::singleShot(0, this, [this, area] {
    if (!area || area->activeSubWindow() != this || !isMinimized()) return;
    QMdiSubWindow* previous = nullptr;
    const auto history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.crbegin(); it != history.crend(); ++it)
      if (*it != this && !(*it)->isMinimized() && (*it)->isVisible()) {
        previous = *it;
        break;
      }
    area->setActiveSubWindow(previous);
  });
}

}  // namespace tv
