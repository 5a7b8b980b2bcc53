// End-to-end figures of opening project reports in the viewer (offscreen,
// page cache warm): the open request to the first page painted (the window
// shows before the parse ends), the longest stall of the interface thread from
// the open request until load and parse have ended (a 1 ms heartbeat timer),
// the bytes the process read meanwhile (/proc/self/io rchar) against the
// file's size, and the same for the same bytes opened as a scan report (.srp,
// a hard link beside the report). Then a double-click on the last section and
// on the biggest one, and in split mode the longest stall while the biggest
// section streams in.
// Every size is measured on two reports: one of many small sections, and one
// of few report groups whose sections run to tens of MB (where a split
// report's section is a big text to show). Each case runs in a child process
// so that its peak resident memory can be read as well.
//
//   project_bench [--runs N] [--sizes MB,MB,...] [--groups 40|4] [--dir DIR]
#include "ReportGenerator.h"

#include "core/AppSettings.h"
#include "core/DocPrefs.h"
#include "core/SectionTable.h"
#include "doc/REDoc.h"
#include "docview/AppHost.h"
#include "StandInHost.h"
#include "docview/DocTemplate.h"
#include "docview/MessageBox.h"
#include "project/ProjectDoc.h"
#include "view/ContentsForm.h"
#include "view/ProjectFrame.h"
#include "view/ProjectView.h"
#include "view/REFrame.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// A main window like the program's, with the settings as they are stored.
class BenchHost : public StandInHost {
 public:
  BenchHost() : StandInHost(Options{{1280, 900}, false, true}) {}
};

int64_t FileSize(const std::string& path);

// Bytes read by this process so far (every thread), as the kernel counts them.
int64_t BytesRead() {
  std::FILE* f = std::fopen("/proc/self/io", "r");
  if (!f) return -1;
  char line[128];
  long long value = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "rchar: %lld", &value) == 1) break;
  std::fclose(f);
  return value;
}

// The longest time between two turns of the event loop while it runs.
class Heartbeat {
 public:
  Heartbeat() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
  }
  void Start() {
    worst_ = 0;
    clock_.start();
    timer_.start();
  }
  void Beat() {
    worst_ = std::max(worst_, clock_.nsecsElapsed() / 1e6);
    clock_.restart();
  }
  double Stop() {
    timer_.stop();
    return worst_;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double worst_ = 0;
};

struct Result {
  double openMs = 0;       // open request to the frame shown (the parse may still run)
  double paintMs = 0;      // open request to the first page painted
  double doneMs = 0;       // open request to load and parse ended (tree filled)
  double stallMs = 0;      // longest interface stall from the open request until then
  double readRatio = 0;    // bytes read meanwhile / file size
  double bigStallMs = 0;   // split mode: longest stall while the biggest section streams in
  double gotoMs = 0;       // double-click on the last section, right after the open
  double gotoAgainMs = 0;  // the same once more
  double gotoBigMs = 0;    // double-click on the biggest section, after those
  double bigMb = 0;        // the biggest section's size
  int sections = 0;
  int topOk = 0;  // the section's line became the top line
  int ok = 0;
};

// The command line each case's application is made with (one case per child process).
int& BenchArgc() {
  static int argc = 1;
  return argc;
}
char** BenchArgv() {
  static char name[] = "project_bench";
  static char* argv[] = {name, nullptr};
  return argv;
}

