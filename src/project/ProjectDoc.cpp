#include "project/ProjectDoc.h"

#include "core/ContentsParser.h"
#include "core/DocPrefs.h"
#include "core/ProjectDocTable.h"
#include "core/ReportTitle.h"
#include "core/SplitMode.h"
#include "docview/AppHost.h"
#include "docview/CommandIds.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/SendMail.h"
#include "docview/View.h"
#include "docview/WaitCursor.h"
#include "project/ReportLoader.h"
#include "richedit/view/TextView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace tv {

namespace {

// What the document takes from the application's settings; the defaults when
// no application is running.
DocumentDefaults Defaults() {
  AppHost* host = AppHost::Instance();
  return host ? host->GetDocumentDefaults() : DocumentDefaults{};
}

}  // namespace

CProjectDoc::CProjectDoc() : m_pDocPrefs(std::make_unique<CDocPrefs>()) {
  AppHost* host = AppHost::Instance();
  if (host) m_pDocPrefs->SetOrientation(host->GetDocumentDefaults().orientation);
  // -L asks for landscape for the documents of one run.
  if (m_pDocPrefs->GetOrientation() == 0 && host && host->LandscapeRequested()) m_pDocPrefs->SetOrientation(2);
  m_pDocPrefs->SetReadOnly(1);
  RegisterCommands();
}

CProjectDoc::~CProjectDoc() {
  // The slot stays used; only the section stream must not find this table again.
  if (m_nSlot >= 0) ProjectDocs().Release(m_nSlot);
  m_pDocPrefs.reset();
  m_table.ClearEntries();
}

void CProjectDoc::RegisterCommands() {
  // Page Setup (57605) comes with printing; until then nobody handles it and
  // it stays greyed. Send is no printing command: a project report is mailed
  // as any report is.
  OnCommand(cmd::kFileSendMail, [this] { SendFileByMail(GetReportPath(), GetTitle()); });
  OnUpdate(cmd::kFileSendMail, [this](CmdUI& ui) { UpdateSendMail(ui, GetReportPath()); });
}

TextView* CProjectDoc::GetReportView() const {
  // The contents pane is the first view, the report view the second; look for
  // the text view rather than trust the position.
  for (View* v : GetViews())
    if (auto* text = dynamic_cast<TextView*>(v->GetWidget())) return text;
  return nullptr;
}

bool CProjectDoc::OnOpenDocument(const QString& path) {
  WaitCursor wait;
  const QByteArray native = EncodePath(path);
  const char* cpath = native.constData();
  // A FIFO would hold the parser in open() and a device would never end: such
  // paths are refused before anything opens them. A missing file goes on to
  // the parser and its own message.
  struct stat st {};
  if (::stat(cpath, &st) == 0 && !S_ISREG(st.st_mode)) {
    wait.Restore();
    CheckOpenable(path);
    return false;
  }

  m_table.kind = ProjectKindFromPath(cpath);
  m_nSlot = ProjectDocs().Register(&m_table);
  ReadReportTitle(m_table.info, cpath, m_table.kind);
  m_table.contractStructure = 0;
  m_table.info.sectionCount = 0;
  m_table.info.pathName = native.toStdString();
  m_pDocPrefs->SetDocName(cpath);

  const DocumentDefaults defaults = Defaults();
  const int32_t splitSize = defaults.splitSizeMb;
  m_table.splitMode = DecideSplitMode(cpath, static_cast<uint32_t>(splitSize));

  // Outside split mode the view gets the whole file: it is read on a worker
  // while the parser cuts the report here.
  ReportLoader loader;
  const bool loading = m_table.splitMode == 0 && loader.Start(native.toStdString());

  const ParseResult result = ParseContents(m_table, cpath);
  if (AppHost* host = AppHost::Instance(); host && !m_table.pieceFileNote.empty())
    host->WriteLog(m_table.pieceFileNote.c_str());
  if (result != kParseOk) {
    loader.Cancel();
    wait.Restore();
    ShowMessage(QStringLiteral("Unable to split %1  (Try renaming this file to a .txt file).")
                    .arg(DisplayPath(path)),
                QMessageBox::NoIcon, QMessageBox::Ok);
    return false;
  }

  ByteBlock block;
  if (m_table.splitMode == 0 && (!loading || !loader.Finish(block))) {
    wait.Restore();
    ShowLoadFailure(path, kStreamFail);
    return false;
  }

  if (AppHost::Instance()) m_pDocPrefs->SetMargins(defaults.margins);

  m_nCurrentSection = 0;
  if (TextView* view = GetReportView()) {
    view->setUpdatesEnabled(false);
    if (m_table.splitMode != 0) {
      EditStream stream;
      stream.cookie = SectionCookie(m_nSlot, 0);
      stream.error = 0;
      stream.callback = &StreamSection;
      view->streamIn(stream);
    } else {
      view->adoptBlock(std::move(block));
      // The line index is built behind the first screen; if its memory runs
      // out the window goes with a message.
      QObject::disconnect(view, &TextView::loadFailed, nullptr, nullptr);
      QObject::connect(view, &TextView::loadFailed, view, [this, path](quint32 error) {
        ShowLoadFailure(path, error);
        OnCloseDocument();
      });
    }
    view->setModified(false);
    view->setUpdatesEnabled(true);
    view->setReadOnly(m_pDocPrefs->IsReadOnly());
    view->viewport()->update();
  }
  Document::SetModifiedFlag(false);
  return true;
}

bool CProjectDoc::StreamSectionIntoView(int32_t index) {
  if (index < 0 || index >= m_table.entryCount() || m_nSlot < 0) return false;
  TextView* view = GetReportView();
  if (!view) return false;
  EditStream stream;
  stream.cookie = SectionCookie(m_nSlot, index);
  stream.error = 0;
  stream.callback = &StreamSection;
  view->streamIn(stream);
  view->lineScroll(-view->firstVisibleLine());
  SetCurrentSection(index);
  return true;
}

void CProjectDoc::SetTitle(const QString& title) {
  Document::SetTitle(TitleWithPending(title));
}

void CProjectDoc::SetModifiedFlag(bool /*modified*/) { Document::SetModifiedFlag(false); }

}  // namespace tv
