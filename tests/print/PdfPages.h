// Reads a PDF back through poppler's command-line tools: the page count and
// the text of each page.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tvtest {

// pdftotext's pages, in order (its page separator is a form feed); empty when
// the tool fails. Trailing blanks and blank lines of each page are dropped.
inline QStringList PdfPageTexts(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  for (QString& page : pages) {
    QStringList lines = page.split(QLatin1Char('\n'));
    for (QString& l : lines) {
      while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty()) lines.removeFirst();
    page = lines.join(QLatin1Char('\n'));
  }
  return pages;
}

// pdfinfo's page count, or -1.
inline int PdfPageCount(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
  for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

}  // namespace tvtest
