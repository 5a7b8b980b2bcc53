// The framework's profile functions: per-user values under
// HKEY_CURRENT_USER\Software\Norvane\TVEdit32\<section> of the registry store.
// Used for the window placement ("Settings"/"WindowPos"), word wrap ("Settings"/
// "WordWrap"), the screen font ("Font") and the recent-file list ("Recent File List").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tv {

// The DWORD stored under section\entry, or `defaultValue` when it is missing, cannot
// be read or is not a REG_DWORD.
int GetProfileInt(const char* section, const char* entry, int defaultValue);

// The REG_SZ (or REG_EXPAND_SZ) text stored under section\entry, or `defaultValue`
// (null reads as "") when it is missing or of another type.
std::string GetProfileString(const char* section, const char* entry,
                             const char* defaultValue = "");

// The bytes of section\entry of any type; false (and `out` emptied) when missing.
bool GetProfileBinary(const char* section, const char* entry, std::vector<uint8_t>* out);

// Stores `value` as REG_DWORD; true on success.
bool WriteProfileInt(const char* section, const char* entry, int value);

// Stores `value` as REG_SZ. A null `value` deletes the entry; a null `entry` deletes
// the whole section. True on success (deleting what is absent counts as success).
bool WriteProfileString(const char* section, const char* entry, const char* value);

// Stores the bytes as REG_BINARY; true on success.
bool WriteProfileBinary(const char* section, const char* entry, const void* data,
                        size_t size);

}  // namespace tv
