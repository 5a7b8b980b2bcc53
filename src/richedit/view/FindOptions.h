// What a Find or Replace asks for, and the last search of the process, which
// Find Next (F3) repeats in whichever view is active.
#pragma once

#include <QString>

namespace tv {

struct FindOptions {
  QString what;              // the text to look for, as the user typed it (Unicode)
  bool matchCase = false;
  bool wholeWord = false;
  bool down = true;          // search towards the end of the text
};

// The search last started from a Find or Replace dialog; empty `what` means none yet.
FindOptions& lastFind();

}  // namespace tv
