#include "app/TheApp.h"

#include "app/MainFrame.h"
#include "app/ShutdownSignals.h"
#include "compare/CompareWindow.h"
#include "core/CompareRequest.h"
#include "core/DebugLog.h"
#include "core/ExitWrites.h"
#include "core/HandOff.h"
#include "core/HelpLookup.h"
#include "core/Profile.h"
#include "core/ProjectDocTable.h"
#include "core/RunRequests.h"
#include "core/Version.h"
#include "docview/ChildFrame.h"
#include "docview/CommandIds.h"
#include "docview/CommandRouter.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/FilePath.h"
#include "docview/Document.h"
#include "docview/DialogWindow.h"
#include "docview/MessageBox.h"
#include "docview/View.h"
#include "docview/WaitCursor.h"

#include "doc/REDoc.h"
#include "print/PrintREDoc.h"
#include "project/ProjectDoc.h"
#include "core/DocKind.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/TextView.h"
#include "prefs/PSPrefs.h"
#include "progress/ProgressTask.h"
#include "shell/AboutBox.h"
#include "shell/Help.h"
#include "shell/HtmlHelp.h"
#include "shell/ProgramIcon.h"
#include "shell/SplashWnd.h"
#include "view/ProjectFrame.h"
#include "view/ProjectView.h"
#include "view/REFrame.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QPointer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSessionManager>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include <unistd.h>

