// The three help functions over one help window.
#include "shell/HtmlHelp.h"

#include "core/HelpLookup.h"
#include "shell/HelpWindow.h"

#include <QPointer>

namespace tv {

namespace {
QPointer<HelpWindow> g_window;
std::string g_helpFilePath;
bool g_initialised = false;
}  // namespace

void InitHTMLHelp(const std::string& helpFilePath) {
  g_helpFilePath = helpFilePath;
  g_initialised = true;
}

void DisplayHTMLHelp(const std::string& locator) {
  std::string path;
  int topic = 0;
  if (!ParseHelpTopicLocator(locator, path, topic)) {
    path = g_helpFilePath;
    topic = 0;
  }
  // A relative help file path (no suite found) comes back from the locator
  // with a leading '/'; name the place as it was looked for.
  if (g_initialised && !g_helpFilePath.empty() && g_helpFilePath.front() != '/' &&
      path == "/" + g_helpFilePath) {
    path = g_helpFilePath;
  }
  if (!g_window) g_window = new HelpWindow;
  g_window->show();
  g_window->ShowTopic(QString::fromStdString(path), topic);
  g_window->raise();
  g_window->activateWindow();
}

void CloseHTMLHelp() {
  delete g_window.data();
  g_window = nullptr;
}

HelpWindow* CurrentHelpWindow() { return g_window; }

}  // namespace tv
