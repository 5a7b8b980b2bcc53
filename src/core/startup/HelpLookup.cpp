// The help lookup: which of the suite's installation keys names the help
// folder, by product filter.
#include "core/HelpLookup.h"

#include "core/RegistryStore.h"

#include <cstdio>
#include <cstdlib>

namespace tv {

namespace {

// The product filter decides which of these keys are read: filter 1 reads the first three, filter
// 2 the fourth, and filter 1999 the suite key.
constexpr const char* kTV2000Key = "Software\\TAVORA\\TAVORA 2000";
constexpr const char* kTV2000Prior = "Software\\TAVORA\\TAVORA 2000\\PriorVersion";
constexpr const char* kTV2000Current = "Software\\TAVORA\\TAVORA 2000\\CurrentVersion";
constexpr const char* kKPVKey = "Software\\TAVORA\\KPV";
constexpr const char* kSuiteKey = "Software\\Norvane\\Norva Tavora Products\\40.0";
constexpr const char* kVersionValuePrefix = "Current Version - ";
// The value name built from the suite version text holds at most this many characters.
constexpr std::size_t kValueNameMax = 271;
// Texts read from the registry live in 260-byte buffers.
constexpr std::size_t kTextBuffer = 260;

// Reads a text through a kTextBuffer-byte buffer and keeps at most maxChars characters of it. A
// version read with kHelpVersionMax therefore stays within that limit before it becomes part of a
// key path.
std::string Read(RegRoot root, const std::string& key, const std::string& value,
                 std::size_t maxChars) {
  char buffer[kTextBuffer];
  CRegistryStore::Instance().ReadString(nullptr, root, key.c_str(), value.c_str(), buffer,
                                        sizeof buffer);
  std::string text(buffer);
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}

// Joins the product key, the version and "InstallDir" with backslashes; for version "7.1" this
// gives "<key>\7.1\InstallDir".
std::string InstallDirKey(const char* productKey, const std::string& version) {
  return std::string(productKey) + "\\" + version + "\\InstallDir";
}

}  // namespace

// Any filter other than 1, 2 and 1999 yields "".
std::string FindHelpFolder(int productFilter, std::string_view suiteVersion) {
  std::string folder;
  switch (productFilter) {
    case 1: {
      // Starts at 0, so the CurrentVersion key is read unless the read stores a non-zero value.
      std::uint32_t usePrior = 0;
      CRegistryStore::Instance().ReadDword(nullptr, HKEY_CURRENT_USER, kTV2000Key,
                                           "UsePriorVersion", &usePrior);
      folder = Read(HKEY_LOCAL_MACHINE, usePrior != 0 ? kTV2000Prior : kTV2000Current, "TVDir",
                    kTextBuffer - 1);
      break;
    }
    case 2: {
      // Two reads: the version text first, then SourceDir under that version's InstallDir key.
      const std::string version =
          Read(HKEY_LOCAL_MACHINE, kKPVKey, "Current Version", kHelpVersionMax);
      folder = Read(HKEY_LOCAL_MACHINE, InstallDirKey(kKPVKey, version), "SourceDir",
                    kTextBuffer - 1);
      break;
    }
    case 1999: {
      std::string valueName = kVersionValuePrefix;
      // The prefix takes 18 characters, so at most 253 characters of the suite version follow, and
      // the name stays within kValueNameMax (18 + 253 = 271).
      valueName.append(suiteVersion.substr(0, kValueNameMax - valueName.size()));
      std::string version = Read(HKEY_CURRENT_USER, kSuiteKey, valueName, kHelpVersionMax);
      // The per-user value wins, and the machine-wide one is read only when the per-user read
      // gives an empty text; HelpDir below follows the same order.
      if (version.empty()) version = Read(HKEY_LOCAL_MACHINE, kSuiteKey, valueName, kHelpVersionMax);
      const std::string key = InstallDirKey(kSuiteKey, version);
      folder = Read(HKEY_CURRENT_USER, key, "HelpDir", kTextBuffer - 1);
      if (folder.empty()) folder = Read(HKEY_LOCAL_MACHINE, key, "HelpDir", kTextBuffer - 1);
      break;
    }
    default:
      break;
  }
  // One trailing separator goes; the root folder keeps its only one.
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

std::string HelpFilePathForFolder(std::string_view helpFolder) {
  // With no folder, the relative path is returned alone.
  if (helpFolder.empty()) return kHelpRelativePath;
  std::string path(helpFolder);
  // The root "/" already ends in its separator, so it gives "/" followed by kHelpRelativePath,
  // with no doubled slash.
  if (path != "/") path += '/';
  path += kHelpRelativePath;
  // A path that does not fit is not cut (it would name some other file).
  if (path.size() > kHelpPathMax) return kHelpRelativePath;
  return path;
}

std::string FindHelpFilePath(int productFilter, std::string_view suiteVersion) {
  return HelpFilePathForFolder(FindHelpFolder(productFilter, suiteVersion));
}

std::string HelpTopicLocator(std::string_view helpFilePath, int topic) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  if (helpFilePath.empty() || helpFilePath.front() != '/') url += '/';
  for (unsigned char c : helpFilePath) {
    // Only letters, digits, "-._~" and '/' pass unchanged. Every other byte, including each byte
    // of a UTF-8 sequence, is percent-encoded.
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // The high four bits come first, then the low four, in upper-case hex: a blank (0x20)
      // becomes "%20".
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  url += '#';
  url += std::to_string(topic);
  return url;
}

bool ParseHelpTopicLocator(std::string_view locator, std::string& path, int& topic) {
  constexpr std::string_view kScheme = "file://";
  if (locator.substr(0, kScheme.size()) != kScheme) return false;
  std::string_view rest = locator.substr(kScheme.size());
  // The topic is zeroed before any check, so a refused locator may still leave it changed, while
  // path is touched only after every check passes. With no '#', the topic stays 0.
  topic = 0;
  // The last '#' starts the fragment; an empty fragment ("...#") and a fragment such as "12x" are
  // both refused.
  const std::size_t hash = rest.rfind('#');
  if (hash != std::string_view::npos) {
    const std::string fragment(rest.substr(hash + 1));
    char* end = nullptr;
    const long value = std::strtol(fragment.c_str(), &end, 10);
    if (fragment.empty() || *end != '\0') return false;
    topic = static_cast<int>(value);
    rest = rest.substr(0, hash);
  }
  if (rest.empty() || rest.front() != '/') return false;
  path.clear();
  for (std::size_t i = 0; i < rest.size(); ++i) {
    auto hexValue = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      return -1;
    };
    // A '%' decodes only when two hex digits of either case follow it; otherwise it is kept as it
    // stands, so a path ending in "%2" keeps those two characters.
    if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
        hexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return true;
}

}  // namespace tv
