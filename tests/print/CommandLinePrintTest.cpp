// Printing from the command line, as the suite or a user runs it: the real
// program with -p and -pt, its exit status and its message on standard error;
// and, through a real CUPS queue that prints into PDF files (cups-pdf), the
// pages that arrive.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "CupsQueue.h"
#include "PdfPages.h"

namespace {

struct Ran {
  int exitCode = -1;
  QString err;
  QString out;
};

class CommandLinePrint : public ::testing::Test {
 protected:
  // Runs TVEdit32 with `args`, its own settings store and no display.
  Ran Start(const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcess p;
    Launch(p, args, extra);
    return Finish(p);
  }

  void Launch(QProcess& p, const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TVEDIT32_REGISTRY_DIR"), registry_.path());
    env.remove(QStringLiteral("TVEDIT32_MESSAGE_LOG"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the program finds its way without a display
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TVEDIT32_EXE), args);
  }

  static Ran Finish(QProcess& p) {
    Ran r;
    if (!p.waitForFinished(120000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return r;
  }

  QString Report(const QString& name, const QByteArray& bytes) {
    const QString path = files_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  QTemporaryDir registry_, files_;
};

// A scheduler nobody listens at: no printers at all, whatever this machine has.
QProcessEnvironment NoPrinters() {
  QProcessEnvironment env;
  env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/cups.sock"));
  return env;
}

TEST_F(CommandLinePrint, FailuresExitWithOneAndSayWhyOnStandardError) {
  const QString report = Report(QStringLiteral("r.srp"), "\fPAGE 1\r\n\fPAGE 2\r\n");
  const struct {
    QStringList args;
    const char* said;
  } cases[] = {
      {{QStringLiteral("-p"), report}, "no default printer is set up"},
      {{QStringLiteral("-pt"), report, QStringLiteral("NoSuchQueue")}, "there is no printer named 'NoSuchQueue'"},
      {{QStringLiteral("-pt"), report, QStringLiteral("NoSuchQueue"), QStringLiteral("drv"), QStringLiteral("port")},
       "there is no printer named 'NoSuchQueue'"},
      {{QStringLiteral("-p"), files_.filePath(QStringLiteral("missing.srp"))}, "could not be opened"},
      {{QStringLiteral("-p"), QStringLiteral("/dev/null")}, "could not be opened"},
  };
  for (const auto& c : cases) {
    const Ran r = Start(c.args, NoPrinters());
    const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(r.exitCode, 1) << what;
    EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << what << "\n" << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("Unknown Initialization Error."))) << what;
  }
  // -L lasts the run: nothing of it is left in the store afterwards.
  EXPECT_EQ(Start({QStringLiteral("-L"), QStringLiteral("-pt"), report, QStringLiteral("NoSuchQueue")}, NoPrinters())
                .exitCode,
            1);
  QProcess query;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TVEDIT32_REGISTRY_DIR"), registry_.path());
  query.setProcessEnvironment(env);
  query.start(QStringLiteral(TVREG_EXE), {QStringLiteral("query"), QStringLiteral("HKCU\\Software\\TAVORA\\TVEdit32\\PageSetup")});
  ASSERT_TRUE(query.waitForFinished(30000));
  const QString stored = QString::fromLocal8Bit(query.readAllStandardOutput());
  EXPECT_TRUE(stored.contains(QLatin1String("MarginLeft"))) << stored.toStdString();
  EXPECT_FALSE(stored.contains(QRegularExpression(QStringLiteral("ParamDocOrientation\\s+REG_DWORD\\s+0x2"))))
      << stored.toStdString();
}

// ---- Through the real queue (CupsQueue.h).

using tvtest::CupsOutputFolder;
using tvtest::kQueue;
using tvtest::WaitForPdf;

// Whether the first page's lines run along the sheet's long side (landscape:
// on a sheet fed upright, the printer turns the page and its words stand
// taller than wide; a landscape sheet holds them as they are).
bool TextRunsAcrossTheLongSide(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(60000)) return false;
  const QString xml = QString::fromLatin1(p.readAllStandardOutput());
  const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
  const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">[A-Z]{4,}<"));
  const auto pm = page.match(xml);
  const auto wm = word.match(xml);
  if (!pm.hasMatch() || !wm.hasMatch()) return false;
  const bool sheetUpright = pm.captured(2).toDouble() > pm.captured(1).toDouble();
  const bool wordUpright = wm.captured(4).toDouble() - wm.captured(2).toDouble() >
                           wm.captured(3).toDouble() - wm.captured(1).toDouble();
  return sheetUpright == wordUpright;
}

