// The section table: entries, title rows, group names. Split mode keeps each
// section's text when it is ended.
#include "core/SectionTable.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

#include <cstdint>

#include "core/ReportReader.h"

namespace tv {

namespace {

const std::string kNoName;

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
  if (!splitMode) return;
  e->text.reset();
  e->textLength = 0;
  // Never more than the file holds from `start`, whatever the positions say.
  int64_t n = e->end - e->start;
  if (e->start >= 0) n = std::min<int64_t>(n, reader.FileSize() - e->start);
  if (n <= 0 || e->start < 0) {
    e->text = std::make_unique<char[]>(1);
    e->text[0] = '\0';
    return;
  }
  e->text = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(n) + 1);
  PreferHugePages(e->text.get(), static_cast<std::size_t>(n) + 1);
  e->textLength = reader.CopyText(e->start, n, e->text.get());
  e->text[static_cast<std::size_t>(e->textLength)] = '\0';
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

bool SectionTable::AddGroupName(const char* name, std::size_t length) {
  if (groupNameCount() >= kMaxGroupNames) return false;
  groupNames_.emplace_back(name, length);
  return true;
}

void SectionTable::SetTitleRow(int32_t i, const char* title) {
  if (i < 0 || i >= kMaxEntries) return;
  CopyTitle(titles_[static_cast<std::size_t>(i)].data(), title);
}

}  // namespace tv
