// The document base: a file's path and title, its modified flag, its views,
// and the open/new/close steps that document classes override. Documents are
// created by their template and destroyed when their last frame closes.
#pragma once

#include "core/DocKind.h"
#include "docview/CommandTarget.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace tv {

struct FileError;

// What two paths of one file have in common: the canonical path where the file
// exists, the absolute path otherwise. An open document and the recent-file
// list recognise a file by it, however it was named.
QString SameFileKey(const QString& path);

class ChildFrame;
class DocTemplate;
class View;

class Document : public QObject, public CommandTarget {
  Q_OBJECT
 public:
  Document();
  ~Document() override;

  // The full path of the file (empty for a new document).
  const QString& GetPathName() const { return m_strPathName; }
  // Records the path (made absolute), sets the title to the file's name through
  // SetTitle, and adds the path to the recent-file list when asked.
  virtual void SetPathName(const QString& path, bool addToMRU = true);
  const QString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const QString& title);

  bool IsModified() const { return m_bModified; }
  virtual void SetModifiedFlag(bool modified = true);

  DocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  // The views in the order they were added; the first is the main view.
  const std::vector<View*>& GetViews() const { return m_views; }
  View* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  void AddView(View* view);
  void RemoveView(View* view);
  // Every frame that shows one of this document's views, without repeats.
  std::vector<ChildFrame*> GetFrames() const;

  // A new, empty document: empties the contents and clears the modified flag.
  virtual bool OnNewDocument();
  // Opens the file once (OpenReport: the descriptor and the kind; a failure
  // is reported to the user in the platform's words and returns false),
  // empties the contents and clears the modified flag. Derived classes load
  // the file from TakeOpenedReport() after calling it, never opening it again.
  virtual bool OnOpenDocument(const QString& path);
  // The report the open opened (once; empty afterwards).
  OpenedReport TakeOpenedReport() { return std::move(m_openedReport); }
  // Opens `path` as a report for this document (never blocks, whatever the
  // path names: a FIFO or a device is refused with its reason, as are a
  // missing file, a folder, a loop of symbolic links); false (the user told
  // why) when it cannot be. For documents that do not call OnOpenDocument's base.
  bool OpenReportOnce(const QString& path);
  // True while an open that returned true may still fail (work goes on
  // behind the window, which goes with a message if it does).
  virtual bool IsOpenPending() const { return false; }
  // The one message for a report that cannot be opened: the file and `reason`.
  static QString OpenFailureMessage(const QString& path, const QString& reason);
  static void ShowOpenFailure(const QString& path, const QString& reason);
  // The reason of a failed open as the message shows it (a sentence of its own).
  static QString OpenFailureReason(const FileError& error);
  // The one message for a load that failed: the file and the stream error's reason.
  static void ShowLoadFailure(const QString& path, uint32_t error);
  // Closes every frame of the document and destroys it (later, from the event loop).
  virtual void OnCloseDocument();
  // Asked before a frame of this document closes: true when it may. Only the
  // last frame of a document asks SaveModified.
  virtual bool CanCloseFrame(ChildFrame* frame);
  // True when a modified document may be closed: the base asks the user to
  // discard the changes or cancel, because report documents are never written.
  virtual bool SaveModified();
  // Empties the document's data; the base does nothing.
  virtual void DeleteContents();
  // The file was asked to open again while this document shows it (File Open,
  // the recent list, a hand-off): a document that follows its file on disk
  // looks at it now. The base does nothing.
  virtual void OnOpenAgain() {}
  // A view of this document was added (it exists; its frame may not show yet).
  virtual void OnViewAdded(View* /*view*/) {}
  // True once OnCloseDocument has begun: the document answers no more changes
  // of its file (its views may outlive it until the event loop deletes them).
  bool IsClosing() const { return m_bClosing; }

 signals:
  void titleChanged(const QString& title);
  void modifiedChanged(bool modified);

 private:
  friend class DocTemplate;
  OpenedReport m_openedReport;
  QString m_strPathName;
  QString m_strTitle;
  bool m_bModified = false;
  bool m_bClosing = false;
  DocTemplate* m_pDocTemplate = nullptr;
  std::vector<View*> m_views;
};

}  // namespace tv
