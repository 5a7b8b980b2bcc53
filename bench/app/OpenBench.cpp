// Opening a big scan report in the program, end to end: File Open's path
// through the document manager, the report document and view, until the
// first page is painted; then how long the event loop may stall while the
// rest of the file is loaded and indexed in the background (the window's
// responsiveness). Reports are generated once into $TMPDIR/tvedit32-bench.
// Every sample waits a few seconds after the previous one has closed its
// report, so that none reuses memory just released (a virtual machine may take
// it back a moment later, and the next open would pay for it while the one
// before did not); the counters are medians over the samples, with the worst.
//
//   app_open_bench [--benchmark_filter=100MB]
#include "app/MainFrame.h"
#include "app/TheApp.h"
#include "docview/Document.h"
#include "docview/MessageBox.h"
#include "docview/View.h"
#include "richedit/view/TextView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One page of a scan report: a form feed, a header, 56 item lines.
QByteArray Page(int number) {
  QByteArray page = "\f";
  page += QByteArray("TAVORA COST ESTIMATING SYSTEM").leftJustified(70, ' ') +
          QByteArray::number(number).rightJustified(30, ' ') + "\r\n";
  page += "SCAN REPORT                                                              12-DEC-2026 14:05\r\n\r\n";
  for (int i = 0; i < 56; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "PI%06d  CS PIPE SCH 40 6 IN                   A%02d  %7d  M   %11d  %10.1f\r\n",
                  number * 56 + i, i % 12, (number * 7 + i) % 900, (number * 131 + i * 17) % 999999,
                  ((number + i) % 500) * 1.5);
    page += line;
  }
  return page;
}

QString ReportOfSize(qint64 bytes) {
  const QString dir = QDir::tempPath() + "/tvedit32-bench";
  QDir().mkpath(dir);
  const QString path = dir + QStringLiteral("/scan-%1MB.srp").arg(bytes >> 20);
  if (QFileInfo(path).size() >= bytes) return path;
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QByteArray block;
  int page = 1;
  qint64 written = 0;
  while (written < bytes) {
    block.clear();
    while (block.size() < (8 << 20)) block += Page(page++);
    f.write(block);
    written += block.size();
  }
  return path;
}

tv::CTheApp* g_app = nullptr;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void OpenReport(benchmark::State& state) {
  const QString path = ReportOfSize(state.range(0) << 20);
  std::vector<double> opens, firstPages, loads, indexes, gaps;
  for (auto _ : state) {
    ::sleep(3);  // untimed (manual time): memory released before is not reused
    QElapsedTimer clock;
    clock.start();
    tv::Document* doc = g_app->OpenDocumentFile(path);
    const double openMs = clock.nsecsElapsed() / 1e6;
    if (!doc || !doc->GetFirstView()) {
      state.SkipWithError("the report did not open");
      return;
    }
    QWidget* view = doc->GetFirstView()->GetWidget();
    view->grab();  // paints the first page
    const double firstPageMs = clock.nsecsElapsed() / 1e6;

    // Responsiveness while the rest is indexed: the longest gap between two
    // turns of the event loop (a 1 ms timer).
    auto* text = dynamic_cast<tv::TextView*>(view);
    double worstGapMs = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      worstGapMs = std::max(worstGapMs, gap.nsecsElapsed() / 1e6);
      gap.restart();
    });
    tick.start();
    double loadedMs = 0;  // when the whole file was in (it streams in behind the first page)
    while (text && text->isIndexing() && clock.elapsed() < 120000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (loadedMs == 0 && !text->buffer().isLoading()) loadedMs = clock.nsecsElapsed() / 1e6;
    }
    const double indexedMs = clock.nsecsElapsed() / 1e6;
    if (loadedMs == 0) loadedMs = indexedMs;
    tick.stop();

    opens.push_back(openMs);
    firstPages.push_back(firstPageMs);
    loads.push_back(loadedMs);
    indexes.push_back(indexedMs);
    gaps.push_back(worstGapMs);
    state.SetIterationTime(firstPageMs / 1000);
    doc->OnCloseDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.counters["open_ms"] = Median(opens);
  state.counters["first_page_ms"] = Median(firstPages);
  state.counters["first_page_max_ms"] = Worst(firstPages);
  state.counters["loaded_ms"] = Median(loads);
  state.counters["indexed_ms"] = Median(indexes);
  state.counters["worst_event_gap_ms"] = Worst(gaps);
  state.counters["samples"] = double(firstPages.size());
  state.counters["MB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(OpenReport)->Name("OpenScanReport/100MB")->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenReport)->Name("OpenScanReport/1GB")->Arg(1024)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir registry;
  setenv("TVEDIT32_REGISTRY_DIR", QFile::encodeName(registry.path()).constData(), 1);
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  tv::SetMessageHook([](const tv::MessageRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.toUtf8().constData());
    return QMessageBox::Ok;
  });
  int qtArgc = 1;
  tv::CTheApp app(qtArgc, argv);
  if (!app.InitInstance()) return 1;
  g_app = &app;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
