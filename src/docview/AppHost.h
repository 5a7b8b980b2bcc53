// What the document/view layer needs of the application that hosts it: the
// main window's document area, the status bar, and the one setting the child
// frames read. The application object implements it; documents, views and
// frames reach it through Instance() without depending on the application.
#pragma once

#include <QString>

class QMdiArea;
class QWidget;

namespace tv {

class CAppSettings;  // core/AppSettings.h
class DocManager;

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
  // The application's settings (print defaults, open flags, the pending -T title).
  virtual CAppSettings* Settings() = 0;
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

 protected:
  AppHost();
  virtual ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;
};

}  // namespace tv
