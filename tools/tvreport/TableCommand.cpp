// tvreport table: the lines of a report (or of a section, pages or lines of
// it) cut into table cells, as the viewer's Copy as table cuts them. The
// report streams through the engine's file reader in chunks and the cut
// holds two pages at a time, so any size runs in a few MB.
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
#include "core/DocKind.h"
#include "core/ReportTitle.h"
#include "core/SectionTable.h"
#include "core/TableCut.h"
#include "richedit/buffer/FileSource.h"
#include "richedit/buffer/Windows1252.h"

namespace {

const char kSynopsis[] = "table FILE [--section N | --pages A-B | --lines A-B] [--csv|--tsv|--json]";

// A line longer than this keeps only its first bytes: no report line is
// near it, and a file without line feeds must not be held whole.
constexpr size_t kMaxLine = 64 << 10;
// Each read asks the file source for at most this many bytes (1 MiB), and the one read buffer is
// sized to match.
constexpr int64_t kChunk = 1 << 20;

// Prints the reason (if any) and the synopsis to standard error, then returns kExitUsage so a
// caller can return it directly.
int Usage(const char* why) {
  if (why) std::fprintf(stderr, "tvreport: %s\n", why);
  std::fprintf(stderr, "usage: tvreport %s\n", kSynopsis);
  return kExitUsage;
}

// "A-B", "A" (just A) or "A-" (A to the end), counted from 1.
bool ParseRange(const std::string& s, int64_t& from, int64_t& to) {
  char* endp = nullptr;
  errno = 0;
  from = std::strtoll(s.c_str(), &endp, 10);
  // Counting starts at 1, so "0" or "0-4" is refused.
  if (errno != 0 || endp == s.c_str() || from < 1) return false;
  if (*endp == '\0') {
    to = from;
    return true;
  }
  if (*endp != '-') return false;
  const char* rest = endp + 1;
  if (*rest == '\0') {
    // "A-" leaves the end open at INT64_MAX, so the line or page counter never reaches it and
    // reading only stops when the file ends.
    to = INT64_MAX;
    return true;
  }
  to = std::strtoll(rest, &endp, 10);
  // The end may not come before the start: "3-7" gives 3 and 7, "7-3" is refused. Because of this,
  // a parsed `to` is never 0, which RunTable relies on.
  return errno == 0 && endp != rest && *endp == '\0' && to >= from;
}

enum class Format { Tsv, Csv, Json };

// Given to AppendJsonRow to turn each report byte, read as Windows-1252, into UTF-8 of two or
// three bytes: 0x80 maps to U+20AC and comes out as E2 82 AC.
std::string Utf8Of(uint8_t byte) {
  const char16_t c = tv::cp1252ToUnicode(byte);
  std::string out;
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

// Collects the formatted rows in out_ and writes them to standard output in batches. For JSON
// every row but the first is preceded by a comma, and the rows are wrapped in one array. Finish
// must be called once after the last row.
class Writer {
 public:
  explicit Writer(Format f) : format_(f) {
    if (format_ == Format::Json) out_ = "[";
  }
  void Row(const tv::TableRow& row) {
    switch (format_) {
      case Format::Tsv: tv::AppendTsvRow(row, out_); break;
      case Format::Csv: tv::AppendCsvRow(row, out_); break;
      case Format::Json:
        out_ += first_ ? "\n" : ",\n";
        tv::AppendJsonRow(row, out_, Utf8Of);
        break;
    }
    first_ = false;
    // Writes out once 65536 bytes have collected, so memory stays bounded however many rows there
    // are.
    if (out_.size() >= (1 << 16)) Flush();
  }
  bool Finish() {
    if (format_ == Format::Json) out_ += "\n]\n";
    Flush();
    // ok_ keeps the first short write, and later flushes skip writing, so one failure anywhere
    // makes Finish return false.
    return ok_ && std::fflush(stdout) == 0;
  }

 private:
  void Flush() {
    if (ok_ && !out_.empty()) ok_ = std::fwrite(out_.data(), 1, out_.size(), stdout) == out_.size();
    out_.clear();
  }
  Format format_;
  std::string out_;
  bool first_ = true;
  bool ok_ = true;
};

}  // namespace

int RunTable(int argc, char** argv) {
  Format format = Format::Tsv;
  const char* path = nullptr;
  long section = -1;
  int64_t pageFrom = 0, pageTo = 0, lineFrom = 0, lineTo = 0;
  int ranges = 0;
  for (int i = 0; i < argc; ++i) {
    std::string name = argv[i], value;
    // When the value was joined with '=', takeValue uses it instead of taking the next argument.
    const bool joined = SplitLongOption(argv[i], name, value);
    auto takeValue = [&]() -> bool {
      if (joined) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (name == "--csv" || name == "--tsv" || name == "--json") {
      if (joined) return Usage("that option takes no value");
      format = name == "--csv" ? Format::Csv : name == "--tsv" ? Format::Tsv : Format::Json;
    } else if (name == "--section") {
      char* endp = nullptr;
      if (!takeValue()) return Usage("--section needs a section index");
      errno = 0;
      section = std::strtol(value.c_str(), &endp, 10);
      if (errno != 0 || endp == value.c_str() || *endp != '\0' || section < 0)
        return Usage("--section takes a section index from 0");
      // Each --section, --pages or --lines counts, repeats included, so giving --pages twice is
      // also refused below.
      ++ranges;
    } else if (name == "--pages" || name == "--lines") {
      const bool pages = name == "--pages";
      if (!takeValue() || !ParseRange(value, pages ? pageFrom : lineFrom, pages ? pageTo : lineTo))
        return Usage("--pages and --lines take A-B (from 1; A alone, or A- to the end)");
      ++ranges;
    } else if (name == "--") {
      // After "--" the next argument is the report, and anything beyond it is refused.
      if (i + 1 < argc && !path) path = argv[++i];
      if (i + 1 < argc) return Usage("one report at a time");
    } else if (name.size() > 1 && name[0] == '-') {
      std::fprintf(stderr, "tvreport: unknown option '%s'\n", argv[i]);
      return Usage(nullptr);
    } else if (!path) {
      path = argv[i];
    } else {
      return Usage("one report at a time");
    }
  }
  if (!path) return Usage(nullptr);
  if (ranges > 1) return Usage("--section, --pages and --lines go one at a time");

  // A section is a range of bytes of the file, as the contents parser finds it.
  int64_t begin = 0, end = -1;
  // In section mode the contents parser runs over the file first, and the entry's start and end
  // bound what the file source reads. Otherwise begin 0 and end -1 are passed.
  if (section >= 0) {
    auto doc = std::make_unique<tv::SectionTableBuilder>();
    doc->kind = tv::DocKindFromName(path);
    doc->info.pathName = path;
    tv::ReadReportTitle(doc->info, path, doc->kind);
    const tv::ParseResult rc = tv::ParseContents(*doc, path);
    if (rc != tv::kParseOk) return SayParseFailed(path, *doc, rc);
    const tv::SectionEntry* e = section < doc->entryCount() ? doc->entry(static_cast<int32_t>(section)) : nullptr;
    if (e == nullptr) return SayNoSection(section, doc->entryCount());
    begin = e->start;
    end = e->end;
  }
  tv::OpenedReport opened = tv::OpenReport(path);
  if (!opened.ok()) return SayCannotOpen(opened.error());
  std::unique_ptr<tv::FileSource> source = tv::FileSource::Open(opened.release(), path, 2 * tv::FileSource::kBlock,
                                                                begin, end);
  if (!source) {
    std::fprintf(stderr, "tvreport: cannot read \"%s\"\n", path);
    return kExitFailure;
  }

  Writer writer(format);
  // Every row the cut finishes goes straight to the writer; the flag passed with it is ignored.
  tv::TableStream cut([&writer](const tv::TableRow& row, bool) { writer.Row(row); });
  std::vector<char> buf(kChunk);
  std::string line;
  int64_t lineNo = 0, pageNo = 1;
  bool sawText = false;  // a form feed on the text's first line begins page 1, not 2
  bool done = false;
  // Called once per complete line. With --lines, done is set on the last wanted line. With
  // --pages, done is set only by the first line of a later page, which is itself not added. For
  // example, with --pages 2-3 the form feed opening page 4 ends the run.
  auto takeLine = [&]() {
    ++lineNo;
    if (!line.empty() && line.front() == '\f' && sawText) ++pageNo;
    sawText = true;
    bool in = true;
    // A nonzero lineTo marks --lines, since ParseRange never gives 0.
    if (lineTo) {
      in = lineNo >= lineFrom && lineNo <= lineTo;
      done = lineNo >= lineTo;
    } else if (pageTo) {
      in = pageNo >= pageFrom && pageNo <= pageTo;
      done = pageNo > pageTo;
    }
    if (in) cut.AddLine(line);
    line.clear();
  };
  const int64_t size = source->size();
  for (int64_t pos = 0; pos < size && !done;) {
    // A read that returns nothing means the file ended early. If readable() turns false, the file
    // changed under the reader, and change() gives the reason.
    const int64_t got = source->readUncached(pos, std::min(kChunk, size - pos), buf.data());
    if (got <= 0 || !source->readable()) {
      std::fprintf(stderr, "tvreport: cannot read \"%s\": %s\n", path,
                   got <= 0 ? "the report ended before it was read" : tv::SourceChangeWords(source->change()));
      return kExitFailure;
    }
    const char* p = buf.data();
    const char* stop = p + got;
    while (p < stop && !done) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
      const char* e = lf ? lf : stop;
      // Only the first kMaxLine bytes of a line are kept, but p still moves on to the line feed,
      // so the rest of the line is dropped rather than treated as a new line.
      if (line.size() < kMaxLine) line.append(p, std::min<size_t>(static_cast<size_t>(e - p), kMaxLine - line.size()));
      p = e;
      if (lf) {
        ++p;
        takeLine();
      }
    }
    pos += got;
  }
  // A last line without a closing line feed is still taken.
  if (!done && !line.empty()) takeLine();
  cut.Finish();
  if (!writer.Finish()) {
    std::fprintf(stderr, "tvreport: could not write the table\n");
    return kExitFailure;
  }
  if ((lineTo && lineNo < lineFrom) || (pageTo && pageNo < pageFrom)) {
    std::fprintf(stderr, "tvreport: the report has no %s %" PRId64 " (it has %" PRId64 ")\n",
                 lineTo ? "line" : "page", lineTo ? lineFrom : pageFrom, lineTo ? lineNo : pageNo);
    return kExitNotFound;
  }
  return 0;
}
