// The spool between the page loop and the print system: a job is laid out
// whole before anything of it leaves the program.
#include "print/PrintJob.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/SafeFileWriter.h"
#include "print/TextPdf.h"

namespace tv {
namespace {

// The engine property under which the CUPS print engine keeps the Print
// dialog's job options (name, value, name, value...). Qt does not export
// its name; the value is fixed in its print support.
constexpr auto kCupsOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);

// The print system's client library, loaded at the first job for a queue:
// linked in, it and what it needs (TLS, Kerberos, service discovery) were
// loaded and set up at every start, before the first screen, for a program
// that mostly shows reports.
struct PrintSystem {
  decltype(&cupsPrintFile) printFile = nullptr;
  decltype(&cupsLastErrorString) lastError = nullptr;
  std::string missing;
};

const PrintSystem& Cups() {
  static const PrintSystem loaded = [] {
    PrintSystem p;
    void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (lib) {
      p.printFile = reinterpret_cast<decltype(&cupsPrintFile)>(::dlsym(lib, "cupsPrintFile"));
      p.lastError = reinterpret_cast<decltype(&cupsLastErrorString)>(::dlsym(lib, "cupsLastErrorString"));
    }
    if (!p.printFile || !p.lastError) {
      const char* error = ::dlerror();
      p.printFile = nullptr;
      p.missing = std::string("the print system's library could not be loaded") + (error ? ": " : "") +
                  (error ? error : "");
    }
    return p;
  }();
  return loaded;
}

// The writer reports no write errors: a job is whole once it is on disk and
// ends with PDF's end-of-file marker.
bool Whole(int fd, std::string* why) {
  if (::fsync(fd) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  const off_t size = ::lseek(fd, 0, SEEK_END);
  char tail[33] = {};
  const off_t n = std::min<off_t>(size, 32);
  if (size <= 0 || ::pread(fd, tail, n, size - n) != n || std::strstr(tail, "%%EOF") == nullptr) {
    *why = "the output is incomplete";
    return false;
  }
  return true;
}

// A private file a queue's job is laid out into. Unnamed (O_TMPFILE) where
// the filesystem allows, so a killed program leaves nothing behind; it is
// then reached by its /proc name. Removed when it goes out of scope.
class Spool {
 public:
  Spool() = default;
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  ~Spool() {
    if (fd_ >= 0) ::close(fd_);
    if (!named_.empty()) ::unlink(named_.c_str());
  }

  // Creates it in `dir`; a named fallback is called `stem` plus six letters.
  bool Create(const std::string& dir, const std::string& stem, std::string* why) {
    fd_ = SafeFileWriter::OpenUnnamed(dir);
    if (fd_ >= 0) return true;
    std::string name = dir + "/" + stem + "XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
      *why = std::strerror(errno);
      return false;
    }
    named_ = std::move(name);
    return true;
  }

  int Fd() const { return fd_; }
  // The name the writer and the print system open it by.
  std::string Path() const { return named_.empty() ? SafeFileWriter::LinkPath(fd_) : named_; }

 private:
  int fd_ = -1;
  std::string named_;  // empty while unnamed
};

// Hands the spool to the queue as the CUPS print engine would have at the
// end of the job: the same title and options, the queue's name without an
// instance. False with the print system's words when it refuses.
bool Submit(const QPrinter& printer, const QStringList& dialogOptions, const std::string& spool,
            std::string* why) {
  std::vector<std::pair<QByteArray, QByteArray>> options;
  const QPageLayout layout = printer.pageLayout();
  options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
  const int copies = printer.copyCount();
  if (copies > 1) {
    options.emplace_back("copies", QByteArray::number(copies));
    if (printer.collateCopies()) options.emplace_back("Collate", "True");
  }
  const bool portrait = layout.orientation() == QPageLayout::Portrait;
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
      options.emplace_back("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
      break;
    case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
  }
  if (!portrait) options.emplace_back("landscape", "");
  for (qsizetype i = 0; i + 1 < dialogOptions.size(); i += 2) {
    // The spool holds the chosen pages only, one to a sheet: the queue
    // choosing again would print the wrong pages.
    const QString& name = dialogOptions[i];
    if (name == QLatin1String("page-ranges") || name.startsWith(QLatin1String("number-up"))) continue;
    options.emplace_back(name.toLocal8Bit(), dialogOptions[i + 1].toLocal8Bit());
  }

  std::vector<cups_option_t> list;
  list.reserve(options.size());
  for (auto& [name, value] : options) list.push_back({name.data(), value.data()});
  const QByteArray queue = printer.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
  const QByteArray title = printer.docName().toLocal8Bit();
  const PrintSystem& cups = Cups();
  if (!cups.printFile) {
    *why = cups.missing;
    return false;
  }
  const int job = cups.printFile(queue.constData(), spool.c_str(), title.constData(), static_cast<int>(list.size()),
                                 list.empty() ? nullptr : list.data());
  if (job > 0) return true;
  *why = cups.lastError();
  return false;
}

}  // namespace

