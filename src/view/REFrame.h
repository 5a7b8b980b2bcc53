// The document window of every report that is not a project report: one
// report view filling the frame. Opening maximized or normal, the line display
// on activation and the line-display pane come from the shared frame base.
#pragma once

#include "docview/ChildFrame.h"

namespace tv {

class CREFrame : public ChildFrame {
  Q_OBJECT
 public:
  CREFrame();
  ~CREFrame() override;
};

}  // namespace tv
