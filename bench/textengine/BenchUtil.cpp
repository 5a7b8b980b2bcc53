/*
 * Shared helpers for the text engine benchmarks: argument parsing that names a report path,
 * generation of that report when it is missing, page cache control, timing of outside commands and
 * of fresh memory, and small statistics. A benchmark parses its arguments, calls ensureReport on
 * the path, then usually warmCache before timing. inChild forks, runs the callback in the child
 * and sends its doubles back through a pipe with the child's peak resident memory appended, so
 * each measured load has a process of its own.
 */
#include "BenchUtil.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ReportGenerator.h"

extern char** environ;

namespace tvbench {

// Steady clock, so only differences between two calls mean anything.
double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t fileSize(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool ensureReport(const std::string& path, int64_t bytes) {
  // A 100 MiB request (104857600 bytes) accepts any file of at least 89128960 bytes.
  if (fileSize(path) >= bytes * 85 / 100) return true;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::fprintf(stderr, "generating %s (%lld bytes)...\n", path.c_str(), static_cast<long long>(bytes));
  // The report only appears at `path` once it is complete, so an interrupted run cannot leave a
  // short file there.
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  tvgen::Options o;
  o.targetBytes = bytes;
  o.groups = 12;
  const bool ok = tvgen::WriteReport(o, f);
  // fclose is checked because buffered writes can fail only when flushed.
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

void warmCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  std::vector<char> buf(1 << 20);
  while (::read(fd, buf.data(), buf.size()) > 0) {
  }
  ::close(fd);
}

double timeCommand(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  // The clock starts before the spawn, so process creation counts.
  const double t0 = nowSeconds();
  pid_t pid = 0;
  // posix_spawnp searches PATH, so bare names such as "grep" or "sh" work.
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double t = nowSeconds() - t0;
  posix_spawn_file_actions_destroy(&fa);
  return t;
}

std::vector<double> inChild(const std::function<void(std::vector<double>& out)>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::vector<double> out;
    fn(out);
    struct rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    // On Linux ru_maxrss is in kilobytes.
    out.push_back(static_cast<double>(ru.ru_maxrss) * 1024.0);
    // _exit skips exit handlers and stdio flushing, which the child shares with the parent.
    const ssize_t n = ::write(fds[1], out.data(), out.size() * sizeof(double));
    ::_exit(n < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  // The write end was closed first, so read sees EOF when the child exits; a partial double ends
  // the loop.
  std::vector<double> out;
  double v;
  while (::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) out.push_back(v);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

double freshMemorySeconds(int64_t bytes) {
  const double t0 = nowSeconds();
  const size_t len = static_cast<size_t>(bytes);
  void* p = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return -1;
  ::madvise(p, len, MADV_HUGEPAGE);
  // One store per 4096 bytes faults in each page (a GiB takes 262144 stores); volatile keeps the
  // stores.
  for (size_t i = 0; i < len; i += 4096) static_cast<volatile char*>(p)[i] = 1;
  const double t = nowSeconds() - t0;
  ::munmap(p, len);
  return t;
}

std::string spread(const std::vector<double>& v, const char* format) {
  if (v.empty()) return "[]";
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  char a[32], b[32], out[96];
  std::snprintf(a, sizeof a, format, *lo);
  std::snprintf(b, sizeof b, format, *hi);
  std::snprintf(out, sizeof out, "[min %s, max %s]", a, b);
  return out;
}

void dropFromPageCache(const std::string& path) {
  // fdatasync first: dirty pages are not dropped by DONTNEED.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// Upper median for even counts: {1, 2, 3, 4} gives 3.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// "1.5G" gives 1610612736; only the first character after the number is read as a suffix.
int64_t parseSize(const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end == 'K' || *end == 'k') v *= 1024;
  if (*end == 'M' || *end == 'm') v *= 1048576;
  if (*end == 'G' || *end == 'g') v *= 1073741824;
  return static_cast<int64_t>(v);
}

ReportArgs parseReportArgs(int argc, char** argv, int64_t defaultSize, int defaultRuns) {
  ReportArgs args{defaultSize, {}, defaultRuns};
  // Flags are read in pairs, so an unknown flag is skipped together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--size") args.size = parseSize(argv[i + 1]);
    else if (a == "--file") args.path = argv[i + 1];
    else if (a == "--runs") args.runs = std::atoi(argv[i + 1]);
  }
  if (args.path.empty())
    args.path = std::string(TV_BENCH_DATA_DIR) + "/report-" + std::to_string(args.size >> 20) + "m.prp";
  return args;
}

}  // namespace tvbench
