// What the document/view layer needs of the application that hosts it: the
// main window's document area, the status bar, what documents take from the
// application's settings, and the prompts that put questions to the user. The
// application object implements it; documents, views and frames reach it
// through Instance() without depending on the application, and never read the
// settings store themselves.
#pragma once

#include "core/AppSettings.h"  // DocumentDefaults

#include <QString>

class QMdiArea;
class QWidget;

namespace tv {

class DocManager;
class Prompts;

class AppHost {
 public:
  // The running application's host, or null before it exists (tests of a
  // single class may run without one).
  static AppHost* Instance();

  // The area that holds the document windows; null before the main frame exists.
  virtual QMdiArea* MdiArea() const = 0;
  // The main window (owner of dialogs and message boxes); may be null.
  virtual QWidget* MainWindow() const = 0;
  virtual DocManager* GetDocManager() = 0;
  // The application's settings (the preferences sheet edits them).
  virtual CAppSettings* Settings() = 0;
  // What new documents start from: print orientation and margins, whether
  // they open read-only, the split size.
  virtual DocumentDefaults GetDocumentDefaults() = 0;
  // The command line's one-run requests for documents, as they stand now:
  // landscape (-L) and read-only (-R).
  virtual bool LandscapeRequested() = 0;
  virtual bool ReadOnlyRequested() = 0;
  // The pending -T title for the first document that sets its title, then
  // cleared; empty when none is waiting.
  virtual QString TakePendingTitle() = 0;
  // One line to the debug log (written only when the log is on).
  virtual void WriteLog(const char* message) const = 0;
  // Runs a command through the routing chain (active view, its document, its
  // frame, the main frame, the application); false when nobody ran it.
  virtual bool RunCommand(int id) = 0;
  // Whether document windows open maximized (the open-child-maximized setting).
  virtual bool OpenChildMaximized() const = 0;
  // Sets the text of a status-bar pane (by its id, e.g. 59142 the line display).
  virtual void SetPaneText(int paneId, const QString& text) = 0;
  // Shows a text in the status bar's message line (empty: the idle prompt).
  virtual void SetMessageText(const QString& text) = 0;
  // Brings the enabled and checked states of menus, toolbar and panes up to
  // date; call after a change that the user should see at once.
  virtual void UpdateCommandUI() = 0;

  // The prompts that put the program's questions to the user: the real
  // dialogs unless others have been installed.
  Prompts& GetPrompts() const;
  // Installs `prompts` (not owned; it must outlive its installation), or with
  // null the real dialogs again. Returns the prompts installed before (null
  // for the real ones).
  Prompts* SetPrompts(Prompts* prompts);

 protected:
  AppHost();
  virtual ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

 private:
  Prompts* m_prompts = nullptr;
};

}  // namespace tv
