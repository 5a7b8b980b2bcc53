// The stream-in block reader that hands a report file to the text view byte for
// byte; both report documents load through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/EditStream.h"

namespace tv {

// Stream-in callback over an open file descriptor (the cookie; -1 = none).
// Reads up to `size` bytes and turns each CR that is followed by an LF in the
// block, or that is the block's last byte, into a blank, so that byte k of the
// file is character k of the view. Returns 0, or kStreamFail (0 delivered) on
// a cookie of -1 or a read error.
uint32_t StreamInBlock(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered);

// The same callback with the bytes as they are on disk (no CR turned into a
// blank): for a source that is not the text itself, as rich text is.
uint32_t StreamInFileBytes(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered);

// The line-end rule of a block as read from a report: each CR followed by an
// LF in the block, or last in the block, becomes a blank. Every reader that
// hands report bytes to the view applies it, so they all show the same text.
void BlankLineEndCRs(uint8_t* block, std::size_t size);

}  // namespace tv
