// findall_memory_bench: Find All's peak memory and time with millions of
// matches, through the program's own path: a report opened as the report
// documents open it (TextView::openFile, read on demand through FileSource),
// its line index complete, then the Find Results pane's search of a one-letter
// string, the list shown (offscreen) and scrolled to its last row. Each run is
// a process of its own, so its peak resident memory (VmHWM) is the run's. Side
// by side in the same run: `grep -c` and `grep -o | wc -l` over the same file.
//
// usage: findall_memory_bench [--size 1G] [--file PATH] [--runs 3] [--needle TEXT]
// (default: "0", more matches than the list holds, and "S", all listed)
// The file is generated under the build tree when missing (never commit it).
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "richedit/view/FindResultsPane.h"
#include "richedit/view/TextView.h"
#include "richedit/view/UniformRowView.h"

using namespace tvbench;

namespace {

// The process's resident memory now and at its peak, in bytes.
void residentMemory(double* now, double* peak) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  while (f && std::fgets(line, sizeof line, f)) {
    long long kb = 0;
    if (std::sscanf(line, "VmRSS: %lld", &kb) == 1) *now = static_cast<double>(kb) * 1024;
    if (std::sscanf(line, "VmHWM: %lld", &kb) == 1) *peak = static_cast<double>(kb) * 1024;
  }
  if (f) std::fclose(f);
}

long long commandCount(const std::string& command) {
  std::FILE* p = ::popen(command.c_str(), "r");
  long long n = -1;
  if (!p || std::fscanf(p, "%lld", &n) != 1) n = -1;
  if (p) ::pclose(p);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const ReportArgs args = parseReportArgs(argc, argv, int64_t(1) << 30, 3);
  // A digit: more matches than the list holds; a letter: about 12 million in
  // a gigabyte, all listed.
  std::vector<std::string> needles{"0", "S"};
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--needle") == 0) needles = {argv[i + 1]};
  if (!ensureReport(args.path, args.size)) {
    std::fprintf(stderr, "cannot write %s\n", args.path.c_str());
    return 1;
  }
  warmCache(args.path);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string quoted = "'" + args.path + "'";

  // One run: [opened peak, Find All seconds, matches, list bytes, searched, length] + peak.
  auto run = [&](const std::string& needle) {
    return inChild([&](std::vector<double>& out) {
      int qargc = 1;
      char name[] = "findall_memory_bench";
      char* qargv[] = {name, nullptr};
      QApplication app(qargc, qargv);
      tv::TextView view;
      view.resize(1200, 700);
      view.show();
      if (!view.openFile(::open(args.path.c_str(), O_RDONLY), args.path)) ::_exit(2);
      view.buffer().waitForIndex();
      app.processEvents();
      double now = 0, peak = 0;
      residentMemory(&now, &peak);
      out = {peak, 0, 0, 0, 0, 0};
      if (needle.empty()) return;
      tv::FindResultsPane pane;
      pane.resize(1200, 400);
      pane.show();
      QElapsedTimer clock;
      clock.start();
      pane.start(&view, {QString::fromStdString(needle), true, false, true});
      while (pane.isRunning()) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
      out[1] = static_cast<double>(clock.nsecsElapsed()) / 1e9;
      // The last rows painted, each read from the text as the pane shows it.
      pane.list()->scrollToBottom();
      pane.list()->setCurrentIndex(pane.model()->index(pane.model()->rowCount() - 1, 0));
      app.processEvents();
      pane.grab();
      out[2] = static_cast<double>(pane.model()->rowCount());
      out[3] = static_cast<double>(pane.model()->hits().bytesHeld());
      out[4] = static_cast<double>(view.buffer().findAllSearched());
      out[5] = static_cast<double>(view.buffer().findAllLength());
      std::fprintf(stderr, "  run: %s\n", pane.summary().toUtf8().constData());
    });
  };

  const double mb = 1048576.0;
  std::vector<double> openPeak;
  for (int r = 0; r < args.runs; ++r) {
    const auto open = run("");
    if (open.size() < 7) return 1;
    openPeak.push_back(open.back());
  }
  std::printf("file %s: %.1f MB\n", args.path.c_str(), fileSize(args.path) / mb);
  std::printf("medians of %d runs, each in its own process, side by side, page cache warm\n", args.runs);
  std::printf("  opened (openFile), line index complete     peak %7.1f MB\n", median(openPeak) / mb);
  for (const std::string& needle : needles) {
    const std::string grepO = "grep -o -F -- '" + needle + "' " + quoted + " | wc -l";
    const long long grepHits = commandCount(grepO);
    std::vector<double> peak, secs, bytes, grepC, grepOSecs;
    double hits = 0, searched = 0, length = 1;
    for (int r = 0; r < args.runs; ++r) {
      const auto find = run(needle);
      if (find.size() < 7) return 1;
      peak.push_back(find.back());
      secs.push_back(find[1]);
      hits = find[2];
      bytes.push_back(find[3]);
      searched = find[4];
      length = std::max(1.0, find[5]);
      // grep's output to a pipe: to /dev/null it stops at the first match.
      grepC.push_back(timeCommand({"sh", "-c", "grep -c -F -- '" + needle + "' " + quoted + " | cat"}));
      grepOSecs.push_back(timeCommand({"sh", "-c", grepO}));
    }
    std::printf("  Find All \"%s\" (grep -o finds %lld), list shown at its end:\n", needle.c_str(), grepHits);
    std::printf("    peak %7.1f MB (target <= 100); %.0f matches listed%s, list %.1f MB = %.2f bytes a match\n",
                median(peak) / mb, hits,
                hits >= tv::TextBuffer::kFindAllMaxHits ? " (stopped at the cap)" : "", median(bytes) / mb,
                median(bytes) / std::max(1.0, hits));
    std::printf("    Find All to the last match in the pane %7.3f s over %.1f%% of the text\n", median(secs),
                100.0 * searched / length);
    std::printf("    grep -c \"%s\" | cat                  %7.3f s (whole text)\n", needle.c_str(), median(grepC));
    std::printf("    grep -o \"%s\" | wc -l                %7.3f s (whole text)  Find All / this: %.2f\n",
                needle.c_str(), median(grepOSecs), median(secs) / median(grepOSecs));
  }
  return 0;
}
