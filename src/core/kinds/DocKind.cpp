// Recognition of a file's kind: the name decides for empty files, the first
// bytes for all others, and the converter libraries for Write and compound files.
#include "core/DocKind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/CompoundFile.h"
#include "core/Converter.h"

namespace tv {

// Rows must stay in DocKind order, because GetDocKind reads a kind's converter library as
// kDocKinds[kind].converter. An empty converter name marks a kind whose test needs no library.
const DocKindEntry kDocKinds[kDocKindCount] = {
    {DOCKIND_TEXT, 1, "", "Text documents (*.txt)"},
    {DOCKIND_RICHTEXT, 2, "", "Rich Text Documents (*.rtf)"},
    {DOCKIND_SCAN, 3, "", "Scan Reports (*.srp)"},
    {DOCKIND_ITEM, 4, "", "Item Reports (*.irp)"},
    {DOCKIND_PROJECT, 5, "", "Project Reports (*.prp)"},
    {DOCKIND_DATABASE, 6, "", "Database Reports (*.drp)"},
    {DOCKIND_CCITEM, 8, "", "Capital Cost Item Reports (*.cci)"},
    {DOCKIND_CCPROJECT, 9, "", "Capital Cost Project Reports (*.ccp)"},
    {DOCKIND_WORD2, 10, "", "Word for Windows 2.0 (*.doc)"},
    {DOCKIND_WORD6, 11, "MSWD6_32.WPC", "Word for Windows 6.0 (*.doc)"},
    {DOCKIND_WORD6_PLAIN, 11, "MSWD6_32.WPC", "Word for Windows 6.0 (*.doc)"},
    {DOCKIND_WRITE, 13, "WRITE32.WPC", "Windows Write (*.wri)"},
};

// Names follow the DocKind order of kDocKinds. Any value outside the table's range falls back to
// "DOCKIND_NONE".
const char* DocKindName(int kind) {
  static const char* const kNames[kDocKindCount] = {
      "DOCKIND_TEXT",    "DOCKIND_RICHTEXT", "DOCKIND_SCAN",      "DOCKIND_ITEM",
      "DOCKIND_PROJECT", "DOCKIND_DATABASE", "DOCKIND_CCITEM",    "DOCKIND_CCPROJECT",
      "DOCKIND_WORD2",   "DOCKIND_WORD6",    "DOCKIND_WORD6_PLAIN", "DOCKIND_WRITE"};
  if (kind < 0 || kind >= kDocKindCount) return "DOCKIND_NONE";
  return kNames[kind];
}

namespace {

// Records the failure and hands back DOCKIND_NONE. OpenReport ignores the returned kind and uses
// this only to fill the report's error.
DocKind Fail(FileError* error, int errorNumber, const std::string& path) {
  SetFileError(error, path, errorNumber);
  return DOCKIND_NONE;
}

// Folds only ASCII letters and ignores the locale, so extension matching behaves the same
// everywhere.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr struct {
  const char* ext;
  DocKind kind;
} kReportExtensions[] = {{".srp", DOCKIND_SCAN},     {".irp", DOCKIND_ITEM},   {".drp", DOCKIND_DATABASE},
                         {".prp", DOCKIND_PROJECT},  {".cci", DOCKIND_CCITEM}, {".ccp", DOCKIND_CCPROJECT}};

// The kind an empty file takes from the last four characters of its name, or
// nothing to let the content tests decide.
std::optional<DocKind> KindOfEmptyFile(const std::string& path) {
  // The tail is the last four characters, or the whole name when it is shorter. "a.srp" gives
  // ".srp" (a scan report). "notes" gives "otes", which is text. "x.rtf" gives ".rtf", which
  // matches no report extension, so the content tests decide.
  const std::string_view tail = std::string_view(path).substr(path.size() > 4 ? path.size() - 4 : 0);
  if (tail.empty() || tail[0] != '.') return DOCKIND_TEXT;
  for (const auto& e : kReportExtensions)
    if (NameHasExtension(path, e.ext)) return e.kind;
  return std::nullopt;
}

// "r.doc" gives ".", "/r.doc" gives "/" and "/a/b.doc" gives "/a". The result is passed as the
// untrusted folder, so the library search never loads from the tested file's own folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The first bytes of the file. `count` is how many could be read; a read error
// counts as nothing read, so no signature matches.
struct Head {
  // Eight bytes hold the longest signature tested, the compound-file one.
  unsigned char bytes[8] = {};
  size_t count = 0;

  bool Starts(const unsigned char* signature, size_t length) const {
    return count >= length && std::memcmp(bytes, signature, length) == 0;
  }
};

// pread at offset count leaves the descriptor's position alone. It retries on EINTR and keeps
// reading after short reads until eight bytes or the end. An error empties the head.
Head ReadHead(int fd) {
  Head head;
  while (head.count < sizeof head.bytes) {
    const ssize_t n = pread(fd, head.bytes + head.count, sizeof head.bytes - head.count,
                            static_cast<off_t>(head.count));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      head = Head();
      break;
    }
    if (n == 0) break;
    head.count += static_cast<size_t>(n);
  }
  return head;
}