// Runs the event loop until `done`, at most two minutes.
template <typename Done>
void RunUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The same bytes as a scan report: first page, stall, bytes read.
Result RunScanCase(const std::string& path) {
  Result r;
  QApplication app(BenchArgc(), BenchArgv());
  BenchHost host;
  tv::SetMessageHook([](const tv::MessageRequest&) { return QMessageBox::Ok; });
  tv::DocTemplate tmpl(3, QStringLiteral("\nUntitled\n\nScan Reports (*.srp)\n.srp\nTVEdit32.Scan.Document"),
                       [] { return new tv::CREDoc; }, [] { return new tv::CREFrame; },
                       [](QWidget* p) -> tv::View* { return new tv::CProjectView(p); });
  QApplication::processEvents();
  Heartbeat beat;
  beat.Start();
  const int64_t read0 = BytesRead();
  const auto t0 = Clock::now();
  tv::Document* doc = tmpl.OpenDocumentFile(QString::fromStdString(path), host.area, false);
  const auto t1 = Clock::now();
  if (!doc || !doc->GetFirstView()) return r;
  auto* view = dynamic_cast<tv::TextView*>(doc->GetFirstView()->GetWidget());
  if (!view) return r;
  view->viewport()->repaint();
  const auto t2 = Clock::now();
  RunUntil([&] { return !view->isIndexing(); });
  const auto t3 = Clock::now();
  r.stallMs = beat.Stop();
  r.openMs = Ms(t0, t1);
  r.paintMs = Ms(t0, t2);
  r.doneMs = Ms(t0, t3);
  r.readRatio = static_cast<double>(BytesRead() - read0) / static_cast<double>(std::max<int64_t>(view->textLength(), 1));
  r.ok = 1;
  r.topOk = 1;
  return r;
}

// One case in this (child) process.
Result RunCase(const std::string& path, int splitSizeMb) {
  Result r;
  QApplication app(BenchArgc(), BenchArgv());
  BenchHost host;
  host.settings->SetSplitSize(splitSizeMb);
  tv::SetMessageHook([](const tv::MessageRequest&) { return QMessageBox::Ok; });
  tv::DocTemplate tmpl(5, QStringLiteral("\nUntitled\n\nProject Reports (*.prp)\n.prp\nTVEdit32.Project.Document"),
                       [] { return new tv::CProjectDoc; }, [] { return new tv::CProjectFrame; },
                       [](QWidget* p) -> tv::View* { return new tv::CProjectView(p); });
  QApplication::processEvents();

  const bool split = splitSizeMb < 1000;
  Heartbeat beat;
  beat.Start();
  const int64_t read0 = BytesRead();
  const auto t0 = Clock::now();
  auto* doc = static_cast<tv::CProjectDoc*>(tmpl.OpenDocumentFile(QString::fromStdString(path), host.area, false));
  const auto t1 = Clock::now();
  if (!doc) return r;
  auto* view = dynamic_cast<tv::CProjectView*>(doc->ReportView());
  view->viewport()->repaint();
  const auto t2 = Clock::now();
  r.openMs = Ms(t0, t1);
  r.paintMs = Ms(t0, t2);
  QPointer<tv::CProjectDoc> guard(doc);
  RunUntil([&] { return !guard || (!guard->IsOpening() && !view->isIndexing()); });
  if (!guard) return r;
  r.doneMs = Ms(t0, Clock::now());
  r.stallMs = beat.Stop();
  r.readRatio = static_cast<double>(BytesRead() - read0) / static_cast<double>(FileSize(path));

  auto* frame = dynamic_cast<tv::CProjectFrame*>(doc->GetFrames().at(0));
  tv::CContentsForm* pane = frame->ContentsPane();
  QTreeWidget* tree = pane->Tree();
  r.sections = static_cast<int>(pane->SectionTitles().size());
  // A section far into the report but not on its last screen: the last
  // sub-section of the last group (a part of the appendices).
  QTreeWidgetItem* root = tree->topLevelItem(0);
  QTreeWidgetItem* last = nullptr;
  for (int i = root->childCount() - 1; i >= 0 && !last; --i)
    if (root->child(i)->childCount() > 0) last = root->child(i)->child(root->child(i)->childCount() - 1);
  if (!last) return r;
  // The biggest section that is not a group heading (those span their group).
  QTreeWidgetItem* big = nullptr;
  int64_t bigBytes = -1;
  std::vector<QTreeWidgetItem*> pending{root};
  while (!pending.empty()) {
    QTreeWidgetItem* item = pending.back();
    pending.pop_back();
    for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
    if (item->childCount() > 0) continue;
    const tv::SectionEntry* e = doc->Table().entry(item->data(0, tv::CContentsForm::kItemDataRole).toInt() - 1);
    if (e && e->end - e->start > bigBytes) {
      bigBytes = e->end - e->start;
      big = item;
    }
  }
  if (!big) return r;
  const auto t3 = Clock::now();
  pane->GoToSection(last);
  view->viewport()->repaint();
  const auto t4 = Clock::now();
  pane->GoToSection(last);
  view->viewport()->repaint();
  const auto t5 = Clock::now();
  const tv::SectionEntry* entry = doc->Table().entry(last->data(0, tv::CContentsForm::kItemDataRole).toInt() - 1);
  view->buffer().waitForIndex();
  r.topOk = split ? view->firstVisibleLine() == 0
                  : view->firstVisibleLine() == view->lineFromChar(entry->start);
  const auto t6 = Clock::now();
  pane->GoToSection(big);
  view->viewport()->repaint();
  const auto t7 = Clock::now();
  const tv::SectionEntry* bigEntry = doc->Table().entry(big->data(0, tv::CContentsForm::kItemDataRole).toInt() - 1);
  view->buffer().waitForIndex();
  r.topOk = r.topOk && (split ? view->firstVisibleLine() == 0
                              : view->firstVisibleLine() == view->lineFromChar(bigEntry->start));
  if (split) {
    // The biggest shown text, through the contents pane's own path, with the
    // heartbeat running until it has arrived whole.
    int32_t biggest = 0;
    for (int32_t i = 0; i < doc->Table().entryCount(); ++i) {
      const tv::SectionEntry* e = doc->Table().entry(i);
      const tv::SectionEntry* b = doc->Table().entry(biggest);
      if (e && b && e->textLength > b->textLength) biggest = i;
    }
    QCoreApplication::processEvents();
    beat.Start();
    doc->StreamSectionIntoView(biggest);
    view->viewport()->repaint();
    RunUntil([&] { return !view->isIndexing(); });
    r.bigStallMs = beat.Stop();
    r.bigMb = static_cast<double>(doc->Table().entry(biggest)->textLength) / 1048576.0;
  }
  r.gotoMs = Ms(t3, t4);
  r.gotoAgainMs = Ms(t4, t5);
  r.gotoBigMs = Ms(t6, t7);
  if (!split) r.bigMb = static_cast<double>(bigBytes) / 1048576.0;
  r.ok = 1;
  return r;
}

