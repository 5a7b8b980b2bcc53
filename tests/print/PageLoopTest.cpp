// The page loop on a real PDF: form feeds, full pages, ranges, the step log
// and margins that leave no room for text.
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfPages.h"
#include "print/PrintCore.h"
#include "richedit/buffer/TextBuffer.h"

namespace {

struct Printed {
  tv::PrintOutcome outcome;
  int pdfPages = -1;
  QStringList pages;
  int64_t viewerPages = 0;  // the viewer's page count of the text
};

// Prints `text` (or its `range`) on a letter page to a PDF and reads it back.
Printed PrintToPdf(const std::string& text, tv::PrintRange range = {0, -1}, tv::Rect margins = {500, 500, 500, 500},
                   const tv::PrintLog& log = {}, bool fit = true) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
  tv::TextBuffer buffer;
  buffer.setText(text);
  if (range.end < 0) range.end = buffer.length();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  Printed out;
  out.outcome = tv::PrintText(printer, buffer, range, margins, "job", log, {}, fit);
  out.viewerPages = buffer.pageCount();
  if (out.outcome.ok()) {
    out.pdfPages = tvtest::PdfPageCount(pdf);
    out.pages = tvtest::PdfPageTexts(pdf);
  }
  return out;
}

std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "LINE " + std::to_string(1000 + i).substr(1) + "\r\n";
  return s;
}

TEST(PageLoop, FormFeedsBreakPagesAndAreNeverPrinted) {
  struct Case {
    const char* name;
    std::string text;
    QStringList pages;
  };
  const Case cases[] = {
      {"one form feed", "A\fB", {"A", "B"}},
      {"report pages", "\fPAGE 1\r\n\fPAGE 2\r\n", {"PAGE 1", "PAGE 2"}},
      // Every page begins with a form feed: a leading and a trailing one give
      // no empty page, a doubled one is an empty page (as the viewer counts).
      {"leading doubled trailing", "\fA\f\fB\f", {"A", "", "B"}},
      {"doubled at the start and inside", "\f\fA\f\fB", {"", "A", "", "B"}},
      {"no form feed", "A\nB", {"A\nB"}},
      {"mid-line form feed", "left\fright", {"left", "right"}},
  };
  for (const Case& c : cases) {
    const Printed p = PrintToPdf(c.text);
    ASSERT_TRUE(p.outcome.ok()) << c.name;
    EXPECT_EQ(p.outcome.pages, c.pages.size()) << c.name;
    EXPECT_EQ(p.pdfPages, c.pages.size()) << c.name;
    EXPECT_EQ(p.pages, c.pages) << c.name;
    EXPECT_EQ(p.viewerPages, c.pages.size()) << c.name;
  }
}

TEST(PageLoop, FullPageGoesOnWithTheNextCharacterThenBreaksAtTheFormFeed) {
  // More than a page but less than two before the first form feed, not fitted to the sheet.
  const std::string text = Lines(1, 100) + "\fTAIL\r\n";
  const Printed p = PrintToPdf(text, {0, -1}, {500, 500, 500, 500}, {}, false);
  ASSERT_TRUE(p.outcome.ok());
  ASSERT_EQ(p.pdfPages, 3);
  ASSERT_EQ(p.pages.size(), 3);
  const QStringList first = p.pages[0].split('\n');
  EXPECT_GT(first.size(), 20);
  EXPECT_LT(first.size(), 100);
  // Nothing lost or repeated across the full-page break, and the form feed ends page 2.
  EXPECT_EQ((p.pages[0] + "\n" + p.pages[1]).toStdString() + "\n", [&] {
    std::string want = Lines(1, 100);
    std::erase(want, '\r');
    return want;
  }());
  EXPECT_EQ(p.pages[2], "TAIL");
}

