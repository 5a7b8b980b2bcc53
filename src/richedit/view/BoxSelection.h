// The lines a copy takes from the text: a box of columns across lines, or
// whole lines, as the table cut and the clipboard want them (columns as the
// view draws them: a form feed takes none, tabs stop every 8). Display-free.
#pragma once

#include <string>
#include <vector>

#include "richedit/buffer/TextBuffer.h"

namespace tv {

// A rectangle of columns across lines: the lines from the one starting at
// `firstLine` to the one starting at `lastLine` (line starts, either order),
// columns [left, right) (right < 0: to each line's end).
struct BoxRange {
  Pos firstLine = 0;
  Pos lastLine = 0;
  int left = 0;
  int right = -1;
};

// The column the byte at `pos` starts in, on its line.
int ColumnOfPosition(const TextBuffer& text, Pos pos);
// The position on the line starting at `lineStart` that shows column `column`
// (the line's end when it is shorter).
Pos PositionOfColumn(const TextBuffer& text, Pos lineStart, int column);

// The box's text, one entry a line, blanks at the end of each trimmed; a line
// shorter than the box gives what it has. With `skipPageHeaders`, lines that
// hold nothing but a form feed are left out, and so are the lines a page
// after the box's first begins with that repeat at the top of the page before
// or after it (the page heading, digits masked: page numbers and dates).
std::vector<std::string> BoxLines(const TextBuffer& text, const BoxRange& box, bool skipPageHeaders);

}  // namespace tv
