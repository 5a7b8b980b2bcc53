// Where the suite's help lives: worked out once at start-up from the product
// filter, the suite version text of the "A:" option and the suite's
// installation keys; and the locator that names one topic of that help.
// Display-free: the help window itself is in shell/HtmlHelp.h.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The suite's help file below its help folder, with this platform's separator.
inline constexpr const char* kHelpRelativePath = "Subsystems/TVEDIT32/TVEDIT32_CSH.htm";

// Help topics of the application's help commands.
inline constexpr int kHelpTopicContents = 0;            // Help, Help Topics
inline constexpr int kHelpTopicOverview = 98435;        // Overview
inline constexpr int kHelpTopicTechnicalSupport = 98434;  // Technical Support
inline constexpr int kHelpTopicPreferences = 98316;     // the Preferences sheet (32780)

// Longest help file path kept (the path lives in a 272-byte buffer).
inline constexpr std::size_t kHelpPathMax = 271;
// Longest installed version text read from the suite's keys.
inline constexpr std::size_t kHelpVersionMax = 15;

// The help folder named by the suite's installation keys for the product
// filter (1: second-generation product, 2: capital-cost product, 1999: the
// suite named by the "A:" option; anything else reads nothing), with one
// trailing separator removed. Empty when none is found.
std::string FindHelpFolder(int productFilter, std::string_view suiteVersion);

// The help file path for a help folder: folder + '/' + kHelpRelativePath, or
// the relative path alone when the folder is empty or the result would be
// longer than kHelpPathMax.
std::string HelpFilePathForFolder(std::string_view helpFolder);

// The whole lookup of start-up: HelpFilePathForFolder(FindHelpFolder(...)).
std::string FindHelpFilePath(int productFilter, std::string_view suiteVersion);

// The locator of one topic, "file:///<path>#<topic>": for an absolute path a
// correct file URL (path percent-encoded, no doubled slash) with the topic as
// its fragment; a relative path is placed after "file:///" as it stands
// (encoded the same way).
std::string HelpTopicLocator(std::string_view helpFilePath, int topic);

// Splits a locator made by HelpTopicLocator back into the file path and the
// topic; false when the text is not such a locator.
bool ParseHelpTopicLocator(std::string_view locator, std::string& path, int& topic);

}  // namespace tv
