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
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/View.h"
#include "docview/WaitCursor.h"
#include "live/LiveReport.h"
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

CProjectDoc::CProjectDoc() : ReportDocument(true) {}

CProjectDoc::~CProjectDoc() {
  StopParse();
  // The slot stays used; only the section stream must not find this table again.
  if (m_nSlot >= 0) ProjectDocs().Release(m_nSlot);
  m_table.ClearEntries();
  if (m_sectionFd >= 0) ::close(m_sectionFd);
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
  SetOpenedPath(path);
  // The one open of the report: a FIFO, a device and every other file that
  // cannot be read are refused here with their reason; the title, the parser
  // and the view all read the descriptor it opened.
  if (!OpenReportOnce(path)) return false;

  m_table.kind = DocKindFromName(cpath);
  m_nSlot = ProjectDocs().Register(&m_table);
  if (!StartOpen(path)) return false;
  WatchFile();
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
  if (AppHost::Instance() && !m_reloading) GetDocPrefs()->SetMargins(defaults.margins);

  m_nCurrentSection = 0;
  TextView* view = ReportView();
  // Outside split mode the text reads the file and the parser takes the
  // blocks its index pass reads; in split mode the parser is the file's one
  // reader and the text is the section shown.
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
      if (!Text().openFile(m_feed->Duplicate(), native.toStdString(), options)) {
        StopParse();
        view->setUpdatesEnabled(true);
        wait.Restore();
        ShowLoadFailure(path, kStreamFail);
        return false;
      }
    } else {
      Text().setText({});
    }
    // A load that fails later (read error, no memory for the text or its
    // line index) closes the window it opened, with one message.
    QObject::disconnect(view, &TextView::loadFailed, nullptr, nullptr);
    QObject::connect(view, &TextView::loadFailed, this, [this](quint32 error) {
      if (m_failed) return;
      StopParse();
      m_failed = true;
      EndOpenProgress();
      ShowLoadFailure(GetReportPath(), error);
      OnCloseDocument();
    });
    view->setModified(false);
    view->setUpdatesEnabled(true);
    view->setReadOnly(GetDocPrefs()->IsReadOnly());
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
      Text().cancelLoad();
      OnCloseDocument();
    });
  });
  return true;
}

bool CProjectDoc::LoadAgain() {
  if (m_failed || IsOpening()) return false;
  // The section shown (split mode) is found again by its titles.
  m_reloadSection = IsSplitMode() ? SectionTitlePath(m_nCurrentSection) : QStringList();
  m_reloading = true;
  m_feed.reset();
  m_shownTitleEnd = -1;
  if (!StartOpen(GetReportPath())) {
    m_reloading = false;
    return false;
  }
  return true;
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
  ShowLoadFailure(GetReportPath(), error);
  OnCloseDocument();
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
  if (AppHost* host = AppHost::Instance(); host && !GetReportPath().isEmpty()) host->SetMessageText(QString());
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
  TextView* view = ReportView();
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
    Text().cancelLoad();
    // The load's own failure (no memory for the line index, a read error)
    // ends the read the parser shares, and fails the parse with it: it is
    // the load's failure that the user hears of.
    if (Text().loadError() != 0) {
      OnReadFailed(Text().loadError());
      return;
    }
    if (m_feed && m_feed->ReadErrno() != 0) {
      OnReadFailed(kStreamFail);
      return;
    }
    // A report cut short under the parser fails its parse; the user is told
    // what really happened, not that the report cannot be split.
    if (m_feed && m_feed->Changed()) {
      if (m_reloading && Live()) {
        // Written again while it was read: read it once more when it settles.
        m_reloading = false;
        m_progress->stop();
        m_openTask.reset();
        FileLoaded(FileIdentity{});
        return;
      }
      Fail(ChangedWhileReadMessage(GetReportPath()));
      return;
    }
    // A parse that could not open the report, or had no memory for it, failed
    // for that reason and not for the report's contents.
    if (job->result == kParseNoFile && job->table.openError.Failed()) {
      Fail(OpenFailureMessage(GetReportPath(), OpenFailureReason(job->table.openError)));
      return;
    }
    if (job->result == kParseOutOfMemory) {
      Fail(QStringLiteral("Unable to open %1.\n\n%2").arg(DisplayPath(GetReportPath()), QString::fromUtf8(StreamErrorText(kStreamOutOfMemory))));
      return;
    }
    Fail(QStringLiteral("Unable to split %1  (Try renaming this file to a .txt file).").arg(DisplayPath(GetReportPath())));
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
    if (k < 0) ForgetPlace();
  }
  emit contentsReady();
  RestorePlace();
  OnProgressTick();
}

void CProjectDoc::OnProgressTick() {
  AppHost* host = AppHost::Instance();
  TextView* view = ReportView();
  // Outside split mode the open has loaded the report once the text's index
  // pass (the one read the parser shares) has read it all.
  const bool indexing = view && m_table.splitMode == 0 && !Text().isIndexComplete();
  const bool loading = (view && Text().isLoading()) || indexing;
  if (IsParsing() || loading) {
    const int64_t size = std::max<int64_t>(m_feed ? m_feed->Size() : 0, 1);
    const int64_t loaded = view && m_table.splitMode == 0 ? Text().indexedBytes() : 0;
    const int64_t parsed = m_feed ? m_feed->ParsedUpTo() : 0;
    QString text = QStringLiteral("Opening %1:").arg(DisplayPath(FileNameOf(GetReportPath())));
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
    if (m_reloading && Live()) {
      // Written again while it was read: read it once more when it settles.
      m_reloading = false;
      FileLoaded(FileIdentity{});
      return;
    }
    Fail(ChangedWhileReadMessage(GetReportPath()));
    return;
  }
  m_feed.reset();
  m_reloading = false;
  // A change the text ran into while the report opened is told by the watcher's poll of it.
  FileLoaded(m_opened);
}

bool CProjectDoc::ShowFileRange(int64_t begin, int64_t end) {
  if (!ReportView()) return false;
  // A range of the one open file, read by the engine on demand as any report
  // is: no copy, whatever the section's size; the first screen is read at once.
  FileOpenOptions options;
  options.begin = begin;
  options.end = end;
  const int fd = m_sectionFd >= 0 ? ::fcntl(m_sectionFd, F_DUPFD_CLOEXEC, 0) : -1;
  if (fd < 0 || !Text().openFile(fd, EncodePath(GetReportPath()).toStdString(), options)) {
    Text().setText({});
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
  return into.openFile(fd, EncodePath(GetReportPath()).toStdString(), options);
}

void CProjectDoc::ShowSection(int32_t index) {
  TextView* view = ReportView();
  const SectionEntry* entry = m_table.entry(index);
  if (!view) return;
  if (entry && entry->shown) ShowFileRange(entry->shownBegin, entry->shownBegin + entry->textLength);
  else Text().setText({});
  view->setModified(false);
  view->setReadOnly(GetDocPrefs()->IsReadOnly());
  view->lineScroll(-view->firstVisibleLine());
  m_nCurrentSection = index;
  emit sectionShown(index);
}

bool CProjectDoc::StreamSectionIntoView(int32_t index) {
  if (index < 0 || index >= m_table.entryCount() || m_nSlot < 0) return false;
  if (!ReportView()) return false;
  ShowSection(index);
  return true;
}

void CProjectDoc::SetModifiedFlag(bool /*modified*/) { Document::SetModifiedFlag(false); }

}  // namespace tv
