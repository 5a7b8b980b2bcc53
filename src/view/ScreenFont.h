// The screen font record shared by all report views (laid out like the
// platform's 60-byte logical-font record, so the profile keeps the same
// fields), and the unit conversions of Set Font and the print margins.
#pragma once

#include <QFont>

#include <cstdint>

namespace tv {

struct LogFont {
  int32_t height = 0;  // < 0: character height, > 0: cell height, in pixels
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;  // 400 normal, 700 bold
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  char faceName[32] = {};

  bool operator==(const LogFont&) const = default;
};
static_assert(sizeof(LogFont) == 60, "the record keeps its 60-byte layout");

// Copies a face name with at most 31 characters and a terminating zero.
void SetFaceName(LogFont& font, const QString& face);
QString FaceName(const LogFont& font);

// The Qt font a record stands for. Heights are pixels either way (a cell
// height is taken as the pixel size too, which is what users see as "size").
QFont FontFromLogFont(const LogFont& font);

// The record for a font chosen in the font dialog, at `dpi` pixels per inch:
// height = -(points × dpi / 72) rounded, as the system font dialog fills it.
LogFont LogFontFromQFont(const QFont& font, int dpi);

// Font-dialog height of a character format: -((twips × dpi) / 1440.0f),
// the product an integer, the division in single precision, truncated.
int32_t LogHeightFromTwips(int32_t twips, int dpi);

// Character height in twips of a point size given in tenths of a point.
inline int32_t TwipsFromPointTenths(int32_t tenths) { return tenths * 2; }

// Tenths of a point of a Qt font's point size (10.5 pt -> 105).
int32_t PointTenths(const QFont& font);

// A margin in thousandths of an inch as twips: × 1.44, truncated toward zero.
inline int32_t MarginToTwips(int32_t thousandths) { return static_cast<int32_t>(thousandths * 1.44); }

}  // namespace tv
