// A print job leaves the program only when whole: a report changed under the
// job, a cancelled job and one whose margins leave no room put nothing in the
// queue and leave a Print to File target as it was; the file the report is
// read from is looked at while the pages are laid out.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "CupsQueue.h"
#include "PdfPages.h"
#include "print/PrintJob.h"
#include "richedit/buffer/TextBuffer.h"

namespace {

// A scan report of `pages` pages of 50 lines each.
std::string Report(int pages, char fill = '.') {
  std::string s;
  const std::string line = "  LINE " + std::string(60, fill) + "\r\n";
  for (int p = 1; p <= pages; ++p) {
    s += "\fPAGE " + std::to_string(p) + "\r\n";
    for (int l = 0; l < 50; ++l) s += line;
  }
  return s;
}

void WriteFile(const QString& path, const std::string& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The report read from its file as the viewer reads it.
std::unique_ptr<tv::TextBuffer> OpenReport(const QString& path) {
  auto text = std::make_unique<tv::TextBuffer>();
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  EXPECT_TRUE(fd >= 0 && text->openFile(fd, native.toStdString()));
  text->waitForLoad();
  return text;
}

constexpr int kPages = 12;
constexpr int kChangeAfter = 3;  // pages printed before the file changes

// What happens to the report file after page kChangeAfter (or to the job).
struct Case {
  const char* name;
  std::function<void(const QString& report, const QString& dir)> change;
  tv::PrintStatus status;
  tv::SourceChange seen = tv::SourceChange::None;
  bool cancel = false;
  tv::Rect margins{500, 500, 500, 500};
};

const Case kCases[] = {
    {"truncated",
     [](const QString& r, const QString&) { ASSERT_EQ(::truncate(QFile::encodeName(r).constData(), 4000), 0); },
     tv::PrintStatus::SourceChanged, tv::SourceChange::Truncated},
    {"rewritten in place",
     [](const QString& r, const QString&) { WriteFile(r, Report(kPages, '#')); },
     tv::PrintStatus::SourceChanged, tv::SourceChange::Modified},
    {"grown",
     [](const QString& r, const QString&) {
       QFile f(r);
       ASSERT_TRUE(f.open(QIODevice::Append));
       f.write("\fPAGE 13\r\n");
     },
     tv::PrintStatus::SourceChanged, tv::SourceChange::Grown},
    {"cancelled", {}, tv::PrintStatus::Cancelled, tv::SourceChange::None, true},
    {"margins larger than the page", {}, tv::PrintStatus::NoProgress, tv::SourceChange::None, false,
     {500, 9000, 500, 9000}},
};

// Runs one case through PrintJob on `printer`; the change (or the stop)
// comes from the job's progress after page kChangeAfter.
tv::PrintOutcome RunCase(const Case& c, QPrinter& printer, const QString& report, const QString& dir,
                         const std::string& docName) {
  WriteFile(report, Report(kPages));
  // Written an hour ago, so that a rewrite is seen by its time however soon it comes.
  const timespec earlier[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(report).constData(), earlier, 0), 0);
  const auto text = OpenReport(report);
  int pages = 0;
  return tv::PrintJob(printer, *text, {0, text->length()}, c.margins, docName, {}, [&](int64_t) {
    if (++pages == kChangeAfter) {
      if (c.cancel) return false;
      if (c.change) c.change(report, dir);
    }
    return true;
  });
}

TEST(PrintJob, ChangedCancelledOrFailedJobLeavesAPrintToFileTargetAsItWas) {
  for (const Case& c : kCases) {
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("q.srp"));
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    WriteFile(target, "OLD");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    const tv::PrintOutcome out = RunCase(c, printer, report, dir.path(), "job");
    EXPECT_EQ(out.status, c.status) << c.name;
    EXPECT_EQ(out.change, c.seen) << c.name;
    if (c.status == tv::PrintStatus::SourceChanged) {
      EXPECT_EQ(out.pages, kChangeAfter) << c.name << ": the look before the next page finds the change";
      EXPECT_EQ(out.source, QFile::encodeName(report).toStdString()) << c.name;
      EXPECT_NE(tv::PrintFailureReason(out).find(QFile::encodeName(report).toStdString() + " has "), std::string::npos)
          << tv::PrintFailureReason(out);
    }
    EXPECT_EQ(ReadFile(target), "OLD") << c.name;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"out.pdf", "q.srp"}))
        << c.name << ": no spool left beside the target";
    EXPECT_EQ(printer.outputFileName(), target) << c.name;
  }
}

// A name moved away or removed leaves the open file, and so the text, whole:
// the job prints it all and the file is put in place.
TEST(PrintJob, ReportReplacedOrDeletedUnderTheJobStillPrintsWhole) {
  const std::function<void(const QString&)> changes[] = {
      [](const QString& r) {
        WriteFile(r + QStringLiteral(".new"), "\fOTHER\r\n");
        const QByteArray from = QFile::encodeName(r + QStringLiteral(".new")), to = QFile::encodeName(r);
        ASSERT_EQ(::rename(from.constData(), to.constData()), 0);
      },
      [](const QString& r) { QFile::remove(r); },
  };
  for (const auto& change : changes) {
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("q.srp"));
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    Case c{"moved", [&](const QString& r, const QString&) { change(r); }, tv::PrintStatus::Ok};
    const tv::PrintOutcome out = RunCase(c, printer, report, dir.path(), "job");
    EXPECT_TRUE(out.ok()) << tv::DescribePrintFailure(out, {0, 0});
    const QStringList pages = tvtest::PdfPageTexts(target);
    ASSERT_EQ(pages.size(), kPages);
    EXPECT_TRUE(pages.last().startsWith(QStringLiteral("PAGE %1").arg(kPages))) << pages.last().toStdString();
  }
}

// Through the real queue: none of the failed jobs arrives; a good job sent
// after them does (the queue prints in order, so they would have come first).
TEST(PrintJob, ChangedCancelledOrFailedJobPutsNothingInTheQueue) {
  TV_REQUIRE_CUPS_QUEUE(folder);
  const QString stem = QStringLiteral("tvj%1x%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
  QTemporaryDir dir;
  int n = 0;
  for (const Case& c : kCases) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QLatin1String(tvtest::kQueue));
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    const QString report = dir.filePath(QStringLiteral("r%1.srp").arg(n));
    const tv::PrintOutcome out =
        RunCase(c, printer, report, dir.path(), (stem + QStringLiteral("f%1").arg(n++)).toStdString());
    EXPECT_EQ(out.status, c.status) << c.name;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QLatin1String(tvtest::kQueue));
  const QString report = dir.filePath(QStringLiteral("good.srp"));
  WriteFile(report, Report(2));
  const auto text = OpenReport(report);
  const tv::PrintOutcome good =
      tv::PrintJob(printer, *text, {0, text->length()}, {500, 500, 500, 500}, (stem + "good").toStdString(), {});
  ASSERT_TRUE(good.ok()) << tv::DescribePrintFailure(good, {0, text->length()});
  const QString pdf = tvtest::WaitForPdf(folder, stem + QStringLiteral("good"));
  ASSERT_FALSE(pdf.isEmpty()) << "the good job did not arrive in " << folder.toStdString();
  EXPECT_EQ(tvtest::PdfPageCount(pdf), 2);
  QFile::remove(pdf);
  EXPECT_EQ(tvtest::PdfsNamed(folder, stem + QStringLiteral("f")).join(QLatin1Char(' ')), QString())
      << "a failed job arrived";
}

}  // namespace
