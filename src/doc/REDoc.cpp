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
#include "docview/WaitCursor.h"
#include "doc/RichText.h"
#include "doc/SaveText.h"
#include "live/ReportWatcher.h"
#include "progress/ProgressTask.h"
#include "richedit/view/TextView.h"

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


}  // namespace

CREDoc::CREDoc() : ReportDocument(false) {
  OnCommand(cmd::kFileSaveAs, [this] { DoSaveAs(); });
  OnUpdate(cmd::kFileSaveAs, [this](CmdUI& ui) { ui.Enable(ReportView() != nullptr); });
}

CREDoc::~CREDoc() = default;

bool CREDoc::OnNewDocument() {
  if (!Document::OnNewDocument()) return false;
  m_nDocKind = 0;
  return true;
}

bool CREDoc::OnOpenDocument(const QString& path) {
  WaitCursor wait;
  if (!Document::OnOpenDocument(path)) return false;
  SetOpenedPath(path);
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
    GetDocPrefs()->SetMargins(defaults.margins);
    GetDocPrefs()->SetOrientation(defaults.orientation);
    if (host->LandscapeRequested()) GetDocPrefs()->SetOrientation(2);  // -L holds through the open
  }

  m_bCrLf = !m_bRichText && FirstLineEndsInCrLf(fd);
  TextView* view = ReportView();
  if (view) {
    // A failure later (no memory for the line index, or a background load)
    // closes the window it opened.
    QObject::disconnect(view, &TextView::loadFailed, this, nullptr);
    QObject::connect(view, &TextView::loadFailed, this, [this, path](quint32 loadError) {
      EndOpenProgress();
      ShowLoadFailure(path, loadError);
      OnCloseDocument();
    });
  }
  if (!LoadText(fd, path)) {
    wait.Restore();
    return false;
  }
  // A reload keeps what was chosen (View > Encoding).
  if (!reload && !m_bRichText) Text().chooseEncodingAtOpen(IsPlainTextByName(kind, EncodePath(path).toStdString()));
  if (view) {
    view->setReadOnly(GetDocPrefs()->IsReadOnly());
    view->viewport()->update();
  }
  Text().setModified(false);
  SetModifiedFlag(false);
  FileLoaded(identity);
  WatchOpenProgress();
  return true;
}

bool CREDoc::LoadText(int fd, const QString& path) {
  if (!m_bRichText) {
    // The report is read from its file as it is shown, so a report of any size
    // costs the same few tens of MB.
    Text().openFile(fd, EncodePath(path).toStdString());
    return true;
  }
  // Rich text is not the file's bytes: it streams in through the reader and is
  // held in memory with its formats.
  struct stat st {};
  StreamInOptions options;
  if (::fstat(fd, &st) == 0) options.sizeHint = st.st_size;
  // A big report shows its first page at once; the rest streams in behind it,
  // and the engine closes the file when it has read it (or the window closed).
  options.backgroundLoadFrom = kBackgroundLoadFrom;
  EditStream stream;
  const std::shared_ptr<RtfStreamIn> rich = StreamInRichText(Text(), fd, options, stream);
  if (stream.error != 0) {
    ShowLoadFailure(path, stream.error);
    return false;
  }
  WhenRichTextLoaded(*this, Text(), rich, [path](const QString& warning) {
    ShowMessage(QStringLiteral("%1\nis damaged rich text: what could be read is shown.\n\n%2")
                    .arg(DisplayPath(path), warning),
                QMessageBox::Warning);
  });
  return true;
}

bool CREDoc::LoadAgain() {
  m_openTask.reset();
  if (!LoadFile(GetReportPath(), true)) {
    FileLoaded(FileIdentity::Of(GetReportPath()));
    return false;
  }
  return true;
}

void CREDoc::EndOpenProgress() {
  m_openTask.reset();
  if (m_openTimer) m_openTimer->stop();
}

void CREDoc::WatchOpenProgress() {
  TextView* view = ReportView();
  EndOpenProgress();
  if (!view || !view->isIndexing()) return;
  // Loading, then indexing: each is half of the bar.
  const int64_t size = std::max<int64_t>(1, Text().isLoading() ? FileIdentity::Of(GetReportPath()).size : view->textLength());
  m_openTask = std::make_unique<ProgressTask>(QStringLiteral("Opening %1...").arg(DisplayPath(FileNameOf(GetReportPath()))),
                                              2 * size, ProgressTask::Kind::Background);
  // A cancelled open leaves nothing half-shown: the window goes.
  QObject::connect(m_openTask.get(), &ProgressTask::cancelled, this, [this] {
    Text().cancelLoad();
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
  TextView* view = ReportView();
  if (!m_openTask || !view || !view->isIndexing()) {
    m_openTask.reset();
    m_openTimer->stop();
    return;
  }
  const int64_t half = m_openTask->Total() / 2;
  const int64_t loaded = std::min<int64_t>(view->textLength(), half);
  const int64_t indexed = std::min<int64_t>(Text().indexedBytes(), half);
  m_openTask->Step(loaded + indexed);
}

bool CREDoc::WriteText(const QString& path) {
  {
    WaitCursor wait;
    Text().waitForLoad();
  }
  const int64_t total = Text().length();
  const QString shown = DisplayPath(AbsolutePath(path));
  SafeFileWriter writer(m_saveCalls);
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
  const SaveTextOptions options{m_bRichText, kSaveChunk};
  switch (WriteDocumentText(Text(), writer, options, [&](int64_t done) { return progress->Step(done); })) {
    case SaveTextResult::Written: return true;
    case SaveTextResult::Cancelled: return false;  // a cancelled save leaves no file behind
    case SaveTextResult::WriteFailed: return failed();
    case SaveTextResult::SourceChanged:
      progress.reset();
      ShowMessage(SourceChangedSaveMessage(shown, DisplayPath(DecodePath(QByteArray::fromStdString(Text().sourcePath()))),
                                           Text().checkSource()),
                  QMessageBox::Warning);
      return false;
  }
  return false;
}

QString CREDoc::MailProgram() { return tv::MailProgram(); }


}  // namespace tv
