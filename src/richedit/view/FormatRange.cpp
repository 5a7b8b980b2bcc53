// Format range: lays a stretch of the text out into a rectangle on a paint
// device (printer, PDF, image) and optionally draws it, for printing and print
// preview. The caller breaks pages; this only reports where the text stopped
// fitting, so a page loop can go on from there.
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/BlockLayout.h"
#include "richedit/view/TextView.h"

namespace tv {

int64_t formatRange(const TextBuffer& buffer, const FormatRange& range, bool render) {
  QPaintDevice* device = range.device ? range.device : range.painter ? range.painter->device() : nullptr;
  // A printout covers the whole text, not what a background load has brought so far.
  if (range.cpMax < 0 || range.cpMax > buffer.length()) buffer.waitForLoad();
  const Pos len = buffer.length();
  const Pos end = range.cpMax < 0 || range.cpMax > len ? len : range.cpMax;
  const Pos first = std::clamp<Pos>(range.cpMin, 0, end);
  if (!device || first >= end) return first;

  const qreal sx = device->logicalDpiX() / 1440.0;
  const qreal sy = device->logicalDpiY() / 1440.0;
  const QRectF rect(range.rc.left() * sx, range.rc.top() * sy, range.rc.width() * sx, range.rc.height() * sy);
  if (rect.width() <= 0 || rect.height() <= 0) return first;

  std::unique_ptr<QPainter> ownPainter;
  QPainter* painter = range.painter;
  if (render && !painter) {
    ownPainter = std::make_unique<QPainter>(device);
    painter = ownPainter.get();
  }
  BlockPaintOptions options;  // printed text: black unless formatted otherwise
  options.text = Qt::black;
  options.placeholder = QColor(0, 0, 0, 120);
  options.placeholderText = Qt::white;

  qreal y = rect.top();
  Pos pos = first;
  while (pos < end) {
    // One line (or a bounded slice of a very long one) up to the range's end.
    const Pos sliceEnd = std::min(end, pos + kMaxBlockBytes);
    const Pos lf = findByte(buffer, '\n', pos, sliceEnd);
    Pos shownEnd = lf >= 0 ? lf : sliceEnd;
    const Pos next = lf >= 0 ? lf + 1 : sliceEnd;
    if (lf >= 0 && shownEnd > pos && buffer.at(shownEnd - 1) == '\r') --shownEnd;  // CR LF: neither drawn
    std::vector<FormatSpan> spans = formatSpans(buffer, pos, shownEnd);
    if (range.adjustFont)
      for (FormatSpan& span : spans) range.adjustFont(span.font);
    const BlockLayout layout(buffer.text(pos, shownEnd), std::move(spans), rect.width(), device, buffer.encoding());
    const auto& rows = layout.rows();
    const qreal blockTop = y;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (y + rows[i].height > rect.bottom() + 0.01) {
        if (render && i > 0) layout.draw(*painter, rect.left(), blockTop, 0, static_cast<int>(i) - 1, options);
        return pos + rows[i].begin;
      }
      y += rows[i].height;
    }
    if (render) layout.draw(*painter, rect.left(), blockTop, 0, static_cast<int>(rows.size()) - 1, options);
    pos = next;
  }
  return end;
}

}  // namespace tv
