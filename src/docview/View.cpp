/*
 * Unhooks a destroyed view from its frame first, then from its document.
 */
#include "docview/View.h"

#include "docview/ChildFrame.h"
#include "docview/Document.h"

namespace tv {

View::~View() {
  if (m_pFrame) m_pFrame->ViewDestroyed(this);
  if (m_pDocument) m_pDocument->RemoveView(this);
}

}  // namespace tv
