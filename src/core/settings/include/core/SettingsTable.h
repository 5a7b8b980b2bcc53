// The settings table: every value the program keeps under its own keys (key,
// value name, the value a failed read gives, what the load makes of a stored
// value, whether the load writes it back; the one-run requests with their owner
// tags) and the values it keeps in the profile, with their defaults and limits.
// The application settings load and store through it, and the one-run requests
// (core/RunRequests.h) find their rows in it; nothing else names these values.
#pragma once

#include <cstdint>

namespace tv {

// The values of the settings table, in the order LoadSettings reads them.
enum class Setting : int {
  kOrientation,         // PageSetup: 1 portrait, 2 landscape, 0 never set
  kPrintCopies,         // Settings
  kOpenChildMaximized,  // Settings: 0 or 1
  kOpenReadOnly,        // Settings: 0 or 1
  kOpenMaximized,       // Settings: 0 or 1
  kMarginLeft,          // PageSetup: thousandths of an inch
  kMarginTop,
  kMarginRight,
  kMarginBottom,
  kSplitSize,           // Settings: megabytes
  kFitToSheet,          // PageSetup: 1 fit a report page to its sheet (the default), 0 wrap
  kParamDocOpenReadOnly,  // Settings: the one-run request of -R
  kParamDocOrientation,   // PageSetup: the one-run request of -L
  kCount
};

// One lasting value (HKEY_CURRENT_USER, REG_DWORD).
struct SettingRow {
  Setting id;
  const char* key;   // kSettingsKey or kPageSetupKey
  const char* name;  // the value's name
  // The value the program takes when the read fails (absent, unreadable).
  uint32_t fallback;
  // What the program makes of a value that was read; null keeps it as stored.
  // Out-of-range values are kept (a split size of 5 stays 5): the preferences
  // sheet checks what it writes.
  uint32_t (*check)(uint32_t stored);
  // Whether the load writes the value back (so that it exists after the first
  // run), or only reads it.
  bool loadWritesBack;
  // One-run requests of the command line: not loaded; the value the option
  // writes, and the name of the owner tag written beside it (core/RunRequests.h).
  uint32_t requestValue;
  const char* owner;
};

// The settings table, indexed by Setting.
const SettingRow& SettingOf(Setting id);
const SettingRow* SettingRows();  // kCount rows

// The values the program keeps in the framework's profile (core/Profile.h).
enum class ProfileValue : int {
  kWindowPos,  // "Settings": the main window's placement (text)
  kOpenFolder, // "Settings": the folder File Open used last (text)
  kWordWrap,   // "Settings"
  kFontHeight, // "Font": the screen font, as a logical font
  kFontWeight,
  kFontItalic,
  kFontUnderline,
  kFontPitchAndFamily,
  kFontCharSet,
  kFontFaceName,  // text
  kPreviewPages,  // "Settings": pages print preview shows side by side (0 or 1: one, 2: two)
  kCount
};

struct ProfileRow {
  ProfileValue id;
  const char* section;
  const char* entry;
  int number;        // a number's default (when missing or not a number)
  const char* text;  // a text's default; null for numbers
  // A number read is kept within these (inclusive).
  int min;
  int max;
};

// The profile table, indexed by ProfileValue.
const ProfileRow& ProfileOf(ProfileValue id);

}  // namespace tv
