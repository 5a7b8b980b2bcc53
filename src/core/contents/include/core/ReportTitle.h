// The title reader of a report file (the root of the contents tree).
#pragma once

#include <cstdint>

#include "core/SectionTable.h"

namespace tv {

struct FileError;

// Finds the report's title and stores it (at most 63 characters) in
// `info.title`. DOCKIND_RICHTEXT and DOCKIND_PROJECT: the line after the one
// containing "LICENSED FOR USE"; any other kind: the first line with content.
// Leaves the title as it was when the file cannot be opened or no title is
// found. False only when the file cannot be opened, with the reason in
// `error` when given. `path` not null.
bool ReadReportTitle(ReportInfo& info, const char* path, int32_t kind, FileError* error = nullptr);
// The same from a reader already open (at its start): a report opened once
// is not opened again for its title.
void ReadReportTitle(ReportInfo& info, ReportReader& in, int32_t kind);

}  // namespace tv