struct Sample {
  Result r;
  double maxRssMb = 0;
};

Sample InChild(const std::string& path, int splitSizeMb) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const Result r = splitSizeMb < 0 ? RunScanCase(path) : RunCase(path, splitSizeMb);
    if (::write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
    _exit(0);
  }
  ::close(fds[1]);
  Sample s;
  if (::read(fds[0], &s.r, sizeof s.r) != static_cast<ssize_t>(sizeof s.r)) s.r = Result{};
  ::close(fds[0]);
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  s.maxRssMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  return s;
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

void WarmCache(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  static char buf[1 << 20];
  while (std::fread(buf, 1, sizeof buf, f) > 0) {
  }
  std::fclose(f);
}

bool EnsureReport(const std::string& path, int64_t bytes, int groups) {
  if (FileSize(path) >= bytes) return true;
  std::printf("generating %s (about %lld MB) ...\n", path.c_str(), static_cast<long long>(bytes >> 20));
  std::fflush(stdout);
  tvgen::Options o;
  o.groups = groups;
  o.targetBytes = bytes * 110 / 100;  // the generator lands a little short of its target
  std::FILE* f = std::fopen(path.c_str(), "wb");
  return f && tvgen::WriteReport(o, f) && std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = TV_BENCH_DATA_DIR;
  std::vector<int> sizes = {100, 1024};
  std::vector<int> shapes = {40, 4};
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--groups" && i + 1 < argc) {
      shapes = {std::max(1, std::atoi(argv[++i]))};
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      std::string list = argv[++i];
      for (size_t p = 0; p < list.size();) {
        sizes.push_back(std::atoi(list.c_str() + p));
        const size_t c = list.find(',', p);
        p = c == std::string::npos ? list.size() : c + 1;
      }
    } else {
      std::fprintf(stderr, "usage: project_bench [--runs N] [--sizes MB,MB,...] [--groups 40|4] [--dir DIR]\n");
      return 2;
    }
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char regTemplate[] = "/tmp/tvprojbench.XXXXXX";
  if (const char* reg = ::mkdtemp(regTemplate)) ::setenv("TVEDIT32_REGISTRY_DIR", reg, 1);

  std::printf("%-30s %8s %8s %8s %8s %8s %6s %8s %8s %7s %8s %8s %7s %8s %4s\n", "case", "sections", "open ms",
              "paint ms", "vs srp", "done ms", "stall", "read/f", "goto ms", "again", "big MB", "big ms", "big st",
              "RSS MB", "top");
  for (int mb : sizes) {
    // Many small sections (40 report groups), then few big ones (4 groups: a
    // quarter of the report each, tens of MB from the 100 MB report on).
    for (const int groups : shapes) {
      const bool bigSections = groups < 40;
      const std::string path =
          dir + "/project-" + std::to_string(mb) + "m" + (bigSections ? "-" + std::to_string(groups) + "-groups" : "") + ".prp";
      // At least the nominal size, so that the default split size of 100 MB splits the 100 MB report.
      if (!EnsureReport(path, int64_t{mb} << 20, groups)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      const double fileMb = static_cast<double>(FileSize(path)) / 1048576.0;
      // The same bytes as a scan report (a hard link, no second copy).
      const std::string scanPath = path.substr(0, path.size() - 4) + ".srp";
      if (FileSize(scanPath) != FileSize(path)) {
        ::unlink(scanPath.c_str());
        if (::link(path.c_str(), scanPath.c_str()) != 0) std::fprintf(stderr, "cannot link %s\n", scanPath.c_str());
      }
      double scanPaintMs = 0;
      for (int kind : {-1, 0, 1}) {
        const bool split = kind == 1;
        // Split at the default 100 MB; a report of 100 MB or less is split at half its size.
        const int splitSize = kind < 0 ? -1 : !split ? 4000 : (fileMb > 100.0 ? 100 : static_cast<int>(fileMb / 2));
        const std::string& open = kind < 0 ? scanPath : path;
        std::vector<Sample> samples;
        for (int run = 0; run < runs; ++run) {
          WarmCache(open);
          samples.push_back(InChild(open, splitSize));
        }
        std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.r.paintMs < b.r.paintMs; });
        const Sample& m = samples[samples.size() / 2];
        char label[64];
        const char* shape = bigSections ? " big sect." : "";
        if (kind < 0)
          std::snprintf(label, sizeof label, "%.0f MB%s as .srp", fileMb, shape);
        else if (split)
          std::snprintf(label, sizeof label, "%.0f MB%s split at %d", fileMb, shape, splitSize);
        else
          std::snprintf(label, sizeof label, "%.0f MB%s not split", fileMb, shape);
        if (!m.r.ok) {
          std::printf("%-30s failed\n", label);
          continue;
        }
        if (kind < 0) scanPaintMs = m.r.paintMs;
        // The worst stall of all runs: one stall is one too many.
        double stall = 0;
        for (const Sample& x : samples) stall = std::max(stall, x.r.stallMs);
        std::printf("%-30s %8d %8.0f %8.0f %8.2f %8.0f %6.0f %8.2f %8.1f %7.1f %7.1f %8.1f %8.0f %7.0f %4s\n", label,
                    m.r.sections, m.r.openMs, m.r.paintMs, scanPaintMs > 0 ? m.r.paintMs / scanPaintMs : 0.0,
                    m.r.doneMs, stall, m.r.readRatio, m.r.gotoMs, m.r.gotoAgainMs, m.r.bigMb, m.r.gotoBigMs,
                    m.r.bigStallMs, m.maxRssMb, m.r.topOk ? "ok" : "WRONG");
        std::fflush(stdout);
      }
    }
  }
  std::printf("(median of %d runs by paint time, stall the worst of them; each run a fresh process; open/paint:\n"
              " the open request to the window shown / its first page painted; vs srp: paint against the same\n"
              " bytes as .srp; done: load and parse ended; stall: longest gap of a 1 ms heartbeat on the interface\n"
              " thread from the open request to done; read/f: bytes read (rchar) / file size; goto: a section near\n"
              " the end; big: the biggest section, its size and the time of the double-click; big st: split mode,\n"
              " the longest stall while the biggest shown text streams in; top: their lines became the top line)\n",
              runs);
  return 0;
}
