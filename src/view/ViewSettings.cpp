#include "view/ViewSettings.h"

#include "core/Profile.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace tv {

namespace {
constexpr const char* kSettings = "Settings";
constexpr const char* kWordWrap = "WordWrap";
constexpr const char* kFont = "Font";
}  // namespace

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
  wordWrap = GetProfileInt(kSettings, kWordWrap, 0);
  wordWrapLoaded = wordWrap;

  // The store may hold anything; keep what the font dialog could have chosen
  // (1 to 512 points at the screen's resolution, weights up to 1000).
  const int32_t maxHeight = MaxFontHeight();
  font.height = std::clamp<int32_t>(GetProfileInt(kFont, "Height", 14), -maxHeight, maxHeight);
  font.weight = std::clamp<int32_t>(GetProfileInt(kFont, "Weight", 400), 0, 1000);
  font.italic = static_cast<uint8_t>(GetProfileInt(kFont, "Italic", 0));
  font.underline = static_cast<uint8_t>(GetProfileInt(kFont, "Underline", 0));
  font.pitchAndFamily = static_cast<uint8_t>(GetProfileInt(kFont, "PitchAndFamily", 0));
  font.charSet = static_cast<uint8_t>(GetProfileInt(kFont, "CharSet", 1));
  const std::string face = GetProfileString(kFont, "FaceName", "Courier New");
  std::memset(font.faceName, 0, sizeof font.faceName);
  std::strncpy(font.faceName, face.c_str(), sizeof font.faceName - 1);
  savedFont = font;
}

void SharedViewSettings::Save(int viewWordWrap) {
  wordWrap = viewWordWrap;
  if (wordWrap != wordWrapLoaded) WriteProfileInt(kSettings, kWordWrap, wordWrap);

  if (font.height != savedFont.height) WriteProfileInt(kFont, "Height", font.height);
  if (font.height != 0) {
    if (font.weight != savedFont.weight) WriteProfileInt(kFont, "Weight", font.weight);
    if (font.italic != savedFont.italic) WriteProfileInt(kFont, "Italic", font.italic);
    if (font.underline != savedFont.underline) WriteProfileInt(kFont, "Underline", font.underline);
    if (font.pitchAndFamily != savedFont.pitchAndFamily)
      WriteProfileInt(kFont, "PitchAndFamily", font.pitchAndFamily);
    if (font.charSet != savedFont.charSet) WriteProfileInt(kFont, "CharSet", font.charSet);
    if (std::strncmp(font.faceName, savedFont.faceName, sizeof font.faceName) != 0)
      WriteProfileString(kFont, "FaceName", font.faceName);
  }
  savedFont = font;
}

}  // namespace tv
