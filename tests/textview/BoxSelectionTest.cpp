// Box selection and Copy as table in the text view (offscreen): Alt+drag and
// Alt+Shift+arrows, the box's copy across a page break with and without the
// page headings, the refusal while wrapping, and the clipboard's CSV and
// HTML read back by Python's csv module and html.parser, cell by cell.
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "richedit/view/TablePreview.h"
#include "richedit/view/TextView.h"

using tv::TextView;

namespace {

// Two pages with the same heading; the column header repeats under it.
const char kReport[] =
    "\fACME ESTIMATING                PAGE  1\n"  // 0
    "\n"                                          // 1
    "ITEM   DESCRIPTION    QTY UNIT      COST\n"  // 2
    "P-1    PUMP 50 HP       2 EA    1,200.00\n"  // 3
    "L-2    PIPE 4 IN      120 LF      450.50-\n"  // 4
    "\fACME ESTIMATING                PAGE  2\n"  // 5
    "\n"                                          // 6
    "ITEM   DESCRIPTION    QTY UNIT      COST\n"  // 7
    "T-3    TANK             1 EA     (75.00)\n"  // 8
    "F-4    FAN              3\n";                // 9

class BoxSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    view.resize(600, 400);
    view.setScreenFont(f);
    view.setText(kReport);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    const QFontMetricsF fm(f);
    advance = fm.horizontalAdvance(QLatin1Char('M'));
    rowHeight = std::ceil(fm.height());
  }
  // The point between column `col` and the one before it, on row `row`.
  QPoint at(int col, int row) const { return QPoint(int(3 + col * advance + 1), int(row * rowHeight + rowHeight / 2)); }
  std::string clip() const { return QGuiApplication::clipboard()->text().toStdString(); }

  TextView view;
  qreal advance = 0;
  qreal rowHeight = 0;
};

TEST_F(BoxSelectionTest, CopyOverAPageBreakWithAndWithoutHeadings) {
  // Columns 18..29 (QTY UNIT) of lines 3 to 9.
  ASSERT_TRUE(view.setBoxSelection(3, 18, 9, 30));
  EXPECT_TRUE(view.hasSelection());
  view.copy();
  EXPECT_EQ(clip(), "      2 EA\n    120 LF\n\n\n    QTY UNIT\n      1 EA\n      3\n");
  view.setSkipPageHeaders(true);
  view.copy();
  // The second page's heading and its blank go; its column header stays out
  // too, since it repeats at the top of the page before.
  EXPECT_EQ(clip(), "      2 EA\n    120 LF\n      1 EA\n      3\n");
  // Any other selection ends the box.
  view.setSelection(0, 3);
  EXPECT_FALSE(view.hasBoxSelection());
}

TEST_F(BoxSelectionTest, AltDragAndAltShiftArrows) {
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::AltModifier, at(7, 3));
  QTest::mouseMove(view.viewport(), at(11, 4));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::AltModifier, at(11, 4));
  ASSERT_TRUE(view.hasBoxSelection());
  EXPECT_EQ(view.boxText().toStdString(), "PUMP\nPIPE\n");
  // Two more columns and one more line from the keyboard.
  QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.boxText().toStdString(), "DESCRI\nPUMP 5\n");
  // A plain click ends it.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(1, 1));
  EXPECT_FALSE(view.hasBoxSelection());
}

TEST_F(BoxSelectionTest, RefusedWhileWrapping) {
  view.setWrapMode(tv::WrapMode::Window);
  EXPECT_FALSE(view.setBoxSelection(3, 0, 4, 5));
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::AltModifier, at(7, 3));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::AltModifier, at(7, 3));
  EXPECT_FALSE(view.hasBoxSelection());
}

// What Python's csv module and html.parser make of the clipboard's flavours,
// as one line per row with cells joined by '|'.
const char kReader[] = R"PY(
import csv, sys
from html.parser import HTMLParser
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
print('\n'.join('|'.join(r) for r in rows))
print('--')
class T(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag in ('td', 'th'): self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
t = T(); t.feed(open(sys.argv[2], encoding='utf-8').read())
print('\n'.join('|'.join(r) for r in t.rows))
)PY";

TEST_F(BoxSelectionTest, CopyAsTableReadsBackCellByCellAsCsvAndHtml) {
  // Whole lines from the first column header to the end, over the page break
  // (Ctrl+Shift+C): the heading of page 2 and its repeated column header go.
  view.setSelection(view.lineIndex(2) + 3, view.lineIndex(9) + 2);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->hasFormat(QStringLiteral("text/csv")));
  ASSERT_TRUE(m->hasHtml());
  const char* expected =
      "ITEM|DESCRIPTION|QTY|UNIT|COST\n"
      "P-1|PUMP 50 HP|2|EA|1200.00\n"
      "L-2|PIPE 4 IN|120|LF|-450.50\n"
      "T-3|TANK|1|EA|-75.00\n"
      "F-4|FAN|3||\n";
  EXPECT_EQ(m->text().toStdString(),
            "ITEM\tDESCRIPTION\tQTY\tUNIT\tCOST\nP-1\tPUMP 50 HP\t2\tEA\t1200.00\nL-2\tPIPE 4 IN\t120\tLF\t-450.50\n"
            "T-3\tTANK\t1\tEA\t-75.00\nF-4\tFAN\t3\t\t\n");
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("clip.csv")), html = dir.filePath(QStringLiteral("clip.html")),
                py = dir.filePath(QStringLiteral("read.py"));
  std::ofstream(csv.toStdString(), std::ios::binary) << m->data(QStringLiteral("text/csv")).toStdString();
  std::ofstream(html.toStdString(), std::ios::binary) << m->html().toStdString();
  std::ofstream(py.toStdString()) << kReader;
  QProcess python;
  python.start(QStringLiteral("python3"), {py, csv, html});
  ASSERT_TRUE(python.waitForFinished(20000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(python.readAllStandardOutput().toStdString(), std::string(expected) + "--\n" + expected);
}

TEST_F(BoxSelectionTest, PreviewWithAMovedGutterCopiesItsCut) {
  ASSERT_TRUE(view.setBoxSelection(3, 0, 4, 25));
  tv::TablePreviewDialog dialog(view.tableLines());
  EXPECT_EQ(dialog.cuts(), (std::vector<int>{7, 22}));
  // The description column cut after its first word.
  dialog.setCuts({7, 12, 22});
  dialog.copyToClipboard();
  EXPECT_EQ(clip(), "P-1\tPUMP\t50 HP\t2\nL-2\tPIPE\t4 IN\t120\n");
}

}  // namespace
