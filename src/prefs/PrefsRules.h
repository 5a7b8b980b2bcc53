// The rules of the Preferences sheet without any widget: the texts its pages
// show, how they read what the user typed, and which values they refuse. The
// pages only move texts between these functions and their controls, so one
// table of cases covers every rule.
#pragma once

#include "core/RegistryStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::prefs {

// Print copies: the range of the up-down control and the width of its edit.
inline constexpr int kMinCopies = 1;
inline constexpr int kMaxCopies = 999;
inline constexpr int kCopiesMaxChars = 3;

// Split size in megabytes that the Document page accepts (1 MB to 1 TB).
inline constexpr int32_t kMinSplitSizeMb = 1;
inline constexpr int32_t kMaxSplitSizeMb = 1048576;

// Margins are thousandths of an inch; at most 10 inches.
inline constexpr float kMaxMarginThousandths = 10000.0f;

// The margin sides in the order the Printing page checks them.
enum class MarginSide { kLeft, kTop, kRight, kBottom };

// The message shown for a refused margin ("Invalid left margin value." ...).
const char* MarginMessage(MarginSide side);
inline constexpr const char* kInvalidCopiesMessage = "Invalid Number of copies.";
// The message for a refused split size, with the range the page accepts.
std::string SplitSizeMessage();

// The products of the Document page's combo box, by index 0, 1, 2.
const std::vector<std::string>& ProductNames();
// The lines of the Document page's filter list for a product index; nullopt for
// any other index (the list is then left as it is).
std::optional<std::vector<std::string>> FilterDescriptions(int productIndex);

// A margin in thousandths of an inch as the Printing page shows it: inches with
// three decimals, a space and an inch mark (500 -> 0.500 "). Independent of the
// C locale, so the text always reads back.
std::string FormatMarginText(int32_t thousandths);

// A margin text read as a number of thousandths of an inch, in single precision:
// leading white space skipped, the number read up to the first character that
// cannot continue it (a trailing inch mark or anything after a space is ignored),
// 0 when there is no number.
float MarginNumber(std::string_view text);

// A margin text checked: nullopt when it holds a character other than the digits,
// the space, the full stop and the inch mark, or when its number is 0 or above
// 10 inches; otherwise the number truncated toward zero (so 0.0004 passes and
// gives 0).
std::optional<int32_t> CheckMargin(std::string_view text);

// The four margin texts checked in the order left, top, right, bottom.
struct MarginCheck {
  bool ok = false;
  MarginSide failed = MarginSide::kLeft;    // the first refused side when !ok
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // when ok
};
MarginCheck CheckMargins(std::string_view left, std::string_view top, std::string_view right,
                         std::string_view bottom);

// The decimal conversion of the C library (white space and a sign accepted,
// reading stops at the first non-digit, 0 without a number), saturating
// instead of overflowing.
int32_t DecimalValue(std::string_view text);

// The copies text: its value when it converts to more than 0, else nullopt.
std::optional<int> CheckCopies(std::string_view text);

// The split size text: a whole number of megabytes, white space around it
// allowed, from kMinSplitSizeMb to kMaxSplitSizeMb; nullopt otherwise.
std::optional<int32_t> CheckSplitSize(std::string_view text);

// The one message shown when the sheet could not store what it applied, by the
// store's result code; `storeFile` names the store's file.
std::string StoreFailureMessage(RegResult rc, const std::string& storeFile);

}  // namespace tv::prefs
