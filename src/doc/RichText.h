// Rich text in the report document: a file that starts with "{\rtf" streams
// into the view through the rich-text reader (text and formats, the rest in
// the background like any big report), and Save As writes the view's text and
// formats back as rich text.
#pragma once

#include "core/SafeFileWriter.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/rtf/RtfStreamIn.h"

#include <QString>

#include <functional>
#include <memory>

namespace tv {

class TextView;

// Reads the open file `fd` as rich text into `view`. `options` are the plain
// load's; the file is closed when the engine has read it (or at once when the
// load fails to start). Returns the reader, whose warnings() tell, once the
// load has ended, what was wrong with the file; `stream.error` as streamIn sets it.
std::shared_ptr<RtfStreamIn> StreamInRichText(TextView& view, int fd, StreamInOptions options, EditStream& stream);

// Calls `show` with the reader's warning text once the load has ended, if
// the file was malformed (at once when it has ended already).
void WhenRichTextLoaded(TextView& view, std::shared_ptr<RtfStreamIn> reader,
                        std::function<void(const QString& warning)> show);

// Writes the text of `buffer` as rich text through `writer`, in pieces of
// `piece` bytes of text; `step` hears the bytes of text done and may cancel
// (false). False when a write failed or the step cancelled.
bool WriteRichText(const TextBuffer& buffer, SafeFileWriter& writer, int64_t piece,
                   const std::function<bool(int64_t done)>& step);

}  // namespace tv
