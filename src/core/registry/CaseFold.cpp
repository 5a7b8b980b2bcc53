// Unicode simple case folding from a table of runs.
#include "core/CaseFold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tv {

namespace {

// A run of the folding table: `count` code points starting at `first`, spaced `stride` apart, each
// of which folds to itself plus `delta`; code points between the steps of a run are not covered by
// it.
struct FoldRun {
  char32_t first;
  int32_t count;
  int32_t delta;
  int32_t stride;
};

// FoldCodePoint searches this array with upper_bound, so the runs must be in ascending order of
// `first`, and only the last run starting at or before a code point is ever consulted for it.
constexpr FoldRun kRuns[] = {
#include "CaseFoldTable.inc"
};

// Writes `cp` as 1 to 4 UTF-8 bytes by its range, e.g. U+00E9 gives 0xc3 (0xc0 | 0xe9 >> 6) then
// 0xa9 (0x80 | 0x29); the callers only pass code points that came from DecodeOne and folding.
void PutUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out->push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

// Decodes one well-formed UTF-8 sequence at `s`; 0 when there is none.
size_t DecodeOne(std::string_view s, size_t i, char32_t* cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  // Length from the lead byte's high bits: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
  // continuation byte or 0xf8 and above gives 0.
  const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  char32_t v = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xc0) != 0x80) return 0;
    v = (v << 6) | (b & 0x3f);
  }
  // Rejects overlong forms (0xc0 0x80 decodes to 0, below the 0x80 minimum for two bytes), values
  // past U+10FFFF and surrogates.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0;
  *cp = v;
  return len;
}

}  // namespace

char32_t FoldCodePoint(char32_t cp) {
  // ASCII needs no table: only A-Z change, by 32.
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
  auto it = std::upper_bound(std::begin(kRuns), std::end(kRuns), cp,
                             [](char32_t c, const FoldRun& r) { return c < r.first; });
  if (it == std::begin(kRuns)) return cp;
  const FoldRun& r = *std::prev(it);
  // For a run with first 0x100, stride 2 and count 24, cp 0x104 has offset 4, a whole step below
  // 24, and folds; cp 0x105 has an odd offset and is returned unchanged.
  const char32_t offset = cp - r.first;
  if (offset % static_cast<char32_t>(r.stride) != 0 ||
      offset / static_cast<char32_t>(r.stride) >= static_cast<char32_t>(r.count))
    return cp;
  // `delta` may be negative, so the sum is taken in 64 bits before converting back.
  return static_cast<char32_t>(static_cast<int64_t>(cp) + r.delta);
}

std::string FoldCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const size_t len = DecodeOne(utf8, i, &cp);
    // A byte that starts no well-formed sequence is copied as it is and the scan moves on by one,
    // so malformed input is kept and compares byte for byte.
    if (len == 0) {
      out.push_back(utf8[i++]);
      continue;
    }
    PutUtf8(FoldCodePoint(cp), &out);
    i += len;
  }
  return out;
}

// Compares the folded bytes; since UTF-8 byte order follows code point order, the sign gives the
// order of the folded code points, and 0 means equal once folded.
int CompareFolded(std::string_view a, std::string_view b) {
  const std::string fa = FoldCase(a);
  const std::string fb = FoldCase(b);
  return fa.compare(fb);
}

}  // namespace tv
