// findall_bench: the page index's cost and Find All's speed on a generated
// report, side by side with the system's tools in the same run, page cache warm.
//
//   pages    : the index pass, LFs alone and LFs with the form feeds of the
//              page index (the same pass), alternated, as the index worker
//              runs it a MiB at a time over a report file (reads, the scan,
//              block checksums).
// The report is opened as the report document opens one (TextBuffer::openFile,
// read through the bounded cache of FileSource).
//   once     : Find All of a string found once (a line appended to the report)
//              to the whole list; against `grep -c STRING FILE`.
//   many     : Find All of a string on every page, with each hit's line number
//              (what the results pane shows); against `grep -n STRING FILE`
//              writing its hits to a file.
//   first    : from the start of a search to its first hits in the owner's hands.
//
// usage: findall_bench [--size 1G] [--file PATH] [--runs 5]
// The file is generated under the build tree when missing (never commit it).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "richedit/buffer/FileSource.h"
#include "richedit/buffer/LineFeedIndex.h"
#include "richedit/buffer/TextBuffer.h"

using namespace tvbench;

namespace {

const char kOnce[] = "FIND ALL FINDS THIS ONCE";
const char kMany[] = "PAGE";  // every page heading of the generated report

// Appends the line holding kOnce when the file does not end with it yet.
bool appendOnce(const std::string& path) {
  const std::string line = std::string(kOnce) + "\r\n";
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  std::string tail(line.size(), '\0');
  bool ok = true;
  if (size < static_cast<off_t>(line.size()) ||
      ::pread(fd, tail.data(), tail.size(), size - static_cast<off_t>(line.size())) !=
          static_cast<ssize_t>(tail.size()) || tail != line)
    ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  return ::close(fd) == 0 && ok;
}

// As the report document opens a plain report: the file read on demand
// through the engine's bounded cache.
void load(tv::TextBuffer& b, const std::string& path) {
  if (!b.openFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC), path)) std::abort();
  b.waitForIndex();
}

// The file-backed index pass as the worker runs it; returns seconds.
double filePass(const std::string& path, bool withFf, int64_t* formFeeds) {
  constexpr int64_t kSlice = int64_t(1) << 20;
  auto src = tv::FileSource::Open(::open(path.c_str(), O_RDONLY), path);
  if (!src) return -1;
  const auto buf = std::make_unique_for_overwrite<char[]>(kSlice);
  tv::LineFeedIndex lf, ff(false);
  const double t0 = nowSeconds();
  for (int64_t pos = 0; pos < src->size(); pos += kSlice) {
    const int64_t got = src->readRaw(pos, std::min(kSlice, src->size() - pos), buf.get());
    lf.scan(buf.get(), got, pos, withFf ? &ff : nullptr);
    src->recordSums(pos, buf.get(), got);
  }
  const double t = nowSeconds() - t0;
  if (withFf) *formFeeds = ff.size();
  return t;
}

// Whole list; returns seconds, sets the count and the time to the first hits.
double findAll(tv::TextBuffer& b, const char* needle, size_t* count, double* first, bool lines) {
  std::vector<tv::Pos> hits;
  const double t0 = nowSeconds();
  *first = -1;
  b.startFindAll(needle, tv::FR_MATCHCASE);
  for (;;) {
    const auto state = b.takeFindAllHits(hits);
    if (*first < 0 && !hits.empty()) *first = nowSeconds() - t0;
    if (state != tv::TextBuffer::FindAllState::Running) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int64_t sum = 0;
  if (lines)
    for (const tv::Pos p : hits) sum += b.lineFromPosition(p);
  const double t = nowSeconds() - t0;
  *count = hits.size() + (sum < 0 ? 1 : 0);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const ReportArgs args = parseReportArgs(argc, argv, int64_t(1) << 30, 5);
  if (!ensureReport(args.path, args.size) || !appendOnce(args.path)) {
    std::fprintf(stderr, "cannot write %s\n", args.path.c_str());
    return 1;
  }
  warmCache(args.path);
  tv::TextBuffer b;
  load(b, args.path);

  std::vector<double> fileLines, filePages, once, grepC, many, grepN, firstMany;
  size_t onceCount = 0, manyCount = 0;
  int64_t pages = 0;
  const std::string out = args.path + ".grep-n";
  for (int r = 0; r < args.runs; ++r) {
    // Alternated, so that neither always runs first into memory just freed.
    for (int k = 0; k < 2; ++k) {
      const bool pagesFirst = (r + k) % 2 == 1;
      for (int j = 0; j < 2; ++j) {
        const bool withFf = (j == 0) == pagesFirst;
        int64_t n = 0;
        (withFf ? filePages : fileLines).push_back(filePass(args.path, withFf, &n));
        if (withFf) pages = n;
      }
    }
    double first = 0;
    once.push_back(findAll(b, kOnce, &onceCount, &first, false));
    grepC.push_back(timeCommand({"grep", "-c", kOnce, args.path}));
    many.push_back(findAll(b, kMany, &manyCount, &first, true));
    firstMany.push_back(first);
    grepN.push_back(timeCommand({"sh", "-c", std::string("grep -n ") + kMany + " '" + args.path + "' > '" + out + "'"}));
  }
  ::unlink(out.c_str());
  const double mb = 1048576.0;
  std::printf("file %s: %.1f MB, %lld lines, %lld form feeds\n", args.path.c_str(), b.length() / mb,
              static_cast<long long>(b.lineCount()), static_cast<long long>(pages));
  std::printf("medians of %d runs, side by side, page cache warm; the text read from the file on demand\n",
              args.runs);
  std::printf("  file pass, LFs only            %8.3f s %s\n", median(fileLines), spread(fileLines).c_str());
  std::printf("  file pass, LFs + form feeds    %8.3f s %s   ratio %.3f (target <= 1.10)\n", median(filePages),
              spread(filePages).c_str(),
              median(filePages) / median(fileLines));
  std::printf("  grep -c \"%s\"   %8.3f s\n", kOnce, median(grepC));
  std::printf("  Find All, found %zu time(s)     %8.3f s %s   ratio %.2f (target <= 1.5)\n", onceCount, median(once),
              spread(once).c_str(),
              median(once) / median(grepC));
  std::printf("  grep -n \"%s\" > file          %8.3f s\n", kMany, median(grepN));
  std::printf("  Find All \"%s\", %zu hits with line numbers %8.3f s %s   ratio %.2f\n", kMany, manyCount,
              median(many), spread(many).c_str(), median(many) / median(grepN));
  std::printf("  first hits of \"%s\" in hand after %8.1f ms (target <= 100)\n", kMany, median(firstMany) * 1000);
  return 0;
}
