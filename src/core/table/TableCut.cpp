// The cut of a block of report lines into columns and cells.
#include "core/TableCut.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

// Byte classes in one look-up: every byte of a report passes here.
enum : unsigned char { kBlank = 1, kMark = 2, kDigit = 4 };
constexpr auto kClass = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned char c : {' ', '\t', '\f', '\r'}) t[c] = kBlank;
  for (unsigned char c : {'-', '=', '_'}) t[c] = kMark;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = kDigit;
  return t;
}();
inline unsigned char ClassOf(char c) { return kClass[static_cast<unsigned char>(c)]; }
inline bool IsBlank(char c) { return ClassOf(c) == kBlank; }
// Not std::isdigit: no locale look-up for every byte of a report.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class Kind { Blank, Rule, Text, Data };

struct Word {
  int begin;
  int end;
};

std::vector<Word> Words(std::string_view line) {
  std::vector<Word> words;
  const int n = static_cast<int>(line.size());
  for (int i = 0; i < n;) {
    while (i < n && line[i] == ' ') ++i;
    if (i >= n) break;
    const int b = i;
    while (i < n && line[i] != ' ') ++i;
    words.push_back({b, i});
  }
  return words;
}

Kind Classify(std::string_view line) {
  // One pass over the words, no copies: every line of a report comes here.
  const auto* b = line.data();
  const size_t n = line.size();
  size_t i = 0;
  int words = 0, numbers = 0, marks = 0;
  bool other = false;
  while (i < n) {
    while (i < n && IsBlank(b[i])) ++i;
    if (i >= n) break;
    const size_t from = i;
    bool digit = false;
    while (i < n) {
      const unsigned char k = ClassOf(b[i]);
      if (k == kBlank) break;
      marks += k == kMark;
      other |= k != kMark;
      digit |= k == kDigit;
      ++i;
    }
    ++words;
    // A word without a digit is no number: most words are left at once.
    if (digit && ParseReportNumber(std::string_view(b + from, i - from))) ++numbers;
  }
  if (words == 0) return Kind::Blank;
  if (!other && marks >= 2) return Kind::Rule;
  // A heading with a page number or a date in it is no data line: numbers
  // must be a fair share of the words.
  const bool data = numbers > 0 && (numbers * 2 >= words || (numbers >= 2 && numbers * 4 >= words));
  return data ? Kind::Data : Kind::Text;
}

// A cell's storage is used again: a stream of pages allocates little.
void SetCell(std::string_view text, TableCell& cell) {
  const std::string_view t = Trim(text);
  cell.text.assign(t);
  cell.number = !t.empty() && ParseReportNumber(t, &cell.value);
  if (!cell.number) cell.value.clear();
}

std::string_view Slice(const std::string& line, const ColumnSpan& span) {
  const int n = static_cast<int>(line.size());
  if (span.begin >= n) return {};
  return std::string_view(line).substr(span.begin, std::min(span.end, n) - span.begin);
}

// Which column a word [b, e) belongs to: the one it overlaps most, else the nearest.
size_t ColumnOf(const std::vector<ColumnSpan>& cols, int b, int e) {
  size_t best = 0;
  int bestScore = -1 << 30;
  for (size_t k = 0; k < cols.size(); ++k) {
    const int overlap = std::min(e, cols[k].end) - std::max(b, cols[k].begin);
    // A negative overlap is the distance to the column.
    if (overlap > bestScore) {
      bestScore = overlap;
      best = k;
    }
  }
  return best;
}

// A data line's cells cut at the columns; any other line word by word.
void CutLine(const std::string& line, const std::vector<ColumnSpan>& cols, bool data, bool header, TableRow& row) {
  row.resize(cols.size());
  if (data) {
    for (size_t k = 0; k < cols.size(); ++k) SetCell(Slice(line, cols[k]), row[k]);
    // Bytes past the last column (a data line wider than the columns given).
    if (!cols.empty() && static_cast<int>(line.size()) > cols.back().end) {
      std::string tail = row.back().text;
      const std::string_view rest = Trim(std::string_view(line).substr(cols.back().end));
      if (!rest.empty()) SetCell(tail.empty() ? std::string(rest) : tail + " " + std::string(rest), row.back());
    }
    return;
  }
  std::vector<std::string> texts(cols.size());
  const std::vector<Word> words = Words(line);
  // A body line with a word outside every column (a group heading across
  // the gutters) stays whole, in the column where it starts.
  if (!header && !words.empty()) {
    const bool fits = std::all_of(words.begin(), words.end(), [&](const Word& w) {
      return std::any_of(cols.begin(), cols.end(), [&](const ColumnSpan& c) { return w.begin >= c.begin && w.end <= c.end; });
    });
    if (!fits) {
      const size_t at = ColumnOf(cols, words.front().begin, words.front().end);
      for (size_t k = 0; k < cols.size(); ++k)
        SetCell(k == at ? std::string_view(line).substr(words.front().begin, words.back().end - words.front().begin)
                        : std::string_view(),
                row[k]);
      return;
    }
  }
  for (const Word& w : words) {
    std::string& t = texts[ColumnOf(cols, w.begin, w.end)];
    if (!t.empty()) t += ' ';
    t.append(line, static_cast<size_t>(w.begin), static_cast<size_t>(w.end - w.begin));
  }
  for (size_t k = 0; k < cols.size(); ++k) SetCell(texts[k], row[k]);
}

