// The page loop that puts a stretch of report text on a printer (paper, PDF),
// one printed page per form feed of the report and more where a page is full,
// and the unit conversions it needs. No dialogs and no view: callers pick the
// printer and the range, so the Print command, the section print and the PDF
// output of tvreport all paginate the same way.
#pragma once

#include <QFont>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "core/DocPrefs.h"
#include "richedit/buffer/CharFormat.h"
#include "richedit/buffer/FileSource.h"

class QPaintDevice;
class QPainter;
class QPrinter;

namespace tv {

class TextBuffer;
struct FormatRange;

// Receives the numbered step lines of a print job (the debug log); may be empty.
using PrintLog = std::function<void(const char* line)>;

// The form feed that starts every page of a report.
inline constexpr char kFormFeed = '\f';

// A margin in thousandths of an inch as twips: × 1.44 in double precision,
// truncated toward zero (500 -> 720, 333 -> 479).
int32_t TwipsFromThousandths(int32_t thousandths);
// All four margins converted the same way.
Rect MarginsToTwips(const Rect& thousandths);

// The text rectangle in twips (right and bottom exclusive) for a page of `page`
// device units at `dpiX` by `dpiY` pixels per inch: left/top are the margins,
// right/bottom the page's extent in twips less the margins (integer arithmetic,
// each division truncating). A resolution of 0 or less gives an empty rectangle;
// margins larger than the page give right < left or bottom < top.
Rect TextRectTwips(const Rect& marginsTwips, QSize page, int dpiX, int dpiY);

// What to print: characters [first, end) of the text.
struct PrintRange {
  int64_t first = 0;
  int64_t end = 0;
  bool operator==(const PrintRange&) const = default;
};

// The range a Print command prints: the selection when there is one (a
// selection running one past the text's end stops at the end), else the whole
// text; `printAll` (the user chose "All" over an offered selection) gives the
// whole text as well. `selectionMin`/`selectionMax` are the view's selection.
PrintRange RangeToPrint(int64_t textLength, int64_t selectionMin, int64_t selectionMax, bool printAll);

enum class PrintStatus {
  Ok,
  StartFailed,  // the job could not be started (no printer, unwritable output)
  PageFailed,   // a page could not be started or ended (printer gone, disk full)
  NoProgress,   // a page took no character (margins larger than the page)
  EndFailed,    // the job could not be finished
  Cancelled,    // the user stopped the job (it was aborted)
  SourceChanged,  // the report's file changed under the job (its bytes may differ)
  NoPages,      // the page range chosen names no page of the report
};

struct PrintOutcome {
  PrintStatus status = PrintStatus::Ok;
  int pages = 0;         // pages started (put on paper)
  double smallest = 0;   // the smallest size in points a page was printed at (0: none fixed-pitch)
  int64_t reached = 0;   // the first character not yet printed when the job ended
  SourceChange change = SourceChange::None;  // SourceChanged: what happened to the file
  std::string source;    // SourceChanged: the file's name
  std::string detail;    // why, where the print system or the file system said
  bool ok() const { return status == PrintStatus::Ok; }
};

// The page as the printer sees it: its resolution, the whole paper in device
// pixels and the text rectangle in twips (margins from the paper's edge).
struct PageGeometry {
  int dpi = 0;
  QSize pagePixels;
  QRect rcTwips;  // empty (width or height 0) when the margins leave no room
  bool fit = true;  // report pages are fitted to the sheet (CutPage)
};

// The geometry of a printout on `printer` with `margins` in thousandths of an
// inch, computed as printing computes it (full-page coordinates, the margins
// converted to twips, the text rectangle from the page size and resolution).
// Switches the printer to full-page coordinates.
PageGeometry PageGeometryFor(QPrinter& printer, const Rect& margins, bool fitToSheet = true);

// Prints `range` of `text` on `printer` with the document's margins (thousandths
// of an inch) as one job named `docName`. The printer is switched to full-page
// coordinates so that the margins count from the paper's edge. Pages break where
// the text rectangle is full and at every form feed, which is never printed;
// form feeds at the start of a page (a report's first byte, two in a row) are
// stepped over without an empty page. A page that takes no character ends the
// job as a failure rather than emitting blank pages without end; a failed job
// is aborted. A file-backed text's file is looked at before every page and
// once more at the end: once its bytes may differ from the text as opened
// (rewritten, cut short, grown, unreadable) the job ends as SourceChanged, so
// that no mix of old text and blanks is printed as the report. Hands the "(PrintREDoc) …" step lines to `log`, so that a failed
// job's last line shows how far it came. The text is only read.
// `progress`, when given, hears after each page the first character not yet
// printed; returning false aborts the job (PrintStatus::Cancelled).
// `fitToSheet` fits each report page to its sheet (CutPage). Only the pages
// the printer's page range names (QPrinter::pageRanges(), counted from 1)
// are put on paper; the others are laid out and passed over, so that page n
// is the page the preview shows as page n (with QPrinter::PageRange).
using PrintProgress = std::function<bool(int64_t reached)>;
PrintOutcome PrintText(QPrinter& printer, const TextBuffer& text, PrintRange range, const Rect& margins,
                       const std::string& docName, const PrintLog& log, const PrintProgress& progress = {},
                       bool fitToSheet = true);

// The user's message for a failed job.
inline constexpr const char* kPrintErrorText = "An error occurred while printing";

// What failed, in words: "a page could not be started or ended (printer
// gone?)", or for a changed file "/r/q.srp has been shortened while it was
// printing", with the print system's or file system's reason in parentheses
// where one is known. Empty for a job that succeeded.
std::string PrintFailureReason(const PrintOutcome& outcome);

// How far a failed job came, for the debug log and standard error: the
// reason, the pages started and the first character not printed of the range,
// e.g. "a page could not be started or ended (printer gone?): 3 pages started,
// stopped at character 5120 of 9000".
std::string DescribePrintFailure(const PrintOutcome& outcome, PrintRange range);

// The face every typewriter (fixed-pitch) text prints in, in the viewer's
// print, its preview and tvreport pdf alike: "Courier New" where it is
// installed, else "Liberation Mono" (the same metrics: a report page laid
// out for the typewriter face keeps its lines and columns), else the
// fixed-pitch face fontconfig matches to "Courier New", else "DejaVu Sans
// Mono", else the system's fixed font.
QString TypewriterPrintFace();
// Puts TypewriterPrintFace in place of the family of a fixed-pitch
// (typewriter) font, keeping its size and effects; other fonts stay as they
// are. For FormatRange::adjustFont; the page loop uses it on every page.
void UsePrintFace(QFont& font);

// The size a plain report (all of it in one fixed-pitch format) prints at,
// whatever size the view shows it in: the viewer's print, its preview and
// tvreport pdf lay a report out alike. Rich text keeps its own sizes.
inline constexpr double kReportPrintPoints = 10.0;
// UsePrintFace, and a typewriter font at kReportPrintPoints: the font of a
// plain report's page as the page loop lays it out.
void UseReportPrintFont(QFont& font);

// ---- A report page fitted to its sheet -------------------------------------
// A report page whose widest line or whose lines do not fit the text
// rectangle at the text's size is printed smaller, all of it on one sheet
// with every line whole: laid out in a rectangle 1/scale as large and drawn
// scaled by `scale`. Only a page of one fixed-pitch format is fitted (rich
// text wraps as a document does), never below kMinFitScale: a page longer
// than that breaks onto further sheets, a line wider than that wraps.
inline constexpr double kMinFitScale = 0.5;

// The measures of one fixed-pitch format on a device, at the report size
// (UseReportPrintFont): a character's advance
// and a row's height in device pixels (as the layout takes them), the text
// rectangle in device pixels and the face's size in points.
struct FitMetrics {
  bool usable = false;  // a fixed-pitch face and a rectangle with room
  qreal advance = 0;
  qreal rowHeight = 0;
  QRectF rect;
  double pointSize = 0;
};
FitMetrics FitMetricsFor(const CharFormat& format, QPaintDevice* device, const QRect& rcTwips);

// The scale that fits the page bytes [b, b + n) (up to its form feed) into
// `m.rect`: 1 when it fits as it is. Counts columns as the layout does (tabs
// every 8 columns, blanks at a line's end hanging past the edge, a CR before
// LF taking no room) and reads no further than the lines a sheet can hold at
// kMinFitScale (`bounded`, when given, says whether it stopped there, after
// a whole row, so that more bytes would not change the result). The
// page loop measures at most kFitMeasureBytes of a page.
inline constexpr int64_t kFitMeasureBytes = int64_t(4) << 20;
double FitScale(const char* b, int64_t n, const FitMetrics& m, bool* bounded = nullptr);

// The layout rectangle of a page drawn at `scale`: `rcTwips` grown by
// 1/scale from its top-left corner (rounded up, so that what fits at the
// scale is never cut by rounding).
QRect FitRect(const QRect& rcTwips, double scale);

// Steps over the one form feed at `pos` that begins the first page: every
// page of a report starts with a form feed, so a report's leading form feed
// gives no empty page before it, while a doubled one is an empty page (as
// the viewer counts pages).
int64_t SkipLeadingFormFeed(const TextBuffer& text, int64_t pos, int64_t end);

// The layout of a page's characters [cpMin, cpMax) in the text rectangle
// `rcTwips` of `device`, in the print face (at the report size when the page
// is `plain`: all of it in the text's one format); drawn when `painter` is set.
FormatRange PageFormatRange(QPaintDevice* device, QPainter* painter, const QRect& rcTwips, int64_t cpMin,
                            int64_t cpMax, bool plain = false);

// Where one page of [start, end) ends: at the first form feed, else where the
// page is full. The page is laid out on `device` in `rcTwips` and drawn with
// `painter` when one is given. A text without form feeds is not searched to
// its end for every page: a page is full long before kPageLookahead bytes of
// whole lines, and only a page that is not (measured first, so nothing is
// drawn twice) looks further.
inline constexpr int64_t kPageLookahead = int64_t(8) << 20;
struct PageCut {
  int64_t ff = -1;       // the form feed ending the page, or -1
  int64_t pageEnd = 0;   // the page's range ends here (the form feed, or the bound)
  int64_t stopped = 0;   // where the layout stopped
  double scale = 1.0;    // the page was drawn this much smaller to fit its sheet
  double pointSize = 0;  // the size it was printed at (a fixed-pitch page; else 0)
};
// With `fit`, the page up to its form feed is fitted to the rectangle
// (FitScale) and `scale` says how much it was shrunk.
PageCut CutPage(const TextBuffer& text, int64_t start, int64_t end, QPaintDevice* device, QPainter* painter,
                const QRect& rcTwips, bool fit = true);

}  // namespace tv
