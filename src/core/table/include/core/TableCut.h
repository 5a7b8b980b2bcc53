// Cutting a fixed-width report table into cells: the one cut behind Copy as
// table in the viewer and `tvreport table`. Plain C++, bytes in (one byte is
// one column, as the reports are written), no display.
//
// How a block of lines is cut (CutTable):
//  - A line is blank, a rule (only - = _ and blanks) or text. A text line is
//    a data line when its blank-separated words that read as numbers
//    (ParseReportNumber) are at least half of its words, or two or more and
//    at least a quarter (a heading with a page number is no data line).
//  - The columns are the runs of columns that are not blank in every data
//    line: the gutters are the blank columns all data lines share. A gutter
//    one column wide is a blank between two words of one text column, and
//    joins them, unless the column on one side holds only numbers (QTY UNIT)
//    and, where there is a header, the column on its right has a header word
//    over it.
//  - The header is the run of text lines (at most four, rules between them
//    allowed) just above the first data line; wrapped header lines are joined
//    column by column into one header row. Lines above it are titles and are
//    left out of the table; so are blank and rule lines.
//  - Text lines that are no data lines (headers, group headings, wrapped
//    descriptions) do not decide the columns: each of their words goes to the
//    column it overlaps most (the nearest when it overlaps none); a body line
//    with a word outside every column (a heading across the gutters) stays
//    whole in the column where it starts. Text lines between the header's
//    rule and the first data line are body lines, not header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// A number as the reports write them: thousands separators (1,234.50), a
// leading or trailing minus (1,234.50-), parentheses for a negative amount
// ((1,234.50)), a leading $ or +. On true, `normalized` (when given) is the
// number in plain form ("-1234.50": the digits as written, no separators).
bool ParseReportNumber(std::string_view text, std::string* normalized = nullptr);

// One report line as the columns see it: a form feed and a CR at the end
// left out (the view draws neither), tabs expanded to stops of 8.
std::string ExpandReportLine(std::string_view raw);
// The same into `out` (its storage kept: a stream of lines allocates nothing).
void ExpandReportLine(std::string_view raw, std::string& out);

// Columns [begin, end) of one table column.
struct ColumnSpan {
  int begin = 0;
  int end = 0;
  bool operator==(const ColumnSpan&) const = default;
};

struct TableCell {
  std::string text;   // as written, blanks around it trimmed
  bool number = false;
  std::string value;  // the normalized number when `number`
};
using TableRow = std::vector<TableCell>;

struct Table {
  std::vector<ColumnSpan> columns;
  bool hasHeader = false;  // rows[0] is the header row
  std::vector<TableRow> rows;
};

// The columns of `lines` (expanded lines) as the rules above find them.
std::vector<ColumnSpan> FindColumns(const std::vector<std::string>& lines);
// Cuts `lines` (expanded lines) with the columns found.
Table CutTable(const std::vector<std::string>& lines);
// The same into `into`, the storage of its rows and cells used again (a
// stream of pages cut one after the other allocates little).
void CutTable(const std::vector<std::string>& lines, Table& into);
// Cuts with the columns given (the preview's gutters moved by the user);
// every non-blank, non-rule line below the header is a row.
Table CutTable(const std::vector<std::string>& lines, const std::vector<ColumnSpan>& columns);

// ---- page headers
// The lines a page starts with that repeat at the start of `other` (the page
// before or after it): the count of leading lines that are equal once digits
// are masked (page numbers, dates) and trailing blanks ignored, at most
// `maxLines`; data lines (see above) must be equal as written, so that two
// rows that differ only in their numbers do not pass for a heading. 0 when
// either page is empty.
int RepeatedHeaderLines(const std::vector<std::string>& page, const std::vector<std::string>& other,
                        int maxLines = 12);

// ---- output
// Tab-separated: numbers in their normalized form, cells joined by TAB.
void AppendTsvRow(const TableRow& row, std::string& out);
// RFC 4180 CSV: numbers normalized, other cells quoted when they need it.
void AppendCsvRow(const TableRow& row, std::string& out);
// A JSON array: numbers as JSON numbers, text as strings. Bytes above 0x7F are
// passed to `decode` for their UTF-8 form (text through the report's table).
void AppendJsonRow(const TableRow& row, std::string& out, const std::function<std::string(uint8_t)>& decode);
// An HTML document holding one <table> (header cells as <th>, numbers
// right-aligned with their normalized value). `decode` as above.
std::string TableToHtml(const Table& table, const std::function<std::string(uint8_t)>& decode);

// ---- streaming (tvreport table): the cut page by page, in bounded memory
// Lines go in one by one; a form feed at a line's start begins a page. Each
// page is cut on its own (its own gutters) once the page after it is known,
// so that the lines it shares with its neighbours at its top (page headers)
// can be left out; a column header row is given again only when it differs
// from the last one given. A page longer than `maxPageLines` is cut in
// blocks of that many lines. Rows come out through `emit` (header: true for
// a header row).
class TableStream {
 public:
  using Emit = std::function<void(const TableRow& row, bool header)>;
  explicit TableStream(Emit emit, int maxPageLines = 4096);
  void AddLine(std::string_view raw);  // without its LF
  void Finish();

 private:
  void EndPage();
  void CutPage(std::vector<std::string>& page, int headerLines);
  Emit emit_;
  int maxPageLines_;
  std::vector<std::string> prevTop_;  // the first lines of the last page cut
  std::vector<std::string> pending_;  // a page waiting for the next one
  bool havePending_ = false;
  std::vector<std::string> current_;
  std::vector<std::string> spare_;  // lines cut, their storage to be used again
  Table cut_;  // the last page cut, its storage kept for the next
  TableRow lastHeader_;
  bool haveHeader_ = false;
};

}  // namespace tv
