#include "project/ProjectDoc.h"

#include "core/ContentsParser.h"
#include "core/DocPrefs.h"
#include "core/ProjectDocTable.h"
#include "core/ReportFeed.h"
#include "core/ReportFile.h"
#include "core/ReportReader.h"
#include "core/ReportTitle.h"
#include "core/SplitMode.h"
#include "docview/AppHost.h"
#include "docview/CommandIds.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/SendMail.h"
#include "docview/View.h"
#include "docview/WaitCursor.h"
#include "live/LiveReport.h"
#include "live/PagePosition.h"
#include "progress/ProgressTask.h"
#include "richedit/view/TextView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

namespace {

// What the document takes from the application's settings; the defaults when
// no application is running.
DocumentDefaults Defaults() {
  AppHost* host = AppHost::Instance();
  return host ? host->GetDocumentDefaults() : DocumentDefaults{};
}

QString ChangedWhileReadMessage(const QString& path) {
  return QStringLiteral("Unable to open %1.\n\nThe report changed while it was being read (it was cut short, "
                        "grew or was replaced). Open it again once it is complete.")
      .arg(DisplayPath(path));
}

}  // namespace

CProjectDoc::CProjectDoc() : m_pDocPrefs(std::make_unique<CDocPrefs>()) {
  AppHost* host = AppHost::Instance();
  if (host) m_pDocPrefs->SetOrientation(host->GetDocumentDefaults().orientation);
  // -L asks for landscape for the documents of one run, whatever the stored default.
  if (host && host->LandscapeRequested()) m_pDocPrefs->SetOrientation(2);
  m_pDocPrefs->SetReadOnly(1);
  RegisterCommands();
}

CProjectDoc::~CProjectDoc() {
  StopParse();
  // The slot stays used; only the section stream must not find this table again.
  if (m_nSlot >= 0) ProjectDocs().Release(m_nSlot);
  m_pDocPrefs.reset();
  m_table.ClearEntries();
  if (m_sectionFd >= 0) ::close(m_sectionFd);
}

void CProjectDoc::RegisterCommands() {
  // Send is no printing command: a project report is mailed as any report is.
  OnCommand(cmd::kFileSendMail, [this] { SendFileByMail(GetReportPath(), GetTitle()); });
  OnUpdate(cmd::kFileSendMail, [this](CmdUI& ui) { UpdateSendMail(ui, GetReportPath()); });
  // The report view prints as in every report window (the contents pane, when
  // active, takes Print for its section first); in split mode the view's text
  // is the section shown.
  OnCommand(cmd::kFilePrint, [this] { OnFilePrint(); });
  OnUpdate(cmd::kFilePrint, [this](CmdUI& ui) { ui.Enable(GetReportView() != nullptr); });
  OnCommand(cmd::kFilePrintPreview, [this] { OnFilePrintPreview(); });
  OnUpdate(cmd::kFilePrintPreview, [this](CmdUI& ui) { ui.Enable(GetReportView() != nullptr); });
  OnCommand(cmd::kFilePageSetup, [this] { OnFilePageSetup(); });
}

TextView* CProjectDoc::GetReportView() const {
  // The contents pane is the first view, the report view the second; look for
  // the text view rather than trust the position.
  for (View* v : GetViews())
    if (auto* text = dynamic_cast<TextView*>(v->GetWidget())) return text;
  return nullptr;
}

// What the parse thread and the document share; the thread owns its table
// until the document takes it when the parse has ended.
struct CProjectDoc::ParseJob {
  SectionTableBuilder table;
  ParseResult result = kParseOk;
  std::shared_ptr<ReportFeed> feed;
};

namespace {

}  // namespace

bool CProjectDoc::OnOpenDocument(const QString& path) {
  WaitCursor wait;
  const QByteArray native = EncodePath(path);
  const char* cpath = native.constData();
  m_path = path;
  // The one open of the report: a FIFO, a device and every other file that
  // cannot be read are refused here with their reason; the title, the parser
  // and the view all read the descriptor it opened.
  if (!OpenReportOnce(path)) return false;

  m_table.kind = DocKindFromName(cpath);
  m_nSlot = ProjectDocs().Register(&m_table);
  if (!StartOpen(path)) return false;
  LiveReport::Hooks hooks;
  hooks.reload = [this] { return ReloadFromDisk(); };
  hooks.view = [this]() -> QAbstractScrollArea* { return GetReportView(); };
  hooks.busy = [this] { return IsOpening(); };
  m_live = new LiveReport(this, path, std::move(hooks));
  return true;
}

