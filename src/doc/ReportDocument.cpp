#include "doc/ReportDocument.h"

#include "core/DocPrefs.h"
#include "docview/AppHost.h"
#include "docview/CommandIds.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/Prompts.h"
#include "docview/SendMail.h"
#include "docview/View.h"
#include "live/LiveReport.h"
#include "live/PagePosition.h"
#include "print/PageSetup.h"
#include "print/PrintPreview.h"
#include "print/PrintREDoc.h"
#include "richedit/view/TextView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace tv {

namespace {

// The Save As dialog: refuses the report's own path while it is still open,
// before the dialog's own question about replacing an existing file.
class SaveAsDialog : public QFileDialog {
 public:
  SaveAsDialog(const ReportDocument& doc, QWidget* parent)
      : QFileDialog(parent, QStringLiteral("Save As")), m_doc(doc) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontUseNativeDialog);  // accept() below must see the choice
    setNameFilter(QStringLiteral("All Files (*)"));
    const QFileInfo suggested(doc.SuggestedSaveAsPath());
    setDirectory(suggested.absolutePath());
    selectFile(suggested.fileName());
  }

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.first()).isDir() && !m_doc.AcceptSaveAsPath(files.first(), this))
      return;
    QFileDialog::accept();
  }

 private:
  const ReportDocument& m_doc;
};

}  // namespace

ReportDocument::ReportDocument(bool readOnly)
    : m_text(std::make_shared<TextBuffer>()), m_pDocPrefs(std::make_unique<CDocPrefs>()) {
  m_text->setDefaultFormat(TextView::initialFormat());
  // Without an application (tests of a class alone) the record keeps what it
  // copied, and no one-run request applies.
  if (AppHost* host = AppHost::Instance()) {
    const DocumentDefaults defaults = host->GetDocumentDefaults();
    m_pDocPrefs->SetOrientation(defaults.orientation);
    // -L: landscape for the documents of its run, whatever the stored default.
    if (host->LandscapeRequested()) m_pDocPrefs->SetOrientation(2);
    if (!readOnly) {
      m_pDocPrefs->SetReadOnly(defaults.openReadOnly ? 1 : 0);
      if (!m_pDocPrefs->IsReadOnly() && host->ReadOnlyRequested()) m_pDocPrefs->SetReadOnly(1);
    }
  }
  if (readOnly) m_pDocPrefs->SetReadOnly(1);

  // Send is no printing command: every report is mailed the same way.
  OnCommand(cmd::kFileSendMail, [this] { SendFileByMail(m_path, GetTitle()); });
  OnUpdate(cmd::kFileSendMail, [this](CmdUI& ui) { UpdateSendMail(ui, m_path); });
  // The report view prints in every report window (a project's contents pane,
  // when active, takes Print for its section first).
  OnCommand(cmd::kFilePrint, [this] { OnFilePrint(); });
  OnUpdate(cmd::kFilePrint, [this](CmdUI& ui) { ui.Enable(ReportView() != nullptr); });
  OnCommand(cmd::kFilePrintPreview, [this] { OnFilePrintPreview(); });
  OnUpdate(cmd::kFilePrintPreview, [this](CmdUI& ui) { ui.Enable(ReportView() != nullptr); });
  OnCommand(cmd::kFilePageSetup, [this] { OnFilePageSetup(); });
}

ReportDocument::~ReportDocument() = default;

TextView* ReportDocument::ReportView() const {
  // A project window's first view is its contents pane: look for the text
  // view rather than trust the position.
  for (View* v : GetViews())
    if (auto* text = dynamic_cast<TextView*>(v->GetWidget())) return text;
  return nullptr;
}

void ReportDocument::OnViewAdded(View* view) {
  auto* text = dynamic_cast<TextView*>(view->GetWidget());
  if (!text) return;
  text->setBuffer(m_text);
}

void ReportDocument::SetTitle(const QString& title) {
  AppHost* host = AppHost::Instance();
  const QString pending = host ? host->TakePendingTitle() : QString();
  Document::SetTitle(pending.isEmpty() ? title : pending);
}

void ReportDocument::SetOpenedPath(const QString& path) {
  m_path = path;
  m_reportPath = path;
  m_pDocPrefs->SetDocName(EncodePath(path).constData());
}

void ReportDocument::WatchFile() {
  delete m_live;
  m_live = nullptr;
  if (m_path.isEmpty()) return;
  LiveReport::Hooks hooks;
  hooks.reload = [this] { return ReloadFromDisk(); };
  hooks.view = [this]() -> QAbstractScrollArea* { return ReportView(); };
  hooks.busy = [this] { return IsOpening() || m_saving || IsClosing(); };
  hooks.textChange = [this] { return m_text->sourceChange(); };
  m_live = new LiveReport(this, m_path, std::move(hooks));
}

void ReportDocument::FileLoaded(const FileIdentity& identity) {
  if (m_live) m_live->Loaded(identity);
}

void ReportDocument::OnOpenAgain() {
  if (m_live) m_live->CheckNow();
}

