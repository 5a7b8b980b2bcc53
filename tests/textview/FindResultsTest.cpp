// Find All: the Find dialog's button, the results pane's rows (page, line,
// the line with the match marked, read from the text as it is now), going to
// a match with Enter or a double-click, Esc stopping a search still running,
// the note when the text changed since, and the cap on the list, stated.
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "richedit/view/FindReplaceDialog.h"
#include "richedit/view/FindResultsPane.h"
#include "richedit/view/TextView.h"
#include "richedit/view/UniformRowView.h"

namespace {

using tv::FindResultsModel;

void waitUntilDone(tv::FindResultsPane& pane) {
  QElapsedTimer clock;
  clock.start();
  while (pane.isRunning() && clock.elapsed() < 20000) QTest::qWait(5);
}

QString cell(const tv::FindResultsPane& pane, int row, int column) {
  return pane.model()->index(row, column).data().toString();
}

TEST(FindResultsTest, ListsEveryMatchWithPageLineAndTheMarkedLine) {
  tv::TextView view;
  view.setText("first page\n\fsecond: Alpha\r\nbeta alpha alphabet\n\fthird ALPHA");
  tv::FindResultsPane pane;

  // The dialog's Find All asks for the list with the dialog's options.
  tv::FindReplaceDialog dialog(tv::FindReplaceDialog::Mode::Find);
  dialog.setView(&view);
  dialog.setFindText("alpha");
  QObject::connect(&dialog, &tv::FindReplaceDialog::findAllRequested, &pane,
                   [&pane](tv::TextView* v, const tv::FindOptions& o) { pane.start(v, o); });
  dialog.findAll();
  waitUntilDone(pane);

  ASSERT_EQ(pane.model()->rowCount(), 4);
  const struct {
    const char* page;
    const char* line;
    const char* text;
    QPoint match;
  } rows[] = {
      {"2", "2", " second: Alpha", {9, 5}},  // the form feed shows as a blank, the CR LF not at all
      {"2", "3", "beta alpha alphabet", {5, 5}},
      {"2", "3", "beta alpha alphabet", {11, 5}},
      {"3", "4", " third ALPHA", {7, 5}},
  };
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(cell(pane, r, FindResultsModel::kPage), rows[r].page) << r;
    EXPECT_EQ(cell(pane, r, FindResultsModel::kLine), rows[r].line) << r;
    EXPECT_EQ(cell(pane, r, FindResultsModel::kText), rows[r].text) << r;
    EXPECT_EQ(pane.model()->index(r, FindResultsModel::kText).data(FindResultsModel::kMatchRole).toPoint(),
              rows[r].match) << r;
  }
  EXPECT_EQ(pane.summary(), "4 matches of \"alpha\"");

  // Whole word and case, as Find has them.
  pane.start(&view, {"alpha", false, true, true});
  waitUntilDone(pane);
  EXPECT_EQ(pane.model()->rowCount(), 3);
  pane.start(&view, {"ALPHA", true, false, true});
  waitUntilDone(pane);
  EXPECT_EQ(pane.model()->rowCount(), 1);

  // Enter goes to the match under the cursor.
  pane.start(&view, {"alpha", false, false, true});
  waitUntilDone(pane);
  pane.list()->setCurrentIndex(pane.model()->index(2, 0));
  QTest::keyClick(pane.list(), Qt::Key_Return);
  const qint64 third = pane.model()->index(2, 0).data(FindResultsModel::kPositionRole).toLongLong();
  EXPECT_EQ(view.selection(), (tv::CharRange{third, third + 5}));

  // A double-click on a row goes there too.
  pane.resize(600, 300);
  pane.show();
  QApplication::processEvents();
  const QRect second = pane.list()->visualRect(pane.model()->index(1, FindResultsModel::kText));
  ASSERT_TRUE(second.isValid());
  QTest::mouseClick(pane.list()->viewport(), Qt::LeftButton, {}, second.center());  // a real double-click's first press
  QTest::mouseDClick(pane.list()->viewport(), Qt::LeftButton, {}, second.center());
  const qint64 secondAt = pane.model()->index(1, 0).data(FindResultsModel::kPositionRole).toLongLong();
  EXPECT_EQ(view.selection(), (tv::CharRange{secondAt, secondAt + 5}));

  // An edit afterwards: the list says it is out of date, and a row's line is
  // read from the text as it is now, not kept from the search.
  const tv::Pos lineEnd = view.textRange(0, -1).indexOf("alphabet") + 8;
  view.setSelection(lineEnd, lineEnd);
  view.replaceSelection(" gamma");
  EXPECT_TRUE(pane.summary().contains("the text has changed since")) << pane.summary().toStdString();
  EXPECT_EQ(cell(pane, 1, FindResultsModel::kText), "beta alpha alphabet gamma");
  EXPECT_EQ(cell(pane, 2, FindResultsModel::kText), "beta alpha alphabet gamma");
}