bool CProjectDoc::StartOpen(const QString& path) {
  WaitCursor wait;
  const QByteArray native = EncodePath(path);
  const char* cpath = native.constData();
  // The open's descriptor (a reload opens the file anew). A file that cannot
  // be opened, or a name without ".prp" or ".ccp", fails at once: no window.
  OpenedReport opened = m_reloading ? OpenReport(native.toStdString()) : TakeOpenedReport();
  if (!opened.ok()) {
    wait.Restore();
    ShowOpenFailure(path, OpenFailureReason(opened.error()));
    return false;
  }
  m_opened = FileIdentity::OfOpenFile(opened.fd());
  // Split mode's sections are ranges of this open file, read when shown.
  if (m_sectionFd >= 0) ::close(m_sectionFd);
  m_sectionFd = ::fcntl(opened.fd(), F_DUPFD_CLOEXEC, 0);
  const struct stat status = opened.status();
  m_feed = ReportFeed::Adopt(opened.release(), status, native.toStdString());
  {
    ReportReader title;
    if (title.Open(m_feed, false)) ReadReportTitle(m_table.info, title, m_table.kind);
  }
  m_table.contractStructure = 0;
  m_table.info.sectionCount = 0;
  m_table.info.pathName = native.toStdString();
  m_pDocPrefs->SetDocName(cpath);

  const DocumentDefaults defaults = Defaults();
  const int32_t splitSize = defaults.splitSizeMb;
  if (ReportBaseName(cpath).empty()) {
    m_feed.reset();
    wait.Restore();
    ShowMessage(QStringLiteral("Unable to split %1  (Try renaming this file to a .txt file).")
                    .arg(DisplayPath(path)),
                QMessageBox::NoIcon, QMessageBox::Ok);
    return false;
  }
  m_table.splitMode = DecideSplitMode(m_feed->Size(), static_cast<uint32_t>(splitSize));
  // A reload keeps the document's own print settings.
  if (AppHost::Instance() && !m_reloading) m_pDocPrefs->SetMargins(defaults.margins);

  m_nCurrentSection = 0;
  TextView* view = GetReportView();
  // Outside split mode the view reads the file and the parser takes the
  // blocks its index pass reads; in split mode the parser is the file's one
  // reader and the view reads the section shown.
  const bool streamed = view != nullptr && m_table.splitMode == 0;
  if (streamed) m_feed->AttachStream();
  StartParse(native.toStdString(), streamed);

  if (view) {
    view->setUpdatesEnabled(false);
    if (streamed) {
      // The text is read from the file as it is shown (any size in bounded
      // memory), through a descriptor of its own on the one open file.
      FileOpenOptions options;
      std::shared_ptr<ReportFeed> feed = m_feed;
      options.tap = [feed](int64_t pos, const char* raw, int64_t n) { feed->Take(pos, raw, n); };
      if (!view->openFile(m_feed->Duplicate(), native.toStdString(), options)) {
        StopParse();
        view->setUpdatesEnabled(true);
        wait.Restore();
        ShowLoadFailure(path, kStreamFail);
        return false;
      }
    } else {
      view->setText({});
    }
    // A load that fails later (read error, no memory for the text or its
    // line index) closes the window it opened, with one message.
    QObject::disconnect(view, &TextView::loadFailed, nullptr, nullptr);
    QObject::connect(view, &TextView::loadFailed, this, [this](quint32 error) {
      if (m_failed) return;
      StopParse();
      m_failed = true;
      EndOpenProgress();
      ShowLoadFailure(m_path, error);
      OnCloseDocument();
    });
    QObject::disconnect(view, &TextView::sourceChanged, nullptr, nullptr);
    QObject::connect(view, &TextView::sourceChanged, this, [this] { OnReportFileChanged(); });
    view->setModified(false);
    view->setUpdatesEnabled(true);
    view->setReadOnly(m_pDocPrefs->IsReadOnly());
    view->viewport()->update();
  }
  Document::SetModifiedFlag(false);

  // Progress of load and parse in the status bar, and the end of the open.
  if (!m_progress) {
    m_progress = new QTimer(this);
    m_progress->setInterval(100);
    QObject::connect(m_progress, &QTimer::timeout, this, [this] { OnProgressTick(); });
  }
  m_progress->start();
  m_openTask = std::make_unique<ProgressTask>(QStringLiteral("Opening %1...").arg(DisplayPath(FileNameOf(path))), 100,
                                              ProgressTask::Kind::Background);
  // A cancelled open leaves nothing half-shown: the parse stops and the window goes.
  QObject::connect(m_openTask.get(), &ProgressTask::cancelled, this, [this] {
    QTimer::singleShot(0, this, [this] {
      if (m_failed) return;
      m_failed = true;
      StopParse();
      if (TextView* shown = GetReportView()) shown->buffer().cancelLoad();
      OnCloseDocument();
    });
  });
  return true;
}

