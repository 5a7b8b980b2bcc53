// Opens project reports the way the application does (a template with the
// project document, the project frame and the report view) inside a stand-in
// application host, with the worked example of a project report on disk.
#pragma once

#include "../parser/WorkedExamples.h"
#include "StandInHost.h"

#include "core/AppSettings.h"
#include "core/ProjectDocTable.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "docview/AppHost.h"
#include "docview/DocTemplate.h"
#include "docview/MessageBox.h"
#include "progress/ProgressTask.h"
#include "project/ProjectDoc.h"
#include "view/ContentsForm.h"
#include "view/ProjectFrame.h"
#include "view/ProjectView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ProjectFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<StandInHost>(StandInHost::Options{{900, 600}, true, true});
    tmpl = std::make_unique<tv::DocTemplate>(
        5, QStringLiteral("\nUntitled\n\nProject Reports (*.prp)\n.prp\nTVEdit32.Project.Document\nTVEdit32 Project Document"),
        [] { return new tv::CProjectDoc; }, [] { return new tv::CProjectFrame; },
        [](QWidget* p) -> tv::View* { return new tv::CProjectView(p); });
    tv::SetMessageHook([this](const tv::MessageRequest& r) {
      messages.push_back(r);
      // What the status bar says while the message is up.
      progressAtMessage.push_back(tv::ProgressTask::Board()->Tasks().size());
      statusAtMessage.push_back(host->messages.isEmpty() ? QString() : host->messages.last());
      return QMessageBox::Ok;
    });
  }
  void TearDown() override {
    tv::SetMessageHook({});
    for (auto* w : host->area->subWindowList()) w->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host.reset();
    tmpl.reset();
  }

  QString WriteFile(const QString& name, const std::string& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  // The worked example, with `extraLines` more bar-chart lines at its end so
  // that the view can scroll any section to its top.
  QString WriteExample(const QString& name = QStringLiteral("PLANT.prp"), int extraLines = 0) {
    std::vector<std::string> lines = tvtest::PlainExampleLines();
    for (int i = 0; i < extraLines; ++i) lines.push_back("  ==");
    return WriteFile(name, tvtest::JoinLines(lines));
  }

  // Opens `path` and waits until its parse and load have ended (the window
  // shows before); null when the open failed or its window went meanwhile.
  tv::CProjectDoc* Open(const QString& path) { return WaitForOpen(OpenAndShow(path)); }
  // Opens `path` and returns as soon as the window shows.
  tv::CProjectDoc* OpenAndShow(const QString& path) {
    return static_cast<tv::CProjectDoc*>(tmpl->OpenDocumentFile(path, host->area, false));
  }
  static tv::CProjectDoc* WaitForOpen(tv::CProjectDoc* opened) {
    QPointer<tv::CProjectDoc> doc(opened);
    QElapsedTimer clock;
    clock.start();
    while (doc && doc->IsOpening() && clock.elapsed() < 30000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return doc.data();
  }
  static tv::CProjectFrame* FrameOf(tv::Document* doc) {
    return dynamic_cast<tv::CProjectFrame*>(doc->GetFrames().at(0));
  }
  static tv::CContentsForm* PaneOf(tv::Document* doc) { return FrameOf(doc)->ContentsPane(); }
  static tv::CProjectView* ViewOf(tv::CProjectDoc* doc) {
    return dynamic_cast<tv::CProjectView*>(doc->ReportView());
  }
  // The tree item whose text is `title` (first match, depth first).
  static QTreeWidgetItem* ItemOf(tv::CContentsForm* pane, const QString& title) {
    const auto found = pane->Tree()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }

  std::unique_ptr<StandInHost> host;
  std::unique_ptr<tv::DocTemplate> tmpl;
  QTemporaryDir dir;
  std::vector<tv::MessageRequest> messages;
  // For each message: the status-bar progress tasks running and the message line.
  std::vector<size_t> progressAtMessage;
  std::vector<QString> statusAtMessage;
};
