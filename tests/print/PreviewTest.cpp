// Page Setup and Print Preview: what Page Setup keeps or drops, that the
// preview's pages are the printed pages (worker and on-demand layout alike,
// across the worker's slices of a big text), and how the page count and the
// paging behave while the count is still being found.
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PdfPages.h"
#include "TestPrompts.h"
#include "core/DocPrefs.h"
#include "print/DevModePrinter.h"
#include "print/PageSetup.h"
#include "print/PreviewPages.h"
#include "print/PrintCore.h"
#include "print/PrintPreview.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/BlockLayout.h"
#include "richedit/view/TextView.h"

namespace {

using tv::Rect;

// ---- Page Setup ------------------------------------------------------------------

struct PageSetupCase : ::testing::Test {
  tv::CDocPrefs prefs{nullptr};
  TestPrompts prompts;
  QMarginsF offered;        // the margins the dialog started with (inches)
  int offeredOrientation = -1;
  int marker = 0;           // stands for the document's view

  void Script(int result, QPageLayout::Orientation orientation, QMarginsF margins) {
    prompts.pageSetup = [=, this](QDialog& dialog) {
      QPrinter* printer = static_cast<QPageSetupDialog&>(dialog).printer();
      offered = printer->pageLayout().margins(QPageLayout::Inch);
      offeredOrientation = printer->pageLayout().orientation();
      // What the user picks in the dialog.
      printer->setPageOrientation(orientation);
      printer->setPageMargins(margins, QPageLayout::Inch);
      return result;
    };
  }
  bool Run(Rect appMargins) { return tv::DoPageSetup(nullptr, prefs, appMargins, &marker, prompts); }
};

TEST_F(PageSetupCase, CancelKeepsEverythingOkStoresTheDocumentsOwnChoice) {
  prefs.SetOrientation(1);
  prefs.SetCopies(3);
  prefs.SetMargins({250, 500, 750, 1000});
  uint8_t before[tv::devmode::kSize];
  std::memcpy(before, prefs.GetDevMode(), sizeof before);

  // Before the first confirmation the dialog starts from the application's margins.
  Script(QDialog::Rejected, QPageLayout::Landscape, QMarginsF(1, 1, 1, 1));
  EXPECT_FALSE(Run({400, 300, 200, 100}));
  EXPECT_EQ(offered, QMarginsF(0.4, 0.3, 0.2, 0.1));
  EXPECT_EQ(offeredOrientation, QPageLayout::Portrait);
  EXPECT_EQ(std::memcmp(before, prefs.GetDevMode(), sizeof before), 0);
  EXPECT_EQ(prefs.GetMargins(), (Rect{250, 500, 750, 1000}));
  EXPECT_EQ(prefs.m_hWnd, nullptr);

  Script(QDialog::Accepted, QPageLayout::Landscape, QMarginsF(1.0, 0.75, 0.5, 0.333));
  EXPECT_TRUE(Run({400, 300, 200, 100}));
  EXPECT_EQ(prefs.GetOrientation(), 2);
  EXPECT_EQ(prefs.CopiesOf(), 3);
  EXPECT_EQ(prefs.GetMargins(), (Rect{1000, 750, 500, 333}));
  EXPECT_EQ(prefs.m_hWnd, &marker);

  // Confirmed once, the document's own margins hold even when the
  // application's change; a cancel now leaves them as well.
  Script(QDialog::Rejected, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
  EXPECT_FALSE(Run({100, 100, 100, 100}));
  EXPECT_EQ(offered, QMarginsF(1.0, 0.75, 0.5, 0.333));
  EXPECT_EQ(offeredOrientation, QPageLayout::Landscape);
  EXPECT_EQ(prefs.GetOrientation(), 2);
  EXPECT_EQ(prefs.GetMargins(), (Rect{1000, 750, 500, 333}));
}

// ---- Preview pages against printed pages --------------------------------------------

std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "LINE " + std::to_string(10000 + i).substr(1) + "\r\n";
  return s;
}

QPrinter* LetterPdf(QPrinter& printer, const QString& file) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  return &printer;
}

// Every page start as the preview finds them on its worker.
std::vector<int64_t> ScannedStarts(const tv::TextBuffer& text, const tv::PageGeometry& g) {
  tv::PageScanner scanner(text, tv::FirstPageStart(text, 0), g);
  EXPECT_TRUE(QTest::qWaitFor([&] { return scanner.IsComplete(); }, 120000));
  return scanner.Starts();
}

// Every page start as the preview lays pages out one by one when shown.
std::vector<int64_t> SteppedStarts(const tv::TextBuffer& text, const tv::PageGeometry& g) {
  QImage device = tv::ImageAtResolution(QSize(1, 1), g.dpi);
  std::vector<int64_t> starts{tv::FirstPageStart(text, 0)};
  for (;;) {
    const tv::PageStep step = tv::LayOutPage(text, starts.back(), &device, nullptr, g.rcTwips);
    if (step.failed || step.next >= text.length()) break;
    starts.push_back(step.next);
  }
  return starts;
}