void CProjectDoc::OnOpenAgain() {
  if (m_live) m_live->CheckNow();
}

bool CProjectDoc::ReloadFromDisk() {
  TextView* view = GetReportView();
  if (!view || m_failed || IsOpening() || IsClosing() || m_path.isEmpty()) return false;
  // The place shown: the section (split mode) by its titles, and the top
  // line as page and line of the text shown.
  const int64_t topPos = std::max<int64_t>(0, view->lineIndex(view->firstVisibleLine()));
  const PageLine place = PageLineAt(view->buffer(), topPos);
  m_reloadSection = IsSplitMode() ? SectionTitlePath(m_nCurrentSection) : QStringList();
  m_restore = std::make_unique<PageLineFinder>(place);
  m_reloading = true;
  view->buffer().cancelLoad();
  m_feed.reset();
  m_shownTitleEnd = -1;
  if (!StartOpen(m_path)) {
    m_reloading = false;
    m_restore.reset();
    return false;
  }
  if (!IsSplitMode()) {
    QObject::connect(view, &TextView::indexingProgressed, this, &CProjectDoc::RestorePlace, Qt::UniqueConnection);
    RestorePlace();
  }
  return true;
}

void CProjectDoc::RestorePlace() {
  TextView* view = GetReportView();
  if (!view || !m_restore) return;
  // In split mode the place is within the section, shown once the parse has ended.
  if (IsSplitMode() && IsParsing()) return;
  const Pos pos = m_restore->Find(view->buffer(), !view->buffer().isLoading());
  if (pos < 0) return;
  m_restore.reset();
  view->setSelection(pos, pos);
  view->scrollToTop(pos);
}

QStringList CProjectDoc::SectionTitlePath(int32_t index) const {
  const SectionEntry* entry = m_table.entry(index);
  if (!entry) return {};
  QStringList path{QString::fromLatin1(m_table.EntryTitle(index))};
  if (entry->level != 0) {
    for (int32_t i = index - 1; i >= 0; --i) {
      const SectionEntry* above = m_table.entry(i);
      if (above && above->level == 0) {
        path.prepend(QString::fromLatin1(m_table.EntryTitle(i)));
        break;
      }
    }
  }
  return path;
}

int32_t CProjectDoc::FindSectionByTitlePath(const QStringList& path) const {
  if (path.isEmpty()) return -1;
  for (int32_t i = 0; i < m_table.entryCount(); ++i)
    if (SectionTitlePath(i) == path) return i;
  return -1;
}

void CProjectDoc::StartParse(const std::string& path, bool streamed) {
  m_job = std::make_shared<ParseJob>();
  m_job->table.info = m_table.info;
  m_job->table.kind = m_table.kind;
  m_job->table.splitMode = m_table.splitMode;
  m_job->feed = m_feed;
  std::shared_ptr<ParseJob> job = m_job;
  const bool early = !streamed && m_table.splitMode != 0;
  m_parser = std::thread([this, job, path, early] {
    ParseHooks hooks;
    hooks.feed = job->feed;
    if (early) {
      // The title page is on screen long before a big report is parsed.
      hooks.titlePageCut = [this](int64_t nextStart) {
        if (nextStart <= 0) return;
        QMetaObject::invokeMethod(this, [this, nextStart] { OnTitlePageCut(nextStart); }, Qt::QueuedConnection);
      };
    }
    job->result = ParseContents(job->table, path.c_str(), hooks);
    // The contents pane takes every title when the table arrives.
    if (job->result == kParseOk) job->table.set_titledCount(job->table.entryCount());
    QMetaObject::invokeMethod(this, [this] { OnParseEnded(); }, Qt::QueuedConnection);
  });
}

void CProjectDoc::StopParse() {
  if (m_feed) m_feed->Cancel();
  if (m_parser.joinable()) m_parser.join();
}

void CProjectDoc::OnReadFailed(uint32_t error) {
  if (m_failed) return;
  StopParse();
  m_failed = true;
  EndOpenProgress();
  ShowLoadFailure(m_path, error);
  OnCloseDocument();
}

