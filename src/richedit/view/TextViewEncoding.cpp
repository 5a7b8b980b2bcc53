// The text view's side of the text's encoding: character steps for the caret
// and the editing keys, the column shown in the status bar, and the switch.
#include <algorithm>

#include "richedit/view/TextViewPrivate.h"

namespace tv {

Pos TextView::Impl::charSizeBefore(Pos pos) const {
  if (pos <= 0) return 1;
  return pos - buf().charStart(pos - 1);
}

Pos TextView::Impl::charCount(std::string_view bytes) const {
  if (buf().encoding() != TextEncoding::Utf8) return static_cast<Pos>(bytes.size());
  Pos n = 0;
  for (size_t i = 0; i < bytes.size();) {
    const int len = utf8SequenceAt(reinterpret_cast<const uint8_t*>(bytes.data()) + i, bytes.size() - i);
    i += static_cast<size_t>(std::max(len, 1));
    ++n;
  }
  return n;
}

TextEncoding TextView::textEncoding() const { return d_->buf().encoding(); }

// Every view of the text hears it (onBufferChange) and puts its caret on a
// character's start.
void TextView::setTextEncoding(TextEncoding encoding) { d_->buf().setEncoding(encoding); }

int64_t TextView::columnOf(int64_t pos) const {
  const TextBuffer& text = d_->buf();
  if (pos < 0) pos = d_->caret;
  pos = std::clamp<Pos>(pos, 0, text.length());
  const Pos start = text.lineStartAt(pos);
  if (text.encoding() != TextEncoding::Utf8) return pos - start;
  return d_->charCount(text.text(start, pos));
}

}  // namespace tv
