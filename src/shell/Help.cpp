// The application's help: the start-up lookup and the help commands.
#include "shell/Help.h"

#include "core/HelpLookup.h"
#include "shell/HtmlHelp.h"

namespace tv {

namespace {
std::string& Path() {
  static std::string path = kHelpRelativePath;
  return path;
}
}  // namespace

std::string InitHelp(int productFilter, const std::string& suiteVersion) {
  Path() = FindHelpFilePath(productFilter, suiteVersion);
  InitHTMLHelp(Path());
  return Path();
}

void ShowHelp(int topic) { DisplayHTMLHelp(HelpTopicLocator(Path(), topic)); }

const std::string& HelpFilePath() { return Path(); }

}  // namespace tv
