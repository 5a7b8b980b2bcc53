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
  // Brings section `k` (an index into Sections()) to the top of the view, as
  // a double-click in the contents pane does (split mode: streams it in).
  bool GoToSection(size_t k) const;

 private:
  QPointer<Document> m_doc;  // the list may outlive the document
  std::vector<SectionPlace> m_sections;
  bool m_split = false;
};

}  // namespace tv