void CProjectDoc::OnReportFileChanged() {
  // While the report opens, the open's own check reports a change (and the
  // window goes); a change seen then is told once the open has succeeded.
  if (m_failed || IsOpening() || IsClosing()) return;
  TextView* view = GetReportView();
  const SourceChange change = view ? view->buffer().sourceChange() : SourceChange::None;
  if (change == SourceChange::None) return;
  // As for a report: the watcher acts on a new name, size or time; a rewrite
  // that kept all three is seen only by its bytes, and asked about.
  if (m_live && FileIdentity::Of(m_path) != m_live->Watcher().Shown()) {
    m_live->CheckNow();
    return;
  }
  if (m_bAskingReload) return;
  m_bAskingReload = true;
  const bool reload = AskReloadAfterChange(DisplayPath(m_path), change, IsModified());
  m_bAskingReload = false;
  if (reload) ReloadFromDisk();
}

bool CProjectDoc::IsOpening() const {
  // The progress timer runs until the open's last check (the file unchanged).
  return IsParsing() || (m_progress != nullptr && m_progress->isActive());
}

void CProjectDoc::OnCloseDocument() {
  // The parser reads through the view's load: both stop before the window goes.
  StopParse();
  EndOpenProgress();
  Document::OnCloseDocument();
}

void CProjectDoc::EndOpenProgress() {
  if (m_progress) m_progress->stop();
  m_openTask.reset();
  if (AppHost* host = AppHost::Instance(); host && !m_path.isEmpty()) host->SetMessageText(QString());
}

void CProjectDoc::Fail(const QString& message) {
  if (m_failed) return;
  m_failed = true;
  EndOpenProgress();
  ShowMessage(message, QMessageBox::NoIcon, QMessageBox::Ok);
  OnCloseDocument();
}

void CProjectDoc::OnTitlePageCut(int64_t end) {
  if (m_failed || !IsParsing()) return;
  TextView* view = GetReportView();
  if (!view || view->textLength() != 0) return;
  if (ShowFileRange(0, end)) m_shownTitleEnd = end;
}

void CProjectDoc::OnParseEnded() {
  if (!m_parser.joinable()) return;
  m_parser.join();
  std::shared_ptr<ParseJob> job = std::move(m_job);
  if (m_failed) return;
  if (AppHost* host = AppHost::Instance(); host && !job->table.pieceFileNote.empty())
    host->WriteLog(job->table.pieceFileNote.c_str());
  if (job->result != kParseOk) {
    TextView* shown = GetReportView();
    if (shown) shown->buffer().cancelLoad();
    // The load's own failure (no memory for the line index, a read error)
    // ends the read the parser shares, and fails the parse with it: it is
    // the load's failure that the user hears of.
    if (shown && shown->buffer().loadError() != 0) {
      OnReadFailed(shown->buffer().loadError());
      return;
    }
    if (m_feed && m_feed->ReadErrno() != 0) {
      OnReadFailed(kStreamFail);
      return;
    }
    // A report cut short under the parser fails its parse; the user is told
    // what really happened, not that the report cannot be split.
    if (m_feed && m_feed->Changed()) {
      if (m_reloading && m_live) {
        // Written again while it was read: read it once more when it settles.
        m_reloading = false;
        m_progress->stop();
        m_openTask.reset();
        m_live->Loaded(FileIdentity{});
        return;
      }
      Fail(ChangedWhileReadMessage(m_path));
      return;
    }
    // A parse that could not open the report, or had no memory for it, failed
    // for that reason and not for the report's contents.
    if (job->result == kParseNoFile && job->table.openError.Failed()) {
      Fail(OpenFailureMessage(m_path, OpenFailureReason(job->table.openError)));
      return;
    }
    if (job->result == kParseOutOfMemory) {
      Fail(QStringLiteral("Unable to open %1.\n\n%2").arg(DisplayPath(m_path), QString::fromUtf8(StreamErrorText(kStreamOutOfMemory))));
      return;
    }
    Fail(QStringLiteral("Unable to split %1  (Try renaming this file to a .txt file).").arg(DisplayPath(m_path)));
    return;
  }
  m_table.Swap(job->table);
  if (m_table.splitMode != 0) {
    const SectionEntry* first = m_table.entry(0);
    const bool same = first && first->shown && first->shownBegin == 0 && first->textLength == m_shownTitleEnd;
    if (!same) ShowSection(0);
    m_shownTitleEnd = -1;
  }
  if (m_reloading && m_table.splitMode != 0) {
    const int32_t k = FindSectionByTitlePath(m_reloadSection);
    if (k > 0) ShowSection(k);
    // A section of the old report that is gone: the place is kept in the title page.
    if (k < 0) m_restore.reset();
  }
  emit contentsReady();
  RestorePlace();
  OnProgressTick();
}

