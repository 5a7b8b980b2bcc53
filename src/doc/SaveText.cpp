#include "doc/SaveText.h"

#include "doc/RichText.h"

#include <QByteArray>

#include <algorithm>

namespace tv {

SaveTextResult WriteDocumentText(const TextBuffer& buffer, SafeFileWriter& writer, const SaveTextOptions& options,
                                 const std::function<bool(int64_t done)>& step) {
  const auto stop = [&](SaveTextResult result) {
    writer.Abort();  // nothing half-written stays behind
    return result;
  };
  const int64_t piece = std::max<int64_t>(options.piece, 1);
  if (options.richText) {
    // What the user sees is what is written: the text with its fonts and effects.
    bool cancelled = false;
    const bool written = WriteRichText(buffer, writer, piece, [&](int64_t done) {
      cancelled = !step(done);
      return !cancelled;
    });
    if (cancelled) return stop(SaveTextResult::Cancelled);
    if (!written) return stop(SaveTextResult::WriteFailed);
    return writer.Commit() ? SaveTextResult::Written : SaveTextResult::WriteFailed;
  }

  // The text is written as it stands, byte for byte: line ends are the
  // report's own and those the edits typed, so nothing outside an edit changes.
  const int64_t total = buffer.length();
  for (int64_t pos = 0; pos < total;) {
    const int64_t end = std::min(total, pos + piece);
    QByteArray chunk(static_cast<qsizetype>(end - pos), Qt::Uninitialized);
    if (!buffer.copyTextForWrite(pos, end, chunk.data())) return stop(SaveTextResult::SourceChanged);
    if (!writer.Write(chunk.constData(), static_cast<size_t>(chunk.size()))) return stop(SaveTextResult::WriteFailed);
    pos = end;
    if (!step(pos)) return stop(SaveTextResult::Cancelled);
  }
  return writer.Commit() ? SaveTextResult::Written : SaveTextResult::WriteFailed;
}

QString SourceChangedSaveMessage(const QString& shownTarget, const QString& shownReport, SourceChange change) {
  const QString what = change == SourceChange::None ? QStringLiteral("has changed")
                                                    : QString::fromLatin1(SourceChangeWords(change));
  return QStringLiteral("Unable to save %1.\n\n%2\n%3 since it was opened. Parts of the text in this window that "
                        "were not edited are read from that file, and it no longer holds them: the text in this "
                        "window is incomplete.\n\nNothing was saved.")
      .arg(shownTarget, shownReport, what);
}

}  // namespace tv
