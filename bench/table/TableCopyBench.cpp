// Copy as table of 100,000 selected lines: the view's whole copy (lines out
// of the text, page headings learnt, the cut, TSV, CSV and HTML on the
// clipboard), offscreen. Prints the median, min and max of N runs.
//   table_copy_bench [LINES] [RUNS]
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>

#include <algorithm>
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
  std::vector<double> ms;
  size_t csvBytes = 0;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    view.copyAsTable();
    ms.push_back(t.nsecsElapsed() / 1e6);
    csvBytes = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/csv")).size();
  }
  std::sort(ms.begin(), ms.end());
  std::printf("copy as table: %ld lines (%zu bytes of text, %zu of CSV): median %.0f ms [min %.0f, max %.0f], %d runs\n",
              lines, text.size(), csvBytes, ms[ms.size() / 2], ms.front(), ms.back(), runs);
  return 0;
}
