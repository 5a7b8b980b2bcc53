// textengine_bench: the text engine's end-to-end figures on a generated report,
// measured side by side with the system's tools in the same run, page cache warm.
//
//   load   : a TextBuffer streams the file in through StreamInBlock as the
//            report document does (the rest loaded in the background): the
//            first screen (streamIn returned and 60 lines read while the rest
//            still streams in), the whole file in, the line index complete;
//            against `wc -l FILE`.
//            Also the whole file read synchronously (no background load).
//   search : TextBuffer::find of a string that does not occur; against
//            `grep -c STRING FILE` (and -i against `grep -ci`).
//   memory : the loading process's peak resident memory against the budget
//            file size + 8 bytes per line + 32 MB.
//
//   fresh memory: the price this machine asks for first touching as much new
//            memory as the file needs (measured in a child of its own). A
//            loader that holds the text pays it and `wc -l` does not; on
//            virtual machines that hand freed memory back to the host it is
//            far above the copy itself. Each run pauses first, so that no run
//            reuses memory another has just released. The load is also shown a
//            second time in the same process, into memory just released.
//
// usage: textengine_bench [--size 1G] [--file PATH] [--runs 5]
// The file is generated under the build tree when missing (never commit it).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "core/StreamInBlock.h"
#include "richedit/buffer/TextBuffer.h"

using namespace tvbench;

namespace {

const char kAbsent[] = "NO SUCH TEXT 4711";

// The file opened for StreamInBlock, as the report document opens it, with the
// size hint set in `options`.
tv::EditStream openStream(const std::string& path, tv::StreamInOptions& options) {
  tv::EditStream es;
  es.cookie = ::open(path.c_str(), O_RDONLY);
  es.callback = &tv::StreamInBlock;
  options.sizeHint = fileSize(path);
  return es;
}

// Child: load (first screen, whole file, full index), searches; then the load again into
// the memory the first one released. Times in seconds.
void loadAndSearch(const std::string& path, std::vector<double>& out) {
  auto load = [&path](tv::TextBuffer& b) {
    tv::StreamInOptions o;
    tv::EditStream es = openStream(path, o);
    // As the report document opens a file: from 8 MiB on, streamIn returns
    // with the first bytes and a loader reads the rest, closing the file.
    o.backgroundLoadFrom = int64_t(8) << 20;
    o.releaseCookie = [](intptr_t cookie) { ::close(static_cast<int>(cookie)); };
    b.streamIn(es, o);
  };
  // The first screen: 60 lines of text, walked without the index as a view
  // does before the index reaches them.
  auto firstScreen = [](const tv::TextBuffer& b) {
    size_t bytes = 0;
    tv::Pos p = 0;
    for (int l = 0; l < 60 && p < b.length(); ++l) {
      const tv::Pos next = b.nextLineStart(p);
      bytes += b.text(p, next).size();
      p = next;
    }
    return bytes;
  };
  auto b = std::make_unique<tv::TextBuffer>();
  const double t0 = nowSeconds();
  load(*b);
  const size_t bytes = firstScreen(*b);
  const double tScreen = nowSeconds();
  b->waitForLoad();
  const double tLoaded = nowSeconds();
  b->waitForIndex();
  const double tIndex = nowSeconds();
  const tv::Pos hit = b->find(kAbsent, 0, tv::FR_DOWN | tv::FR_MATCHCASE);
  const double tFind = nowSeconds();
  const tv::Pos hitCi = b->find(kAbsent, 0, tv::FR_DOWN);
  const double tFindCi = nowSeconds();
  const double lines = static_cast<double>(b->lineCount());
  const double length = static_cast<double>(b->length());
  const double overhead = static_cast<double>(b->overheadBytes());
  b.reset();
  const double t1 = nowSeconds();
  b = std::make_unique<tv::TextBuffer>();
  load(*b);
  firstScreen(*b);
  const double tAgainScreen = nowSeconds();
  b->waitForLoad();
  b->waitForIndex();
  const double tAgainIndex = nowSeconds();
  out = {tScreen - t0, tIndex - t0, tFind - tIndex, tFindCi - tFind, lines, length, overhead,
         static_cast<double>(hit + hitCi + (bytes ? 0 : 1)), tAgainScreen - t1, tAgainIndex - t1, tLoaded - t0};
}

// Child: the whole file read before streamIn returns (no background load),
// for comparison with the load above. Time in seconds.
void loadSynchronously(const std::string& path, std::vector<double>& out) {
  tv::TextBuffer b;
  tv::StreamInOptions o;
  tv::EditStream es = openStream(path, o);
  const int fd = static_cast<int>(es.cookie);
  const double t0 = nowSeconds();
  b.streamIn(es, o);
  const double tLoaded = nowSeconds();
  ::close(fd);
  out = {tLoaded - t0, static_cast<double>(b.length())};
}

}  // namespace

