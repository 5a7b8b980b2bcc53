// The appendices (each recognised by its heading and followed by the letter
// its page-start lines carry), the input statistics and the bar charts. While
// the report is organised by report group, the design data sheets and the
// detailed bulk listing get one child section per group.
#include <cstring>
#include <string>

#include "ContentsPasses.h"

namespace tv::contents {

namespace {

// A known appendix heading and the titles its section takes with and without organisation by
// report group.
struct AppendixRow {
  const char* heading;
  const char* byGroupTitle;
  const char* plainTitle;
};

// Order matters: FindRow returns the first match, so the three bulk summary rows, which share a
// heading, always resolve to row 2 and AppendixTitle moves on to 3 or 4; ParseAppendices sends
// rows 0 and 1 to the grouped reading.
constexpr AppendixRow kAppendices[] = {
    {"DESIGN  DATA  SHEETS", "Design data sheets by Report Group", "Design data sheets"},
    {"DETAILED BULK MATERIAL AND FIELD MANPOWER LISTING", "Detailed bulks by Report Group",
     "Detailed bulks"},
    {"BULK MATERIAL AND FIELD MANPOWER SUMMARY", "Bulk summary, groups", "Bulk summary, groups"},
    {"BULK MATERIAL AND FIELD MANPOWER SUMMARY", "Bulk summary, contract", "Bulk summary, contract"},
    {"BULK MATERIAL AND FIELD MANPOWER SUMMARY", "Bulk summary, total", "Bulk summary, total"},
    {"DIRECT MATERIAL AND MANPOWER SUMMARY BY MAJOR ACCOUNT", "Major account summary",
     "Major account summary"},
    {"UNITS OF MEASURE DATA SHEET", "Units of measure data", "Units of measure data"},
};
constexpr int kRowCount = static_cast<int>(sizeof kAppendices / sizeof kAppendices[0]);

// Exact comparison with the heading cut from the line; -1 makes the heading itself the title.
int FindRow(const std::string& heading) {
  for (int row = 0; row < kRowCount; ++row)
    if (heading == kAppendices[row].heading) return row;
  return -1;
}

// sectionStart is where the next section begins; byteSum counts bytes read since a reference point
// and is handed to EndEntry; letter is the appendix letter the page-start marks must carry.
struct AppendixState {
  int64_t sectionStart = 0;
  int64_t byteSum = 0;
  bool done = false;
  // Advanced after each appendix, and overwritten when an "APPENDIX" line names a letter.
  unsigned char letter = 'A';
};

// The title of an appendix; tells the three bulk summaries apart.
std::string AppendixTitle(SectionTableBuilder& doc, const std::string& heading, const std::string& side) {
  int row = FindRow(heading);
  if (row < 0) return heading;
  // The bulk summaries come in sequence, tracked by bulkSummaryCount: groups (0 to 1), then
  // contract (1 to 2, only with contractStructure 1) or total when the side line says TOTAL
  // PROJECT, then total (2 back to 0). With neither, the second one stays "groups".
  if (row == 2) {
    if (doc.bulkSummaryCount == 0) {
      doc.bulkSummaryCount = 1;
    } else if (doc.bulkSummaryCount == 1) {
      if (side.find("TOTAL PROJECT") != std::string::npos) {
        row = 4;
      } else if (doc.contractStructure == 1) {
        row = 3;
        doc.bulkSummaryCount = 2;
      }
    } else if (doc.bulkSummaryCount == 2) {
      row = 4;
      doc.bulkSummaryCount = 0;
    }
  }
  return doc.byReportGroup == 1 ? kAppendices[row].byGroupTitle : kAppendices[row].plainTitle;
}

// The last titled row gets its plain title when it holds a by-report-group one.
void ReplaceGroupTitle(SectionTableBuilder& doc) {
  // Used when grouping turns off mid-appendix, so that a row holding a by-group title reads
  // plainly.
  const int32_t last = doc.titledCount() - 1;
  for (const AppendixRow& row : kAppendices)
    if (std::strcmp(doc.EntryTitle(last), row.byGroupTitle) == 0) {
      doc.SetTitleRow(last, row.plainTitle);
      return;
    }
}

// The appendix ended on the page of `pageLine`: count that line and up to
// three more into the byte sum and decide whether another appendix follows.
ParseResult EndReading(ReportReader& in, const ReportLine& pageLine, AppendixState& st) {
  // Restarts the sum with the page line and its newline; once done is set, ParseAppendices starts
  // the input statistics back at this line.
  st.byteSum = pageLine.Length() + 1;
  // Any text in what AfterFirst gives of the page line means the appendices are over.
  if (FindTextChar(AfterFirst(pageLine), AfterFirstSize(pageLine)) >= 0) st.done = true;
  ReportLine line;
  for (int i = 0; i < 3; ++i) {
    if (!in.ReadLine(line)) {
      // End of file right after the page line ends normally; end of file after one or two further
      // lines is an error.
      if (i == 0) break;
      return kParseEofAppendices;
    }
    st.byteSum += line.Length() + 1;
    if (HasTextChar(line)) {
      st.done = true;
      break;
    }
  }
  return kParseOk;
}

// Marks are matched only in the text AfterFirst gives of the page-start line.
bool PageHasMark(const ReportLine& l, const std::string& mark) {
  return ContainsText(AfterFirst(l), AfterFirstSize(l), mark.c_str());
}

ParseResult PlainAppendix(ParseContext& ctx, const std::string& heading, AppendixState& st) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  ReportLine line;
  // The second of the two lines is kept as the side line that tells the bulk summaries apart.
  if (!in.ReadLine(line) || !in.ReadLine(line)) return kParseEofAppendices;
  const std::string side(line.text, static_cast<std::size_t>(line.size));
  // The first page is taken whole: its page-start mark is looked for after it.
  in.Seek(in.Tell() + 520);
  if (const int32_t rc = NewEntry(doc)) return rc;
  doc.entry(doc.currentEntry())->start = st.sectionStart;
  doc.SetEntryTitle(0, AppendixTitle(doc, heading, side).c_str());
  // Built before the letter advances: letter 'C' gives "C -" here, and the next appendix expects
  // 'D'.
  const std::string mark = std::string(1, static_cast<char>(st.letter)) + " -";
  ++st.letter;
  // Pages carrying the mark belong to this appendix; the first page without it is where it ended.
  for (;;) {
    if (!in.ReadPageStart(line)) return kParseEofAppendices;
    if (!PageHasMark(line, mark)) break;
  }
  if (const ParseResult rc = EndReading(in, line, st)) return rc;
  doc.EndEntry(in, st.byteSum);
  st.sectionStart = in.Tell();
  return kParseOk;
}

// Splits the appendix into one child per report group, read from the number after the first '.' of
// each page-start line; the parent entry carries the title and the children sit at level 1.
ParseResult GroupedAppendix(ParseContext& ctx, const std::string& heading, AppendixState& st) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  const std::string title = AppendixTitle(doc, heading, std::string());
  // Page-start lines must carry the spaced form; body lines may carry either.
  const std::string mark1 = std::string(1, static_cast<char>(st.letter)) + "-";
  const std::string mark2 = std::string(1, static_cast<char>(st.letter)) + " -";
  ++st.letter;
  int32_t previous = -1;
  ReportLine line;
  for (;;) {
    if (!in.ReadLine(line)) return kParseEofAppendices;
    if (line.IsPageStart()) {
      if (!PageHasMark(line, mark2)) {
        if (const ParseResult rc = EndReading(in, line, st)) return rc;
        break;
      }
      // Counts page-start bytes since the last blank or marked body line, to place a new group's
      // start.
      st.byteSum += line.Length();
      const char* after = AfterFirst(line);
      const std::size_t afterSize = AfterFirstSize(line);
      const void* dot = std::memchr(after, '.', afterSize);
      if (dot != nullptr) {
        const char* number = static_cast<const char*>(dot) + 1;
        const int32_t g = AtoiSaturated(number, afterSize - static_cast<std::size_t>(number - after));
        // Further pages of the same group extend the open child.
        if (g == previous) continue;
        // First group: open the titled parent, then its first child at the last recorded section
        // start.
        if (previous == -1) {
          previous = g;
          if (const int32_t rc = NewEntry(doc)) return rc;
          doc.SetEntryTitle(0, title.c_str());
          if (const int32_t rc = NewEntry(doc)) return rc;
          SectionEntry* part = doc.entry(doc.currentEntry());
          part->start = st.sectionStart;
          part->level = 1;
        } else {
          // A new group closes the previous child and names it; groupName takes the group number
          // less one.
          doc.EndEntry(in, st.byteSum);
          doc.SetEntryTitle(1, doc.groupName(previous - 1).c_str());
          previous = g;
          if (const int32_t rc = NewEntry(doc)) return rc;
          // The new child starts back by the page-start bytes counted since the last blank or
          // marked line.
          doc.entry(doc.currentEntry())->start = in.Tell() - st.byteSum + 1;
        }
      } else if (doc.byReportGroup == 1) {
        // Pages without a group number: the report is not split by group.
        doc.byReportGroup = 0;
        if (const int32_t rc = NewEntry(doc)) return rc;
        doc.SetEntryTitle(0, title.c_str());
        ReplaceGroupTitle(doc);
        doc.entry(doc.currentEntry())->start = st.sectionStart;
      }
      continue;
    }
    // Blank lines and marked lines move the section start to just after them and clear the byte
    // count.
    const bool emptyLine = line.size == 0 && line.lf;
    if (emptyLine || (line.size > 1 && (ContainsText(line.text + 1, static_cast<std::size_t>(line.size - 1),
                                                     mark1.c_str()) ||
                                        ContainsText(line.text + 1, static_cast<std::size_t>(line.size - 1),
                                                     mark2.c_str())))) {
      st.sectionStart = in.Tell();
      st.byteSum = 0;
    }
  }
  doc.EndEntry(in, st.byteSum);
  // The last child is named only if grouping stayed on and a group was seen; previous > 0 keeps
  // the groupName index non-negative.
  if (doc.byReportGroup == 1 && previous > 0)
    doc.SetEntryTitle(1, doc.groupName(previous - 1).c_str());
  st.sectionStart = in.Tell();
  return kParseOk;
}

