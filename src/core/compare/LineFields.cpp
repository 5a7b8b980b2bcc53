// Fields and numbers of one line, and the masking of page lines.
#include <dtl/dtl.hpp>

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/ReportCompare.h"

namespace tv::compare {

namespace {

// Only these count as blanks; a '\n' is not one, so one left in a line stays inside a field.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

struct Token {
  int32_t col = 0, len = 0;
};

// Splits a line into fields at runs of blanks and keeps each field's column and length. For
// example, "  AB  7" gives {2,2} and {6,1}.
std::vector<Token> Tokens(std::string_view s) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < s.size();) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t from = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > from) out.push_back({static_cast<int32_t>(from), static_cast<int32_t>(i - from)});
  }
  return out;
}

constexpr const char* kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                   "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// The length of a month name (full or its first three letters) at the start
// of `s`, whole word, any case; 0 when there is none.
std::size_t MonthAt(std::string_view s) {
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  // Most words start with no month's letter: the test of every line of a report.
  if (std::strchr("JFMASOND", upper(s[0])) == nullptr) return 0;
  // For each month with the right first letter, the full name is tried before its three letters,
  // so "MARCH" takes 5 characters. A following letter rejects both forms, so "MARCHING" gives 0.
  for (const char* m : kMonths) {
    if (m[0] != upper(s[0])) continue;
    const std::size_t full = std::strlen(m);
    for (const std::size_t n : {full, std::size_t(3)}) {
      if (s.size() < n) continue;
      bool same = true;
      for (std::size_t i = 0; i < n && same; ++i) same = upper(s[i]) == m[i];
      if (same && (s.size() == n || !std::isalpha(static_cast<unsigned char>(s[n])))) return n;
    }
  }
  return 0;
}

}  // namespace

// Reads a report figure. Parentheses, a leading '-' or a trailing '-' make it negative, and a '%'
// at the end is dropped. For example, "(1,234.5)" goes through the comma (group 0), "234" (group
// 3) and the '.' (scale 10), then adds 5/10, giving -1234.5.
bool ParseReportNumber(std::string_view t, double& value) {
  bool negative = false;
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    negative = true;
    t = t.substr(1, t.size() - 2);
  }
  if (!t.empty() && t.back() == '%') t.remove_suffix(1);
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    // A sign inside parentheses flips again, so "(-5)" reads as 5.
    negative = negative != (t.front() == '-');
    t.remove_prefix(1);
  } else if (!t.empty() && t.back() == '-') {
    negative = !negative;
    t.remove_suffix(1);
  }
  if (t.empty()) return false;
  double v = 0, scale = 0;
  bool digit = false;
  int groupDigits = -1;  // digits since the last thousands separator (-1: none seen)
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      if (scale > 0) {
        // Fraction digits do not count toward a thousands group, so "1,234.5678" is accepted.
        v += (c - '0') / scale;
        scale *= 10;
      } else {
        v = v * 10 + (c - '0');
        if (groupDigits >= 0) ++groupDigits;
      }
    } else if (c == ',' && scale == 0 && digit && (groupDigits < 0 || groupDigits == 3)) {
      groupDigits = 0;
    } else if (c == '.' && scale == 0 && (groupDigits < 0 || groupDigits == 3)) {
      scale = 10;
    } else {
      return false;
    }
  }
  // The last group before the end must also have three digits when there is no point. For example,
  // "12,34" ends with group 2 and is rejected.
  if (!digit || (groupDigits >= 0 && scale == 0 && groupDigits != 3)) return false;
  value = negative ? -v : v;
  return true;
}

