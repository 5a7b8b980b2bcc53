// textengine_bench: the text engine's end-to-end figures on a generated report,
// opened as the report document opens a plain report (TextBuffer::openFile:
// the file read on demand through FileSource's bounded cache, the line index
// built by the worker), measured side by side with the system's tools in the
// same run. Each load runs in a child of its own (its peak memory is its own),
// cold (the report's pages dropped from the page cache first) and warm.
//
//   open   : the first screen (openFile returned and 60 lines read before the
//            index reaches them), the line index complete; against `wc -l FILE`
//            (cold: `wc -l` after the same drop).
//   search : TextBuffer::find of a string that does not occur; against
//            `grep -c STRING FILE` (and -i against `grep -ci`).
//   memory : the child's peak resident memory (after the searches) against
//            the file-backed engine's budget of 100 MB for a 1 GB report: its
//            cache (32 MiB), the line index and the process itself.
//
// usage: textengine_bench [--size 1G] [--file PATH] [--runs 5]
// The file is generated under the build tree when missing (never commit it).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "richedit/buffer/TextBuffer.h"

using namespace tvbench;

namespace {

const char kAbsent[] = "NO SUCH TEXT 4711";

// Child: open (first screen, full index), searches. Times in seconds.
void openAndSearch(const std::string& path, std::vector<double>& out) {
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
  if (!b->openFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), path)) std::abort();
  const size_t bytes = firstScreen(*b);
  const double tScreen = nowSeconds();
  b->waitForIndex();
  const double tIndex = nowSeconds();
  const tv::Pos hit = b->find(kAbsent, 0, tv::FR_DOWN | tv::FR_MATCHCASE);
  const double tFind = nowSeconds();
  const tv::Pos hitCi = b->find(kAbsent, 0, tv::FR_DOWN);
  const double tFindCi = nowSeconds();
  out = {tScreen - t0,
         tIndex - t0,
         tFind - tIndex,
         tFindCi - tFind,
         static_cast<double>(b->lineCount()),
         static_cast<double>(b->length()),
         static_cast<double>(b->overheadBytes()),
         static_cast<double>(hit + hitCi + (bytes ? 0 : 1))};
}

}  // namespace

int main(int argc, char** argv) {
  const ReportArgs args = parseReportArgs(argc, argv, int64_t(1) << 30, 5);
  const std::string& path = args.path;
  if (!ensureReport(path, args.size)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  const int64_t fsize = fileSize(path);

  struct Figures {
    std::vector<double> wc, screen, index, rss;
  } cold, warm;
  std::vector<double> grep, grepCi, find, findCi;
  double lines = 0, length = 0, overhead = 0;
  for (int r = 0; r < args.runs; ++r) {
    for (const bool isCold : {true, false}) {
      Figures& f = isCold ? cold : warm;
      if (isCold) dropFromPageCache(path); else warmCache(path);
      f.wc.push_back(timeCommand({"wc", "-l", path}));
      if (isCold) dropFromPageCache(path); else warmCache(path);
      const std::vector<double> v = inChild([&](std::vector<double>& out) { openAndSearch(path, out); });
      if (v.size() < 9) {
        std::fprintf(stderr, "child failed\n");
        return 1;
      }
      f.screen.push_back(v[0]);
      f.index.push_back(v[1]);
      f.rss.push_back(v[8]);
      if (v[7] != -2) std::fprintf(stderr, "warning: unexpected search result\n");
      lines = v[4];
      length = v[5];
      overhead = v[6];
      if (!isCold) {
        find.push_back(v[2]);
        findCi.push_back(v[3]);
        grep.push_back(timeCommand({"grep", "-c", kAbsent, path}));
        grepCi.push_back(timeCommand({"grep", "-ci", kAbsent, path}));
      }
    }
  }
  const double mb = 1048576.0;
  // The file-backed engine's promise: its cache, the line index and the
  // program in 100 MB whatever the report's size (1 GB: about 60 MB).
  const double budget = 100 * mb;
  std::printf("file %s: %.1f MB, %.0f lines (text length %.0f)\n", path.c_str(), fsize / mb, lines, length);
  std::printf("medians of %d runs [min, max], side by side; the file read on demand (openFile)\n", args.runs);
  for (const bool isCold : {true, false}) {
    const Figures& f = isCold ? cold : warm;
    std::printf(" %s page cache\n", isCold ? "cold" : "warm");
    std::printf("  wc -l                      %8.3f s %s\n", median(f.wc), spread(f.wc).c_str());
    std::printf("  first screen               %8.3f s %s   ratio to wc -l %.3f\n", median(f.screen),
                spread(f.screen).c_str(), median(f.screen) / median(f.wc));
    std::printf("  open to full line index    %8.3f s %s   ratio %.2f (target <= 1.5)\n", median(f.index),
                spread(f.index).c_str(), median(f.index) / median(f.wc));
    std::vector<double> rssMb;
    for (const double r : f.rss) rssMb.push_back(r / mb);
    std::printf("  peak RSS %8.1f MB %s, budget %.0f MB (cache + index + program): %s\n", median(rssMb),
                spread(rssMb, "%.1f").c_str(), budget / mb, median(f.rss) <= budget ? "within" : "OVER");
  }
  std::printf(" warm page cache, searches\n");
  std::printf("  grep -c (absent)           %8.3f s %s\n", median(grep), spread(grep).c_str());
  std::printf("  find, match case (absent)  %8.3f s %s   ratio %.2f (target <= 2)\n", median(find),
              spread(find).c_str(), median(find) / median(grep));
  std::printf("  grep -ci (absent)          %8.3f s %s\n", median(grepCi), spread(grepCi).c_str());
  std::printf("  find, any case (absent)    %8.3f s %s   ratio %.2f\n", median(findCi), spread(findCi).c_str(),
              median(findCi) / median(grepCi));
  std::printf("  engine overhead after the searches (index and the cache it holds) %8.1f MB (%.2f B/line)\n",
              overhead / mb, overhead / std::max(1.0, lines));
  return 0;
}
