// Where things are in what a report view shows: the sections of a parsed
// project report (titles, levels, byte ranges), the section that holds a
// position, and going to a section as the contents pane does. Used by Go To
// and by the Find All results pane.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "richedit/view/FindResultsPane.h"

namespace tv {

// Titles are report bytes: shown through the same table as the report text.
QString FromReport(const char* text);

class Document;

struct SectionPlace {
  QString title;
  int32_t index = 0;   // the entry of the section table
  int32_t level = 0;
  int64_t start = 0;   // the section's bytes in the report
  int64_t end = 0;
  bool hasText = false;  // a group heading has none: its sections hold the text
};

class ReportPlaces {
 public:
  // The places of the document a report view shows: its sections when it is
  // a project report whose contents have been parsed, else none.
  explicit ReportPlaces(const Document* doc);

  const std::vector<SectionPlace>& Sections() const { return m_sections; }
  QStringList Titles() const;
  // The title of the innermost section holding `pos` of the view's text (in
  // split mode: the section shown); empty when none does.
  QString SectionAt(int64_t pos) const;
  // The parts Find All lists the view's matches under: each section with text
  // from the form feed of its first page (its heading lines, before its own
  // start, are on its pages) but never over the bytes of the section before;
  // what comes before the first section under the report title. In split
  // mode the one section shown. Empty when the report has no sections.
  std::vector<FindResultGroup> ResultGroups(const TextBuffer& text) const;
  // Brings section `k` (an index into Sections()) to the top of the view, as
  // a double-click in the contents pane does (split mode: streams it in). A
  // group heading goes to its first section with text; false when it has none.
  bool GoToSection(size_t k) const;
  // The section Go To shows for `k`: k itself, or for a group heading its
  // first section with text; -1 when there is none.
  int FirstWithText(size_t k) const;

 private:
  QPointer<Document> m_doc;  // the list may outlive the document
  std::vector<SectionPlace> m_sections;
  QString m_reportTitle;
  bool m_split = false;
};

}  // namespace tv
