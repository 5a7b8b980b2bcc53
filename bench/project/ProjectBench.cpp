// End-to-end figures of opening project reports in the viewer (offscreen,
// page cache warm): the open request to the tree filled and the first page
// painted, then a double-click on the last section and on the biggest one.
// Every size is measured on two reports: one of many small sections, and one
// of few report groups whose sections run to tens of MB (where a split
// report's section is a big text to show). Each case runs in a child process
// so that its peak resident memory can be read as well.
//
//   project_bench [--runs N] [--sizes MB,MB,...] [--dir DIR]
#include "ReportGenerator.h"

#include "core/AppSettings.h"
#include "core/DocPrefs.h"
#include "core/SectionTable.h"
#include "docview/AppHost.h"
#include "StandInHost.h"
#include "docview/DocTemplate.h"
#include "docview/MessageBox.h"
#include "project/ProjectDoc.h"
#include "view/ContentsForm.h"
#include "view/ProjectFrame.h"
#include "view/ProjectView.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTreeWidget>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

struct Result {
  double openMs = 0;       // open request to the tree filled and the frame shown
  double paintMs = 0;      // open request to the first page painted
  double gotoMs = 0;       // double-click on the last section, right after the open
  double gotoAgainMs = 0;  // the same once more
  double gotoBigMs = 0;    // double-click on the biggest section, after those
  double bigMb = 0;        // the biggest section's size
  int sections = 0;
  int topOk = 0;  // the section's line became the top line
  int ok = 0;
};

// One case in this (child) process.
Result RunCase(const std::string& path, int splitSizeMb) {
  Result r;
  static int argc = 1;
  static char name[] = "project_bench";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  BenchHost host;
  host.settings->SetSplitSize(splitSizeMb);
  tv::SetMessageHook([](const tv::MessageRequest&) { return QMessageBox::Ok; });
  tv::DocTemplate tmpl(5, QStringLiteral("\nUntitled\n\nProject Reports (*.prp)\n.prp\nTVEdit32.Project.Document"),
                       [] { return new tv::CProjectDoc; }, [] { return new tv::CProjectFrame; },
                       [](QWidget* p) -> tv::View* { return new tv::CProjectView(p); });
  QApplication::processEvents();

  const bool split = splitSizeMb < 1000;
  const auto t0 = Clock::now();
  auto* doc = static_cast<tv::CProjectDoc*>(tmpl.OpenDocumentFile(QString::fromStdString(path), host.area, false));
  const auto t1 = Clock::now();
  if (!doc) return r;
  auto* view = dynamic_cast<tv::CProjectView*>(doc->GetReportView());
  view->viewport()->repaint();
  const auto t2 = Clock::now();
  r.openMs = Ms(t0, t1);
  r.paintMs = Ms(t0, t2);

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
  r.gotoMs = Ms(t3, t4);
  r.gotoAgainMs = Ms(t4, t5);
  r.gotoBigMs = Ms(t6, t7);
  r.bigMb = static_cast<double>(bigBytes) / 1048576.0;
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
    const Result r = RunCase(path, splitSizeMb);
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
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      std::string list = argv[++i];
      for (size_t p = 0; p < list.size();) {
        sizes.push_back(std::atoi(list.c_str() + p));
        const size_t c = list.find(',', p);
        p = c == std::string::npos ? list.size() : c + 1;
      }
    } else {
      std::fprintf(stderr, "usage: project_bench [--runs N] [--sizes MB,MB,...] [--dir DIR]\n");
      return 2;
    }
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char regTemplate[] = "/tmp/tvprojbench.XXXXXX";
  if (const char* reg = ::mkdtemp(regTemplate)) ::setenv("TVEDIT32_REGISTRY_DIR", reg, 1);

  std::printf("%-30s %8s %10s %10s %10s %10s %9s %10s %9s %9s %6s\n", "case", "sections", "open ms", "paint ms",
              "goto ms", "again ms", "big MB", "big ms", "RSS MB", "RSS/file", "top");
  for (int mb : sizes) {
    // Many small sections (40 report groups), then few big ones (4 groups: a
    // quarter of the report each, tens of MB from the 100 MB report on).
    for (const int groups : {40, 4}) {
      const bool bigSections = groups < 40;
      const std::string path =
          dir + "/project-" + std::to_string(mb) + "m" + (bigSections ? "-" + std::to_string(groups) + "-groups" : "") + ".prp";
      // At least the nominal size, so that the default split size of 100 MB splits the 100 MB report.
      if (!EnsureReport(path, int64_t{mb} << 20, groups)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      const double fileMb = static_cast<double>(FileSize(path)) / 1048576.0;
      for (bool split : {false, true}) {
        // Split at the default 100 MB; a report of 100 MB or less is split at half its size.
        const int splitSize = !split ? 4000 : (fileMb > 100.0 ? 100 : static_cast<int>(fileMb / 2));
        std::vector<Sample> samples;
        for (int run = 0; run < runs; ++run) {
          WarmCache(path);
          samples.push_back(InChild(path, splitSize));
        }
        std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.r.paintMs < b.r.paintMs; });
        const Sample& m = samples[samples.size() / 2];
        char label[64];
        const char* kind = bigSections ? " big sect." : "";
        if (split)
          std::snprintf(label, sizeof label, "%.0f MB%s split at %d", fileMb, kind, splitSize);
        else
          std::snprintf(label, sizeof label, "%.0f MB%s not split", fileMb, kind);
        if (!m.r.ok) {
          std::printf("%-30s failed\n", label);
          continue;
        }
        std::printf("%-30s %8d %10.0f %10.0f %10.1f %10.1f %9.1f %10.1f %9.0f %9.2f %6s\n", label, m.r.sections,
                    m.r.openMs, m.r.paintMs, m.r.gotoMs, m.r.gotoAgainMs, m.r.bigMb, m.r.gotoBigMs, m.maxRssMb,
                    m.maxRssMb / fileMb, m.r.topOk ? "ok" : "WRONG");
        std::fflush(stdout);
      }
    }
  }
  std::printf("(median of %d runs by paint time; each run a fresh process; goto: a section near the end,\n"
              " right after the open, while the line index may still be building; big: then the biggest section\n"
              " (not a group heading), its size and the time to show it; top: their lines became the top line)\n",
              runs);
  return 0;
}
