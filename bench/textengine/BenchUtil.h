// Helpers of the text engine benchmarks: the generated report, timing of
// outside commands, a child process that measures our load with its own peak
// memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvbench {

double nowSeconds();
// Generates a report of about `bytes` at `path` unless a file of at least
// 85% of that size is there (the generator lands a little short). False on failure.
bool ensureReport(const std::string& path, int64_t bytes);
int64_t fileSize(const std::string& path);
// Reads the whole file once so that every run finds it in the page cache.
void warmCache(const std::string& path);
// Runs argv with stdout and stderr to /dev/null; returns its wall time in seconds.
double timeCommand(const std::vector<std::string>& argv);
// Runs fn in a child process; fn fills `out` (numbers); returns them, with the
// child's peak resident memory in bytes appended.
std::vector<double> inChild(const std::function<void(std::vector<double>& out)>& fn);
double median(std::vector<double> v);
// "[min X, max Y]" of the samples, with `format` for each figure (default "%.3f").
std::string spread(const std::vector<double>& v, const char* format = "%.3f");
// Drops the file's pages from the page cache: the next read goes to the disk.
void dropFromPageCache(const std::string& path);
// Seconds to map and first touch `bytes` of fresh anonymous memory (huge pages
// advised), as the loader's block is: the machine's own price of new memory.
double freshMemorySeconds(int64_t bytes);
int64_t parseSize(const std::string& s);

// The options both text engine benchmarks take: --size N[K|M|G], --file PATH
// (default: a generated report of that size in the bench data folder), --runs N.
struct ReportArgs {
  int64_t size;
  std::string path;
  int runs;
};
ReportArgs parseReportArgs(int argc, char** argv, int64_t defaultSize, int defaultRuns);

}  // namespace tvbench
