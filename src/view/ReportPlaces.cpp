#include "view/ReportPlaces.h"

#include "core/SectionTable.h"
#include "docview/Document.h"
#include "project/ProjectDoc.h"
#include "richedit/buffer/Windows1252.h"
#include "richedit/view/TextView.h"

namespace tv {

QString FromReport(const char* text) {
  const std::u16string u = decodeCp1252(text);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

ReportPlaces::ReportPlaces(const Document* doc) : m_doc(const_cast<Document*>(doc)) {
  const auto* project = qobject_cast<const CProjectDoc*>(doc);
  if (!project || project->IsParsing()) return;
  m_split = project->IsSplitMode();
  const SectionTable& table = project->Table();
  const int32_t n = std::min(table.titledCount(), table.entryCount());
  for (int32_t i = 0; i < n; ++i) {
    const SectionEntry* e = table.entry(i);
    if (!e) continue;
    m_sections.push_back({FromReport(table.EntryTitle(i)), i, e->level, e->start, e->end});
  }
}

QStringList ReportPlaces::Titles() const {
  QStringList titles;
  for (const SectionPlace& s : m_sections) titles << s.title;
  return titles;
}

QString ReportPlaces::SectionAt(int64_t pos) const {
  if (m_split) {
    const auto* project = qobject_cast<const CProjectDoc*>(m_doc);
    const int32_t k = project ? project->CurrentSection() : -1;
    for (const SectionPlace& s : m_sections)
      if (s.index == k) return s.title;
    return QString();
  }
  // The deepest (then the latest) section whose bytes hold pos; group
  // headings hold none.
  const SectionPlace* best = nullptr;
  for (const SectionPlace& s : m_sections) {
    if (s.start > pos) continue;
    if (pos >= s.end) continue;
    if (!best || s.level >= best->level) best = &s;
  }
  return best ? best->title : QString();
}

bool ReportPlaces::GoToSection(size_t k) const {
  auto* project = const_cast<CProjectDoc*>(qobject_cast<const CProjectDoc*>(m_doc));
  if (!project || k >= m_sections.size()) return false;
  const SectionPlace& s = m_sections[k];
  if (m_split) return project->StreamSectionIntoView(s.index);
  TextView* view = project->ReportView();
  if (!view) return false;
  // By position: the line index may still be being built behind the open.
  view->scrollToTop(s.start);
  view->setSelection(s.start, s.start);
  view->scrollToTop(s.start);
  return true;
}

}  // namespace tv
