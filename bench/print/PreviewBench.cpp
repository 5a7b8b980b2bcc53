// Print Preview of a 1 GB report through the program's own classes, on the
// offscreen platform: the report opened as the report document opens it (the
// rest loading behind the first screen), then the Print Preview command's
// path (printer set up from the document's record, the preview window) up to
// its first page painted; paging on to the next page and painting it, with no
// idle time between (nothing drawn ahead) and with the idle time a reader
// leaves (the next pages drawn ahead); and how long the worker takes to find
// every page start (the run's first preview, which sets up Qt's printing
// and fonts, is timed apart on a small text). The report is generated into a temporary folder and
// deleted afterwards (TV_BENCH_REPORT=PATH uses a file of your own instead).
//
//   print_preview_bench [MEGABYTES]      (default 1024)
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReportGenerator.h"
#include "core/DocPrefs.h"
#include "core/EditStream.h"
#include "core/StreamInBlock.h"
#include "doc/ReportDocument.h"
#include "print/PrintPreview.h"
#include "richedit/view/TextView.h"

namespace {

double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// CPU time of the calling (UI) thread in milliseconds: on a shared, loaded
// machine it shows the work itself where wall time shows the waiting too.
double ThreadCpuMs() {
  timespec ts {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Open(tv::TextView& view, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) std::abort();
  tv::StreamInOptions options;
  options.sizeHint = st.st_size;
  options.backgroundLoadFrom = tv::kBackgroundLoadFrom;
  options.releaseCookie = [](intptr_t cookie) { ::close(static_cast<int>(cookie)); };
  tv::EditStream stream;
  stream.cookie = fd;
  stream.callback = &tv::StreamInBlock;
  view.streamIn(stream, options);
  if (stream.error != 0) std::abort();
}

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void Paging(tv::CPrintPreview& preview, bool idle, const char* label) {
  std::vector<double> times, cpus;
  for (int i = 0; i < 30; ++i) {
    if (idle) {
      QElapsedTimer wait;
      wait.start();
      while (wait.elapsed() < 50) QApplication::processEvents();
    }
    QElapsedTimer t;
    t.start();
    const double cpu = ThreadCpuMs();
    preview.NextPage();
    (void)preview.grab();
    times.push_back(Ms(t));
    cpus.push_back(ThreadCpuMs() - cpu);
  }
  std::printf("  next page + paint (%s): median %.1f ms, worst %.1f ms (UI thread CPU: median %.1f, worst %.1f ms)\n",
              label, Median(times), *std::max_element(times.begin(), times.end()), Median(cpus),
              *std::max_element(cpus.begin(), cpus.end()));
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;

  QTemporaryDir dir(QStringLiteral("/tmp/tvedit32-preview-bench-XXXXXX"));
  std::string path;
  if (const char* own = std::getenv("TV_BENCH_REPORT")) {
    path = own;
  } else {
    path = dir.filePath(QStringLiteral("report.prp")).toStdString();
    std::fprintf(stderr, "generating %lld MB report in %s ...\n", static_cast<long long>(megabytes), path.c_str());
    tvgen::Options o;
    o.groups = 12;
    o.targetBytes = megabytes << 20;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || !tvgen::WriteReport(o, f) || std::fclose(f) != 0) return 1;
  }
  struct stat st {};
  ::stat(path.c_str(), &st);
  std::printf("print preview of %s (%.0f MB)\n", path.c_str(), st.st_size / 1048576.0);

  tv::CDocPrefs prefs(nullptr);
  prefs.SetMargins({500, 500, 500, 500});

  {
    // The run's first preview also pays for Qt's printer and font set-up
    // (the printer list, the font database): shown apart on a small text.
    tv::TextView small;
    small.setText("A\fB\fC");
    QElapsedTimer t;
    t.start();
    tv::CPrintPreview* preview = tv::ShowPrintPreview(small, prefs, {}, nullptr);
    preview->resize(1280, 900);
    (void)preview->grab();
    std::printf("first preview of the run (3 pages; printer and font set-up): %.1f ms\n", Ms(t));
    delete preview;
  }

  for (const bool loaded : {false, true}) {
    tv::TextView view;
    view.resize(1280, 900);
    Open(view, path);
    if (loaded) {
      view.buffer().waitForLoad();
      view.buffer().waitForIndex();
    }
    std::printf("%s\n", loaded ? "report loaded and indexed:" : "report just opened (still loading):");

    QElapsedTimer t;
    t.start();
    const double cpu = ThreadCpuMs();
    tv::CPrintPreview* preview = tv::ShowPrintPreview(view, prefs, {}, nullptr);
    preview->resize(1280, 900);
    (void)preview->grab();
    std::printf("  command to first page painted: %.1f ms, UI thread CPU %.1f ms (%s)\n", Ms(t), ThreadCpuMs() - cpu,
                qPrintable(preview->PageCountText()));

    Paging(*preview, false, "nothing drawn ahead");
    Paging(*preview, true, "50 ms idle before each");

    if (loaded) {
      QElapsedTimer count;
      count.start();
      while (!preview->IsPageCountKnown() && count.elapsed() < 600000) QApplication::processEvents(QEventLoop::AllEvents, 50);
      const double s = count.elapsed() / 1000.0;
      std::printf("  every page start found by the worker (load average %.1f): %.1f s (%d pages, %.0f MB/s), %s\n",
                LoadAverage(), s,
                  preview->KnownPages(), st.st_size / 1048576.0 / std::max(s, 0.001),
                  qPrintable(preview->PageCountText()));
      QElapsedTimer last;
      last.start();
      preview->LastPage();
      (void)preview->grab();
      std::printf("  last page + paint: %.1f ms\n", Ms(last));
    }
    delete preview;
  }
  return 0;
}
