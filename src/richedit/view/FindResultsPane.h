// The Find All results pane: every match of a search in one text view, listed
// as the search's worker finds them (the count grows as they stream in), one
// row each with its page, its line, the section it lies in (when the owner
// names sections) and the line's text with the match marked. Enter or a
// double-click goes there; Esc (or Stop) cancels a search still running.
// Page, line, section and text are worked out from the view's text only for
// the rows on screen, and the list keeps each match's position alone, in a
// HitList under a view that keeps nothing per row: millions of matches cost a
// byte or two each. The list stops at TextBuffer::kFindAllMaxHits matches and
// says so.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/FindOptions.h"
#include "richedit/view/UniformRowView.h"

class QLabel;
class QPushButton;
class QTimer;

namespace tv {

class TextView;

class FindResultsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kPage, kLine, kSection, kText, kColumns };
  // The match's range inside the text of column kText (a QPoint: start, length).
  static constexpr int kMatchRole = Qt::UserRole + 1;
  // The match's position in the view's text (qint64).
  static constexpr int kPositionRole = Qt::UserRole + 2;

  explicit FindResultsModel(QObject* parent = nullptr);
  void reset(TextView* view, int64_t needleLength, std::function<QString(Pos)> sectionAt);
  // Takes every match of `hits` (all after the ones listed).
  void append(HitList& hits);
  // Rows whose page and line were not known yet (the index still being built).
  void refreshNumbers();
  Pos position(int row) const { return m_hits.at(row); }
  // What the list holds, for its owner's figures.
  const HitList& hits() const { return m_hits; }
  int64_t needleLength() const { return m_length; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QPointer<TextView> m_view;
  HitList m_hits;
  int64_t m_length = 0;
  std::function<QString(Pos)> m_sectionAt;
};

class FindResultsPane : public QWidget {
  Q_OBJECT
 public:
  explicit FindResultsPane(QWidget* parent = nullptr);
  ~FindResultsPane() override;

  // Lists every match of `options` (case and whole word as Find has them) in
  // `view`, replacing the list before; `sectionAt` names the section of a
  // position (null: no Section column).
  void start(TextView* view, const FindOptions& options, std::function<QString(Pos)> sectionAt = {});
  // Stops a search still running; the matches listed so far stay.
  void cancel();
  bool isRunning() const;
  // The line above the list: "N matches of "what"" and the search's state.
  QString summary() const;
  FindResultsModel* model() const { return m_model; }
  UniformRowView* list() const { return m_list; }
  // Goes to the match of `row` in its view (selects it, brings its window up).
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

  FindResultsModel* m_model;
  UniformRowView* m_list;
  QLabel* m_summary;
  QPushButton* m_stop;
  QTimer* m_timer;
  QPointer<TextView> m_view;
  QString m_what;
  TextBuffer::FindAllState m_state = TextBuffer::FindAllState::None;
  bool m_textChanged = false;
};

}  // namespace tv
