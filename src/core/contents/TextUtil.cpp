// Text helpers of the report readers. The searches are memchr/memmem based so
// that scanning report lines stays at memory speed.
#include "core/TextUtil.h"

#include <climits>
#include <cstring>

namespace tv {

namespace {

// A zero byte counts as a blank too, so trailing NULs are trimmed with tabs, CRs, LFs and spaces.
inline bool IsTrailingBlank(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

}  // namespace

// Shortens a writable NUL-terminated string in place.
void StripTrailingBlanks(char* text) {
  std::size_t n = std::strlen(text);
  n = TrimmedLength(text, n);
  text[n] = '\0';
}

std::size_t TrimmedLength(const char* data, std::size_t length) {
  while (length > 0 && IsTrailingBlank(static_cast<unsigned char>(data[length - 1]))) --length;
  return length;
}

// Each search returns the index of the first matching byte, or -1 when none lies in the range.
std::ptrdiff_t FindLetter(const char* data, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (IsLetter(static_cast<unsigned char>(data[i]))) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

std::ptrdiff_t FindDigit(const char* data, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (IsDigit(static_cast<unsigned char>(data[i]))) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

std::ptrdiff_t FindTextChar(const char* data, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (IsTextChar(static_cast<unsigned char>(data[i]))) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// An empty needle matches at 0, even in empty data; a needle longer than the data gives -1 without
// searching.
std::ptrdiff_t FindText(const char* data, std::size_t length, const char* needle) {
  const std::size_t n = std::strlen(needle);
  if (n == 0 || length < n) return n == 0 ? 0 : -1;
  const void* hit = memmem(data, length, needle, n);
  return hit ? static_cast<const char*>(hit) - data : -1;
}

// Skips leading spaces and bytes from tab to CR, reads an optional sign, then digits up to the
// first non-digit. Nothing parsed gives 0.
int32_t AtoiSaturated(const char* data, std::size_t length) {
  std::size_t i = 0;
  while (i < length && (data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < length && (data[i] == '+' || data[i] == '-')) negative = data[i++] == '-';
  int64_t value = 0;
  for (; i < length && IsDigit(static_cast<unsigned char>(data[i])); ++i) {
    value = value * 10 + (data[i] - '0');
    // Holding the magnitude at INT_MAX + 1 keeps "-2147483648" exact, while "99999999999"
    // saturates to INT_MAX and "-99999999999" to INT_MIN.
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace tv