TEST(FindResultsTest, AListBeyondTheCapStopsThereSaysSoAndReachesItsLastRow) {
  // Lines of 99 zeros: a one-letter search finds more than the list holds.
  const int64_t cap = tv::TextBuffer::kFindAllMaxHits;
  std::string zeros(static_cast<size_t>(cap + cap / 50 + 1000), '0');
  for (size_t i = 99; i < zeros.size(); i += 100) zeros[i] = '\n';
  auto nth = [](int64_t k) { return k / 99 * 100 + k % 99; };  // where the k-th zero lies
  tv::TextView view;
  view.setText(zeros);
  tv::FindResultsPane pane;
  pane.resize(600, 300);
  pane.show();
  pane.start(&view, {"0", false, false, true});
  waitUntilDone(pane);

  ASSERT_EQ(pane.model()->rowCount(), cap);
  EXPECT_EQ(pane.summary(), QStringLiteral("%1 matches of \"0\" - the list stops here: it holds at most %1 matches")
                                .arg(QLocale().toString(static_cast<qlonglong>(cap))));
  // The list keeps positions alone, compactly: no line, no eight-byte slot.
  EXPECT_LT(pane.model()->hits().bytesHeld(), cap * 2);

  // End reaches the last row, read on demand; Enter goes to its match.
  pane.list()->setFocus();
  pane.list()->setCurrentIndex(pane.model()->index(0, 0));
  QTest::keyClick(pane.list(), Qt::Key_End);
  ASSERT_EQ(pane.list()->currentIndex().row(), cap - 1);
  EXPECT_EQ(pane.list()->firstVisibleRow() + pane.list()->visibleRows(), cap);
  const int64_t last = nth(cap - 1);
  EXPECT_EQ(cell(pane, static_cast<int>(cap - 1), FindResultsModel::kLine), QString::number(last / 100 + 1));
  EXPECT_EQ(cell(pane, static_cast<int>(cap - 1), FindResultsModel::kText), QString(99, '0'));
  EXPECT_EQ(pane.model()->index(static_cast<int>(cap - 1), FindResultsModel::kText).data(FindResultsModel::kMatchRole),
            QPoint(static_cast<int>(last % 100), 1));
  QTest::keyClick(pane.list(), Qt::Key_Return);
  EXPECT_EQ(view.selection(), (tv::CharRange{last, last + 1}));
}

TEST(FindResultsTest, EscStopsASearchStillRunningAndKeepsWhatItFound) {
  std::string big;
  while (big.size() < (size_t(128) << 20)) big += "a report line with a hit on it\n";
  tv::TextView view;
  view.setText(big);
  tv::FindResultsPane pane;
  QSignalSpy progressed(&pane, &tv::FindResultsPane::progressed);
  pane.start(&view, {"hit", false, false, true});
  ASSERT_TRUE(pane.isRunning());
  EXPECT_TRUE(pane.summary().contains("searching")) << pane.summary().toStdString();
  pane.list()->setFocus();
  QTest::keyClick(pane.list(), Qt::Key_Escape);
  EXPECT_FALSE(pane.isRunning());
  const int kept = pane.model()->rowCount();
  // No event was handled between the start and the key: whatever the search
  // found by then, the list had not heard of its end.
  EXPECT_LT(kept, static_cast<int>(big.size() / 31));
  EXPECT_TRUE(pane.summary().contains("stopped before the end")) << pane.summary().toStdString();
  QTest::qWait(100);
  EXPECT_EQ(pane.model()->rowCount(), kept);  // nothing more arrives
}

// The rows of the list as shown: headings as their text, matches as "page:line".
QStringList shownRows(const tv::FindResultsPane& pane) {
  QStringList rows;
  for (int r = 0; r < pane.model()->rowCount(); ++r) {
    const QModelIndex i = pane.model()->index(r, 0);
    if (i.data(FindResultsModel::kKindRole).toInt() == FindResultsModel::kMatchRow)
      rows << cell(pane, r, FindResultsModel::kPage) + ":" + cell(pane, r, FindResultsModel::kLine);
    else
      rows << cell(pane, r, FindResultsModel::kText);
  }
  return rows;
}

