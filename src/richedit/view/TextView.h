// TextView: the widget that shows and edits a TextBuffer, our stand-in for the
// rich-edit control. It paints only the rows on screen, straight from the
// buffer, so a gigabyte report scrolls like a small one: bytes are drawn through
// the Windows-1252 table, a CR before an LF is not drawn, a form feed becomes a
// faint rule across the view where a page begins, tabs stop every 8 columns and
// other control bytes show as placeholders. Lines are counted as logical lines
// (each ends after an LF) everywhere: scroll bar, line numbers, first visible
// line and line scrolling, wrapped or not.
//
// The operations follow the rich-edit messages the report views use; each is
// named next to it. Positions are byte offsets (one byte is one character).
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/EditStream.h"
#include "richedit/buffer/ByteBlock.h"
#include "richedit/buffer/CharFormat.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/FindOptions.h"

class QPainter;
class QPaintDevice;
class QTimer;

namespace tv {

// A character range as EM_EXGETSEL / EM_EXSETSEL carry it: [min, max).
struct CharRange {
  int64_t min = 0;
  int64_t max = 0;
  bool operator==(const CharRange&) const = default;
};

enum class WrapMode {
  None,    // long lines run off to the right; horizontal scrolling
  Window,  // long lines wrap at the window's right edge
};

// Which characters a character format applies to (SCF_SELECTION, SCF_DEFAULT, SCF_ALL).
enum class FormatTarget { Selection, Default, All };

// One EM_FORMATRANGE request: lay out [cpMin, cpMax) into `rc` on `device`.
struct FormatRange {
  QPaintDevice* device = nullptr;  // measured at its logical resolution (printer, PDF, image)
  QPainter* painter = nullptr;     // when rendering: a painter active on `device`; if null
                                   // while rendering, the call opens one itself
  QRect rc;                        // the text rectangle in twips (1440 per inch), in the
                                   // device's coordinates (origin = the device's (0, 0))
  QRect rcPage;                    // the page rectangle in twips (kept for the caller)
  int64_t cpMin = 0;
  int64_t cpMax = -1;              // -1: up to the end of the text
  // When set, adjusts each run's font before layout (printing puts an
  // installed fixed-pitch face in place of a missing one).
  std::function<void(QFont&)> adjustFont;
};

// Lays out the characters of `range` from `buffer` into the rectangle, breaking
// lines at LF and wrapping long lines at the rectangle's width (at a blank when
// there is one), and draws them when `render` is set. Returns the position of the
// first character that did not fit; cpMax (clamped to the text) when everything
// fit; cpMin when not even one line fits. Form feeds are not drawn.
int64_t formatRange(const TextBuffer& buffer, const FormatRange& range, bool render);

class TextView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TextView(QWidget* parent = nullptr);
  ~TextView() override;

  // ---- text -------------------------------------------------------------------------
  // The text shown. A view made on its own has a text of its own; a document
  // hands its text to each of its views (setBuffer), which then keep only the
  // caret, selection, scroll position and layout. Replacing the text through
  // any view, or through the text itself, starts every view that shows it over.
  TextBuffer& buffer();
  const TextBuffer& buffer() const;
  // Shows `text` from now on (caret and scroll position to 0).
  void setBuffer(std::shared_ptr<TextBuffer> text);
  std::shared_ptr<TextBuffer> sharedBuffer() const;
  // The format a text takes before anything formats it (Courier New, 10 points).
  static CharFormat initialFormat();
  // EM_STREAMIN (SF_TEXT): replaces the whole text with what the callback delivers;
  // `stream.error` receives the callback's failure, and what arrived before it stays.
  // Returns the number of characters read. Caret and scroll position to 0, undo
  // emptied, not modified; big texts go on being indexed in the background while
  // the view already shows and scrolls them. With a background load (see
  // StreamInOptions) it returns after the first bytes; the text then grows at its
  // end as the rest arrives (the view takes it in on its index timer, without
  // textChanged), and edits, search, format changes, Select All, textRange(.., -1)
  // and formatRange to the end wait for the rest. Closing the view cancels the
  // load. Emits textReplaced (not textChanged: a load is not an edit) and the
  // selection/caret signals.
  int64_t streamIn(EditStream& stream, const StreamInOptions& options = {});
  // The same, taking over a loaded block as the text without copying it.
  void adoptBlock(ByteBlock block);
  // The same with a copy of `bytes` (small texts, tests).
  void setText(std::string_view bytes);
  // The same with the regular file `fd` (taken over) as the text, read from the
  // file on demand (TextBuffer::openFile); `path` is the name it was opened by.
  // sourceChanged tells when reading it finds the file changed.
  // False (the text empty) when fd is no regular file.
  bool openFile(int fd, const std::string& path);
  // The same with a range of the file, or a reader along the index pass.
  bool openFile(int fd, const std::string& path, const FileOpenOptions& options);

