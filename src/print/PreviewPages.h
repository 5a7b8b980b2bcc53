// Where the pages of a printout begin, for the print preview: the same page
// loop as printing (pages break where the text rectangle is full and at every
// form feed, a report's leading form feed stepped over, each report page
// fitted to its sheet when printing fits it), measured at the
// printer's resolution so that the preview breaks exactly where paper does.
//
// A page is laid out on its own from its start, so the preview needs only the
// start of the pages it shows. PageScanner finds the starts ahead on a worker
// thread: the UI thread hands it copies of the text in big slices (the text
// engine is used from its own thread only), and the worker lays the pages out
// on its own copy with the same formatRange.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/DocPrefs.h"
#include "print/PrintCore.h"
#include "richedit/buffer/CharFormat.h"

class QPainter;
class QPaintDevice;
class QPrinter;

namespace tv {

class TextBuffer;

// An image that measures (and draws) at `dpi`, as the printer does: text laid
// out on it breaks exactly where it breaks on the printer.
QImage ImageAtResolution(QSize size, int dpi);

// One page laid out from `start`.
struct PageStep {
  int64_t next = -1;    // where the next page starts (after the form feed ending
                        // this one); the text's end when this is the last page
  bool failed = false;  // the page takes no character (margins larger than the page)
  bool certain = true;  // false while the text still loads and the page ran to its
                        // loaded end: `next` may still move
  double pointSize = 0;  // the size the page prints at (a fixed-pitch page; else 0)
};

// Lays out (and with `painter`, draws) the page that starts at `start` of
// `text` into `rcTwips` measured on `device` (a printer, or an image at its
// resolution), as printing does; `fit` as PrintText's `fitToSheet`.
PageStep LayOutPage(const TextBuffer& text, int64_t start, QPaintDevice* device, QPainter* painter, const QRect& rcTwips,
                    bool fit = true);

// The first page's start: `from` with the form feed there stepped over.
int64_t FirstPageStart(const TextBuffer& text, int64_t from);

// Finds every page start of a text on a worker thread. Created and used on
// the text's thread; the worker asks that thread for slices of the text (Pump
// serves them, queued to this object) and reports what it found (pagesFound).
// Destroying the scanner cancels the worker and waits for it.
class PageScanner : public QObject {
  Q_OBJECT
 public:
  // Scans `text` from `first` to its end for pages of `geometry`. The text
  // must outlive the scanner and stay unchanged while it runs (a changed
  // text needs a new scanner).
  PageScanner(const TextBuffer& text, int64_t first, const PageGeometry& geometry, QObject* parent = nullptr);
  ~PageScanner() override;

  // The page starts found so far, in order (the first page's start first).
  const std::vector<int64_t>& Starts() const { return m_starts; }
  // True once the last page has been found (Starts() is every page).
  bool IsComplete() const { return m_complete; }
  // True when a page took no character: the scan ended there.
  bool Failed() const { return m_failed; }
  // The smallest size in points a page found so far prints at (0: none
  // fixed-pitch).
  double Smallest() const { return m_smallest; }

  // Text bytes handed to the worker in one slice.
  static constexpr int64_t kSliceBytes = int64_t(4) << 20;

 signals:
  // More page starts are known, or the scan has ended.
  void pagesFound();

 private:
  // A stretch of the text for the worker: its bytes, the runs whose format
  // is not the default one (offsets into the stretch) and whether it reaches
  // the text's end.
  struct FormatRun {
    int64_t begin = 0;
    int64_t end = 0;
    CharFormat format;
  };
  struct Slice {
    std::string bytes;
    std::vector<FormatRun> formats;
    bool atEnd = false;
  };
  void Run();
  bool RequestSlice(int64_t from, Slice& out);
  void Publish(int64_t start, bool force, double pointSize = 0);
  void Pump();
  void Deliver();

  const TextBuffer& m_text;
  int64_t m_first;
  PageGeometry m_geometry;
  CharFormat m_defaultFormat;

  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_cancel = false;
  int64_t m_request = -1;   // the worker waits for a slice from here
  bool m_sliceReady = false;
  Slice m_slice;
  std::vector<int64_t> m_found;  // found by the worker, not yet delivered
  double m_foundSmallest = 0;     // the worker's smallest size so far
  bool m_workerDone = false;
  bool m_workerFailed = false;
  std::chrono::steady_clock::time_point m_lastDeliver;  // the worker's

  std::vector<int64_t> m_starts;
  bool m_complete = false;
  bool m_failed = false;
  double m_smallest = 0;
  std::thread m_worker;
};

}  // namespace tv
