// The print page loop: one job, pages broken where the text rectangle is full
// and at every form feed.
#include "print/PrintCore.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/BlockLayout.h"
#include "richedit/view/TextView.h"

namespace tv {

int32_t TwipsFromThousandths(int32_t thousandths) {
  constexpr double kTwipsPerThousandth = 1.44;
  return static_cast<int32_t>(thousandths * kTwipsPerThousandth);
}

Rect MarginsToTwips(const Rect& m) {
  return {TwipsFromThousandths(m.left), TwipsFromThousandths(m.top), TwipsFromThousandths(m.right),
          TwipsFromThousandths(m.bottom)};
}

Rect TextRectTwips(const Rect& margins, QSize page, int dpiX, int dpiY) {
  if (dpiX <= 0 || dpiY <= 0) return {margins.left, margins.top, margins.left, margins.top};
  // 64-bit products: a large page at a high resolution overflows 32 bits.
  const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  return {margins.left, margins.top, clamp(int64_t{page.width()} * 1440 / dpiX - margins.right),
          clamp(int64_t{page.height()} * 1440 / dpiY - margins.bottom)};
}

PrintRange RangeToPrint(int64_t textLength, int64_t selectionMin, int64_t selectionMax, bool printAll) {
  if (selectionMin == selectionMax || printAll) return {0, textLength};
  const int64_t lo = std::clamp<int64_t>(std::min(selectionMin, selectionMax), 0, textLength);
  // A selection taken to the end of the control reaches one past the text.
  const int64_t hi = std::clamp<int64_t>(std::max(selectionMin, selectionMax), 0, textLength);
  return {lo, hi};
}

namespace {

void Log(const PrintLog& log, const char* step) {
  if (log) log(step);
}

// Steps over the form feeds at `pos`: a page never starts with one, so a
// report's leading form feed and a doubled one give no empty page.
int64_t SkipFormFeeds(const TextBuffer& text, int64_t pos, int64_t end) {
  while (pos < end && text.at(pos) == kFormFeed) ++pos;
  return pos;
}

}  // namespace

PrintOutcome PrintText(QPrinter& printer, const TextBuffer& text, PrintRange range, const Rect& margins,
                       const std::string& docName, const PrintLog& log, const PrintProgress& progress) {
  PrintOutcome out;
  const int64_t end = std::clamp<int64_t>(range.end, 0, text.length());
  int64_t pos = std::clamp<int64_t>(range.first, 0, end);
  out.reached = pos;

  printer.setDocName(QString::fromLocal8Bit(docName.c_str()));
  // Margins count from the paper's edge, not from the printable area.
  printer.setFullPage(true);

  Log(log, "(PrintREDoc) 1110 Before pDocPrefs->GetMargins");
  const Rect twips = MarginsToTwips(margins);

  Log(log, "(PrintREDoc) 1115 Before Escape");
  const int dpi = printer.resolution();
  QSize page = printer.pageLayout().fullRectPixels(dpi).size();
  if (page.isEmpty()) page = QSize(printer.width(), printer.height());
  const Rect r = TextRectTwips(twips, page, dpi, dpi);
  // An inverted rectangle (margins larger than the page) stays empty, so the
  // first page takes no character and the job ends as a failure.
  const QRect rc(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));

  Log(log, "(PrintREDoc) 1120 Before StartDoc");
  QPainter painter;
  if (!painter.begin(&printer)) {
    out.status = PrintStatus::StartFailed;
    return out;
  }
  painter.setBackgroundMode(Qt::TransparentMode);

  const auto fail = [&](PrintStatus status) {
    printer.abort();
    painter.end();
    out.status = status;
    out.reached = pos;
    return out;
  };

  pos = SkipFormFeeds(text, pos, end);
  do {
    Log(log, "(PrintREDoc) 1125 Before StartPage");
    if (out.pages > 0 && !printer.newPage()) return fail(PrintStatus::PageFailed);
    ++out.pages;

    // The page range stops before the first form feed after the page's start.
    const int64_t ff = pos < end ? findByte(text, kFormFeed, pos, end) : -1;
    const int64_t pageEnd = ff >= 0 ? ff : end;

    FormatRange fr;
    fr.device = &printer;
    fr.painter = &painter;
    fr.rc = rc;
    fr.rcPage = rc;
    fr.cpMin = pos;
    fr.cpMax = pageEnd;
    const int64_t stopped = pos < pageEnd ? formatRange(text, fr, true) : pos;

    Log(log, "(PrintREDoc) 1130 Before EndPage");
    if (printer.printerState() == QPrinter::Error) return fail(PrintStatus::PageFailed);
    if (stopped <= pos && pos < pageEnd) return fail(PrintStatus::NoProgress);

    // A page that printed all up to its form feed goes on after it.
    pos = ff >= 0 && stopped >= pageEnd ? pageEnd + 1 : stopped;
    pos = SkipFormFeeds(text, pos, end);
    out.reached = pos;
    if (progress && pos < end && !progress(pos)) return fail(PrintStatus::Cancelled);
  } while (pos < end);

  if (!painter.end() || printer.printerState() == QPrinter::Error) {
    Log(log, "(PrintREDoc) 1135 Before GlobalFree");
    printer.abort();
    out.status = PrintStatus::EndFailed;
  }
  return out;
}

}  // namespace tv