TEST_F(CommandLinePrint, ThroughACupsQueueTheReportArrivesPageForPage) {
  QString whyNot;
  const QString folder = CupsOutputFolder(&whyNot);
  if (folder.isEmpty()) {
    if (!qEnvironmentVariableIsEmpty("TV_CUPS_PDF_DIR")) FAIL() << whyNot.toStdString();
    GTEST_SKIP() << whyNot.toStdString();
  }
  // cups-pdf names its file after the job's title (the report's path), cut
  // short: the report's name stays short and unique.
  const QString stem = QStringLiteral("tv%1x%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch() % 100000);

  // A scan report: one sheet per form feed, the form feeds never printed; a
  // doubled form feed is an empty page, as the viewer counts it.
  const QString srp = Report(stem + QStringLiteral("a.srp"), "\fFIRST PAGE\r\n  line two\r\n\fSECOND PAGE\r\n\f\fTHIRD\r\n");
  Ran r = Start({QStringLiteral("-pt"), srp, QLatin1String(kQueue)});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QLatin1String("TVEdit32:"))) << r.err.toStdString();
  QString pdf = WaitForPdf(folder, stem + QStringLiteral("a"));
  ASSERT_FALSE(pdf.isEmpty()) << "no PDF arrived in " << folder.toStdString();
  EXPECT_EQ(tvtest::PdfPageCount(pdf), 4);
  EXPECT_EQ(tvtest::PdfPageTexts(pdf), QStringList({"FIRST PAGE\n  line two", "SECOND PAGE", "", "THIRD"}));
  EXPECT_FALSE(TextRunsAcrossTheLongSide(pdf));
  QFile::remove(pdf);

  // -L: landscape for this run's documents, and nothing of it is left stored.
  r = Start({QStringLiteral("-L"), QStringLiteral("-pt"), srp, QLatin1String(kQueue)});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  pdf = WaitForPdf(folder, stem + QStringLiteral("a"));
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_TRUE(TextRunsAcrossTheLongSide(pdf));
  QFile::remove(pdf);

  // A project report prints whole, after its parse: every page of the sample.
  QFile sample(QStringLiteral(TV_SOURCE_DIR "/examples/sample.prp"));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QByteArray bytes = sample.readAll();
  const QString prp = Report(stem + QStringLiteral("b.prp"), bytes);
  r = Start({QStringLiteral("-pt"), prp, QLatin1String(kQueue)});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  pdf = WaitForPdf(folder, stem + QStringLiteral("b"));
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_EQ(tvtest::PdfPageCount(pdf), bytes.count('\f') + (bytes.startsWith('\f') ? 0 : 1));
  const QStringList pages = tvtest::PdfPageTexts(pdf);
  ASSERT_FALSE(pages.isEmpty());
  EXPECT_TRUE(pages.first().startsWith(QString::fromLatin1(bytes.left(bytes.indexOf('\r'))).trimmed()))
      << pages.first().toStdString();
  QFile::remove(pdf);
}

// The size of the file process `pid` holds open in `dir` under a name that
// starts with one of `prefixes`, or -1.
qint64 HeldFileSize(qint64 pid, const QString& dir, const QStringList& prefixes) {
  const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
    const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
    for (const QString& prefix : prefixes) {
      struct stat st {};
      if (target.startsWith(dir + QLatin1Char('/') + prefix) &&
          ::stat(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), &st) == 0)
        return st.st_size;
    }
  }
  return -1;
}

// The report is cut short while -pt prints it: the run fails naming the
// file, nothing reaches the queue (a good job sent after it arrives, it
// never does) and the spool is gone.
TEST_F(CommandLinePrint, ReportCutShortWhileItPrintsSendsNothingAndExitsOne) {
  TV_REQUIRE_CUPS_QUEUE(folder);
  const QString stem = QStringLiteral("tv%1y%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
  QByteArray bytes;
  for (int page = 1; page <= 3000; ++page) {
    bytes += "\fSCAN REPORT PAGE " + QByteArray::number(page) + "\r\n";
    for (int line = 0; line < 50; ++line) bytes += "  " + QByteArray(70, 'x') + "\r\n";
  }
  const QString big = Report(stem + QStringLiteral("big.srp"), bytes);
  QTemporaryDir spool;
  QProcessEnvironment env;
  env.insert(QStringLiteral("TMPDIR"), spool.path());
  QProcess p;
  Launch(p, {QStringLiteral("-pt"), big, QLatin1String(kQueue)}, env);
  ASSERT_TRUE(p.waitForStarted());
  // Some pages into the job: its spool (unnamed, "#inode") holds 200 KB.
  QElapsedTimer waited;
  waited.start();
  while (HeldFileSize(p.processId(), spool.path(), {QStringLiteral("#"), QStringLiteral("tvedit32-print-")}) <
             200000 &&
         p.state() == QProcess::Running && waited.elapsed() < 60000)
    QThread::msleep(2);
  ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), bytes.size() / 3), 0);
  const Ran r = Finish(p);
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(big + QStringLiteral(" has been shortened while it was printing"))) << r.err.toStdString();
  EXPECT_EQ(r.err.count(QLatin1String("TVEdit32:")), 1) << "one message: " << r.err.toStdString();
  const auto started = QRegularExpression(QStringLiteral("(\\d+) pages? started")).match(r.err);
  ASSERT_TRUE(started.hasMatch()) << r.err.toStdString();
  EXPECT_GT(started.captured(1).toInt(), 1) << "the file was cut short before the job began";
  // (Qt's stand-in runtime folder goes there too when none is set.)
  EXPECT_EQ(QDir(spool.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(QLatin1Char(' ')), QString())
      << "the spool was left";

  const QString small = Report(stem + QStringLiteral("ok.srp"), "\fAFTER\r\n");
  EXPECT_EQ(Start({QStringLiteral("-pt"), small, QLatin1String(kQueue)}).exitCode, 0);
  const QString pdf = WaitForPdf(folder, stem + QStringLiteral("ok"));
  ASSERT_FALSE(pdf.isEmpty()) << "the good job did not arrive in " << folder.toStdString();
  QFile::remove(pdf);
  EXPECT_EQ(tvtest::PdfsNamed(folder, stem + QStringLiteral("big")).join(QLatin1Char(' ')), QString())
      << "the cut-short job arrived";
}

}  // namespace