// Diffs the two lines field by field with dtl. Each run of removed and added fields between common
// ones becomes FieldChange entries, paired in order.
std::vector<FieldChange> DiffFields(std::string_view a, std::string_view b) {
  const std::vector<Token> ta = Tokens(a), tb = Tokens(b);
  std::vector<std::string_view> sa, sb;
  sa.reserve(ta.size());
  sb.reserve(tb.size());
  for (const Token& t : ta) sa.push_back(a.substr(static_cast<std::size_t>(t.col), static_cast<std::size_t>(t.len)));
  for (const Token& t : tb) sb.push_back(b.substr(static_cast<std::size_t>(t.col), static_cast<std::size_t>(t.len)));
  dtl::Diff<std::string_view, std::vector<std::string_view>> diff(sa, sb);
  diff.compose();
  std::vector<FieldChange> out;
  // Deleted and added fields of one run pair up in order: the n-th field
  // taken out was replaced by the n-th put in.
  std::vector<int64_t> gone, come;
  int64_t nextA = 0, nextB = 0;  // the fields after the last common one
  auto flush = [&] {
    const std::size_t pairs = std::max(gone.size(), come.size());
    for (std::size_t k = 0; k < pairs; ++k) {
      FieldChange f;
      if (k < gone.size()) {
        f.colA = ta[static_cast<std::size_t>(gone[k])].col;
        f.lenA = ta[static_cast<std::size_t>(gone[k])].len;
      } else {
        // A run with more fields added than removed has nothing on A for the extras. Such an entry
        // gets length 0 at the next common field's column, or at the line's end.
        f.colA = nextA < static_cast<int64_t>(ta.size()) ? ta[static_cast<std::size_t>(nextA)].col
                                                       : static_cast<int32_t>(a.size());
      }
      if (k < come.size()) {
        f.colB = tb[static_cast<std::size_t>(come[k])].col;
        f.lenB = tb[static_cast<std::size_t>(come[k])].len;
      } else {
        f.colB = nextB < static_cast<int64_t>(tb.size()) ? tb[static_cast<std::size_t>(nextB)].col
                                                       : static_cast<int32_t>(b.size());
      }
      // The change is numeric only when both sides have a field and both parse. Otherwise both
      // values are reset to 0.
      if (f.lenA > 0 && f.lenB > 0)
        f.numeric = ParseReportNumber(a.substr(static_cast<std::size_t>(f.colA), static_cast<std::size_t>(f.lenA)),
                                      f.oldValue) &&
                    ParseReportNumber(b.substr(static_cast<std::size_t>(f.colB), static_cast<std::size_t>(f.lenB)),
                                      f.newValue);
      if (!f.numeric) f.oldValue = f.newValue = 0;
      out.push_back(f);
    }
    gone.clear();
    come.clear();
  };
  for (const auto& [elem, info] : diff.getSes().getSequence()) {
    (void)elem;
    // A common field closes the run before it, then records where the next field on each side
    // stands.
    if (info.type == dtl::SES_COMMON) {
      flush();
      nextA = info.beforeIdx;  // 1-based index of this one: the next is at that 0-based index
      nextB = info.afterIdx;
    } else if (info.type == dtl::SES_DELETE) {
      gone.push_back(info.beforeIdx - 1);
    } else {
      come.push_back(info.afterIdx - 1);
    }
  }
  // Emits a run that reaches the end of the lines.
  flush();
  return out;
}

// Allocates a fresh string each time. MaskPageLineInto lets a caller reuse one buffer.
std::string MaskPageLine(std::string_view line) {
  std::string out;
  MaskPageLineInto(line, out);
  return out;
}

// Leading form feeds and trailing blanks are dropped. Then every run of digits and every month
// name at a word start becomes one '#', so pages differing only in numbers mask alike. For
// example, "\fRun JAN page 12  " becomes "Run # page #".
void MaskPageLineInto(std::string_view line, std::string& out) {
  while (!line.empty() && line.front() == '\f') line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  out.clear();
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c >= '0' && c <= '9') {
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
      out += '#';
      continue;
    }
    // Months are looked for only where a word starts, so letters inside a longer word are kept.
    const bool wordStart = std::isalpha(static_cast<unsigned char>(c)) &&
                           (i == 0 || !std::isalpha(static_cast<unsigned char>(line[i - 1])));
    if (wordStart) {
      if (const std::size_t n = MonthAt(line.substr(i))) {
        out += '#';
        i += n;
        continue;
      }
    }
    out += c;
    ++i;
  }
}

}  // namespace tv::compare
