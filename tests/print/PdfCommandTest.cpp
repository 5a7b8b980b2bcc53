// tvreport pdf end to end: a generated project report, one of its sections,
// landscape, and the failures (usage, margins larger than the page).
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../tools/genreport/ReportGenerator.h"
#include "PdfPages.h"
#include "core/ContentsParser.h"
#include "core/ReportTitle.h"
#include "core/SectionTable.h"
#include "richedit/buffer/Windows1252.h"

namespace {

struct ToolRun {
  int exitCode = -1;
  QString err;
};

ToolRun Tvreport(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(TVREPORT_PATH), QStringList{QStringLiteral("pdf")} + args);
  ToolRun r;
  if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

// The non-blank lines of report text, blanks runs made one (pdftotext's layout
// spacing is not the report's byte for byte).
QStringList Words(const QString& text) {
  QStringList out;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n\f]+")))) {
    const QString s = line.simplified();
    if (!s.isEmpty()) out << s;
  }
  return out;
}

class PdfCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    report_ = dir_.filePath(QStringLiteral("plant.prp"));
    QFile f(report_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    tvgen::Options options;
    options.targetBytes = 120 * 1024;
    bytes_ = QByteArray::fromStdString(tvgen::MakeReport(options));
    f.write(bytes_);
  }
  QTemporaryDir dir_;
  QString report_;
  QByteArray bytes_;
};

TEST_F(PdfCommand, WholeReportOnePagePerFormFeedWithItsLines) {
  const QString pdf = dir_.filePath(QStringLiteral("plant.pdf"));
  const ToolRun r = Tvreport({report_, QStringLiteral("-o"), pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Every report page fits one sheet in the typewriter face: pages = form-feed pages.
  const int formFeedPages = static_cast<int>(bytes_.count('\f')) + (bytes_.startsWith('\f') ? 0 : 1);
  EXPECT_EQ(tvtest::PdfPageCount(pdf), formFeedPages);
  EXPECT_EQ(Words(tvtest::PdfPageTexts(pdf).join('\n')), Words(QString::fromLatin1(bytes_)));
  // Portrait letter unless asked otherwise.
  const QString landscape = dir_.filePath(QStringLiteral("wide.pdf"));
  ASSERT_EQ(Tvreport({report_, QStringLiteral("--landscape"), QStringLiteral("-o"), landscape}).exitCode, 0);
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {landscape});
  ASSERT_TRUE(info.waitForFinished(60000));
  EXPECT_TRUE(info.readAllStandardOutput().contains("792 x 612"));
}

TEST_F(PdfCommand, SectionPrintsExactlyItsBytes) {
  auto doc = std::make_unique<tv::SectionTableBuilder>();
  const std::string path = report_.toStdString();
  doc->kind = tv::DocKindFromName(path.c_str());
  doc->info.pathName = path;
  tv::ReadReportTitle(doc->info, path.c_str(), doc->kind);
  ASSERT_EQ(tv::ParseContents(*doc, path.c_str()), tv::kParseOk);
  // The longest section: several report pages.
  int32_t best = -1;
  for (int32_t i = 0; i < doc->entryCount(); ++i) {
    const tv::SectionEntry* e = doc->entry(i);
    if (e && (best < 0 || e->end - e->start > doc->entry(best)->end - doc->entry(best)->start)) best = i;
  }
  ASSERT_GE(best, 0);
  const tv::SectionEntry* e = doc->entry(best);
  const QByteArray bytes = bytes_.mid(e->start, e->end - e->start);
  ASSERT_GT(bytes.count('\f'), 1);

  // The GNU form, the value joined to its option, is the same request.
  const QString pdf = dir_.filePath(QStringLiteral("section.pdf"));
  const ToolRun r =
      Tvreport({QStringLiteral("--section=%1").arg(best), QStringLiteral("--output=") + pdf, QStringLiteral("--"), report_});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Tvreport({report_, QStringLiteral("--section=%1").arg(doc->entryCount())}).exitCode, 3);
  EXPECT_EQ(Words(tvtest::PdfPageTexts(pdf).join('\n')), Words(QString::fromLatin1(bytes)));
  const int formFeedPages = static_cast<int>(bytes.count('\f')) + (bytes.startsWith('\f') ? 0 : 1) -
                            (bytes.endsWith('\f') ? 1 : 0);
  EXPECT_EQ(tvtest::PdfPageCount(pdf), formFeedPages);
}

