// Find All: the Find dialog's button, the results pane's rows (page, line,
// the line with the match marked), going to a match with Enter, Esc stopping
// a search still running, and the note when the text changed since.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "richedit/view/FindReplaceDialog.h"
#include "richedit/view/FindResultsPane.h"
#include "richedit/view/TextView.h"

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
  EXPECT_TRUE(pane.list()->isColumnHidden(FindResultsModel::kSection));  // no sections named
  EXPECT_EQ(pane.summary(), "4 matches of \"alpha\"");

  // Whole word and case, as Find has them.
  pane.start(&view, {"alpha", false, true, true});
  waitUntilDone(pane);
  EXPECT_EQ(pane.model()->rowCount(), 3);
  pane.start(&view, {"ALPHA", true, false, true});
  waitUntilDone(pane);
  EXPECT_EQ(pane.model()->rowCount(), 1);

  // Enter goes to the match under the cursor.
  pane.start(&view, {"alpha", false, false, true}, [](tv::Pos p) { return p < 12 ? QString("one") : QString("two"); });
  waitUntilDone(pane);
  EXPECT_FALSE(pane.list()->isColumnHidden(FindResultsModel::kSection));
  EXPECT_EQ(cell(pane, 3, FindResultsModel::kSection), "two");
  pane.list()->setCurrentIndex(pane.model()->index(2, 0));
  QTest::keyClick(pane.list(), Qt::Key_Return);
  const qint64 third = pane.model()->index(2, 0).data(FindResultsModel::kPositionRole).toLongLong();
  EXPECT_EQ(view.selection(), (tv::CharRange{third, third + 5}));

  // An edit afterwards: the list says it is out of date.
  view.setSelection(0, 0);
  view.replaceSelection("x");
  EXPECT_TRUE(pane.summary().contains("the text has changed since")) << pane.summary().toStdString();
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
  EXPECT_LE(kept, static_cast<int>(big.size() / 31));
  if (kept < static_cast<int>(big.size() / 31)) {  // stopped before the end (a fast machine may finish first)
    EXPECT_TRUE(pane.summary().contains("stopped before the end")) << pane.summary().toStdString();
  }
  QTest::qWait(100);
  EXPECT_EQ(pane.model()->rowCount(), kept);  // nothing more arrives
}

}  // namespace
