// Writing a report document's text to a file of the user's choice: the one
// place the text leaves the window for a file (Save As), so every save gets
// the same line ends, progress, cancel and the proof that the text is whole.
#pragma once

#include "core/SafeFileWriter.h"
#include "richedit/buffer/FileSource.h"
#include "richedit/buffer/TextBuffer.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tv {

struct SaveTextOptions {
  bool richText = false;  // write rich text with the formats
  int64_t piece = int64_t(4) << 20;  // bytes of text per write (and per progress step)
};

enum class SaveTextResult {
  Written,        // committed: every byte and the flush went to disk
  Cancelled,      // the step said stop; nothing was written
  WriteFailed,    // the writer failed (writer.Error()); nothing was written
  SourceChanged,  // the text could not be proven whole; nothing was written
};

// Writes the text of `buffer` through `writer` (opened on the target) and
// commits it, or aborts it so the target stays as it was. `step` hears the
// bytes of text done and may cancel (false). A text still read from its
// report file is written only from bytes proven to be the report as it was
// opened: when the file changed on disk and those bytes are gone, the save
// is refused (SourceChanged) rather than written with blanks in their place.
SaveTextResult WriteDocumentText(const TextBuffer& buffer, SafeFileWriter& writer, const SaveTextOptions& options,
                                 const std::function<bool(int64_t done)>& step);

// What the user is told when a save was refused because the report under the
// text changed on disk (`change` as the engine saw it).
QString SourceChangedSaveMessage(const QString& shownTarget, const QString& shownReport, SourceChange change);

}  // namespace tv
