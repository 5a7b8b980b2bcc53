// .reg 5.00 export of the registry store.
#include "core/RegExport.h"

#include <cstdio>
#include <vector>

namespace tv {

namespace {

// Code points of `bytes`: UTF-8 where valid, otherwise one Latin-1 character a byte.
std::u32string Decode(const std::string& bytes) {
  std::u32string out;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    // Same lead-byte rule as DecodeOne: 1 to 4 bytes, 0 for a byte that cannot start a sequence.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    // A sequence cut off by the end of the string fails here, before any byte past the end is
    // read.
    bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xc0) != 0x80) ok = false;
      cp = (cp << 6) | (s[i + k] & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are refused like malformed bytes.
    if (ok && len > 1) {
      static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) ok = false;
    }
    if (!ok) {
      // Fallback: the lone byte 0xe9 becomes U+00E9.
      out.push_back(c);
      ++i;
    } else {
      out.push_back(cp);
      i += static_cast<size_t>(len);
    }
  }
  return out;
}

// Code points up to U+FFFF become one unit; above, a surrogate pair, e.g. U+1F600 minus 0x10000 is
// 0xF600, giving 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 + 0x200), each written low byte first.
std::vector<uint8_t> Utf16Le(const std::string& bytes) {
  std::vector<uint8_t> out;
  for (char32_t cp : Decode(bytes)) {
    auto put = [&out](char32_t u) {
      out.push_back(static_cast<uint8_t>(u & 0xff));
      out.push_back(static_cast<uint8_t>((u >> 8) & 0xff));
    };
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xd800 + (cp >> 10));
      put(0xdc00 + (cp & 0x3ff));
    } else {
      put(cp);
    }
  }
  return out;
}

// Escapes only the backslash and the double quote.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// "prefix" followed by comma-separated hex bytes, wrapped like regedit: a line
// holds at most 80 characters, continued with ",\" and indented by two blanks.
std::string HexLines(const std::string& prefix, const std::vector<uint8_t>& data) {
  std::string out = prefix;
  size_t lineLen = prefix.size();
  for (size_t i = 0; i < data.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", data[i]);
    bool last = i + 1 == data.size();
    // Room for "xx," plus the "\" of a continuation.
    if (lineLen + 3 > 78 && i > 0) {
      out += "\\\n  ";
      lineLen = 2;
    }
    out += hex;
    lineLen += 2;
    if (!last) {
      out += ',';
      ++lineLen;
    }
  }
  return out;
}

// Text of a REG_SZ-like value: its bytes up to the first zero.
std::string SzText(const std::vector<uint8_t>& data) {
  size_t n = 0;
  while (n < data.size() && data[n] != 0) ++n;
  return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string ValueLine(const RegValue& v) {
  // The unnamed default value is written as "@".
  std::string name = v.name.empty() ? "@" : Quoted(v.name);
  // The quoted form is used only for REG_SZ data that is empty or has its one zero at the very
  // end; "ab\0" gives "ab", while "ab" without a zero or with an inner zero falls through to
  // hex(1).
  bool sz = v.type == REG_SZ && (v.data.empty() || (v.data.back() == 0 &&
                                                    SzText(v.data).size() + 1 == v.data.size()));
  if (sz) return name + "=" + Quoted(SzText(v.data)) + "\n";
  // A REG_DWORD of any length other than 4 falls through to hex(4).
  if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                 (static_cast<uint32_t>(v.data[3]) << 24);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", d);
    return name + "=dword:" + buf + "\n";
  }
  std::vector<uint8_t> data = v.data;
  // REG_MULTI_SZ "a\0b\0\0" becomes 61,00,00,00,62,00,00,00,00,00: each piece between zeros is
  // converted and each zero byte becomes two.
  if (v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ || v.type == REG_SZ) {
    // Version 5.00 holds these types as UTF-16LE, every zero included.
    std::vector<uint8_t> wide;
    size_t start = 0;
    for (size_t i = 0; i <= v.data.size(); ++i) {
      if (i == v.data.size() || v.data[i] == 0) {
        std::vector<uint8_t> part = Utf16Le(std::string(v.data.begin() + static_cast<std::ptrdiff_t>(start),
                                                        v.data.begin() + static_cast<std::ptrdiff_t>(i)));
        wide.insert(wide.end(), part.begin(), part.end());
        if (i < v.data.size()) wide.insert(wide.end(), {0, 0});
        start = i + 1;
      }
    }
    data = wide;
  }
  char type[16];
  // REG_BINARY is "hex:"; any other type gives its number in hex, e.g. 11 gives "hex(b):".
  if (v.type == REG_BINARY)
    std::snprintf(type, sizeof type, "hex");
  else
    std::snprintf(type, sizeof type, "hex(%x)", static_cast<unsigned>(v.type));
  return HexLines(name + "=" + type + ":", data) + "\n";
}

// Depth first: the key's header, then its values, then each subkey in the order EnumKeys gives;
// the first error stops the walk and is returned.
RegResult ExportKey(RegRoot root, const std::string& path, std::string* text) {
  auto& store = CRegistryStore::Instance();
  std::vector<RegValue> values;
  RegResult rc = store.EnumValues(nullptr, root, path.c_str(), &values);
  if (rc) return rc;
  *text += "\n[" + std::string(RegRootName(root)) + (path.empty() ? "" : "\\" + path) + "]\n";
  for (const auto& v : values) *text += ValueLine(v);
  std::vector<std::string> subKeys;
  rc = store.EnumKeys(nullptr, root, path.c_str(), &subKeys);
  if (rc) return rc;
  for (const auto& sub : subKeys) {
    rc = ExportKey(root, path.empty() ? sub : path + "\\" + sub, text);
    if (rc) return rc;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// The output is built in a local string, so `*text` is assigned only when the whole export
// succeeded.
RegResult ExportRegText(RegRoot root, const char* subKey, std::string* text) {
  std::string path;
  RegResult rc = CRegistryStore::Instance().CanonicalPath(nullptr, root, subKey, &path);
  if (rc) return rc;
  std::string out = "Windows Registry Editor Version 5.00\n";
  rc = ExportKey(root, path, &out);
  if (rc) return rc;
  *text = out + "\n";
  return ERROR_SUCCESS;
}

// Each LF gets a CR before it, then the text is converted to UTF-16LE behind the little-endian
// mark FF FE.
std::string ToRegFileBytes(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::vector<uint8_t> wide = Utf16Le(crlf);
  std::string out = "\xff\xfe";
  out.append(wide.begin(), wide.end());
  return out;
}

}  // namespace tv
