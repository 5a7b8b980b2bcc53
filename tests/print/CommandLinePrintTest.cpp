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
#include <unistd.h>

#include <string>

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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TVEDIT32_REGISTRY_DIR"), registry_.path());
    env.remove(QStringLiteral("TVEDIT32_MESSAGE_LOG"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the program finds its way without a display
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TVEDIT32_EXE), args);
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

// ---- Through the real queue. scripts/test sets the queue up and names its
// output folder in TV_CUPS_PDF_DIR: there the test must run. Elsewhere it
// runs when the queue exists and says why when it does not.

constexpr const char* kQueue = "TVPDF";

QString CupsOutputFolder(QString* whyNot) {
  const QByteArray required = qgetenv("TV_CUPS_PDF_DIR");
  QProcess lpstat;
  lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QLatin1String(kQueue)});
  const bool queue = lpstat.waitForFinished(20000) && lpstat.exitStatus() == QProcess::NormalExit &&
                     lpstat.exitCode() == 0;
  if (!queue) {
    *whyNot = QStringLiteral("no CUPS queue %1 (scripts/cups-pdf-queue sets it up)").arg(QLatin1String(kQueue));
    return {};
  }
  if (!required.isEmpty()) return QString::fromLocal8Bit(required);
  const passwd* user = ::getpwuid(::getuid());
  return QStringLiteral("/var/spool/cups-pdf/") + QString::fromLocal8Bit(user ? user->pw_name : "");
}

// Waits for a PDF whose name holds `stem` to arrive whole in `folder`.
QString WaitForPdf(const QString& folder, const QString& stem) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 90000) {
    const QStringList found =
        QDir(folder).entryList({QStringLiteral("*%1*.pdf").arg(stem)}, QDir::Files, QDir::Time);
    if (!found.isEmpty()) {
      const QString pdf = QDir(folder).filePath(found.first());
      if (tvtest::PdfPageCount(pdf) > 0) return pdf;
    }
    QThread::msleep(200);
  }
  return {};
}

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

  // A scan report: one sheet per form feed, the form feeds never printed.
  const QString srp = Report(stem + QStringLiteral("a.srp"), "\fFIRST PAGE\r\n  line two\r\n\fSECOND PAGE\r\n\f\fTHIRD\r\n");
  Ran r = Start({QStringLiteral("-pt"), srp, QLatin1String(kQueue)});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QLatin1String("TVEdit32:"))) << r.err.toStdString();
  QString pdf = WaitForPdf(folder, stem + QStringLiteral("a"));
  ASSERT_FALSE(pdf.isEmpty()) << "no PDF arrived in " << folder.toStdString();
  EXPECT_EQ(tvtest::PdfPageCount(pdf), 3);
  EXPECT_EQ(tvtest::PdfPageTexts(pdf), QStringList({"FIRST PAGE\n  line two", "SECOND PAGE", "THIRD"}));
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

}  // namespace
