// The page-by-page cut of a report of any size (tvreport table): at most two
// pages are held, each at most maxPageLines lines.
#include "core/TableCut.h"

#include <algorithm>

namespace tv {

namespace {

constexpr int kTopLines = 12;  // how far down a page its heading may reach

bool IsBlankLine(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

bool SameTexts(const TableRow& a, const TableRow& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].text != b[k].text) return false;
  return true;
}

}  // namespace

TableStream::TableStream(Emit emit, int maxPageLines)
    : emit_(std::move(emit)), maxPageLines_(std::max(kTopLines + 1, maxPageLines)) {}

void TableStream::AddLine(std::string_view raw) {
  if (!raw.empty() && raw.front() == '\f' && !current_.empty()) EndPage();
  if (spare_.empty()) {
    current_.emplace_back();
  } else {
    current_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  ExpandReportLine(raw, current_.back());
  if (static_cast<int>(current_.size()) >= maxPageLines_) {
    // A page without form feeds for this long: cut it as it comes, no heading to learn.
    if (havePending_) CutPage(pending_, RepeatedHeaderLines(pending_, prevTop_, kTopLines));
    havePending_ = false;
    CutPage(current_, 0);
    prevTop_.clear();
    current_.clear();
  }
}

void TableStream::EndPage() {
  if (havePending_) {
    const int k = std::max(RepeatedHeaderLines(pending_, prevTop_, kTopLines),
                           RepeatedHeaderLines(pending_, current_, kTopLines));
    CutPage(pending_, k);
  }
  pending_.swap(current_);
  for (std::string& line : current_) spare_.push_back(std::move(line));
  current_.clear();
  havePending_ = true;
}

void TableStream::Finish() {
  if (!current_.empty()) EndPage();
  if (havePending_) CutPage(pending_, RepeatedHeaderLines(pending_, prevTop_, kTopLines));
  havePending_ = false;
  pending_.clear();
}

void TableStream::CutPage(std::vector<std::string>& page, int headerLines) {
  // The page heading goes; the column header under it, if it was part of the
  // repeated lines, stays: the text lines (and rules) just above the cut.
  // A heading set off by a blank line goes whole; repeated lines that run
  // straight into the rest of the page are its column header.
  int keepFrom = headerLines;
  if (keepFrom < static_cast<int>(page.size()) && !IsBlankLine(page[keepFrom]))
    while (keepFrom > 0 && !IsBlankLine(page[keepFrom - 1])) --keepFrom;
  prevTop_.assign(page.begin(), page.begin() + std::min<size_t>(page.size(), kTopLines));
  // The lines' storage is kept for the next pages.
  for (int i = 0; i < keepFrom; ++i) spare_.push_back(std::move(page[static_cast<size_t>(i)]));
  page.erase(page.begin(), page.begin() + keepFrom);
  CutTable(page, cut_);
  const Table& t = cut_;
  for (std::string& line : page) spare_.push_back(std::move(line));
  page.clear();
  for (size_t r = 0; r < t.rows.size(); ++r) {
    const bool header = t.hasHeader && r == 0;
    if (header) {
      if (haveHeader_ && SameTexts(t.rows[0], lastHeader_)) continue;
      lastHeader_ = t.rows[0];
      haveHeader_ = true;
    }
    emit_(t.rows[r], header);
  }
}

}  // namespace tv
