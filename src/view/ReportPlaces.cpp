#include "view/ReportPlaces.h"

#include "core/SectionTable.h"
#include "docview/Document.h"
#include "project/ProjectDoc.h"
#include "richedit/buffer/Windows1252.h"
#include "richedit/view/TextView.h"

#include <algorithm>

namespace tv {

QString FromReport(const char* text) {
  const std::u16string u = decodeCp1252(text);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

ReportPlaces::ReportPlaces(const Document* doc) : m_doc(const_cast<Document*>(doc)) {
  const auto* project = qobject_cast<const CProjectDoc*>(doc);
  if (!project || project->IsParsing()) return;
  m_split = project->IsSplitMode();
  m_reportTitle = FromReport(project->Info().title);
  const SectionTable& table = project->Table();
  const int32_t n = std::min(table.titledCount(), table.entryCount());
  for (int32_t i = 0; i < n; ++i) {
    const SectionEntry* e = table.entry(i);
    if (!e) continue;
    // A group heading is never ended: its range stays empty (the last section
    // may stay open, its end unset).
    const bool hasText = m_split ? e->shown && e->textLength > 0 : e->end != e->start;
    m_sections.push_back({FromReport(table.EntryTitle(i)), i, e->level, e->start, e->end, hasText});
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

std::vector<FindResultGroup> ReportPlaces::ResultGroups(const TextBuffer& text) const {
  std::vector<FindResultGroup> groups;
  if (m_sections.empty()) return groups;
  if (m_split) {
    const QString shown = SectionAt(0);
    groups.push_back({0, shown.isEmpty() ? m_reportTitle : shown});
    return groups;
  }
  constexpr Pos kLongestHeading = Pos(1) << 20;  // a form feed further back opens no page of it
  const SectionPlace* before = nullptr;
  QString heading;  // the level-0 title above a deeper section ("Equipment List" comes once a group)
  for (const SectionPlace& s : m_sections) {
    if (s.level == 0) heading = s.title;
    if (!s.hasText || s.start >= text.length()) continue;
    Pos from = s.start;
    // A section inside the one before starts where it starts. Otherwise the
    // heading lines of the page it starts on are its own: the one before may
    // reach past the form feed that opens that page, never past its first line.
    const bool inside = before && s.end > s.start && before->end >= s.end;
    Pos low = std::max<Pos>(groups.empty() ? 0 : groups.back().start + 1, s.start - kLongestHeading);
    if (before && before->end > before->start) low = std::max(low, text.lineStartAt(std::min(before->end, text.length())));
    if (!inside)
      for (Pos p = s.start + 1; p > low; --p)  // from the section's own first byte back
        if (text.at(p - 1) == '\f') {
          from = p - 1;
          break;
        }
    if (!groups.empty() && from <= groups.back().start) continue;  // sections of one start: the first names them
    groups.push_back({from, s.level > 0 && !heading.isEmpty() ? heading + QStringLiteral(" - ") + s.title : s.title});
    before = &s;
  }
  // What comes before the first section (a report's title page) under the report's title.
  if (!groups.empty() && groups.front().start > 0) groups.insert(groups.begin(), {0, m_reportTitle});
  return groups;
}

int ReportPlaces::FirstWithText(size_t k) const {
  if (k >= m_sections.size()) return -1;
  // A section (even one whose range is still open) goes to itself; only a
  // heading, a section with deeper ones after it and no text of its own, is passed.
  const bool heading = k + 1 < m_sections.size() && m_sections[k + 1].level > m_sections[k].level;
  if (m_sections[k].hasText || !heading) return m_split && !m_sections[k].hasText ? -1 : static_cast<int>(k);
  // A heading's sections follow it, deeper, up to the next of its level.
  for (size_t j = k + 1; j < m_sections.size() && m_sections[j].level > m_sections[k].level; ++j)
    if (m_sections[j].hasText) return static_cast<int>(j);
  return -1;
}

bool ReportPlaces::GoToSection(size_t k) const {
  auto* project = const_cast<CProjectDoc*>(qobject_cast<const CProjectDoc*>(m_doc));
  const int shown = FirstWithText(k);
  if (!project || shown < 0) return false;
  const SectionPlace& s = m_sections[static_cast<size_t>(shown)];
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