bool ReportDocument::ReloadFromDisk() {
  TextView* view = ReportView();
  if (!view || m_path.isEmpty() || IsClosing() || IsOpening() || m_saving) return false;
  // The place shown, as page and line: the report may have grown or shrunk on
  // pages before it (a project's section is the project's to find again).
  m_place.Keep(*view);
  m_text->cancelLoad();
  if (!LoadAgain()) {
    m_place.Drop();  // the text shown stays, and so does its place
    return false;
  }
  m_place.RestoreWhenReady(view, [this] { return PlaceReady(); });
  return true;
}

void ReportDocument::RestorePlace() { m_place.Retry(); }

void ReportDocument::ForgetPlace() { m_place.Drop(); }

// ---- Save As ------------------------------------------------------------------------------

bool ReportDocument::WriteText(const QString& /*path*/) { return false; }

bool ReportDocument::SaveTextAs(const QString& path) {
  if (!ReportView() || !AcceptSaveAsPath(path)) return false;
  m_saving = true;
  const bool written = WriteText(path);
  m_saving = false;
  return written;
}

bool ReportDocument::AcceptSaveAsPath(const QString& path, QWidget* parent) const {
  // The report itself is never written, not even when chosen here.
  if (m_reportPath.isEmpty() || SameFileKey(path) != SameFileKey(m_reportPath)) return true;
  ShowMessage(QStringLiteral("%1\nis the report shown in this window. The report file is never changed; "
                             "please choose another file name.")
                  .arg(DisplayPath(path)),
              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, parent);
  return false;
}

QString ReportDocument::SuggestedSaveAsPath() const {
  if (m_path.isEmpty()) {
    QString name = GetTitle().isEmpty() ? QStringLiteral("Untitled") : GetTitle();
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
    return QDir::home().filePath(name);
  }
  // A copy saved before is the user's own file: offer it again.
  if (m_path != m_reportPath) return m_path;
  const QFileInfo info(m_path);
  const QString name = info.suffix().isEmpty()
                           ? info.fileName() + QStringLiteral(" (edited)")
                           : info.completeBaseName() + QStringLiteral(" (edited).") + info.suffix();
  return info.dir().filePath(name);
}

bool ReportDocument::DoSaveAs() {
  if (!ReportView()) return false;
  AppHost* host = AppHost::Instance();
  SaveAsDialog dialog(*this, host ? host->MainWindow() : nullptr);
  const int result = AppPrompts().ChooseSaveAsPath(dialog);
  // When the replace question and the dialog close together, the window
  // manager can leave no window active and the keyboard dead until a click.
  if (host && host->MainWindow()) host->MainWindow()->activateWindow();
  if (result != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || !SaveTextAs(chosen.first())) return false;
  // The edits are safe in the chosen file: the window now stands for it (the
  // report it came from stays as it is on disk), and so do its watcher and,
  // when it is read from its file, the text.
  m_path = AbsolutePath(chosen.first());
  m_pDocPrefs->SetDocName(EncodePath(m_path).constData());
  SetPathName(m_path);
  m_text->setModified(false);  // the state saved is the one undo comes back to
  SetModifiedFlag(false);
  WatchFile();
  if (m_text->isFileBacked()) ReloadFromDisk();
  return true;
}

bool ReportDocument::SaveModified() {
  if (!IsModified()) return true;
  MessageRequest request;
  request.text = QStringLiteral("%1 has been changed.\n\nSave the text in a file of your choice, or discard the changes?")
                     .arg(GetTitle().isEmpty() ? QStringLiteral("Untitled") : GetTitle());
  request.caption = QString::fromLatin1(kAppCaption);
  request.icon = QMessageBox::Warning;
  request.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
  request.defaultButton = QMessageBox::Cancel;
  request.buttonTexts = {{QMessageBox::Save, QStringLiteral("Save &As...")},
                         {QMessageBox::Discard, QStringLiteral("&Discard")},
                         {QMessageBox::Cancel, QStringLiteral("&Cancel")}};
  switch (ShowMessage(request)) {
    case QMessageBox::Save: return DoSaveAs();
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

// ---- printing -----------------------------------------------------------------------------

void ReportDocument::OnFilePrint() {
  TextView* view = ReportView();
  if (!view) return;
  PrintREDoc(view, *view, *GetDocPrefs(), [](const char* line) {
    if (AppHost* host = AppHost::Instance()) host->WriteLog(line);
  });
}

void ReportDocument::OnFilePrintPreview() {
  TextView* view = ReportView();
  if (!view) return;
  AppHost* host = AppHost::Instance();
  ShowPrintPreview(*view, *GetDocPrefs(), [this] { OnFilePrint(); }, host ? host->MainWindow() : nullptr);
}

void ReportDocument::OnFilePageSetup() {
  AppHost* host = AppHost::Instance();
  const Rect appMargins = host ? host->GetDocumentDefaults().margins : Rect{};
  TextView* view = ReportView();
  DoPageSetup(host ? host->MainWindow() : view, *GetDocPrefs(), appMargins, view);
}

}  // namespace tv
