// UTF-8 validation and the tables that let search and word selection follow
// the text's encoding.
#include "richedit/buffer/TextEncoding.h"

#include <array>

#include "richedit/buffer/Windows1252.h"

namespace tv {

const char* textEncodingName(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? "UTF-8" : "Windows-1252";
}

// A lead byte picks the sequence length and narrows the range its second byte may take; any
// further byte need only be a continuation byte. For example, E0 A0 80 passes as 3, while E0 80 80
// is overlong and gives 0. Lead bytes C0, C1, F5 to FF and stray continuation bytes fall to the
// final branch and give 0.
int utf8SequenceAt(const uint8_t* p, size_t n) {
  if (n == 0) return 0;
  const uint8_t b = p[0];
  if (b < 0x80) return 1;
  int len;
  uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;       // no overlong forms
    else if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    else if (b == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut short by n counts as invalid here; looksLikeUtf8 weighs a cut-off sequence at
  // the end of a sample itself.
  if (n < static_cast<size_t>(len)) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (int i = 2; i < len; ++i)
    if (!isUtf8Continuation(p[i])) return 0;
  return len;
}

// len must come from utf8SequenceAt: any length other than 1 to 3 is decoded as four bytes. For
// example, C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
char32_t utf8Decode(const uint8_t* p, int len) {
  switch (len) {
    case 1: return p[0];
    case 2: return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3: return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
      return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
             (p[3] & 0x3F);
  }
}

// The result is true only if the sample has at least one multibyte sequence and no invalid one, so
// pure ASCII gives false.
bool looksLikeUtf8(std::string_view head, bool whole) {
  const auto* p = reinterpret_cast<const uint8_t*>(head.data());
  const size_t n = head.size();
  bool multibyte = false;
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const int len = utf8SequenceAt(p + i, n - i);
    if (len == 0) {
      // A sequence the sample cut off is judged by the bytes it has.
      if (!whole && n - i < 4) {
        const uint8_t b = p[i];
        const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        bool prefix = need > n - i;
        for (size_t k = i + 1; prefix && k < n; ++k) prefix = isUtf8Continuation(p[k]);
        if (prefix) return multibyte;
      }
      return false;
    }
    multibyte = true;
    i += static_cast<size_t>(len);
  }
  return multibyte;
}

// The UTF-8 path emits one Windows-1252 character for each invalid byte. A code point from U+10000
// up becomes a surrogate pair: U+1F600 gives 0xF600 after the subtraction, then D83D and DE00.
std::u16string decodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Windows1252) return decodeCp1252(bytes);
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const int len = p[i] < 0x80 ? 1 : utf8SequenceAt(p + i, n - i);
    if (len == 0) {
      out.push_back(cp1252ToUnicode(p[i]));
      ++i;
      continue;
    }
    const char32_t c = utf8Decode(p + i, len);
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += static_cast<size_t>(len);
  }
  return out;
}

// A high surrogate followed by a low one is joined back into one code point, so D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A surrogate with no partner becomes U+FFFD.
std::string encodeText(const char16_t* text, size_t n, TextEncoding encoding) {
  if (encoding == TextEncoding::Windows1252) return encodeCp1252(text, n);
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

namespace {

// The ASCII tables fold A-Z to a-z and swap the two cases in the other-case table; every other
// byte maps to itself. The Windows-1252 tables are copied from that code page's own lookups.
struct FoldTables {
  std::array<uint8_t, 256> fold1252{}, other1252{}, foldAscii{}, otherAscii{};
  FoldTables() {
    for (int b = 0; b < 256; ++b) {
      fold1252[b] = foldCp1252(static_cast<uint8_t>(b));
      other1252[b] = otherCaseCp1252(static_cast<uint8_t>(b));
      foldAscii[b] = otherAscii[b] = static_cast<uint8_t>(b);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
      foldAscii[c] = static_cast<uint8_t>(c + 32);
      otherAscii[c] = static_cast<uint8_t>(c + 32);
      otherAscii[c + 32] = static_cast<uint8_t>(c);
    }
  }
};

// The tables are built once, on the first call, and are shared by both lookups below.
const FoldTables& foldTables() {
  static const FoldTables t;
  return t;
}

}  // namespace

// Any encoding other than Utf8 takes the Windows-1252 table.
const uint8_t* foldTable(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? foldTables().foldAscii.data() : foldTables().fold1252.data();
}

const uint8_t* otherCaseTable(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? foldTables().otherAscii.data() : foldTables().other1252.data();
}

// In UTF-8 every byte of 0x80 or above counts as a word byte, lead or continuation, so a multibyte
// character never splits a word. Bytes below 0x80 use the Windows-1252 word table: letters, digits
// and underscore.
bool isWordByte(uint8_t byte, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8 && byte >= 0x80) return true;
  return isWordByteCp1252(byte);
}

}  // namespace tv
