// tvreport pdf: a report (or one section of a project report) paginated as the
// viewer prints it and written to a PDF, without a display.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPrinter>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <memory>
#include <string>

#include "Commands.h"
#include "core/ContentsParser.h"
#include "core/DocKind.h"
#include "core/DocPrefs.h"
#include "core/ReportFeed.h"
#include "core/ReportReader.h"
#include "core/ReportFile.h"
#include "core/ReportTitle.h"
#include "core/SectionTable.h"
#include "core/StreamInBlock.h"
#include "core/Version.h"
#include "print/DevModePrinter.h"
#include "print/PrintCore.h"
#include "print/PrintJob.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/rtf/RtfStreamIn.h"

namespace {

const char kSynopsis[] =
    "pdf REPORT [-o|--output OUT.pdf] [--section N] [--paper letter|a4] [--landscape] [--margins L,T,R,B]";

int Usage(const char* why) {
  if (why) std::fprintf(stderr, "tvreport: %s\n", why);
  std::fprintf(stderr, "usage: tvreport %s\n", kSynopsis);
  return kExitUsage;
}

bool ParseInt(const char* s, long lo, long hi, long& out) {
  char* endp = nullptr;
  errno = 0;
  out = std::strtol(s, &endp, 10);
  return errno == 0 && endp != s && *endp == '\0' && out >= lo && out <= hi;
}

// "L,T,R,B" in thousandths of an inch, each 0 … 100000.
bool ParseMargins(const char* s, tv::Rect& out) {
  long v[4];
  std::string rest(s);
  for (int i = 0; i < 4; ++i) {
    const size_t comma = rest.find(',');
    if ((i < 3) != (comma != std::string::npos)) return false;
    const std::string part = i < 3 ? rest.substr(0, comma) : rest;
    if (!ParseInt(part.c_str(), 0, 100000, v[i])) return false;
    if (i < 3) rest = rest.substr(comma + 1);
  }
  out = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
         static_cast<int32_t>(v[3])};
  return true;
}

// Opens the report as the viewer does (the one open, byte k of the file is
// character k, read from the file on demand: a report of any size prints in
// bounded memory). With `feed` (a section is asked for) the contents parser
// reads the blocks the engine's index pass reads, not the file again, and
// the title is read into `contents` first. Says why when it cannot and
// returns the exit status; 0 when loaded.
int LoadReport(const char* path, tv::TextBuffer& text, std::shared_ptr<tv::ReportFeed>* feed,
               tv::SectionTableBuilder* contents) {
  // A FIFO or device named by mistake is refused, not waited on.
  tv::OpenedReport opened = tv::OpenReport(path);
  if (!opened.ok()) return SayCannotOpen(opened.error());
  // Rich text is printed formatted, as the viewer prints it: read through the
  // same rich-text reader into the engine (held in memory, as the viewer holds it).
  if (opened.kind() == tv::DOCKIND_RICHTEXT) {
    tv::StreamInOptions options;
    options.sizeHint = opened.size();
    options.backgroundIndexFrom = INT64_MAX;  // only read here, never navigated by line
    tv::EditStream stream;
    tv::StreamInRichText(text, opened.release(), options, stream);
    if (stream.error == 0) return 0;
    std::fprintf(stderr, "tvreport: cannot read \"%s\": %s\n", path, tv::StreamErrorText(stream.error));
    return kExitFailure;
  }
  tv::FileOpenOptions options;
  if (feed) {
    const int own = ::fcntl(opened.fd(), F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
      std::fprintf(stderr, "tvreport: cannot read \"%s\": %s\n", path, std::strerror(errno));
      return kExitFailure;
    }
    *feed = tv::ReportFeed::Adopt(own, opened.status(), path);
    if (contents) {
      tv::ReportReader title;
      if (title.Open(*feed, false)) tv::ReadReportTitle(contents->info, title, contents->kind);
    }
    (*feed)->AttachStream();
    std::shared_ptr<tv::ReportFeed> shared = *feed;
    options.tap = [shared](int64_t pos, const char* raw, int64_t n) { shared->Take(pos, raw, n); };
  }
  const bool plainText = tv::IsPlainTextByName(opened.kind(), path);
  if (!text.openFile(opened.release(), path, options)) {
    std::fprintf(stderr, "tvreport: cannot read \"%s\"\n", path);
    return kExitFailure;
  }
  // Read as the viewer reads it: plain text that starts as UTF-8 prints so.
  text.chooseEncodingAtOpen(plainText);
  return 0;
}

// Reports are laid out for the typewriter face at the report print size
// (kReportPrintPoints): about 60 lines and 90 columns to a letter page with
// half-inch margins. The text asks for it as the viewer's does; printing puts
// the installed face with its metrics in its place (TypewriterPrintFace), the
// same as in the viewer's print.
void UseTypewriterFace(tv::TextBuffer& text) {
  tv::CharFormat format;
  format.mask = tv::CFM_ALL;
  format.effects = tv::CFE_AUTOCOLOR;
  format.height = static_cast<int32_t>(tv::kReportPrintPoints * 20);
  format.pitchAndFamily = 0x31;  // fixed pitch, modern family
  format.setFace("Courier New");
  text.setDefaultFormat(format);
}

}  // namespace

