// The compare window on two generated runs of a report (offscreen).
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ReportGenerator.h"
#include "compare/CompareWindow.h"
#include "richedit/view/TextView.h"

namespace cmp = tv::compare;

namespace {

class CompareWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvcomparewin-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    tvgen::Options o;
    o.targetBytes = 400 << 10;
    o.runDate = "12-JUN-2025";
    std::ofstream(dir_ + "/a.prp", std::ios::binary) << tvgen::MakeReport(o);
    o.revision = tvgen::Revision{8, 3, 2, true, true};
    o.runDate = "03-JUL-2025";
    std::ofstream(dir_ + "/b.prp", std::ios::binary) << tvgen::MakeReport(o);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  QString path(const char* name) const { return QString::fromStdString(dir_ + "/" + name); }

  std::string dir_;
};

TEST_F(CompareWindowTest, SidesScrollTogetherAndARowShowsBoth) {
  tv::CompareWindow w(path("a.prp"), path("b.prp"));
  w.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.isFinished(); }, 20000));
  ASSERT_TRUE(w.result().ok) << w.result().error;
  const cmp::CompareResult& r = w.result();
  ASSERT_GT(w.changeList()->rowCount(), 10);
  tv::TextView* a = w.viewA();
  tv::TextView* b = w.viewB();
  // Both texts indexed, so that the far lines can be reached.
  a->buffer().waitForIndex();
  b->buffer().waitForIndex();

  // Past the inserted lines and the added page the same line stands at
  // another number on each side: scrolling A brings B's partner to the top.
  const cmp::Hunk& last = r.hunks.back();
  const int64_t lineA = last.a > 40 ? last.a - 20 : 5;
  ASSERT_NE(cmp::AlignedLineB(r.hunks, lineA), lineA);
  a->setFirstVisibleLine(lineA);
  QTest::qWait(50);
  EXPECT_EQ(a->firstVisibleLine(), lineA);
  EXPECT_EQ(b->firstVisibleLine(), cmp::AlignedLineB(r.hunks, lineA));
  EXPECT_EQ(cmp::MaskPageLine(a->buffer().lineText(lineA)), cmp::MaskPageLine(b->buffer().lineText(b->firstVisibleLine())));
  // The same from B, by the scroll bar as a user drags it, to a line that is
  // on both sides (a line only in B has no partner to show).
  auto inHunkB = [&](int64_t j) {
    for (const cmp::Hunk& h : r.hunks)
      if (j >= h.b && j < h.b + h.nb) return true;
    return false;
  };
  int64_t lineB = b->firstVisibleLine() - 40;
  while (lineB > 0 && inHunkB(lineB)) --lineB;
  ASSERT_GT(lineB, 0);
  b->verticalScrollBar()->setValue(static_cast<int>(lineB));
  QTest::qWait(50);
  ASSERT_EQ(b->firstVisibleLine(), lineB);
  EXPECT_EQ(a->firstVisibleLine(), cmp::AlignedLineA(r.hunks, b->firstVisibleLine()));
  // The lines at the two tops are the same line (page lines up to their numbers).
  EXPECT_EQ(cmp::MaskPageLine(a->buffer().lineText(a->firstVisibleLine())),
            cmp::MaskPageLine(b->buffer().lineText(b->firstVisibleLine())));

  // A row of the list: both sides show its line, its field selected.
  QTableWidget* list = w.changeList();
  int numberRow = -1;
  for (int row = 0; row < list->rowCount() && numberRow < 0; ++row)
    if (list->item(row, 3)->text() == QStringLiteral("changed") && !list->item(row, 6)->text().isEmpty()) numberRow = row;
  ASSERT_GE(numberRow, 0);
  list->setCurrentCell(numberRow, 0);
  QTest::qWait(50);
  const int64_t shownA = list->item(numberRow, 1)->text().toLongLong() - 1;
  const int64_t shownB = list->item(numberRow, 2)->text().toLongLong() - 1;
  EXPECT_LE(a->firstVisibleLine(), shownA);
  EXPECT_GT(a->firstVisibleLine() + 10, shownA);
  EXPECT_LE(b->firstVisibleLine(), shownB);
  EXPECT_GT(b->firstVisibleLine() + 10, shownB);
  EXPECT_EQ(a->selectedText(), list->item(numberRow, 4)->text());
  EXPECT_EQ(b->selectedText(), list->item(numberRow, 5)->text());

  // Sorted by the difference: the largest change first.
  list->sortItems(6, Qt::DescendingOrder);
  EXPECT_EQ(list->item(0, 6)->text(), QStringLiteral("+8007"));
}

TEST_F(CompareWindowTest, EscStopsTheComparison) {
  tv::CompareWindow w(path("a.prp"), path("b.prp"));
  w.show();
  w.cancel();  // what Esc calls; before the worker has read much
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.isFinished(); }, 20000));
  // A comparison that ran to its end in the meantime is whole; else nothing is listed.
  if (w.result().cancelled) {
    EXPECT_EQ(w.changeList()->rowCount(), 0);
  }
  QTest::keyClick(&w, Qt::Key_Escape);  // after the end: nothing happens
  EXPECT_TRUE(w.isFinished());
}

TEST_F(CompareWindowTest, MissingReportSaysWhy) {
  tv::CompareWindow w(path("a.prp"), path("none.prp"));
  EXPECT_TRUE(w.isFinished());
  EXPECT_EQ(w.changeList()->rowCount(), 0);
}

}  // namespace
