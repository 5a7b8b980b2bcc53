// The Preferences sheet's texts, conversions and checks.
#include "prefs/PrefsRules.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tv::prefs {

namespace {

// These are the characters isspace accepts in the C locale: the space, and tab through carriage
// return (codes 9 to 13).
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

const char* MarginMessage(MarginSide side) {
  switch (side) {
    case MarginSide::kLeft:
      return "Invalid left margin value.";
    case MarginSide::kTop:
      return "Invalid top margin value.";
    case MarginSide::kRight:
      return "Invalid right margin value.";
    case MarginSide::kBottom:
      return "Invalid bottom margin value.";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

const std::vector<std::string>& ProductNames() {
  // Built once on the first call; the returned reference stays valid for the rest of the program.
  static const std::vector<std::string> names{"ALL", "TV2000", "KPV"};
  return names;
}

std::optional<std::vector<std::string>> FilterDescriptions(int productIndex) {
  // Indexes 0 to 2 match ProductNames; any other index, including a negative one, gives nullopt.
  switch (productIndex) {
    case 0:
      return std::vector<std::string>{
          "Scan report files  (*.srp)",
          "Item report files  (*.irp)",
          "Project report files  (*.prp)",
          "Database report files  (*.drp)",
          "Capital Cost Item report files  (*.cci)",
          "Capital Cost Project report files  (*.ccp)",
          "Text files  (*.txt)",
          "Rich Text files  (*.rtf)",
          "All files  (*.*)",
      };
    case 1:
      return std::vector<std::string>{
          "Scan report files  (*.srp)",
          "Item report files  (*.irp)",
          "Project report files  (*.prp)",
          "Database report files  (*.drp)",
          "Text files  (*.txt)",
          "Rich Text files  (*.rtf)",
          "All Report files  (*.*rp)",
          "All files  (*.*)",
      };
    case 2:
      return std::vector<std::string>{
          "Capital Cost Item report files  (*.cci)",
          "Capital Cost Project report files  (*.ccp)",
          "Item report files  (*.irp)",
          "Text files  (*.txt)",
          "Rich Text files  (*.rtf)",
          "All files  (*.*)",
      };
    default:
      return std::nullopt;
  }
}

std::string FormatMarginText(int32_t thousandths) {
  // The stored integer goes through its decimal text and single precision, as
  // the value always has, so that a margin shows the same digits as before.
  const std::string decimal = std::to_string(thousandths);
  double read = 0.0;
  std::from_chars(decimal.data(), decimal.data() + decimal.size(), read);
  const float inches = static_cast<float>(read / 1000.0);
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(inches),
                                 std::chars_format::fixed, 3);
  // A failed conversion yields the zero margin text instead of a partial buffer.
  if (ec != std::errc()) return "0.000 \"";
  return std::string(buf, end) + " \"";
}

float MarginNumber(std::string_view text) {
  // The C library's reading in the "C" locale, whatever the user's locale says
  // about the decimal separator.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string copy(text);  // zero-terminated
  // strtod skips leading white space and stops at the first character that cannot continue the
  // number, so "0.5 \"" reads 0.5 and gives 500.
  const double value = cLocale ? strtod_l(copy.c_str(), nullptr, cLocale) : std::strtod(copy.c_str(), nullptr);
  return static_cast<float>(value * 1000.0);
}

std::optional<int32_t> CheckMargin(std::string_view text) {
  // Commas, signs and letters are refused before any reading, so "1,5" and "-1" fail here.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '"')) return std::nullopt;
  const float number = MarginNumber(text);
  // An empty or all-space text reads as 0 and is refused; 10.5 inches gives 10500, which is above
  // the limit.
  if (number == 0.0f || number > kMaxMarginThousandths) return std::nullopt;
  return static_cast<int32_t>(number);  // toward zero
}

MarginCheck CheckMargins(std::string_view left, std::string_view top, std::string_view right,
                         std::string_view bottom) {
  MarginCheck result;
  const struct {
    MarginSide side;
    std::string_view text;
    int32_t* out;
  } sides[] = {{MarginSide::kLeft, left, &result.left},
               {MarginSide::kTop, top, &result.top},
               {MarginSide::kRight, right, &result.right},
               {MarginSide::kBottom, bottom, &result.bottom}};
  for (const auto& s : sides) {
    const std::optional<int32_t> value = CheckMargin(s.text);
    if (!value) {
      // The first refused side ends the check, and all four values are reset, so a caller never
      // sees some sides filled in.
      result.failed = s.side;
      result.left = result.top = result.right = result.bottom = 0;
      return result;
    }
    *s.out = *value;
  }
  result.ok = true;
  return result;
}

int32_t DecimalValue(std::string_view text) {
  text = SkipSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // The magnitude is capped at 2^31 so a long digit string cannot overflow. After the sign,
    // "-99999999999" gives INT32_MIN, and "99999999999" is cut to INT32_MAX below.
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

std::optional<int> CheckCopies(std::string_view text) {
  const int32_t copies = DecimalValue(text);
  // Trailing text is ignored, so "3x" gives 3; an empty text, "0" and negatives are refused, and
  // no upper bound applies here.
  if (copies <= 0) return std::nullopt;
  return copies;
}

std::optional<int32_t> CheckSplitSize(std::string_view text) {
  text = SkipSpace(text);
  while (!text.empty() && IsCSpace(text.back())) text.remove_suffix(1);
  // At most ten digits are allowed; signs and inner spaces fail the digit test, and a ten-digit
  // value past INT32_MAX saturates and then fails the range test.
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const int32_t megabytes = DecimalValue(text);
  if (megabytes < kMinSplitSizeMb || megabytes > kMaxSplitSizeMb) return std::nullopt;
  return megabytes;
}

std::string SplitSizeMessage() {
  return "Invalid split file size. Enter a number from " + std::to_string(kMinSplitSizeMb) + " to " +
         std::to_string(kMaxSplitSizeMb) + ".";
}

std::string StoreFailureMessage(RegResult rc, const std::string& storeFile) {
  // An empty file name falls back to a generic phrase.
  const std::string where = storeFile.empty() ? std::string("the settings store") : storeFile;
  std::string why;
  // Any code other than these three is reported with its number.
  if (rc == ERROR_BUSY)
    why = "The settings store is locked by another program.";
  else if (rc == ERROR_ACCESS_DENIED)
    why = "The settings store is read-only.";
  else if (rc == ERROR_DISK_FULL)
    why = "The disk is full.";
  else
    why = "The settings store could not be written (error " + std::to_string(rc) + ").";
  return "The preferences could not be saved in " + where + ".\n" + why +
         "\nThe new values are used until TVEdit32 ends.";
}

}  // namespace tv::prefs
