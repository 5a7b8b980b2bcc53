// The section table: entries, title rows, group names. Split mode keeps, once
// the table is complete, the text the view shows for each section.
#include "core/SectionTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <new>
#include <vector>

#include <sys/mman.h>

#include <cstdint>

#include "core/ReportReader.h"

namespace tv {

namespace {

const std::string kNoName;
std::atomic<bool> failShownTexts{false};

// Split mode holds the whole report in section texts. Fresh memory is paid
// for page by page on first touch; large texts ask for huge pages so that a
// gigabyte report costs hundreds of faults instead of a quarter million.
void PreferHugePages(char* block, std::size_t size) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (size < 2 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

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

void SectionTable::KeepShownTexts(ReportReader& reader) {
  if (failShownTexts) throw std::bad_alloc();
  const int64_t size = reader.FileSize();
  struct Shown {
    int64_t from;  // line start of the entry's start
    SectionEntry* entry;
  };
  std::vector<Shown> order;
  for (int32_t i = 0; i < entryCount_; ++i) {
    SectionEntry* e = entry(i);
    if (e == nullptr) continue;
    e->text.reset();
    e->textLength = e->streamPos = e->sectionOffset = e->sectionLength = e->sectionTail = 0;
    e->textIndex = -1;
    if (e->ended) order.push_back({std::clamp<int64_t>(e->start, 0, size), e});
  }
  // The cut rules leave bytes between sections (page-start lines, pages no
  // section claims); cutting the view at line starts in file order instead
  // hands every byte to exactly one run of lines.
  std::stable_sort(order.begin(), order.end(), [](const Shown& a, const Shown& b) { return a.from < b.from; });
  // Each search for a line start stops at the previous section's start, so
  // that the searches together read the file at most once.
  int64_t previousStart = 0;
  int64_t previousFrom = 0;
  for (Shown& s : order) {
    const int64_t start = s.from;
    const int64_t from = reader.LineStartOf(start, previousStart);
    s.from = from < 0 ? previousFrom : from;
    previousStart = start;
    previousFrom = s.from;
  }
  if (!order.empty()) order.front().from = 0;
  shownTexts_.clear();
  std::unique_ptr<char[]> scratch;
  std::vector<int64_t> points;
  std::vector<int64_t> delivered;
  for (std::size_t k = 0; k < order.size();) {
    std::size_t j = k;
    while (j < order.size() && order[j].from == order[k].from) ++j;
    const int64_t from = order[k].from;
    const int64_t to = j < order.size() ? order[j].from : size;
    // Copy in pieces cut at the sections' own ends so that their places in
    // the text (CR LF pairs dropped) fall out of the copy.
    points.assign({from, to});
    for (std::size_t m = k; m < j; ++m) {
      points.push_back(std::clamp(order[m].entry->start, from, to));
      points.push_back(std::clamp(order[m].entry->end, from, to));
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    const auto n = static_cast<std::size_t>(to - from);
    std::shared_ptr<char[]> text(std::make_unique_for_overwrite<char[]>(n + 1).release(),
                                 std::default_delete<char[]>());
    PreferHugePages(text.get(), n + 1);
    delivered.assign(1, 0);
    for (std::size_t p = 1; p < points.size(); ++p)
      delivered.push_back(delivered.back() +
                          reader.CopyText(points[p - 1], points[p] - points[p - 1], text.get() + delivered.back()));
    const int64_t length = delivered.back();
    text[static_cast<std::size_t>(length)] = '\0';
    const auto at = [&](int64_t offset) {
      const auto it = std::lower_bound(points.begin(), points.end(), std::clamp(offset, from, to));
      return delivered[static_cast<std::size_t>(it - points.begin())];
    };
    for (std::size_t m = k; m < j; ++m) {
      SectionEntry* e = order[m].entry;
      e->text = text;
      e->textLength = length;
      e->textIndex = static_cast<int32_t>(shownTexts_.size());
      e->sectionOffset = at(e->start);
      e->sectionLength = std::max<int64_t>(0, at(e->end) - e->sectionOffset);
      // Counted, not kept: the tail is in the following texts already.
      for (int64_t pos = std::max(from, to), stop = std::min(e->end, size); pos < stop;) {
        constexpr int64_t kChunk = 1 << 16;
        if (!scratch) scratch = std::make_unique_for_overwrite<char[]>(kChunk);
        const int64_t piece = std::min(kChunk, stop - pos);
        e->sectionTail += reader.CopyText(pos, piece, scratch.get());
        pos += piece;
      }
    }
    shownTexts_.emplace_back(text, length);
    k = j;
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