// The text of each page between its start and the next one, as pdftotext
// gives a page back (no form feeds, no trailing blanks or blank lines).
QStringList PageTexts(const std::string& text, const std::vector<int64_t>& starts) {
  QStringList pages;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? static_cast<size_t>(starts[i + 1]) : text.size();
    std::string page = text.substr(static_cast<size_t>(starts[i]), end - static_cast<size_t>(starts[i]));
    std::erase(page, '\f');
    std::erase(page, '\r');
    QStringList lines = QString::fromLatin1(page.c_str()).split(QLatin1Char('\n'));
    for (QString& l : lines)
      while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    pages << lines.join(QLatin1Char('\n'));
  }
  return pages;
}

TEST(PreviewPages, StartWhereThePrintedPagesStart) {
  struct Case {
    const char* name;
    std::string text;
    Rect margins;
    bool landscape;
  };
  const std::string wide(300, 'W');
  const Case cases[] = {
      {"one form feed", "A\fB", {500, 500, 500, 500}, false},
      {"leading doubled trailing form feeds", "\fA\f\fB\f", {500, 500, 500, 500}, false},
      {"overlong page without form feeds", Lines(1, 150), {500, 500, 500, 500}, false},
      {"two pages' worth before the first form feed", Lines(1, 110) + "\f" + Lines(111, 120), {500, 500, 500, 500},
       false},
      {"wrapped lines across a page break", Lines(1, 40) + wide + "\r\n" + wide + "\r\n" + Lines(41, 60) + "\fEND",
       {1000, 1000, 1000, 1000}, false},
      {"landscape, odd margins", Lines(1, 70) + "\f" + Lines(71, 75), {333, 250, 750, 1000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    tv::TextBuffer text;
    text.setText(c.text);

    QPrinter printer(QPrinter::HighResolution);
    LetterPdf(printer, pdf);
    if (c.landscape) printer.setPageOrientation(QPageLayout::Landscape);
    const tv::PageGeometry g = tv::PageGeometryFor(printer, c.margins);
    const tv::PrintOutcome printed = tv::PrintText(printer, text, {0, text.length()}, c.margins, "job", {});
    ASSERT_TRUE(printed.ok());

    const std::vector<int64_t> scanned = ScannedStarts(text, g);
    EXPECT_EQ(scanned, SteppedStarts(text, g));
    EXPECT_EQ(static_cast<int>(scanned.size()), tvtest::PdfPageCount(pdf));
    // A wrapped line comes back from the PDF as several: compare the characters.
    const auto squeezed = [](QStringList pages) {
      for (QString& p : pages) p.remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
      return pages.join(QLatin1String(" | ")).toStdString();
    };
    EXPECT_EQ(squeezed(PageTexts(c.text, scanned)), squeezed(tvtest::PdfPageTexts(pdf)));
  }
}

// A text bigger than the worker's slices: pages, long lines and form feeds
// that straddle the slice boundaries come out as the one-by-one layout has them.
TEST(PreviewPages, WorkerSlicesDoNotMovePageBreaks) {
  std::string text;
  int n = 0;
  while (text.size() < static_cast<size_t>(tv::PageScanner::kSliceBytes + 300000)) {
    ++n;
    text += "\fPAGE " + std::to_string(n) + "\r\n" + Lines(1, 30 + n % 50);
    if (n % 97 == 0) text += std::string(9000, 'x') + "\r\n";  // wraps over many rows
    // Lines about as wide as the page, with tabs, stray CRs and trailing
    // blanks (which hang past the edge rather than wrap).
    text += std::string(static_cast<size_t>(70 + n % 40), 'w') + "\r\n";
    text += "\tTAB\tSTOP\rCR" + std::string(static_cast<size_t>(50 + n % 30), 'y') + std::string(40, ' ') + "\n";
    if (n % 211 == 0) text += "\f\f";
  }
  tv::TextBuffer buffer;
  buffer.setText(text);
  // The worker's quick path for text in one fixed-pitch format is what runs here.
  ASSERT_TRUE(tv::isFixedPitch(tv::fontForFormat(buffer.defaultFormat())));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  const tv::PageGeometry g = tv::PageGeometryFor(printer, {500, 500, 500, 500});
  const std::vector<int64_t> scanned = ScannedStarts(buffer, g);
  EXPECT_GT(scanned.size(), static_cast<size_t>(n));
  EXPECT_EQ(scanned, SteppedStarts(buffer, g));
}

// A big text without form feeds: each page is laid out without searching the
// whole rest of the text, and still breaks where the worker has it.
TEST(PreviewPages, BigTextWithoutFormFeedsBreaksAlike) {
  std::string line;
  for (int i = 0; i < 500; ++i) line += "WORD" + std::to_string(1000 + i % 9000) + " ";
  std::string text;
  while (text.size() < static_cast<size_t>(9) << 20) text += line + "\r\n";
  tv::TextBuffer buffer;
  buffer.setText(text);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  const tv::PageGeometry g = tv::PageGeometryFor(printer, {500, 500, 500, 500});
  EXPECT_EQ(ScannedStarts(buffer, g), SteppedStarts(buffer, g));
}

TEST(PreviewPages, MarginsLargerThanThePageGiveOneEmptyPageAndStop) {
  tv::TextBuffer text;
  text.setText(Lines(1, 10));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  const tv::PageGeometry g = tv::PageGeometryFor(printer, {5000, 500, 5000, 500});
  EXPECT_TRUE(g.rcTwips.isEmpty());
  QImage device = tv::ImageAtResolution(QSize(1, 1), g.dpi);
  EXPECT_TRUE(tv::LayOutPage(text, 0, &device, nullptr, g.rcTwips).failed);
}

// ---- The preview window -----------------------------------------------------------

class PreviewWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setPageSize(QPageSize(QPageSize::Letter));
    geometry_ = tv::PageGeometryFor(printer_, {500, 500, 500, 500});
  }
  QPrinter printer_{QPrinter::HighResolution};
  tv::PageGeometry geometry_;
  tv::TextView view_;
};

