// What the print job's look at the report file costs beside the page it
// guards: a file-backed report of PAGES pages (60 lines each) printed to a
// PDF file through the job (spool, page loop, rename), its thread CPU time
// per page, and the same thread's time per look at the file (checkSource: an
// fstat of the descriptor and a stat of the name) taken alone; the ratio is
// what one look a page adds. Medians of five runs, offscreen.
//
//   print_job_bench [PAGES]      (default 1000)
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "print/PrintJob.h"
#include "richedit/buffer/TextBuffer.h"

namespace {

double ThreadCpuUs() {
  timespec ts {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  QTemporaryDir dir;
  const std::string report = dir.filePath(QStringLiteral("r.srp")).toStdString();
  {
    std::string bytes;
    for (int p = 1; p <= pages; ++p) {
      bytes += "\fSCAN REPORT PAGE " + std::to_string(p) + "\r\n";
      for (int l = 0; l < 59; ++l) bytes += "  " + std::string(76, 'a' + l % 26) + "\r\n";
    }
    std::FILE* f = std::fopen(report.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) return 1;
  }
  tv::TextBuffer text;
  if (!text.openFile(::open(report.c_str(), O_RDONLY | O_CLOEXEC), report)) return 1;
  text.waitForLoad();

  std::vector<double> perPage, perLook;
  for (int run = 0; run < 5; ++run) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    double t = ThreadCpuUs();
    const tv::PrintOutcome out = tv::PrintJob(printer, text, {0, text.length()}, {500, 500, 500, 500}, "bench", {});
    if (!out.ok()) return 1;
    perPage.push_back((ThreadCpuUs() - t) / out.pages);
    constexpr int kLooks = 20000;
    t = ThreadCpuUs();
    for (int i = 0; i < kLooks; ++i)
      if (text.checkSource() != tv::SourceChange::None) return 1;
    perLook.push_back((ThreadCpuUs() - t) / kLooks);
  }
  const double page = Median(perPage), look = Median(perLook);
  std::printf("pages %d: page %.1f us, look at the file %.2f us, a look per page adds %.3f%%\n", pages, page, look,
              100.0 * look / page);
  return 0;
}
