// The two worked examples of project reports, line by line: one without and
// one with a contract structure, with the section tables they must give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace tvtest {

// One row of a section table as the parser must give it: the display title, the nesting level (1
// for the rows listed under a group row, 0 otherwise) and byte offsets into the CR LF file. For
// example, the title page's end of 65 is where the contents heading line begins. A group row such
// as PIPING GROUP carries 0 for both offsets.
struct ExpectedEntry {
  const char* title;
  int32_t level;
  int64_t start;
  int64_t end;
};

// Pads the label with dots to exactly 70 characters, which makes 72 bytes once JoinLines adds CR
// LF; for i from 0 to 7 the label is 13 characters, so 57 dots follow.
inline std::string DataLine(int i) {
  std::string s = "  DATA LINE " + std::to_string(i);
  s.append(70 - s.size(), '.');
  return s;
}

// A report without a contract structure (1407 bytes).
inline std::vector<std::string> PlainExampleLines() {
  // Lines are given without their ends; JoinLines adds CR LF to each, giving the 1407 bytes the
  // test checks. A line opening with a form feed starts a page, and AtColumn puts the contents
  // page number 11 at column 60.
  std::vector<std::string> l = {
      "REPORT SYSTEM",
      "   LICENSED FOR USE BY:",
      "      ACME PLANT DESIGN",
      "\fT A B L E    O F    C O N T E N T S",
      "",
      "  EQUIPMENT AND BULK MAT'L BY REPORT GROUP",
      "",
      AtColumn("  PIPING GROUP", 60, "11"),
      "  END OF CONTENTS 1",
      "\fMASTER SUMMARY   1",
      "  TOTAL",
      "\fPROJECT DATA SHEET   1.01",
      "  DATA",
      "\fCOA SUMMARY   1.05",
      "  COA",
      "\fREPORT GROUPS   2",
      "  GROUPS",
      "\fFIELD MANPOWER   7",
      "  HOURS",
      "\fSCHEDULE   8",
      "  WEEKS",
      "\fENGINEERING   9",
      "  DESIGN",
      "\fCONSTRUCTION OVERHEAD   10",
      "  OVERHEAD",
      "\fEQUIPMENT RENTAL   10.01",
      "  CRANES",
      "\fPIPING GROUP   11",
      "  PUMPS",
      "  COMPRESSORS",
      "  EXCHANGERS",
      "\fPIPING GROUP   11.05",
      "  VALVES",
      "\fPIPING GROUP   11.06",
      "  COSTS",
      "\fAPPENDICES",
      "",
      "",
      "APPENDIX A",
      "",
      "UNITS OF MEASURE DATA SHEET",
      "",
      "  UNIT   FACTOR",
  };
  for (int i = 0; i < 8; ++i) l.push_back(DataLine(i));
  for (const char* s : {"\fA - 2", "  MORE UNITS", "\fINPUT STATISTICS", "  ITEMS READ 40",
                        " *** END OF INPUT *** ", "\fBAR CHARTS", "  ====", "  =="})
    l.push_back(s);
  return l;
}

// Built once and returned by reference: 17 rows in file order, with the two level-1 rows right
// after the PIPING GROUP row. That same PIPING GROUP is the one group name the parse must report.
inline const std::vector<ExpectedEntry>& PlainExampleTable() {
  static const std::vector<ExpectedEntry> t = {
      {"Title page", 0, 0, 65},
      {"Contents", 0, 103, 236},
      {"Master summary", 0, 257, 266},
      {"Project data sheet", 0, 294, 302},
      {"COA summary", 0, 323, 330},
      {"Summary of report groups", 0, 350, 360},
      {"Field manpower", 0, 381, 390},
      {"Schedule + cashflow", 0, 405, 414},
      {"Engineering", 0, 432, 442},
      {"Construction overhead", 0, 471, 483},
      {"Equipment rental", 0, 510, 520},
      {"PIPING GROUP", 0, 0, 0},
      {"Equipment List", 1, 540, 557},
      {"Report group cost summary", 1, 611, 643},
      {"Units of measure data", 0, 660, 1320},
      {"Input stats", 0, 1320, 1379},
      {"Barcharts", 0, 1393, 1405},
  };
  return t;
}

// A report with a contract structure (1906 bytes).
inline std::vector<std::string> ContractExampleLines() {
  std::vector<std::string> l = {
      "PROJECT REPORT",
      "LICENSED FOR USE BY:",
      "ACME PLANT DESIGN",
      "\fC O N T R A C T    S T R U C T U R E",
      "  CONTRACT 1  GENERAL WORKS",
      "     AREA 100  SITE PREPARATION AND CIVIL WORK",
      "     AREA 200  PROCESS UNITS AND PIPING SYSTEMS",
      "\fT A B L E    O F    C O N T E N T S",
      AtColumn("  REPORT", 56, "PAGE"),
      "",
      AtColumn("  PROJECT SCHEDULE", 60, "1"),
      "",
      AtColumn("  CONTRACT 1 - GENERAL WORKS", 60, "2"),
      "",
      AtColumn("  REPORTS BY CONTRACT", 60, "3"),
      "",
      AtColumn("  CONTRACT 1 EQUIPMENT", 60, "3"),
      "",
      AtColumn("  EQUIPMENT AND BULK MAT'L BY AREA", 60, "4"),
      "  END 1",
      AtColumn("\fPROJECT SCHEDULE", 56, "PAGE 1"),
      "  WEEK 1 TO 20",
      "  ENGINEERING ACTIVITIES AND PROCUREMENT",
      "  CONSTRUCTION ACTIVITIES AND START-UP",
      AtColumn("\fCONTRACT 1 - GENERAL WORKS", 56, "PAGE 2"),
      "  LABOUR 100",
      "  MATERIAL COSTS OF THE GENERAL WORKS CONTRACT",
      "  SUBCONTRACT COSTS OF THE GENERAL WORKS CONTRACT",
      AtColumn("\fREPORTS BY CONTRACT", 56, "PAGE 3"),
      "  EQUIPMENT 7",
      "  EQUIPMENT COSTS BY CONTRACT AND BY ACCOUNT",
      AtColumn("\fAREA REPORTS", 56, "PAGE 4"),
      "",
      "",
      "",
      "",
      "APPENDICES",
      "",
      "",
      "APPENDIX A",
      "",
      "UNITS OF MEASURE DATA SHEET",
      "",
      "  UNIT   FACTOR",
  };
  // As in the plain example, eight 72-byte data lines (576 bytes) end at 1846, where the INPUT
  // STATISTICS page begins and the units row gives way to Input stats.
  for (int i = 0; i < 8; ++i) l.push_back(DataLine(i));
  for (const char* s : {"\fINPUT STATISTICS", "  ITEMS READ 12", " *** END OF INPUT *** "}) l.push_back(s);
  return l;
}

inline const std::vector<ExpectedEntry>& ContractExampleTable() {
  static const std::vector<ExpectedEntry> t = {
      {"Title page", 0, 0, 57},
      {"Contract structure", 0, 96, 184},
      {"Contents", 0, 222, 656},
      {"PROJECT SCHEDULE", 0, 720, 818},
      {"CONTRACT 1 - GENERAL WORKS", 0, 818, 932},
      {"CONTRACT 1 EQUIPMENT", 0, 997, 1127},
      {"Units of measure data", 0, 1208, 1846},
      {"Input stats", 0, 1846, 1905},
  };
  return t;
}

}  // namespace tvtest
