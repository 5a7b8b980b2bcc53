// Page starts for the print preview: one page at a time on the UI thread, all
// of them ahead on a worker.
#include "print/PreviewPages.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "print/PrintCore.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/BlockLayout.h"
#include "richedit/view/TextView.h"

namespace tv {

namespace {

// The worker reports what it found at most this often (and at its end).
constexpr auto kDeliverEvery = std::chrono::milliseconds(100);
// A slice the text cannot give yet (still loading) is asked for again after this.
constexpr int kRetryMs = 50;

// Where formatRange (measuring only) stops on a text in one fixed-pitch
// format, found without a layout object per line: rows wrap as the text
// view's fixed-pitch layout wraps them (at the last blank before the edge,
// blanks hanging past it, tabs every 8 columns, form feeds taking no room),
// each one row of the font's height. Keeps formatRange's arithmetic, so both
// stop at the same character.
class PlainMeasure {
 public:
  // `m` are the format's measures on the text rectangle (FitMetricsFor);
  // a page fitted to its sheet is measured in FitRect(rc, scale).
  explicit PlainMeasure(const FitMetrics& m) : m_rect(m.rect), m_rowHeight(m.rowHeight), m_usable(m.usable) {
    m_maxCols = m.advance > 0 ? std::max(1, static_cast<int>(m_rect.width() / m.advance)) : 1;
  }
  bool usable() const { return m_usable; }

  // The first character of text[first, end) that does not fit the page.
  int64_t Stop(const std::string& text, int64_t first, int64_t end) const {
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    qreal y = m_rect.top();
    int64_t pos = first;
    while (pos < end) {
      const int64_t sliceEnd = std::min(end, pos + kMaxBlockBytes);
      const void* hit = std::memchr(b + pos, '\n', static_cast<size_t>(sliceEnd - pos));
      const int64_t lf = hit ? static_cast<const uint8_t*>(hit) - b : -1;
      int64_t shownEnd = lf >= 0 ? lf : sliceEnd;
      const int64_t next = lf >= 0 ? lf + 1 : sliceEnd;
      if (lf >= 0 && shownEnd > pos && b[shownEnd - 1] == '\r') --shownEnd;
      int64_t stop = -1;
      ForEachRow(b + pos, static_cast<int32_t>(shownEnd - pos), [&](int32_t rowBegin) {
        if (y + m_rowHeight > m_rect.bottom() + 0.01) {
          stop = pos + rowBegin;
          return false;
        }
        y += m_rowHeight;
        return true;
      });
      if (stop >= 0) return stop;
      pos = next;
    }
    return end;
  }

 private:
  static bool Blank(uint8_t c) { return c == ' ' || c == '\t'; }
  static int Cols(uint8_t c, int col) {
    if (c == '\t') return kTabColumns - col % kTabColumns;
    return c == kFormFeed ? 0 : 1;
  }
  // Calls row(begin) for each row of the block in order, until it returns false.
  template <typename Row>
  void ForEachRow(const uint8_t* b, int32_t n, Row&& row) const {
    if (!row(0)) return;
    int32_t rowBegin = 0;
    int32_t lastBreak = -1;  // after the last blank of the row
    int col = 0;
    for (int32_t i = 0; i < n; ++i) {
      int w = Cols(b[i], col);
      if (col + w > m_maxCols && i > rowBegin && !Blank(b[i])) {
        rowBegin = lastBreak > rowBegin ? lastBreak : i;
        lastBreak = -1;
        col = 0;
        for (int32_t k = rowBegin; k < i; ++k) col += Cols(b[k], col);
        w = Cols(b[i], col);
        if (!row(rowBegin)) return;
      }
      col += w;
      if (Blank(b[i])) lastBreak = i + 1;
    }
  }

  QRectF m_rect;
  qreal m_rowHeight = 0;
  bool m_usable = false;
  int m_maxCols = 1;
};

}  // namespace

QImage ImageAtResolution(QSize size, int dpi) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  // QImage reports round(dots per metre × 0.0254) as its resolution.
  const int dpm = static_cast<int>(std::lround(std::max(dpi, 1) / 0.0254));
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  return image;
}

int64_t FirstPageStart(const TextBuffer& text, int64_t from) {
  return SkipLeadingFormFeed(text, std::clamp<int64_t>(from, 0, text.length()), text.length());
}

