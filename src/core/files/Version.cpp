// Program identity shared by every tool and the viewer.
#include "core/Version.h"

namespace tv {
const char* ProgramVersion() { return "0.1.0"; }
}  // namespace tv
