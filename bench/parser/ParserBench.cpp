// End-to-end figures of the contents parser on a large generated report:
// ParseContents not in split mode, in split mode, and `wc -l` on the same
// file, side by side with a warm page cache. Each run is timed in a child
// process so that its peak resident memory can be read as well.
//
//   parser_bench [--size SIZE] [--runs N] [--file PATH]
//
// The report is generated once (default 1 GiB under the build tree) and kept.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ReportGenerator.h"
#include "core/ContentsParser.h"
#include "core/ReportTitle.h"

namespace {

struct Sample {
  double seconds = 0;
  double cpuSeconds = 0;  // user + system time of the child
  double maxRssMb = 0;
  int status = 0;
};

int64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Runs `work` in a child; wall time and peak RSS of that child.
template <typename Work>
Sample InChild(Work work) {
  const auto t0 = std::chrono::steady_clock::now();
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) _exit(work());
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  const auto t1 = std::chrono::steady_clock::now();
  Sample s;
  s.seconds = std::chrono::duration<double>(t1 - t0).count();
  s.maxRssMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  s.cpuSeconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  return s;
}

int Parse(const std::string& path, bool split) {
  tv::SectionTableBuilder doc;
  doc.kind = tv::DocKindFromName(path.c_str());
  doc.splitMode = split ? 1 : 0;
  const tv::ParseResult rc = tv::ParseContents(doc, path.c_str());
  return rc == 0 && doc.entryCount() > 0 ? 0 : 1;
}

int WcLines(const std::string& path) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 126;
  ::execlp("wc", "wc", "-l", path.c_str(), static_cast<char*>(nullptr));
  return 127;
}

int NoWork() { return 0; }

// What holding `bytes` of new memory costs on this machine: the floor of
// split mode, which keeps every section's text.
int TouchFreshMemory(int64_t bytes) {
  const auto n = static_cast<std::size_t>(bytes);
  void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return 1;
  ::madvise(p, n, MADV_HUGEPAGE);
  std::memset(p, 1, n);
  return static_cast<char*>(p)[n / 2] == 1 ? 0 : 1;
}

void WarmCache(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  static char buf[1 << 20];
  while (std::fread(buf, 1, sizeof buf, f) > 0) {
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = TV_BENCH_DEFAULT_FILE;
  int64_t size = int64_t{1} << 30;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--file" && i + 1 < argc) {
      path = argv[++i];
    } else if (a == "--size" && i + 1 < argc) {
      size = static_cast<int64_t>(std::strtod(argv[++i], nullptr) * 1048576.0);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: parser_bench [--size MEGABYTES] [--runs N] [--file PATH]\n");
      return 2;
    }
  }
  if (FileSize(path) < size * 85 / 100) {
    std::printf("generating %s (about %lld MB) ...\n", path.c_str(), static_cast<long long>(size >> 20));
    std::fflush(stdout);
    tvgen::Options o;
    o.groups = 40;
    o.targetBytes = size;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || !tvgen::WriteReport(o, f) || std::fclose(f) != 0) {
      std::fprintf(stderr, "parser_bench: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  const int64_t bytes = FileSize(path);
  const double fileMb = static_cast<double>(bytes) / 1048576.0;
  std::printf("report: %s, %.1f MB\n", path.c_str(), fileMb);
  WarmCache(path);
  const Sample idle = InChild(NoWork);

  std::vector<double> wc, plain, split, touch, wcCpu, plainCpu, splitCpu, touchCpu;
  double plainRss = 0, splitRss = 0;
  for (int r = 0; r < runs; ++r) {
    const Sample w = InChild([&] { return WcLines(path); });
    const Sample p = InChild([&] { return Parse(path, false); });
    const Sample m = InChild([&] { return TouchFreshMemory(bytes); });
    const Sample s = InChild([&] { return Parse(path, true); });
    touch.push_back(m.seconds);
    wcCpu.push_back(w.cpuSeconds);
    plainCpu.push_back(p.cpuSeconds);
    splitCpu.push_back(s.cpuSeconds);
    touchCpu.push_back(m.cpuSeconds);
    if (w.status != 0 || p.status != 0 || s.status != 0) {
      std::fprintf(stderr, "parser_bench: a run failed (wc %d, plain %d, split %d)\n", w.status, p.status,
                   s.status);
      return 1;
    }
    wc.push_back(w.seconds);
    plain.push_back(p.seconds);
    split.push_back(s.seconds);
    plainRss = std::max(plainRss, p.maxRssMb);
    splitRss = std::max(splitRss, s.maxRssMb);
  }
  // Medians, with the spread; the ratio to wc -l is taken run by run (each
  // pair ran back to back) and its median printed.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  auto ratio = [&](const std::vector<double>& a) {
    std::vector<double> r;
    for (size_t i = 0; i < a.size(); ++i) r.push_back(a[i] / wc[i]);
    return median(r);
  };
  std::printf("medians of %d runs [min, max], warm page cache (wall time; CPU time = user + system):\n", runs);
  std::printf("  %-28s %8s %17s %8s %9s %9s\n", "", "wall s", "[min, max]", "MB/s", "x wc -l", "CPU s");
  auto row = [&](const char* name, const std::vector<double>& wall, const std::vector<double>& cpu, const char* note) {
    const double m = median(wall);
    std::printf("  %-28s %8.3f [%6.3f, %6.3f] %8.0f %8.2fx %9.3f  %s\n", name, m,
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                fileMb / m, ratio(wall), median(cpu), note);
  };
  row("wc -l", wc, wcCpu, "");
  row("ParseContents", plain, plainCpu, "target <= 1.2x");
  row("ParseContents, split mode", split, splitCpu, "target <= 2x");
  row("touch file-size new memory", touch, touchCpu, "what holding the texts costs alone");
  std::printf("peak resident memory (child process; an idle child: %.1f MB):\n", idle.maxRssMb);
  std::printf("  %-28s %8.1f MB  (target: file + 64 MB, the file is not held)\n", "ParseContents", plainRss);
  std::printf("  %-28s %8.1f MB  %5.3fx the file (target <= 1.1)\n", "ParseContents, split mode", splitRss,
              splitRss / fileMb);
  return 0;
}