namespace tv {

namespace {

CTheApp* g_app = nullptr;

CTheApp::TemplateClasses& Classes() {
  static CTheApp::TemplateClasses classes = CTheApp::DefaultTemplateClasses();
  return classes;
}

// The seven templates in their order: resource id, document string, and
// whether the kind is a project report.
struct TemplateRow {
  int id;
  const char* docString;
  bool project;
};
constexpr TemplateRow kTemplates[] = {
    {8, "\nUntitled\n\nCapital Cost Item Reports (*.cci)\n.cci\nTVEdit32.Capital.Cost.Item.Document\nTVEdit32 Capital Cost Item Document", false},
    {9, "\nUntitled\n\nCapital Cost Project Reports (*.ccp)\n.ccp\nTVEdit32.Capital.Cost.Project.Document\nTVEdit32 Capital Cost Project Document", true},
    {3, "\nUntitled\n\nScan Reports (*.srp)\n.srp\nTVEdit32.Scan.Document\nTVEdit32 Scan Document", false},
    {4, "\nUntitled\n\nItem Reports (*.irp)\n.irp\nTVEdit32.Item.Document\nTVEdit32 Item Document", false},
    {5, "\nUntitled\n\nProject Reports (*.prp)\n.prp\nTVEdit32.Project.Document\nTVEdit32 Project Document", true},
    {6, "\nUntitled\n\nDatabase Reports (*.drp)\n.drp\nTVEdit32.Database.Document\nTVEdit32 Database Document", false},
    {1, "\nUntitled\nText Document\nText documents (*.txt)\n.txt\nText.Document\nText Document", false},
};

void ShowUsage(const std::string& text) {
  ShowMessage(QString::fromStdString(text), QMessageBox::NoIcon, QMessageBox::Ok);
}

}  // namespace

CTheApp* TheApp() { return g_app; }

CTheApp::TemplateClasses CTheApp::DefaultTemplateClasses() {
  TemplateClasses c;
  c.reportDocument = [] { return static_cast<Document*>(new CREDoc); };
  c.reportFrame = [] { return static_cast<ChildFrame*>(new CREFrame); };
  c.view = [](QWidget* parent) { return static_cast<View*>(new CProjectView(parent)); };
  c.projectDocument = [] { return static_cast<Document*>(new CProjectDoc); };
  c.projectFrame = [] { return static_cast<ChildFrame*>(new CProjectFrame); };
  return c;
}

void CTheApp::SetTemplateClasses(TemplateClasses classes) { Classes() = std::move(classes); }

CTheApp::CTheApp(int& argc, char** argv) : QApplication(argc, argv) {
  g_app = this;
  for (int i = 0; i < argc; ++i) m_args.emplace_back(argv[i]);
  if (std::vector<std::string> params(m_args.begin() + (m_args.empty() ? 0 : 1), m_args.end());
      !m_args.empty() && TakeCompareRequest(params, m_compareA, m_compareB)) {
    params.insert(params.begin(), m_args.front());
    m_args = std::move(params);
  }
  std::setlocale(LC_ALL, "");
  setApplicationName(QString::fromLatin1(kAppCaption));
  setApplicationVersion(QString::fromLatin1(ProgramVersion()));
  // The desktop matches windows to the launcher entry (and its icon) by this name.
  setDesktopFileName(QStringLiteral("org.tavora.TVEdit32"));
  setQuitOnLastWindowClosed(false);  // the main frame's close ends the run
  // As early as possible: a logout during start-up must not kill the run either.
  connect(new ShutdownSignals(this), &ShutdownSignals::shutdownRequested, this, &CTheApp::ShutDownOnSignal);
  connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    if (!CommitSessionData(manager.allowsInteraction())) manager.cancel();
  });
  // Everything here runs on the interface thread: a store that another program
  // keeps locked makes a setting's write fail (silently, as any failed write)
  // rather than freeze the window.
  CRegistryStore::SetThreadBusyTimeoutMs(kInterfaceStoreWaitMs);
  {
    // What the last run's end could not write goes in before any setting is read.
    StoreWaitLimit wait(kKeptWritesWaitMs);
    WriteKeptWrites();
  }
  m_settings = std::make_unique<CAppSettings>();
  m_cmdInfo = std::make_unique<CTVEdit32CommandLineInfo>(*m_settings);
  m_handOffInfo = std::make_unique<CTVEdit32CommandLineInfo>(*m_settings);
  m_docManager = std::make_unique<DocManager>();
  m_router = std::make_unique<CommandRouter>([this] {
    std::vector<CommandTarget*> chain;
    ChildFrame* frame = nullptr;
    if (m_pMainFrame) frame = dynamic_cast<ChildFrame*>(m_pMainFrame->ActiveChild());
    if (frame) {
      chain.push_back(frame->GetActiveView());
      chain.push_back(frame->GetActiveDocument());
      chain.push_back(frame);
    }
    chain.push_back(m_pMainFrame);
    chain.push_back(this);
    return chain;
  });
  auto& mru = m_docManager->GetRecentFileList();
  mru.SetStorage(
      [](const QString& section, const QString& entry) {
        // Paths are stored as their bytes, whatever they are.
        return DecodePath(QByteArray::fromStdString(
            GetProfileString(section.toUtf8().constData(), entry.toUtf8().constData(), "")));
      },
      [](const QString& section, const QString& entry, const QString& value) {
        WriteProfileString(section.toUtf8().constData(), entry.toUtf8().constData(),
                           EncodePath(value).constData());
      });
  RegisterCommands();
}

CTheApp::~CTheApp() {
  BeginExitWrites();
  const bool debugLog = m_settings && m_settings->GetDebug();
  // Frames and views first (they leave their documents), then the documents,
  // then the settings, whose end resets ParamDocOpenReadOnly.
  CMainFrame* frame = m_pMainFrame;
  m_pMainFrame = nullptr;  // nothing reaches the frame while it goes
  delete frame;
  m_docManager.reset();
  m_settings.reset();
  if (m_bViewerRegistered) RegisterHandOffViewer(false);  // an ended process counts for nothing anyway
  const std::string unwritten = m_exitWrites->Finish(!m_startUpRunRequests.empty());
  m_exitWrites.reset();
  if (!unwritten.empty()) {
    std::fprintf(stderr, "TVEdit32: warning: %s\n", unwritten.c_str());
    tv::WriteLog(debugLog, unwritten.c_str());
  }
  if (g_app == this) g_app = nullptr;
}

