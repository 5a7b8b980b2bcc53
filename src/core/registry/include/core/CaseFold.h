// Case-insensitive names: Unicode simple case folding of UTF-8 text, without ICU or
// the C library's locale tables (so every process folds alike, whatever its locale).
// Key and value names of the registry store compare through it.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The code point that `cp` folds to (itself when it has no case).
char32_t FoldCodePoint(char32_t cp);

// `utf8` with every code point folded. Bytes that are not valid UTF-8 are kept
// as they are, so any byte string has a fold.
std::string FoldCase(std::string_view utf8);

// <0, 0 or >0 as the folds of `a` and `b` compare byte by byte.
int CompareFolded(std::string_view a, std::string_view b);

}  // namespace tv
