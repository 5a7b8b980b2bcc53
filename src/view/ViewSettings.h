// The settings all report views share: the word-wrap mode and the screen font.
// Every view loads them from the profile when it is constructed and saves
// what changed when it is destroyed, so the last view closed leaves them for
// the next run.
#pragma once

#include "view/ScreenFont.h"

namespace tv {

// The largest font height (pixels) the font dialog can give on this screen.
int32_t MaxFontHeight();

struct SharedViewSettings {
  int wordWrap = 0;        // current value
  int wordWrapLoaded = 0;  // the value last loaded from the profile
  LogFont font;            // current screen font (fields not loaded keep their values)
  LogFont savedFont;       // the font as last loaded or saved

  // The process's one set.
  static SharedViewSettings& Get();

  // "Settings"/"WordWrap" (default 0) and the font fields of section "Font"
  // (Height 14, Weight 400, Italic 0, Underline 0, PitchAndFamily 0, CharSet 1,
  // FaceName "Courier New"); the saved copy becomes the loaded font.
  void Load();
  // Stores `viewWordWrap` as the current word wrap and writes it when it differs
  // from the value last loaded; writes the font fields that differ from the saved
  // copy (all but the height only while the height is not 0), then saves the copy.
  void Save(int viewWordWrap);
};

}  // namespace tv