struct Layout {
  std::vector<Kind> kinds;
  int firstData = -1;
  int headerFirst = -1;  // the header's lines are [headerFirst, headerEnd); -1: none
  int headerEnd = -1;    // the body starts here
};

Layout Analyse(const std::vector<std::string>& lines) {
  Layout l;
  l.kinds.reserve(lines.size());
  for (const std::string& s : lines) {
    l.kinds.push_back(Classify(s));
    if (l.firstData < 0 && l.kinds.back() == Kind::Data) l.firstData = static_cast<int>(l.kinds.size()) - 1;
  }
  if (l.firstData < 0) return l;
  // Text lines between a rule and the first data line (a group heading under
  // the column header's rule) belong to the body: the header is above the rule.
  int texts = 0;
  int headerEnd = l.firstData;
  for (int i = l.firstData - 1; i >= 0; --i) {
    if (l.kinds[i] == Kind::Rule) {
      if (texts > 0 && headerEnd == l.firstData) {
        headerEnd = i;
        texts = 0;
        l.headerFirst = -1;
      }
      continue;
    }
    if (l.kinds[i] != Kind::Text || texts == 4) break;
    ++texts;
    l.headerFirst = i;
  }
  l.headerEnd = l.headerFirst >= 0 ? headerEnd : l.firstData;
  return l;
}

// Lines that decide the columns: the data lines, or every text line when
// the block holds no number at all.
bool Decides(const Layout& l, size_t i) {
  return l.firstData >= 0 ? l.kinds[i] == Kind::Data : l.kinds[i] == Kind::Text;
}

std::vector<ColumnSpan> Columns(const std::vector<std::string>& lines, const Layout& l) {
  // Bytes, not bits: this runs over every byte of every data line.
  std::vector<unsigned char> used;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!Decides(l, i)) continue;
    const std::string& s = lines[i];
    if (used.size() < s.size()) used.resize(s.size(), 0);
    unsigned char* u = used.data();
    for (size_t c = 0; c < s.size(); ++c) u[c] |= s[c] != ' ';
  }
  std::vector<ColumnSpan> cols;
  const int w = static_cast<int>(used.size());
  for (int c = 0; c < w;) {
    while (c < w && !used[c]) ++c;
    if (c >= w) break;
    const int b = c;
    while (c < w && used[c]) ++c;
    cols.push_back({b, c});
  }
  // A one-column gutter is a blank between two words of one text column
  // unless the column on one side holds nothing but numbers (a quantity and
  // its unit), and also then when a header stands above and has no word over
  // the column on its right (a number inside a description).
  auto onlyNumbers = [&](const ColumnSpan& span) {
    bool any = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!Decides(l, i)) continue;
      const std::string_view cell = Trim(Slice(lines[i], span));
      if (cell.empty()) continue;
      if (!ParseReportNumber(cell)) return false;
      any = true;
    }
    return any;
  };
  auto headed = [&](const ColumnSpan& span) {
    for (int i = l.headerFirst; i >= 0 && i < l.headerEnd; ++i)
      for (const Word& word : Words(lines[i]))
        if (word.begin < span.end && word.end > span.begin) return true;
    return false;
  };
  std::vector<ColumnSpan> merged;
  for (size_t k = 0; k < cols.size(); ++k) {
    if (!merged.empty() && cols[k].begin - merged.back().end == 1) {
      const bool split = (onlyNumbers(merged.back()) || onlyNumbers(cols[k])) &&
                         (l.headerFirst < 0 || headed(cols[k]));
      if (!split) {
        merged.back().end = cols[k].end;
        continue;
      }
    }
    merged.push_back(cols[k]);
  }
  return merged;
}

void Cut(const std::vector<std::string>& lines, const Layout& l, std::vector<ColumnSpan> cols, Table& t) {
  t.columns = std::move(cols);
  t.hasHeader = false;
  size_t used = 0;  // rows of t given this time; the rest go at the end
  auto next = [&]() -> TableRow& {
    if (used == t.rows.size()) t.rows.emplace_back();
    return t.rows[used++];
  };
  if (t.columns.empty()) {
    t.rows.clear();
    return;
  }
  t.rows.reserve(lines.size() + 1);
  if (l.headerFirst >= 0) {
    TableRow header(t.columns.size());
    TableRow part;
    for (int i = l.headerFirst; i < l.headerEnd; ++i) {
      if (l.kinds[i] != Kind::Text) continue;
      CutLine(lines[i], t.columns, false, true, part);
      for (size_t k = 0; k < header.size(); ++k) {
        if (part[k].text.empty()) continue;
        if (!header[k].text.empty()) header[k].text += ' ';
        header[k].text += part[k].text;
      }
    }
    next() = std::move(header);
    t.hasHeader = true;
  }
  const int bodyFrom = l.firstData < 0 ? 0 : l.headerFirst >= 0 ? l.headerEnd : l.firstData;
  for (size_t i = static_cast<size_t>(bodyFrom); i < lines.size(); ++i) {
    if (l.kinds[i] == Kind::Blank || l.kinds[i] == Kind::Rule) continue;
    CutLine(lines[i], t.columns, l.kinds[i] == Kind::Data || l.firstData < 0, false, next());
  }
  t.rows.resize(used);
}

}  // namespace