// Writers that give up on a request tell a busy viewer from none by this.
void CTheApp::RegisterAsViewer() { m_bViewerRegistered = RegisterHandOffViewer(true); }

void CTheApp::BeginExitWrites() {
  if (!m_exitWrites) m_exitWrites = std::make_unique<ExitWrites>(kExitStoreWaitMs);
}

void CTheApp::RegisterCommands() {
  OnCommand(cmd::kAppAbout, [] {
    CAboutBox box(TheApp() ? TheApp()->MainWindow() : nullptr);
    box.exec();
  });
  OnCommand(cmd::kFileOpen, [this] { ShowOpenDialog(); });
  OnCommand(cmd::kFileCompare, [this] { CompareWith(); });
  OnCommand(cmd::kFileNew, [this] { m_docManager->OnFileNew(); });
  OnCommand(cmd::kPreferences, [this] { ShowPreferences(); });
  OnCommand(cmd::kHelp, [] { tv::ShowHelp(0); });
  OnCommand(cmd::kHelpOverview, [] { tv::ShowHelp(98435); });
  OnCommand(cmd::kHelpIndex, [] { tv::ShowHelp(0); });
  OnCommand(cmd::kHelpSupport, [] { tv::ShowHelp(98434); });
  OnCommand(cmd::kAppExit, [this] {
    if (m_pMainFrame) m_pMainFrame->close();
  });
  OnCommandRange(cmd::kFileMruFirst, cmd::kFileMruLast, [this](int id) {
    auto& mru = m_docManager->GetRecentFileList();
    const int index = id - cmd::kFileMruFirst;
    if (index >= mru.GetEntries().size()) return;
    const QString path = mru.GetEntries()[index];
    // A recent file that cannot be opened any more leaves the list.
    if (!m_docManager->OpenDocumentFile(path)) {
      mru.Remove(index);
      emit m_docManager->recentFilesChanged();
    }
  });
  for (int id = cmd::kFileMruFirst; id <= cmd::kFileMruLast; ++id)
    OnUpdate(id, [this, id](CmdUI& ui) {
      ui.Enable(id - cmd::kFileMruFirst < m_docManager->GetRecentFileList().GetEntries().size());
    });
}

void CTheApp::ShowPreferences() {
  CPSPrefs sheet(*m_settings, QStringLiteral("TVEdit32 Preferences"), m_pMainFrame);
  sheet.SetHelpHandler([] { tv::ShowHelp(kHelpTopicPreferences); });
  // Modal to the main window only, so that the help window stays usable.
  UseDialogWindow(sheet);
  sheet.setWindowModality(Qt::WindowModal);
  sheet.exec();  // every change reached the settings through the pages' apply step
}

QString CTheApp::TakePendingTitle() {
  // The title is the command line's bytes, in the locale's encoding.
  const std::string title = m_settings->TakePendingTitle();
  return QString::fromLocal8Bit(title.c_str());
}

CTVEdit32CommandLineInfo& CTheApp::StartupRecord() { return *m_cmdInfo; }
CTVEdit32CommandLineInfo& CTheApp::HandOffRecord() { return *m_handOffInfo; }

void CTheApp::WalkOwnCommandLine(CTVEdit32CommandLineInfo& record) const {
  std::vector<std::string> params(m_args.begin() + (m_args.empty() ? 0 : 1), m_args.end());
  ParseCommandLine(record, params);
}

bool CTheApp::MainWindowReady() const { return m_pMainFrame != nullptr && !m_bClosing; }

bool CTheApp::CloseAllDocumentsForExit() {
  m_bClosing = true;
  if (!m_docManager->SaveAllModified()) {
    m_bClosing = false;
    return false;
  }
  BeginExitWrites();
  m_docManager->CloseAllDocuments();
  return true;
}

