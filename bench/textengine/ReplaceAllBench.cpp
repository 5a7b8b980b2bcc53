// replaceall_bench: Replace All of millions of matches in a report opened as
// the viewer opens it (file-backed), side by side with `sed` writing the same
// change to a file, page cache warm. Each run is in a child process of its
// own, for its peak memory.
//   replace  : the whole Replace All, the longest wait between two progress
//              calls (the window is painted and Esc heard at each) and the
//              wait after the last one (the change applied);
//   type     : the first key typed after it, then undo and redo of it all.
//
// usage: replaceall_bench [--size 326M] [--file PATH] [--runs 3]
// The file is generated under the build tree when missing (never commit it).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "richedit/buffer/TextBuffer.h"

using namespace tvbench;

namespace {

const char kWhat[] = ".00";  // every amount of the generated report
const char kWith[] = ",00";

}  // namespace

int main(int argc, char** argv) {
  const ReportArgs args = parseReportArgs(argc, argv, int64_t(326) << 20, 3);
  if (!ensureReport(args.path, args.size)) {
    std::fprintf(stderr, "cannot write %s\n", args.path.c_str());
    return 1;
  }
  warmCache(args.path);
  std::vector<double> total, gap, apply, key, undo, redo, rss, sed;
  double count = 0;
  const std::string out = args.path + ".sed";
  for (int r = 0; r < args.runs; ++r) {
    const std::vector<double> v = inChild([&](std::vector<double>& o) {
      tv::TextBuffer b;
      if (!b.openFile(::open(args.path.c_str(), O_RDONLY | O_CLOEXEC), args.path)) return;
      b.waitForIndex();
      double last = nowSeconds(), longest = 0;
      const double t0 = last;
      const int64_t n = b.replaceAll(kWhat, kWith, tv::FR_DOWN | tv::FR_MATCHCASE, 0, -1, [&](tv::Pos) {
        const double t = nowSeconds();
        longest = std::max(longest, t - last);
        last = t;
        return true;
      });
      const double t1 = nowSeconds();
      b.insert(0, "x", tv::EditKind::Typing);
      const double t2 = nowSeconds();
      b.undo();
      b.undo();
      const double t3 = nowSeconds();
      b.redo();
      const double t4 = nowSeconds();
      o = {static_cast<double>(n), t1 - t0, longest, t1 - last, t2 - t1, t3 - t2, t4 - t3};
    });
    if (v.size() < 8) {
      std::fprintf(stderr, "the run failed\n");
      return 1;
    }
    count = v[0];
    total.push_back(v[1]);
    gap.push_back(v[2]);
    apply.push_back(v[3]);
    key.push_back(v[4]);
    undo.push_back(v[5]);
    redo.push_back(v[6]);
    rss.push_back(v[7]);
    sed.push_back(timeCommand({"sh", "-c", "sed 's/\\.00/,00/g' '" + args.path + "' > '" + out + "'"}));
  }
  ::unlink(out.c_str());
  const double ms = 1000, mb = 1048576.0;
  std::printf("file %s: %.1f MB; Replace All \"%s\" -> \"%s\": %.0f matches\n", args.path.c_str(),
              fileSize(args.path) / mb, kWhat, kWith, count);
  std::printf("medians of %d runs, side by side, page cache warm\n", args.runs);
  std::printf("  Replace All                     %8.0f ms\n", median(total) * ms);
  std::printf("  sed 's/\\.00/,00/g' > file       %8.0f ms   ratio %.2f\n", median(sed) * ms,
              median(total) / median(sed));
  std::printf("  longest wait between progress   %8.0f ms\n", median(gap) * ms);
  std::printf("  after the last progress         %8.0f ms\n", median(apply) * ms);
  std::printf("  first key typed after it        %8.2f ms\n", median(key) * ms);
  std::printf("  undo of it all                  %8.2f ms\n", median(undo) * ms);
  std::printf("  redo of the Replace All         %8.2f ms\n", median(redo) * ms);
  std::printf("  peak resident memory            %8.0f MB\n", median(rss) / mb);
  return 0;
}