PageStep LayOutPage(const TextBuffer& text, int64_t start, QPaintDevice* device, QPainter* painter,
                    const QRect& rcTwips, bool fit) {
  PageStep step;
  const int64_t end = text.length();
  start = std::clamp<int64_t>(start, 0, end);
  // The page range stops before the first form feed after the page's start.
  const PageCut cut = CutPage(text, start, end, device, painter, rcTwips, fit);
  const int64_t ff = cut.ff, pageEnd = cut.pageEnd, stopped = cut.stopped;
  step.pointSize = cut.pointSize;
  if (stopped <= start && start < pageEnd) {
    step.failed = true;
    step.next = end;
    return step;
  }
  // A page that shows all up to its form feed goes on after it.
  const int64_t next = ff >= 0 && stopped >= pageEnd ? pageEnd + 1 : stopped;
  step.next = next;
  // While the text loads, a page that ran to the loaded end may yet grow.
  step.certain = !text.isLoading() || (ff >= 0 && next < end) || stopped < text.lineStartAt(end);
  return step;
}

// ---- PageScanner ------------------------------------------------------------------

PageScanner::PageScanner(const TextBuffer& text, int64_t first, const PageGeometry& geometry, QObject* parent)
    : QObject(parent), m_text(text), m_first(first), m_geometry(geometry), m_defaultFormat(text.defaultFormat()) {
  m_worker = std::thread([this] { Run(); });
}

PageScanner::~PageScanner() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancel = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

bool PageScanner::RequestSlice(int64_t from, Slice& out) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_request = from;
  m_sliceReady = false;
  QMetaObject::invokeMethod(this, [this] { Pump(); }, Qt::QueuedConnection);
  m_wake.wait(lock, [this] { return m_cancel || m_sliceReady; });
  if (m_cancel) return false;
  out = std::move(m_slice);
  m_slice = {};
  m_sliceReady = false;
  return true;
}

void PageScanner::Pump() {
  int64_t from;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_request < 0 || m_sliceReady || m_cancel) return;
    from = m_request;
  }
  const int64_t length = m_text.length();
  const bool loading = m_text.isLoading();
  if (from >= length && loading) {
    // Nothing new yet: the load is behind the scan.
    QTimer::singleShot(kRetryMs, this, [this] { Pump(); });
    return;
  }
  Slice slice;
  const int64_t to = std::min(length, from + kSliceBytes);
  if (to > from) {
    slice.bytes.resize(static_cast<size_t>(to - from));
    m_text.copyText(from, to, slice.bytes.data());
    m_text.forEachFormatRun(from, to, [&](int64_t a, int64_t b, const CharFormat& f) {
      if (!(f == m_defaultFormat)) slice.formats.push_back({a - from, b - from, f});
    });
  }
  slice.atEnd = !loading && to >= length;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slice = std::move(slice);
    m_sliceReady = true;
    m_request = -1;
  }
  m_wake.notify_all();
}

void PageScanner::Publish(int64_t start, bool force, double pointSize) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (start >= 0) m_found.push_back(start);
    if (pointSize > 0 && (m_foundSmallest <= 0 || pointSize < m_foundSmallest)) m_foundSmallest = pointSize;
  }
  const auto now = std::chrono::steady_clock::now();
  if (force || now - m_lastDeliver >= kDeliverEvery) {
    m_lastDeliver = now;
    QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
  }
}

void PageScanner::Deliver() {
  bool done = false;
  bool failed = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_starts.insert(m_starts.end(), m_found.begin(), m_found.end());
    m_found.clear();
    done = m_workerDone;
    failed = m_workerFailed;
    m_smallest = m_foundSmallest;
  }
  m_complete = done;
  m_failed = failed;
  emit pagesFound();
}

