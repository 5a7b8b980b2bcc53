// The contents parser of project reports: reads a ".prp"/".ccp" report once
// and fills a SectionTable with its sections (front matter, report groups,
// appendices, input statistics, bar charts). Failures are result codes.
#pragma once

#include <cstdint>
#include <string>

#include "core/SectionTable.h"

namespace tv {

// Result codes of the parse (0 success). Every nonzero code ends the parse.
enum ParseResultCode : int32_t {
  kParseOk = 0,
  kParseBadName = 7,             // path contains neither ".prp" nor ".ccp"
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
};
using ParseResult = int32_t;

// The fixed description text of a result code ("" for 0 and unknown codes).
const char* ParseResultText(ParseResult code);

// Parses the report at `path` into `doc`. `doc.kind` and `doc.splitMode` must
// be set first (the kind picks the extension the contents reader reopens).
// On success the table holds the sections; on failure it is cleared. Creates
// the empty piece file "<base>.1p" beside the report (an existing file of that
// name is left untouched).
ParseResult ParseContents(SectionTable& doc, const char* path);

// The base name of a report path: cut before its first ".prp", or, when there
// is none, before its first ".ccp". Empty string when neither occurs.
std::string ReportBaseName(const char* path);

}  // namespace tv
