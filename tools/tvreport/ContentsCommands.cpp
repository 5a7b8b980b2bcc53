// tvreport contents / title / section: the contents parser, the title reader
// and the section bytes on the command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "core/ContentsParser.h"
#include "core/ReportFile.h"
#include "core/ReportTitle.h"
#include "core/SectionTable.h"

namespace {

// Filled by ParseOptions: the flags seen and the operands in order, as pointers into argv.
struct Options {
  bool tsv = false;
  bool split = false;
  std::vector<const char*> operands;
};

// Splits flags from operands; false on an unknown flag.
bool ParseOptions(int argc, char** argv, bool allowTsv, Options& out) {
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--split") == 0) {
      out.split = true;
    } else if (allowTsv && std::strcmp(a, "--tsv") == 0) {
      out.tsv = true;
    } else if (std::strcmp(a, "--") == 0) {
      // Everything after "--" is an operand, even if it starts with '-'. The outer loop then ends,
      // since i has reached argc.
      for (++i; i < argc; ++i) out.operands.push_back(argv[i]);
    } else if (a[0] == '-' && a[1] != '\0') {
      std::fprintf(stderr, "tvreport: unknown option '%s'\n", a);
      return false;
    } else {
      out.operands.push_back(a);
    }
  }
  return true;
}

// Returns kExitUsage so callers can return its result directly.
int Usage(const char* synopsis) {
  std::fprintf(stderr, "usage: tvreport %s\n", synopsis);
  return kExitUsage;
}

// Title and parse, as the viewer's open does them.
tv::ParseResult Parse(tv::SectionTableBuilder& doc, const char* path, bool split) {
  // The kind comes from the file name and is set first, since both the title read and the parse
  // take it.
  doc.kind = tv::DocKindFromName(path);
  doc.info.pathName = path;
  tv::ReadReportTitle(doc.info, path, doc.kind);
  doc.splitMode = split ? 1 : 0;
  const tv::ParseResult rc = tv::ParseContents(doc, path);
  // The parser's note goes to standard error even when the parse succeeds.
  if (!doc.pieceFileNote.empty()) std::fprintf(stderr, "tvreport: %s\n", doc.pieceFileNote.c_str());
  return rc;
}

