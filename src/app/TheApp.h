// CTheApp: the one application object. It owns the settings, the document
// templates (through the document manager), the start-up and hand-off
// command-line records and the main frame; runs start-up (InitInstance) and
// shut-down (ExitInstance); and handles the application's own commands.
#pragma once

#include "core/AppSettings.h"
#include "core/CommandLineInfo.h"
#include "core/RunRequests.h"
#include "docview/AppHost.h"
#include "docview/CommandTarget.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class ChildFrame;
class CMainFrame;
class ExitWrites;
class SplashRun;
class CommandRouter;
class DocManager;
class DocTemplate;
class Document;
class TextBuffer;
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
  // SIGTERM, SIGHUP or SIGINT: the window's placement and the recent files saved, the
  // run's -R and -L reset, every event loop ended; unsaved edits are not asked
  // about (there may be nobody to answer).
  void ShutDownOnSignal(int signalNumber);
  // The session manager's "commit data" request, before a logout: with leave
  // to interact, each modified document asks as File > Close does. False when
  // the user keeps a document, and the logout is then cancelled.
  bool CommitSessionData(bool allowsInteraction);

  // --- settings (forwarded to the settings object) ---
  CAppSettings* Settings() override { return m_settings.get(); }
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
  QString TakePendingTitle() override;
  // One line to the debug log (written only in `-D` runs).
  void WriteLog(const char* message) const override { m_settings->WriteLog(message); }
  // What documents take from the settings (AppHost).
  DocumentDefaults GetDocumentDefaults() override { return m_settings->GetDocumentDefaults(); }
  bool LandscapeRequested() override { return m_settings->LandscapeRequested(); }
  bool ReadOnlyRequested() override { return m_settings->ReadOnlyRequested(); }

  // --- framework ---
  CMainFrame* GetMainFrame() const { return m_pMainFrame; }
  DocManager* GetDocManager() override { return m_docManager.get(); }
  const CommandRouter& Router() const { return *m_router; }
  // The active document window's view and document (null when none).
  View* GetActiveView() const;
  Document* GetActiveDocument() const;
  // Runs a command through the routing chain; false when nobody ran it.
  bool RunCommand(int id) override;

  // Options > Preferences: the preferences sheet, run modally.
  void ShowPreferences();
  // File Open: the dialog of the product filter, then the chosen path opened.
  void ShowOpenDialog();
  // File > Compare With...: the active report (or one chosen) against another
  // run chosen now, in a compare window; `--compare A B` opens one at start.
  void CompareWith();
  QWidget* OpenCompareWindow(const QString& a, const QString& b);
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

  // How long a store call of the interface thread waits for another process's lock.
  static constexpr int kInterfaceStoreWaitMs = 200;
  // How long all of start-up's store calls together wait for it.
  static constexpr int kStartupStoreWaitMs = 500;
  // How long all the store calls of the run's end together wait for it, and
  // how long start-up waits to write what the last run's end could not.
  static constexpr int kExitStoreWaitMs = 1000;
  static constexpr int kKeptWritesWaitMs = 100;
  // Opens a request taken from the hand-off block.
  void ProcessHandOff(CTVEdit32CommandLineInfo request);
  // The main frame's timer tick: takes a request waiting in the hand-off
  // block, to be opened (or refused) once the tick has returned.
  void PollHandOff();

  // Processes a command-line record as a shell request (open, print, new,
  // register...): false when it failed or the request ends the program.
  bool ProcessShellCommand(CCommandLineInfo& record);
  // The start-up record and the hand-off record (Part of the hand-off poll).
  CTVEdit32CommandLineInfo& StartupRecord();
  CTVEdit32CommandLineInfo& HandOffRecord();
  // Walks this process's own command line into record (as at start-up).
  void WalkOwnCommandLine(CTVEdit32CommandLineInfo& record) const;
  // True from the moment the main window exists until closing begins.
  bool MainWindowReady() const;
  // The main window is closing: no hand-off is taken from now on, and every
  // changed document asks as File > Close does. False when the user keeps a
  // document (the run goes on, hand-offs again included); otherwise every
  // document is closed.
  bool CloseAllDocumentsForExit();

  // The classes the templates create. By default the report document, the
  // report frame and the report view; tests put their own in before InitInstance.
  struct TemplateClasses {
    std::function<Document*()> reportDocument;
    std::function<ChildFrame*()> reportFrame;
    std::function<Document*()> projectDocument;
    std::function<ChildFrame*()> projectFrame;
    std::function<View*(QWidget* parent)> view;
  };
  static void SetTemplateClasses(TemplateClasses classes);
  static TemplateClasses DefaultTemplateClasses();

  // A print request (-p, -pt, or handed over): opens the report without a
  // window of its own in the recent files, prints it whole without a dialog on
  // `printerName` (empty: the default printer) and closes it again. Returns
  // an empty text once the printer took the job, else what went wrong.
  QString PrintDocumentFile(const QString& path, const QString& printerName);
  // The text a print request prints of an opened document: the view's, or for
  // a project report in split mode (whose view shows one section) the whole
  // file read into `whole`. Null when there is none or the file cannot be read.
  static const TextBuffer* TextToPrint(Document* doc, std::unique_ptr<TextBuffer>& whole);

 private:
  // Start-up: an open whose outcome comes after its window (a project
  // report still being parsed) is waited for, so that a failure ends start-up.
  bool m_bWaitForOpen = false;
  // The exit status of a run started to print: 0 printed, 1 failed; -1 when
  // the run did not print.
  int m_nPrintExitCode = -1;
  static void WaitForOpenOutcome(QPointer<Document>& doc);
  void CreateTemplates();
  void RegisterCommands();
  // From here to the end of the run the store calls share kExitStoreWaitMs.
  void BeginExitWrites();
  void RegisterAsViewer();

  std::vector<std::string> m_args;
  std::string m_compareA, m_compareB;  // --compare A B (taken out of m_args)
  std::unique_ptr<CAppSettings> m_settings;
  // The store writes of the run's end, from the moment closing is sure.
  std::unique_ptr<ExitWrites> m_exitWrites;
  std::unique_ptr<DocManager> m_docManager;
  std::unique_ptr<CommandRouter> m_router;
  CMainFrame* m_pMainFrame = nullptr;
  // This run's splash (shown once, at start-up).
  std::unique_ptr<SplashRun> m_splash;
  std::unique_ptr<CTVEdit32CommandLineInfo> m_cmdInfo;
  std::unique_ptr<CTVEdit32CommandLineInfo> m_handOffInfo;
  bool m_bClosing = false;
  bool m_bTerminating = false;
  // Named in the hand-off block as a running viewer.
  bool m_bViewerRegistered = false;
  // The -R and -L of this instance's own command line: renewed for each
  // hand-off, as another instance's end may have reset them meanwhile.
  std::vector<RunRequest> m_startUpRunRequests;
};

// The running application object (null outside a run).
CTheApp* TheApp();

}  // namespace tv
