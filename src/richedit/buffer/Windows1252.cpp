// Windows-1252 tables: the 32 bytes 0x80-0x9F that differ from Latin-1, the
// reverse lookup for them, case folding and word bytes for search.
#include "richedit/buffer/Windows1252.h"

#include <array>

namespace tv {
namespace {

// 0x80-0x9F; the undefined bytes keep their own value (C1 code points).
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct Tables {
  std::array<uint8_t, 256> fold{};
  std::array<uint8_t, 256> other{};
  std::array<bool, 256> word{};
  Tables() {
    for (int b = 0; b < 256; ++b) {
      fold[b] = static_cast<uint8_t>(b);
      other[b] = static_cast<uint8_t>(b);
    }
    auto pair = [this](int upper, int lower) {
      fold[upper] = static_cast<uint8_t>(lower);
      other[upper] = static_cast<uint8_t>(lower);
      other[lower] = static_cast<uint8_t>(upper);
      word[upper] = word[lower] = true;
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
      if (c != 0xD7) pair(c, c + 32);
    pair(0x8A, 0x9A);  // Š š
    pair(0x8C, 0x9C);  // Œ œ
    pair(0x8E, 0x9E);  // Ž ž
    pair(0x9F, 0xFF);  // Ÿ ÿ
    for (int c = '0'; c <= '9'; ++c) word[c] = true;
    word['_'] = true;
    word[0x83] = true;  // ƒ
    word[0xAA] = word[0xB5] = word[0xBA] = true;  // ª µ º
    word[0xDF] = true;  // ß
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

char16_t cp1252ToUnicode(uint8_t byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : char16_t(byte);
}

uint8_t unicodeToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<uint8_t>(0x80 + i);
  return '?';
}

void decodeCp1252(const char* in, size_t n, char16_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = cp1252ToUnicode(static_cast<uint8_t>(in[i]));
}

std::u16string decodeCp1252(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  decodeCp1252(bytes.data(), bytes.size(), out.data());
  return out;
}

std::string encodeCp1252(const char16_t* text, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDFFF) {
      // A pair is one character; a lone surrogate is one too.
      if (u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      out.push_back('?');
      continue;
    }
    out.push_back(static_cast<char>(unicodeToCp1252(u)));
  }
  return out;
}

std::string encodeCp1252(std::u16string_view text) { return encodeCp1252(text.data(), text.size()); }

uint8_t foldCp1252(uint8_t byte) { return tables().fold[byte]; }
uint8_t otherCaseCp1252(uint8_t byte) { return tables().other[byte]; }
bool isWordByteCp1252(uint8_t byte) { return tables().word[byte]; }

}  // namespace tv
