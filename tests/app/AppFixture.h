// A fresh application object per test, on the offscreen platform, with the
// registry in a temporary folder, message boxes captured and dialogs answered
// (TestPrompts) instead of shown.
#pragma once

#include "app/MainFrame.h"
#include "app/TheApp.h"
#include "core/Profile.h"
#include "docview/ChildFrame.h"
#include "docview/CommandIds.h"
#include "docview/CommandRouter.h"
#include "docview/DocManager.h"
#include "docview/Document.h"
#include "docview/MessageBox.h"
#include "docview/View.h"
#include "TestPrompts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Readable failure output for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& s : l) *os << '"' << s.toStdString() << "\" ";
  *os << '}';
}

namespace tvtest {

// A document and view with known handlers, so that routing can be checked
// without the report classes.
class TestView : public QWidget, public tv::View {
 public:
  explicit TestView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    OnCommand(tv::cmd::kEditCopy, [this] { ran.push_back("view copy"); });
    OnCommand(tv::cmd::kCharBold, [this] { ran.push_back("view bold"); });
    OnUpdate(tv::cmd::kCharBold, [](tv::CmdUI& ui) {
      ui.Enable();
      ui.SetCheck(true);
    });
  }
  QWidget* GetWidget() override { return this; }
  void UpdateLineDisplay() override {
    if (tv::AppHost::Instance()) tv::AppHost::Instance()->SetPaneText(tv::cmd::kPaneLine, lineText);
  }
  std::vector<std::string> ran;
  QString lineText = QStringLiteral("Ln 1 of 1");
};

class TestDoc : public tv::Document {
 public:
  bool OnOpenDocument(const QString& path) override {
    if (!Document::OnOpenDocument(path)) return false;
    ++opens;
    return true;
  }
  int opens = 0;
};

class TestFrame : public tv::ChildFrame {
 public:
  TestFrame() {
    // The frame also has a Copy handler: the view's must win.
    OnCommand(tv::cmd::kEditCopy, [this] { ran.push_back("frame copy"); });
    OnCommand(tv::cmd::kWordWrap, [this] { ran.push_back("frame wrap"); });
  }
  std::vector<std::string> ran;
};

inline tv::CTheApp::TemplateClasses TestClasses() {
  tv::CTheApp::TemplateClasses c;
  c.reportDocument = [] { return static_cast<tv::Document*>(new TestDoc); };
  c.projectDocument = c.reportDocument;
  c.reportFrame = [] { return static_cast<tv::ChildFrame*>(new TestFrame); };
  c.projectFrame = c.reportFrame;
  c.view = [](QWidget* p) { return static_cast<tv::View*>(new TestView(p)); };
  return c;
}

class AppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static QTemporaryDir dir;  // one store for the process: the store keeps its files open
    setenv("TVEDIT32_REGISTRY_DIR", QFile::encodeName(dir.path()).constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  void SetUp() override {
    ASSERT_TRUE(files.isValid());
    tv::WriteProfileString("Settings", nullptr, nullptr);
    tv::WriteProfileString("Recent File List", nullptr, nullptr);
    tv::SetMessageHook([this](const tv::MessageRequest& r) {
      messages.push_back(r);
      return answer;
    });
    tv::CTheApp::SetTemplateClasses(TestClasses());
  }

  void TearDown() override {
    app.reset();
    tv::SetMessageHook({});
    tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());
  }

  // Constructs the application with these parameters (after the program name).
  tv::CTheApp& Start(const std::vector<std::string>& params = {}) {
    args = {"TVEdit32"};
    for (const auto& p : params) args.push_back(p);
    argv.clear();
    for (auto& a : args) argv.push_back(a.data());
    argc = static_cast<int>(argv.size());
    app = std::make_unique<tv::CTheApp>(argc, argv.data());
    app->SetPrompts(&prompts);  // dialogs are answered by the test, never shown
    return *app;
  }

  QString MakeFile(const QString& name, const QByteArray& bytes = "report\f page 2\n") {
    const QString path = files.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }

  tv::CMainFrame* Frame() { return app->GetMainFrame(); }
  std::vector<tv::Document*> Docs() { return app->GetDocManager()->GetDocuments(); }

  QTemporaryDir files;
  TestPrompts prompts;
  std::vector<std::string> args;
  std::vector<char*> argv;
  int argc = 0;
  std::unique_ptr<tv::CTheApp> app;
  std::vector<tv::MessageRequest> messages;
  QMessageBox::StandardButton answer = QMessageBox::Ok;
};

}  // namespace tvtest