// Each question builds its own CConverter, so the library is loaded and released again on every
// call.
bool AskConverter(const char* library, const std::string& path, const std::string& converterFolder) {
  const CConverter converter(library, converterFolder, FolderOf(path));
  return converter.IsFormatCorrect(path);
}

}  // namespace

// This is a case-insensitive suffix test, so "A.SRP" matches ".srp". An empty extension never
// matches.
bool NameHasExtension(std::string_view path, std::string_view extension) {
  if (extension.empty() || path.size() < extension.size()) return false;
  const std::string_view tail = path.substr(path.size() - extension.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (AsciiLower(tail[i]) != AsciiLower(extension[i])) return false;
  return true;
}

// Decides from the name alone: report extensions first, then ".rtf", and anything else is text.
DocKind DocKindFromName(std::string_view path) {
  for (const auto& e : kReportExtensions)
    if (NameHasExtension(path, e.ext)) return e.kind;
  return NameHasExtension(path, ".rtf") ? DOCKIND_RICHTEXT : DOCKIND_TEXT;
}

// Closes this object's descriptor first. It then takes the other's and leaves -1 behind, so only
// one owner ever closes it.
OpenedReport& OpenedReport::operator=(OpenedReport&& o) noexcept {
  if (this == &o) return *this;
  reset();
  fd_ = o.fd_;
  o.fd_ = -1;
  path_ = std::move(o.path_);
  st_ = o.st_;
  kind_ = o.kind_;
  error_ = std::move(o.error_);
  return *this;
}

// After release the caller owns the descriptor, and reset will not close it.
int OpenedReport::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void OpenedReport::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

OpenedReport OpenReport(const std::string& path, const std::string& converterFolder) {
  OpenedReport r;
  r.path_ = path;
  // A zero byte would make the system open (and a converter test) another file.
  if (path.empty()) {
    // An empty path fails as ENOENT without reaching open.
    Fail(&r.error_, ENOENT, path);
    return r;
  }
  if (path.find('\0') != std::string::npos) {
    Fail(&r.error_, EINVAL, path);
    return r;
  }
  // OpenReportFile fills st_ and error_. The kind is only worked out when the open succeeded;
  // otherwise kind_ keeps its default.
  r.fd_ = OpenReportFile(path.c_str(), &r.error_, &r.st_);
  if (r.fd_ >= 0) r.kind_ = GetDocKind(r.fd_, r.st_, path, converterFolder);
  return r;
}

DocKind GetDocKindFromFile(const std::string& path, FileError* error,
                           const std::string& converterFolder) {
  OpenedReport r = OpenReport(path, converterFolder);
  if (error) *error = r.error();
  return r.ok() ? r.kind() : DOCKIND_NONE;
}

// fd must be open for reading on the regular file that st describes. path is used for the name
// rule and the converter questions.
DocKind GetDocKind(int fd, const struct stat& st, const std::string& path, const std::string& converterFolder) {
  if (st.st_size == 0) {
    if (const std::optional<DocKind> byName = KindOfEmptyFile(path)) return *byName;
  }

  const Head head = ReadHead(fd);

  static const unsigned char kRtf[] = {'{', '\\', 'r', 't', 'f'};
  static const unsigned char kWord2[] = {0xDB, 0xA5, 0x2D, 0x00};
  static const unsigned char kWrite1[] = {0x31, 0xBE};
  static const unsigned char kWrite2[] = {0x32, 0xBE};
  static const unsigned char kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

  // RTF is only a fallback. Every binary signature below is tested first, and only then does the
  // "{\rtf" result apply.
  const DocKind remembered = head.Starts(kRtf, sizeof kRtf) ? DOCKIND_RICHTEXT : DOCKIND_TEXT;
  if (head.Starts(kWord2, sizeof kWord2)) return DOCKIND_WORD2;
  // A Write signature that the converter library does not accept, or cannot be loaded to test,
  // counts as plain text.
  if (head.Starts(kWrite1, sizeof kWrite1) || head.Starts(kWrite2, sizeof kWrite2)) {
    return AskConverter(kDocKinds[DOCKIND_WRITE].converter, path, converterFolder) ? DOCKIND_WRITE
                                                                                   : DOCKIND_TEXT;
  }
  if (head.Starts(kCompound, sizeof kCompound)) {
    // A compound file the Word 6 converter rejects is DOCKIND_WORD6_PLAIN. Only one it accepts is
    // then searched for the summary-information stream.
    if (!AskConverter(kDocKinds[DOCKIND_WORD6].converter, path, converterFolder)) {
      return DOCKIND_WORD6_PLAIN;
    }
    return CompoundFileHasStream(path, kSummaryInformationStream) ? DOCKIND_WORD6
                                                                  : DOCKIND_WORD6_PLAIN;
  }
  return remembered;
}

}  // namespace tv
