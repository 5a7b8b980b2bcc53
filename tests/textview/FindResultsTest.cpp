// Find All: the Find dialog's button, the results pane's rows (page, line,
// the line with the match marked, read from the text as it is now), going to
// a match with Enter or a double-click, Esc stopping a search still running,
// the note when the text changed since, and the cap on the list, stated.
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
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

}  // namespace
