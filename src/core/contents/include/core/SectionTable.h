// The section table of a project report: what the contents parser records
// about each section (byte range, depth, title, split-mode range), the report
// title and group names shown above it, and the parser's state. One table per
// project document; nothing here is process-wide.
#pragma once

#include "core/DocKind.h"
#include "core/ReportFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class ReportReader;

// Result code of `AddEntry` when the table already holds kMaxEntries entries.
inline constexpr int32_t kTableFull = 24;

// One section of the report. Positions are byte offsets from the file's start.
struct SectionEntry {
  int64_t start = 0;    // first byte of the section; 0 until set
  int64_t end = 0;      // just past the last byte; 0 until set
  int32_t level = 0;    // 0 = under the report title, 1 = under the level-0 item before it
  bool ended = false;   // EndEntry placed `end` (group headings are never ended)
  // Split mode only: what the view shows for the section, a range of the
  // file read on demand as any report is (never a copy held here). It runs
  // from the start of the line that holds `start` to the line start of the
  // next section in file order (the file's end for the last), so that every
  // byte of the report is shown by some section. Sections that start on the
  // same line share one range.
  bool shown = false;       // a range was given (ended entries only)
  int64_t shownBegin = 0;   // file offset of the range's first byte
  int64_t textLength = 0;   // bytes in the range (may be zero)
  // Where the section's own bytes start..end lie in the range (for printing
  // the section alone), cut to the range.
  int64_t sectionOffset = 0;
  int64_t sectionLength = 0;
  // Bytes of the section that lie in the ranges after its own: a section may
  // end past the first line of the next one (the page-start form feed of the
  // next page, or more where the report's line ends are LF alone).
  int64_t sectionTail = 0;
};

// What the contents pane shows above the sections.
struct ReportInfo {
  static constexpr int kTitleSize = 64;  // 63 characters and a terminator
  char title[kTitleSize] = {};           // the report title (root of the tree)
  int32_t sectionCount = 0;              // titled sections, kept equal to titledCount
  std::string pathName;                  // the report's path as opened
};

class SectionTable {
 public:
  static constexpr int32_t kMaxEntries = 1000;
  static constexpr int kTitleSize = 64;  // title rows: 63 characters and a terminator

  SectionTable();
  ~SectionTable();
  SectionTable(const SectionTable&) = delete;
  SectionTable& operator=(const SectionTable&) = delete;
  // Exchanges everything with `other`: a table parsed on a worker becomes the
  // document's in one step, at the address the section stream knows.
  void Swap(SectionTable& other) noexcept;

  // Frees every entry and empties the slots; counters keep their values.
  void ClearEntries();

  // Read access.
  int32_t entryCount() const { return entryCount_; }
  int32_t titledCount() const { return titledCount_; }
  int32_t currentEntry() const { return currentEntry_; }
  // Entry i (0 <= i < entryCount), or null when the slot is empty.
  SectionEntry* entry(int32_t i);
  const SectionEntry* entry(int32_t i) const;
  // Title row i of the table (empty when never titled); i in [0, kMaxEntries).
  const char* EntryTitle(int32_t i) const;
  int32_t groupNameCount() const { return static_cast<int32_t>(groupNames_.size()); }
  // Group name k (0-based), empty when k is out of range.
  const std::string& groupName(int32_t k) const;

  ReportInfo info;
  int32_t kind = DOCKIND_PROJECT;  // document kind set by the open (DOCKIND_PROJECT, DOCKIND_CCPROJECT, ...)
  int32_t contractStructure = 0;  // 1: front matter with a contract structure
  int32_t splitMode = 0;          // 1: the parse gives each section its shown range
  int32_t byReportGroup = 1;      // appendix titles by report group
  int32_t bulkSummaryCount = 0;   // tells the three bulk summaries apart
  // Why the parse went on without creating the piece file (a folder that
  // cannot be written); empty when it was created or already there.
  std::string pieceFileNote;
  // Why the report could not be opened (result kParseNoFile); empty otherwise.
  FileError openError;

 protected:
  // What only the parser's passes change, published by SectionTableBuilder.

  // Creates an entry with every field zero at index entryCount and counts
  // entryCount up; currentEntry is not moved. kTableFull when 1000 entries exist.
  int32_t AddEntry();
  // Gives entry titledCount its level and title (cut to 63 characters), counts
  // titledCount up and sets info.sectionCount to it.
  void SetEntryTitle(int32_t level, const char* title);
  // Ends entry currentEntry at the reader's position minus `back`.
  void EndEntry(ReportReader& reader, int64_t back);
  // Split mode, once the table is complete: gives every ended entry the range
  // of the file the view shows for it (see SectionEntry::shownBegin), finding
  // line starts through `reader` (its position stays). The searches together
  // look at each byte at most once.
  void KeepShownRanges(ReportReader& reader);
  void set_entryCount(int32_t n) { entryCount_ = n; }
  void set_currentEntry(int32_t i) { currentEntry_ = i; }
  // Set to entryCount once the titles have been taken for the contents tree.
  void set_titledCount(int32_t n) { titledCount_ = n; }
  // Appends a group name; every name the report lists is kept.
  void AddGroupName(const char* name, std::size_t length);
  void ClearGroupNames() { groupNames_.clear(); }
  // Writes row i directly (the appendix pass renames the last titled row).
  void SetTitleRow(int32_t i, const char* title);

 private:
  std::vector<std::unique_ptr<SectionEntry>> entries_;  // kMaxEntries slots
  std::vector<std::array<char, kTitleSize>> titles_;    // kMaxEntries rows
  std::vector<std::string> groupNames_;
  int32_t entryCount_ = 0;
  int32_t currentEntry_ = 0;
  int32_t titledCount_ = 0;
};

// The table as the contents parser fills it: the passes take a builder, every
// other reader a const SectionTable. A parsed builder moves into a document's
// table with Swap.
class SectionTableBuilder : public SectionTable {
 public:
  using SectionTable::AddEntry;
  using SectionTable::AddGroupName;
  using SectionTable::ClearGroupNames;
  using SectionTable::EndEntry;
  using SectionTable::KeepShownRanges;
  using SectionTable::SetEntryTitle;
  using SectionTable::SetTitleRow;
  using SectionTable::set_currentEntry;
  using SectionTable::set_entryCount;
  using SectionTable::set_titledCount;
};

}  // namespace tv
