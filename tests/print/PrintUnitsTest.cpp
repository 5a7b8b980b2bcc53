// Margins to twips, the text rectangle, the printed range and the device-mode
// record against QPrinter.
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

#include "core/DocPrefs.h"
#include "print/DevModePrinter.h"
#include "print/PrintCore.h"

namespace {

using tv::Rect;

TEST(PrintUnits, MarginsBecomeTwipsTruncated) {
  struct Case {
    int32_t thousandths, twips;
  };
  // 333 × 1.44 = 479.52: truncated, not rounded; negative values truncate toward zero.
  const Case cases[] = {{500, 720}, {333, 479}, {0, 0}, {1, 1}, {1000, 1440}, {-333, -479}, {250, 360}};
  for (const Case& c : cases) EXPECT_EQ(tv::TwipsFromThousandths(c.thousandths), c.twips) << c.thousandths;
  EXPECT_EQ(tv::MarginsToTwips({250, 500, 333, 1000}), (Rect{360, 720, 479, 1440}));
}

TEST(PrintUnits, TextRectangleFromPageSizeAndResolution) {
  const Rect twips = tv::MarginsToTwips({500, 500, 500, 500});
  EXPECT_EQ(tv::TextRectTwips(twips, {5100, 6600}, 600, 600), (Rect{720, 720, 11520, 15120}));
  // Each axis at its own resolution; the divisions truncate (1001 × 1440 / 300 = 4804.8).
  EXPECT_EQ(tv::TextRectTwips({0, 0, 0, 0}, {1001, 2000}, 300, 600), (Rect{0, 0, 4804, 4800}));
  // A big page at a high resolution stays exact (the product passes 2^31).
  EXPECT_EQ(tv::TextRectTwips({0, 0, 0, 0}, {2'000'000, 10}, 1200, 1200).right, 2'400'000);
  // Margins wider than the page leave an inverted rectangle (no room for text).
  const Rect inverted = tv::TextRectTwips(tv::MarginsToTwips({6000, 500, 6000, 500}), {5100, 6600}, 600, 600);
  EXPECT_LT(inverted.right, inverted.left);
}

TEST(PrintUnits, RangeIsSelectionOrWholeText) {
  struct Case {
    int64_t length, selMin, selMax;
    bool all;
    tv::PrintRange want;
  };
  const Case cases[] = {
      {100, 7, 7, false, {0, 100}},     // no selection: the whole text
      {100, 10, 20, false, {10, 20}},   // the selection only
      {100, 20, 10, false, {10, 20}},   // either order
      {100, 90, 101, false, {90, 100}}, // a selection one past the end stops at the end
      {100, 10, 20, true, {0, 100}},    // "All" chosen over the selection
      {0, 0, 0, false, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tv::RangeToPrint(c.length, c.selMin, c.selMax, c.all), c.want) << c.selMin << ".." << c.selMax;
}

TEST(PrintDevMode, RecordSetsPrinterAndPrinterWritesRecordBack) {
  tv::CDocPrefs prefs(nullptr);
  uint8_t* rec = prefs.GetDevMode();
  prefs.SetOrientation(2);
  prefs.SetCopies(3);
  tv::devmode::SetInt16(rec, tv::devmode::kPaperSize, 9);  // A4
  tv::devmode::SetInt16(rec, tv::devmode::kCollate, 1);

  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  tv::DevModeToPrinter(rec, printer);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printer.copyCount(), 3);
  EXPECT_TRUE(printer.collateCopies());

  // What a dialog changed comes back into a record of its own.
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setPageSize(QPageSize(QPageSize::Legal));
  printer.setCopyCount(2);
  printer.setCollateCopies(false);
  tv::CDocPrefs back(nullptr);
  tv::DevModeFromPrinter(printer, back.GetDevMode());
  const uint8_t* b = back.GetDevMode();
  EXPECT_EQ(back.GetOrientation(), 1);
  EXPECT_EQ(tv::devmode::GetInt16(b, tv::devmode::kPaperSize), 5);  // legal
  EXPECT_EQ(back.CopiesOf(), 2);
  EXPECT_EQ(tv::devmode::GetInt16(b, tv::devmode::kCollate), 0);
  EXPECT_EQ(tv::devmode::GetUInt16(b, tv::devmode::kSizeField), 156);  // the header stays
}

TEST(PrintDevMode, UnsetFieldsLeaveThePrinterAndCustomPaperRoundTrips) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setCopyCount(4);
  tv::CDocPrefs fresh(nullptr);  // orientation, paper and copies 0: nothing asked for
  tv::DevModeToPrinter(fresh.GetDevMode(), printer);
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(printer.copyCount(), 4);

  // A paper without a number of its own travels as a size in tenths of a millimetre.
  printer.setPageSize(QPageSize(QSizeF(150, 250), QPageSize::Millimeter));
  tv::CDocPrefs rec(nullptr);
  tv::DevModeFromPrinter(printer, rec.GetDevMode());
  EXPECT_EQ(tv::devmode::GetInt16(rec.GetDevMode(), tv::devmode::kPaperSize), tv::kPaperUser);
  QPrinter other;
  other.setOutputFormat(QPrinter::PdfFormat);
  tv::DevModeToPrinter(rec.GetDevMode(), other);
  const QSizeF mm = other.pageLayout().pageSize().size(QPageSize::Millimeter);
  EXPECT_NEAR(mm.width(), 150, 0.5);
  EXPECT_NEAR(mm.height(), 250, 0.5);
}

}  // namespace
