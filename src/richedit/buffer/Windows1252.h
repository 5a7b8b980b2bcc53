// Byte <-> Unicode mapping of the text engine. One byte of a report is one
// character shown through the Windows-1252 table; text coming back from the
// user (typing, paste) is mapped to bytes the other way, and a character the
// table cannot hold becomes '?'. The five bytes the table leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code points of the same value
// and back, so every byte survives a round trip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

// The Unicode character (BMP) shown for `byte`.
char16_t cp1252ToUnicode(uint8_t byte);

// The byte for Unicode character `c`, or '?' when Windows-1252 has none.
uint8_t unicodeToCp1252(char32_t c);

// Decodes `n` bytes into `out` (room for `n` UTF-16 units); one unit per byte.
void decodeCp1252(const char* in, size_t n, char16_t* out);
std::u16string decodeCp1252(std::string_view bytes);

// Encodes UTF-16 text; a surrogate pair (or a lone surrogate) is one character
// and becomes one '?'. Returns the bytes.
std::string encodeCp1252(std::u16string_view text);
std::string encodeCp1252(const char16_t* text, size_t n);

// Case folding of the byte set, for case-insensitive search: the lower-case
// byte of `byte` (A-Z, À-Þ except ×, Š Œ Ž Ÿ), otherwise `byte` itself.
uint8_t foldCp1252(uint8_t byte);
// The other-case partner of `byte`, or `byte` when it has none.
uint8_t otherCaseCp1252(uint8_t byte);

// True for bytes that belong to a word (letters, digits, underscore, the
// accented letters of the table): whole-word search and word selection use it.
bool isWordByteCp1252(uint8_t byte);

}  // namespace tv
