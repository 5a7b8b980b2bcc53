// The desktop's standard keys, pressed on the real main window and report
// views: what each does is checked by its effect (a window gone, a file
// written, the selection moved, a format applied), and each shows in its menu.
#include "AppFixture.h"

#include "richedit/view/FindOptions.h"
#include "richedit/view/TextView.h"

#include <QAction>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>

using namespace tvtest;

namespace {

// Runs pending events, then delivers deferred deletions so windows closed with deleteLater are
// really gone, then runs the events those deletions posted; a closed subwindow can otherwise still
// be listed.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  // An unopenable file reads as empty, so a save that never happened fails the comparison instead
  // of the test.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The key text a menu entry shows for a command.
QString MenuKeys(QMainWindow* frame, int id) {
  // Walks every menu breadth first, queueing submenus as they appear, and matches on the action's
  // data holding the command id; the shortcut comes back in portable text such as "Ctrl+Shift+S",
  // or empty when no entry carries the id.
  for (QAction* top : frame->menuBar()->actions()) {
    if (!top->menu()) continue;
    QList<QMenu*> menus{top->menu()};
    while (!menus.isEmpty()) {
      QMenu* m = menus.takeFirst();
      for (QAction* a : m->actions()) {
        if (a->menu()) menus << a->menu();
        if (a->data().toInt() == id) return a->shortcut().toString(QKeySequence::PortableText);
      }
    }
  }
  return {};
}

}  // namespace

class StandardKeys : public AppTest {
 protected:
  // Every test starts with the default templates, an initialised program and its frame active; the
  // key clicks below go through the frame's shortcuts, so the test waits until the window is
  // really active.
  void SetUp() override {
    AppTest::SetUp();
    tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());
    auto& a = Start();
    ASSERT_TRUE(a.InitInstance());
    QApplication::setActiveWindow(Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
  }

  // Opens the file, settles so the new subwindow is the active child, then reaches its view
  // through that child; null when opening failed or the child holds no TextView. Focus goes to the
  // view so key clicks land there.
  tv::TextView* OpenReport(const QString& name, const QByteArray& bytes) {
    tv::Document* doc = app->OpenDocumentFile(MakeFile(name, bytes));
    Settle();
    if (!doc) return nullptr;
    auto* frame = dynamic_cast<tv::ChildFrame*>(Frame()->ActiveChild());
    auto* view = frame ? dynamic_cast<tv::TextView*>(frame->GetActiveView()->GetWidget()) : nullptr;
    if (view) view->setFocus();
    return view;
  }
  // The same lookup as OpenReport, without opening anything or moving focus.
  tv::TextView* ActiveView() {
    auto* frame = dynamic_cast<tv::ChildFrame*>(Frame()->ActiveChild());
    return frame ? dynamic_cast<tv::TextView*>(frame->GetActiveView()->GetWidget()) : nullptr;
  }
};

TEST_F(StandardKeys, MenusShowTheKeys) {
  ASSERT_NE(OpenReport("a.srp", "\fone\r\n"), nullptr);
  const struct {
    int id;
    const char* keys;
  } shown[] = {{tv::cmd::kFileClose, "Ctrl+W"},        {tv::cmd::kFileSaveAs, "Ctrl+Shift+S"},
               {tv::cmd::kAppExit, "Ctrl+Q"},          {tv::cmd::kEditFindPrev, "Shift+F3"},
               {tv::cmd::kWindowNext, "Ctrl+F6"},      {tv::cmd::kWindowPrev, "Ctrl+Shift+F6"},
               {tv::cmd::kCharBold, "Ctrl+B"},         {tv::cmd::kCharItalic, "Ctrl+I"},
               {tv::cmd::kCharUnderline, "Ctrl+U"}};
  // The id is printed on failure to tell which entry showed the wrong key.
  for (const auto& s : shown) EXPECT_EQ(MenuKeys(Frame(), s.id), QString::fromLatin1(s.keys)) << s.id;
}

TEST_F(StandardKeys, CloseKeysCloseTheActiveWindow) {
  // Each key gets a fresh report and must take the single subwindow to none.
  for (auto key : {QKeyCombination(Qt::ControlModifier, Qt::Key_F4), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
    tv::TextView* view = OpenReport("c.srp", "\fone\r\n");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Frame()->MdiArea()->subWindowList().size(), 1);
    QTest::keyClick(view, key.key(), key.keyboardModifiers());
    Settle();
    EXPECT_TRUE(Frame()->MdiArea()->subWindowList().isEmpty()) << QKeySequence(key).toString().toStdString();
  }
}

