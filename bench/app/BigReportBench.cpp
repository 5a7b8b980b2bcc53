// A big report in the program, end to end, in one process: File Open until the
// first screen is painted, the whole file indexed, Ctrl+End, Page Down and
// jumps anywhere (warm, each painted), a scroll from start to end, a search for
// a string that is not there, and the process's peak resident memory. Prints
// one "name value" line per figure; bench/app/big-report.sh runs it beside
// `wc -l` and `grep -c` on the same file.
//
//   app_big_report_bench REPORT
#include "app/MainFrame.h"
#include "app/TheApp.h"
#include "docview/Document.h"
#include "docview/MessageBox.h"
#include "docview/View.h"
#include "richedit/view/FindOptions.h"
#include "richedit/view/TextView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

double PeakRssMb() {
  rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Print(const char* name, double value) { std::printf("%-24s %.2f\n", name, value); }

// One key press with its paint, in ms.
double Press(tv::TextView* view, int key, Qt::KeyboardModifiers mods) {
  QElapsedTimer t;
  t.start();
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(view, &press);
  view->viewport()->repaint();
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: app_big_report_bench REPORT\n");
    return 2;
  }
  QTemporaryDir registry;
  setenv("TVEDIT32_REGISTRY_DIR", QFile::encodeName(registry.path()).constData(), 1);
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  tv::SetMessageHook([](const tv::MessageRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.toUtf8().constData());
    return QMessageBox::Ok;
  });
  int qtArgc = 1;
  tv::CTheApp app(qtArgc, argv);
  if (!app.InitInstance()) return 1;
  if (tv::CMainFrame* frame = app.GetMainFrame()) {
    frame->resize(1280, 900);
    frame->show();
  }
  QCoreApplication::processEvents();
  const double startRss = PeakRssMb();

  QElapsedTimer clock;
  clock.start();
  tv::Document* doc = app.OpenDocumentFile(QString::fromLocal8Bit(argv[1]));
  if (!doc || !doc->GetFirstView()) {
    std::fprintf(stderr, "the report did not open\n");
    return 1;
  }
  auto* view = dynamic_cast<tv::TextView*>(doc->GetFirstView()->GetWidget());
  if (!view) return 1;
  view->viewport()->repaint();
  const double firstScreen = clock.nsecsElapsed() / 1e6;
  while (view->isIndexing() && clock.elapsed() < 600000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double indexed = clock.nsecsElapsed() / 1e6;
  QCoreApplication::processEvents();

  Print("file_MB", view->textLength() / 1048576.0);
  Print("lines", double(view->lineCount()));
  Print("first_screen_ms", firstScreen);
  Print("indexed_ms", indexed);
  Print("rss_after_index_MB", PeakRssMb());

  // Ctrl+End and back, Page Down: the first of each is cold, the rest warm.
  std::vector<double> ends, downs, jumps;
  double coldEnd = 0;
  for (int i = 0; i < 6; ++i) {
    const double e = Press(view, Qt::Key_End, Qt::ControlModifier);
    if (i > 0)
      ends.push_back(e);
    else
      coldEnd = e;
    Press(view, Qt::Key_Home, Qt::ControlModifier);
  }
  for (int i = 0; i < 60; ++i) downs.push_back(Press(view, Qt::Key_PageDown, Qt::NoModifier));
  // Jumps anywhere (the caret to a random position, made visible and painted),
  // each place visited twice: the second visit is warm.
  std::mt19937_64 rng(42);
  std::vector<int64_t> spots;
  for (int i = 0; i < 40; ++i) spots.push_back(int64_t(rng() % uint64_t(view->textLength())));
  std::vector<double> coldJumps;
  for (int pass = 0; pass < 2; ++pass) {
    for (const int64_t p : spots) {
      QElapsedTimer t;
      t.start();
      view->setSelection(p, p);
      view->viewport()->repaint();
      (pass ? jumps : coldJumps).push_back(t.nsecsElapsed() / 1e6);
    }
  }
  Print("ctrl_end_cold_ms", coldEnd);  // the first: nothing of the file's end read yet
  Print("ctrl_end_warm_ms", Median(ends));
  Print("ctrl_end_warm_min_ms", *std::min_element(ends.begin(), ends.end()));
  Print("ctrl_end_warm_max_ms", *std::max_element(ends.begin(), ends.end()));
  Print("page_down_ms", Median(downs));
  Print("page_down_min_ms", *std::min_element(downs.begin(), downs.end()));
  Print("page_down_max_ms", *std::max_element(downs.begin(), downs.end()));
  Print("jump_warm_ms", Median(jumps));
  Print("jump_warm_min_ms", *std::min_element(jumps.begin(), jumps.end()));
  Print("jump_warm_max_ms", *std::max_element(jumps.begin(), jumps.end()));
  Print("jump_first_visit_ms", Median(coldJumps));

  // From the start to the end: 2000 evenly spread screens, each painted.
  QScrollBar* bar = view->verticalScrollBar();
  clock.restart();
  for (int i = 0; i <= 2000; ++i) {
    bar->setValue(int(bar->minimum() + (int64_t(bar->maximum() - bar->minimum()) * i) / 2000));
    view->viewport()->repaint();
  }
  Print("scroll_2000_screens_ms", clock.nsecsElapsed() / 1e6);

  // A string that is nowhere in the report: the whole text is searched.
  view->setSelection(0, 0);
  tv::FindOptions find;
  find.what = QStringLiteral("no such text in this report");
  clock.restart();
  const bool found = view->findNext(find);
  Print("search_absent_ms", clock.nsecsElapsed() / 1e6);
  if (found) std::fprintf(stderr, "the absent string was found\n");
  // The same with Match case, which is what grep -c does.
  view->setSelection(0, 0);
  find.matchCase = true;
  clock.restart();
  const bool foundCase = view->findNext(find);
  Print("search_absent_case_ms", clock.nsecsElapsed() / 1e6);
  if (foundCase) std::fprintf(stderr, "the absent string was found\n");

  Print("rss_before_open_MB", startRss);
  Print("peak_rss_MB", PeakRssMb());
  doc->OnCloseDocument();
  return 0;
}
