// Internal to the contents parser: the passes and the helpers they share.
// Each pass takes the parse context and returns a ParseResult.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ContentsParser.h"
#include "core/ReportFeed.h"
#include "core/ReportReader.h"
#include "core/SectionTable.h"
#include "core/TextUtil.h"

namespace tv::contents {

struct ParseContext {
  SectionTableBuilder& doc;
  ReportReader& main;
  std::string base;  // the report path cut before ".prp" / ".ccp" in its file name
  std::string path;  // the report's own path, which the contents reader reopens
  // The read shared with the view's loader; the contents reader reads through
  // it too instead of opening the file again. Null: both open the path.
  std::shared_ptr<ReportFeed> feed;
  const ParseHooks* hooks = nullptr;
};

// Structural headings: one blank between letters, four between words.
inline constexpr char kContractHeading[] = "C O N T R A C T    S T R U C T U R E";
inline constexpr char kContentsHeading[] = "T A B L E    O F    C O N T E N T S";
inline constexpr char kGroupHeading[] = "EQUIPMENT AND BULK MAT'L BY REPORT GROUP";
inline constexpr char kAreaHeading[] = "EQUIPMENT AND BULK MAT'L BY AREA";

// Line tests. Every test looks at the delivered characters of the line; the
// LF is never part of a searched text.
inline bool Contains(const ReportLine& l, const char* text) {
  return ContainsText(l.text, static_cast<std::size_t>(l.size), text);
}
inline bool HasDigit(const ReportLine& l) { return FindDigit(l.text, static_cast<std::size_t>(l.size)) >= 0; }
inline bool HasTextChar(const ReportLine& l) {
  return FindTextChar(l.text, static_cast<std::size_t>(l.size)) >= 0;
}
// The characters after a page-start line's form feed (the whole line otherwise
// starts one character in, as the passes only ask this of page-start lines).
inline const char* AfterFirst(const ReportLine& l) { return l.size > 0 ? l.text + 1 : l.text; }
inline std::size_t AfterFirstSize(const ReportLine& l) {
  return l.size > 0 ? static_cast<std::size_t>(l.size - 1) : 0;
}
// Index of the first digit at column `from` or later, or -1.
inline int32_t DigitFrom(const ReportLine& l, int32_t from) {
  if (l.size <= from) return -1;
  const auto i = FindDigit(l.text + from, static_cast<std::size_t>(l.size - from));
  return i < 0 ? -1 : static_cast<int32_t>(i) + from;
}

// Creates an entry and makes it the current one; a nonzero result is the
// table's code (full).
int32_t NewEntry(SectionTableBuilder& doc);

// The contents reader: a second reader of the report itself, moved to the
// start of the contents section.
bool OpenContentsReader(ParseContext& ctx, ReportReader& reader);

ParseResult ParseTitlePage(ParseContext& ctx);
ParseResult ParseContentsPages(ParseContext& ctx);
ParseResult ParseFixedReports(ParseContext& ctx);
ParseResult ParseContractReports(ParseContext& ctx);
ParseResult ParseReportGroups(ParseContext& ctx);
ParseResult ParseAppendices(ParseContext& ctx);

}  // namespace tv::contents