  int64_t textLength() const;                          // EM_GETTEXTLENGTHEX (GTL_NUMCHARS)
  QByteArray textRange(int64_t min, int64_t max) const;  // EM_GETTEXTRANGE (bytes; max -1 = end)
  QString textRangeUnicode(int64_t min, int64_t max) const;  // same through the text's encoding

  // ---- encoding (TextViewEncoding.cpp) -------------------------------------------------
  // How the text's bytes read as characters: Windows-1252 (one byte, one
  // column) or UTF-8 (a multibyte character is one column and one caret step).
  // Setting it changes no byte and is no edit; every view of the text shows it anew.
  TextEncoding textEncoding() const;
  void setTextEncoding(TextEncoding encoding);
  // The column of `pos` (pos < 0: the caret's) counted in characters from its
  // line's start, from 0: what the status bar shows.
  int64_t columnOf(int64_t pos) const;

  // ---- lines and scrolling (logical lines, counted from 0) ----------------------------
  int64_t lineCount() const;                  // EM_GETLINECOUNT (lines indexed so far)
  int64_t lineFromChar(int64_t pos) const;    // EM_EXLINEFROMCHAR; pos < 0: the caret's line
  int64_t lineIndex(int64_t line) const;      // EM_LINEINDEX; line < 0: the caret's line
  int64_t firstVisibleLine() const;           // EM_GETFIRSTVISIBLELINE
  // EM_LINESCROLL: scroll by `lines` logical lines (negative = up) and `columns`
  // character widths (ignored while wrapping). Clamped at both ends.
  void lineScroll(int64_t lines, int64_t columns = 0);
  void setFirstVisibleLine(int64_t line);     // make `line` the top line (clamped)
  // Makes the line holding `pos` the top line (its first row when wrapped), near
  // the end no further than the last page, as scrolling stops. Works from the
  // position itself, so it needs neither the line index nor a finished load.
  void scrollToTop(Pos pos);
  void ensureVisible(int64_t pos);            // EM_SCROLLCARET for any position
  // True while the text is still being loaded or its line index built in the
  // background; the view polls both and grows its scroll range as lines become known.
  bool isIndexing() const;
  // Room of `pixels` across the top of the view, above the text, for a bar
  // of the window's own (a notice): the text area shrinks, the bar covers nothing.
  void setTopMargin(int pixels);

  // ---- selection and caret -------------------------------------------------------------
  CharRange selection() const;                // EM_EXGETSEL (min <= max)
  // EM_EXSETSEL: anchor at `min`, caret at `max` (either order). {0, -1} selects all;
  // min < 0 removes the selection and leaves the caret at its end. Positions are
  // clamped to the text. Scrolls the caret into view. Returns the resulting selection.
  CharRange setSelection(int64_t min, int64_t max);
  int64_t caretPosition() const;
  int64_t anchorPosition() const;
  void selectAll();
  bool hasSelection() const;                  // also a box
  QString selectedText() const;               // Unicode through Windows-1252

  // ---- box selection and Copy as table (TextViewBox.cpp) ----------------------------
  // Alt+drag and Alt+Shift+arrows select a box of columns across lines (not
  // while wrapping: the view says so). Columns count as drawn: a form feed
  // takes none, tabs stop every 8. Any other selection ends the box.
  bool hasBoxSelection() const;
  // Selects the box between two corners (logical line, column); columns
  // [min, max) of lines min..max. False when wrapping or a line is not known.
  bool setBoxSelection(int64_t anchorLine, int anchorColumn, int64_t caretLine, int caretColumn);
  // The box's text, a line each, trailing blanks trimmed; see BoxLines.
  QString boxText() const;
  // Whether copies leave out form-feed lines and the repeated page headings
  // of the pages after the selection's first.
  bool skipPageHeaders() const;
  void setSkipPageHeaders(bool skip);
  // The lines Copy as table cuts: the box, or the whole lines the selection
  // touches; page headings after the first page always left out.
  std::vector<std::string> tableLines() const;

  // ---- editing ------------------------------------------------------------------------
  bool isReadOnly() const;
  void setReadOnly(bool readOnly);            // EM_SETREADONLY
  bool isModified() const;                    // EM_GETMODIFY
  void setModified(bool modified);            // EM_SETMODIFY (false = this is the save point)
  bool isOvertype() const;
  void setOvertype(bool overtype);            // the Insert key toggles it
  bool canUndo() const;
  bool canRedo() const;
  bool canPaste() const;
  // EM_REPLACESEL: replaces the selection (or inserts at the caret); refused (false)
  // while read-only. Unicode goes through Windows-1252, unmappable characters as '?'.
  bool replaceSelection(const QString& text);
  bool replaceSelectionBytes(const QByteArray& bytes);