void CTheApp::CreateTemplates() {
  const TemplateClasses& c = Classes();
  for (const TemplateRow& row : kTemplates) {
    auto t = std::make_unique<DocTemplate>(
        row.id, QString::fromLatin1(row.docString),
        row.project ? c.projectDocument : c.reportDocument,
        row.project ? c.projectFrame : c.reportFrame, c.view);
    m_docManager->AddDocTemplate(std::move(t));
  }
}

bool CTheApp::InitInstance() {
  WaitCursor wait;

  InitShellResources();
  setWindowIcon(ProgramIcon());
  // Start-up's own reads of the store share one short wait: a store locked by
  // another program gives defaults, not a window that never appears.
  auto startupWait = std::make_unique<StoreWaitLimit>(kStartupStoreWaitMs);
  // 1. The command line (`-?` shows its usage box and ends the process here).
  CTVEdit32CommandLineInfo::SetUsageHandler(ShowUsage);
  WalkOwnCommandLine(*m_cmdInfo);
  for (RunRequest r : {RunRequest::kReadOnly, RunRequest::kLandscape})
    if (OwnsRunRequest(r)) m_startUpRunRequests.push_back(r);
  // 2-4. OLE, control hosting and the profile's company key have no
  // counterpart here; the profile key is fixed by the store.
  // 5. The seven document templates.
  CreateTemplates();
  // 6-7. The main frame.
  auto* frame = new CMainFrame(*m_router, m_docManager->GetRecentFileList());
  if (!frame->LoadFrame()) {
    delete frame;
    return false;
  }
  m_pMainFrame = frame;
  m_docManager->SetMdiArea(frame->MdiArea());
  // The timer's second part: a report handed over through the registry.
  frame->onHandOff = [this] { PollHandOff(); };
  connect(m_docManager.get(), &DocManager::recentFilesChanged, frame, [frame] { frame->UpdateCommandUI(); });
  // 8-9. Help folder (uses the product filter and the suite version), then the
  // product filter back to 0.
  if (const std::string help = InitHelp(m_settings->GetProductFilter(), m_settings->GetSuiteVersion());
      help.empty() || help.front() != '/')
    WriteLog(("Help: no installed suite names a help folder for " + help + "; the viewer's own help is shown.").c_str());
  m_settings->SetProductFilter(0);
  // 10. The project document table.
  ProjectDocs().Clear();
  // 11. Class registration: HKEY_CLASSES_ROOT is never writable here, so the
  // registration is simply not updated.
  // 12. Dropped files are opened (the frame accepts drops); shell
  // registration is the .desktop file installed with the program.
  frame->setAcceptDrops(true);
  // 13. A start without a path opens no empty document.
  if (m_cmdInfo->m_nShellCommand == CCommandLineInfo::FileNew)
    m_cmdInfo->m_nShellCommand = CCommandLineInfo::FileNothing;
  // A print request (-p, -pt) prints and ends the run: no window shows, and
  // what a message box would say goes to standard error instead (unless the
  // messages already go elsewhere).
  const bool printRun = m_cmdInfo->m_nShellCommand == CCommandLineInfo::FilePrint ||
                        m_cmdInfo->m_nShellCommand == CCommandLineInfo::FilePrintTo;
  if (printRun && qEnvironmentVariableIsEmpty("TVEDIT32_MESSAGE_LOG")) qputenv("TVEDIT32_MESSAGE_LOG", "-");
  // 14. Show the main window (with its saved placement).
  if (!printRun) frame->ShowMainWindow(1);
  // 15. Repaint, the splash window over the main window.
  if (!m_cmdInfo->m_bRunEmbedded && !printRun) {
    frame->repaint();
    m_splash = std::make_unique<SplashRun>();
    m_splash->ShowSplashScreen(frame, m_cmdInfo->m_bShowSplash != 0);
  }
  // 16. The recent-file list (6 entries).
  m_docManager->GetRecentFileList().ReadList();
  frame->UpdateCommandUI();
  // 17. The start-up request.
  if (!m_cmdInfo->m_bRunEmbedded) {
    m_bWaitForOpen = true;
    const uint64_t toldBefore = MessagesShown();
    const bool processed = ProcessShellCommand(*m_cmdInfo);
    m_bWaitForOpen = false;
    // A print request ends here with its own exit status and message, never
    // with "Unknown Initialization Error." after a job that went well.
    if (printRun) return false;
    if (!processed) {
      // A report that could not be opened has said why; a second box that
      // says nothing more would only be one more to click away.
      if (MessagesShown() == toldBefore)
        ShowMessage(QStringLiteral("Unknown Initialization Error."), QMessageBox::Warning);
      return false;
    }
    frame->repaint();
  }
  // A damaged store replaced by a fresh one (by this start-up or by any run
  // since the last one with a window): said once, over the window.
  if (const std::string aside = TakeUntoldMovedAsideStore(); !aside.empty())
    QTimer::singleShot(0, this, [aside] {
      ShowMessage(QStringLiteral("The settings store was damaged and could not be read. It was kept as\n%1\n"
                                 "and a fresh store was started: settings are back to their defaults.")
                      .arg(DisplayPath(DecodePath(QByteArray::fromStdString(aside)))),
                  QMessageBox::Warning);
    });
  RegisterAsViewer();
  startupWait.reset();
  // 18. Tool tips of the toolbar are on by default.
  // 19. `-O`: the File Open dialog once everything is up.
  if (m_settings->GetShowOpenDialog()) ShowOpenDialog();
  if (!m_compareA.empty())
    OpenCompareWindow(DecodePath(QByteArray::fromStdString(m_compareA)), DecodePath(QByteArray::fromStdString(m_compareB)));
  // 20.
  WriteLog("Debug logging enabled.");
  if (m_settings->LoadMetBusyStore())
    WriteLog("Warning: the settings store was locked by another program at start-up; "
             "settings not read in time use their defaults.");
  // A -T title that no start-up document took is not handed to a later one.
  m_settings->TakePendingTitle();
  return true;
}

