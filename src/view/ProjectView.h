// The report view: the one view of every document, a TextView that keeps the
// shared screen font and word-wrap mode, shows the caret's line in the status
// bar, sets fonts and character effects, toggles the insert state on the
// Insert key and opens File Properties.
#pragma once

#include "core/DocPrefs.h"
#include "docview/View.h"
#include "richedit/view/TextView.h"

#include <QFont>

namespace tv {

class ReportDocument;

class CProjectView : public TextView, public View {
  Q_OBJECT
 public:
  // Loads the shared settings, then creates the control with its default
  // character format and the screen font, and applies the word-wrap mode.
  explicit CProjectView(QWidget* parent = nullptr);
  // Saves the shared settings that this view changed, and where the report
  // was left (its top line and caret) beside its recent-file entry.
  ~CProjectView() override;

  QWidget* GetWidget() override { return this; }
  // Takes the document's margins as print margins (twips), shows the line
  // display, and returns to where the report was left when it was last
  // closed, if the file has not changed since (as its text arrives).
  void OnInitialUpdate() override;
  // "Ln %u of %u" in the line-display pane (59142).
  void UpdateLineDisplay() override;
  // The text UpdateLineDisplay shows.
  QString LineDisplayText() const;
  // The caret's column in characters from 1, and the text's encoding.
  QString ColumnDisplayText() const;
  bool IsRichText() const;  // the document's text came from rich text
  // The lines the line display counts (the empty line after a last line feed is not one).
  int64_t ShownLineCount() const;
  // "Page %u of %u": the caret's page (form feeds, as printed) and the pages
  // known so far, shown beside the line display (pane 59150).
  QString PageDisplayText() const;
  // Edit > Go To (Ctrl+G): a page, a line or a section (Prompts::RunGoTo).
  void OnGoTo();
  // Puts the caret at `pos` and makes its line the top line.
  void GoToPosition(int64_t pos);

  // Toggles word wrap, with the formatting notice in the message line meanwhile.
  virtual void WrapChanged();
  bool IsWordWrap() const { return m_bWordWrap != 0; }

  // Set Font (1005): asks for a font (Prompts::ChooseFont) starting from the
  // selection's format (or the default format) and applies it to the selection, or to the whole text
  // without counting that as a change of the report.
  void OnSetFont();
  // File Properties (32781) for the document's file (Prompts::ShowFileProperties).
  void OnFileProperties();

  // The document's print margins in twips (taken at the initial update).
  Rect PrintMarginsTwips() const { return m_rectMargin; }
  // The character format the control was created with.
  const CharFormat& DefaultCharFormat() const { return m_defaultFormat; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Create();
  void RegisterCommands();
  void OnTextChanged();
  void ToggleEffect(uint32_t effect);
  ReportDocument* GetReportDocument() const;
  // The path under which this view's place is kept (empty: none, e.g. a new
  // document or a project report shown a section at a time).
  QString PlacePath() const;
  void RememberPlace();
  void ReturnToPlace();
  bool IsInActiveFrame() const;

  QFont m_font;                 // the screen font given to the control
  int m_bWordWrap = 0;
  CharFormat m_defaultFormat;
  Rect m_rectMargin;            // print margins in twips
  bool m_bWrapNotice = false;   // the message line says that a search wrapped
};

}  // namespace tv
