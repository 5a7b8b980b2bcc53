// What split mode must keep for a parsed report, checked against the file's
// own bytes. Shared by the parser tests and the contents fuzz target (which
// has no gtest), so it reports a fault as text instead of asserting.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/SectionTable.h"

namespace tvtest {

// The text split mode keeps for file bytes [start, end): each CR whose next
// byte in the file is an LF dropped.
inline std::string KeptText(const std::string& file, int64_t start, int64_t end) {
  std::string out;
  end = std::min<int64_t>(end, static_cast<int64_t>(file.size()));
  for (int64_t i = std::max<int64_t>(start, 0); i < end; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!(file[k] == '\r' && k + 1 < file.size() && file[k + 1] == '\n')) out += file[k];
  }
  return out;
}

// Empty when every kept text starts with the line that holds its section's
// start (the first text: the file's start), holds the section's own bytes
// where the entry says (the rest of them in the texts that follow), and the
// texts, each taken once in file order, are the whole file; otherwise what
// is wrong.
inline std::string ShownTextsFault(const tv::SectionTable& doc, const std::string& file) {
  std::vector<const tv::SectionEntry*> shown;
  for (int32_t i = 0; i < doc.entryCount(); ++i) {
    const tv::SectionEntry* e = doc.entry(i);
    if (e == nullptr) return "entry " + std::to_string(i) + " missing";
    if (!e->text) continue;
    shown.push_back(e);
    const std::string at = "entry " + std::to_string(i) + ": ";
    if (e->sectionOffset < 0 || e->sectionLength < 0 || e->sectionOffset + e->sectionLength > e->textLength)
      return at + "section outside its text";
    const std::string own = KeptText(file, e->start, e->end);
    if (own.compare(0, static_cast<std::size_t>(e->sectionLength), e->text.get() + e->sectionOffset,
                    static_cast<std::size_t>(e->sectionLength)) != 0)
      return at + "text does not hold the section's bytes";
    if (doc.SectionText(i) != own) return at + "the section's own bytes are not start..end";
    const std::size_t before =
        e->start <= 0 ? std::string::npos
                      : file.rfind('\n', static_cast<std::size_t>(std::min<int64_t>(e->start, file.size())) - 1);
    const int64_t from = before == std::string::npos ? 0 : static_cast<int64_t>(before) + 1;
    // The first text also holds whatever comes before the first section.
    const std::string lead(e->text.get(), static_cast<std::size_t>(e->sectionOffset));
    if (lead != KeptText(file, from, e->start) && lead != KeptText(file, 0, e->start))
      return at + "text does not start with the line that holds the section's start";
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const tv::SectionEntry* a, const tv::SectionEntry* b) { return a->start < b->start; });
  std::string all;
  const char* last = nullptr;
  for (const tv::SectionEntry* e : shown) {
    if (e->text.get() == last) continue;  // sections on one line share their text
    last = e->text.get();
    all.append(e->text.get(), static_cast<std::size_t>(e->textLength));
  }
  if (!shown.empty() && all != KeptText(file, 0, static_cast<int64_t>(file.size())))
    return "texts together are " + std::to_string(all.size()) + " bytes, not the whole file";
  return {};
}

}  // namespace tvtest
