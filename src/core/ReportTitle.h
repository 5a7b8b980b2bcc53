// The two small readers of a report file around the contents parse: the title
// reader (the root of the contents tree) and the stream-in block reader that
// hands a report to the text view byte for byte.
#pragma once

#include <cstdint>

#include "core/EditStream.h"
#include "core/SectionTable.h"

namespace tv {

// The document kind the project document's open derives from a path:
// DOCKIND_CCPROJECT when its file name (the part after the last '/') contains
// ".ccp", else DOCKIND_PROJECT for ".prp", else DOCKIND_RICHTEXT for ".rtf",
// else DOCKIND_TEXT; compared without regard to case.
int32_t ProjectKindFromPath(const char* path);

// Finds the report's title and stores it (at most 63 characters) in
// `info.title`. DOCKIND_RICHTEXT and DOCKIND_PROJECT: the line after the one
// containing "LICENSED FOR USE"; any other kind: the first line with content.
// Leaves the title as it was when the file cannot be opened or no title is
// found. `path` not null.
void ReadReportTitle(ReportInfo& info, const char* path, int32_t kind);

// Stream-in callback over an open file descriptor (the cookie; -1 = none).
// Reads up to `size` bytes and turns each CR that is followed by an LF in the
// block, or that is the block's last byte, into a blank, so that byte k of the
// file is character k of the view. Returns 0, or kStreamFail (0 delivered) on
// a cookie of -1 or a read error.
uint32_t StreamInBlock(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered);

}  // namespace tv