// A report page wider and longer than the sheet at 10 points: fitted, it is
// one sheet with every line whole; not fitted, its lines wrap and it runs
// over onto more sheets.
TEST(PageLoop, FitToSheetPrintsAWideLongPageWholeOnOneSheet) {
  std::string page;
  QStringList lines;
  for (int i = 0; i < 80; ++i) {
    std::string line = "R" + std::to_string(100 + i).substr(1) + "-";
    while (line.size() < 105) line += static_cast<char>('a' + (line.size() + i) % 26);
    page += line + "\r\n";
    lines << QString::fromStdString(line);
  }
  const std::string text = "\f" + page + "\fSHORT\r\n";

  const Printed fitted = PrintToPdf(text);
  ASSERT_TRUE(fitted.outcome.ok());
  ASSERT_EQ(fitted.pdfPages, 2);
  EXPECT_EQ(fitted.pages[0].split('\n'), lines);
  EXPECT_EQ(fitted.pages[1], "SHORT");
  // Smaller than the 10 points asked for, not below the smallest fit.
  EXPECT_LT(fitted.outcome.smallest, 10.0);
  EXPECT_GE(fitted.outcome.smallest, 10.0 * tv::kMinFitScale);

  const Printed wrapped = PrintToPdf(text, {0, -1}, {500, 500, 500, 500}, {}, false);
  ASSERT_TRUE(wrapped.outcome.ok());
  EXPECT_GT(wrapped.pdfPages, 3);
  EXPECT_NE(wrapped.pages[0].split('\n').first(), lines.first());
}

TEST(PageLoop, PrintsOnlyTheRangeAndAllPrintsEverything) {
  const std::string text = "P1\fP2 first\nP2 second\fP3";
  const int64_t p2 = 3, p2end = static_cast<int64_t>(text.find('\f', 3));
  EXPECT_EQ(PrintToPdf(text, {p2, p2end}).pages, QStringList({"P2 first\nP2 second"}));
  // A range starting mid-line and ending one character past a form feed.
  EXPECT_EQ(PrintToPdf(text, {p2 + 3, p2end + 2}).pages, QStringList({"first\nP2 second", "P"}));
  const tv::PrintRange all = tv::RangeToPrint(static_cast<int64_t>(text.size()), p2, p2end, true);
  EXPECT_EQ(PrintToPdf(text, all).pages, QStringList({"P1", "P2 first\nP2 second", "P3"}));
}

TEST(PageLoop, MarginsLargerThanThePageEndTheJobWithAnError) {
  for (const tv::Rect margins : {tv::Rect{6000, 500, 6000, 500}, tv::Rect{500, 9000, 500, 9000}}) {
    const Printed p = PrintToPdf("A\fB\fC", {0, -1}, margins);
    EXPECT_EQ(p.outcome.status, tv::PrintStatus::NoProgress);
    EXPECT_EQ(p.outcome.pages, 1);
    EXPECT_EQ(p.outcome.reached, 0);
  }
}

TEST(PageLoop, LogShowsEachStepAndHowFarAFailedJobCame) {
  QStringList steps;
  const tv::PrintLog log = [&](const char* line) { steps << QString::fromLatin1(line); };
  PrintToPdf("A\fB", {0, -1}, {500, 500, 500, 500}, log);
  EXPECT_EQ(steps, QStringList({"(PrintREDoc) 1110 Before pDocPrefs->GetMargins", "(PrintREDoc) 1115 Before Escape",
                                "(PrintREDoc) 1120 Before StartDoc", "(PrintREDoc) 1125 Before StartPage",
                                "(PrintREDoc) 1130 Before EndPage", "(PrintREDoc) 1125 Before StartPage",
                                "(PrintREDoc) 1130 Before EndPage"}));
  steps.clear();
  PrintToPdf("A", {0, -1}, {9000, 500, 9000, 500}, log);
  EXPECT_EQ(steps.last(), "(PrintREDoc) 1130 Before EndPage");
  EXPECT_EQ(steps.count("(PrintREDoc) 1125 Before StartPage"), 1);
}

}  // namespace

namespace {

// The job's progress hears each page's end; false aborts the job there.
TEST(PageLoop, ProgressHearsEachPageAndAStopAbortsTheJob) {
  QTemporaryDir dir;
  tv::TextBuffer buffer;
  buffer.setText("\fPAGE 1\r\n\fPAGE 2\r\n\fPAGE 3\r\n");
  const auto run = [&](int stopAfter, std::vector<int64_t>& heard) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("p%1.pdf").arg(stopAfter)));
    return tv::PrintText(printer, buffer, {0, buffer.length()}, {500, 500, 500, 500}, "job", {}, [&](int64_t reached) {
      heard.push_back(reached);
      return static_cast<int>(heard.size()) < stopAfter;
    });
  };
  std::vector<int64_t> all;
  EXPECT_TRUE(run(99, all).ok());
  EXPECT_EQ(all, (std::vector<int64_t>{10, 19})) << "after pages 1 and 2, where the next one starts";
  std::vector<int64_t> stopped;
  const tv::PrintOutcome outcome = run(1, stopped);
  EXPECT_EQ(outcome.status, tv::PrintStatus::Cancelled);
  EXPECT_EQ(outcome.pages, 1);
}

}  // namespace
