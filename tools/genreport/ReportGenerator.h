// Writes realistic project reports for the benchmarks, the tests and the
// bundled samples: a title page, front matter with or without a contract
// structure, equipment and bulk material reports by report group or by area,
// appendices (split by group or plain), input statistics and bar charts.
// Every report it writes parses with result 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tvgen {

struct Options {
  bool contract = false;          // contract structure front matter (a ".ccp" report)
  bool byArea = false;            // groups listed "BY AREA" with "area-number" group numbers
  bool groupedAppendices = true;  // design data sheets and detailed bulks by report group
  int groups = 3;                 // report groups (or areas)
  int contractReports = 2;        // listed before "REPORTS BY CONTRACT"
  int reportsByContract = 2;      // listed after it
  int64_t targetBytes = 0;        // roughly this size (0: as small as the structure allows)
  uint32_t seed = 1;              // item data
  bool crlf = true;               // CR LF line ends (the suite's), else LF
};

// Writes the report to `out`; false when writing fails.
bool WriteReport(const Options& options, std::FILE* out);
// The report as a string (small reports).
std::string MakeReport(const Options& options);

}  // namespace tvgen
