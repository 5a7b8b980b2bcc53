// Front matter with a contract structure: the contract structure, the
// contents, the project schedule and one section per report that the table of
// contents lists up to the equipment heading. Titles come from the report's
// own table of contents, read by a second reader while the main one walks on.
#include <algorithm>
#include <cstring>

#include "ContentsPasses.h"

namespace tv::contents {

namespace {

constexpr int32_t kReportLineChars = 44;
constexpr int32_t kNextPageChars = 9;
constexpr int32_t kPageColumn = 59;

// A listed report's name and the page at which the next one begins.
struct ContentsState {
  char reportLine[64] = {};
  char nextPage[kNextPageChars + 1] = {};
};

void TakeFrom(char* out, const ReportLine& l, int32_t from, int32_t maxChars) {
  int32_t n = 0;
  for (int32_t i = from; i < l.Length() && n < maxChars; ++i) out[n++] = l.At(i);
  out[n] = '\0';
}

ParseResult ParseContractStructure(ParseContext& ctx) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  if (const int32_t rc = NewEntry(doc)) return rc;
  int64_t pageStart = in.Tell();
  doc.entry(doc.currentEntry())->start = pageStart;
  ReportLine line;
  int64_t length = 0;
  for (;;) {
    if (!in.ReadLine(line)) return kParseEofContractStructure;
    length = line.Length() + 1;
    if (line.IsPageStart()) pageStart = in.Tell();
    if (Contains(line, kContentsHeading)) break;
  }
  in.Seek(pageStart - length);
  doc.EndEntry(in, length);
  doc.SetEntryTitle(0, "Contract structure");
  return kParseOk;
}

enum class EntryMode { kFirst, kNext };

ParseResult NextContentsEntry(ReportReader& toc, EntryMode mode, ContentsState& state) {
  ReportLine line;
  if (mode == EntryMode::kFirst) {
    do {
      if (!toc.ReadLine(line)) return kParseEofContents;
    } while (!Contains(line, "PAGE"));
  }
  bool pageBreak = false;
  if (!toc.ReadLine(line)) return kParseEofContents;
  pageBreak = line.IsPageStart();
  if (!pageBreak) {
    if (!toc.ReadLine(line)) return kParseEofContents;
    pageBreak = line.IsPageStart();
    if (!pageBreak) {
      const auto letter = FindLetter(line.text, static_cast<std::size_t>(line.size));
      if (letter < 0) return kParseBadContents;
      TakeFrom(state.reportLine, line, static_cast<int32_t>(letter), kReportLineChars);
      return kParseOk;
    }
  }
  for (int i = 0; i < 9; ++i) {
    if (!toc.ReadLine(line)) return kParseEofContents;
    if (Contains(line, "CONTRACT") || Contains(line, "SUMMARIES") || Contains(line, "EQUIPMENT")) {
      const auto letter = FindLetter(line.text, static_cast<std::size_t>(line.size));
      TakeFrom(state.reportLine, line, static_cast<int32_t>(std::max<std::ptrdiff_t>(letter, 0)),
               kReportLineChars);
      return kParseOk;
    }
  }
  return kParseBadContents;
}

// Looks ahead in the table of contents for the page number of the report
// after the current one; the reader goes back to where it was.
void PeekNextPage(ReportReader& toc, ContentsState& state) {
  const int64_t mark = toc.Tell();
  ReportLine line;
  for (;;) {
    if (!toc.ReadLine(line)) break;
    if (line.IsPageStart()) {
      bool ended = false;
      for (int i = 0; i < 8 && !ended; ++i) ended = !toc.ReadLine(line);
      if (ended) break;
    }
    if (!toc.ReadLine(line)) break;
    const int32_t digit = DigitFrom(line, kPageColumn);
    if (digit >= 0) {
      const int32_t n = std::min(line.size - digit, kNextPageChars);
      std::memcpy(state.nextPage, line.text + digit, static_cast<std::size_t>(n));
      state.nextPage[n] = '\0';
      break;
    }
  }
  toc.Seek(mark);
}

// 1: the section ends on this page, 0: it does not, -1: the file ended.
// `lastLength` becomes the read length of the last line read here.
int IsSectionEndPage(const ReportLine& pageLine, ReportReader& in, const ContentsState& state,
                     int32_t& lastLength) {
  if (state.nextPage[0] != '\0' && DigitFrom(pageLine, kPageColumn) >= 0)
    return Contains(pageLine, state.nextPage) ? 1 : 0;
  ReportLine line;
  for (int i = 0; i < 4; ++i) {
    if (!in.ReadLine(line)) return -1;
    lastLength = line.Length();
    if (HasTextChar(line)) return 0;
  }
  return 1;
}

ParseResult ParseContractReport(ParseContext& ctx, const char* title, const ContentsState& state) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  if (const int32_t rc = NewEntry(doc)) return rc;
  doc.entry(doc.currentEntry())->start = in.Tell();
  ReportLine line;
  int64_t back = 0;
  int32_t lastLength = 0;
  for (;;) {
    if (!in.ReadLine(line)) return kParseEof;
    // r + 2, not r + 1: these offsets are what existing section tables of
    // contract reports hold, and tools around the viewer compare against them.
    back = line.Length() + 2;
    lastLength = line.Length();
    if (!line.IsPageStart()) continue;
    const int end = IsSectionEndPage(line, in, state, lastLength);
    if (end < 0) return kParseEof;
    if (end == 1) break;
  }
  in.Seek(in.Tell() - lastLength + 1);
  doc.EndEntry(in, back);
  doc.SetEntryTitle(0, title);
  return kParseOk;
}

}  // namespace

