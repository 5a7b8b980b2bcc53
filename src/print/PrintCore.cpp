// The print page loop: one job, pages broken where the text rectangle is full
// and at every form feed.
#include "print/PrintCore.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPageRanges>

#include <algorithm>
#include <climits>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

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

std::string PrintFailureReason(const PrintOutcome& outcome) {
  std::string what;
  switch (outcome.status) {
    case PrintStatus::Ok: return {};
    case PrintStatus::StartFailed: what = "the job could not be started"; break;
    case PrintStatus::PageFailed: what = "a page could not be started or ended (printer gone?)"; break;
    case PrintStatus::NoProgress: what = "a page takes no text (margins larger than the page?)"; break;
    case PrintStatus::EndFailed: what = "the job could not be finished"; break;
    case PrintStatus::Cancelled: what = "the job was cancelled"; break;
    case PrintStatus::NoPages: what = "the pages chosen are not in the report"; break;
    case PrintStatus::SourceChanged:
      what = outcome.source + " " + SourceChangeWords(outcome.change) + " while it was printing";
      break;
  }
  if (!outcome.detail.empty()) what += " (" + outcome.detail + ")";
  return what;
}

std::string DescribePrintFailure(const PrintOutcome& outcome, PrintRange range) {
  if (outcome.ok()) return {};
  char line[128];
  std::snprintf(line, sizeof line, ": %d page%s started, stopped at character %" PRId64 " of %" PRId64, outcome.pages,
                outcome.pages == 1 ? "" : "s", outcome.reached, range.end);
  return PrintFailureReason(outcome) + line;
}

