// The project document: a ".prp" or ".ccp" report opened with its contents.
// The open reads the report's title, decides on split mode, cuts the report
// into sections (the section table it owns) and fills the report view with
// the text, read-only: the whole file byte for byte, or in split mode the
// first section from memory. A report the parser cannot cut is not opened.
// The document never saves and never counts as modified.
#pragma once

#include "core/SectionTable.h"
#include "doc/ReportDocument.h"
#include "docview/Document.h"
#include "docview/FilePath.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace tv {

class CDocPrefs;
class TextView;

class CProjectDoc : public Document, public ReportDocument {
  Q_OBJECT
 public:
  // Print preferences with the application's orientation (or the one-run
  // ParamDocOrientation when the application's is unset), read-only; empty table.
  CProjectDoc();
  // Leaves the project document table and frees the sections and their texts.
  ~CProjectDoc() override;

  // Takes a slot of the project document table, reads the title, decides on
  // split mode, parses the contents and fills the report view. On a parse
  // failure tells the user "Unable to split <path>  (Try renaming this file to
  // a .txt file)." and returns false (the framework then discards the window).
  bool OnOpenDocument(const QString& path) override;
  // The pending `-T` title, when there is one, names this document instead.
  void SetTitle(const QString& title) override;
  // A project report never has unsaved changes: the flag stays false.
  void SetModifiedFlag(bool modified = true) override;
  // Closing never asks.
  bool SaveModified() override { return true; }

  // ReportDocument
  CDocPrefs* GetDocPrefs() const override { return m_pDocPrefs.get(); }
  QString GetReportPath() const override { return DecodePath(QByteArray::fromStdString(m_table.info.pathName)); }

  // The report view: the second view of the document (the first is the
  // contents pane); null while the frame has not created it.
  TextView* GetReportView() const;

  // The section table, the report title and the parser state.
  SectionTable& Table() { return m_table; }
  const SectionTable& Table() const { return m_table; }
  const ReportInfo& Info() const { return m_table.info; }
  // The document's slot in the project document table (-1 before the open).
  int32_t Slot() const { return m_nSlot; }
  int32_t Kind() const { return m_table.kind; }
  bool IsSplitMode() const { return m_table.splitMode != 0; }
  // The section shown in split mode (0, the title page, after the open).
  int32_t CurrentSection() const { return m_nCurrentSection; }
  void SetCurrentSection(int32_t index) { m_nCurrentSection = index; }

  // Replaces the report view's text with section `index` (split mode) and
  // scrolls to its first line. False when the index is not a section.
  bool StreamSectionIntoView(int32_t index);

 private:
  void RegisterCommands();
  bool LoadWholeFile(const QByteArray& nativePath, TextView* view);

  SectionTable m_table;
  std::unique_ptr<CDocPrefs> m_pDocPrefs;
  int32_t m_nSlot = -1;
  int32_t m_nCurrentSection = 0;
};

}  // namespace tv
