// Copy as table of 100,000 selected lines: the view's whole copy (lines out
// of the text, page headings learnt, the cut, TSV, CSV and HTML on the
// clipboard), offscreen, beside the plain Copy of the same selection. Prints
// wall and CPU time (the thread's: a loaded machine moves the wall a lot),
// medians of N runs with min and max.
//   table_copy_bench [LINES] [RUNS]
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "richedit/view/TextView.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  // An equipment list, 56 rows to a page under a three-line heading.
  std::string text;
  char row[160];
  for (long i = 0, page = 1; i < lines; ++i) {
    if (i % 60 == 0) {
      std::snprintf(row, sizeof row, "\fACME ESTIMATING SYSTEM                                   PAGE %5ld\n\n", page++);
      text += row;
      text += "ITEM      DESCRIPTION                   QTY UNIT      UNIT COST          AMOUNT\n";
      text += "--------  ------------------------  ------ ----  -------------  --------------\n";
      i += 3;
    }
    std::snprintf(row, sizeof row, "EQ%06ld  CENTRIFUGAL PUMP %4ld HP      %6ld EA   %12s  %14s\n", i, i % 500,
                  i % 97 + 1, "12,345.67", i % 7 ? "1,234,567.89" : "(4,321.00)");
    text += row;
  }
  tv::TextView view;
  view.setText(text);
  view.selectAll();
  auto cpuMs = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  struct Figures {
    std::vector<double> wall, cpu;
  } table, plain;
  for (int r = 0; r < runs; ++r) {
    for (Figures* f : {&table, &plain}) {
      QElapsedTimer t;
      t.start();
      const double c0 = cpuMs();
      if (f == &table) view.copyAsTable();
      else view.copy();
      f->cpu.push_back(cpuMs() - c0);
      f->wall.push_back(t.nsecsElapsed() / 1e6);
    }
  }
  auto line = [&](const char* name, Figures& f) {
    std::sort(f.wall.begin(), f.wall.end());
    std::sort(f.cpu.begin(), f.cpu.end());
    std::printf("%-14s wall median %.0f ms [%.0f, %.0f], CPU median %.0f ms [%.0f, %.0f]\n", name, f.wall[f.wall.size() / 2],
                f.wall.front(), f.wall.back(), f.cpu[f.cpu.size() / 2], f.cpu.front(), f.cpu.back());
  };
  std::printf("%ld lines, %zu bytes of text, %d runs\n", lines, text.size(), runs);
  line("copy as table:", table);
  line("plain copy:", plain);
  return 0;
}
