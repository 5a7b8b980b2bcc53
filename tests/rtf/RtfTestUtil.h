// Helpers of the rich-text tests: a stream over a string, handed out in pieces
// of a chosen size so that tokens straddle them.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/EditStream.h"
#include "richedit/rtf/RtfStreamIn.h"

namespace tv::test {

struct StringSource {
  std::string data;
  size_t pos = 0;
  size_t piece = 1 << 20;
  static uint32_t Read(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
    auto* s = reinterpret_cast<StringSource*>(cookie);
    const size_t n = std::min({static_cast<size_t>(size), s->piece, s->data.size() - s->pos});
    std::memcpy(buf, s->data.data() + s->pos, n);
    s->pos += n;
    *delivered = static_cast<int32_t>(n);
    return 0;
  }
  EditStream stream() {
    EditStream e;
    e.cookie = reinterpret_cast<intptr_t>(this);
    e.callback = &StringSource::Read;
    return e;
  }
};

// Reads `rtf` whole, the source in pieces of `piece` bytes and the text in
// pieces of `outPiece`.
inline RtfStreamIn::Result ReadRtf(std::string_view rtf, size_t piece = 1 << 20, int32_t outPiece = 1 << 16) {
  StringSource src{std::string(rtf), 0, piece};
  return RtfStreamIn::ReadAll(src.stream(), outPiece);
}

// The format of text position `pos` in a result.
inline const CharFormat* FormatAt(const RtfStreamIn::Result& r, Pos pos) {
  const CharFormat* f = nullptr;
  for (const FormatRun& run : r.runs)
    if (run.start <= pos) f = &r.formats[run.format];
  return f;
}

}  // namespace tv::test
