// How the bytes of a text are read as characters. Windows-1252 is the suite's
// code page: one byte is one character. UTF-8 reads a valid sequence of two to
// four bytes as one character; a byte that begins no valid sequence (a stray
// continuation byte, an overlong or cut-off sequence) stays one character of
// its own, shown and copied through the Windows-1252 table, so a text that is
// mostly UTF-8 shows every byte it holds. Positions stay byte offsets either
// way: an editor over UTF-8 keeps its caret on the first byte of a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

enum class TextEncoding : uint8_t { Windows1252, Utf8 };

// "UTF-8", "Windows-1252".
const char* textEncodingName(TextEncoding encoding);

// The length of the valid UTF-8 sequence at p (1 for an ASCII byte, 2 to 4),
// or 0 when the bytes there begin none (n: the bytes readable from p; a
// sequence cut off by n is no sequence).
int utf8SequenceAt(const uint8_t* p, size_t n);
// The code point of the valid sequence of `len` bytes at p.
char32_t utf8Decode(const uint8_t* p, int len);
inline bool isUtf8Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Whether the first bytes of a text read as UTF-8: valid throughout and with
// at least one multibyte sequence (or the byte-order mark). ASCII alone says
// nothing (both encodings show it alike). With `whole` false the sample is a
// prefix, and a sequence cut off at its end does not count against it.
bool looksLikeUtf8(std::string_view head, bool whole);
// How much of a text's start is enough to decide (the first block read).
inline constexpr size_t kEncodingSampleBytes = 64 * 1024;

// Bytes to UTF-16 in `encoding` (invalid UTF-8 bytes as Windows-1252).
std::u16string decodeText(std::string_view bytes, TextEncoding encoding);
// UTF-16 to bytes; for Windows-1252 a character it cannot hold becomes '?',
// for UTF-8 a lone surrogate becomes U+FFFD.
std::string encodeText(const char16_t* text, size_t n, TextEncoding encoding);

// Case folding for search: Windows-1252 folds its letters, UTF-8 only A-Z
// (its other bytes belong to sequences and compare as they are).
const uint8_t* foldTable(TextEncoding encoding);
const uint8_t* otherCaseTable(TextEncoding encoding);
// A byte of a word, for whole-word search and word selection: in UTF-8 every
// byte of a multibyte character counts as a letter.
bool isWordByte(uint8_t byte, TextEncoding encoding);

}  // namespace tv
