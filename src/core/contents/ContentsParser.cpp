// The contents parser's driver, the title-page pass, the contents pages and
// the nine fixed summary reports of front matter without a contract structure.
#include "core/ContentsParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "ContentsPasses.h"
#include "core/ReportFeed.h"

namespace tv {

namespace contents {

namespace {

struct FixedReport {
  const char* title;
  const char* endKey;  // text on the page-start line of the report that follows
};

constexpr FixedReport kFixedReports[] = {
    {"Master summary", "1.01"},
    {"Project data sheet", "1.05"},
    {"COA summary", " 2"},
    {"Summary of report groups", " 7"},
    {"Field manpower", " 8"},
    {"Schedule + cashflow", " 9"},
    {"Engineering", " 10"},
    {"Construction overhead", "10.01"},
    {"Equipment rental", " 11"},
};

// Creates the piece file empty beside the report. Nothing is created or
// touched through a symlink, and an existing entry of that name (a file or a
// symlink, dangling or not) counts as present and is left as it is. Where the
// folder cannot be written, the report is still opened: the piece file is a
// courtesy to the suite, not something the parse needs; `note` says why.
bool CreatePieceFile(const std::string& base, std::string& note) {
  const std::string name = base + ".1p";
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  const int err = errno;
  if (err == EEXIST) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
  }
  if (err == EROFS || err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT) {
    note = "Piece file " + name + " not created: " + std::strerror(err) + "; the report is opened without it.";
    return true;
  }
  return false;
}

}  // namespace

int32_t NewEntry(SectionTableBuilder& doc) {
  const int32_t rc = doc.AddEntry();
  if (rc == 0) doc.set_currentEntry(doc.entryCount() - 1);
  return rc;
}

bool OpenContentsReader(ParseContext& ctx, ReportReader& reader) {
  SectionTableBuilder& doc = ctx.doc;
  if (!(ctx.feed ? reader.Open(ctx.feed, false) : reader.Open(ctx.path.c_str()))) return false;
  const SectionEntry* contents = doc.entry(doc.contractStructure == 1 ? 2 : 1);
  reader.Seek(contents ? contents->start : 0);
  return true;
}

ParseResult ParseTitlePage(ParseContext& ctx) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  doc.set_entryCount(0);
  if (const int32_t rc = NewEntry(doc)) return rc;
  doc.entry(0)->start = in.Tell();
  int64_t pageStart = 0;
  int64_t length = 0;
  ReportLine line;
  for (;;) {
    if (!in.ReadLine(line)) return kParseEofTitlePage;
    length = line.Length() + 1;
    if (line.IsPageStart()) pageStart = in.Tell();
    if (Contains(line, kContractHeading)) {
      doc.contractStructure = 1;
      break;
    }
    if (Contains(line, kContentsHeading)) {
      doc.contractStructure = 0;
      break;
    }
  }
  in.Seek(pageStart);
  doc.SetEntryTitle(0, "Title page");
  doc.EndEntry(in, length);
  if (ctx.hooks && ctx.hooks->titlePageCut) ctx.hooks->titlePageCut(in.Tell());
  return doc.contractStructure == 1 ? ParseContractReports(ctx) : ParseFixedReports(ctx);
}

ParseResult ParseContentsPages(ParseContext& ctx) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  if (!CreatePieceFile(ctx.base, doc.pieceFileNote)) return kParseNoPieceFile;
  if (const int32_t rc = NewEntry(doc)) return rc;
  doc.entry(doc.currentEntry())->start = in.Tell();
  ReportLine line;
  for (;;) {
    if (!in.ReadPageStart(line)) return kParseEofContents;
    if (Contains(line, "1")) break;
  }
  doc.EndEntry(in, line.Length() + 1);
  doc.SetEntryTitle(0, "Contents");
  return kParseOk;
}

ParseResult ParseFixedReports(ParseContext& ctx) {
  SectionTableBuilder& doc = ctx.doc;
  ReportReader& in = ctx.main;
  if (const ParseResult rc = ParseContentsPages(ctx)) return rc;
  ReportLine line;
  for (const FixedReport& report : kFixedReports) {
    if (const int32_t rc = NewEntry(doc)) return rc;
    doc.entry(doc.currentEntry())->start = in.Tell();
    for (;;) {
      if (!in.ReadPageStart(line)) return kParseEofFixedReports;
      if (Contains(line, report.endKey) || !HasDigit(line)) break;
    }
    doc.EndEntry(in, line.Length() + 1);
    doc.SetEntryTitle(0, report.title);
  }
  return kParseOk;
}

}  // namespace contents

