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
}

// What the parse thread and the document share; the thread owns its table
// until the document takes it when the parse has ended.
struct CProjectDoc::ParseJob {
  SectionTableBuilder table;
  ParseResult result = kParseOk;
  std::shared_ptr<ReportFeed> feed;
};

namespace {

// The view's text of a split-mode section: a shared text handed to the
// view's stream-in, given back when the stream is done.
struct SectionStreamCookie {
  std::shared_ptr<char[]> text;
  int64_t length = 0;
  int64_t pos = 0;
};

uint32_t StreamSectionText(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered) {
  auto* s = reinterpret_cast<SectionStreamCookie*>(cookie);
  const int64_t n = s && s->text ? std::min<int64_t>(s->length - s->pos, std::max<int32_t>(size, 0)) : 0;
  if (n > 0) {
    std::memcpy(buffer, s->text.get() + s->pos, static_cast<std::size_t>(n));
    s->pos += n;
  }
  if (delivered) *delivered = static_cast<int32_t>(std::max<int64_t>(n, 0));
  return 0;
}

// A title page shown before the parse ends is read on the parser's thread;
// a longer one waits for the parse.
constexpr int64_t kEarlyTitlePageMax = int64_t(4) << 20;

}  // namespace

bool CProjectDoc::OnOpenDocument(const QString& path) {
  WaitCursor wait;
  const QByteArray native = EncodePath(path);
  const char* cpath = native.constData();
  SetOpenedPath(path);
  // A FIFO would hold the parser in open() and a device would never end: such
  // paths, and every other file that cannot be read, are refused with their
  // reason before anything else opens them.
  if (const QString reason = OpenFailure(path); !reason.isEmpty()) {
    wait.Restore();
    ShowOpenFailure(path, reason);
    return false;
  }

  m_table.kind = ProjectKindFromPath(cpath);
  m_nSlot = ProjectDocs().Register(&m_table);
  if (!StartOpen(path)) return false;
  WatchFile();
  return true;
}

