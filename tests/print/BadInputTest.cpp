// Printing under bad input: copy counts the printer is handed, a printer that
// goes away in the middle of a job, and the face a report prints in when the
// face it asks for is not installed.
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "PdfPages.h"
#include "core/DocPrefs.h"
#include "print/DevModePrinter.h"
#include "print/PrintCore.h"
#include "richedit/buffer/CharFormat.h"
#include "richedit/buffer/TextBuffer.h"

namespace {

// A printer that takes `pagesTaken` pages and then fails, as a printer does
// that is switched off or removed while the job runs.
class VanishingEngine : public QPaintEngine, public QPrintEngine {
 public:
  explicit VanishingEngine(int pagesTaken) : QPaintEngine(AllFeatures), pagesLeft_(pagesTaken) {
    layout_ = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
  }
  // QPaintEngine: drawing goes nowhere.
  bool begin(QPaintDevice*) override {
    state_ = QPrinter::Active;
    return true;
  }
  bool end() override {
    if (state_ == QPrinter::Active) state_ = QPrinter::Idle;
    return state_ != QPrinter::Error;
  }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawTextItem(const QPointF&, const QTextItem&) override {}
  Type type() const override { return QPaintEngine::User; }
  // QPrintEngine
  void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
    if (key == PPK_QPageLayout) layout_ = value.value<QPageLayout>();
  }
  QVariant property(PrintEnginePropertyKey key) const override {
    switch (key) {
      case PPK_Resolution: return kDpi;
      case PPK_QPageLayout: return QVariant::fromValue(layout_);
      case PPK_FullPage: return true;
      default: return {};
    }
  }
  bool newPage() override {
    if (--pagesLeft_ > 0) return true;
    state_ = QPrinter::Error;
    return false;
  }
  bool abort() override {
    state_ = QPrinter::Aborted;
    return true;
  }
  int metric(QPaintDevice::PaintDeviceMetric m) const override {
    switch (m) {
      case QPaintDevice::PdmWidth: return 8 * kDpi + kDpi / 2;
      case QPaintDevice::PdmHeight: return 11 * kDpi;
      case QPaintDevice::PdmDpiX: case QPaintDevice::PdmDpiY:
      case QPaintDevice::PdmPhysicalDpiX: case QPaintDevice::PdmPhysicalDpiY: return kDpi;
      case QPaintDevice::PdmWidthMM: return 216;
      case QPaintDevice::PdmHeightMM: return 279;
      case QPaintDevice::PdmDepth: return 32;
      case QPaintDevice::PdmNumColors: return INT_MAX;
      case QPaintDevice::PdmDevicePixelRatio: return 1;
      case QPaintDevice::PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }
  QPrinter::PrinterState printerState() const override { return state_; }

  static constexpr int kDpi = 300;

 private:
  int pagesLeft_;
  QPrinter::PrinterState state_ = QPrinter::Idle;
  QPageLayout layout_;
};

class VanishingPrinter : public QPrinter {
 public:
  explicit VanishingPrinter(int pagesTaken) : engine_(pagesTaken) { setEngines(&engine_, &engine_); }

