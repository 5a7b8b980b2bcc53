// tvreport compare: the list of changes between two runs of a report.
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "core/ReportCompare.h"

namespace {

namespace cmp = tv::compare;

const char kSynopsis[] = "compare A B [--section N] [--tsv] [--sort=size]";

// Whole numbers, within 1e-9, print with no decimals and others with two: 3.0000000001 gives "3"
// and 2.5 gives "2.50".
std::string Number(double v) {
  char s[64];
  if (std::fabs(v - std::round(v)) < 1e-9) std::snprintf(s, sizeof s, "%.0f", v);
  else std::snprintf(s, sizeof s, "%.2f", v);
  return s;
}

// Only positive values get a "+". Negatives keep the "-" from Number and zero gets no sign: 4
// gives "+4", -1.5 gives "-1.50", 0 gives "0".
std::string Signed(double v) { return (v > 0 ? "+" : "") + Number(v); }

// Empty when the change gives no percentage (percent returns false); otherwise signed with one
// decimal, so 12.34 gives "+12.3%".
std::string Percent(const cmp::Change& c) {
  double p = 0;
  if (!c.percent(p)) return "";
  char s[64];
  std::snprintf(s, sizeof s, "%+.1f%%", p);
  return s;
}

// Change lines count from 0 and print from 1, so 0 prints "1"; a negative line, meaning that side
// has no such line, prints "-".
std::string Line(int64_t line) { return line < 0 ? "-" : std::to_string(line + 1); }

// Tab, newline, carriage return and form feed become spaces, so a value stays in one TSV field and
// on one output line.
std::string Cell(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r' || c == '\f') c = ' ';
  return s;
}

// The section's name in the list: its contents entry in A (or B) and title.
std::string SectionName(const cmp::SectionPair& s) {
  // A's contents entry is preferred; B's is used only when A has none (negative).
  const int32_t entry = s.entryA >= 0 ? s.entryA : s.entryB;
  if (entry < 0 && s.title.empty()) return "";
  // Entry 3 titled "Totals" gives "3 Totals"; with no entry the title stands alone.
  return (entry >= 0 ? std::to_string(entry) + " " : std::string()) + s.title;
}

// A header, then one row per change in the order given (sorted or not), then the per-section total
// rows.
void PrintTsv(const cmp::CompareResult& r, const std::vector<cmp::Change>& changes) {
  std::printf("section\tline A\tline B\tkind\told\tnew\tdiff\t%%\n");
  for (const cmp::Change& c : changes) {
    // A change's section field indexes r.sections.
    const cmp::SectionPair& s = r.sections[static_cast<std::size_t>(c.section)];
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", Cell(SectionName(s)).c_str(), Line(c.lineA).c_str(),
                Line(c.lineB).c_str(), cmp::ChangeKindName(c.kind), Cell(c.oldText).c_str(), Cell(c.newText).c_str(),
                c.numeric ? Signed(c.difference()).c_str() : "", Percent(c).c_str());
  }
  // A total line for each section with changes: how many, the sum of its
  // numbers' differences and its largest change.
  for (const cmp::SectionPair& s : r.sections) {
    // Sections with no changes get no total row.
    if (s.changes == 0) continue;
    std::printf("total\t%s\t%" PRId64 "\t%s", Cell(SectionName(s)).c_str(), s.changes, Signed(s.totalDifference).c_str());
    // largest indexes r.changes, the unsorted list, and is negative when the section has no
    // largest change; its fields are appended only when present.
    if (s.largest >= 0) {
      const cmp::Change& c = r.changes[static_cast<std::size_t>(s.largest)];
      std::printf("\t%s\t%s\t%s\t%s\t%s", Line(c.lineA).c_str(), Cell(c.oldText).c_str(), Cell(c.newText).c_str(),
                  Signed(c.difference()).c_str(), Percent(c).c_str());
    }
    std::printf("\n");
  }
}

