// CTheApp: the one application object. It owns the settings, the document
// templates (through the document manager), the start-up and hand-off
// command-line records and the main frame; runs start-up (InitInstance) and
// shut-down (ExitInstance); and handles the application's own commands.
#pragma once

#include "core/AppSettings.h"
#include "docview/AppHost.h"
#include "docview/CommandTarget.h"

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>

namespace tv {

class CMainFrame;
class CommandRouter;
class DocManager;
class DocTemplate;
class Document;
class View;

class CTheApp : public QApplication, public CommandTarget, public AppHost {
  Q_OBJECT
 public:
  // Constructs the application: C locale from the environment, flags cleared,
  // the application-wide print preferences created and the settings loaded.
  CTheApp(int& argc, char** argv);
  // Writes ParamDocOpenReadOnly = 0 (through the settings' destruction).
  ~CTheApp() override;

  // Start-up in the documented order; false ends the program.
  bool InitInstance();
  // Shut-down; returns the exit code.
  int ExitInstance();
  // InitInstance, the event loop, ExitInstance: the program's whole run.
  int Run();

  // --- settings (forwarded to the settings object) ---
  CAppSettings& Settings() { return *m_settings; }
  int GetOrientation() const { return m_settings->GetOrientation(); }
  RegResult SetOrientation(int v) { return m_settings->SetOrientation(v); }
  int GetPrintCopies() const { return m_settings->GetPrintCopies(); }
  RegResult SetPrintCopies(int v) { return m_settings->SetPrintCopies(v); }
  Rect GetMargins() const { return m_settings->GetMargins(); }
  RegResult SetMargins(const Rect& r) { return m_settings->SetMargins(r); }
  uint8_t GetOpenReadOnly() const { return m_settings->GetOpenReadOnly(); }
  RegResult SetOpenReadOnly(uint8_t f) { return m_settings->SetOpenReadOnly(f); }
  uint8_t GetOpenMaximized() const { return m_settings->GetOpenMaximized(); }
  RegResult SetOpenMaximized(uint8_t f) { return m_settings->SetOpenMaximized(f); }
  uint8_t GetOpenChildMaximized() const { return m_settings->GetOpenChildMaximized(); }
  RegResult SetOpenChildMaximized(uint8_t f) { return m_settings->SetOpenChildMaximized(f); }
  int32_t GetSplitSize() const { return m_settings->GetSplitSize(); }
  RegResult SetSplitSize(int32_t v) { return m_settings->SetSplitSize(v); }
  int32_t GetProductFilter() const { return m_settings->GetProductFilter(); }
  void SetProductFilter(int32_t v) { m_settings->SetProductFilter(v); }
  CDocPrefs* GetDocPrefs() const { return m_settings->GetDocPrefs(); }
  // The `-T` title, handed to the first document that sets its title, then cleared.
  QString TakePendingTitle();
  // One line to the debug log (written only in `-D` runs).
  void WriteLog(const char* message) const { m_settings->WriteLog(message); }

  // --- framework ---
  CMainFrame* GetMainFrame() const { return m_pMainFrame; }
  DocManager* GetDocManager() override { return m_docManager.get(); }
  const CommandRouter& Router() const { return *m_router; }
  // The active document window's view and document (null when none).
  View* GetActiveView() const;
  Document* GetActiveDocument() const;
  // Runs a command through the routing chain; false when nobody ran it.
  bool RunCommand(int id);

  // File Open: the dialog of the product filter, then the chosen path opened.
  void ShowOpenDialog();
  // Opens a path through the document manager (the way the command line,
  // recent files, drops and hand-offs open reports).
  Document* OpenDocumentFile(const QString& path);

  // AppHost
  QMdiArea* MdiArea() const override;
  QWidget* MainWindow() const override;
  bool OpenChildMaximized() const override { return GetOpenChildMaximized() != 0; }
  void SetPaneText(int paneId, const QString& text) override;
  void SetMessageText(const QString& text) override;
  void UpdateCommandUI() override;

  // Hooks for the splash window (set by the shell module): created after the
  // main window is shown when the command line asks for it; taken down at the
  // first key or mouse press or after 2 seconds.
  std::function<void(QWidget* mainWindow)> onShowSplash;

 protected:
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void CreateTemplates();
  bool ProcessStartupRequest();

  std::unique_ptr<CAppSettings> m_settings;
  std::unique_ptr<DocManager> m_docManager;
  std::unique_ptr<CommandRouter> m_router;
  CMainFrame* m_pMainFrame = nullptr;
  struct CommandLines;
  std::unique_ptr<CommandLines> m_cmdInfo;
};

// The running application object (null outside a run).
CTheApp* TheApp();

}  // namespace tv
