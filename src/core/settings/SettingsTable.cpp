// The settings table and the profile table.
#include "core/SettingsTable.h"

#include "core/RegistryKeys.h"

#include <cstddef>
#include <iterator>
#include <limits>

namespace tv {

namespace {

// Load-time conversions of a stored value: any nonzero value becomes 1, and a 0 margin or split
// size falls back to 500 thousandths (half an inch) or 100 megabytes.
uint32_t OneIfSet(uint32_t v) { return v != 0 ? 1 : 0; }
uint32_t HalfInchIfZero(uint32_t v) { return v == 0 ? 500 : v; }
uint32_t HundredIfZero(uint32_t v) { return v == 0 ? 100 : v; }

// Per row: id, key, value name, the value a failed read gives, the conversion, whether the load
// writes the value back, the value a one-run request sets and the name of its owner-tag value. The
// two request rows set 1 (read-only) and 2 (landscape).
constexpr SettingRow kRows[] = {
    {Setting::kOrientation, kPageSetupKey, "Orientation", 0, nullptr, false, 0, nullptr},
    // A stored 0 stays 0: only a value that cannot be read gives 1.
    {Setting::kPrintCopies, kSettingsKey, "PrintCopies", 1, nullptr, false, 0, nullptr},
    {Setting::kOpenChildMaximized, kSettingsKey, "OpenChildMaximized", 0, OneIfSet, true, 0, nullptr},
    {Setting::kOpenReadOnly, kSettingsKey, "OpenReadOnly", 0, OneIfSet, true, 0, nullptr},
    {Setting::kOpenMaximized, kSettingsKey, "OpenMaximized", 0, OneIfSet, true, 0, nullptr},
    {Setting::kMarginLeft, kPageSetupKey, "MarginLeft", 500, HalfInchIfZero, true, 0, nullptr},
    {Setting::kMarginTop, kPageSetupKey, "MarginTop", 500, HalfInchIfZero, true, 0, nullptr},
    {Setting::kMarginRight, kPageSetupKey, "MarginRight", 500, HalfInchIfZero, true, 0, nullptr},
    {Setting::kMarginBottom, kPageSetupKey, "MarginBottom", 500, HalfInchIfZero, true, 0, nullptr},
    {Setting::kSplitSize, kSettingsKey, "SplitSize", 100, HundredIfZero, true, 0, nullptr},
    {Setting::kFitToSheet, kPageSetupKey, "FitToSheet", 1, OneIfSet, true, 0, nullptr},
    {Setting::kParamDocOpenReadOnly, kSettingsKey, "ParamDocOpenReadOnly", 0, nullptr, false, 1,
     "ParamDocOpenReadOnlyOwner"},
    {Setting::kParamDocOrientation, kPageSetupKey, "ParamDocOrientation", 0, nullptr, false, 2,
     "ParamDocOrientationOwner"},
};
// One row per Setting, checked at compile time.
static_assert(std::size(kRows) == static_cast<size_t>(Setting::kCount));

// SettingOf indexes the array by the enum value, so each row must sit at the position of its id. A
// row out of order fails the build.
constexpr bool RowsInOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (static_cast<size_t>(kRows[i].id) != i) return false;
  return true;
}
static_assert(RowsInOrder(), "the settings table is indexed by Setting");

// The full int range, for rows whose values are not limited.
constexpr int kAny = std::numeric_limits<int>::min();
constexpr int kAll = std::numeric_limits<int>::max();

// Per row: id, section, name, default number, default text, and the lowest and highest value
// allowed.
constexpr ProfileRow kProfileRows[] = {
    {ProfileValue::kWindowPos, "Settings", "WindowPos", 0, "", kAny, kAll},
    {ProfileValue::kOpenFolder, "Settings", "OpenFolder", 0, "", kAny, kAll},
    {ProfileValue::kWordWrap, "Settings", "WordWrap", 0, nullptr, kAny, kAll},
    // The font dialog's weights go up to 1000; the height's limit depends on
    // the screen, which the view knows.
    {ProfileValue::kFontHeight, "Font", "Height", 14, nullptr, kAny, kAll},
    {ProfileValue::kFontWeight, "Font", "Weight", 400, nullptr, 0, 1000},
    {ProfileValue::kFontItalic, "Font", "Italic", 0, nullptr, kAny, kAll},
    {ProfileValue::kFontUnderline, "Font", "Underline", 0, nullptr, kAny, kAll},
    {ProfileValue::kFontPitchAndFamily, "Font", "PitchAndFamily", 0, nullptr, kAny, kAll},
    {ProfileValue::kFontCharSet, "Font", "CharSet", 1, nullptr, kAny, kAll},
    {ProfileValue::kFontFaceName, "Font", "FaceName", 0, "Courier New", kAny, kAll},
    {ProfileValue::kPreviewPages, "Settings", "PreviewPages", 0, nullptr, kAny, kAll},
};
static_assert(std::size(kProfileRows) == static_cast<size_t>(ProfileValue::kCount));

// ProfileOf indexes by enum value in the same way, so this order is checked at compile time too.
constexpr bool ProfileRowsInOrder() {
  for (size_t i = 0; i < std::size(kProfileRows); ++i)
    if (static_cast<size_t>(kProfileRows[i].id) != i) return false;
  return true;
}
static_assert(ProfileRowsInOrder(), "the profile table is indexed by ProfileValue");

}  // namespace

// id must be below Setting::kCount; nothing is checked here.
const SettingRow& SettingOf(Setting id) { return kRows[static_cast<size_t>(id)]; }

// Points to the first of the kCount rows, in Setting order.
const SettingRow* SettingRows() { return kRows; }

// Same precondition as SettingOf, with ProfileValue::kCount as the bound.
const ProfileRow& ProfileOf(ProfileValue id) { return kProfileRows[static_cast<size_t>(id)]; }

}  // namespace tv