const char* ParseResultText(ParseResult code) {
  switch (code) {
    case kParseBadName: return "Can not split up project file!\nBad file name.";
    case kParseNoFile: return "Project file does not exist!!";
    case kParseNoPieceFile:
      return "Can not split up project! Unable to create new files. See your system administrator "
             "for help";
    case kParseEofTitlePage: return "Can not split up project! Unexpected end of file in the title page.";
    case kParseEofSchedule:
      return "Can not split up project! Unexpected end of file in the project schedule.";
    case kParseEofContractReport:
      return "Can not split up project! Unexpected end of file in a contractor report.";
    case kParseEofReportByContract:
      return "Can not split up project! Unexpected end of file in a Equipment and bulk mat'l by area "
             "report.";
    case kParseEofContractStructure:
      return "Can not split up project! Unexpected end of file in the Contract structure.";
    case kParseEofContents:
      return "Can not split up project! Unexpected end of file in the Table of contents.";
    case kParseBadContents: return "Can not split up project! Error in  Table of contents.";
    case kParseEof: return "Can not split up project! Unexpected end of file.";
    case kParseEofFixedReports:
      return "Can not split up project! Unexpected end of file in the fixed reports.";
    case kParseBadGroupLine:
      return "Can not split up project! Error found while processing Equipment and bulk mat'l by area "
             "reports.";
    case kParseEofGroupReports:
      return "Can not split up project! Unexpected end of file in the Equipment and bulk mat'l by "
             "area reports.";
    case kParseEofAppendices: return "Can not split up project! Unexpected end of file in the Appendices.";
    case kParseEofInputStats: return "Can not split up project! Unexpected end of file in Input stats.";
    case kParseNoContentsReader: return "Unable to open the Table of Contents.";
    case kParseTooManySections:
      return "Can not split up project! Too many sections in the report.";
    case kParseOutOfMemory: return "Can not split up project! Not enough memory.";
    default: return "";
  }
}

std::string ReportBaseName(const char* path) {
  if (path == nullptr || !IsProjectKind(DocKindFromName(path))) return {};
  return std::string(path, std::strlen(path) - 4);
}

ParseResult ParseContents(SectionTableBuilder& doc, const char* path) { return ParseContents(doc, path, ParseHooks{}); }

ParseResult ParseContents(SectionTableBuilder& doc, const char* path, const ParseHooks& hooks) {
  if (ReportBaseName(path).empty()) return kParseBadName;
  // A parse starts from an empty table, also when a table is parsed twice.
  doc.ClearEntries();
  doc.set_entryCount(0);
  doc.set_currentEntry(0);
  doc.set_titledCount(0);
  for (int32_t i = 0; i < SectionTable::kMaxEntries; ++i) doc.SetTitleRow(i, "");
  doc.info.sectionCount = 0;
  doc.ClearGroupNames();
  doc.contractStructure = 0;
  doc.byReportGroup = 1;
  doc.bulkSummaryCount = 0;
  doc.pieceFileNote.clear();
  doc.openError = FileError();

  ReportReader main;
  if (!(hooks.feed ? main.Open(hooks.feed, true) : main.Open(path, &doc.openError))) return kParseNoFile;
  contents::ParseContext ctx{doc, main, ReportBaseName(path), path, hooks.feed, &hooks};
  ParseResult rc = kParseOk;
  // Memory that cannot be had is a failed parse like any other, never the
  // end of the program.
  try {
    rc = contents::ParseTitlePage(ctx);
    if (rc == kParseOk) rc = contents::ParseReportGroups(ctx);
    if (rc == kParseOk) rc = contents::ParseAppendices(ctx);
    // Split mode: each section a range of the file, shown as any report is.
    if (rc == kParseOk && doc.splitMode) doc.KeepShownRanges(main);
  } catch (const std::bad_alloc&) {
    rc = kParseOutOfMemory;
  }
  main.Close();
  // A cancelled read ends the parse at a false end of file: never a success.
  if (rc == kParseOk && hooks.feed && hooks.feed->Cancelled()) rc = kParseNoFile;
  if (hooks.feed) hooks.feed->EndReading();
  if (rc != kParseOk) doc.ClearEntries();
  return rc;
}

}  // namespace tv