void PrintReadable(const cmp::CompareResult& r, const std::vector<cmp::Change>& changes) {
  if (changes.empty()) {
    std::printf("no changes\n");
    return;
  }
  std::printf("%-28s %8s %8s  %-15s %14s %14s %14s %8s\n", "section", "line A", "line B", "kind", "old", "new", "diff",
              "%");
  for (const cmp::Change& c : changes) {
    const cmp::SectionPair& s = r.sections[static_cast<std::size_t>(c.section)];
    std::string name = SectionName(s);
    // %-28s pads but does not cut, so longer names are cut here to keep the columns aligned.
    if (name.size() > 28) name.resize(28);
    std::string oldText = Cell(c.oldText), newText = Cell(c.newText);
    if (c.numeric) {
      std::printf("%-28s %8s %8s  %-15s %14s %14s %14s %8s\n", name.c_str(), Line(c.lineA).c_str(),
                  Line(c.lineB).c_str(), cmp::ChangeKindName(c.kind), oldText.c_str(), newText.c_str(),
                  Signed(c.difference()).c_str(), Percent(c).c_str());
    } else {
      // Text: the old and new text in full, after the place.
      std::printf("%-28s %8s %8s  %-15s", name.c_str(), Line(c.lineA).c_str(), Line(c.lineB).c_str(),
                  cmp::ChangeKindName(c.kind));
      // A side with no text prints nothing, so a line may show only "-" or only "+".
      if (!oldText.empty()) std::printf("  - %s", oldText.c_str());
      if (!newText.empty()) std::printf("  + %s", newText.c_str());
      std::printf("\n");
    }
  }
  // A blank line between the change list and the section totals.
  std::printf("\n");
  for (const cmp::SectionPair& s : r.sections) {
    if (s.changes == 0) continue;
    std::printf("total %-40s %6" PRId64 " changes, numbers %s", SectionName(s).c_str(), s.changes,
                Signed(s.totalDifference).c_str());
    if (s.largest >= 0) {
      const cmp::Change& c = r.changes[static_cast<std::size_t>(s.largest)];
      // Unlike the rows above, the largest change's old and new text are printed as they are, not
      // passed through Cell.
      std::printf("; largest line %s: %s -> %s (%s %s)", Line(c.lineA).c_str(), c.oldText.c_str(), c.newText.c_str(),
                  Signed(c.difference()).c_str(), Percent(c).c_str());
    }
    std::printf("\n");
  }
  // The count is of listed changes; the moved page lines and the unlisted changes are mentioned
  // only when non-zero.
  std::printf("%zu changes", changes.size());
  if (r.noiseLines > 0) std::printf(", %" PRId64 " page lines moved (not listed)", r.noiseLines);
  if (r.unlisted > 0) std::printf(", %" PRId64 " more not listed", r.unlisted);
  std::printf("\n");
}

}  // namespace

// Options and operands may come in any order; "--" ends the options and a lone "-" is an operand.
int RunCompare(int argc, char** argv) {
  bool tsv = false, bySize = false;
  long section = -1;
  std::vector<const char*> operands;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    std::string name, joined;
    // After "--", an argument such as "--x=y" is an operand, so SplitLongOption is not tried on
    // it.
    const bool isJoined = !optionsEnded && SplitLongOption(a, name, joined);
    if (!isJoined) name = a;
    // After "--", any argument not starting with '-', and "-" by itself are all operands.
    if (optionsEnded || a[0] != '-' || a[1] == '\0') {
      operands.push_back(a);
    } else if (name == "--") {
      optionsEnded = true;
    } else if (name == "--tsv" && !isJoined) {
      tsv = true;
    } else if (name == "--sort") {
      // The value comes after "=" or from the next argument; at the end of the arguments it is
      // null and is rejected. "--sort=" gives an empty value, which also fails.
      const char* v = isJoined ? joined.c_str() : (i + 1 < argc ? argv[++i] : nullptr);
      if (v == nullptr || std::strcmp(v, "size") != 0) {
        std::fprintf(stderr, "tvreport: --sort takes 'size'\n");
        return kExitUsage;
      }
      bySize = true;
    } else if (name == "--section") {
      const char* v = isJoined ? joined.c_str() : (i + 1 < argc ? argv[++i] : nullptr);
      char* end = nullptr;
      errno = 0;
      section = v == nullptr ? -1 : std::strtol(v, &end, 10);
      // These checks reject an empty or absent value, trailing characters, overflow and negatives,
      // and they cap the value at INT32_MAX so the cast below keeps it: "--section 2x" and
      // "--section -1" are usage errors.
      if (v == nullptr || *v == '\0' || *end != '\0' || errno != 0 || section < 0 || section > INT32_MAX) {
        std::fprintf(stderr, "tvreport: --section takes a section index from 0\n");
        return kExitUsage;
      }
    } else {
      std::fprintf(stderr, "tvreport: unknown option '%s'\n", a);
      std::fprintf(stderr, "usage: tvreport %s\n", kSynopsis);
      return kExitUsage;
    }
  }
  // Exactly the two reports A and B are required.
  if (operands.size() != 2) {
    std::fprintf(stderr, "usage: tvreport %s\n", kSynopsis);
    return kExitUsage;
  }
  cmp::CompareOptions options;
  // Stays -1 when --section was not given.
  options.section = static_cast<int32_t>(section);
  const cmp::CompareResult r = cmp::CompareReports(operands[0], operands[1], options);
  if (!r.ok) {
    std::fprintf(stderr, "tvreport: %s\n", r.error.c_str());
    return r.notFound ? kExitNotFound : kExitFailure;
  }
  // Sorting a copy leaves r.changes in its order, which the sections' largest indexes rely on.
  std::vector<cmp::Change> changes = r.changes;
  if (bySize) cmp::SortBySize(changes);
  if (tsv) PrintTsv(r, changes);
  else PrintReadable(r, changes);
  // A failed flush of the output, such as a write error, gives kExitFailure.
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}
