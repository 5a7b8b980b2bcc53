// Where a line stands in a paginated report, as page and line on that page,
// so that a window can show the same place again after the report was
// rewritten (lines added before it on earlier pages do not move it).
//
// A page begins at a form feed; its first line is the line that holds the
// form feed, and the lines before the first form feed are page 0. A line that
// holds a form feed belongs to the page that form feed begins.
#pragma once

#include "richedit/buffer/TextBuffer.h"

#include <cstdint>

namespace tv {

struct PageLine {
  int64_t page = 0;  // form feeds before the line (or in it)
  int64_t line = 0;  // lines between the page's first line and this one
  bool operator==(const PageLine&) const = default;
};

// The page and line of the line that holds `pos`.
PageLine PageLineAt(const TextBuffer& text, Pos pos);

// Finds a page and line in a text that may still be arriving at its end:
// each Find() goes on from where the last one stopped.
class PageLineFinder {
 public:
  explicit PageLineFinder(PageLine target) : m_target(target) {}
  // The start of the target line; when the text is complete and shorter, the
  // nearest place before it (the last line of a shorter page, or the first
  // line of the last page). -1 while the text has not reached it yet.
  Pos Find(const TextBuffer& text, bool complete);

 private:
  PageLine m_target;
  Pos m_scanned = 0;       // the form feeds before here are counted
  int64_t m_pages = 0;     // form feeds seen before m_scanned
  Pos m_lastPageLine = 0;  // first line of the last page seen
};

}  // namespace tv
