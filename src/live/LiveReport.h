// LiveReport: what a report window does when its file changes on disk. A
// report that has not been edited is loaded again in place (the document's
// reload keeps the place shown); an edited one asks first (Reload / Keep
// mine, through the prompts), and "Keep mine" is not asked again until the
// file changes again. A report deleted on disk keeps its window and text with
// a notice over the view, and is loaded again when it reappears. Changes are
// held back while a long operation runs on the interface thread (a save, a
// Replace All) and while the document is still opening.
#pragma once

#include "live/ReportWatcher.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractScrollArea;
class QLabel;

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
  // The notice shown over the view, or empty.
  QString Notice() const;

 private:
  void OnChanged();
  void OnRemoved();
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
};

}  // namespace tv
