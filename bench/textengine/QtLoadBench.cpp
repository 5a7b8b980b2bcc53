// textengine_qt_bench: the record figure of why the engine is ours: the same
// 100 MB report loaded into QPlainTextEdit (offscreen, shown, events processed)
// against a TextBuffer loading it through StreamInBlock, each in its own
// process for its peak memory.
//
// usage: textengine_qt_bench [--size 100M] [--file PATH] [--runs 1]
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "core/StreamInBlock.h"
#include "richedit/buffer/TextBuffer.h"

using namespace tvbench;

int main(int argc, char** argv) {
  // Defaults: a 100 MiB report, one run.
  const ReportArgs args = parseReportArgs(argc, argv, int64_t(100) << 20, 1);
  const int64_t size = args.size;
  const std::string& path = args.path;
  const int runs = args.runs;
  if (!ensureReport(path, size)) return 1;
  warmCache(path);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

  std::vector<double> ours, oursIndex, qt, oursRss, qtRss;
  for (int r = 0; r < runs; ++r) {
    // Our load in a child of its own; inChild appends the peak memory as a third figure, hence
    // at(2).
    auto v = inChild([&](std::vector<double>& out) {
      const double t0 = nowSeconds();
      const int fd = ::open(path.c_str(), O_RDONLY);
      tv::TextBuffer b;
      tv::EditStream es;
      es.cookie = fd;
      es.callback = &tv::StreamInBlock;
      tv::StreamInOptions o;
      o.sizeHint = fileSize(path);
      b.streamIn(es, o);
      ::close(fd);
      // t1 is taken when streamIn returns; the second figure also waits for the line index.
      const double t1 = nowSeconds();
      b.waitForIndex();
      out = {t1 - t0, nowSeconds() - t0};
    });
    ours.push_back(v.at(0));
    oursIndex.push_back(v.at(1));
    oursRss.push_back(v.at(2));
    // The Qt load in a second child. The window is shown and its events processed before t0, so
    // window creation is not timed; with one figure, the peak memory lands at(1).
    v = inChild([&](std::vector<double>& out) {
      int qargc = 1;
      char name[] = "textengine_qt_bench";
      char* qargv[] = {name, nullptr};
      QApplication app(qargc, qargv);
      QPlainTextEdit edit;
      edit.resize(1920, 1080);
      edit.show();
      app.processEvents();
      const double t0 = nowSeconds();
      QFile f(QString::fromStdString(path));
      if (!f.open(QIODevice::ReadOnly)) std::_Exit(1);
      // fromLatin1 turns each byte into one character, with no decoding.
      edit.setPlainText(QString::fromLatin1(f.readAll()));
      // Processing events after setPlainText counts the queued layout and paint work.
      app.processEvents();
      out = {nowSeconds() - t0};
    });
    qt.push_back(v.at(0));
    qtRss.push_back(v.at(1));
  }
  const double mb = 1048576.0;
  std::printf("file %s: %.1f MB, medians of %d runs\n", path.c_str(), fileSize(path) / mb, runs);
  std::printf("  QPlainTextEdit load         %8.3f s, peak RSS %8.1f MB\n", median(qt), median(qtRss) / mb);
  std::printf("  TextBuffer to first screen  %8.3f s, peak RSS %8.1f MB\n", median(ours), median(oursRss) / mb);
  std::printf("  TextBuffer to full index    %8.3f s\n", median(oursIndex));
  // Above 1, QPlainTextEdit took longer than TextBuffer.
  std::printf("  ratio QPlainTextEdit / TextBuffer (first screen) %.1f, (full index) %.1f\n",
              median(qt) / median(ours), median(qt) / median(oursIndex));
  return 0;
}
