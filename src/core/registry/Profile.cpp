// The framework's profile functions over the registry store.
#include "core/Profile.h"

#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"

namespace tv {

namespace {

// A null or empty section gives kProfileKey itself, any other the subkey kProfileKey\section.
std::string SectionKey(const char* section) {
  std::string key = kProfileKey;
  if (section && *section) key += std::string("\\") + section;
  return key;
}

}  // namespace

// Answers `defaultValue` on a failed read, a type other than REG_DWORD or data not exactly 4 bytes
// long.
int GetProfileInt(const char* section, const char* entry, int defaultValue) {
  RegValue v;
  if (CRegistryStore::Instance().ReadValue(nullptr, HKEY_CURRENT_USER, SectionKey(section).c_str(),
                                           entry, &v) != ERROR_SUCCESS ||
      v.type != REG_DWORD || v.data.size() != 4)
    return defaultValue;
  // Little-endian: bytes 0x10 0x27 0x00 0x00 give 10000; the top byte is widened first so its
  // shift by 24 stays unsigned.
  uint32_t value = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                   (static_cast<uint32_t>(v.data[3]) << 24);
  return static_cast<int>(value);
}

// Accepts REG_SZ and REG_EXPAND_SZ alike and expands nothing; a null default gives an empty
// string.
std::string GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  RegValue v;
  if (CRegistryStore::Instance().ReadValue(nullptr, HKEY_CURRENT_USER, SectionKey(section).c_str(),
                                           entry, &v) != ERROR_SUCCESS ||
      (v.type != REG_SZ && v.type != REG_EXPAND_SZ))
    return defaultValue ? defaultValue : "";
  // Stops at the first zero, so the terminator and anything after it are dropped; data without a
  // zero is taken whole.
  size_t n = 0;
  while (n < v.data.size() && v.data[n] != 0) ++n;
  return std::string(v.data.begin(), v.data.begin() + static_cast<std::ptrdiff_t>(n));
}

// Any type is accepted; `out` is cleared first, so a false answer leaves it empty.
bool GetProfileBinary(const char* section, const char* entry, std::vector<uint8_t>* out) {
  RegValue v;
  out->clear();
  if (CRegistryStore::Instance().ReadValue(nullptr, HKEY_CURRENT_USER, SectionKey(section).c_str(),
                                           entry, &v) != ERROR_SUCCESS)
    return false;
  *out = std::move(v.data);
  return true;
}

// A negative value is kept as its 32-bit pattern, which GetProfileInt turns back into the same
// int.
bool WriteProfileInt(const char* section, const char* entry, int value) {
  return CRegistryStore::Instance().WriteDword(nullptr, HKEY_CURRENT_USER,
                                               SectionKey(section).c_str(), entry,
                                               static_cast<uint32_t>(value)) == ERROR_SUCCESS;
}

// A null entry deletes the section's whole key and a null value deletes one entry; in both cases a
// key or entry that is already missing counts as success.
bool WriteProfileString(const char* section, const char* entry, const char* value) {
  auto& store = CRegistryStore::Instance();
  std::string key = SectionKey(section);
  if (!entry) {
    // Without this check a null entry with no section would delete kProfileKey itself.
    if (!section || !*section) return false;  // never the whole profile key
    RegResult rc = store.DeleteKey(nullptr, HKEY_CURRENT_USER, key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  }
  if (!value) {
    RegResult rc = store.DeleteValue(nullptr, HKEY_CURRENT_USER, key.c_str(), entry);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  }
  return store.WriteString(nullptr, HKEY_CURRENT_USER, key.c_str(), entry, value) == ERROR_SUCCESS;
}

bool WriteProfileBinary(const char* section, const char* entry, const void* data, size_t size) {
  return CRegistryStore::Instance().WriteValue(nullptr, HKEY_CURRENT_USER,
                                               SectionKey(section).c_str(), entry, REG_BINARY,
                                               data, size) == ERROR_SUCCESS;
}

}  // namespace tv