TEST_F(PdfCommand, FailuresLeaveTheOldOutputAndNoTemporaryFile) {
  const QString pdf = dir_.filePath(QStringLiteral("keep.pdf"));
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();

  const QString fifo = dir_.filePath(QStringLiteral("pipe.srp"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  const ToolRun tooWide = Tvreport({report_, QStringLiteral("--margins"), QStringLiteral("5000,500,5000,500"),
                                QStringLiteral("-o"), pdf});
  EXPECT_EQ(tooWide.exitCode, 1);
  EXPECT_TRUE(tooWide.err.contains(QLatin1String("An error occurred while printing"))) << tooWide.err.toStdString();

  struct Usage {
    QStringList args;
    int exitCode;
  };
  const Usage usages[] = {
      {{report_, QStringLiteral("--margins"), QStringLiteral("500,500,500")}, 2},
      {{report_, QStringLiteral("--margins"), QStringLiteral("500,500,500,x")}, 2},
      {{report_, QStringLiteral("--section"), QStringLiteral("99999")}, 3},  // no such section
      {{report_, QStringLiteral("--bogus")}, 2},
      {{dir_.filePath(QStringLiteral("missing.prp"))}, 3},  // no such file
      {{dir_.path()}, 1},  // a folder is not a report
      {{fifo}, 1},         // nor a FIFO, which is not waited on
  };
  for (const Usage& u : usages) {
    const ToolRun r = Tvreport(u.args + QStringList{QStringLiteral("-o"), pdf});
    EXPECT_EQ(r.exitCode, u.exitCode) << u.args.join(' ').toStdString() << ": " << r.err.toStdString();
  }

  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
  const QStringList left = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^\\.|pdf"))), QStringList({"keep.pdf"}))
      << left.join(' ').toStdString();
}

// Rich text prints formatted, as the viewer prints it, never as its markup.
TEST_F(PdfCommand, RichTextPrintsItsTextNotItsMarkup) {
  const QString rtf = dir_.filePath(QStringLiteral("note.rtf"));
  QFile f(rtf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\r\n"
          "\\f0\\fs24 First \\b bold\\b0  words\\par\r\nSecond line\\par\r\n}\r\n");
  f.close();
  const QString pdf = dir_.filePath(QStringLiteral("note.pdf"));
  const ToolRun r = Tvreport({rtf, QStringLiteral("-o"), pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Words(tvtest::PdfPageTexts(pdf).join('\n')), QStringList({"First bold words", "Second line"}));
}

// Plain text prints in the encoding the viewer reads it in: a .txt that is
// UTF-8 prints its characters (also those Windows-1252 has not, such as Ω),
// and the same bytes named as a report of the suite print in its code page.
TEST_F(PdfCommand, TextPrintsInTheEncodingTheViewerReadsItIn) {
  const QByteArray bytes = "\fÄrger € Ωmega\nzwei\n";
  struct Case {
    const char* name;
    QStringList lines;
  } cases[] = {
      {"note.txt", {QStringLiteral("Ärger € Ωmega"), QStringLiteral("zwei")}},
      {"note.srp", {QStringLiteral("Ã„rger â‚¬ Î©mega"), QStringLiteral("zwei")}},
  };
  for (const Case& c : cases) {
    const QString path = dir_.filePath(QString::fromLatin1(c.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const QString pdf = path + QStringLiteral(".pdf");
    const ToolRun r = Tvreport({path, QStringLiteral("-o"), pdf});
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
    EXPECT_EQ(Words(tvtest::PdfPageTexts(pdf).join('\n')), c.lines) << c.name;
  }
}

// Interrupted (Ctrl+C) while it writes the PDF: the folder keeps the old PDF
// as it was and nothing else of the run.
TEST_F(PdfCommand, AnInterruptedRunLeavesTheOldOutputAndNothingElse) {
  const QString big = dir_.filePath(QStringLiteral("big.srp"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    tvgen::Options options;
    options.targetBytes = 40 << 20;
    f.write(QByteArray::fromStdString(tvgen::MakeReport(options)));
  }
  const QString pdf = dir_.filePath(QStringLiteral("big.pdf"));
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);

  QProcess p;
  p.start(QStringLiteral(TVREPORT_PATH), {QStringLiteral("pdf"), big, QStringLiteral("-o"), pdf});
  ASSERT_TRUE(p.waitForStarted(20000));
  const QString proc = QStringLiteral("/proc/%1/fd").arg(p.processId());
  // Under way: the run holds a file in the output folder that is not the
  // report and has PDF bytes in it.
  bool writing = false;
  for (int i = 0; i < 1200 && !writing && p.state() == QProcess::Running; ++i) {
    for (const QString& fd : QDir(proc).entryList(QDir::Files | QDir::System)) {
      const QString file = QFile::symLinkTarget(proc + '/' + fd);
      struct stat st {};
      writing = file.startsWith(dir_.path()) && file != big &&
                ::stat(QFile::encodeName(proc + '/' + fd).constData(), &st) == 0 && st.st_size > 0;
      if (writing) break;
    }
    if (!writing) QThread::msleep(25);
  }
  ASSERT_TRUE(writing) << "the PDF was never under way";
  if (p.processId() > 0) ::kill(static_cast<pid_t>(p.processId()), SIGINT);  // never the group
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);  // ended by the signal, before its end

  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
}

}  // namespace

namespace {

// A page's lines as read back: the non-blank lines, each with its runs of
// blanks made one (pdftotext -layout puts columns on a grid of its own, not
// the report's blanks byte for byte), so a wrapped, cut or merged line, a
// lost or wrong letter still shows.
QString PageLines(const QString& page) {
  QStringList lines;
  for (const QString& l : QString(page).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
    if (const QString s = l.simplified(); !s.isEmpty()) lines << s;
  return lines.join(QLatin1Char('\n'));
}

// The report's form-feed pages, each as PageLines.
QStringList ReportPages(const QByteArray& bytes) {
  const std::u16string text = tv::decodeCp1252(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  QStringList pages = QString::fromStdU16String(text).split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.first().isEmpty()) pages.removeFirst();
  for (QString& page : pages) page = PageLines(page);
  return pages;
}

QString ToolOutput(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// A report's PDF is small (its face a subset, its pages plain text runs) and
// reads back line for line, the Windows-1252 letters as they show.
TEST_F(PdfCommand, SmallPdfWithItsFaceSubsetReadsBackLineForLine) {
  const QString mixed = dir_.filePath(QStringLiteral("mixed.srp"));
  QByteArray bytes = bytes_;
  bytes += "\fCaf\xe9 au lait \x80 12,50 (net) \\ the client\x92s \xbd share\r\n"
           "   \xc0 la carte: na\xefve \xdf \xa9 \x93quoted\x94 \x97 end\r\n";
  {
    QFile f(mixed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  const QString pdf = dir_.filePath(QStringLiteral("mixed.pdf"));
  const ToolRun r = Tvreport({mixed, QStringLiteral("-o"), pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

  // pdffonts: one face, embedded as a subset, with its map back to Unicode.
  const QStringList fonts = ToolOutput(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(fonts.size(), 3) << fonts.join('\n').toStdString();
  const QStringList columns = fonts[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
  ASSERT_GE(columns.size(), 7);
  EXPECT_EQ(columns.mid(columns.size() - 5, 3), QStringList({"yes", "yes", "yes"})) << fonts[2].toStdString();

  const int pages = tvtest::PdfPageCount(pdf);
  const QStringList want = ReportPages(bytes);
  ASSERT_EQ(pages, want.size());
  // A page's text compressed and its page object, the face once: Qt's own
  // writer took over 2,000 bytes a page for these.
  EXPECT_LE(QFileInfo(pdf).size(), 20000 + 1000 * pages) << pages << " pages";

  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  QStringList got = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  if (!got.isEmpty() && got.last().trimmed().isEmpty()) got.removeLast();
  ASSERT_EQ(got.size(), want.size());
  for (qsizetype i = 0; i < got.size(); ++i)
    EXPECT_EQ(PageLines(got[i]).toStdString(), want[i].toStdString()) << "page " << i + 1;
}

// The paper: --paper, else (no queue here) the locale's LC_PAPER, else Letter.
TEST_F(PdfCommand, PaperIsTheOneAskedForElseTheLocales) {
  // Locales of both papers, compiled into the test's own folder.
  const QString locales = dir_.filePath(QStringLiteral("locales"));
  ASSERT_TRUE(QDir().mkpath(locales));
  for (const char* name : {"de_DE", "en_US"}) {
    QProcess def;
    def.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QLatin1String(name), QStringLiteral("-f"),
                                            QStringLiteral("UTF-8"), locales + '/' + name + QStringLiteral(".UTF-8")});
    ASSERT_TRUE(def.waitForFinished(60000));
    ASSERT_TRUE(QFileInfo::exists(locales + '/' + name + QStringLiteral(".UTF-8"))) << "localedef " << name;
  }
  struct Case {
    QStringList args;
    const char* paper;  // LC_PAPER, or nullptr
    const char* size;   // pdfinfo's page size
  };
  const Case cases[] = {
      {{QStringLiteral("--paper=a4")}, nullptr, "595 x 842"},
      {{QStringLiteral("--paper"), QStringLiteral("letter")}, "de_DE.UTF-8", "612 x 792"},
      {{QStringLiteral("--paper=A4")}, "en_US.UTF-8", "595 x 842"},
      {{}, "de_DE.UTF-8", "595 x 842"},
      {{}, "en_US.UTF-8", "612 x 792"},
      {{}, nullptr, "612 x 792"},  // the C locale chooses no paper
  };
  const QString pdf = dir_.filePath(QStringLiteral("paper.pdf"));
  for (const Case& c : cases) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"LC_ALL", "LC_PAPER", "LANG", "LANGUAGE", "PRINTER", "LPDEST"}) env.remove(QLatin1String(v));
    env.insert(QStringLiteral("CUPS_SERVER"), dir_.filePath(QStringLiteral("no-cups.sock")));  // no queue
    env.insert(QStringLiteral("LOCPATH"), locales);
    if (c.paper) env.insert(QStringLiteral("LC_PAPER"), QLatin1String(c.paper));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TVREPORT_PATH), QStringList{QStringLiteral("pdf"), report_, QStringLiteral("-o"), pdf} + c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const std::string what = c.args.join(' ').toStdString() + " LC_PAPER=" + (c.paper ? c.paper : "");
    ASSERT_EQ(p.exitCode(), 0) << what << ": " << p.readAllStandardError().toStdString();
    EXPECT_TRUE(ToolOutput(QStringLiteral("pdfinfo"), {pdf}).contains(QLatin1String(c.size))) << what;
  }
  EXPECT_EQ(Tvreport({report_, QStringLiteral("--paper=legal")}).exitCode, 2);
}
