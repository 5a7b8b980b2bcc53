// The application's help: the start-up lookup and the help commands.
#pragma once

#include <string>

namespace tv {

// Start-up: finds the suite's help file for the product filter and the suite
// version text of the "A:" option, hands it to InitHTMLHelp and returns the
// help file path (the application keeps it as its help file path).
std::string InitHelp(int productFilter, const std::string& suiteVersion);

// The help commands: Help and Help Topics show topic 0 (kHelpTopicContents),
// Overview 98435, Technical Support 98434. Uses the path of the last InitHelp
// (the relative path when InitHelp has not run).
void ShowHelp(int topic);

// The help file path found by the last InitHelp.
const std::string& HelpFilePath();

}  // namespace tv
