// The real CUPS queue the print tests send jobs through (cups-pdf, which
// prints into PDF files). scripts/test sets the queue up and names its output
// folder in TV_CUPS_PDF_DIR: there the tests must run. Elsewhere they run
// when the queue exists and say why when it does not.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

#include "PdfPages.h"

namespace tvtest {

inline constexpr const char* kQueue = "TVPDF";

// The folder the queue's PDFs arrive in; empty (and `whyNot` said) when there
// is no queue.
inline QString CupsOutputFolder(QString* whyNot) {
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

// The PDFs in `folder` whose names hold `stem`.
inline QStringList PdfsNamed(const QString& folder, const QString& stem) {
  return QDir(folder).entryList({QStringLiteral("*%1*.pdf").arg(stem)}, QDir::Files, QDir::Time);
}

// Waits for a PDF whose name holds `stem` to arrive whole in `folder`.
inline QString WaitForPdf(const QString& folder, const QString& stem) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 90000) {
    const QStringList found = PdfsNamed(folder, stem);
    if (!found.isEmpty()) {
      const QString pdf = QDir(folder).filePath(found.first());
      if (PdfPageCount(pdf) > 0) return pdf;
    }
    QThread::msleep(200);
  }
  return {};
}

}  // namespace tvtest

// Skips a test without the queue, or fails it where scripts/test requires one.
#define TV_REQUIRE_CUPS_QUEUE(folder)                                                          \
  QString folder;                                                                              \
  do {                                                                                         \
    QString whyNot_;                                                                           \
    folder = tvtest::CupsOutputFolder(&whyNot_);                                               \
    if (folder.isEmpty()) {                                                                    \
      if (!qEnvironmentVariableIsEmpty("TV_CUPS_PDF_DIR")) FAIL() << whyNot_.toStdString();    \
      GTEST_SKIP() << whyNot_.toStdString();                                                   \
    }                                                                                          \
  } while (false)