TEST(FindResultsTest, MatchesAreGroupedUnderTheirPartsWithCountsAndAGroupFolds) {
  const std::string text = "intro alpha\n\fONE alpha\nalpha\n\fTWO\nnone\n\fTHREE alpha\n";
  tv::TextView view;
  view.setText(text);
  const auto at = [&](const char* what) { return static_cast<tv::Pos>(text.find(what)); };
  tv::FindResultsPane pane;
  pane.start(&view, {"alpha", false, false, true},
             {{0, "Title"}, {at("\fONE"), "One"}, {at("\fTWO"), "Two"}, {at("\fTHREE"), "Three"}});
  waitUntilDone(pane);
  // A part without matches has no row; the section column would only repeat the headings.
  EXPECT_EQ(shownRows(pane), (QStringList{"▾ Title  (1)", "1:1", "▾ One  (2)", "2:2", "2:3", "▾ Three  (1)", "4:6"}));
  EXPECT_TRUE(pane.list()->isColumnHidden(FindResultsModel::kSection));
  EXPECT_EQ(pane.summary(), "4 matches of \"alpha\"");

  // Left folds a heading, Right opens it, Enter does either; a heading goes nowhere.
  pane.list()->setCurrentIndex(pane.model()->index(2, 0));
  QTest::keyClick(pane.list(), Qt::Key_Left);
  EXPECT_EQ(shownRows(pane), (QStringList{"▾ Title  (1)", "1:1", "▸ One  (2)", "▾ Three  (1)", "4:6"}));
  QTest::keyClick(pane.list(), Qt::Key_Left);  // folded already
  EXPECT_EQ(pane.model()->rowCount(), 5);
  EXPECT_EQ(view.selection(), (tv::CharRange{0, 0}));
  QTest::keyClick(pane.list(), Qt::Key_Right);
  EXPECT_EQ(pane.model()->rowCount(), 7);
  pane.list()->setCurrentIndex(pane.model()->index(5, 0));
  QTest::keyClick(pane.list(), Qt::Key_Return);
  EXPECT_EQ(shownRows(pane).mid(5), (QStringList{"▸ Three  (1)"}));
  // A match under a heading goes to its place.
  pane.list()->setCurrentIndex(pane.model()->index(4, 0));
  QTest::keyClick(pane.list(), Qt::Key_Return);
  const tv::Pos second = at("\nalpha") + 1;
  EXPECT_EQ(view.selection(), (tv::CharRange{second, second + 5}));
}

TEST(FindResultsTest, SeveralTextsAreSearchedOneAfterAnotherEachUnderItsReport) {
  QMdiArea area;
  auto* first = new tv::TextView;
  auto* second = new tv::TextView;
  first->setText("one hit\nno\n");
  second->setText("\fSECTION A\nhit hit\n\fSECTION B\nhit\n");
  QMdiSubWindow* firstWindow = area.addSubWindow(first);
  QMdiSubWindow* secondWindow = area.addSubWindow(second);
  area.resize(800, 600);
  area.show();
  area.setActiveSubWindow(firstWindow);
  tv::FindResultsPane pane;
  QSignalSpy progressed(&pane, &tv::FindResultsPane::progressed);
  pane.start({{first, "first.srp", {}}, {second, "second.prp", {{0, "A"}, {19, "B"}}}}, {"hit", false, false, true});
  EXPECT_TRUE(pane.isRunning());
  waitUntilDone(pane);
  EXPECT_EQ(shownRows(pane), (QStringList{"▾ first.srp  (1)", "1:1", "▾ second.prp  (3)", "▾     A  (2)", "1:2", "1:2",
                                          "▾     B  (1)", "2:4"}));
  EXPECT_EQ(pane.summary(), "4 matches of \"hit\" in 2 reports");

  // A match of the second report brings its window up, at the match.
  pane.goToRow(7);
  EXPECT_EQ(area.activeSubWindow(), secondWindow);
  EXPECT_EQ(second->selection(), (tv::CharRange{30, 33}));
  pane.goToRow(1);
  EXPECT_EQ(area.activeSubWindow(), firstWindow);
  EXPECT_EQ(first->selection(), (tv::CharRange{4, 7}));

  // Folding a report hides its sections and their matches.
  pane.goToRow(2);
  EXPECT_EQ(shownRows(pane), (QStringList{"▾ first.srp  (1)", "1:1", "▸ second.prp  (3)"}));
}

TEST(FindResultsTest, EscStopsTheTextBeingSearchedAndTheOnesAfterIt) {
  std::string big;
  while (big.size() < (size_t(64) << 20)) big += "a report line with a hit on it\n";
  tv::TextView first, second;
  first.setText(big);
  second.setText("hit\n");
  tv::FindResultsPane pane;
  pane.start({{&first, "first", {}}, {&second, "second", {}}}, {"hit", false, false, true});
  pane.list()->setFocus();
  QTest::keyClick(pane.list(), Qt::Key_Escape);
  EXPECT_FALSE(pane.isRunning());
  QTest::qWait(100);
  EXPECT_EQ(pane.model()->matchCount(1), 0);
  EXPECT_TRUE(pane.summary().contains("stopped before the end")) << pane.summary().toStdString();
}

}  // namespace