namespace {

bool InstalledFixedPitch(const QString& family) {
  if (family.isEmpty() || !QFontDatabase::hasFamily(family)) return false;
  return QFontDatabase::isFixedPitch(family) || QFontInfo(QFont(family)).fixedPitch();
}

// fontconfig's choice of a fixed-pitch face for `family`, with its aliases
// (a metric-compatible substitute of a missing face comes first); empty when
// it offers none that Qt knows.
QString FontconfigMonoMatch(const QString& family) {
  if (!FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  const QByteArray name = family.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  QString found;
  if (match) {
    FcChar8* matched = nullptr;
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
        FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO)
      found = QString::fromUtf8(reinterpret_cast<const char*>(matched));
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return InstalledFixedPitch(found) ? found : QString();
}

}  // namespace

QString TypewriterPrintFace() {
  // Looked up once: a preview lays pages out on a worker as well.
  static const QString face = [] {
    for (const char* candidate : {"Courier New", "Liberation Mono"})
      if (InstalledFixedPitch(QLatin1String(candidate))) return QString::fromLatin1(candidate);
    if (QString m = FontconfigMonoMatch(QStringLiteral("Courier New")); !m.isEmpty()) return m;
    if (InstalledFixedPitch(QStringLiteral("DejaVu Sans Mono"))) return QStringLiteral("DejaVu Sans Mono");
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  }();
  return face;
}

void UsePrintFace(QFont& font) {
  // Only typewriter requests: a proportional face is left to the font system.
  if (!font.fixedPitch() && font.styleHint() != QFont::TypeWriter && font.styleHint() != QFont::Monospace) return;
  const QString face = TypewriterPrintFace();
  if (face != font.family()) font.setFamily(face);
}

void UseReportPrintFont(QFont& font) {
  UsePrintFace(font);
  if (font.fixedPitch() || font.styleHint() == QFont::TypeWriter || font.styleHint() == QFont::Monospace)
    font.setPointSizeF(kReportPrintPoints);
}

FitMetrics FitMetricsFor(const CharFormat& format, QPaintDevice* device, const QRect& rcTwips) {
  FitMetrics m;
  QFont font = fontForFormat(format);
  UseReportPrintFont(font);
  const qreal sx = device->logicalDpiX() / 1440.0;
  const qreal sy = device->logicalDpiY() / 1440.0;
  m.rect = QRectF(rcTwips.left() * sx, rcTwips.top() * sy, rcTwips.width() * sx, rcTwips.height() * sy);
  const QFontMetricsF fm(font, device);
  m.advance = fm.horizontalAdvance(QLatin1Char('M'));
  // The layout gives a row whole device pixels.
  m.rowHeight = std::ceil(fm.height());
  m.pointSize = font.pointSizeF();
  m.usable = isFixedPitch(font) && m.rect.width() > 0 && m.rect.height() > 0 && m.advance > 0 && m.rowHeight > 0;
  return m;
}

double FitScale(const char* b, int64_t n, const FitMetrics& m, bool* bounded) {
  if (bounded) *bounded = false;
  if (!m.usable || n <= 0) return 1.0;
  // Past the rows a sheet holds at the smallest scale the page breaks
  // anyway: only its width is fitted then.
  const int64_t maxRows = static_cast<int64_t>(m.rect.height() / (m.rowHeight * kMinFitScale)) + 1;
  int64_t rows = 0;
  int64_t widest = 0;
  int64_t pos = 0;
  bool lastWhole = false;  // the last row measured ended at its LF
  while (pos < n && rows <= maxRows) {
    const void* hit = std::memchr(b + pos, '\n', static_cast<size_t>(n - pos));
    const int64_t lf = hit ? static_cast<const char*>(hit) - b : -1;
    int64_t shownEnd = lf >= 0 ? lf : n;
    const int64_t next = lf >= 0 ? lf + 1 : n;
    if (lf >= 0 && shownEnd > pos && b[shownEnd - 1] == '\r') --shownEnd;
    int64_t col = 0, inked = 0;
    for (int64_t i = pos; i < shownEnd; ++i) {
      const char c = b[i];
      if (c == '\t') {
        col += kTabColumns - col % kTabColumns;
      } else if (c != kFormFeed) {
        ++col;
        if (c != ' ') inked = col;  // blanks at the end hang past the edge
      }
    }
    widest = std::max(widest, inked);
    ++rows;
    lastWhole = lf >= 0;
    pos = next;
  }
  // Only whole rows decide: more bytes would not change a thing.
  if (bounded) *bounded = rows > maxRows && lastWhole;
  double scale = 1.0;
  if (widest > 0) scale = std::min(scale, m.rect.width() / (static_cast<double>(widest) * m.advance));
  if (rows <= maxRows) scale = std::min(scale, (m.rect.height() + 0.01) / (static_cast<double>(rows) * m.rowHeight));
  return scale >= 1.0 ? 1.0 : std::max(kMinFitScale, scale);
}

QRect FitRect(const QRect& rc, double scale) {
  if (scale >= 1.0 || scale <= 0) return rc;
  // One twip more than the exact size: rounding never costs a column or a row.
  return {rc.left(), rc.top(), static_cast<int>(std::ceil(rc.width() / scale)) + 1,
          static_cast<int>(std::ceil(rc.height() / scale)) + 1};
}

namespace {

void Log(const PrintLog& log, const char* step) {
  if (log) log(step);
}


}  // namespace

int64_t SkipLeadingFormFeed(const TextBuffer& text, int64_t pos, int64_t end) {
  return pos < end && text.at(pos) == kFormFeed ? pos + 1 : pos;
}

FormatRange PageFormatRange(QPaintDevice* device, QPainter* painter, const QRect& rcTwips, int64_t cpMin,
                            int64_t cpMax, bool plain) {
  FormatRange fr;
  fr.device = device;
  fr.painter = painter;
  fr.rc = rcTwips;
  fr.rcPage = rcTwips;
  fr.cpMin = cpMin;
  fr.cpMax = cpMax;
  fr.adjustFont = plain ? UseReportPrintFont : UsePrintFace;
  return fr;
}

namespace {

// True when the page [start, pageEnd) is all in the text's one format.
bool PlainPage(const TextBuffer& text, int64_t start, int64_t pageEnd) {
  const CharFormat& base = text.defaultFormat();
  bool plain = true;
  text.forEachFormatRun(start, pageEnd, [&](int64_t, int64_t, const CharFormat& f) {
    if (!(f == base)) plain = false;
  });
  return plain;
}

// How much the plain page [start, pageEnd) is shrunk to fit `rcTwips`: 1
// unless its format is fixed-pitch.
double PageFitScale(const TextBuffer& text, int64_t start, int64_t pageEnd, QPaintDevice* device,
                    const QRect& rcTwips, double* pointSize) {
  const FitMetrics m = FitMetricsFor(text.defaultFormat(), device, rcTwips);
  if (!m.usable) return 1.0;
  // The rows a sheet holds at the smallest scale are all that is measured:
  // a text without form feeds is read a little past them, not to its end.
  const int64_t bound = std::min<int64_t>(pageEnd - start, kFitMeasureBytes);
  std::string bytes;
  for (int64_t span = std::min<int64_t>(bound, 64 << 10);; span = std::min(bound, span * 4)) {
    bytes.resize(static_cast<size_t>(span));
    text.copyText(start, start + span, bytes.data());
    bool bounded = false;
    const double scale = FitScale(bytes.data(), span, m, &bounded);
    if (bounded || span >= bound) {
      *pointSize = m.pointSize * scale;
      return scale;
    }
  }
}

}  // namespace

PageCut CutPage(const TextBuffer& text, int64_t start, int64_t end, QPaintDevice* device, QPainter* painter,
                const QRect& rcTwips, bool fit) {
  PageCut cut;
  int64_t limit = end;
  if (end - start > kPageLookahead) {
    const int64_t lf = findByte(text, '\n', start + kPageLookahead, end);
    limit = lf >= 0 ? lf + 1 : end;
  }
  cut.ff = start < limit ? findByte(text, kFormFeed, start, limit) : -1;
  cut.pageEnd = cut.ff >= 0 ? cut.ff : limit;
  if (start >= cut.pageEnd) {
    cut.stopped = start;
    return cut;
  }
  QRect rc = rcTwips;
  const bool plain = PlainPage(text, start, cut.pageEnd);
  if (fit && plain) {
    cut.scale = PageFitScale(text, start, cut.pageEnd, device, rcTwips, &cut.pointSize);
    rc = FitRect(rcTwips, cut.scale);
  }
  const auto format = [&](int64_t cpMax, QPainter* with) {
    FormatRange fr = PageFormatRange(device, with, rc, start, cpMax, plain);
    if (!with || cut.scale >= 1.0) return formatRange(text, fr, with != nullptr);
    // Drawn shrunk about the text rectangle's top-left corner.
    const QPointF corner(rc.left() * device->logicalDpiX() / 1440.0, rc.top() * device->logicalDpiY() / 1440.0);
    with->save();
    with->translate(corner);
    with->scale(cut.scale, cut.scale);
    with->translate(-corner);
    const int64_t stopped = formatRange(text, fr, true);
    with->restore();
    return stopped;
  };
  if (cut.ff < 0 && limit < end) {
    const int64_t measured = format(cut.pageEnd, nullptr);
    if (measured < cut.pageEnd && !painter) {
      cut.stopped = measured;
      return cut;
    }
    if (measured >= cut.pageEnd) {
      cut.ff = findByte(text, kFormFeed, limit, end);
      cut.pageEnd = cut.ff >= 0 ? cut.ff : end;
    }
  }
  cut.stopped = format(cut.pageEnd, painter);
  return cut;
}

PageGeometry PageGeometryFor(QPrinter& printer, const Rect& margins, bool fitToSheet) {
  // Margins count from the paper's edge, not from the printable area.
  printer.setFullPage(true);
  PageGeometry g;
  g.fit = fitToSheet;
  g.dpi = printer.resolution();
  g.pagePixels = printer.pageLayout().fullRectPixels(g.dpi).size();
  if (g.pagePixels.isEmpty()) g.pagePixels = QSize(printer.width(), printer.height());
  const Rect r = TextRectTwips(MarginsToTwips(margins), g.pagePixels, g.dpi, g.dpi);
  g.rcTwips = QRect(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
  return g;
}

PrintOutcome PrintText(QPrinter& printer, const TextBuffer& text, PrintRange range, const Rect& margins,
                       const std::string& docName, const PrintLog& log, const PrintProgress& progress,
                       bool fitToSheet) {
  PrintOutcome out;
  const int64_t end = std::clamp<int64_t>(range.end, 0, text.length());
  int64_t pos = std::clamp<int64_t>(range.first, 0, end);
  out.reached = pos;

  printer.setDocName(QString::fromLocal8Bit(docName.c_str()));
  Log(log, "(PrintREDoc) 1110 Before pDocPrefs->GetMargins");
  Log(log, "(PrintREDoc) 1115 Before Escape");
  // An inverted rectangle (margins larger than the page) stays empty, so the
  // first page takes no character and the job ends as a failure.
  const QRect rc = PageGeometryFor(printer, margins, fitToSheet).rcTwips;
  // The pages chosen in the Print dialog, counted as the preview counts them.
  const QPageRanges chosen = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
  const auto wanted = [&](int page) { return chosen.isEmpty() || chosen.contains(page); };
  const int lastWanted = chosen.isEmpty() ? INT_MAX : chosen.lastPage();

  Log(log, "(PrintREDoc) 1120 Before StartDoc");
  QPainter painter;
  if (!painter.begin(&printer)) {
    out.status = PrintStatus::StartFailed;
    return out;
  }
  painter.setBackgroundMode(Qt::TransparentMode);

  // The bytes of a file-backed text are read as the pages are laid out: a
  // file rewritten or cut short under the job would give old text, then
  // blanks. Two stat calls, small beside a page's layout, so every page asks.
  const auto sourceChanged = [&] {
    const SourceChange c = text.checkSource();
    if (!SourceBytesChanged(c)) return false;
    out.change = c;
    out.source = text.sourcePath();
    return true;
  };

  const auto fail = [&](PrintStatus status) {
    printer.abort();
    painter.end();
    out.status = status;
    out.reached = pos;
    return out;
  };

  pos = SkipLeadingFormFeed(text, pos, end);
  int page = 0;  // of the report, from 1, printed or passed over
  do {
    ++page;
    const bool onPaper = wanted(page);
    Log(log, "(PrintREDoc) 1125 Before StartPage");
    if (sourceChanged()) return fail(PrintStatus::SourceChanged);
    if (onPaper && out.pages > 0 && !printer.newPage()) return fail(PrintStatus::PageFailed);
    if (onPaper) ++out.pages;

    // The page range stops before the first form feed after the page's start.
    const PageCut cut = CutPage(text, pos, end, &printer, onPaper ? &painter : nullptr, rc, fitToSheet);
    const int64_t ff = cut.ff, pageEnd = cut.pageEnd, stopped = cut.stopped;
    if (onPaper && cut.pointSize > 0 && (out.smallest <= 0 || cut.pointSize < out.smallest))
      out.smallest = cut.pointSize;

    Log(log, "(PrintREDoc) 1130 Before EndPage");
    if (printer.printerState() == QPrinter::Error) return fail(PrintStatus::PageFailed);
    if (stopped <= pos && pos < pageEnd) return fail(PrintStatus::NoProgress);

    // A page that printed all up to its form feed goes on after it; a form
    // feed right behind it begins an empty page.
    pos = ff >= 0 && stopped >= pageEnd ? pageEnd + 1 : stopped;
    out.reached = pos;
    if (progress && pos < end && !progress(pos)) return fail(PrintStatus::Cancelled);
  } while (pos < end && page < lastWanted);
  // The last page read its bytes after the last look.
  if (sourceChanged()) return fail(PrintStatus::SourceChanged);
  // A range past the report's last page leaves nothing to print.
  if (out.pages == 0) return fail(PrintStatus::NoPages);

  if (!painter.end() || printer.printerState() == QPrinter::Error) {
    Log(log, "(PrintREDoc) 1135 Before GlobalFree");
    printer.abort();
    out.status = PrintStatus::EndFailed;
  }
  return out;
}

}  // namespace tv