TEST_F(StandardKeys, SaveKeysWriteTheText) {
  int n = 0;
  for (auto mods : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
    tv::TextView* view = OpenReport(QStringLiteral("s%1.srp").arg(n), "\fone\r\n");
    ASSERT_NE(view, nullptr);
    // End leaves the caret after "one" on the first line, so X goes in before the line end and the
    // file should read "\foneX\r\n".
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClicks(view, "X");
    // The counter gives each round its own report and target, so the second round cannot pass on
    // the first round's file.
    const QString target = files.filePath(QStringLiteral("saved%1.txt").arg(n++));
    // The dialog hook picks the target and accepts; both Ctrl+S and Ctrl+Shift+S are expected to
    // write there.
    prompts.saveAs = [&](QFileDialog& d) {
      d.selectFile(target);
      static_cast<QDialog&>(d).accept();
      return d.result();
    };
    QTest::keyClick(view, Qt::Key_S, mods);
    Settle();
    EXPECT_EQ(ReadAll(target), QByteArray("\foneX\r\n")) << int(mods);
  }
}

TEST_F(StandardKeys, FindPreviousGoesBack) {
  tv::TextView* view = OpenReport("f.srp", "\fplant 1\r\nplant 2\r\nplant 3\r\n");
  ASSERT_NE(view, nullptr);
  // The search remembers "plant" going down; with the third line's "plant" selected (five
  // characters from its start), Shift+F3 must select the second line's match.
  tv::lastFind().what = QStringLiteral("plant");
  tv::lastFind().down = true;
  const qint64 third = view->lineIndex(2);
  view->setSelection(third, third + 5);
  QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(view->selection().min, view->lineIndex(1)) << "the match before the selection";
  // Plain F3 afterwards finds the third line again: the backward search left the stored direction
  // down.
  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_EQ(view->selection().min, third) << "F3 still goes on down";
}

TEST_F(StandardKeys, NextAndPreviousWindow) {
  ASSERT_NE(OpenReport("w1.srp", "\fone\r\n"), nullptr);
  ASSERT_NE(OpenReport("w2.srp", "\ftwo\r\n"), nullptr);
  ASSERT_NE(OpenReport("w3.srp", "\fthree\r\n"), nullptr);
  QMdiSubWindow* start = Frame()->ActiveChild();
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } forward[] = {{Qt::Key_F6, Qt::ControlModifier}, {Qt::Key_Tab, Qt::ControlModifier}};
  // Ctrl+F6 and Ctrl+Tab each must move to another window, and Ctrl+Shift+F6 must return to the
  // one before, so both rounds end at the starting window.
  for (const auto& k : forward) {
    QMdiSubWindow* before = Frame()->ActiveChild();
    // Keys go to whatever holds focus, since the focus moves with the active window.
    QTest::keyClick(QApplication::focusWidget(), k.key, k.mods);
    Settle();
    EXPECT_NE(Frame()->ActiveChild(), before) << int(k.key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Frame()->ActiveChild(), before) << "Ctrl+Shift+F6 goes back";
  }
  EXPECT_EQ(Frame()->ActiveChild(), start);
}

TEST_F(StandardKeys, BoldItalicUnderlineFormatTheSelection) {
  tv::TextView* view = OpenReport("r.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0 plain words\\par}");
  ASSERT_NE(view, nullptr);
  // The text must be loaded before selecting; characters 0 to 5 are "plain" and 6 to 11 are
  // "words".
  view->buffer().waitForLoad();
  const struct {
    Qt::Key key;
    uint32_t effect;
  } keys[] = {{Qt::Key_B, tv::CFE_BOLD}, {Qt::Key_I, tv::CFE_ITALIC}, {Qt::Key_U, tv::CFE_UNDERLINE}};
  for (const auto& k : keys) {
    view->setSelection(0, 5);
    EXPECT_FALSE(view->charFormat(tv::FormatTarget::Selection).effects & k.effect);
    QTest::keyClick(view, k.key, Qt::ControlModifier);
    EXPECT_TRUE(view->charFormat(tv::FormatTarget::Selection).effects & k.effect) << int(k.key);
    view->setSelection(6, 11);
    // The effect must reach "plain" but not "words".
    EXPECT_FALSE(view->charFormat(tv::FormatTarget::Selection).effects & k.effect) << "only the selection";
  }
}

// Ctrl+Q on an unchanged report closes the main window and every document without asking anything.
TEST_F(StandardKeys, QuitKeyEndsTheProgram) {
  tv::TextView* view = OpenReport("q.srp", "\fone\r\n");
  ASSERT_NE(view, nullptr);
  QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
  Settle();
  EXPECT_FALSE(app->MainWindowReady()) << "the main window closed";
  EXPECT_TRUE(Docs().empty());
  EXPECT_TRUE(messages.empty()) << "an unchanged report is closed without a question";
}