void CProjectDoc::OnProgressTick() {
  AppHost* host = AppHost::Instance();
  TextView* view = GetReportView();
  // Outside split mode the open has loaded the report once the view's index
  // pass (the one read the parser shares) has read it all.
  const bool indexing = view && m_table.splitMode == 0 && !view->buffer().isIndexComplete();
  const bool loading = (view && view->buffer().isLoading()) || indexing;
  if (IsParsing() || loading) {
    const int64_t size = std::max<int64_t>(m_feed ? m_feed->Size() : 0, 1);
    const int64_t loaded = view && m_table.splitMode == 0 ? view->buffer().indexedBytes() : 0;
    const int64_t parsed = m_feed ? m_feed->ParsedUpTo() : 0;
    QString text = QStringLiteral("Opening %1:").arg(DisplayPath(FileNameOf(m_path)));
    if (m_table.splitMode == 0) text += QStringLiteral(" %1% loaded,").arg(std::min<int64_t>(100, loaded * 100 / size));
    text += IsParsing() ? QStringLiteral(" %1% parsed").arg(std::min<int64_t>(99, parsed * 100 / size))
                        : QStringLiteral(" contents ready");
    if (host) host->SetMessageText(text);
    if (m_openTask) {
      const int64_t parsedPct = std::min<int64_t>(99, parsed * 100 / size);
      m_openTask->Step(m_table.splitMode == 0 ? (std::min<int64_t>(100, loaded * 100 / size) + parsedPct) / 2
                                              : parsedPct);
    }
    return;
  }
  // Both have ended: the text shown must be the file as it was opened.
  m_progress->stop();
  m_openTask.reset();
  if (host) host->SetMessageText(QString());
  if (m_failed) return;
  // A read that failed behind a parse that had ended: the report shown is not whole.
  if (m_feed && m_feed->ReadErrno() != 0) {
    OnReadFailed(kStreamFail);
    return;
  }
  if (m_feed && m_feed->Changed()) {
    if (m_reloading && m_live) {
      // Written again while it was read: read it once more when it settles.
      m_reloading = false;
      m_live->Loaded(FileIdentity{});
      return;
    }
    Fail(ChangedWhileReadMessage(m_path));
    return;
  }
  m_feed.reset();
  m_reloading = false;
  if (m_live) m_live->Loaded(m_opened);
  if (view && view->buffer().sourceChange() != SourceChange::None) OnReportFileChanged();
}

bool CProjectDoc::ShowFileRange(int64_t begin, int64_t end) {
  TextView* view = GetReportView();
  if (!view) return false;
  // A range of the one open file, read by the engine on demand as any report
  // is: no copy, whatever the section's size; the first screen is read at once.
  FileOpenOptions options;
  options.begin = begin;
  options.end = end;
  const int fd = m_sectionFd >= 0 ? ::fcntl(m_sectionFd, F_DUPFD_CLOEXEC, 0) : -1;
  if (fd < 0 || !view->openFile(fd, EncodePath(m_path).toStdString(), options)) {
    view->setText({});
    return false;
  }
  return true;
}

bool CProjectDoc::OpenSectionBytes(int32_t index, TextView& into) const {
  const SectionEntry* entry = m_table.entry(index);
  const int fd = m_sectionFd >= 0 && entry ? ::fcntl(m_sectionFd, F_DUPFD_CLOEXEC, 0) : -1;
  if (fd < 0) return false;
  FileOpenOptions options;
  options.begin = entry->start;
  options.end = std::max(entry->start, entry->end);
  return into.openFile(fd, EncodePath(m_path).toStdString(), options);
}

void CProjectDoc::ShowSection(int32_t index) {
  TextView* view = GetReportView();
  const SectionEntry* entry = m_table.entry(index);
  if (!view) return;
  if (entry && entry->shown) ShowFileRange(entry->shownBegin, entry->shownBegin + entry->textLength);
  else view->setText({});
  view->setModified(false);
  view->setReadOnly(m_pDocPrefs->IsReadOnly());
  view->lineScroll(-view->firstVisibleLine());
  m_nCurrentSection = index;
}

bool CProjectDoc::StreamSectionIntoView(int32_t index) {
  if (index < 0 || index >= m_table.entryCount() || m_nSlot < 0) return false;
  if (!GetReportView()) return false;
  ShowSection(index);
  return true;
}

void CProjectDoc::SetTitle(const QString& title) {
  Document::SetTitle(TitleWithPending(title));
}

void CProjectDoc::SetModifiedFlag(bool /*modified*/) { Document::SetModifiedFlag(false); }

}  // namespace tv
