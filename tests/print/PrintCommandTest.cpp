// The Print command over a view: what the dialog offers, what it stores in the
// document's record, what is printed, and that the selection stays.
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include "PdfPages.h"
#include "TestPrompts.h"
#include "core/DocPrefs.h"
#include "docview/MessageBox.h"
#include "print/PrintREDoc.h"
#include "richedit/view/TextView.h"

namespace {

// Answers the Print dialog: records what it offered, lets `choose` act as the
// user, sends the job to a PDF, and returns `result`.
struct DialogScript {
  // What the scripted dialog returns. Rejected makes the command stop before any job runs, so no
  // PDF is written and the record is kept.
  int result = QDialog::Accepted;
  std::function<void(QPrintDialog&)> choose;
  QString pdf;
  // Stays empty until the dialog is actually shown, so a check against it also proves the dialog
  // appeared.
  std::optional<QAbstractPrintDialog::PrintRange> offeredRange;
  bool offeredSelection = false;
  bool offeredPageRange = true;
};

class PrintCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    script_.pdf = dir_.filePath(QStringLiteral("job.pdf"));
    // The offered range and options are read before `choose` runs, so they show what the command
    // set up rather than what the scripted user picked.
    prompts_.printer = [this](QDialog& dialog) {
      auto& d = static_cast<QPrintDialog&>(dialog);
      script_.offeredRange = d.printRange();
      script_.offeredSelection = d.testOption(QAbstractPrintDialog::PrintSelection);
      script_.offeredPageRange = d.testOption(QAbstractPrintDialog::PrintPageRange);
      // Each job goes to a PDF file so its pages can be read back through pdftotext and pdfinfo.
      d.printer()->setOutputFormat(QPrinter::PdfFormat);
      d.printer()->setOutputFileName(script_.pdf);
      if (script_.choose) script_.choose(d);
      return script_.result;
    };
    // Every message box text is collected and answered with Ok, so no modal box blocks the test.
    // TearDown clears the hook so it does not outlive this fixture.
    tv::SetMessageHook([this](const tv::MessageRequest& m) {
      messages_ << m.text;
      return QMessageBox::Ok;
    });
    // The form feeds split this text into three pages: characters 0 to 1 are "P1", 3 to 4 are "P2"
    // and 6 to 7 are "P3".
    view_.setText("P1\fP2\fP3");
    prefs_.SetMargins({500, 500, 500, 500});
  }
  void TearDown() override {
    tv::SetMessageHook({});
  }
  void Print() { tv::PrintREDoc(nullptr, view_, prefs_, {}, prompts_); }

  QTemporaryDir dir_;
  TestPrompts prompts_;
  DialogScript script_;
  QStringList messages_;
  tv::TextView view_;
  tv::CDocPrefs prefs_{nullptr};
};

TEST_F(PrintCommand, SelectionIsOfferedAndPrintedAndAllPrintsEverything) {
  // The range 3 to 5 covers "P2" alone, so printing the selection gives one page with that text.
  view_.setSelection(3, 5);
  Print();
  EXPECT_EQ(script_.offeredRange, QAbstractPrintDialog::Selection);
  EXPECT_TRUE(script_.offeredSelection);
  EXPECT_EQ(tvtest::PdfPageTexts(script_.pdf), QStringList({"P2"}));
  EXPECT_EQ(view_.selection(), (tv::CharRange{3, 5}));

  // Choosing All over the offered selection prints every page, and the view's selection is still
  // left as it was.
  script_.choose = [](QPrintDialog& d) { d.setPrintRange(QAbstractPrintDialog::AllPages); };
  Print();
  EXPECT_EQ(tvtest::PdfPageTexts(script_.pdf), QStringList({"P1", "P2", "P3"}));
  EXPECT_EQ(view_.selection(), (tv::CharRange{3, 5}));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(PrintCommand, WithoutSelectionAllPagesAndAPageRangeThatPrintToFileHonours) {
  // An empty selection is not offered as a range, so the whole text prints.
  view_.setSelection(4, 4);
  Print();
  EXPECT_EQ(script_.offeredRange, QAbstractPrintDialog::AllPages);
  EXPECT_FALSE(script_.offeredSelection);
  EXPECT_TRUE(script_.offeredPageRange);
  EXPECT_EQ(tvtest::PdfPageCount(script_.pdf), 3);
  EXPECT_EQ(view_.selection(), (tv::CharRange{4, 4}));

  // What the dialog sets on its printer for "Pages from 2 to 3", and one past the end.
  struct Case {
    int from, to;
    QStringList pages;
  };
  for (const Case& c : {Case{2, 3, {"P2", "P3"}}, Case{3, 3, {"P3"}}, Case{1, 1, {"P1"}}}) {
    script_.choose = [&](QPrintDialog& d) {
      d.printer()->setPrintRange(QPrinter::PageRange);
      d.printer()->setFromTo(c.from, c.to);
    };
    // Removing the file first means each check reads this run's output.
    QFile::remove(script_.pdf);
    Print();
    EXPECT_EQ(tvtest::PdfPageTexts(script_.pdf), c.pages) << c.from << "-" << c.to;
  }
  EXPECT_TRUE(messages_.isEmpty());
  // Pages 4 to 5 lie past the three-page text: no file is written, and the user gets one message.
  script_.choose = [](QPrintDialog& d) {
    d.printer()->setPrintRange(QPrinter::PageRange);
    d.printer()->setFromTo(4, 5);
  };
  QFile::remove(script_.pdf);
  Print();
  EXPECT_FALSE(QFile::exists(script_.pdf));
  EXPECT_EQ(messages_.size(), 1);
}

TEST_F(PrintCommand, CancelKeepsTheRecordConfirmStoresItEvenWhenTheJobFails) {
  prefs_.SetOrientation(1);
  script_.choose = [](QPrintDialog& d) { d.printer()->setPageOrientation(QPageLayout::Landscape); };
  script_.result = QDialog::Rejected;
  Print();
  EXPECT_EQ(prefs_.GetOrientation(), 1);
  EXPECT_FALSE(QFile::exists(script_.pdf));
  EXPECT_TRUE(messages_.isEmpty());

  // Confirmed, but the margins leave no room: the choice is kept, the user told.
  prefs_.SetMargins({500, 9000, 500, 9000});
  script_.result = QDialog::Accepted;
  Print();
  // The landscape choice is stored as orientation 2 even though printing failed.
  EXPECT_EQ(prefs_.GetOrientation(), 2);
  EXPECT_EQ(messages_, QStringList({"An error occurred while printing"}));
}

}  // namespace
