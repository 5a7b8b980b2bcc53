// Rich text loaded into the report document's text and saved from it (see RichText.h).
#include "doc/RichText.h"

#include "core/StreamInBlock.h"
#include "richedit/rtf/RtfWriter.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace tv {

void WhenRichTextLoaded(QObject& owner, const TextBuffer& text, std::shared_ptr<RtfStreamIn> reader,
                        std::function<void(const QString& warning)> show) {
  QPointer<QObject> guard(&owner);
  auto check = [guard, &text, reader, show]() -> bool {
    if (!guard || text.isLoading()) return false;
    if (const uint32_t w = reader->warnings()) show(QString::fromStdString(RtfWarningText(w)));
    return true;
  };
  // Told after the window is up (and the load's end polled by the view's timer).
  auto timer = new QTimer(&owner);
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
    if (check()) timer->deleteLater();
  });
  timer->start();
}

bool WriteRichText(const TextBuffer& buffer, SafeFileWriter& writer, int64_t piece,
                   const std::function<bool(int64_t done)>& step) {
  const RtfWriter::Sink sink = [&writer](const char* data, size_t size) { return writer.Write(data, size); };
  RtfWriter rtf(buffer);
  if (!rtf.writeHeader(sink)) return false;
  const Pos total = buffer.length();
  for (Pos pos = 0; pos < total;) {
    const Pos end = std::min<Pos>(total, pos + std::max<int64_t>(piece, 1));
    if (!rtf.writeBody(sink, pos, end)) return false;
    pos = end;
    if (!step(pos)) return false;
  }
  return rtf.writeEnd(sink);
}

}  // namespace tv
