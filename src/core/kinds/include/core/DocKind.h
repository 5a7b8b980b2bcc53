// Document kinds: the fixed numbers every document carries, the table that
// describes kinds 0 to 11, and the recognition of a file's kind from its name
// and first bytes (asking the Write and Word 6 converter libraries where the
// first bytes alone cannot tell).
#pragma once

#include <cstdint>
#include <string>

#include "core/ReportFile.h"

namespace tv {

// The numbers are stored in documents and compared across the program: never renumber.
enum DocKind : int32_t {
  DOCKIND_NONE = -1,        // the file cannot be opened
  DOCKIND_TEXT = 0,         // plain text
  DOCKIND_RICHTEXT = 1,     // rich text, starts with "{\rtf"
  DOCKIND_SCAN = 2,         // scan report (.srp)
  DOCKIND_ITEM = 3,         // item report (.irp)
  DOCKIND_PROJECT = 4,      // project report (.prp)
  DOCKIND_DATABASE = 5,     // database report (.drp)
  DOCKIND_CCITEM = 6,       // capital cost item report (.cci)
  DOCKIND_CCPROJECT = 7,    // capital cost project report (.ccp)
  DOCKIND_WORD2 = 8,        // Word for Windows 2.0 file
  DOCKIND_WORD6 = 9,        // Word 6 compound file with a summary-information stream
  DOCKIND_WORD6_PLAIN = 10, // any other compound file
  DOCKIND_WRITE = 11,       // Windows Write file
};

// One record of the kind table.
struct DocKindEntry {
  int kind;                 // the DocKind value
  int stringId;             // string-table entry that describes the kind
  const char* converter;    // converter library file name, "" for none
  const char* description;  // the kind's filter name, e.g. "Project Reports (*.prp)"
};

// Kinds 0 to 11, in kind order (kDocKinds[k].kind == k).
inline constexpr int kDocKindCount = 12;
extern const DocKindEntry kDocKinds[kDocKindCount];

// The enumerator's name ("DOCKIND_PROJECT"); "DOCKIND_NONE" for -1 and for any
// value outside the table.
const char* DocKindName(int kind);

// Recognises the kind of the file at `path`. Returns DOCKIND_NONE and fills
// `error` (when given) if the file cannot be opened for reading; every other
// failure (a short read, a missing converter library) only makes a test not
// match. `converterFolder` names the folder the converter libraries are loaded
// from; empty means the program's own converter folder (see Converter.h).
DocKind GetDocKindFromFile(const std::string& path, FileError* error,
                           const std::string& converterFolder = std::string());

}  // namespace tv
