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

const char* DocKindName(int kind) {
  static const char* const kNames[kDocKindCount] = {
      "DOCKIND_TEXT",    "DOCKIND_RICHTEXT", "DOCKIND_SCAN",      "DOCKIND_ITEM",
      "DOCKIND_PROJECT", "DOCKIND_DATABASE", "DOCKIND_CCITEM",    "DOCKIND_CCPROJECT",
      "DOCKIND_WORD2",   "DOCKIND_WORD6",    "DOCKIND_WORD6_PLAIN", "DOCKIND_WRITE"};
  if (kind < 0 || kind >= kDocKindCount) return "DOCKIND_NONE";
  return kNames[kind];
}

namespace {

DocKind Fail(FileError* error, int errorNumber, const std::string& path) {
  SetFileError(error, path, errorNumber);
  return DOCKIND_NONE;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The kind an empty file takes from the last four characters of its name, or
// nothing to let the content tests decide.
std::optional<DocKind> KindOfEmptyFile(const std::string& path) {
  const std::string tail = path.size() > 4 ? path.substr(path.size() - 4) : path;
  if (tail.empty() || tail[0] != '.') return DOCKIND_TEXT;
  static const struct {
    const char* ext;
    DocKind kind;
  } kExtensions[] = {{".srp", DOCKIND_SCAN}, {".irp", DOCKIND_ITEM},     {".drp", DOCKIND_DATABASE},
                     {".prp", DOCKIND_PROJECT}, {".cci", DOCKIND_CCITEM}, {".ccp", DOCKIND_CCPROJECT}};
  for (const auto& e : kExtensions) {
    if (EqualsNoCase(tail, e.ext)) return e.kind;
  }
  return std::nullopt;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The first bytes of the file. `count` is how many could be read; a read error
// counts as nothing read, so no signature matches.
struct Head {
  unsigned char bytes[8] = {};
  size_t count = 0;

  bool Starts(const unsigned char* signature, size_t length) const {
    return count >= length && std::memcmp(bytes, signature, length) == 0;
  }
};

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

bool AskConverter(const char* library, const std::string& path, const std::string& converterFolder) {
  const CConverter converter(library, converterFolder, FolderOf(path));
  return converter.IsFormatCorrect(path);
}

}  // namespace

DocKind GetDocKindFromFile(const std::string& path, FileError* error,
                           const std::string& converterFolder) {
  if (error) *error = FileError();
  // A zero byte would make the system open (and a converter test) another file.
  if (path.empty()) return Fail(error, ENOENT, path);
  if (path.find('\0') != std::string::npos) return Fail(error, EINVAL, path);

  struct stat st {};
  const int fd = OpenReportFile(path.c_str(), error, &st);
  if (fd < 0) return DOCKIND_NONE;

  if (st.st_size == 0) {
    if (const std::optional<DocKind> byName = KindOfEmptyFile(path)) {
      close(fd);
      return *byName;
    }
  }

  const Head head = ReadHead(fd);
  close(fd);

  static const unsigned char kRtf[] = {'{', '\\', 'r', 't', 'f'};
  static const unsigned char kWord2[] = {0xDB, 0xA5, 0x2D, 0x00};
  static const unsigned char kWrite1[] = {0x31, 0xBE};
  static const unsigned char kWrite2[] = {0x32, 0xBE};
  static const unsigned char kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

  const DocKind remembered = head.Starts(kRtf, sizeof kRtf) ? DOCKIND_RICHTEXT : DOCKIND_TEXT;
  if (head.Starts(kWord2, sizeof kWord2)) return DOCKIND_WORD2;
  if (head.Starts(kWrite1, sizeof kWrite1) || head.Starts(kWrite2, sizeof kWrite2)) {
    return AskConverter(kDocKinds[DOCKIND_WRITE].converter, path, converterFolder) ? DOCKIND_WRITE
                                                                                   : DOCKIND_TEXT;
  }
  if (head.Starts(kCompound, sizeof kCompound)) {
    if (!AskConverter(kDocKinds[DOCKIND_WORD6].converter, path, converterFolder)) {
      return DOCKIND_WORD6_PLAIN;
    }
    return CompoundFileHasStream(path, kSummaryInformationStream) ? DOCKIND_WORD6
                                                                  : DOCKIND_WORD6_PLAIN;
  }
  return remembered;
}

}  // namespace tv
