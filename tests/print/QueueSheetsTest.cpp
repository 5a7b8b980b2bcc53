// The sample reports through the real queues, Letter and A4, as a user prints
// them: the preview's sheet count, then the Print command with the dialog
// left as it opens. What arrives must be one sheet per report page, on the
// queue's paper, with every line of the report page whole on its sheet.
#include <QDateTime>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "CupsQueue.h"
#include "PdfPages.h"
#include "TestPrompts.h"
#include "core/DocPrefs.h"
#include "print/PrintPreview.h"
#include "print/PrintREDoc.h"
#include "richedit/view/TextView.h"

namespace {

// The lines of each page of a report as its form feeds cut it (a leading
// form feed begins the first page), blanks at the ends and in runs made one.
QList<QStringList> ReportPageLines(const std::string& bytes) {
  QList<QStringList> pages;
  const QString all = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QStringList cut = all.split(QLatin1Char('\f'));
  if (all.startsWith(QLatin1Char('\f'))) cut.removeFirst();
  if (all.endsWith(QLatin1Char('\f'))) cut.removeLast();
  for (const QString& page : cut) {
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n')))
      if (!line.simplified().isEmpty()) lines << line.simplified();
    pages << lines;
  }
  return pages;
}

// pdfinfo's "Page size" line, e.g. "612 x 792 pts (letter)".
QString PdfPaper(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  if (!p.waitForFinished(60000)) return {};
  for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("Page size:"))) return line.mid(10).trimmed();
  return {};
}

bool QueueExists(const char* queue) {
  QProcess lpstat;
  lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QLatin1String(queue)});
  return lpstat.waitForFinished(20000) && lpstat.exitCode() == 0;
}

TEST(QueueSheets, SamplesPrintOneWholeSheetPerReportPageAndThePreviewCountsThem) {
  TV_REQUIRE_CUPS_QUEUE(folder);
  struct Queue {
    const char* name;
    const char* paper;  // pdfinfo's words for its sheets
  };
  const Queue queues[] = {{tvtest::kQueue, "612 x 792"}, {"TVPDFA4", "595 x 842"}};
  const QString stem = QStringLiteral("tvq%1x%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
  int n = 0;
  for (const Queue& queue : queues) {
    if (!QueueExists(queue.name)) {
      ADD_FAILURE() << "no queue " << queue.name << " (scripts/cups-pdf-queue TVPDFA4 A4 sets it up)";
      continue;
    }
    for (const char* sample : {"sample.srp", "sample.prp", "sample-contract.ccp"}) {
      SCOPED_TRACE(std::string(queue.name) + " " + sample);
      QFile file(QStringLiteral(TV_SOURCE_DIR "/examples/") + QLatin1String(sample));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const std::string bytes = file.readAll().toStdString();

      // The view as the viewer sets it up: the typewriter face at 10.5 points.
      tv::TextView view;
      view.setText(bytes);
      tv::CharFormat format = view.buffer().defaultFormat();
      format.height = 210;
      view.setCharFormat(format, tv::FormatTarget::Default);
      view.setCharFormat(format, tv::FormatTarget::All);

      // A fresh document whose last Print went to this queue.
      tv::CDocPrefs prefs(nullptr);
      prefs.SetMargins({500, 500, 500, 500});
      std::memcpy(prefs.GetDevMode() + tv::devmode::kDeviceName, queue.name, std::strlen(queue.name) + 1);
      const QString job = stem + QStringLiteral("n%1").arg(n++);
      prefs.SetDocName(job.toLocal8Bit().constData());

      tv::CPrintPreview* preview = tv::ShowPrintPreview(view, prefs, {}, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return preview->IsPageCountKnown(); }, 60000));
      const int previewed = preview->KnownPages();
      EXPECT_LT(preview->SmallestPointSize(), 10.6);
      preview->close();

      TestPrompts prompts;
      QString chosen;
      prompts.printer = [&](QDialog& dialog) {
        chosen = static_cast<QPrintDialog&>(dialog).printer()->printerName();
        return int(QDialog::Accepted);
      };
      tv::PrintREDoc(nullptr, view, prefs, {}, prompts);
      EXPECT_EQ(chosen, QLatin1String(queue.name));

      const QString pdf = tvtest::WaitForPdf(folder, job);
      ASSERT_FALSE(pdf.isEmpty()) << "the job did not arrive in " << folder.toStdString();
      const QList<QStringList> pages = ReportPageLines(bytes);
      EXPECT_EQ(static_cast<int64_t>(pages.size()), view.buffer().pageCount());
      EXPECT_EQ(tvtest::PdfPageCount(pdf), pages.size());
      EXPECT_EQ(previewed, pages.size());
      EXPECT_TRUE(PdfPaper(pdf).startsWith(QLatin1String(queue.paper))) << PdfPaper(pdf).toStdString();

      const QStringList sheets = tvtest::PdfPageTexts(pdf);
      for (qsizetype p = 0; p < pages.size() && p < sheets.size(); ++p) {
        QStringList sheetLines;
        for (const QString& line : sheets[p].split(QLatin1Char('\n'))) sheetLines << line.simplified();
        for (const QString& line : pages[p])
          EXPECT_TRUE(sheetLines.contains(line)) << "page " << p + 1 << " line not whole: " << line.toStdString();
      }
      QFile::remove(pdf);
    }
  }
}

}  // namespace
