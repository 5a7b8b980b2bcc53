#include "doc/REDoc.h"

#include "core/AppSettings.h"
#include "core/DocKind.h"
#include "core/DocPrefs.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "core/ReportTitle.h"
#include "core/RunRequests.h"
#include "docview/AppHost.h"
#include "docview/CommandIds.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/SendMail.h"
#include "docview/View.h"
#include "richedit/view/TextView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

namespace {

CREDoc::SaveAsPathChooser& SaveAsChooser() {
  static CREDoc::SaveAsPathChooser chooser;
  return chooser;
}

// Reports from this size on load in the background after their first bytes.
constexpr int64_t kBackgroundLoadFrom = int64_t(8) << 20;

// Shows the wait cursor for the lifetime of the object.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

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

}  // namespace

CAppSettings* HostSettings() {
  AppHost* host = AppHost::Instance();
  return host ? host->Settings() : nullptr;
}

CREDoc::CREDoc() : m_pDocPrefs(std::make_unique<CDocPrefs>()) {
  CAppSettings* settings = HostSettings();
  m_pDocPrefs->SetOrientation(settings ? settings->GetOrientation() : m_pDocPrefs->GetOrientation());
  if (m_pDocPrefs->GetOrientation() == 1) {
    uint32_t value = 0;
    if (ReadRunRequest(RunRequest::kLandscape, &value) == ERROR_SUCCESS && value == 2)
      m_pDocPrefs->SetOrientation(2);
  }
  m_pDocPrefs->SetReadOnly(settings ? settings->GetOpenReadOnly() : 0);
  if (!m_pDocPrefs->IsReadOnly()) {
    uint32_t value = 0;
    if (ReadRunRequest(RunRequest::kReadOnly, &value) == ERROR_SUCCESS && value != 0)
      m_pDocPrefs->SetReadOnly(1);
  }

  OnCommand(cmd::kFileSaveAs, [this] { OnFileSaveAs(); });
  OnUpdate(cmd::kFileSaveAs, [this](CmdUI& ui) { ui.Enable(GetTextView() != nullptr); });
  OnCommand(cmd::kFileSendMail, [this] { OnFileSendMail(); });
  OnUpdate(cmd::kFileSendMail, [this](CmdUI& ui) { UpdateSendMail(ui, m_strPath); });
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
  const QByteArray native = EncodePath(path);
  m_pDocPrefs->SetDocName(native.constData());

  // Never blocks: a FIFO put in the file's place since the check opens at once,
  // and fails the regular-file test.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat fileStat {};
  if (::fstat(fd, &fileStat) != 0 || !S_ISREG(fileStat.st_mode)) {
    ::close(fd);
    return false;
  }

  const DocKind kind = GetDocKindFromFile(native.toStdString(), nullptr);
  m_nDocKind = kind == DOCKIND_TEXT ? 0 : 1;

  if (CAppSettings* settings = HostSettings()) {
    m_pDocPrefs->SetMargins(settings->GetMargins());
    m_pDocPrefs->SetOrientation(settings->GetOrientation());
  }

  m_bCrLf = FirstLineEndsInCrLf(fd);
  // Rich text is shown as its plain source until the engine reads rich text;
  // the engine picks no fonts of its own, so there is no automatic font to turn off.
  TextView* view = GetTextView();
  if (view) {
    struct stat st {};
    StreamInOptions options;
    if (::fstat(fd, &st) == 0) options.sizeHint = st.st_size;
    // A big report shows its first page at once; the rest streams in behind it,
    // and the engine closes the file when it has read it (or the window closed).
    options.backgroundLoadFrom = kBackgroundLoadFrom;
    options.releaseCookie = [](intptr_t cookie) { ::close(static_cast<int>(cookie)); };
    EditStream stream;
    stream.cookie = fd;
    stream.error = 0;
    stream.callback = &StreamInBlock;
    view->streamIn(stream, options);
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
  return true;
}

void CREDoc::SetTitle(const QString& title) {
  Document::SetTitle(TitleWithPending(HostSettings(), title));
}

bool CREDoc::SaveTextAs(const QString& path) {
  TextView* view = GetTextView();
  if (!view) return false;
  // The report itself is never written, not even when chosen here.
  // SameFileKey, not QFileInfo: a report name that is not UTF-8 has no
  // canonical path in Qt's eyes, and every new name would compare equal to it.
  if (!m_strPath.isEmpty() && SameFileKey(path) == SameFileKey(m_strPath)) {
    ShowMessage(QStringLiteral("%1\nis the report shown in this window. The report file is never changed; "
                               "please choose another file name.")
                    .arg(QDir::toNativeSeparators(path)),
                QMessageBox::Warning);
    return false;
  }
  QByteArray text = view->textRange(0, -1);
  if (m_bCrLf) text = WithCrLfLineEnds(text);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    ShowMessage(QStringLiteral("Unable to save %1.\n\n%2").arg(QDir::toNativeSeparators(path), file.errorString()),
                QMessageBox::Warning);
    return false;
  }
  return true;
}

CREDoc::SaveAsPathChooser CREDoc::SetSaveAsPathChooser(SaveAsPathChooser chooser) {
  SaveAsPathChooser old = std::move(SaveAsChooser());
  SaveAsChooser() = std::move(chooser);
  return old;
}

CREDoc::MailStarter CREDoc::SetMailStarter(MailStarter starter) { return tv::SetMailStarter(std::move(starter)); }

QString CREDoc::MailProgram() { return tv::MailProgram(); }

void CREDoc::OnFileSaveAs() {
  const QString suggested = m_strPath.isEmpty()
                                ? QDir::home().filePath(GetTitle().isEmpty() ? QStringLiteral("Untitled.txt") : GetTitle())
                                : m_strPath;
  QString path;
  if (SaveAsChooser()) {
    path = SaveAsChooser()(suggested);
  } else {
    AppHost* host = AppHost::Instance();
    path = QFileDialog::getSaveFileName(host ? host->MainWindow() : nullptr, QStringLiteral("Save As"), suggested,
                                        QStringLiteral("All Files (*)"));
  }
  if (path.isEmpty()) return;
  // The edits are safe in the chosen file, so closing need not ask about them;
  // the window still shows the report, which stays as it is on disk.
  if (SaveTextAs(path)) SetModifiedFlag(false);
}

void CREDoc::OnFileSendMail() { SendFileByMail(m_strPath, GetTitle()); }

}  // namespace tv