// The request is opened (or refused) after the tick has returned: a message box
// it shows runs its own event loop, and the timer must keep taking requests
// meanwhile.
void CTheApp::PollHandOff() {
  // A save or a replacement running on this thread holds the documents still:
  // a request waits for the next tick.
  if (ProgressTask::Board()->BlockingRunning()) return;
  if (!m_bViewerRegistered && MainWindowReady()) {
    StoreWaitLimit shortWait(kHandOffWaitMs);
    RegisterAsViewer();
  }
  const HandOffOutcome outcome = PollHandOffRequest(
      MainWindowReady(), *m_handOffInfo,
      [this](CTVEdit32CommandLineInfo& r) {
        QTimer::singleShot(0, this, [this, request = r] { ProcessHandOff(request); });
        return true;
      },
      [this](const std::string& message) {
        WriteLog(("Hand-off refused: " + message).c_str());
        // The message quotes the path's bytes: shown as every other path is.
        QTimer::singleShot(0, this, [message] {
          ShowMessage(DisplayPath(DecodePath(QByteArray::fromStdString(message))), QMessageBox::Warning);
        });
      });
  if (outcome == HandOffOutcome::kBusy)
    WriteLog("Hand-off: the settings store is locked by another program; looking again next tick.");
}

void CTheApp::ProcessHandOff(CTVEdit32CommandLineInfo request) {
  // The instance's own -T title belongs to its start-up document: a handed-over
  // report keeps its own title even while that title is still pending.
  const std::string pendingTitle = m_settings->TakePendingTitle();
  for (RunRequest r : m_startUpRunRequests) SetRunRequest(r);
  ProcessShellCommand(request);
  if (!pendingTitle.empty()) m_settings->SetPendingTitle(pendingTitle.c_str());
}

