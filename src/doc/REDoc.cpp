#include "doc/REDoc.h"

#include "core/DocKind.h"
#include "core/DocPrefs.h"
#include "core/ReportFile.h"
#include "core/SafeFileWriter.h"
#include "docview/AppHost.h"
#include "docview/CommandIds.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/Prompts.h"
#include "docview/SendMail.h"
#include "docview/View.h"
#include "docview/WaitCursor.h"
#include "doc/RichText.h"
#include "live/LiveReport.h"
#include "live/PagePosition.h"
#include "progress/ProgressTask.h"
#include "richedit/view/TextView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

namespace {

// Save As writes in pieces of this size.
constexpr int64_t kSaveChunk = int64_t(4) << 20;

// Whether the file's first line ends in CR LF (the report writer's convention).
bool FirstLineEndsInCrLf(int fd) {
  char buf[64 * 1024];
  const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  for (ssize_t i = 0; i < n; ++i)
    if (buf[i] == '\n') return i > 0 && buf[i - 1] == '\r';
  return false;
}

// The view shows a CR before an LF as a blank; a CR LF file gets its line ends
// back: every LF is written as CR LF, taking the place of the blank the load
// left before it.
QByteArray WithCrLfLineEnds(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size() + text.size() / 64 + 16);
  qsizetype from = 0;
  while (from < text.size()) {
    const qsizetype lf = text.indexOf('\n', from);
    if (lf < 0) {
      out.append(text.constData() + from, text.size() - from);
      break;
    }
    qsizetype end = lf;
    if (lf > from && (text[lf - 1] == ' ' || text[lf - 1] == '\r')) --end;
    out.append(text.constData() + from, end - from);
    out.append("\r\n", 2);
    from = lf + 1;
  }
  return out;
}

// The Save As dialog: refuses the report's own path while it is still open,
// before the dialog's own question about replacing an existing file.
class SaveAsDialog : public QFileDialog {
 public:
  SaveAsDialog(const CREDoc& doc, QWidget* parent) : QFileDialog(parent, QStringLiteral("Save As")), m_doc(doc) {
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
  const CREDoc& m_doc;
};

}  // namespace

CREDoc::CREDoc() : m_pDocPrefs(std::make_unique<CDocPrefs>()) {
  // Without an application (tests of the class alone) the record keeps what it
  // copied, and no one-run request applies.
  if (AppHost* host = AppHost::Instance()) {
    const DocumentDefaults defaults = host->GetDocumentDefaults();
    m_pDocPrefs->SetOrientation(defaults.orientation);
    // -L: landscape for the documents of its run, whatever the stored default.
    if (host->LandscapeRequested()) m_pDocPrefs->SetOrientation(2);
    m_pDocPrefs->SetReadOnly(defaults.openReadOnly ? 1 : 0);
    if (!m_pDocPrefs->IsReadOnly() && host->ReadOnlyRequested()) m_pDocPrefs->SetReadOnly(1);
  }

  OnCommand(cmd::kFileSaveAs, [this] { OnFileSaveAs(); });
  OnUpdate(cmd::kFileSaveAs, [this](CmdUI& ui) { ui.Enable(GetTextView() != nullptr); });
  OnCommand(cmd::kFileSendMail, [this] { OnFileSendMail(); });
  OnUpdate(cmd::kFileSendMail, [this](CmdUI& ui) { UpdateSendMail(ui, m_strPath); });
  OnCommand(cmd::kFilePrint, [this] { OnFilePrint(); });
  OnUpdate(cmd::kFilePrint, [this](CmdUI& ui) { ui.Enable(GetTextView() != nullptr); });
  OnCommand(cmd::kFilePrintPreview, [this] { OnFilePrintPreview(); });
  OnUpdate(cmd::kFilePrintPreview, [this](CmdUI& ui) { ui.Enable(GetTextView() != nullptr); });
  OnCommand(cmd::kFilePageSetup, [this] { OnFilePageSetup(); });
}

CREDoc::~CREDoc() = default;

TextView* CREDoc::GetTextView() const {
  View* view = GetFirstView();
  return view ? dynamic_cast<TextView*>(view->GetWidget()) : nullptr;
}

bool CREDoc::OnNewDocument() {
  if (!Document::OnNewDocument()) return false;
  m_nDocKind = 0;
  return true;
}