int RunPdf(int argc, char** argv) {
  const char* report = nullptr;
  std::string out;
  long section = -1;
  bool landscape = false;
  int16_t paper = 0;  // none asked for: the default queue's, else the locale's
  tv::Rect margins{500, 500, 500, 500};
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    // --name=value is --name value.
    std::string name, joined;
    const bool isJoined = !optionsEnded && SplitLongOption(a, name, joined);
    if (isJoined) a = name.c_str();
    const bool hasValue = isJoined || i + 1 < argc;
    const auto value = [&] { return isJoined ? joined.c_str() : argv[++i]; };
    if (optionsEnded) {
      if (report != nullptr) return Usage("one REPORT only");
      report = a;
    } else if (std::strcmp(a, "--") == 0) {
      optionsEnded = true;
    } else if ((std::strcmp(a, "-o") == 0 || std::strcmp(a, "--output") == 0) && hasValue) {
      out = value();
    } else if (std::strcmp(a, "--section") == 0 && hasValue) {
      if (!ParseInt(value(), 0, INT32_MAX, section)) return Usage("--section takes a section index from 0");
    } else if (std::strcmp(a, "--paper") == 0 && hasValue) {
      const char* v = value();
      if (::strcasecmp(v, "letter") == 0) paper = tv::kPaperLetter;
      else if (::strcasecmp(v, "a4") == 0) paper = tv::kPaperA4;
      else return Usage("--paper takes letter or a4");
    } else if (std::strcmp(a, "--landscape") == 0 && !isJoined) {
      landscape = true;
    } else if (std::strcmp(a, "--margins") == 0 && hasValue) {
      if (!ParseMargins(value(), margins))
        return Usage("--margins takes four numbers L,T,R,B in thousandths of an inch (0 to 100000)");
    } else if (a[0] == '-' && a[1] != '\0') {
      std::fprintf(stderr, "tvreport: unknown option or missing value '%s'\n", a);
      return Usage(nullptr);
    } else if (report == nullptr) {
      report = a;
    } else {
      return Usage("one REPORT only");
    }
  }
  if (report == nullptr) return Usage(nullptr);
  if (out.empty()) {
    out = report;
    const size_t slash = out.rfind('/');
    const size_t dot = out.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.resize(dot);
    out += ".pdf";
  }

  // The PDF writer grows and frees a page buffer for every page; without this
  // the heap is trimmed back to the system and grown again each time.
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);

  // No display is needed: the PDF writer and the fonts work offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qargc = 1;
  char qname[] = "tvreport";
  char* qargv[] = {qname, nullptr};
  QGuiApplication app(qargc, qargv);

  auto text = std::make_unique<tv::TextBuffer>();
  std::shared_ptr<tv::ReportFeed> feed;
  std::unique_ptr<tv::SectionTableBuilder> doc;
  if (section >= 0) {
    doc = std::make_unique<tv::SectionTableBuilder>();
    doc->kind = tv::DocKindFromName(report);
    doc->info.pathName = report;
  }
  if (const int status = LoadReport(report, *text, doc ? &feed : nullptr, doc.get()); status != 0) return status;
  UseTypewriterFace(*text);
  tv::PrintRange range{0, text->length()};
  if (doc) {
    tv::ParseHooks hooks;
    hooks.feed = feed;
    const tv::ParseResult rc = tv::ParseContents(*doc, report, hooks);
    if (rc != tv::kParseOk) return SayParseFailed(report, *doc, rc);
    const tv::SectionEntry* e = section < doc->entryCount() ? doc->entry(static_cast<int32_t>(section)) : nullptr;
    if (e == nullptr) return SayNoSection(section, doc->entryCount());
    if (e->end <= e->start) {
      std::fprintf(stderr, "tvreport: section %ld is a heading without text of its own\n", section);
      return 1;
    }
    range = {e->start, e->end};
  }

  // The record a document would carry: the paper asked for, else the
  // default queue's (Letter or A4), else the locale's.
  if (paper == 0) paper = tv::DefaultPaper() == QPageSize::A4 ? tv::kPaperA4 : tv::kPaperLetter;
  tv::CDocPrefs prefs(nullptr);
  prefs.SetMargins(margins);
  prefs.SetDocName(report);
  tv::devmode::SetInt16(prefs.GetDevMode(), tv::devmode::kPaperSize, paper);
  prefs.SetOrientation(landscape ? 2 : 1);

  // The job goes through the one print path: written beside OUT.pdf (unnamed
  // where the file system allows, so an interrupted run leaves nothing) and
  // put in place only once whole, so a failed run leaves an older OUT.pdf as
  // it was.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromLocal8Bit(out.c_str()));
  printer.setCreator(QStringLiteral("tvreport %1").arg(QLatin1String(tv::ProgramVersion())));
  tv::DevModeToPrinter(prefs.GetDevMode(), printer);

  const tv::PrintOutcome result = tv::PrintJob(printer, *text, range, prefs.GetMargins(), prefs.m_szDocName, {});
  if (!result.ok()) {
    std::fprintf(stderr, "tvreport: %s \"%s\": %s\n", tv::kPrintErrorText, out.c_str(),
                 tv::DescribePrintFailure(result, range).c_str());
    return 1;
  }
  std::printf("%s: %d page%s\n", out.c_str(), result.pages, result.pages == 1 ? "" : "s");
  return 0;
}
