// Comparing two runs of a report: which lines changed, section by section,
// and by how much each changed number moved.
//
// The lines are aligned by the Myers O(NP) difference of the dtl library
// (packaged, header-only, with the edit script and both sides' indices), run
// on 64-bit hashes of the lines in bounded windows, so that two reports of
// any size compare in a few MB beside the file caches. Project reports are
// cut into their contents' sections and the sections of the two runs paired
// by title; any other report is one section.
//
// Page furniture is not a change: the lines that open or close the pages of
// a section and repeat there once their numbers and month names are masked
// (headings with page numbers, run dates) are learnt from each run, compared
// masked, and never listed when a page break moved.
//
// Plain C++ (no Qt): tvreport and the window share it; the window runs it on
// a worker and polls its progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::compare {

// ---- Fields and numbers (one changed line) --------------------------------

// A report number: digits with thousands separators and a decimal point, a
// sign in front, a trailing minus ("1,250.00-") or parentheses ("(300)") for
// negatives, an optional trailing '%'. False for any other token.
bool ParseReportNumber(std::string_view token, double& value);

// One whitespace-separated field that differs between two lines. A field only
// on one side has length 0 on the other (its column is where it would stand).
struct FieldChange {
  int32_t colA = 0, lenA = 0;  // byte column and length in line A
  int32_t colB = 0, lenB = 0;
  bool numeric = false;        // both sides are numbers
  double oldValue = 0, newValue = 0;
};

// The fields that differ between `a` and `b` (fields aligned by the same
// difference as the lines). Empty when only the spacing differs.
std::vector<FieldChange> DiffFields(std::string_view a, std::string_view b);

// A page line with its variable parts masked: every run of digits becomes
// '#', month names become "#", a leading form feed and trailing blanks go.
std::string MaskPageLine(std::string_view line);
// The same into `out` (its memory kept for the next line).
void MaskPageLineInto(std::string_view line, std::string& out);

// ---- The comparison ---------------------------------------------------------

enum class ChangeKind : uint8_t {
  Changed,         // a field of a line that is in both runs (see the field columns)
  Removed,         // a line only in A
  Added,           // a line only in B
  SectionRemoved,  // a section only in A (its lines are not listed one by one)
  SectionAdded,    // a section only in B
};
const char* ChangeKindName(ChangeKind kind);  // "changed", "removed", ...

// A run of lines where the two reports differ: A's lines [a, a+na) stand
// where B's [b, b+nb) stand (line numbers 0-based, of the whole file). The
// lines between two hunks correspond one to one. `noise`: only page lines
// (the page breaks moved), shown aligned but not a change.
struct Hunk {
  int64_t a = 0, na = 0;
  int64_t b = 0, nb = 0;
  bool noise = false;
};

// One entry of the list of changes.
struct Change {
  int32_t section = 0;       // index into CompareResult::sections
  ChangeKind kind = ChangeKind::Changed;
  int64_t lineA = -1, lineB = -1;  // 0-based line numbers (-1: not on that side)
  std::string oldText, newText;    // the field (Changed), the line, or the section's title
  FieldChange field;               // Changed: where the field is in both lines
  bool numeric = false;
  double oldValue = 0, newValue = 0;
  double difference() const { return newValue - oldValue; }
  // The change against the old value in percent; false when the old value is 0.
  bool percent(double& out) const;
  // How big the change is, for sorting: the magnitude of a number's
  // difference; text and whole lines rank after every number.
  double size() const;
};

// A section of either run, and its partner in the other.
struct SectionPair {
  std::string title;
  int32_t entryA = -1, entryB = -1;        // contents entry (-1: none, or not a project report)
  int64_t beginA = 0, endA = 0;            // bytes of A (empty when only in B)
  int64_t beginB = 0, endB = 0;
  int64_t firstLineA = 0, lineCountA = 0;  // lines of the section in A
  int64_t firstLineB = 0, lineCountB = 0;
  int64_t changes = 0;                     // entries of the change list in it
  // The largest numeric change of the section (index into changes; -1: none).
  int64_t largest = -1;
  double totalDifference = 0;              // sum of its numbers' differences
};

struct CompareOptions {
  // Only the section with this contents entry of A (-1: all), and its
  // partner in B.
  int32_t section = -1;
  // Lines hashed and diffed at a time on each side: bounds the memory of a
  // section of any length.
  int64_t windowLines = 16384;
  // Hears the bytes of both reports read so far (out of `total`); false stops
  // the comparison (the result says cancelled). Called on the comparing thread.
  std::function<bool(int64_t done, int64_t total)> progress;
  // Cancels from another thread when set.
  const std::atomic<bool>* cancel = nullptr;
};

struct CompareResult {
  bool ok = false;
  bool cancelled = false;
  std::string error;            // why it failed (a file that cannot be read)
  bool notFound = false;        // it failed because a file or the section is not there
  bool projectReports = false;  // sections come from the contents parser
  std::vector<SectionPair> sections;
  std::vector<Hunk> hunks;      // in A order
  std::vector<Change> changes;  // in the order of the hunks
  int64_t linesA = 0, linesB = 0;
  int64_t noiseLines = 0;       // page lines that moved and were not listed
  int64_t unlisted = 0;         // changes past the most the list holds
};

// Compares the report at `pathA` with the one at `pathB`. Project reports of
// the same kind are compared section by section.
CompareResult CompareReports(const std::string& pathA, const std::string& pathB, const CompareOptions& options = {});

// The line of B aligned with line `a` of A (the first of a hunk's B lines
// for a line inside a hunk), and the other way round.
int64_t AlignedLineB(const std::vector<Hunk>& hunks, int64_t a);
int64_t AlignedLineA(const std::vector<Hunk>& hunks, int64_t b);

// Sorts the change list by size of change, largest first (stable).
void SortBySize(std::vector<Change>& changes);

}  // namespace tv::compare