// A project report's contents are still being read when its window shows:
// the caller waits for that outcome with the window live (a failure closes
// the document, and `doc` becomes null).
void CTheApp::WaitForOpenOutcome(QPointer<Document>& doc) {
  if (!doc || !doc->IsOpenPending()) return;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!doc || !doc->IsOpenPending()) loop.quit();
  });
  poll.start(20);
  loop.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool CTheApp::ProcessShellCommand(CCommandLineInfo& record) {
  const QString path = DecodePath(QByteArray::fromStdString(record.m_strFileName));
  switch (record.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      return m_docManager->OnFileNew() != nullptr;
    case CCommandLineInfo::FileOpen: {
      QPointer<Document> doc = m_docManager->OpenDocumentFile(path);
      if (m_bWaitForOpen) WaitForOpenOutcome(doc);
      return doc != nullptr;
    }
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      // At start-up the request ends the run (exit 0 once the printer took the
      // job, 1 with the reason on standard error); a handed-over one prints
      // and says what failed in a message box.
      const QString error = PrintDocumentFile(
          path, record.m_nShellCommand == CCommandLineInfo::FilePrintTo
                    ? QString::fromLocal8Bit(record.m_strPrinterName.c_str())
                    : QString());
      if (m_bWaitForOpen) {
        m_nPrintExitCode = error.isEmpty() ? 0 : 1;
        if (!error.isEmpty()) std::fprintf(stderr, "TVEdit32: %s\n", error.toLocal8Bit().constData());
        WriteLog(error.isEmpty() ? "Printed from the command line." : ("Print failed: " + error).toLocal8Bit().constData());
      } else if (!error.isEmpty()) {
        ShowMessage(error, QMessageBox::Critical);
      }
      return error.isEmpty();
    }
    case CCommandLineInfo::FileDDE:
      return true;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
      return false;
    case CCommandLineInfo::FileNothing:
    default:
      return true;
  }
}

namespace {

// The whole report as the viewer shows it (byte k of the file is character
// k), for a project report in split mode, whose view holds one section at a
// time: opened and read as every report is, from the file on demand.
bool LoadWholeReport(const QString& path, TextBuffer& text) {
  OpenedReport opened = OpenReport(EncodePath(path).toStdString());
  return opened.ok() && text.openFile(opened.release(), EncodePath(path).toStdString());
}

}  // namespace

const TextBuffer* CTheApp::TextToPrint(Document* doc, std::unique_ptr<TextBuffer>& whole) {
  auto* report = dynamic_cast<ReportDocument*>(doc);
  if (!report) return nullptr;
  // A split-mode section is not the report: the whole report is printed.
  if (!report->ShowsWholeFile()) {
    whole = std::make_unique<TextBuffer>();
    return LoadWholeReport(report->GetReportPath(), *whole) ? whole.get() : nullptr;
  }
  return &report->Text();
}

QString CTheApp::PrintDocumentFile(const QString& path, const QString& printerName) {
  if (path.isEmpty()) return QStringLiteral("no report to print was named");
  QPointer<Document> doc = m_docManager->OpenDocumentFile(path, false);
  WaitForOpenOutcome(doc);  // a project report prints whole, after its parse
  if (!doc) return QStringLiteral("%1 could not be opened, nothing was printed").arg(DisplayPath(path));
  auto* report = dynamic_cast<ReportDocument*>(doc.data());
  std::unique_ptr<TextBuffer> whole;
  const TextBuffer* text = TextToPrint(doc, whole);
  QString error;
  if (text) text->waitForLoad();
  if (!report || !text || text->loadError() != 0) {
    error = QStringLiteral("%1 could not be read, nothing was printed").arg(DisplayPath(path));
  } else {
    WaitCursor wait;
    error = PrintWithoutDialog(*text, *report->GetDocPrefs(), printerName, [this](const char* line) { WriteLog(line); });
  }
  if (doc) doc->OnCloseDocument();
  return error;
}

int CTheApp::ExitInstance() {
  CloseHTMLHelp();
  m_docManager->GetRecentFileList().WriteList();
  return 0;
}