bool CREDoc::OnOpenDocument(const QString& path) {
  WaitCursor wait;
  if (!Document::OnOpenDocument(path)) return false;

  m_strPath = path;
  m_strReportPath = path;
  const QByteArray native = EncodePath(path);
  m_pDocPrefs->SetDocName(native.constData());
  if (!LoadFile(path, false)) return false;
  WatchFile();
  return true;
}

bool CREDoc::LoadFile(const QString& path, bool reload) {
  WaitCursor wait;
  // The first load takes the descriptor the open opened and the kind it read
  // from it; a reload opens the file anew. Never blocks: a FIFO put in the
  // file's place opens at once and fails the regular-file test. A reload that
  // fails is the watcher's to handle; a first open says why.
  OpenedReport opened = reload ? OpenReport(EncodePath(path).toStdString()) : TakeOpenedReport();
  if (!opened.ok()) {
    if (!reload) {
      wait.Restore();
      ShowOpenFailure(path, OpenFailureReason(opened.error()));
    }
    return false;
  }
  const FileIdentity identity = FileIdentity::OfOpenFile(opened.fd());
  const DocKind kind = opened.kind();
  const int fd = opened.release();
  m_nDocKind = kind == DOCKIND_TEXT ? 0 : 1;
  // Only a file that starts with "{\rtf" is read as rich text; the other kinds
  // no converter turns into text show their bytes.
  m_bRichText = kind == DOCKIND_RICHTEXT;

  // A reload keeps the document's own print settings.
  if (AppHost* host = AppHost::Instance(); host && !reload) {
    const DocumentDefaults defaults = host->GetDocumentDefaults();
    m_pDocPrefs->SetMargins(defaults.margins);
    m_pDocPrefs->SetOrientation(defaults.orientation);
    if (host->LandscapeRequested()) m_pDocPrefs->SetOrientation(2);  // -L holds through the open
  }

  m_bCrLf = !m_bRichText && FirstLineEndsInCrLf(fd);
  TextView* view = GetTextView();
  if (view) {
    if (!LoadIntoView(view, fd, path)) {
      wait.Restore();
      return false;
    }
  } else {
    ::close(fd);
  }

  if (view) {
    view->setReadOnly(m_pDocPrefs->IsReadOnly());
    view->setUpdatesEnabled(false);
    view->setModified(false);
    view->setUpdatesEnabled(true);
    view->viewport()->update();
  }
  SetModifiedFlag(false);
  if (m_live) m_live->Loaded(identity);
  WatchOpenProgress();
  return true;
}

bool CREDoc::LoadIntoView(TextView* view, int fd, const QString& path) {
  // A failure later (no memory for the line index, or a background load)
  // closes the window it opened.
  QObject::disconnect(view, &TextView::loadFailed, nullptr, nullptr);
  QObject::connect(view, &TextView::loadFailed, view, [this, path](quint32 error) {
    EndOpenProgress();
    ShowLoadFailure(path, error);
    OnCloseDocument();
  });
  QObject::disconnect(view, &TextView::sourceChanged, nullptr, nullptr);
  if (!m_bRichText) {
    // The report is read from its file as it is shown, so a report of any size
    // costs the same few tens of MB; the view watches the file for changes.
    view->openFile(fd, EncodePath(path).toStdString());
    QObject::connect(view, &TextView::sourceChanged, this, [this] { OnReportFileChanged(); });
    return true;
  }
  // Rich text is not the file's bytes: it streams in through the reader and is
  // held in memory with its formats.
  {
    struct stat st {};
    StreamInOptions options;
    if (::fstat(fd, &st) == 0) options.sizeHint = st.st_size;
    // A big report shows its first page at once; the rest streams in behind it,
    // and the engine closes the file when it has read it (or the window closed).
    options.backgroundLoadFrom = kBackgroundLoadFrom;
    EditStream stream;
    const std::shared_ptr<RtfStreamIn> rich = StreamInRichText(*view, fd, options, stream);
    if (stream.error != 0) {
      ShowLoadFailure(path, stream.error);
      return false;
    }
    WhenRichTextLoaded(*view, rich, [path](const QString& warning) {
      ShowMessage(QStringLiteral("%1\nis damaged rich text: what could be read is shown.\n\n%2")
                      .arg(DisplayPath(path), warning),
                  QMessageBox::Warning);
    });
  }
  return true;
}