void PageScanner::Run() {
  // Counting pages ahead must not slow down the pages being looked at.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  // The worker's own copy of a stretch of the text, [windowStart, windowStart
  // + bytes.size()), laid out at the printer's resolution: as plain bytes when
  // the text is in one fixed-pitch format, else in a text engine of its own
  // with the same formats.
  QImage device = ImageAtResolution(QSize(1, 1), m_geometry.dpi);
  const QRect rc = m_geometry.rcTwips;
  const FitMetrics metrics = FitMetricsFor(m_defaultFormat, &device, rc);
  const PlainMeasure plain(metrics);
  TextBuffer window;
  std::string bytes;
  int64_t windowStart = m_first;
  bool atEnd = false;
  std::vector<FormatRun> runs;  // absolute positions
  const auto windowEnd = [&] { return windowStart + static_cast<int64_t>(bytes.size()); };

  // Keeps the text from `keepFrom` on and appends the next slice.
  const auto extend = [&](int64_t keepFrom) -> bool {
    Slice slice;
    const int64_t sliceAt = windowEnd();
    if (!RequestSlice(sliceAt, slice)) return false;
    bytes.erase(0, static_cast<size_t>(keepFrom - windowStart));
    bytes += slice.bytes;
    std::erase_if(runs, [&](const FormatRun& r) { return r.end <= keepFrom; });
    for (FormatRun& r : slice.formats) runs.push_back({r.begin + sliceAt, r.end + sliceAt, r.format});
    windowStart = keepFrom;
    atEnd = slice.atEnd;
    if (runs.empty() && plain.usable()) return true;  // the bytes are enough
    window.setText(bytes);
    window.setDefaultFormat(m_defaultFormat);
    for (const FormatRun& r : runs)
      window.setCharFormat(std::max<int64_t>(r.begin, keepFrom) - windowStart, r.end - windowStart, r.format);
    return true;
  };

  int64_t pos = m_first;
  if (!extend(pos)) return;
  bool failed = false;
  for (;;) {
    // A form feed here begins an empty page; only the first page's was stepped over.
    while (pos >= windowEnd() && !atEnd)
      if (!extend(pos)) return;
    if (pos >= windowEnd() && pos > m_first) break;  // no more pages
    Publish(pos, pos == m_first);
    if (pos >= windowEnd()) break;  // an empty text: one empty page

    // Lay the page out; a page that may run past the copy waits for more text.
    for (;;) {
      const int64_t local = pos - windowStart;
      const int64_t n = static_cast<int64_t>(bytes.size());
      const void* hit = std::memchr(bytes.data() + local, kFormFeed, static_cast<size_t>(n - local));
      const int64_t ff = hit ? static_cast<const char*>(hit) - bytes.data() : -1;
      int64_t cpMax = ff >= 0 ? ff : n;
      bool exact = true;
      if (ff < 0 && !atEnd) {
        // Only whole lines lay out as they will with the rest of the text.
        const void* lf = ::memrchr(bytes.data() + local, '\n', static_cast<size_t>(n - local));
        if (!lf) {
          if (!extend(pos)) return;
          continue;
        }
        cpMax = static_cast<const char*>(lf) - bytes.data() + 1;
        exact = false;
      }
      // Fitted to the sheet as printing fits it: the page's bytes up to its
      // form feed, as many as CutPage measures, in the text's one format.
      double scale = 1.0;
      double pointSize = 0;
      const int64_t pageFrom = pos, pageTo = windowStart + cpMax;
      const bool pagePlain = plain.usable() && std::none_of(runs.begin(), runs.end(), [&](const FormatRun& r) {
                               return r.begin < pageTo && r.end > pageFrom;
                             });
      if (m_geometry.fit && pagePlain) {
        const int64_t span = std::min<int64_t>(cpMax - local, kFitMeasureBytes);
        bool bounded = false;
        scale = FitScale(bytes.data() + local, span, metrics, &bounded);
        if (!exact && !bounded && span < kFitMeasureBytes) {
          if (!extend(pos)) return;
          continue;
        }
        pointSize = metrics.pointSize * scale;
      }
      const QRect pageRc = FitRect(rc, scale);
      int64_t stopped;
      if (runs.empty() && plain.usable()) {
        stopped = scale >= 1.0 ? plain.Stop(bytes, local, cpMax)
                               : PlainMeasure(FitMetricsFor(m_defaultFormat, &device, pageRc)).Stop(bytes, local, cpMax);
      } else {
        FormatRange fr = PageFormatRange(&device, nullptr, pageRc, local, cpMax, runs.empty());
        stopped = formatRange(window, fr, false);
      }
      if (!exact && stopped >= cpMax) {
        if (!extend(pos)) return;
        continue;
      }
      if (stopped <= local && local < cpMax) {
        failed = true;
        break;
      }
      pos = windowStart + (ff >= 0 && stopped >= cpMax ? cpMax + 1 : stopped);
      if (pointSize > 0) Publish(-1, false, pointSize);
      break;
    }
    if (failed) break;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_cancel) return;
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_workerDone = true;
    m_workerFailed = failed;
  }
  Publish(-1, true);
}

}  // namespace tv
