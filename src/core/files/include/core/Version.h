// Program identity shared by every tool and the viewer.
#pragma once

#include <string>

namespace tv {
// The program's version text, "MAJOR.MINOR" (the project's version in CMake).
const char* ProgramVersion();
// What `--version` prints for `program`: its name and the version on one line.
std::string VersionText(const char* program);
}  // namespace tv
