// The section table: entries, title rows, group names. Split mode gives, once
// the table is complete, each section the range of the file the view shows.
#include "core/SectionTable.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <new>
#include <vector>

#include <cstdint>

#include "core/ReportReader.h"

namespace tv {

namespace {

const std::string kNoName;

void CopyTitle(char* row, const char* title) {
  const std::size_t n = title ? strnlen(title, SectionTable::kTitleSize - 1) : 0;
  if (n) std::memcpy(row, title, n);
  row[n] = '\0';
}

}  // namespace

SectionTable::SectionTable() : entries_(kMaxEntries), titles_(kMaxEntries) {
  for (auto& row : titles_) row.fill('\0');
}

SectionTable::~SectionTable() { ClearEntries(); }

void SectionTable::Swap(SectionTable& other) noexcept {
  using std::swap;
  swap(info, other.info);
  swap(kind, other.kind);
  swap(contractStructure, other.contractStructure);
  swap(splitMode, other.splitMode);
  swap(byReportGroup, other.byReportGroup);
  swap(bulkSummaryCount, other.bulkSummaryCount);
  swap(pieceFileNote, other.pieceFileNote);
  swap(openError, other.openError);
  swap(entries_, other.entries_);
  swap(titles_, other.titles_);
  swap(groupNames_, other.groupNames_);
  swap(entryCount_, other.entryCount_);
  swap(currentEntry_, other.currentEntry_);
  swap(titledCount_, other.titledCount_);
}

int32_t SectionTable::AddEntry() {
  if (entryCount_ < 0 || entryCount_ >= kMaxEntries) return kTableFull;
  entries_[static_cast<std::size_t>(entryCount_)] = std::make_unique<SectionEntry>();
  ++entryCount_;
  return 0;
}

void SectionTable::SetEntryTitle(int32_t level, const char* title) {
  if (titledCount_ < 0 || titledCount_ >= kMaxEntries) return;
  const auto i = static_cast<std::size_t>(titledCount_);
  if (entries_[i]) entries_[i]->level = level;
  CopyTitle(titles_[i].data(), title);
  ++titledCount_;
  info.sectionCount = titledCount_;
}

void SectionTable::EndEntry(ReportReader& reader, int64_t back) {
  SectionEntry* e = entry(currentEntry_);
  if (e == nullptr) return;
  e->end = reader.Tell() - back;
  e->ended = true;
}

void SectionTable::KeepShownRanges(ReportReader& reader) {
  const int64_t size = reader.FileSize();
  struct Shown {
    int64_t from;   // line start of the entry's start
    int64_t start;  // the entry's start, cut to the file
    SectionEntry* entry;
  };
  std::vector<Shown> order;
  for (int32_t i = 0; i < entryCount_; ++i) {
    SectionEntry* e = entry(i);
    if (e == nullptr) continue;
    e->shown = false;
    e->shownBegin = e->textLength = e->sectionOffset = e->sectionLength = e->sectionTail = 0;
    if (e->ended) order.push_back({0, std::clamp<int64_t>(e->start, 0, size), e});
  }
  // The cut rules leave bytes between sections (page-start lines, pages no
  // section claims); cutting the view at line starts in file order instead
  // hands every byte to exactly one run of lines.
  std::stable_sort(order.begin(), order.end(), [](const Shown& a, const Shown& b) { return a.start < b.start; });
  // Each search for a line start stops at the previous section's start.
  int64_t previousStart = 0;
  int64_t previousFrom = 0;
  for (Shown& s : order) {
    const int64_t lineStart = s.start > previousStart ? reader.LineStartOf(s.start, previousStart) : -1;
    s.from = lineStart >= 0 ? lineStart : (previousStart == 0 ? 0 : previousFrom);
    previousStart = s.start;
    previousFrom = s.from;
  }
  if (!order.empty()) order.front().from = 0;
  for (std::size_t k = 0; k < order.size();) {
    std::size_t j = k;
    while (j < order.size() && order[j].from == order[k].from) ++j;
    const int64_t from = order[k].from;
    const int64_t to = j < order.size() ? order[j].from : size;
    const auto at = [&](int64_t offset) { return std::clamp(offset, from, to) - from; };
    for (std::size_t m = k; m < j; ++m) {
      SectionEntry* e = order[m].entry;
      e->shown = true;
      e->shownBegin = from;
      e->textLength = to - from;
      e->sectionOffset = at(order[m].start);
      e->sectionLength = std::max<int64_t>(0, at(e->end) - e->sectionOffset);
      // Counted, not kept: the tail is in the following ranges already.
      e->sectionTail = std::max<int64_t>(0, std::min(e->end, size) - to);
    }
    k = j;
  }
}

void SectionTable::ClearEntries() {
  for (auto& e : entries_) e.reset();
}

SectionEntry* SectionTable::entry(int32_t i) {
  if (i < 0 || i >= kMaxEntries) return nullptr;
  return entries_[static_cast<std::size_t>(i)].get();
}

const SectionEntry* SectionTable::entry(int32_t i) const {
  if (i < 0 || i >= kMaxEntries) return nullptr;
  return entries_[static_cast<std::size_t>(i)].get();
}

const char* SectionTable::EntryTitle(int32_t i) const {
  if (i < 0 || i >= kMaxEntries) return "";
  return titles_[static_cast<std::size_t>(i)].data();
}

const std::string& SectionTable::groupName(int32_t k) const {
  if (k < 0 || k >= groupNameCount()) return kNoName;
  return groupNames_[static_cast<std::size_t>(k)];
}

void SectionTable::AddGroupName(const char* name, std::size_t length) { groupNames_.emplace_back(name, length); }

void SectionTable::SetTitleRow(int32_t i, const char* title) {
  if (i < 0 || i >= kMaxEntries) return;
  CopyTitle(titles_[static_cast<std::size_t>(i)].data(), title);
}

}  // namespace tv
