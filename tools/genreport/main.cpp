// genreport: writes a project report for benchmarks, tests and samples.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ReportGenerator.h"

namespace {

const char kUsage[] =
    "usage: genreport [OPTIONS] OUTPUT\n"
    "  --contract          front matter with a contract structure (a .ccp report)\n"
    "  --by-area           report groups listed by area\n"
    "  --plain-appendices  design data sheets not split by report group\n"
    "  --groups N          report groups (default 3)\n"
    "  --contract-reports N, --reports-by-contract N   (with --contract, default 2)\n"
    "  --size SIZE         about SIZE bytes (suffixes K, M, G)\n"
    "  --seed N            item data seed\n"
    "  --lf                LF line ends instead of CR LF\n"
    "  --run-date TEXT     a run date line under every numbered page's heading\n"
    "A second run of the same estimate (same seed), for comparing two runs:\n"
    "  --second-run        all of the below (10 costs, 3 lines in, 2 out, a group,\n"
    "                      a page, run date 14-JUL-2025) unless given\n"
    "  --changed-numbers N item costs revised\n"
    "  --inserted-lines N  note lines in the first group's equipment list\n"
    "  --removed-lines N   item lines left out\n"
    "  --added-section     one report group more\n"
    "  --shifted-pages     an equipment list page more, the pages after it renumbered\n"
    "OUTPUT '-' writes to standard output.\n";

// strtod allows a fraction and one optional suffix letter in either case, so "1.5M" gives 1.5 *
// 1048576 = 1572864 bytes and "10KB" fails because 'B' is left after the suffix. Text with no
// leading number, or a negative one, is refused.
bool ParseSize(const char* s, int64_t& out) {
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (end == s || v < 0) return false;
  double scale = 1;
  if (*end == 'K' || *end == 'k') scale = 1024.0, ++end;
  else if (*end == 'M' || *end == 'm') scale = 1048576.0, ++end;
  else if (*end == 'G' || *end == 'g') scale = 1073741824.0, ++end;
  if (*end != '\0') return false;
  out = static_cast<int64_t>(v * scale);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tvgen::Options o;
  const char* output = nullptr;
  bool secondRun = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // that value again as an option. atoi reads only leading digits, so text that is not a number
    // becomes 0.
    auto number = [&](int& out) {
      if (i + 1 >= argc) return false;
      out = std::atoi(argv[++i]);
      return true;
    };
    bool ok = true;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--contract") {
      o.contract = true;
    } else if (a == "--by-area") {
      o.byArea = true;
    } else if (a == "--plain-appendices") {
      o.groupedAppendices = false;
    } else if (a == "--lf") {
      o.crlf = false;
    } else if (a == "--run-date") {
      ok = i + 1 < argc;
      if (ok) o.runDate = argv[++i];
    } else if (a == "--second-run") {
      secondRun = true;
    } else if (a == "--changed-numbers") {
      ok = number(o.revision.changedNumbers);
    } else if (a == "--inserted-lines") {
      ok = number(o.revision.insertedLines);
    } else if (a == "--removed-lines") {
      ok = number(o.revision.removedLines);
    } else if (a == "--added-section") {
      o.revision.addedSection = true;
    } else if (a == "--shifted-pages") {
      o.revision.shiftedPages = true;
    } else if (a == "--groups") {
      ok = number(o.groups);
    } else if (a == "--contract-reports") {
      ok = number(o.contractReports);
    } else if (a == "--reports-by-contract") {
      ok = number(o.reportsByContract);
    } else if (a == "--seed") {
      // The seed is read as an int and then cast, so a negative seed wraps: -1 becomes 4294967295.
      int seed = 0;
      ok = number(seed);
      o.seed = static_cast<uint32_t>(seed);
    } else if (a == "--size") {
      ok = i + 1 < argc && ParseSize(argv[++i], o.targetBytes);
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      ok = false;
    } else if (output == nullptr) {
      output = argv[i];
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "genreport: bad argument '%s'\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (output == nullptr) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The defaults fill only fields that are still 0, so "--changed-numbers 0" with --second-run
  // still gives 10 revised costs. The added group and the extra page are switched on whatever was
  // given.
  if (secondRun) {
    tvgen::Revision& r = o.revision;
    if (r.changedNumbers == 0) r.changedNumbers = 10;
    if (r.insertedLines == 0) r.insertedLines = 3;
    if (r.removedLines == 0) r.removedLines = 2;
    r.addedSection = r.shiftedPages = true;
    if (o.runDate.empty()) o.runDate = "14-JUL-2025";
  }
  // Binary mode, so the CR LF or LF line ends reach the file exactly as written.
  std::FILE* out = std::strcmp(output, "-") == 0 ? stdout : std::fopen(output, "wb");
  if (out == nullptr) {
    std::perror(output);
    return 1;
  }
  // The buffer is static because it must stay valid as long as the stream uses it; stdout is only
  // flushed here and stays in use until the program exits. setvbuf is called before any output, as
  // it must be.
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  const bool ok = tvgen::WriteReport(o, out);
  // stdout is flushed but not closed. For a file, fclose also reports write errors that only show
  // up when its buffer is flushed.
  const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
  if (!ok || !closed) {
    std::fprintf(stderr, "genreport: could not write %s\n", output);
    return 1;
  }
  return 0;
}
