// TextView at 1920 x 1080 on the offscreen platform over a generated 1 GB
// report, opened as the report document opens a plain report (TextView::openFile:
// read from the file on demand through the engine's bounded cache, the line
// index built behind the first screen): the open to the first painted screen
// with the file's pages dropped from the page cache before each open (cold)
// and kept (warm); Page Down, Ctrl+End and jumps to the middle, each followed
// by a full paint, with wrapping off (arg 0) and on (arg 1). Every operation
// starts from cold layouts. Figures: the median, min and max of the timed
// operations, and the median CPU time of the interface thread.
//
//   textview_bench [--benchmark_filter=...]    (TV_BENCH_REPORT=PATH for another file)
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReportGenerator.h"
#include "richedit/view/TextView.h"

namespace {

std::string reportPath() {
  if (const char* p = std::getenv("TV_BENCH_REPORT")) return p;
  const std::string dir = TV_BENCH_DATA_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/report-1g.prp";
  if (!std::filesystem::exists(path)) {
    std::fprintf(stderr, "generating %s ...\n", path.c_str());
    tvgen::Options o;
    o.groups = 12;
    o.targetBytes = int64_t(1) << 30;
    const std::string tmp = path + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f || !tvgen::WriteReport(o, f)) std::abort();
    std::fclose(f);
    std::filesystem::rename(tmp, path);
  }
  return path;
}

// The report document's read path for a plain report: the file opened
// without blocking and handed to the view, which reads it on demand.
void openAsDocument(tv::TextView& view) {
  static const std::string path = reportPath();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 || !view.openFile(fd, path)) std::abort();
}

// The report's pages out of the page cache: the next open reads the disk.
void dropFromPageCache() {
  static const std::string path = reportPath();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

QFont screenFont() {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(14);
  return f;
}

std::unique_ptr<tv::TextView> makeView(bool wrap) {
  auto view = std::make_unique<tv::TextView>();
  view->resize(1920, 1080);
  view->setScreenFont(screenFont());
  view->setWrapMode(wrap ? tv::WrapMode::Window : tv::WrapMode::None);
  view->show();
  QApplication::processEvents();
  return view;
}

// One loaded view per wrap mode, index complete, reused by the operation
// benchmarks; released before the application object goes (main).
std::unique_ptr<tv::TextView> g_views[2];

tv::TextView& loadedView(bool wrap) {
  auto& v = g_views[wrap];
  if (!v) {
    v = makeView(wrap);
    openAsDocument(*v);
    v->buffer().waitForIndex();
    QApplication::processEvents();
  }
  return *v;
}

void paint(tv::TextView& view) {
  static QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  view.viewport()->render(&image);
}

void press(tv::TextView& view, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(&view, &e);
}

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double threadCpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs `prepare` untimed and `op` timed each iteration; reports the median and
// worst wall time, and the median CPU time of the UI thread (steadier on a busy
// machine: it leaves out waiting for the CPU).
void measure(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& op) {
  std::vector<double> samples, cpu;
  for (auto _ : state) {
    prepare();
    const double c0 = threadCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    op();
    const double t = ms(std::chrono::steady_clock::now() - t0);
    cpu.push_back(threadCpuMs() - c0);
    samples.push_back(t);
    state.SetIterationTime(t / 1000.0);
  }
  std::sort(samples.begin(), samples.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["median_ms"] = samples[samples.size() / 2];
  state.counters["min_ms"] = samples.front();
  state.counters["max_ms"] = samples.back();
  state.counters["median_cpu_ms"] = cpu[cpu.size() / 2];
}

// Arg 0/1: wrapping off/on; arg 2: 1 when the report's pages are dropped
// from the page cache before each open (cold), 0 when they stay (warm).
void BM_FirstPaint(benchmark::State& state) {
  const bool wrap = state.range(0) != 0;
  const bool cold = state.range(1) != 0;
  std::unique_ptr<tv::TextView> view;
  measure(
      state,
      [&] {
        view.reset();
        view = makeView(wrap);
        if (cold) dropFromPageCache();
      },
      [&] {
        openAsDocument(*view);
        paint(*view);
      });
  view.reset();
}

std::mt19937_64& rng() {
  static std::mt19937_64 r(42);
  return r;
}

void BM_PageDown(benchmark::State& state) {
  tv::TextView& view = loadedView(state.range(0) != 0);
  measure(
      state,
      [&] {
        const int64_t p = int64_t(rng()() % uint64_t(view.textLength()));
        view.setSelection(p, p);
        view.releaseFormatCache();
        paint(view);
      },
      [&] {
        press(view, Qt::Key_PageDown);
        paint(view);
      });
}

void BM_CtrlEnd(benchmark::State& state) {
  tv::TextView& view = loadedView(state.range(0) != 0);
  measure(
      state,
      [&] {
        press(view, Qt::Key_Home, Qt::ControlModifier);
        view.releaseFormatCache();
        paint(view);
      },
      [&] {
        press(view, Qt::Key_End, Qt::ControlModifier);
        paint(view);
      });
}

void BM_JumpToMiddle(benchmark::State& state) {
  tv::TextView& view = loadedView(state.range(0) != 0);
  measure(
      state,
      [&] {
        press(view, Qt::Key_Home, Qt::ControlModifier);
        view.releaseFormatCache();
        paint(view);
      },
      [&] {
        const int64_t mid = view.textLength() / 2;
        view.setSelection(mid, mid);
        paint(view);
      });
}

void BM_ScrollBarToMiddle(benchmark::State& state) {
  tv::TextView& view = loadedView(state.range(0) != 0);
  measure(
      state,
      [&] {
        view.setFirstVisibleLine(0);
        view.releaseFormatCache();
        paint(view);
      },
      [&] {
        QScrollBar* bar = view.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        paint(view);
      });
}

BENCHMARK(BM_FirstPaint)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"wrap", "cold"})->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown)->Arg(0)->Arg(1)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CtrlEnd)->Arg(0)->Arg(1)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToMiddle)->Arg(0)->Arg(1)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollBarToMiddle)->Arg(0)->Arg(1)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& v : g_views) v.reset();  // widgets go before the application object
  return 0;
}
