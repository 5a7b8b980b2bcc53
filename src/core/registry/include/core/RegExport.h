// The registry store's export as Windows ".reg" text, version 5.00.
#pragma once

#include <string>

#include "core/RegistryStore.h"

namespace tv {

// Renders `subKey` of `root` and every key below it (depth first, sub-keys sorted
// case-insensitively) as .reg 5.00 text: the header line, then per key a blank line,
// "[ROOT\path]" and its values ("name"=..., @= for the default value). Strings are
// escaped (\\ and \"), DWORDs are dword:xxxxxxxx, everything else hex(t): bytes in
// lines of at most 80 characters. Line ends are "\n". Returns the store's code
// (ERROR_FILE_NOT_FOUND when the key is missing).
RegResult ExportRegText(RegRoot root, const char* subKey, std::string* text);

// `text` (UTF-8, "\n" line ends) as the file Windows writes: UTF-16LE with a byte
// order mark and "\r\n" line ends. Bytes that are not valid UTF-8 are taken as
// Latin-1 characters.
std::string ToRegFileBytes(const std::string& text);

}  // namespace tv
