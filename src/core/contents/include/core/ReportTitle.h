// The title reader of a report file (the root of the contents tree) and the
// document kind a project report's path gives.
#pragma once

#include <cstdint>

#include "core/SectionTable.h"

namespace tv {

struct FileError;

// The document kind the project document's open derives from a path:
// DOCKIND_CCPROJECT when its file name (the part after the last '/') contains
// ".ccp", else DOCKIND_PROJECT for ".prp", else DOCKIND_RICHTEXT for ".rtf",
// else DOCKIND_TEXT; compared without regard to case.
int32_t ProjectKindFromPath(const char* path);

// Finds the report's title and stores it (at most 63 characters) in
// `info.title`. DOCKIND_RICHTEXT and DOCKIND_PROJECT: the line after the one
// containing "LICENSED FOR USE"; any other kind: the first line with content.
// Leaves the title as it was when the file cannot be opened or no title is
// found. False only when the file cannot be opened, with the reason in
// `error` when given. `path` not null.
bool ReadReportTitle(ReportInfo& info, const char* path, int32_t kind, FileError* error = nullptr);

}  // namespace tv
