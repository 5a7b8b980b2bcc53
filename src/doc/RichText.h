// Rich text in the report document: a file that starts with "{\rtf" streams
// into the document's text through the rich-text reader (text and formats,
// the rest in the background like any big report), and Save As writes the
// text and formats back as rich text.
#pragma once

#include "core/SafeFileWriter.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/rtf/RtfStreamIn.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace tv {

// Calls `show` with the reader's warning text once the load has ended, if
// the file was malformed (at once when it has ended already); not after
// `owner` (whose lifetime `text` shares) is gone.
void WhenRichTextLoaded(QObject& owner, const TextBuffer& text, std::shared_ptr<RtfStreamIn> reader,
                        std::function<void(const QString& warning)> show);

// Writes the text of `buffer` as rich text through `writer`, in pieces of
// `piece` bytes of text; `step` hears the bytes of text done and may cancel
// (false). False when a write failed or the step cancelled.
bool WriteRichText(const TextBuffer& buffer, SafeFileWriter& writer, int64_t piece,
                   const std::function<bool(int64_t done)>& step);

}  // namespace tv