// Tabs and line ends inside a title would break the TAB-separated lines.
std::string Cell(const char* text) {
  // Unlike compare's Cell, form feeds are kept here.
  std::string s(text);
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

void PrintTsv(const tv::SectionTable& doc, tv::ParseResult rc) {
  // The result and title lines are printed even for a failed parse; the sections, entries and
  // groups are printed only on kParseOk.
  std::printf("result\t%d\n", rc);
  std::printf("title\t%s\n", Cell(doc.info.title).c_str());
  if (rc != tv::kParseOk) return;
  std::printf("sections\t%d\n", doc.info.sectionCount);
  for (int32_t i = 0; i < doc.entryCount(); ++i) {
    const tv::SectionEntry* e = doc.entry(i);
    // Null entries are skipped but the rest keep their index, so the numbers in the entry lines
    // can have gaps.
    if (e == nullptr) continue;
    // Entries at or past titledCount get an empty title field.
    std::printf("entry\t%d\t%d\t%" PRId64 "\t%" PRId64 "\t%s\n", i, e->level, e->start, e->end,
                Cell(i < doc.titledCount() ? doc.EntryTitle(i) : "").c_str());
    // Split mode: the length of the range of the file the view shows, and
    // where the section's own bytes lie in it.
    if (doc.splitMode)
      std::printf("text\t%d\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\n", i, e->shown ? e->textLength : 0,
                  e->sectionOffset, e->sectionLength);
  }
  // Group lines count from 0 here but from 1 in the readable listing.
  for (int32_t k = 0; k < doc.groupNameCount(); ++k)
    std::printf("group\t%d\t%s\n", k, Cell(doc.groupName(k).c_str()).c_str());
}

void PrintReadable(const tv::SectionTable& doc) {
  // An empty title (first byte zero) prints "(no title)".
  std::printf("%s\n", doc.info.title[0] ? doc.info.title : "(no title)");
  for (int32_t i = 0; i < doc.entryCount(); ++i) {
    const tv::SectionEntry* e = doc.entry(i);
    if (e == nullptr) continue;
    const std::string title = i < doc.titledCount() ? doc.EntryTitle(i) : "(untitled)";
    // Level 0 is indented by 2 and every deeper level by 4; levels above 0 are not told apart.
    const int indent = 2 + 2 * (e->level > 0 ? 1 : 0);
    char label[128];
    // Labels longer than the 127 characters the buffer holds are cut by snprintf.
    std::snprintf(label, sizeof label, "%*s%s", indent, "", title.c_str());
    // An entry after the first with a zero range is listed as a heading, without byte figures.
    if (e->start == 0 && e->end == 0 && i > 0) {
      std::printf("%4d %-52s (heading)\n", i, label);
    } else {
      std::printf("%4d %-52s %12" PRId64 " .. %-12" PRId64 " %12" PRId64 " bytes", i, label, e->start,
                  e->end, e->end - e->start);
      // A section that is not shown counts 0 shown bytes.
      if (doc.splitMode) std::printf("  (%" PRId64 " shown)", e->shown ? e->textLength : 0);
      std::printf("\n");
    }
  }
  std::printf("%d sections\n", doc.info.sectionCount);
  if (doc.groupNameCount() > 0) {
    std::printf("report groups:\n");
    for (int32_t k = 0; k < doc.groupNameCount(); ++k) std::printf("%4d  %s\n", k + 1, doc.groupName(k).c_str());
  }
}

bool WriteAll(const char* data, std::size_t n) {
  // True only when all n bytes were written.
  return std::fwrite(data, 1, n, stdout) == n;
}

// Copies the bytes [start, end) of the report open at `fd` to standard output;
// a read that fails or ends early (the report cut short since the parse) says why.
bool CopyRange(const char* path, int fd, int64_t start, int64_t end) {
  // Reads at most 1 MiB at a time, so a 3 MiB range takes at least three reads.
  std::vector<char> buf(1 << 20);
  for (int64_t at = start; at < end;) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(end - at, static_cast<int64_t>(buf.size())));
    // pread reads at an explicit offset, so the descriptor's own position plays no part.
    const ssize_t got = ::pread(fd, buf.data(), want, static_cast<off_t>(at));
    // A read interrupted by a signal is retried at the same offset.
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the file ended before `end`.
    if (got <= 0) {
      std::fprintf(stderr, "tvreport: cannot read \"%s\": %s\n", path,
                   got < 0 ? std::strerror(errno) : "the report ended before the section did");
      return false;
    }
    // A failed write returns false with no message here; RunSection reports it.
    if (!WriteAll(buf.data(), static_cast<std::size_t>(got))) return false;
    at += got;
  }
  return true;
}

}  // namespace

int SayCannotOpen(const tv::FileError& error) {
  std::fprintf(stderr, "tvreport: %s\n", error.message.c_str());
  // Only ENOENT counts as not found; every other open error is a failure.
  return error.errorNumber == ENOENT ? kExitNotFound : kExitFailure;
}

int SayParseFailed(const char* path, const tv::SectionTable& doc, int32_t rc) {
  const tv::FileError& open = doc.openError;
  // Missing means the file could not be opened and either no open error was recorded or the error
  // was ENOENT.
  const bool missing = rc == tv::kParseNoFile && (!open.Failed() || open.errorNumber == ENOENT);
  // For any other open failure, the open error's reason replaces the parser's own text.
  const char* text = rc == tv::kParseNoFile && !missing ? open.reason.c_str() : tv::ParseResultText(rc);
  std::fprintf(stderr, "tvreport: %s: parse failed with result %d: %s\n", path, rc, text);
  return missing ? kExitNotFound : kExitFailure;
}

