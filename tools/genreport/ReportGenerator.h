// Writes realistic project reports for the benchmarks, the tests and the
// bundled samples: a title page, front matter with or without a contract
// structure, equipment and bulk material reports by report group or by area,
// appendices (split by group or plain), input statistics and bar charts.
// Every report it writes parses with result 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tvgen {

// A difference the second run of a report was written with.
struct Planted {
  enum Kind { Number, Inserted, Removed, Section, Page };
  Kind kind = Number;
  std::string oldText, newText;  // the cost field (Number), the line, or the section's group name
};

// What a second run of the same estimate changes against the first (same
// seed): costs revised, lines inserted and left out, a report group more,
// and an equipment list page more, so that the pages after it are numbered
// one on; its pages carry their own run date (Options::runDate).
struct Revision {
  int changedNumbers = 0;     // item lines whose cost changes
  int insertedLines = 0;      // note lines in the first group's equipment list
  int removedLines = 0;       // item lines left out
  bool addedSection = false;  // one report group after the others
  bool shiftedPages = false;  // an equipment list page more in the first group
};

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
  std::string runDate;            // a run date line under every numbered page's heading (empty: none)
  Revision revision;              // write a second run
  std::vector<Planted>* planted = nullptr;  // hears every difference the second run was written with
};

// Writes the report to `out`; false when writing fails.
bool WriteReport(const Options& options, std::FILE* out);
// The report as a string (small reports).
std::string MakeReport(const Options& options);

}  // namespace tvgen
