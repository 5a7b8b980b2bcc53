// Opens report documents the way the application does (a template with the
// report document, its frame and the report view) inside a StandInHost.
#pragma once

#include "StandInHost.h"

#include "doc/REDoc.h"
#include "docview/DocTemplate.h"
#include "docview/MessageBox.h"
#include "view/ProjectView.h"
#include "view/REFrame.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each test gets a new host, document template and temporary directory. Every message box the code
// under test asks for is stored in `messages` and answered with `answer`, so no dialog ever blocks
// a test.
class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<StandInHost>();
    // Every document opened through this template gets a new CREDoc, CREFrame and CProjectView
    // from these three factories.
    tmpl = std::make_unique<tv::DocTemplate>(
        130, QStringLiteral("\nScan\nScan Report\nScan Reports (*.srp)\n.srp\nTVEdit32.Scan.Document\nScan Report"),
        [] { return new tv::CREDoc; }, [] { return new tv::CREFrame; },
        [](QWidget* p) -> tv::View* { return new tv::CProjectView(p); });
    // Messages are recorded and answered, never shown.
    tv::SetMessageHook([this](const tv::MessageRequest& r) {
      messages.push_back(r);
      // Tests can change `answer` to pick the button a prompt gets; CloseAll changes it to Discard
      // for the time it runs.
      return answer;
    });
  }
  void TearDown() override {
    // Runs while the message hook is still set, so prompts raised by closing frames are still
    // answered here.
    CloseAll();
    tv::SetMessageHook({});
    host.reset();
    tmpl.reset();
  }

  // Returns the path inside the temporary directory even when the open fails; the failure is
  // recorded as a non-fatal test failure.
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  tv::CREDoc* Open(const QString& path) {
    // processEvents lets queued work such as frame activation and status pane updates run before
    // the test looks at them.
    auto* doc = static_cast<tv::CREDoc*>(tmpl->OpenDocumentFile(path, host->area, false));
    QApplication::processEvents();
    return doc;
  }
  // Gives nullptr when the document's first view is not a CProjectView.
  static tv::CProjectView* ViewOf(tv::Document* doc) {
    return dynamic_cast<tv::CProjectView*>(doc->GetFirstView());
  }
  static tv::ChildFrame* FrameOf(tv::Document* doc) { return doc->GetFirstView()->GetParentFrame(); }

  // Closes every window without asking (a test's documents are thrown away).
  void CloseAll() {
    // `answer` is saved and restored, so a test that set its own answer keeps it after this call.
    const auto saved = answer;
    answer = QMessageBox::Discard;
    // Discard answers any save prompt, so modified documents close without being written.
    for (auto* w : host->area->subWindowList()) w->close();
    QApplication::processEvents();
    // Forces deletion of objects queued with deleteLater, which processEvents alone does not do
    // outside an event loop. Frames and views are therefore gone, and their close-time work done,
    // before the caller checks anything.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answer = saved;
  }

  std::unique_ptr<StandInHost> host;
  std::unique_ptr<tv::DocTemplate> tmpl;
  QTemporaryDir dir;
  std::vector<tv::MessageRequest> messages;
  QMessageBox::StandardButton answer = QMessageBox::Ok;
};
