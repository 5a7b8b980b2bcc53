// The section table: entries, title rows, group names. Split mode keeps, once
// the table is complete, the text the view shows for each section.
#include "core/SectionTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <new>
#include <vector>

#include <cstdint>

#include "core/ReportReader.h"

namespace tv {

namespace {

const std::string kNoName;
std::atomic<bool> failShownTexts{false};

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
  swap(shownTexts_, other.shownTexts_);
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

void SectionTable::FailShownTextsForTest(bool fail) { failShownTexts = fail; }

void SectionTable::KeepShownTexts(ReportReader& reader, DeliveredText& all) {
  if (failShownTexts) throw std::bad_alloc();
  const int64_t size = std::min(reader.FileSize(), all.FileEnd());
  const auto textAt = [&](int64_t offset) { return all.TextOffsetOf(offset, reader); };
  struct Shown {
    int64_t from;  // line start of the entry's start, in the text
    int64_t start;  // the entry's start, in the text
    SectionEntry* entry;
  };
  std::vector<Shown> order;
  for (int32_t i = 0; i < entryCount_; ++i) {
    SectionEntry* e = entry(i);
    if (e == nullptr) continue;
    e->text.reset();
    e->textLength = e->streamPos = e->sectionOffset = e->sectionLength = e->sectionTail = 0;
    e->textIndex = -1;
    if (e->ended) order.push_back({0, std::clamp<int64_t>(e->start, 0, size), e});
  }
  // The cut rules leave bytes between sections (page-start lines, pages no
  // section claims); cutting the view at line starts in file order instead
  // hands every byte to exactly one run of lines.
  std::stable_sort(order.begin(), order.end(), [](const Shown& a, const Shown& b) { return a.start < b.start; });
  for (Shown& s : order) s.start = textAt(s.start);
  // Each search for a line start stops at the previous section's start, so
  // that the searches together look at the text at most once.
  const char* const text = all.data();
  int64_t previousStart = 0;
  int64_t previousFrom = 0;
  for (Shown& s : order) {
    const int64_t start = s.start;
    const void* lf = start > previousStart
                         ? ::memrchr(text + previousStart, '\n', static_cast<std::size_t>(start - previousStart))
                         : nullptr;
    s.from = lf ? static_cast<const char*>(lf) - text + 1 : (previousStart == 0 ? 0 : previousFrom);
    previousStart = start;
    previousFrom = s.from;
  }
  if (!order.empty()) order.front().from = 0;
  // The texts: runs of the one delivered text, each moved up to make room for
  // its terminator (the last first, so that nothing is overwritten).
  struct Run {
    std::size_t first, last;  // order[first, last) share the run
    int64_t from, to;         // in the delivered text
  };
  std::vector<Run> runs;
  for (std::size_t k = 0; k < order.size();) {
    std::size_t j = k;
    while (j < order.size() && order[j].from == order[k].from) ++j;
    runs.push_back({k, j, order[k].from, j < order.size() ? order[j].from : all.length()});
    k = j;
  }
  if (static_cast<int64_t>(runs.size()) + all.length() >= all.capacity()) throw std::bad_alloc();
  // Where the sections end, measured before the text moves.
  std::vector<int64_t> ends(order.size()), stops(order.size());
  for (std::size_t m = 0; m < order.size(); ++m) {
    ends[m] = textAt(order[m].entry->end);
    stops[m] = textAt(std::min(order[m].entry->end, size));
  }
  char* const base = all.data();
  for (std::size_t r = runs.size(); r-- > 0;) {
    const Run& run = runs[r];
    std::memmove(base + run.from + static_cast<int64_t>(r), base + run.from, static_cast<std::size_t>(run.to - run.from));
    base[run.to + static_cast<int64_t>(r)] = '\0';
  }
  shownTexts_.clear();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    const int64_t length = run.to - run.from;
    std::shared_ptr<char[]> shown(all.block(), base + run.from + static_cast<int64_t>(r));
    const auto at = [&](int64_t offset) { return std::clamp(offset, run.from, run.to) - run.from; };
    for (std::size_t m = run.first; m < run.last; ++m) {
      SectionEntry* e = order[m].entry;
      e->text = shown;
      e->textLength = length;
      e->textIndex = static_cast<int32_t>(shownTexts_.size());
      e->sectionOffset = at(order[m].start);
      e->sectionLength = std::max<int64_t>(0, at(ends[m]) - e->sectionOffset);
      // Counted, not kept: the tail is in the following texts already.
      e->sectionTail = std::max<int64_t>(0, stops[m] - run.to);
    }
    shownTexts_.emplace_back(shown, length);
  }
}

std::string SectionTable::SectionText(int32_t i) const {
  const SectionEntry* e = entry(i);
  if (e == nullptr || !e->text) return {};
  std::string out(e->text.get() + e->sectionOffset, static_cast<std::size_t>(e->sectionLength));
  int64_t tail = e->sectionTail;
  for (std::size_t t = static_cast<std::size_t>(e->textIndex) + 1; tail > 0 && t < shownTexts_.size(); ++t) {
    const int64_t n = std::min(tail, shownTexts_[t].second);
    out.append(shownTexts_[t].first.get(), static_cast<std::size_t>(n));
    tail -= n;
  }
  return out;
}

void SectionTable::ClearEntries() {
  for (auto& e : entries_) e.reset();
  shownTexts_.clear();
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
