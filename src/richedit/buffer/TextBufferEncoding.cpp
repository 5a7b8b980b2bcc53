// The text's encoding and the character steps over its bytes (TextBuffer.h).
#include <algorithm>
#include <string>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/TextBufferImpl.h"

namespace tv {

void TextBuffer::setEncoding(TextEncoding encoding) {
  if (encoding == encoding_) return;
  encoding_ = encoding;
  TextChange c{0, length_, length_, true, false};
  c.encoding = true;
  d_->notify(c);
}

bool TextBuffer::startsAsUtf8() const {
  const Pos n = std::min<Pos>(length_, static_cast<Pos>(kEncodingSampleBytes));
  std::string head(static_cast<size_t>(n), '\0');
  head.resize(static_cast<size_t>(copyText(0, n, head.data())));
  return looksLikeUtf8(head, n == length_);
}

int TextBuffer::charSizeAt(Pos pos) const {
  if (encoding_ != TextEncoding::Utf8 || pos < 0 || pos >= length_) return 1;
  char bytes[4];
  const Pos n = copyText(pos, std::min(length_, pos + 4), bytes);
  const int len = utf8SequenceAt(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(n));
  return len > 0 ? len : 1;
}

Pos TextBuffer::charStart(Pos pos) const {
  if (encoding_ != TextEncoding::Utf8 || pos <= 0 || pos >= length_) return pos;
  // Only a continuation byte can lie inside a character: look back for the
  // byte that begins it (at most three) and check that its sequence reaches pos.
  const Pos from = std::max<Pos>(0, pos - 3);
  char bytes[7];
  const Pos n = copyText(from, std::min(length_, pos + 4), bytes);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes);
  const Pos at = pos - from;
  if (at >= n || !isUtf8Continuation(b[at])) return pos;
  for (Pos k = at - 1; k >= 0; --k) {
    if (isUtf8Continuation(b[k])) continue;
    const int len = utf8SequenceAt(b + k, static_cast<size_t>(n - k));
    return len > at - k ? from + k : pos;
  }
  return pos;
}

}  // namespace tv