ParseResult ParseContractReports(ParseContext& ctx) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  if (const ParseResult rc = ParseContractStructure(ctx)) return rc;
  if (const ParseResult rc = ParseContentsPages(ctx)) return rc;
  ReportReader toc;
  if (!OpenContentsReader(ctx, toc)) return kParseNoContentsReader;

  ContentsState state;
  ParseResult rc = NextContentsEntry(toc, EntryMode::kFirst, state);
  if (rc != kParseOk) return rc;
  StripTrailingBlanks(state.reportLine);

  // The project schedule ends at the next page-start line with a digit; the
  // next report starts on that line.
  if ((rc = NewEntry(doc)) != 0) return rc;
  doc.entry(doc.currentEntry())->start = in.Tell();
  ReportLine line;
  for (;;) {
    if (!in.ReadPageStart(line)) return kParseEofSchedule;
    if (HasDigit(line)) break;
  }
  const int64_t length = line.Length() + 1;
  doc.EndEntry(in, length);
  doc.SetEntryTitle(0, state.reportLine);
  in.Seek(in.Tell() - length);

  for (;;) {
    if ((rc = NextContentsEntry(toc, EntryMode::kNext, state)) != 0) return rc;
    StripTrailingBlanks(state.reportLine);
    PeekNextPage(toc, state);
    if (std::strstr(state.reportLine, "REPORTS BY CONTRACT")) break;
    rc = ParseContractReport(ctx, state.reportLine, state);
    if (rc == kParseEof) return kParseEofContractReport;
    if (rc != kParseOk) return rc;
  }

  state.nextPage[0] = '\0';
  for (;;) {
    if ((rc = NextContentsEntry(toc, EntryMode::kNext, state)) != 0) return rc;
    StripTrailingBlanks(state.reportLine);
    if (std::strstr(state.reportLine, kGroupHeading) || std::strstr(state.reportLine, kAreaHeading))
      return kParseOk;
    rc = ParseContractReport(ctx, state.reportLine, state);
    if (rc == kParseEof) return kParseEofReportByContract;
    if (rc != kParseOk) return rc;
  }
}

}  // namespace tv::contents
