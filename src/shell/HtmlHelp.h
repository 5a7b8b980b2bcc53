// The help viewer behind the three help functions the application calls: one
// small top-level window with a QTextBrowser that shows the page a topic
// locator names and scrolls to its anchor. When the suite's help file does not
// exist, it shows the program's own help page instead, with one line saying
// where the suite's help was looked for.
#pragma once

#include <string>

namespace tv {

// Remembers the help file path (once, at the end of start-up's help lookup).
void InitHTMLHelp(const std::string& helpFilePath);
// Shows the topic named by a locator "file:///<path>#<topic>" (see
// core/HelpLookup.h), creating the window on first use and raising it.
void DisplayHTMLHelp(const std::string& locator);
// Closes and destroys the help window (application exit).
void CloseHTMLHelp();

// For tests and screenshots: the help window, or null while none exists.
class HelpWindow;
HelpWindow* CurrentHelpWindow();

}  // namespace tv
