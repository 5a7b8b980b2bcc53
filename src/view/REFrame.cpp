/*
 * Gives the report frame a default constructor and destructor; it adds nothing to the shared frame
 * base.
 */
#include "view/REFrame.h"

namespace tv {

CREFrame::CREFrame() = default;
CREFrame::~CREFrame() = default;

}  // namespace tv
