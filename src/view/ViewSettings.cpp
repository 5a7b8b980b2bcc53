#include "view/ViewSettings.h"

#include "core/Profile.h"

#include <cstring>

namespace tv {

namespace {
constexpr const char* kSettings = "Settings";
constexpr const char* kWordWrap = "WordWrap";
constexpr const char* kFont = "Font";
}  // namespace

SharedViewSettings& SharedViewSettings::Get() {
  static SharedViewSettings settings;
  return settings;
}

void SharedViewSettings::Load() {
  wordWrap = GetProfileInt(kSettings, kWordWrap, 0);
  wordWrapLoaded = wordWrap;

  font.height = GetProfileInt(kFont, "Height", 14);
  font.weight = GetProfileInt(kFont, "Weight", 400);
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
