// LiveReport: what a report window does when its file changes on disk, the
// one place that decides it. A change reaches it by two channels: the
// watcher (a new name, size or time, once the file has settled) and the text
// itself (reading it found other bytes than the ones indexed, which a rewrite
// that kept size and time shows only so). Either way it is one change and
// asks at most one question: a report that has not been edited is loaded
// again in place (the document's reload keeps the place shown); an edited
// one asks first (Reload / Keep mine, through the prompts), and "Keep mine"
// is not asked again until the file changes again. A report deleted on disk
// keeps its window and text with a notice over the view and a word in the
// status line, both gone when it reappears and is loaded again. Changes are
// held back while a long operation runs on the interface thread (a save, a
// Replace All) and while the document is still opening.
#pragma once

#include "live/ReportWatcher.h"
#include "richedit/buffer/FileSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QTimer;

namespace tv {

class Document;

class LiveReport : public QObject {
  Q_OBJECT
 public:
  struct Hooks {
    // Loads the file again in place; false when it could not (the text shown stays).
    std::function<bool()> reload;
    // The view the notice stands over (may give null).
    std::function<QAbstractScrollArea*()> view;
    // True while the document is still opening: changes wait.
    std::function<bool()> busy;
    // What reading the text has found of its file (TextBuffer::sourceChange).
    std::function<SourceChange()> textChange;
  };

  // Watches `path` for `doc` (which owns this object).
  LiveReport(Document* doc, const QString& path, Hooks hooks);
  ~LiveReport() override;

  ReportWatcher& Watcher() { return *m_watcher; }
  // The file as the document has just read it (after an open or a reload).
  void Loaded(const FileIdentity& identity);
  // Looks at the file now (the report was asked to open again, e.g. by a
  // hand-off) and acts on a change at once.
  void CheckNow();
  // Reading the text found the file changed (the text's channel, also
  // polled here): a change the watcher can see is left to it; one it cannot
  // is acted on here, once.
  void BytesChanged();
  // The notice shown over the view, or empty.
  QString Notice() const;

 private:
  void OnChanged();
  void PollText();
  void Act();
  void OnRemoved();
  void ClearDeletedStatus();
  void Retry();
  void ShowNotice(const QString& text);
  void PlaceNotice();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QPointer<Document> m_doc;
  QString m_path;
  Hooks m_hooks;
  ReportWatcher* m_watcher = nullptr;
  QPointer<QLabel> m_notice;
  bool m_asking = false;
  bool m_waiting = false;  // a change waits for a long operation or the open to end
  bool m_pending = false;  // a change not acted on yet
  // The state of the file last acted on (asked about or reloaded) since the
  // last load: the text's channel does not ask about it again.
  std::optional<FileIdentity> m_actedOn;
  bool m_deletedStatus = false;  // the status line says the file was deleted
  QTimer* m_textPoll = nullptr;
  SourceChange m_textSeen = SourceChange::None;  // what the text's channel told last
};

}  // namespace tv