PrintOutcome PrintJob(QPrinter& printer, const TextBuffer& text, PrintRange range, const Rect& margins,
                      const std::string& docName, const PrintLog& log, const PrintProgress& progress,
                      bool fitToSheet) {
  const QString target = printer.outputFileName();
  const bool toFile = !target.isEmpty();
  const bool toQueue = !toFile && printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
  if (!toFile && !toQueue) return PrintText(printer, text, range, margins, docName, log, progress, fitToSheet);

  PrintOutcome out;
  out.reached = range.first;
  // A file is written as every user's file is: beside it, renamed into place
  // once whole. A queue's job waits in a private spool.
  SafeFileWriter file;
  Spool spool;
  if (toFile) {
    if (!file.Open(QFile::encodeName(QFileInfo(target).absoluteFilePath()).toStdString())) {
      out.status = PrintStatus::StartFailed;
      out.detail = std::strerror(file.Error());
      return out;
    }
  } else if (!spool.Create(QFile::encodeName(QDir::tempPath()).toStdString(), "tvedit32-print-", &out.detail)) {
    out.status = PrintStatus::StartFailed;
    return out;
  }
  // What the dialog chose for the job, read before the output moves.
  const QStringList dialogOptions = toQueue ? printer.printEngine()->property(kCupsOptions).toStringList() : QStringList();
  if (TextPdfSuits(text, range)) {
    // Typewriter text goes through the compact writer on the same paper and
    // resolution, so it paginates as `printer` would.
    printer.setDocName(QString::fromLocal8Bit(docName.c_str()));
    TextPdfPrinter pdf(toFile ? file.Fd() : spool.Fd(), printer);
    out = PrintText(pdf, text, range, margins, docName, log, progress, fitToSheet);
    if (!out.ok() && out.detail.empty()) out.detail = pdf.writeError();
  } else {
    // The spool's name ends in no ".pdf": a queue's engine stays the queue's
    // (its paper and margins), only writing to the spool instead of submitting.
    printer.setOutputFileName(QString::fromStdString(toFile ? file.WritePath() : spool.Path()));
    out = PrintText(printer, text, range, margins, docName, log, progress, fitToSheet);
    printer.setOutputFileName(target);
  }
  if (!out.ok()) return out;

  std::string why;
  bool handed;
  if (toFile) {
    handed = Whole(file.Fd(), &why);
    if (handed && !file.Commit()) {
      handed = false;
      why = std::strerror(file.Error());
    }
  } else {
    handed = Whole(spool.Fd(), &why) && Submit(printer, dialogOptions, spool.Path(), &why);
  }
  if (!handed) {
    if (log) log("(PrintREDoc) 1135 Before GlobalFree");
    out.status = PrintStatus::EndFailed;
    out.detail = why;
  }
  return out;
}

}  // namespace tv
