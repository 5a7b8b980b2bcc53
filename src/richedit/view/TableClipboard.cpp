#include "richedit/view/TableClipboard.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <array>

#include "richedit/buffer/Windows1252.h"

namespace tv {

namespace {

// The UTF-8 form of each byte from 0x80 up, worked out once: a table of
// 100,000 lines goes through here three times, byte by byte only where a
// byte is above ASCII.
struct HighBytes {
  std::array<std::array<char, 4>, 128> utf8{};  // [0] is the length
  HighBytes() {
    for (int b = 0; b < 128; ++b) {
      const char16_t c = cp1252ToUnicode(static_cast<uint8_t>(0x80 + b));
      std::array<char, 4>& u = utf8[static_cast<size_t>(b)];
      if (c < 0x800) {
        u = {2, static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0};
      } else {
        u = {3, static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))};
      }
    }
  }
  void append(uint8_t byte, std::string& out) const {
    const std::array<char, 4>& u = utf8[byte - 0x80u];
    out.append(u.data() + 1, static_cast<size_t>(u[0]));
  }
};

const HighBytes& High() {
  static const HighBytes table;
  return table;
}

std::string Utf8OfByte(uint8_t byte) {
  std::string out;
  High().append(byte, out);
  return out;
}

bool Ascii(const std::string& bytes) {
  unsigned char any = 0;
  for (char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

}  // namespace

std::string ReportBytesToUtf8(const std::string& bytes) {
  if (Ascii(bytes)) return bytes;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  const HighBytes& high = High();
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) out += c;
    else high.append(b, out);
  }
  return out;
}

namespace {

// One copy when the text is plain ASCII, as most reports are.
QByteArray Utf8Bytes(const std::string& bytes) {
  if (Ascii(bytes)) return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return QByteArray::fromStdString(ReportBytesToUtf8(bytes));
}

}  // namespace

QMimeData* TableMimeData(const Table& table) {
  // Each flavour is built as bytes, at its full size from the start (100,000
  // rows grown by doubling cost more in fresh pages than in the writing),
  // and handed over as UTF-8: only text/plain is turned into a QString, the
  // rest goes to other programs as the bytes it is.
  size_t cells = 0;
  for (const TableRow& row : table.rows)
    for (const TableCell& c : row) cells += (c.number ? c.value : c.text).size() + 1;
  std::string tsv, csv;
  tsv.reserve(cells + 1);
  csv.reserve(cells + cells / 8 + 2 * table.rows.size() + 1);
  for (const TableRow& row : table.rows) {
    AppendTsvRow(row, tsv);
    AppendCsvRow(row, csv);
  }
  const QByteArray tsvBytes = Utf8Bytes(tsv);
  auto* data = new QMimeData;
  data->setText(QString::fromUtf8(tsvBytes));
  data->setData(QStringLiteral("text/csv"), Utf8Bytes(csv));
  data->setData(QStringLiteral("text/tab-separated-values"), tsvBytes);
  // Read back as QMimeData::html() through its meta charset, UTF-8.
  data->setData(QStringLiteral("text/html"), QByteArray::fromStdString(TableToHtml(table, Utf8OfByte)));
  return data;
}

}  // namespace tv
