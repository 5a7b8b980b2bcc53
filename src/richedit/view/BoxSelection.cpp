// Box copies out of the text, page headings learnt from the neighbouring pages.
#include "richedit/view/BoxSelection.h"

#include <algorithm>

#include "core/TableCut.h"

namespace tv {

namespace {

// Also passed as the limit to RepeatedHeaderLines, so at most 12 lines of a page can ever count as
// its heading.
constexpr int kTopLines = 12;  // how far down a page its heading may reach

// The first lines of page `page` (none when there is no such page).
std::vector<std::string> PageTop(const TextBuffer& text, Page page) {
  std::vector<std::string> lines;
  // A page number outside [0, pageCount) gives an empty list, so the first or last page is
  // compared against nothing on its missing side.
  if (page < 0 || page >= text.pageCount()) return lines;
  Pos at = text.pageStart(page);
  const Pos end = page + 1 < text.pageCount() ? text.pageStart(page + 1) : text.length();
  // Collects lines until the page ends or 12 are taken; the break below ends the loop if
  // nextLineStart does not move forward, so a position at the text's end cannot loop forever.
  while (at >= 0 && at < end && static_cast<int>(lines.size()) < kTopLines) {
    const Pos next = text.nextLineStart(at);
    // The line is clipped at the page's end, so a page break inside a line never pulls the next
    // page's text into this page's top.
    lines.push_back(ExpandReportLine(text.text(at, std::min(next, end))));
    if (next <= at) break;
    at = next;
  }
  return lines;
}

// True only when the line holds at least one form feed and nothing but blanks, tabs, CR and LF
// otherwise; an empty line gives false, so blank lines are kept.
bool OnlyFormFeed(const std::string& raw) {
  bool feed = false;
  for (char c : raw) {
    if (c == '\f') feed = true;
    else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return feed;
}

}  // namespace

int ColumnOfPosition(const TextBuffer& text, Pos pos) {
  const Pos start = text.lineStartAt(pos);
  // The column is the expanded width of the line's text before pos; a sentinel "x" is appended and
  // then subtracted, so the count ends at the character standing at pos.
  return static_cast<int>(ExpandReportLine(text.text(start, pos) + "x").size()) - 1;
}

Pos PositionOfColumn(const TextBuffer& text, Pos lineStart, int column) {
  const Pos next = text.nextLineStart(lineStart);
  const std::string line = text.text(lineStart, next);
  int col = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // The line end (LF, or CR just before LF) is returned as soon as it is reached, so the result
    // never passes the line's visible content.
    if (c == '\n' || (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n')) return lineStart + static_cast<Pos>(i);
    // A tab runs to the next multiple of 8 (a tab at column 3 takes 5 columns) and a form feed
    // takes none.
    const int w = c == '\t' ? 8 - col % 8 : c == '\f' ? 0 : 1;
    // Returns the byte whose cells include `column`; in "\tx", column 5 falls inside the tab's
    // cells 0 to 7, so the tab's position is returned. A form feed (w 0) never claims a column.
    if (col + w > column && w > 0) return lineStart + static_cast<Pos>(i);
    col += w;
  }
  return next;
}

std::vector<std::string> BoxLines(const TextBuffer& text, const BoxRange& box, bool skipPageHeaders) {
  std::vector<std::string> out;
  // Either corner order is accepted; right < 0 means whole lines, with left forced to 0.
  const Pos first = std::min(box.firstLine, box.lastLine), last = std::max(box.firstLine, box.lastLine);
  const int left = box.right < 0 ? 0 : std::min(box.left, box.right);
  const int right = box.right < 0 ? -1 : std::max(box.left, box.right);
  // `page` and `headingEnd` carry over from line to line, so each page's heading is worked out
  // once, on its first line in the box.
  Page page = -1;  // the page whose heading is known below
  Pos headingEnd = -1;
  const Page firstPage = text.pageFromPosition(first);
  for (Pos at = first; at <= last && at < text.length();) {
    const Pos next = text.nextLineStart(at);
    const std::string raw = text.text(at, next);
    bool skip = false;
    if (skipPageHeaders) {
      skip = OnlyFormFeed(raw);
      const Page p = text.pageFromPosition(at);
      if (p != page) {
        page = p;
        headingEnd = -1;
        // The box's first page keeps its top lines; only the later pages it runs into have
        // headings removed.
        if (p > firstPage) {
          const std::vector<std::string> top = PageTop(text, p);
          // The heading is the longer repeat with either neighbour, so the last page (no next) and
          // a page whose previous heading differs are still caught.
          const int k = std::max(RepeatedHeaderLines(top, PageTop(text, p - 1), kTopLines),
                                 RepeatedHeaderLines(top, PageTop(text, p + 1), kTopLines));
          headingEnd = text.pageStart(p);
          for (int i = 0; i < k; ++i) headingEnd = text.nextLineStart(headingEnd);
        }
      }
      if (at < headingEnd) skip = true;
    }
    if (!skip) {
      std::string line = ExpandReportLine(raw);
      // A line shorter than `left` gives an empty entry; substr stops at the line's end when the
      // line ends before `right`.
      if (right >= 0) line = static_cast<int>(line.size()) > left ? line.substr(left, right - left) : std::string();
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(std::move(line));
    }
    if (next <= at) break;
    at = next;
  }
  return out;
}

}  // namespace tv
