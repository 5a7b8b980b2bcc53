// Equipment and bulk material reports by report group (or by area): for each
// group that the table of contents lists, a heading named after the group and
// two children, the equipment list and the report group cost summary.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "ContentsPasses.h"

namespace tv::contents {

namespace {

constexpr int32_t kGroupColumn = 60;

// The next group's line of the list, or false at the end of the list (a
// separator with the digit 1, or the end of the contents reader).
bool NextGroupLine(ReportReader& toc, ReportLine& line) {
  if (!toc.ReadLine(line) || Contains(line, "1")) return false;
  if (line.IsPageStart()) {
    for (int i = 0; i < 7; ++i)
      if (!toc.ReadLine(line)) return false;
  }
  return toc.ReadLine(line);
}

// The group number: the text after the first "-" at column 60 or later, or
// from the first digit there; its last character (the LF) and then its
// trailing blanks removed. False when the columns hold neither.
bool GroupNumber(const ReportLine& line, std::string& number) {
  const int32_t length = line.Length();
  if (length <= kGroupColumn) return false;
  int32_t from = -1;
  for (int32_t i = kGroupColumn; i < length; ++i)
    if (line.At(i) == '-') {
      from = i + 1;
      break;
    }
  if (from < 0) {
    const int32_t digit = DigitFrom(line, kGroupColumn);
    if (digit < 0) return false;
    from = digit;
  }
  number.clear();
  for (int32_t i = from; i < length; ++i) number.push_back(line.At(i));
  if (!number.empty()) number.pop_back();
  while (!number.empty() && number.back() == ' ') number.pop_back();
  return true;
}

}  // namespace

ParseResult ParseReportGroups(ParseContext& ctx) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  ReportReader toc;
  if (!OpenContentsReader(ctx, toc)) return kParseNoContentsReader;

  ReportLine line;
  do {
    if (!toc.ReadLine(line)) return kParseBadContents;
  } while (!Contains(line, kGroupHeading) && !Contains(line, kAreaHeading));

  std::string number;
  std::string key;
  char marker[32];
  ReportLine group;
  while (NextGroupLine(toc, group)) {
    const auto size = static_cast<std::size_t>(group.size);
    const auto first = FindTextChar(group.text, size);
    if (first < 0) return kParseBadGroupLine;
    const auto gap = FindText(group.text + first, size - static_cast<std::size_t>(first), "    ");
    if (gap < 0) return kParseBadGroupLine;
    const std::string name(group.text + first, static_cast<std::size_t>(gap));

    if (const int32_t rc = NewEntry(doc)) return rc;
    doc.SetEntryTitle(0, name.c_str());
    doc.AddGroupName(name.data(), name.size());
    if (!GroupNumber(group, number)) return kParseEofContents;

    // Equipment list: up to the group's ".05" page. The entry ends r + 1
    // bytes before the reader, which goes two bytes into that page.
    if (const int32_t rc = NewEntry(doc)) return rc;
    doc.entry(doc.currentEntry())->start = in.Tell();
    key = number + ".05";
    for (;;) {
      if (!in.ReadPageStart(line)) return kParseOk;
      if (Contains(line, key.c_str())) break;
    }
    in.Seek(in.Tell() - line.Length() + 1);
    doc.EndEntry(in, line.Length() + 1);
    doc.SetEntryTitle(1, "Equipment List");

    // Cost summary: from the ".06" page to the first page of the next group.
    if (const int32_t rc = NewEntry(doc)) return rc;
    key = number + ".06";
    for (;;) {
      if (!in.ReadPageStart(line)) return kParseOk;
      if (Contains(line, key.c_str())) break;
    }
    doc.entry(doc.currentEntry())->start = in.Tell() - (line.Length() + 1);
    const int64_t next = static_cast<int64_t>(AtoiSaturated(number.data(), number.size())) + 1;
    std::snprintf(marker, sizeof marker, " %" PRId64 " ", next);
    for (;;) {
      if (!in.ReadPageStart(line)) return kParseEofGroupReports;
      if (Contains(line, marker) || FindDigit(AfterFirst(line), AfterFirstSize(line)) < 0) break;
    }
    in.Seek(in.Tell() - (line.Length() + 1));
    doc.EndEntry(in, 0);
    doc.SetEntryTitle(1, "Report group cost summary");
  }
  return kParseOk;
}

}  // namespace tv::contents
