// Edits made with the keyboard on a report window, then saved: the file on
// disk differs from the report only where the user typed, whatever the
// report's line ends; and the modified flag follows the undo history.
#include "ViewFixture.h"

#include <QFileDialog>
#include <QtTest/QTest>

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Three pages of numbered lines ending in `end`, large enough that the text
// spans several of the file source's blocks. One line of each page ends in
// a blank of its own, which must stay a blank.
QByteArray Report(const QByteArray& end) {
  QByteArray r;
  for (int page = 1; page <= 3; ++page) {
    r += "\fPAGE " + QByteArray::number(page) + end;
    for (int i = 1; i <= 3000; ++i) {
      r += QByteArray::number(i).rightJustified(5) + "  plant line of the report";
      if (i == 2) r += ' ';
      r += end;
    }
  }
  return r;
}

}  // namespace

using EditBytes = ViewFixture;

TEST_F(EditBytes, SavedFileDiffersFromTheReportOnlyWhereTyped) {
  struct Ends {
    const char* name;
    QByteArray end;
  } const ends[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"lone CR", "\r"}};
  enum class Where { LineEnd, PageStart, TextEnd, TypedLineBreak };
  const Where wheres[] = {Where::LineEnd, Where::PageStart, Where::TextEnd, Where::TypedLineBreak};
  int n = 0;
  for (const Ends& e : ends) {
    for (Where where : wheres) {
      SCOPED_TRACE(std::string(e.name) + " case " + std::to_string(int(where)));
      const QByteArray original = Report(e.end);
      const QString path = WriteFile(QStringLiteral("r%1.srp").arg(++n), original);
      tv::CREDoc* doc = Open(path);
      ASSERT_NE(doc, nullptr);
      tv::CProjectView* view = ViewOf(doc);
      view->buffer().waitForIndex();
      QByteArray typed = " EDITED";
      qint64 at = -1;  // where the typed bytes must go in the file
      switch (where) {
        case Where::LineEnd:
        case Where::TypedLineBreak: {
          // Go To line 3, End (lone CR: the whole report is one line; its
          // first CR is where this line's text ends).
          const bool lf = e.end.endsWith('\n');
          view->setSelection(lf ? view->lineIndex(2) : 0, lf ? view->lineIndex(2) : 0);
          QTest::keyClick(view, Qt::Key_End);
          at = lf ? original.indexOf(e.end, view->lineIndex(2)) : view->caretPosition();
          if (where == Where::TypedLineBreak) {
            QTest::keyClick(view, Qt::Key_Return);
            typed = lf ? e.end : QByteArray("\n");
          } else {
            QTest::keyClicks(view, " EDITED");
          }
          break;
        }
        case Where::PageStart: {
          // Page 2 begins at its form feed: what is typed there goes after it.
          const qint64 ff = original.indexOf('\f', 1);
          view->setSelection(ff, ff);
          QTest::keyClicks(view, "X");
          typed = "X";
          at = ff + 1;
          break;
        }
        case Where::TextEnd:
          QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
          QTest::keyClicks(view, " EDITED");
          at = original.size();
          break;
      }
      if (where == Where::LineEnd && e.end.endsWith('\n')) {
        EXPECT_EQ(view->caretPosition(), at + static_cast<qint64>(typed.size())) << "End stops before the line end";
      }
      const QString copy = dir.filePath(QStringLiteral("copy%1.txt").arg(n));
      ASSERT_TRUE(doc->SaveTextAs(copy));
      const QByteArray saved = ReadAll(copy);
      ASSERT_EQ(saved.size(), original.size() + typed.size());
      EXPECT_EQ(saved.left(at), original.left(at)) << "bytes before the edit";
      EXPECT_EQ(saved.mid(at, typed.size()), typed) << "the edit";
      EXPECT_EQ(saved.mid(at + typed.size()), original.mid(at)) << "bytes after the edit";
      CloseAll();
    }
  }
}

TEST_F(EditBytes, ArrowsAndClicksNeverStopBetweenCrAndLf) {
  const QByteArray original = Report("\r\n");
  tv::CREDoc* doc = Open(WriteFile("crlf.srp", original));
  tv::CProjectView* view = ViewOf(doc);
  view->buffer().waitForIndex();
  const qint64 line3 = view->lineIndex(2), cr = original.indexOf("\r\n", line3);
  view->setSelection(line3, line3);
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(view->caretPosition(), cr);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->caretPosition(), cr + 2) << "one step over CR LF";
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_EQ(view->caretPosition(), cr);
  view->setSelection(cr + 1, cr + 1);  // Go To or a search hit that ends between them
  EXPECT_EQ(view->caretPosition(), cr);
  // A click far right of line 3's text lands before its CR.
  FrameOf(doc)->showMaximized();
  view->setFirstVisibleLine(2);
  QApplication::processEvents();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 4, 3));
  EXPECT_EQ(view->caretPosition(), cr);
  QTest::keyClick(view, Qt::Key_Home);
  QTest::keyClick(view, Qt::Key_Delete);  // the line's first character...
  QTest::keyClick(view, Qt::Key_End);
  QTest::keyClick(view, Qt::Key_Delete);  // ...and its line break, CR and LF together
  ASSERT_TRUE(doc->SaveTextAs(dir.filePath("joined.txt")));
  QByteArray expected = original;
  expected.remove(cr, 2);
  expected.remove(line3, 1);
  EXPECT_EQ(ReadAll(dir.filePath("joined.txt")), expected);
}

TEST_F(EditBytes, TypingAtTheStartOfAReportStaysOnPageOne) {
  const QByteArray original = Report("\r\n");
  tv::CREDoc* doc = Open(WriteFile("ff.srp", original));
  tv::CProjectView* view = ViewOf(doc);
  view->buffer().waitForIndex();
  const auto pages = view->buffer().pageCount();
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(view, "X");
  EXPECT_EQ(view->buffer().pageCount(), pages);
  EXPECT_EQ(view->buffer().pageFromPosition(view->caretPosition() - 1), 0);
  EXPECT_EQ(view->textRange(0, 3), QByteArray("\fXP"));
}

// The close question is asked only for a text away from its saved state.
TEST_F(EditBytes, ModifiedFollowsUndoAndRedo) {
  const QString path = WriteFile("m.srp", "\fabc\r\ndef\r\n");
  tv::CREDoc* doc = Open(path);
  tv::CProjectView* view = ViewOf(doc);
  QTest::keyClicks(view, "zz");
  EXPECT_TRUE(doc->IsModified());
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(doc->IsModified()) << "undone back to the saved state";
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(doc->IsModified());
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(doc->IsModified());
  answer = QMessageBox::Cancel;
  FrameOf(doc)->close();
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty()) << "no question for an unchanged text";
  EXPECT_TRUE(host->area->subWindowList().isEmpty());

  // After Save As the saved state is the new one.
  doc = Open(path);
  view = ViewOf(doc);
  QTest::keyClicks(view, "a");
  const QString copy = dir.filePath("m-copy.srp");
  host->prompts.saveAs = [&](QFileDialog& d) {
    d.selectFile(copy);
    static_cast<QDialog&>(d).accept();
    return d.result();
  };
  ASSERT_TRUE(doc->DoSaveAs());
  EXPECT_FALSE(doc->IsModified());
  view = ViewOf(doc);
  QTest::keyClicks(view, "b");
  EXPECT_TRUE(doc->IsModified());
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(doc->IsModified());
  FrameOf(doc)->close();
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  EXPECT_EQ(ReadAll(copy), QByteArray("\fa" "abc\r\ndef\r\n"));
}
