// Program identity shared by every tool and the viewer.
#pragma once

namespace tv {
// The program's version text, "MAJOR.MINOR.PATCH".
const char* ProgramVersion();
}  // namespace tv