int SayNoSection(long section, int32_t count) {
  std::fprintf(stderr, "tvreport: the report has no section %ld (it has %d)\n", section, count);
  return kExitNotFound;
}

bool SplitLongOption(const char* arg, std::string& name, std::string& value) {
  // Only arguments starting with "--" and containing "=" split at the first "=": "--sort=size"
  // gives "--sort" and "size", and "--section=" gives an empty value.
  const char* eq = std::strncmp(arg, "--", 2) == 0 ? std::strchr(arg, '=') : nullptr;
  if (!eq) return false;
  name.assign(arg, static_cast<size_t>(eq - arg));
  value = eq + 1;
  return true;
}

int RunContents(int argc, char** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, true, opt) || opt.operands.size() != 1)
    return Usage("contents [--tsv] [--split] FILE");
  const char* path = opt.operands[0];
  auto doc = std::make_unique<tv::SectionTableBuilder>();
  const tv::ParseResult rc = Parse(*doc, path, opt.split);
  // With --tsv, output is printed even for a failed parse; the readable listing prints nothing on
  // failure.
  if (opt.tsv) {
    PrintTsv(*doc, rc);
  } else if (rc == tv::kParseOk) {
    PrintReadable(*doc);
  }
  // Output is flushed before any failure message goes to standard error; the flush result is not
  // checked.
  std::fflush(stdout);
  if (rc != tv::kParseOk) return SayParseFailed(path, *doc, rc);
  return 0;
}

int RunTitle(int argc, char** argv) {
  Options opt;
  // The title command takes no flags, so --split is also a usage error.
  if (!ParseOptions(argc, argv, false, opt) || opt.split || opt.operands.size() != 1)
    return Usage("title FILE");
  const char* path = opt.operands[0];
  tv::ReportInfo info;
  tv::FileError error;
  if (!tv::ReadReportTitle(info, path, tv::DocKindFromName(path), &error)) return SayCannotOpen(error);
  std::printf("%s\n", info.title);
  return 0;
}

int RunSection(int argc, char** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, false, opt) || opt.operands.size() != 2)
    return Usage("section FILE N [--split]");
  const char* path = opt.operands[0];
  char* endp = nullptr;
  errno = 0;
  const long n = std::strtol(opt.operands[1], &endp, 10);
  // Rejects an empty index, trailing characters, overflow and negatives: "3x" and "-1" are both
  // usage errors.
  if (errno != 0 || endp == opt.operands[1] || *endp != '\0' || n < 0)
    return Usage("section FILE N [--split]   (N: a section index from 0)");
  auto doc = std::make_unique<tv::SectionTableBuilder>();
  const tv::ParseResult rc = Parse(*doc, path, opt.split);
  if (rc != tv::kParseOk) return SayParseFailed(path, *doc, rc);
  // n is compared with entryCount before the cast, so a large n cannot wrap into a valid index.
  const tv::SectionEntry* e = n < doc->entryCount() ? doc->entry(static_cast<int32_t>(n)) : nullptr;
  if (e == nullptr) return SayNoSection(n, doc->entryCount());
  bool ok = true;
  // Split mode: the range of the file the view shows for the section.
  const int64_t from = opt.split ? e->shownBegin : e->start;
  // In split mode a section that is not shown gives an empty range; otherwise the range ends
  // textLength bytes after shownBegin.
  const int64_t to = opt.split ? (e->shown ? e->shownBegin + e->textLength : from) : e->end;
  // An empty range opens nothing, prints nothing and still succeeds.
  if (to > from) {
    tv::FileError error;
    const int fd = tv::OpenReportFile(path, &error);
    // The report is opened again after the parse, and that open can fail on its own.
    if (fd < 0) return SayCannotOpen(error);
    ok = CopyRange(path, fd, from, to);
    ::close(fd);
  }
  // A failed flush counts as a failed write, like a failed copy.
  if (std::fflush(stdout) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "tvreport: could not write section %ld\n", n);
    return 1;
  }
  return 0;
}
