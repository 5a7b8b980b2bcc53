// Document kinds: the fixed numbers every document carries, the table that
// describes kinds 0 to 11, and the recognition of a file's kind from its name
// and first bytes (asking the Write and Word 6 converter libraries where the
// first bytes alone cannot tell).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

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

// The one name rule of the program: whether `path` ends in `extension`
// (".prp"), compared without regard to case. The window a report opens in, the
// project kind, the base name of the piece file and the kind of an empty file
// all follow it, so a name never means one kind here and another there.
bool NameHasExtension(std::string_view path, std::string_view extension);

// The kind the name gives: the report kinds by their extensions (.srp .irp
// .prp .drp .cci .ccp), DOCKIND_RICHTEXT for .rtf, DOCKIND_TEXT for any other.
DocKind DocKindFromName(std::string_view path);

// Whether a file opened as `opened` (OpenReport's kind) is plain text by its
// content and by its name too: only such text may be read as UTF-8. The suite's
// reports (named so: their bytes are plain text as well) keep its code page.
inline bool IsPlainTextByName(int opened, std::string_view path) {
  return opened == DOCKIND_TEXT && DocKindFromName(path) == DOCKIND_TEXT;
}

// DOCKIND_PROJECT or DOCKIND_CCPROJECT: a report with a contents tree.
inline bool IsProjectKind(int kind) { return kind == DOCKIND_PROJECT || kind == DOCKIND_CCPROJECT; }

// Recognises the kind of the file open as `fd` (a regular file of status
// `st`, opened by the name `path`). Reads its first bytes with pread; only a
// Write or compound file is looked at again by name (its converter library
// takes a path). Never fails: what cannot be read matches no signature.
DocKind GetDocKind(int fd, const struct stat& st, const std::string& path,
                   const std::string& converterFolder = std::string());

// Recognises the kind of the file at `path`. Returns DOCKIND_NONE and fills
// `error` (when given) if the file cannot be opened for reading; every other
// failure (a short read, a missing converter library) only makes a test not
// match. `converterFolder` names the folder the converter libraries are loaded
// from; empty means the program's own converter folder (see Converter.h).
DocKind GetDocKindFromFile(const std::string& path, FileError* error,
                           const std::string& converterFolder = std::string());

// A report opened once for everything that reads it: the descriptor, its
// status as opened and its kind, decided here from the descriptor and the
// name. Whoever takes the descriptor (release()) closes it; otherwise it is
// closed with the record.
class OpenedReport {
 public:
  OpenedReport() = default;
  ~OpenedReport() { reset(); }
  OpenedReport(OpenedReport&& o) noexcept { *this = std::move(o); }
  OpenedReport& operator=(OpenedReport&& o) noexcept;
  OpenedReport(const OpenedReport&) = delete;
  OpenedReport& operator=(const OpenedReport&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Hands the descriptor over; the record keeps its status and kind.
  int release();
  void reset();
  const std::string& path() const { return path_; }
  const struct stat& status() const { return st_; }
  int64_t size() const { return static_cast<int64_t>(st_.st_size); }
  DocKind kind() const { return kind_; }
  // Why it could not be opened (when !ok()).
  const FileError& error() const { return error_; }

 private:
  friend OpenedReport OpenReport(const std::string&, const std::string&);
  int fd_ = -1;
  std::string path_;
  struct stat st_ {};
  DocKind kind_ = DOCKIND_NONE;
  FileError error_;
};

// Opens the report at `path` (OpenReportFile: a regular file, never waited
// on) and decides its kind. The one open of a report document, of -p and of
// tvreport.
OpenedReport OpenReport(const std::string& path, const std::string& converterFolder = std::string());

}  // namespace tv
