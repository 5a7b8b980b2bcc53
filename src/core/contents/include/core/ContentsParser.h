// The contents parser of project reports: reads a ".prp"/".ccp" report once
// and fills a SectionTable with its sections (front matter, report groups,
// appendices, input statistics, bar charts). Failures are result codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/SectionTable.h"

namespace tv {

class ReportFeed;

// Result codes of the parse (0 success). Every nonzero code ends the parse.
enum ParseResultCode : int32_t {
  kParseOk = 0,
  kParseBadName = 7,             // file name ends in neither ".prp" nor ".ccp"
  kParseNoFile = 8,              // report cannot be opened for reading
  kParseNoPieceFile = 9,         // piece file cannot be created
  kParseEofTitlePage = 10,
  kParseEofSchedule = 11,
  kParseEofContractReport = 12,
  kParseEofReportByContract = 13,
  kParseEofContractStructure = 14,
  kParseEofContents = 15,
  kParseBadContents = 16,
  kParseEof = 17,                // inside a contract report; turned into 12 or 13
  kParseEofFixedReports = 18,
  kParseBadGroupLine = 19,
  kParseEofGroupReports = 20,
  kParseEofAppendices = 21,
  kParseEofInputStats = 22,
  kParseNoContentsReader = 23,
  kParseTooManySections = kTableFull,  // 24: AddEntry found the table full
  kParseOutOfMemory = 25,        // memory for the table ran out
};
using ParseResult = int32_t;

// The fixed description text of a result code ("" for 0 and unknown codes).
const char* ParseResultText(ParseResult code);

// Parses the report at `path` into `doc`; `doc.splitMode` must be set first
// (split mode gives each section the range of the file the view shows). On success the table holds the
// sections; on failure it is cleared. Creates the empty piece file
// "<base>.1p" beside the report, never through a symlink; an existing file or
// symlink of that name is left untouched. Where the folder cannot be written
// the parse goes on without it and says why in `doc.pieceFileNote`.
ParseResult ParseContents(SectionTableBuilder& doc, const char* path);

// What a parse beside the view's load needs besides the path.
struct ParseHooks {
  // Read the report through this feed (shared with the view's loader)
  // instead of opening it; a cancelled feed ends the parse.
  std::shared_ptr<ReportFeed> feed;
  // Called on the parsing thread once the title page is cut, with the file
  // offset where the section after it starts (the title page's shown text
  // runs from 0 to there): split mode can show it before the parse ends.
  std::function<void(int64_t nextStart)> titlePageCut;
};
ParseResult ParseContents(SectionTableBuilder& doc, const char* path, const ParseHooks& hooks);

// The base name of a report path: the path without its ".prp" or ".ccp"
// extension (DocKindFromName's rule). Empty for any other name.
std::string ReportBaseName(const char* path);

}  // namespace tv
