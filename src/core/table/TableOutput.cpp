// The cut table written out: TSV, CSV, JSON and an HTML table.
#include "core/TableCut.h"

namespace tv {

namespace {

// A number cell shows its plain form from ParseReportNumber rather than the text as printed:
// "(1,234.50)" is shown as "-1234.50".
const std::string& Shown(const TableCell& c) { return c.number ? c.value : c.text; }

void AppendDecoded(std::string_view s, std::string& out, const std::function<std::string(uint8_t)>& decode,
                   bool json) {
  for (char ch : s) {
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 0x80) {
      out += decode ? decode(b) : std::string(1, ch);
    } else if (json && (ch == '"' || ch == '\\')) {
      out += '\\';
      out += ch;
    } else if (json && b < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else if (!json && ch == '&') {
      out += "&amp;";
    } else if (!json && ch == '<') {
      out += "&lt;";
    } else if (!json && ch == '>') {
      out += "&gt;";
    } else if (!json && ch == '"') {
      out += "&quot;";
    } else {
      out += ch;
    }
  }
}

}  // namespace

void AppendTsvRow(const TableRow& row, std::string& out) {
  for (size_t k = 0; k < row.size(); ++k) {
    if (k) out += '\t';
    out += Shown(row[k]);
  }
  out += '\n';
}

void AppendCsvRow(const TableRow& row, std::string& out) {
  for (size_t k = 0; k < row.size(); ++k) {
    if (k) out += ',';
    const std::string& s = Shown(row[k]);
    // A field is quoted only when it holds a comma, quote, CR or LF, with inner quotes doubled:
    // a"b becomes "a""b".
    if (s.find_first_of(",\"\n\r") == std::string::npos) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

// Number cells go out bare and text cells as escaped JSON strings, so a row reads as a JSON array.
void AppendJsonRow(const TableRow& row, std::string& out, const std::function<std::string(uint8_t)>& decode) {
  out += '[';
  for (size_t k = 0; k < row.size(); ++k) {
    if (k) out += ',';
    if (row[k].number) {
      // JSON has no "-.5" or "007": the value as JSON writes numbers.
      std::string v = row[k].value;
      // Leading zeros are dropped after any sign but never the one before '.' or a lone zero:
      // "-007.5" becomes "-7.5", "000.5" becomes "0.5", and "0" stays.
      const size_t digits = v[0] == '-' ? 1 : 0;
      while (v.size() > digits + 1 && v[digits] == '0' && v[digits + 1] != '.') v.erase(digits, 1);
      out += v;
    } else {
      out += '"';
      AppendDecoded(row[k].text, out, decode, true);
      out += '"';
    }
  }
  out += ']';
}

std::string TableToHtml(const Table& table, const std::function<std::string(uint8_t)>& decode) {
  // Its full size at once: a big table grown by doubling costs more than the writing.
  size_t size = 100;
  for (const TableRow& row : table.rows) {
    size += 10;
    for (const TableCell& c : row) size += Shown(c).size() + 30;
  }
  std::string out;
  out.reserve(size);
  out += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table>\n";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    // Only the first row is a header, and only when hasHeader is set: Cut puts the joined header
    // lines there. Header cells are never right-aligned, even when numeric.
    const bool header = table.hasHeader && r == 0;
    out += "<tr>";
    for (const TableCell& c : table.rows[r]) {
      if (header) {
        out += "<th>";
      } else if (c.number) {
        out += "<td align=\"right\">";
      } else {
        out += "<td>";
      }
      AppendDecoded(Shown(c), out, decode, false);
      out += header ? "</th>" : "</td>";
    }
    out += "</tr>\n";
  }
  out += "</table>\n</body></html>\n";
  return out;
}

}  // namespace tv
