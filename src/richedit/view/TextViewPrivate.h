// The inside of TextView, shared by its three source files: state and blocks
// (TextView.cpp), painting (TextViewPaint.cpp) and input (TextViewInput.cpp).
//
// The view keeps its scroll position as a text position, the start of the top
// row, so it never needs the line index to paint: blocks are found by bounded
// scans around a position (see BlockLayout.h). The index only turns positions
// into line numbers for the scroll bar and the line operations.
#pragma once

#include <QTimer>

class QKeyEvent;
class QMouseEvent;
class QPainter;

#include <memory>
#include <unordered_map>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/BlockLayout.h"
#include "richedit/view/TextView.h"

namespace tv {

// Where one block lies in the text.
struct BlockRef {
  Pos start = 0;
  Pos end = 0;       // end of the bytes shown (a CR before the LF is left out)
  Pos lineEnd = 0;   // the LF's position, the text's length, or the block boundary
  Pos next = -1;     // start of the following block; -1 after the last block
  bool lastOfLine = true;
};

struct BlockEntry {
  BlockRef ref;
  std::unique_ptr<BlockLayout> layout;
};

// A row on screen: the block it belongs to and its index there.
struct RowRef {
  const BlockEntry* block = nullptr;
  int row = 0;
  Pos pos() const { return block->ref.start + block->layout->rows()[row].begin; }
};

struct TextView::Impl {
  explicit Impl(TextView* view);

  TextView* q;
  // The text shown: the document's, shared with its other views (a view made
  // on its own starts with a text of its own).
  std::shared_ptr<TextBuffer> text;
  int listenerId = 0;
  bool ownReset = false;  // this view is replacing the text: it resets itself after
  TextBuffer& buf() const { return *text; }
  void listenTo(std::shared_ptr<TextBuffer> shared);
  Pos anchor = 0;
  Pos caret = 0;
  qreal desiredX = -1;  // x kept across Up/Down; -1: take it from the caret
  Pos topPos = 0;       // start of the top row
  WrapMode wrap = WrapMode::None;
  bool readOnly = false;
  bool overtype = false;
  bool caretOn = true;
  bool dragging = false;
  bool wordDrag = false;
  Pos wordAnchorBegin = 0, wordAnchorEnd = 0;
  // Box selection (TextViewBox.cpp): corners as line starts and columns;
  // while it is on, anchor and caret are one position (the caret's corner).
  struct Box {
    bool active = false;
    Pos anchorLine = 0, caretLine = 0;
    int anchorColumn = 0, caretColumn = 0;
  } box;
  bool boxDrag = false;
  bool skipPageHeaders = false;
  bool boxPress(QMouseEvent* e);       // Alt+press: true when it began or extended a box
  void boxMove(QPoint viewportPoint);
  bool boxKey(QKeyEvent* e);           // Alt+Shift+arrows: true when handled
  void setBoxCaret(Pos line, int column, bool extend);
  void paintBox(QPainter& p, const BlockEntry& b, qreal left, qreal top, const QColor& color) const;
  qreal cellWidth() const;
  bool syncingScrollBars = false;
  bool quietChange = false;  // a change that is not an edit (screen font): no textChanged
  // Ctrl+End (Extend: with Shift) pressed while the text was still arriving:
  // the caret went to the end of what had arrived and goes on to the true end
  // when the load completes, unless the caret was placed otherwise meanwhile.
  enum class PendingEnd { None, Move, Extend };
  PendingEnd pendingEnd = PendingEnd::None;
  int64_t polledLines = -1;  // what the index poll last reported
  Pos polledLength = -1;
  bool loadFailReported = false;
  SourceChange sourceReported = SourceChange::None;
  void pollSource();  // reports a change of the file under the text, as its reads found it
  bool lastModified = false;
  QFont screenFont;
  BlockMarker blockMarker;
  QTimer blinkTimer;
  QTimer indexTimer;
  QTimer dragTimer;
  QPoint lastDragPoint;
  qreal widestRow = 0;
  static constexpr int kPadding = 3;