bool ParseReportNumber(std::string_view s, std::string* normalized) {
  s = Trim(s);
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = Trim(s.substr(1, s.size() - 2));
  } else if (!s.empty() && s.back() == '-') {
    negative = true;
    s.remove_suffix(1);
  } else if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (!s.empty() && s.front() == '$') s.remove_prefix(1);
  if (!negative && !s.empty() && s.front() == '-') {  // $-12 and -$12 alike
    negative = true;
    s.remove_prefix(1);
  }
  const size_t intFrom = 0;
  size_t i = 0;
  int group = -1;  // digits since the last separator; -1 before any separator
  int intDigits = 0;
  while (i < s.size() && (IsDigit(s[i]) || s[i] == ',')) {
    if (s[i] == ',') {
      if (intDigits == 0 || (group >= 0 && group != 3) || (group < 0 && intDigits > 3)) return false;
      group = 0;
    } else {
      ++intDigits;
      if (group >= 0) ++group;
    }
    ++i;
  }
  if (group >= 0 && group != 3) return false;
  const size_t intEnd = i;
  size_t fracFrom = i + 1, fracLen = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      ++fracLen;
      ++i;
    }
    if (fracLen == 0 && intDigits == 0) return false;
  }
  if (i != s.size() || (intDigits == 0 && fracLen == 0)) return false;
  // The plain form is written only when asked for, and only for a number.
  if (normalized) {
    std::string& out = *normalized;
    out.clear();
    if (negative) out += '-';
    if (intDigits) {
      for (size_t k = intFrom; k < intEnd; ++k)
        if (s[k] != ',') out += s[k];
    } else {
      out += '0';
    }
    if (fracLen) {
      out += '.';
      out.append(s.substr(fracFrom, fracLen));
    }
  }
  return true;
}

void ExpandReportLine(std::string_view raw, std::string& out) {
  out.clear();
  // Trailing blanks off before the copy; a plain loop, not find_first_of
  // (that looks each byte up in the set).
  std::string_view kept = raw;
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  // The smallest byte: below 14 there may be a tab, LF, FF or CR (the
  // careful way below handles any other control byte the same).
  unsigned char least = 0xFF;
  for (char c : kept) least = std::min(least, static_cast<unsigned char>(c));
  if (least >= 14) {
    out.assign(kept);
    return;
  }
  out.reserve(raw.size());
  for (char c : raw) {
    if (c == '\f' || c == '\r' || c == '\n') continue;
    if (c == '\t') {
      out.append(8 - out.size() % 8, ' ');
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
}

std::string ExpandReportLine(std::string_view raw) {
  std::string out;
  ExpandReportLine(raw, out);
  return out;
}

std::vector<ColumnSpan> FindColumns(const std::vector<std::string>& lines) {
  return Columns(lines, Analyse(lines));
}

Table CutTable(const std::vector<std::string>& lines) {
  Table t;
  CutTable(lines, t);
  return t;
}

void CutTable(const std::vector<std::string>& lines, Table& into) {
  const Layout l = Analyse(lines);
  Cut(lines, l, Columns(lines, l), into);
}

Table CutTable(const std::vector<std::string>& lines, const std::vector<ColumnSpan>& columns) {
  Table t;
  Cut(lines, Analyse(lines), columns, t);
  return t;
}

int RepeatedHeaderLines(const std::vector<std::string>& page, const std::vector<std::string>& other, int maxLines) {
  // Page numbers grow by a digit and centred text moves with them: runs of
  // digits and runs of blanks count as one.
  auto masked = [](std::string_view s) {
    std::string m;
    for (char c : Trim(s)) {
      const char k = IsDigit(c) ? '9' : IsBlank(c) ? ' ' : c;
      if ((k == '9' || k == ' ') && !m.empty() && m.back() == k) continue;
      m += k;
    }
    return m;
  };
  const int n = std::min({static_cast<int>(page.size()), static_cast<int>(other.size()), maxLines});
  int k = 0;
  // A data line is no heading: two rows that differ only in their numbers
  // must not pass for one.
  // Lines equal as written are equal masked too, and lines that differ
  // masked differ as written: only the rest need classifying.
  auto same = [&](const std::string& a, const std::string& b) {
    if (Trim(a) == Trim(b)) return true;
    if (masked(a) != masked(b)) return false;
    return Classify(a) != Kind::Data && Classify(b) != Kind::Data;
  };
  while (k < n && same(page[k], other[k])) ++k;
  // Blank lines at the end of the run belong to what follows.
  while (k > 0 && Trim(page[k - 1]).empty()) --k;
  return k;
}

}  // namespace tv