bool CProjectDoc::StartOpen(const QString& path) {
  WaitCursor wait;
  const QByteArray native = EncodePath(path);
  const char* cpath = native.constData();
  m_opened = FileIdentity::Of(path);
  ReadReportTitle(m_table.info, cpath, m_table.kind);
  m_table.contractStructure = 0;
  m_table.info.sectionCount = 0;
  m_table.info.pathName = native.toStdString();

  const DocumentDefaults defaults = Defaults();
  const int32_t splitSize = defaults.splitSizeMb;
  FileError openError;
  m_feed = ReportFeed::Open(cpath, &openError);
  // A file that cannot be opened, or a name without ".prp" or ".ccp", fails
  // the parse at once: no window.
  if (!m_feed) {
    wait.Restore();
    ShowOpenFailure(path, OpenFailureReason(openError));
    return false;
  }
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
  // Outside split mode the view loads the whole file and the parser reads the
  // blocks the load reads; in split mode the parser is the file's one reader.
  const bool streamed = view != nullptr && m_table.splitMode == 0;
  if (streamed) m_feed->AttachStream();
  StartParse(native.toStdString(), streamed);

  if (view) {
    view->setUpdatesEnabled(false);
    // The text is read from the file as it is shown (any size in bounded
    // memory); the feed's stream is read on a thread of its own for the parser.
    const int fd = streamed ? ::open(cpath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) : -1;
    if (streamed && Text().openFile(fd, native.toStdString())) {
      StartFeedPump();
    } else if (streamed) {
      StreamInOptions options;
      options.sizeHint = m_feed->Size();
      options.backgroundLoadFrom = kBackgroundLoadFrom;
      std::shared_ptr<ReportFeed> feed = m_feed;
      options.releaseCookie = [feed](intptr_t) { feed->EndStream(); };
      EditStream stream;
      stream.cookie = reinterpret_cast<intptr_t>(m_feed.get());
      stream.error = 0;
      stream.callback = &ReportFeed::Stream;
      Text().streamIn(stream, options);
      if (stream.error != 0) {
        StopParse();
        view->setUpdatesEnabled(true);
        wait.Restore();
        ShowLoadFailure(path, stream.error);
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
  m_shownTitlePage.clear();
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
      hooks.titlePageCut = [this, job](int64_t nextStart) {
        if (nextStart <= 0 || nextStart > kEarlyTitlePageMax) return;
        ReportReader reader;
        if (!reader.Open(job->feed, false)) return;
        std::string text(static_cast<std::size_t>(nextStart), '\0');
        text.resize(static_cast<std::size_t>(reader.CopyText(0, nextStart, text.data())));
        QMetaObject::invokeMethod(this, [this, text = std::move(text)] { OnTitlePageCut(text); },
                                  Qt::QueuedConnection);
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
  if (m_pump.joinable()) m_pump.join();
}

void CProjectDoc::StartFeedPump() {
  if (m_pump.joinable()) m_pump.join();  // a reload's pump follows the open's
  std::shared_ptr<ReportFeed> feed = m_feed;
  m_pumpDone = false;
  m_pump = std::thread([this, feed] {
    constexpr int32_t kBlock = 4 << 20;
    const std::unique_ptr<uint8_t[]> block = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
    uint32_t error = 0;
    for (;;) {
      int32_t got = 0;
      error = ReportFeed::Stream(reinterpret_cast<intptr_t>(feed.get()), block.get(), kBlock, &got);
      if (error != 0 || got <= 0) break;
    }
    // The failure is heard before the parser learns that the stream ended.
    if (error != 0 && !feed->Cancelled())
      QMetaObject::invokeMethod(this, [this, error] { OnFeedPumpFailed(error); }, Qt::QueuedConnection);
    feed->EndStream();
    m_pumpDone.store(true, std::memory_order_release);
  });
}

void CProjectDoc::OnFeedPumpFailed(uint32_t error) {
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

void CProjectDoc::OnTitlePageCut(const std::string& text) {
  if (m_failed || !IsParsing()) return;
  TextView* view = ReportView();
  if (!view || view->textLength() != 0) return;
  Text().setText(text);
  m_shownTitlePage = text;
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
    // A read error of the feed fails the parse too, and may be heard here
    // before the feed's own report of it arrives: it is the load's failure.
    if (m_feed && m_feed->ReadErrno() != 0) {
      OnFeedPumpFailed(kStreamFail);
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
    const bool same = first && first->text &&
                      std::string_view(first->text.get(), static_cast<std::size_t>(first->textLength)) ==
                          m_shownTitlePage;
    if (!same) ShowSection(0);
    m_shownTitlePage.clear();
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
  const bool pumping = !m_pumpDone.load(std::memory_order_acquire);
  const bool loading = (view && view->buffer().isLoading()) || pumping;
  if (IsParsing() || loading) {
    const int64_t size = std::max<int64_t>(m_feed ? m_feed->Size() : 0, 1);
    const int64_t loaded = m_pump.joinable() && m_feed ? m_feed->Streamed()
                           : view && m_table.splitMode == 0 ? view->textLength()
                                                            : 0;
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
  if (m_pump.joinable()) m_pump.join();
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

void CProjectDoc::ShowSection(int32_t index) {
  TextView* view = ReportView();
  const SectionEntry* entry = m_table.entry(index);
  if (!view) return;
  auto* cookie = new SectionStreamCookie;
  if (entry && entry->text) {
    cookie->text = entry->text;
    cookie->length = entry->textLength;
  }
  StreamInOptions options;
  options.sizeHint = cookie->length;
  // A big section shows its first screen at once and the rest arrives behind it.
  options.backgroundLoadFrom = kBackgroundLoadFrom;
  options.releaseCookie = [](intptr_t c) { delete reinterpret_cast<SectionStreamCookie*>(c); };
  EditStream stream;
  stream.cookie = reinterpret_cast<intptr_t>(cookie);
  stream.error = 0;
  stream.callback = &StreamSectionText;
  Text().streamIn(stream, options);
  view->setModified(false);
  view->setReadOnly(GetDocPrefs()->IsReadOnly());
  view->lineScroll(-view->firstVisibleLine());
  m_nCurrentSection = index;
}

bool CProjectDoc::StreamSectionIntoView(int32_t index) {
  if (index < 0 || index >= m_table.entryCount() || m_nSlot < 0) return false;
  if (!ReportView()) return false;
  ShowSection(index);
  return true;
}

void CProjectDoc::SetModifiedFlag(bool /*modified*/) { Document::SetModifiedFlag(false); }

}  // namespace tv
