// The project document: a ".prp" or ".ccp" report opened with its contents.
// The open reads the report's title, decides on split mode and shows the
// window at once; the contents parse runs on a worker beside the view's own
// background load, reading the same blocks the load reads (one read of the
// file). The view gets the whole file byte for byte, or in split mode the
// title page as soon as the parser has cut it and then one section at a time
// from memory. When the parse ends the contents pane fills (contentsReady); a
// report the parser cannot cut, that cannot be read, or that changed while it
// was read is reported and its window goes. The document never saves and
// never counts as modified.
#pragma once

#include "core/SectionTable.h"
#include "doc/ReportDocument.h"
#include "docview/Document.h"
#include "docview/FilePath.h"
#include "live/ReportWatcher.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <atomic>
#include <thread>

class QTimer;

namespace tv {

class ProgressTask;
class ReportFeed;
class TextView;

class CProjectDoc : public ReportDocument {
  Q_OBJECT
 public:
  // Print preferences with the application's orientation (or the one-run
  // ParamDocOrientation when the application's is unset), read-only; empty table.
  CProjectDoc();
  // Leaves the project document table and frees the sections and their texts.
  ~CProjectDoc() override;

  // Takes a slot of the project document table, reads the title, decides on
  // split mode, starts the parse and the view's load and returns: the window
  // shows while both run. A parse that fails on the report's contents tells
  // the user "Unable to split <path>  (Try renaming this file to a .txt
  // file)." and closes the window; one that had no memory for the report says
  // so. False at once, with the reason, when the file cannot be opened at all.
  bool OnOpenDocument(const QString& path) override;
  // Stops a parse still running before the window goes.
  void OnCloseDocument() override;
  // A project report never has unsaved changes: the flag stays false.
  void SetModifiedFlag(bool modified = true) override;
  // Closing never asks.
  bool SaveModified() override { return true; }

  // In split mode the text is the section shown, not the file.
  bool ShowsWholeFile() const override { return !IsSplitMode(); }

  // The section table, the report title and the parser state: empty until
  // the parse has ended (contentsReady), then unchanged.
  const SectionTable& Table() const { return m_table; }
  // Tests that shape a table by hand.
  SectionTable& TableForTest() { return m_table; }
  // True while the contents parse runs.
  bool IsParsing() const { return m_parser.joinable(); }
  // The open fails if the parse does.
  bool IsOpenPending() const override { return IsParsing(); }
  // True while the parse runs or the view's text still arrives.
  bool IsOpening() const override;
  const ReportInfo& Info() const { return m_table.info; }
  // The document's slot in the project document table (-1 before the open).
  int32_t Slot() const { return m_nSlot; }
  int32_t Kind() const { return m_table.kind; }
  bool IsSplitMode() const { return m_table.splitMode != 0; }
  // The section shown in split mode (0, the title page, after the open).
  int32_t CurrentSection() const { return m_nCurrentSection; }
  void SetCurrentSection(int32_t index) { m_nCurrentSection = index; }

  // The progress of the open or a reload, while it runs (null otherwise).
  ProgressTask* OpenTask() const { return m_openTask.get(); }
  // A section's titles from the top of the contents down to it (a section
  // under a group heading: the heading's title first); empty when `index` is
  // not a section.
  QStringList SectionTitlePath(int32_t index) const;
  // The section with that title path (the first such), or -1.
  int32_t FindSectionByTitlePath(const QStringList& path) const;

  // Replaces the report view's text with section `index` (split mode) and
  // scrolls to its first line; a big section goes on arriving in the
  // background. False when the index is not a section.
  bool StreamSectionIntoView(int32_t index);
  // Split mode: opens section `index`'s own bytes (start..end, which may run
  // past what is shown for it) as the text of `into`, from the open report.
  bool OpenSectionBytes(int32_t index, TextView& into) const;

 signals:
  // The parse ended with a table: the contents pane fills its tree.
  void contentsReady();
  // Split mode: section `index` is now the view's text (the contents pane
  // selects it, whoever asked for it).
  void sectionShown(int32_t index);

 protected:
  // The file changed on disk: parses it again and loads it in place of the
  // old text (in split mode the section shown is found again by its title
  // path). Refused (false) while the document is still opening.
  bool LoadAgain() override;
  // In split mode the place is in the section shown, once the parse has ended.
  bool PlaceReady() const override { return !(IsSplitMode() && IsParsing()); }

 private:
  struct ParseJob;
  void RegisterCommands();
  void StartParse(const std::string& path, bool streamed);
  void StopParse();
  // Split mode: the title page, bytes [0, end), shown before the parse ends.
  void OnTitlePageCut(int64_t end);
  // Shows bytes [begin, end) of the report in the report view.
  bool ShowFileRange(int64_t begin, int64_t end);
  void OnParseEnded();
  void OnProgressTick();
  // The open's progress (status bar task and message) ends: before a failure is told.
  void EndOpenProgress();
  // The open failed: the user is told, and the window goes.
  void Fail(const QString& message);
  void ShowSection(int32_t index);
  // The report could not be read to its end while it opened: the user is
  // told, and the window goes.
  void OnReadFailed(uint32_t error);
  // Reads the title, decides on split mode, starts the parse and the view's load.
  bool StartOpen(const QString& path);

  SectionTable m_table;
  std::shared_ptr<ReportFeed> m_feed;
  std::shared_ptr<ParseJob> m_job;
  std::thread m_parser;
  QTimer* m_progress = nullptr;
  bool m_failed = false;
  int64_t m_shownTitleEnd = -1;  // split mode: the title page shown before the parse ended
  int m_sectionFd = -1;          // split mode: the open report, whose ranges the sections are
  int32_t m_nSlot = -1;
  int32_t m_nCurrentSection = 0;
  std::unique_ptr<ProgressTask> m_openTask;
  FileIdentity m_opened;  // the file as the open or reload began to read it
  // A reload's section to show again (split mode).
  bool m_reloading = false;
  QStringList m_reloadSection;
};

}  // namespace tv