void CREDoc::OnReportFileChanged() {
  TextView* view = GetTextView();
  if (!view || m_bAskingReload || IsClosing()) return;
  const SourceChange change = view->buffer().sourceChange();
  if (change == SourceChange::None) return;
  // A new name, size or time is the watcher's to act on (reload in place, or
  // ask when edited); a rewrite that kept all three is seen only here, by its
  // bytes, and asked about.
  if (m_live && FileIdentity::Of(m_strPath) != m_live->Watcher().Shown()) {
    m_live->CheckNow();
    return;
  }
  m_bAskingReload = true;
  const bool reload = AskReloadAfterChange(DisplayPath(m_strReportPath), change, view->isModified());
  m_bAskingReload = false;
  if (reload) ReloadFromDisk();
}

void CREDoc::WatchFile() {
  delete m_live;
  m_live = nullptr;
  if (m_strPath.isEmpty()) return;
  LiveReport::Hooks hooks;
  hooks.reload = [this] { return ReloadFromDisk(); };
  hooks.view = [this]() -> QAbstractScrollArea* { return GetTextView(); };
  m_live = new LiveReport(this, m_strPath, std::move(hooks));
}

void CREDoc::OnOpenAgain() {
  if (m_live) m_live->CheckNow();
}

bool CREDoc::ReloadFromDisk() {
  TextView* view = GetTextView();
  if (!view || m_strPath.isEmpty() || IsClosing()) return false;
  // The place shown, as page and line: the report may have grown or shrunk
  // on pages before it.
  const int64_t topLine = view->firstVisibleLine();
  const int64_t topPos = std::max<int64_t>(0, view->lineIndex(topLine));
  const PageLine place = PageLineAt(view->buffer(), topPos);
  // The caret keeps its line too, counted from the top line (it was on screen).
  m_restoreCaretLines = std::max<int64_t>(0, view->lineFromChar(-1) - topLine);
  m_openTask.reset();
  view->buffer().cancelLoad();
  if (!LoadFile(m_strPath, true)) {
    if (m_live) m_live->Loaded(FileIdentity::Of(m_strPath));
    return false;
  }
  m_restore = std::make_unique<PageLineFinder>(place);
  RestorePlace();
  if (m_restore) {
    // The place is further on than the first bytes: go there as the rest arrives.
    QObject::connect(view, &TextView::indexingProgressed, this, &CREDoc::RestorePlace, Qt::UniqueConnection);
    QObject::connect(view, &TextView::indexingFinished, this, &CREDoc::RestorePlace, Qt::UniqueConnection);
  }
  return true;
}

void CREDoc::RestorePlace() {
  TextView* view = GetTextView();
  if (!view || !m_restore) return;
  const Pos pos = m_restore->Find(view->buffer(), !view->buffer().isLoading());
  if (pos < 0) return;
  m_restore.reset();
  const int64_t caret = view->lineIndex(view->lineFromChar(pos) + m_restoreCaretLines);
  view->setSelection(caret >= 0 ? caret : pos, caret >= 0 ? caret : pos);
  view->scrollToTop(pos);
}

void CREDoc::EndOpenProgress() {
  m_openTask.reset();
  if (m_openTimer) m_openTimer->stop();
}

void CREDoc::WatchOpenProgress() {
  TextView* view = GetTextView();
  EndOpenProgress();
  if (!view || !view->isIndexing()) return;
  // Loading, then indexing: each is half of the bar.
  const int64_t size = std::max<int64_t>(1, view->buffer().isLoading() ? FileIdentity::Of(m_strPath).size : view->textLength());
  m_openTask = std::make_unique<ProgressTask>(QStringLiteral("Opening %1...").arg(DisplayPath(FileNameOf(m_strPath))),
                                              2 * size, ProgressTask::Kind::Background);
  // A cancelled open leaves nothing half-shown: the window goes.
  QObject::connect(m_openTask.get(), &ProgressTask::cancelled, this, [this] {
    if (TextView* v = GetTextView()) v->buffer().cancelLoad();
    QTimer::singleShot(0, this, [this] { OnCloseDocument(); });
  });
  if (!m_openTimer) {
    m_openTimer = new QTimer(this);
    m_openTimer->setInterval(100);
    QObject::connect(m_openTimer, &QTimer::timeout, this, &CREDoc::OnOpenProgressTick);
  }
  m_openTimer->start();
}

void CREDoc::OnOpenProgressTick() {
  TextView* view = GetTextView();
  if (!m_openTask || !view || !view->isIndexing()) {
    m_openTask.reset();
    m_openTimer->stop();
    return;
  }
  const int64_t half = m_openTask->Total() / 2;
  const int64_t loaded = std::min<int64_t>(view->textLength(), half);
  const int64_t indexed = std::min<int64_t>(view->buffer().indexedBytes(), half);
  m_openTask->Step(loaded + indexed);
}