int main(int argc, char** argv) {
  const ReportArgs args = parseReportArgs(argc, argv, int64_t(1) << 30, 5);
  const int64_t size = args.size;
  const std::string& path = args.path;
  const int runs = args.runs;
  if (!ensureReport(path, size)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  const int64_t fsize = fileSize(path);
  warmCache(path);

  std::vector<double> wc, grep, grepCi, screen, loaded, syncLoaded, index, find, findCi, rss, fresh, screen2, index2;
  double lines = 0, length = 0, overhead = 0;
  for (int r = 0; r < runs; ++r) {
    wc.push_back(timeCommand({"wc", "-l", path}));
    // Virtual machines may take memory freed by a process back a moment later;
    // pausing before each measurement that needs new memory makes every run
    // pay the same (full) price instead of reusing the previous run's pages.
    ::sleep(3);
    fresh.push_back(freshMemorySeconds(fsize));
    ::sleep(3);
    const std::vector<double> v = inChild([&](std::vector<double>& out) { loadAndSearch(path, out); });
    if (v.size() < 12) {
      std::fprintf(stderr, "child failed\n");
      return 1;
    }
    ::sleep(3);
    const std::vector<double> s = inChild([&](std::vector<double>& out) { loadSynchronously(path, out); });
    if (s.size() < 2 || s[1] != v[5]) {
      std::fprintf(stderr, "synchronous load failed or differs\n");
      return 1;
    }
    syncLoaded.push_back(s[0]);
    grep.push_back(timeCommand({"grep", "-c", kAbsent, path}));
    grepCi.push_back(timeCommand({"grep", "-ci", kAbsent, path}));
    screen.push_back(v[0]);
    index.push_back(v[1]);
    find.push_back(v[2]);
    findCi.push_back(v[3]);
    lines = v[4];
    length = v[5];
    overhead = v[6];
    if (v[7] != -2) std::fprintf(stderr, "warning: unexpected search result\n");
    screen2.push_back(v[8]);
    index2.push_back(v[9]);
    loaded.push_back(v[10]);
    rss.push_back(v[11]);
  }
  const double mb = 1048576.0;
  const double budget = static_cast<double>(fsize) + 8 * lines + 32 * mb;
  std::printf("file %s: %.1f MB, %.0f lines (text length %.0f)\n", path.c_str(), fsize / mb, lines, length);
  std::printf("medians of %d runs, side by side, page cache warm\n", runs);
  std::printf("  wc -l                      %8.3f s\n", median(wc));
  std::printf("  first screen (rest still streaming in) %8.3f s   ratio %.2f\n", median(screen),
              median(screen) / median(wc));
  std::printf("  whole file loaded          %8.3f s   ratio %.2f (target <= 3)\n", median(loaded),
              median(loaded) / median(wc));
  std::printf("  whole file, synchronously  %8.3f s   ratio %.2f (streamIn returning with all of it)\n",
              median(syncLoaded), median(syncLoaded) / median(wc));
  std::printf("  load to full line index    %8.3f s   ratio %.2f (target <= 4)\n", median(index),
              median(index) / median(wc));
  std::printf("  fresh memory, file's size  %8.3f s   (this machine's price of new memory)\n",
              median(fresh));
  std::printf("  load again into memory just released: first screen %.3f s (ratio %.2f), full index %.3f s (ratio %.2f)\n",
              median(screen2), median(screen2) / median(wc), median(index2), median(index2) / median(wc));
  std::printf("  grep -c (absent)           %8.3f s\n", median(grep));
  std::printf("  find, match case (absent)  %8.3f s   ratio %.2f (target <= 2)\n", median(find),
              median(find) / median(grep));
  std::printf("  grep -ci (absent)          %8.3f s\n", median(grepCi));
  std::printf("  find, any case (absent)    %8.3f s   ratio %.2f\n", median(findCi),
              median(findCi) / median(grepCi));
  std::printf("  peak RSS of the loading process %8.1f MB, budget %.1f MB (file + 8 B/line + 32 MB): %s\n",
              median(rss) / mb, budget / mb, median(rss) <= budget ? "within" : "OVER");
  std::printf("  engine overhead beyond the text %8.1f MB (%.2f B/line)\n", overhead / mb,
              overhead / std::max(1.0, lines));
  return 0;
}
