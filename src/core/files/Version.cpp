// Program identity shared by every tool and the viewer.
#include "core/Version.h"

namespace tv {
const char* ProgramVersion() { return TV_VERSION; }

std::string VersionText(const char* program) {
  return std::string(program) + " " + TV_VERSION + "\n";
}
}  // namespace tv
