/*
 * Keeps one process-wide set of report-view settings, the word-wrap mode and the screen font
 * record, in step with the profile. Load reads every stored field and clamps the font height to
 * what the font dialog could give on the primary screen. It then snapshots the word wrap and the
 * font. Save writes back only the fields that differ from those snapshots and then takes a new
 * font snapshot. Load must therefore run before Save for the comparison to mean anything.
 * MaxFontHeight supplies the clamp bound that Load uses.
 */
#include "view/ViewSettings.h"

#include "core/AppSettings.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace tv {

// Falls back to 96 dpi when there is no GUI application, no primary screen, or no positive
// vertical resolution. The result uses integer division, so 96 dpi gives 512 × 96 / 72 = 682
// pixels.
int32_t MaxFontHeight() {
  int dpi = 96;
  if (qGuiApp)
    if (QScreen* screen = QGuiApplication::primaryScreen())
      if (screen->logicalDotsPerInchY() > 0) dpi = qRound(screen->logicalDotsPerInchY());
  return 512 * dpi / 72;
}

SharedViewSettings& SharedViewSettings::Get() {
  static SharedViewSettings settings;
  return settings;
}

void SharedViewSettings::Load() {
  wordWrap = ReadProfileValue(ProfileValue::kWordWrap);
  wordWrapLoaded = wordWrap;

  // The store may hold anything; keep what the font dialog could have chosen
  // (1 to 512 points at the screen's resolution, weights up to 1000).
  const int32_t maxHeight = MaxFontHeight();
  // On a 96-dpi screen a stored 10000 becomes 682 and -10000 becomes -682. The sign, which tells a
  // character height from a cell height, survives the clamp.
  font.height = std::clamp<int32_t>(ReadProfileValue(ProfileValue::kFontHeight), -maxHeight, maxHeight);
  font.weight = ReadProfileValue(ProfileValue::kFontWeight);
  font.italic = static_cast<uint8_t>(ReadProfileValue(ProfileValue::kFontItalic));
  font.underline = static_cast<uint8_t>(ReadProfileValue(ProfileValue::kFontUnderline));
  font.pitchAndFamily = static_cast<uint8_t>(ReadProfileValue(ProfileValue::kFontPitchAndFamily));
  font.charSet = static_cast<uint8_t>(ReadProfileValue(ProfileValue::kFontCharSet));
  const std::string face = ReadProfileText(ProfileValue::kFontFaceName);
  std::memset(font.faceName, 0, sizeof font.faceName);
  // At most 31 bytes are copied, so the zero left by memset still ends the name when the stored
  // text is longer.
  std::strncpy(font.faceName, face.c_str(), sizeof font.faceName - 1);
  savedFont = font;
}

// The word wrap is compared with the loaded value, not the last saved one, so a change is written
// again by each Save that sees it.
void SharedViewSettings::Save(int viewWordWrap) {
  wordWrap = viewWordWrap;
  if (wordWrap != wordWrapLoaded) WriteProfileValue(ProfileValue::kWordWrap, wordWrap);

  if (font.height != savedFont.height) WriteProfileValue(ProfileValue::kFontHeight, font.height);
  // While the height is 0 the other font fields are not written, yet the snapshot below still
  // takes their current values.
  if (font.height != 0) {
    if (font.weight != savedFont.weight) WriteProfileValue(ProfileValue::kFontWeight, font.weight);
    if (font.italic != savedFont.italic) WriteProfileValue(ProfileValue::kFontItalic, font.italic);
    if (font.underline != savedFont.underline) WriteProfileValue(ProfileValue::kFontUnderline, font.underline);
    if (font.pitchAndFamily != savedFont.pitchAndFamily)
      WriteProfileValue(ProfileValue::kFontPitchAndFamily, font.pitchAndFamily);
    if (font.charSet != savedFont.charSet) WriteProfileValue(ProfileValue::kFontCharSet, font.charSet);
    if (std::strncmp(font.faceName, savedFont.faceName, sizeof font.faceName) != 0)
      WriteProfileText(ProfileValue::kFontFaceName, font.faceName);
  }
  savedFont = font;
}

}  // namespace tv
