// Pictures of project report windows for a person to look at: run under a
// real display (for example Xvfb) it opens a report with its contents tree,
// then the same report split into sections after choosing one, and saves
// each window as a PNG.
//
//   project_shots REPORT.prp OUTDIR [SECTION-TITLE]
#include "core/AppSettings.h"
#include "docview/AppHost.h"
#include "StandInHost.h"
#include "docview/DocTemplate.h"
#include "docview/MessageBox.h"
#include "project/ProjectDoc.h"
#include "view/ContentsForm.h"
#include "view/ProjectFrame.h"
#include "view/ProjectView.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A main window like the program's, with the settings as they are stored.
class ShotHost : public StandInHost {
 public:
  ShotHost() : StandInHost(Options{{1100, 720}, false, true}) {}
};

void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
}

bool Save(QWidget* w, const QString& path) {
  Settle();
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toLocal8Bit().constData());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: project_shots REPORT.prp OUTDIR [SECTION-TITLE]\n");
    return 2;
  }
  QTemporaryDir registry;
  ::setenv("TVEDIT32_REGISTRY_DIR", registry.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  const QString report = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  const QString section = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
  QDir().mkpath(out);

  tv::SetMessageHook([](const tv::MessageRequest& r) {
    std::printf("message: %s\n", r.text.toLocal8Bit().constData());
    return QMessageBox::Ok;
  });
  tv::DocTemplate tmpl(5, QStringLiteral("\nUntitled\n\nProject Reports (*.prp)\n.prp\nTVEdit32.Project.Document"),
                       [] { return new tv::CProjectDoc; }, [] { return new tv::CProjectFrame; },
                       [](QWidget* p) -> tv::View* { return new tv::CProjectView(p); });
  int failures = 0;
  for (const bool split : {false, true}) {
    ShotHost host;
    host.settings->SetSplitSize(split ? 0 : 100);
    auto* doc = static_cast<tv::CProjectDoc*>(tmpl.OpenDocumentFile(report, host.area, false));
    if (!doc) {
      ++failures;
      continue;
    }
    auto* frame = dynamic_cast<tv::CProjectFrame*>(doc->GetFrames().at(0));
    QTreeWidget* tree = frame->ContentsPane()->Tree();
    if (split) {
      // The chosen section, else the last section without sub-sections.
      QTreeWidgetItem* item = nullptr;
      const auto found = tree->findItems(section, Qt::MatchExactly | Qt::MatchRecursive);
      if (!section.isEmpty() && !found.isEmpty()) item = found.front();
      for (int i = tree->topLevelItem(0)->childCount() - 1; !item && i >= 0; --i)
        if (tree->topLevelItem(0)->child(i)->childCount() == 0) item = tree->topLevelItem(0)->child(i);
      tree->setCurrentItem(item);
      frame->ContentsPane()->GoToSection(item);
    }
    if (!Save(&host.window, out + (split ? "/project-split-section.png" : "/project-report.png"))) ++failures;
    for (auto* w : host.area->subWindowList()) w->close();
    Settle();
  }
  return failures == 0 ? 0 : 1;
}