int CTheApp::Run() {
  if (!InitInstance()) {
    BeginExitWrites();
    ExitInstance();
    return m_nPrintExitCode >= 0 ? m_nPrintExitCode : 1;
  }
  // A signal taken inside start-up (under a message box) has ended it already.
  const int code = m_bTerminating ? 0 : exec();
  BeginExitWrites();
  // A quit that did not come through the main window's close (the session
  // manager's) still keeps the window's placement.
  if (m_pMainFrame && !m_bClosing) m_pMainFrame->SavePlacement();
  const int exitCode = ExitInstance();
  return code != 0 ? code : exitCode;
}

void CTheApp::ShutDownOnSignal(int signalNumber) {
  if (m_bTerminating) return;
  m_bTerminating = true;
  BeginExitWrites();
  WriteLog(("Shutting down on signal " + std::to_string(signalNumber) + ".").c_str());
  if (m_pMainFrame && !m_bClosing) m_pMainFrame->SavePlacement();
  m_bClosing = true;  // no hand-off is taken any more
  m_docManager->GetRecentFileList().WriteList();
  ResetOwnRunRequests();
  // Every event loop, a modal box's too, returns; a box opened after this
  // returns at once.
  QCoreApplication::exit(0);
}

bool CTheApp::CommitSessionData(bool allowsInteraction) {
  // Without leave to ask, the session ends as a signal would end the run.
  if (!allowsInteraction) return true;
  return m_docManager->SaveAllModified();
}

View* CTheApp::GetActiveView() const {
  auto* frame = m_pMainFrame ? dynamic_cast<ChildFrame*>(m_pMainFrame->ActiveChild()) : nullptr;
  return frame ? frame->GetActiveView() : nullptr;
}

void CTheApp::CompareWith() {
  const QString filter = QStringLiteral("Reports (*.srp *.irp *.prp *.drp *.cci *.ccp *.txt);;All files (*)");
  QString a = GetActiveDocument() ? GetActiveDocument()->GetPathName() : QString();
  if (a.isEmpty()) a = QFileDialog::getOpenFileName(MainWindow(), QStringLiteral("Compare"), QString(), filter);
  if (a.isEmpty()) return;
  const QString b = QFileDialog::getOpenFileName(
      MainWindow(), QStringLiteral("Compare %1 With").arg(QFileInfo(a).fileName()), QFileInfo(a).path(), filter);
  if (!b.isEmpty()) OpenCompareWindow(a, b);
}

QWidget* CTheApp::OpenCompareWindow(const QString& a, const QString& b) {
  auto* window = new CompareWindow(a, b, MainWindow());
  window->show();
  return window;
}

Document* CTheApp::GetActiveDocument() const {
  auto* frame = m_pMainFrame ? dynamic_cast<ChildFrame*>(m_pMainFrame->ActiveChild()) : nullptr;
  return frame ? frame->GetActiveDocument() : nullptr;
}

bool CTheApp::RunCommand(int id) {
  const bool ran = m_router->Run(id);
  if (m_pMainFrame) m_pMainFrame->UpdateCommandUI();
  return ran;
}

Document* CTheApp::OpenDocumentFile(const QString& path) { return m_docManager->OpenDocumentFile(path); }

QMdiArea* CTheApp::MdiArea() const { return m_pMainFrame ? m_pMainFrame->MdiArea() : nullptr; }

QWidget* CTheApp::MainWindow() const { return m_pMainFrame; }

void CTheApp::SetPaneText(int paneId, const QString& text) {
  if (m_pMainFrame) m_pMainFrame->SetPaneText(paneId, text);
}

void CTheApp::SetMessageText(const QString& text) {
  if (m_pMainFrame) m_pMainFrame->SetMessageText(text);
}

void CTheApp::UpdateCommandUI() {
  if (m_pMainFrame) m_pMainFrame->UpdateCommandUI();
}

}  // namespace tv
