// The Find All results pane: every match of a search in one text view, or in
// several one after another (Find in all open reports), listed as the
// search's worker finds them (the count grows as they stream in), one row
// each with its page, its line and the line's text with the match marked.
// Matches are grouped under heading rows, by report when there are several
// and by the parts of a text its owner names (a project report's sections),
// each heading with its count and collapsible (Enter, a double-click, Left and
// Right). Enter or a double-click on a match goes there, bringing its window
// up; Esc (or Stop) cancels a search still running and the reports not yet
// searched. Page, line and text are worked out from the view's text only for
// the rows on screen, and the list keeps each match's position alone, in a
// HitList under a view that keeps nothing per row: millions of matches cost a
// byte or two each, and a group a few words. Each text's list stops at
// TextBuffer::kFindAllMaxHits matches and says so.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/FindOptions.h"
#include "richedit/view/UniformRowView.h"

class QLabel;
class QPushButton;
class QTimer;

namespace tv {

class TextView;

// A part of a text whose matches the list shows under one heading: those from
// `start` up to the next part's start (the first part takes any before it).
struct FindResultGroup {
  Pos start = 0;
  QString title;
};

// One text a Find All covers, the name of its heading row (when the list is
// by report) and the parts of it the list groups by (none: no section rows).
struct FindTarget {
  TextView* view = nullptr;
  QString name;
  std::vector<FindResultGroup> groups;
};

class FindResultsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kPage, kLine, kSection, kText, kColumns };
  // The match's range inside the text of column kText (a QPoint: start, length).
  static constexpr int kMatchRole = Qt::UserRole + 1;
  // The match's position in the view's text (qint64); -1 on a heading row.
  static constexpr int kPositionRole = Qt::UserRole + 2;
  // What a row is (RowKind as int).
  static constexpr int kKindRole = Qt::UserRole + 3;
  enum RowKind { kMatchRow, kSectionRow, kReportRow };

  explicit FindResultsModel(QObject* parent = nullptr);
  // A new list over `targets`; `byReport` puts a heading row over each text's matches.
  // `what` is encoded for each target's text, whose matches are that long.
  void reset(const std::vector<FindTarget>& targets, const QString& what, bool byReport);
  // Takes every match of `hits` (all after the ones listed) for target `t`.
  void append(int t, HitList& hits);
  // Rows whose page and line were not known yet (the index still being built).
  void refreshNumbers();
  // The target and position of a match row; {-1, -1} for a heading row.
  struct Place {
    int target = -1;
    Pos pos = -1;
  };
  Place place(int row) const;
  Pos position(int row) const { return place(row).pos; }
  TextView* viewOf(int target) const;
  int targetCount() const { return static_cast<int>(m_sources.size()); }
  // A heading row: shows or hides what lies under it. False for a match row.
  bool toggle(int row);
  bool isCollapsed(int row) const;
  // The matches found in target `t` so far.
  int64_t matchCount(int t) const;
  // What the list holds, for its owner's figures (the first target's matches).
  const HitList& hits() const;
  int64_t needleLength(int target) const {
    return target >= 0 && target < targetCount() ? m_sources[static_cast<size_t>(target)].length : 0;
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Group {
    Pos start = 0;
    QString title;
    int64_t first = 0;  // its first match in the target's list
    int64_t count = 0;
    bool collapsed = false;
  };
  struct Source {
    QPointer<TextView> view;
    QString name;
    HitList hits;
    std::vector<Group> groups;
    int64_t length = 0;  // of a match in its text's bytes
    size_t cursor = 0;  // the group the last match went to
    bool collapsed = false;
  };
  // A stretch of rows: one heading, or matches [first, first + rows) of a target.
  struct Block {
    RowKind kind;
    int source;
    int group;  // -1: none
    int64_t first;
    int64_t rows;
  };
  std::vector<Block> Layout() const;
  // The block of `row` and the row its block starts at.
  std::pair<const Block*, int64_t> BlockOf(int row) const;
  QString HeadingText(const Block& b) const;

  std::vector<Source> m_sources;
  std::vector<Block> m_blocks;
  std::vector<int64_t> m_blockRow;  // the first row of each block
  int64_t m_rows = 0;
  bool m_byReport = false;
};

class FindResultsPane : public QWidget {
  Q_OBJECT
 public:
  explicit FindResultsPane(QWidget* parent = nullptr);
  ~FindResultsPane() override;

  // Lists every match of `options` (case and whole word as Find has them) in
  // `view`, replacing the list before, grouped under `groups` (none: a flat list).
  void start(TextView* view, const FindOptions& options, std::vector<FindResultGroup> groups = {});
  // The same over several texts, searched one after another, each under its
  // own heading row; the matches of each show as they come.
  void start(std::vector<FindTarget> targets, const FindOptions& options);
  // Stops a search still running and the texts not yet searched; the matches
  // listed so far stay.
  void cancel();
  bool isRunning() const;
  // The line above the list: "N matches of "what"" and the search's state.
  QString summary() const;
  FindResultsModel* model() const { return m_model; }
  UniformRowView* list() const { return m_list; }
  // Goes to the match of `row` in its view (selects it, brings its window
  // up); on a heading row, shows or hides its matches.
  void goToRow(int row);

 signals:
  // Poll results: more matches arrived, or the search ended.
  void progressed();
  void finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void poll();
  void updateSummary();
  // Starts the search of target m_current in its text.
  void startCurrent();
  TextView* currentView() const;

  FindResultsModel* m_model;
  UniformRowView* m_list;
  QLabel* m_summary;
  QPushButton* m_stop;
  QTimer* m_timer;
  std::vector<QPointer<TextView>> m_views;
  int m_current = 0;  // the target being searched
  uint32_t m_flags = 0;
  bool m_truncated = false;  // some text's list stopped at the cap
  bool m_cancelled = false;
  QString m_what;
  TextBuffer::FindAllState m_state = TextBuffer::FindAllState::None;
  bool m_textChanged = false;
};

}  // namespace tv