// Input statistics end at the line with " *** " followed (five characters on)
// by " ***"; the section ends as many bytes before that line's end as lines
// were read for it.
bool IsInputEnd(const ReportLine& l) {
  // E.g. " *** " found at column 10: the closing " ***" is looked for from column 15 on, so the
  // two markers cannot overlap.
  const auto open = FindText(l.text, static_cast<std::size_t>(l.size), " *** ");
  if (open < 0) return false;
  const auto from = static_cast<std::size_t>(open) + 5;
  return ContainsText(l.text + from, static_cast<std::size_t>(l.size) - from, " ***");
}

}  // namespace

ParseResult ParseAppendices(ParseContext& ctx) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  ReportLine line;
  for (int i = 0; i < 3; ++i)
    if (!in.ReadLine(line)) return kParseEofAppendices;

  // Restarts the bulk summary sequence for this report.
  doc.bulkSummaryCount = 0;
  AppendixState st;
  st.sectionStart = in.Tell();
  // Each pass finds the next heading: it skips lines without text, takes a letter from an
  // "APPENDIX" line, then reads the heading two lines on.
  while (!st.done) {
    do {
      if (!in.ReadLine(line)) return kParseEofAppendices;
    } while (!HasTextChar(line));
    const auto word = FindText(line.text, static_cast<std::size_t>(line.size), "APPENDIX");
    if (word >= 0) {
      const auto from = static_cast<std::size_t>(word) + 8;
      const auto letter = FindTextChar(line.text + from, static_cast<std::size_t>(line.size) - from);
      if (letter >= 0) st.letter = static_cast<unsigned char>(line.text[from + static_cast<std::size_t>(letter)]);
    }
    if (!in.ReadLine(line) || !in.ReadLine(line)) return kParseEofAppendices;
    const auto first = FindTextChar(line.text, static_cast<std::size_t>(line.size));
    // A heading line with no text is skipped and the search starts again.
    if (first < 0) continue;
    const char* text = line.text + first;
    const auto rest = static_cast<std::size_t>(line.size - first);
    // Headings have double spaces inside ("DESIGN  DATA  SHEETS"), so only a run of three ends
    // one.
    const auto gap = FindText(text, rest, "   ");
    const std::string heading(text, gap < 0 ? rest : static_cast<std::size_t>(gap));
    const int row = FindRow(heading);
    // Only design data sheets and detailed bulks are split by group, and only while the report is
    // organised by report group.
    const ParseResult rc = ((row == 0 || row == 1) && doc.byReportGroup == 1)
                               ? GroupedAppendix(ctx, heading, st)
                               : PlainAppendix(ctx, heading, st);
    if (rc != kParseOk) return rc;
  }

  if (const int32_t rc = NewEntry(doc)) return rc;
  // The section starts back at the page line EndReading counted from.
  doc.entry(doc.currentEntry())->start = in.Tell() - st.byteSum;
  int64_t count = 0;
  do {
    if (!in.ReadLine(line)) return kParseEofInputStats;
    ++count;
  } while (!IsInputEnd(line));
  doc.EndEntry(in, count);
  doc.SetEntryTitle(0, "Input stats");

  // Without a further page start the report has no bar charts, which is not an error.
  if (!in.ReadPageStart(line)) return kParseOk;
  if (const int32_t rc = NewEntry(doc)) return rc;
  doc.entry(doc.currentEntry())->start = in.Tell();
  count = 0;
  while (in.ReadLine(line)) ++count;
  doc.EndEntry(in, count);
  doc.SetEntryTitle(0, "Barcharts");
  return kParseOk;
}

}  // namespace tv::contents