  // Layout cache, keyed by block start; dropped whenever text, formats or width change.
  mutable std::unordered_map<Pos, std::unique_ptr<BlockEntry>> cache;
  mutable uint64_t cacheRevision = ~0ull;
  mutable qreal cacheWidth = -1;
  mutable Pos maxTopCache = -1;

  // ---- blocks
  BlockRef blockFrom(Pos start) const;   // the block starting at `start`
  Pos blockStartOf(Pos pos) const;       // the start of the block showing `pos`
  const BlockEntry& entry(Pos blockStart) const;
  const BlockEntry& entryAt(Pos pos) const { return entry(blockStartOf(pos)); }
  qreal wrapWidth() const;
  void validateCache() const;
  void dropCache();

  // ---- rows
  RowRef rowAt(Pos pos) const;           // the row showing `pos`
  bool nextRow(RowRef& r) const;         // false at the last row
  bool prevRow(RowRef& r) const;         // false at the first row
  Pos maxTop() const;                    // the top row start that shows the last page
  int pageRows() const;                  // rows that fit on screen from the top
  qreal rowHeight(const RowRef& r) const { return r.block->layout->rows()[r.row].height; }

  // ---- scrolling
  void setTop(Pos pos);                  // clamps, snaps to a row start, updates bars
  void scrollRows(int64_t rows);
  void ensureVisible(Pos pos);
  void updateScrollBars();
  void onVerticalBar(int value);
  int64_t scrollScale() const;

  // ---- caret and selection
  Pos normalize(Pos pos) const;          // clamp; a position between CR and LF goes before the CR
  void setSelection(Pos newAnchor, Pos newCaret, bool keepDesiredX = false);
  void moveCaret(Pos pos, bool extend, bool keepDesiredX = false);
  Pos positionAt(QPoint viewportPoint) const;
  QRectF caretRect() const;              // in viewport coordinates; empty when off screen
  // Word selection and word moves: a byte's class (a letter by the encoding).
  enum class ByteClass { Word, Blank, Break, Other };
  ByteClass classOf(char c) const;
  // Characters in the text's encoding (TextViewEncoding.cpp): the size of the
  // one ending at pos, and how many `bytes` hold.
  Pos charSizeBefore(Pos pos) const;
  Pos charCount(std::string_view bytes) const;
  Pos wordStart(Pos pos) const;
  Pos wordEnd(Pos pos) const;
  Pos nextWordStart(Pos pos) const;
  Pos prevWordStart(Pos pos) const;
  Pos lineBreakBefore(Pos pos) const;    // size of the line break ending just before pos (0, 1, 2)
  Pos lineBreakAt(Pos pos) const;        // size of the line break starting at pos (0, 1, 2)
  void verticalMove(int64_t rows, bool extend);
  Pos rowStart(Pos pos) const;           // Home: the start of the row that shows pos
  Pos rowEnd(Pos pos) const;             // End: the end of that row (before a wrapped row's last character)
  void restartBlink();

  // ---- editing
  // True (after a beep) when the view is read-only: the one refusal of every change.
  bool refuseChange();
  bool edit(Pos from, Pos to, std::string_view bytes, EditKind kind);
  // Delete or Backspace over [from, to): the selection (its own undo step) or
  // the characters beside the caret (merged into a run of deletions).
  void eraseRange(Pos from, Pos to, bool selection, EditKind run);
  // Delete and Backspace: the selection, else the character (a whole CR LF)
  // or with `word` the word beside the caret.
  void deleteForward(bool word);
  void deleteBackward(bool word);
  // Return: a line break like the one that ends the caret's line, over the selection.
  void insertLineBreak();
  bool typeText(const QString& text);
  void onBufferChange(const TextChange& change);
  void afterReset();
  void pollIndex();
  // Waits for the rest of a load with the busy cursor (no-op when it is all there).
  void waitForLoad() const;
  // Finishes a Ctrl+End that waits for the load: at once when the load is
  // complete, else only with `wait` (busy cursor until the text is all there).
  void settlePendingEnd(bool wait);
};

}  // namespace tv