 private:
  VanishingEngine engine_;
};

std::string Pages(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "\fPAGE " + std::to_string(i) + "\r\n";
  return s;
}

TEST(PrintBadInput, PrinterGoneMidJobFailsAndTheLogShowsHowFarItCame) {
  tv::TextBuffer text;
  text.setText(Pages(5));
  QStringList steps;
  VanishingPrinter printer(3);
  const tv::PrintRange range{0, text.length()};
  const tv::PrintOutcome out = tv::PrintText(printer, text, range, {500, 500, 500, 500}, "job",
                                             [&](const char* line) { steps << QString::fromLatin1(line); });
  EXPECT_EQ(out.status, tv::PrintStatus::PageFailed);
  EXPECT_EQ(out.pages, 3);  // the fourth page could not be started
  EXPECT_EQ(out.reached, static_cast<int64_t>(Pages(3).size()) + 1);  // just after the fourth page's form feed
  EXPECT_EQ(printer.printerState(), QPrinter::Aborted);
  EXPECT_EQ(steps.count("(PrintREDoc) 1125 Before StartPage"), 4);
  EXPECT_EQ(steps.last(), "(PrintREDoc) 1125 Before StartPage");
  EXPECT_EQ(tv::DescribePrintFailure(out, range),
            "a page could not be started or ended (printer gone?): 3 pages started, stopped at character " +
                std::to_string(out.reached) + " of " + std::to_string(range.end));
}

// Copies are the printer's business: the record's count is handed over (0, as
// a stored PrintCopies of 0 gives, leaves the printer's one copy), and the job
// itself holds each page once however many copies are asked for.
TEST(PrintBadInput, CopiesGoToThePrinterAndTheJobHoldsEachPageOnce) {
  const struct {
    int copies;
    int printerCopies;
  } cases[] = {{0, 1}, {1, 1}, {1000, 1000}};
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("copies.pdf"));
    tv::CDocPrefs prefs(nullptr);
    prefs.SetCopies(c.copies);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    tv::DevModeToPrinter(prefs.GetDevMode(), printer);
    EXPECT_EQ(printer.copyCount(), c.printerCopies) << c.copies;
    tv::TextBuffer text;
    text.setText(Pages(3));
    const tv::PrintOutcome out = tv::PrintText(printer, text, {0, text.length()}, {500, 500, 500, 500}, "job", {});
    EXPECT_TRUE(out.ok()) << c.copies;
    EXPECT_EQ(out.pages, 3) << c.copies;
    EXPECT_EQ(tvtest::PdfPageCount(pdf), 3) << c.copies;
  }
}

// The pages of a report as its form feeds cut it (empty stretches, such as
// before a leading form feed, give no page).
int FormFeedPages(const std::string& bytes) {
  int pages = 0;
  size_t start = 0;
  for (;;) {
    const size_t ff = bytes.find('\f', start);
    const size_t end = ff == std::string::npos ? bytes.size() : ff;
    if (bytes.find_first_not_of("\r\n ", start) < end) ++pages;
    if (ff == std::string::npos) return pages;
    start = ff + 1;
  }
}

// The view asks for "Courier New" (14 pixels: 10.5 points), which Linux
// rarely has. Printing takes an installed fixed-pitch face in its place that
// keeps a report page on one sheet at the default half-inch margins.
TEST(PrintBadInput, TypewriterFaceThatIsNotInstalledStillGivesOneSheetAPage) {
  const QString face = tv::TypewriterPrintFace();
  EXPECT_TRUE(QFontDatabase::hasFamily(face)) << face.toStdString();
  EXPECT_TRUE(QFontDatabase::isFixedPitch(face)) << face.toStdString();
  QFont proportional(QStringLiteral("No Such Proportional Face"));
  tv::UsePrintFace(proportional);
  EXPECT_EQ(proportional.family(), QStringLiteral("No Such Proportional Face"));

  for (const char* sample : {"sample.srp", "sample.prp", "sample-contract.ccp"}) {
    QFile file(QStringLiteral(TV_SOURCE_DIR "/examples/") + QLatin1String(sample));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sample;
    const std::string bytes = file.readAll().toStdString();
    tv::TextBuffer text;
    text.setText(bytes);
    tv::CharFormat format;
    format.mask = tv::CFM_ALL;
    format.effects = tv::CFE_AUTOCOLOR;
    format.height = 210;
    format.pitchAndFamily = 0x31;
    format.setFace("Courier New");
    text.setDefaultFormat(format);
    text.setCharFormatAll(format);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sample.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const tv::PrintOutcome out = tv::PrintText(printer, text, {0, text.length()}, {500, 500, 500, 500}, "job", {});
    ASSERT_TRUE(out.ok()) << sample;
    EXPECT_EQ(out.pages, FormFeedPages(bytes)) << sample;
    EXPECT_EQ(tvtest::PdfPageCount(pdf), FormFeedPages(bytes)) << sample;
  }
}

}  // namespace