  // ---- character formats ----------------------------------------------------------------
  // EM_GETCHARFORMAT: the default format, or the selection's (mixed properties have
  // their mask bits cleared; an empty selection gives the format at the caret).
  CharFormat charFormat(FormatTarget which) const;
  // EM_SETCHARFORMAT: applies the properties in `format.mask`. Returns false when refused
  // (a size of 0 or below, or above 1638 points). Works on read-only views too: a look is
  // not text, and a read-only report may still change its font. Selection and All are
  // edits (undoable, modified flag, textChanged); Default only changes how text not
  // formatted otherwise looks.
  bool setCharFormat(const CharFormat& format, FormatTarget which);
  // WM_SETFONT: the font becomes the default format and the format of the whole text,
  // without touching the modified flag or undo. Size from its point size, or from its
  // pixel size at the view's resolution.
  void setScreenFont(const QFont& font);
  QFont screenFont() const;

  // ---- wrapping ------------------------------------------------------------------------
  WrapMode wrapMode() const;
  void setWrapMode(WrapMode mode);            // EM_SETTARGETDEVICE (0: window, 1: none)

  // ---- search ---------------------------------------------------------------------------
  // Finds the next match from the selection in the direction asked, selects it and
  // scrolls it into view. Past the end (or, going up, the start) it goes on once
  // from the other end, up to where it began, and then emits findWrapped. False
  // (selection unchanged) when the text has no match at all.
  bool findNext(const FindOptions& options);
  // F3: repeats the process's last search (lastFind()) in this view; false (and
  // textNotFound) when there is none or nothing is found.
  bool repeatLastFind();
  // True when the selection is exactly a match of `options` (Replace's first press finds).
  bool selectionMatches(const FindOptions& options) const;
  // Replaces every match in the text with `with` as one undo step; the number
  // replaced. A long one shows its progress (ProgressTask); -1 when the user
  // cancelled it, and then nothing was replaced.
  int64_t replaceAll(const FindOptions& options, const QString& with);

  // ---- marks under the text ----------------------------------------------------------------
  // Called for each block on screen before its text is drawn (a comparison marks
  // changed lines and fields): `blockStart` is its first position, `rect` its rows
  // in viewport coordinates, `xOf(offset)` the x of an offset into it. Null: none.
  using BlockMarker = std::function<void(QPainter&, Pos blockStart, const QRectF& rect,
                                         const std::function<qreal(int32_t)>& xOf)>;
  void setBlockMarker(BlockMarker marker);

  // ---- printing -------------------------------------------------------------------------
  // EM_FORMATRANGE over this view's text; see the free function above.
  int64_t formatRange(const FormatRange& range, bool render) const;
  // EM_FORMATRANGE with no record: forget what formatting cached (the screen's
  // layouts too; they are made again as rows come into view).
  void releaseFormatCache();

 public slots:
  void cut();            // WM_CUT
  void copy();           // WM_COPY
  // Ctrl+Shift+C: the box or the selected lines cut into table cells, on the
  // clipboard as TAB-separated text, CSV and an HTML table.
  void copyAsTable();
  void paste();          // WM_PASTE
  void undo();           // EM_UNDO
  void redo();           // EM_REDO
  void clear();          // WM_CLEAR: deletes the selection

 signals:
  void textChanged();                    // EN_CHANGE: after every edit of the text
  void undoHistoryLost();                // an edit was made but found no memory for its undo
                                         // record: the history before it is gone
  void textReplaced();                   // after streamIn / adoptBlock / setText
  void selectionChanged();               // the selection (anchor or caret) moved
  void caretMoved(qint64 position);      // the caret moved (also when the selection changed)
  void overtypeChanged(bool overtype);   // Insert toggled overtype
  void readOnlyChanged(bool readOnly);
  void modificationChanged(bool modified);
  void indexingFinished();               // the whole line index is known (line counts are
                                         // final: a time to refresh a line display)
  void loadFailed(quint32 error);        // a background load (or its line index) failed:
                                         // the text shown is not the whole file
  void sourceChanged();                  // reading a file-backed text found the file changed
                                         // (see buffer().sourceChange()); once per change seen
  void indexingProgressed();             // more lines are known (or more text arrived) while
                                         // loading or indexing: line counts grew
  void findWrapped(bool down);           // a search went past the end (down) or the start
                                         // and found its match from the other end
  void textNotFound(const QString& what);  // F3 found nothing more (the window tells the user)

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool event(QEvent* event) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  friend struct Impl;
};

}  // namespace tv
