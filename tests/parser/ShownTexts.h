// What split mode must show for a parsed report, checked against the file's
// own bytes. Shared by the parser tests and the contents fuzz target (which
// has no gtest), so it reports a fault as text instead of asserting.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/SectionTable.h"

namespace tvtest {

// Empty when every shown range starts at the line that holds its section's
// start (the first range: the file's start), holds the section's own bytes
// where the entry says (the rest of them in the ranges that follow), and the
// ranges, each taken once in file order, are the whole file; otherwise what
// is wrong.
inline std::string ShownTextsFault(const tv::SectionTable& doc, const std::string& file) {
  const auto size = static_cast<int64_t>(file.size());
  std::vector<const tv::SectionEntry*> shown;
  for (int32_t i = 0; i < doc.entryCount(); ++i) {
    const tv::SectionEntry* e = doc.entry(i);
    if (e == nullptr) return "entry " + std::to_string(i) + " missing";
    if (!e->shown) continue;
    shown.push_back(e);
    const std::string at = "entry " + std::to_string(i) + ": ";
    const int64_t to = e->shownBegin + e->textLength;
    if (e->shownBegin < 0 || e->textLength < 0 || to > size) return at + "range outside the file";
    if (e->sectionOffset < 0 || e->sectionLength < 0 || e->sectionOffset + e->sectionLength > e->textLength)
      return at + "section outside its range";
    if (e->shownBegin + e->sectionOffset != std::clamp<int64_t>(e->start, e->shownBegin, to))
      return at + "range does not hold the section's start";
    const int64_t own = std::max<int64_t>(0, std::min(e->end, size) - std::max<int64_t>(e->start, 0));
    if (e->sectionLength + e->sectionTail != own) return at + "the section's own bytes are not start..end";
    if (e->shownBegin > 0 && file[static_cast<std::size_t>(e->shownBegin - 1)] != '\n')
      return at + "range does not start at a line start";
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const tv::SectionEntry* a, const tv::SectionEntry* b) { return a->start < b->start; });
  int64_t covered = 0;
  for (const tv::SectionEntry* e : shown) {
    if (e->shownBegin + e->textLength == covered && e->shownBegin < covered) continue;  // one line, one range
    if (e->shownBegin != covered) return "ranges leave a gap or overlap at " + std::to_string(covered);
    if (e->shownBegin > 0 && file.find('\n', static_cast<std::size_t>(e->shownBegin)) < static_cast<std::size_t>(e->start))
      return "a range starts lines before its section";
    covered = e->shownBegin + e->textLength;
  }
  if (!shown.empty() && covered != size)
    return "ranges together are " + std::to_string(covered) + " bytes, not the whole file";
  return {};
}

}  // namespace tvtest
