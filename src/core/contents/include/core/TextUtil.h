// Small text helpers shared by the report readers and the contents parser:
// trimming, character classes and byte-string searches over report lines.
// Lines may hold any byte (zero bytes included), so the searches take lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tv {

// Walks back from the terminating zero and replaces every zero, tab, LF, CR
// and blank by a zero, stopping at the first other character. A text of
// nothing but such characters becomes empty. `text` must not be null.
void StripTrailingBlanks(char* text);

// The length that `StripTrailingBlanks` would leave of the `length` bytes at `data`.
std::size_t TrimmedLength(const char* data, std::size_t length);

// Character classes of report lines: letters A-Z a-z, digits 0-9, and the
// text characters (letters, digits and '=').
inline bool IsLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsTextChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '='; }

// Index of the first byte of `data[0, length)` in the class, or -1.
std::ptrdiff_t FindLetter(const char* data, std::size_t length);
std::ptrdiff_t FindDigit(const char* data, std::size_t length);
std::ptrdiff_t FindTextChar(const char* data, std::size_t length);

// Index of the first occurrence of `needle` (zero-terminated, not empty) in
// `data[0, length)`, or -1. Case-sensitive.
std::ptrdiff_t FindText(const char* data, std::size_t length, const char* needle);
inline bool ContainsText(const char* data, std::size_t length, const char* needle) {
  return FindText(data, length, needle) >= 0;
}

// The value of the leading integer the way the C library's atoi reads it
// (leading white space, optional sign, digits; 0 when no digit follows),
// saturated to the 32-bit range instead of overflowing.
int32_t AtoiSaturated(const char* data, std::size_t length);

}  // namespace tv