TEST_F(PreviewWindow, CountsAtLeastUntilTheLastPageIsFoundThenPages) {
  std::string text;
  for (int i = 1; i <= 3000; ++i) text += "\fPAGE " + std::to_string(i) + "\r\n" + Lines(1, 40);
  view_.setText(text);
  int printed = 0;
  auto* preview = new tv::CPrintPreview(view_, geometry_, [&] { ++printed; });
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->show();
  // The first page shows before the worker has counted them all.
  EXPECT_FALSE(preview->IsPageCountKnown());
  EXPECT_TRUE(preview->PageCountText().startsWith(QLatin1String("Page 1 of at least ")));
  EXPECT_FALSE(preview->PageImage(1).isNull());
  preview->NextPage();
  EXPECT_EQ(preview->CurrentPage(), 2);
  // Last before the count is known goes to the end once it is found.
  preview->LastPage();

  ASSERT_TRUE(QTest::qWaitFor([&] { return preview->IsPageCountKnown(); }, 120000));
  EXPECT_EQ(preview->PageCountText(), QStringLiteral("Page 3000 of 3000"));
  preview->NextPage();
  EXPECT_EQ(preview->CurrentPage(), 3000);
  preview->GoToPage(12);
  EXPECT_EQ(preview->PageStarts()[11], static_cast<int64_t>(text.find("\fPAGE 12\r") + 1));
  preview->GoToPage(99999);
  EXPECT_EQ(preview->CurrentPage(), 3000);
  preview->FirstPage();
  EXPECT_EQ(preview->CurrentPage(), 1);

  // Zoom steps and fits change the scale of the pages drawn.
  preview->SetZoom(tv::CPrintPreview::ZoomMode::Percent, 100);
  const int width100 = preview->PageImage(1).width();
  preview->ZoomIn();
  EXPECT_GT(preview->PageImage(1).width(), width100);
  preview->SetTwoPages(true);
  EXPECT_EQ(preview->PagesShown(), 2);
  preview->SetTwoPages(false);

  // Print closes the preview first, then runs the Print command.
  QPointer<tv::CPrintPreview> alive(preview);
  preview->Print();
  EXPECT_TRUE(QTest::qWaitFor([&] { return printed == 1 && alive.isNull(); }, 5000));
}

TEST_F(PreviewWindow, EscapeClosesItWhileTheWorkerStillRuns) {
  std::string text;
  for (int i = 1; i <= 60000; ++i) text += "\fPAGE " + std::to_string(i) + "\r\n" + Lines(1, 40);
  view_.setText(text);
  QPointer<tv::CPrintPreview> preview = new tv::CPrintPreview(view_, geometry_, {});
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
  EXPECT_FALSE(preview->IsPageCountKnown());
  QTest::keyClick(preview, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return preview.isNull(); }, 5000));
}

TEST_F(PreviewWindow, PlusAndMinusInThePageBoxZoom) {
  view_.setText("A\fB\fC");
  tv::CPrintPreview preview(view_, geometry_, {});
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  preview.SetZoom(tv::CPrintPreview::ZoomMode::Percent, 100);
  const int width100 = preview.PageImage(1).width();
  auto* box = preview.findChild<QLineEdit*>();
  ASSERT_NE(box, nullptr);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Plus);
  EXPECT_GT(preview.PageImage(1).width(), width100);
  QTest::keyClick(box, Qt::Key_Minus);
  QTest::keyClick(box, Qt::Key_Minus);
  EXPECT_LT(preview.PageImage(1).width(), width100);
  QTest::keyClicks(box, "2");
  EXPECT_TRUE(box->text().endsWith('2')) << "digits still go into the box";
}

TEST_F(PreviewWindow, AChangedTextStartsTheCountOver) {
  view_.setText("A\fB\fC");
  tv::CPrintPreview preview(view_, geometry_, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.IsPageCountKnown(); }, 10000));
  preview.LastPage();
  EXPECT_EQ(preview.PageCountText(), QStringLiteral("Page 3 of 3"));
  view_.setText("A\fB");
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.IsPageCountKnown(); }, 10000));
  EXPECT_EQ(preview.PageCountText(), QStringLiteral("Page 1 of 2"));
}

}  // namespace