void CREDoc::SetTitle(const QString& title) {
  Document::SetTitle(TitleWithPending(title));
}

bool CREDoc::AcceptSaveAsPath(const QString& path, QWidget* parent) const {
  // The report itself is never written, not even when chosen here.
  if (m_strReportPath.isEmpty() || SameFileKey(path) != SameFileKey(m_strReportPath)) return true;
  ShowMessage(QStringLiteral("%1\nis the report shown in this window. The report file is never changed; "
                             "please choose another file name.")
                  .arg(DisplayPath(path)),
              QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, parent);
  return false;
}

QString CREDoc::SuggestedSaveAsPath() const {
  if (m_strPath.isEmpty()) {
    QString name = GetTitle().isEmpty() ? QStringLiteral("Untitled") : GetTitle();
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
    return QDir::home().filePath(name);
  }
  // A copy saved before is the user's own file: offer it again.
  if (m_strPath != m_strReportPath) return m_strPath;
  const QFileInfo info(m_strPath);
  const QString name = info.suffix().isEmpty()
                           ? info.fileName() + QStringLiteral(" (edited)")
                           : info.completeBaseName() + QStringLiteral(" (edited).") + info.suffix();
  return info.dir().filePath(name);
}

bool CREDoc::SaveTextAs(const QString& path) {
  TextView* view = GetTextView();
  if (!view) return false;
  if (!AcceptSaveAsPath(path)) return false;
  {
    WaitCursor wait;
    view->buffer().waitForLoad();
  }
  const int64_t total = view->textLength();
  const QString shown = DisplayPath(AbsolutePath(path));
  SafeFileWriter writer;
  std::unique_ptr<ProgressPrompt> progress;
  const auto failed = [&] {
    progress.reset();  // the save is over before the user hears of it
    ShowMessage(QStringLiteral("Unable to save %1.\n\n%2\n\nThe text was not saved; the file is as it was.")
                    .arg(shown, QString::fromLocal8Bit(std::strerror(writer.Error()))),
                QMessageBox::Warning);
    return false;
  };
  if (!writer.Open(EncodePath(AbsolutePath(path)).toStdString())) return failed();

  AppHost* host = AppHost::Instance();
  progress =
      AppPrompts().SaveProgress(QStringLiteral("Saving %1...").arg(shown), total, host ? host->MainWindow() : nullptr);

  if (m_bRichText) {
    // What the user sees is what is written: the text with its fonts and effects.
    bool cancelled = false;
    const bool written = WriteRichText(view->buffer(), writer, kSaveChunk, [&](int64_t done) {
      cancelled = !progress->Step(done);
      return !cancelled;
    });
    if (cancelled) {
      writer.Abort();
      return false;
    }
    if (!written || !writer.Commit()) return failed();
    return true;
  }

  QByteArray carry;
  for (int64_t pos = 0; pos < total;) {
    const int64_t end = std::min(total, pos + kSaveChunk);
    QByteArray chunk = carry + view->textRange(pos, end);
    carry.clear();
    if (m_bCrLf) {
      // The blank that stands for a CR may end this piece while its LF
      // starts the next one: keep it for the next piece.
      if (end < total && (chunk.endsWith(' ') || chunk.endsWith('\r'))) {
        carry = chunk.right(1);
        chunk.chop(1);
      }
      chunk = WithCrLfLineEnds(chunk);
    }
    if (!writer.Write(chunk.constData(), static_cast<size_t>(chunk.size()))) return failed();
    pos = end;
    if (!progress->Step(pos)) {
      writer.Abort();  // a cancelled save leaves no file behind
      return false;
    }
  }
  if (!writer.Commit()) return failed();
  return true;
}

QString CREDoc::MailProgram() { return tv::MailProgram(); }

bool CREDoc::DoSaveAs() {
  if (!GetTextView()) return false;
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
  // report it came from stays as it is on disk).
  m_strPath = AbsolutePath(chosen.first());
  m_pDocPrefs->SetDocName(EncodePath(m_strPath).constData());
  SetPathName(m_strPath);
  SetModifiedFlag(false);
  WatchFile();
  return true;
}

void CREDoc::OnFileSaveAs() { DoSaveAs(); }

bool CREDoc::SaveModified() {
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

void CREDoc::OnFileSendMail() { SendFileByMail(m_strPath, GetTitle()); }

}  // namespace tv
