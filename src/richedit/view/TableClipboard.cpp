#include "richedit/view/TableClipboard.h"

#include <QMimeData>
#include <QString>

#include "richedit/buffer/Windows1252.h"

namespace tv {

namespace {

std::string Utf8OfByte(uint8_t byte) {
  const char16_t c = cp1252ToUnicode(byte);
  return QString(QChar(c)).toStdString();
}

}  // namespace

std::string ReportBytesToUtf8(const std::string& bytes) {
  const std::u16string u = decodeCp1252(bytes);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size())).toStdString();
}

QMimeData* TableMimeData(const Table& table) {
  std::string tsv, csv;
  for (const TableRow& row : table.rows) {
    AppendTsvRow(row, tsv);
    AppendCsvRow(row, csv);
  }
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(ReportBytesToUtf8(tsv)));
  data->setData(QStringLiteral("text/csv"), QByteArray::fromStdString(ReportBytesToUtf8(csv)));
  data->setData(QStringLiteral("text/tab-separated-values"), QByteArray::fromStdString(ReportBytesToUtf8(tsv)));
  data->setHtml(QString::fromStdString(TableToHtml(table, Utf8OfByte)));
  return data;
}

}  // namespace tv
