// Keyboard, mouse, input method and clipboard of TextView, with the keys users
// of the platform's edit controls expect (Ctrl+Y redoes besides Ctrl+Shift+Z,
// Insert toggles overtype, Shift+Delete / Shift+Insert / Ctrl+Insert cut,
// paste and copy). Clipboard text is Unicode; it passes through Windows-1252.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <utility>

#include "richedit/buffer/Windows1252.h"
#include "richedit/view/TextViewPrivate.h"

namespace tv {

// Copies the box as text lines while a box is active; otherwise it copies the ordinary selection.
void TextView::copy() {
  d_->settlePendingEnd(true);  // a selection to the end means the whole text's end
  if (!hasSelection()) return;
  QGuiApplication::clipboard()->setText(d_->box.active ? boxText() : selectedText());
}

// Paste is offered only in an editable view whose clipboard holds text.
bool TextView::canPaste() const {
  if (d_->readOnly) return false;
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  return m && m->hasText();
}

void TextView::paste() {
  // refuseChange is asked before the clipboard is read, so a refused paste does no work.
  if (d_->refuseChange()) return;
  QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  // Pasted lines end like the line they go into.
  const Pos lineEnd = d_->blockFrom(d_->blockStartOf(d_->caret)).lineEnd;
  // The lineEnd < length test leaves the text's last line, which has no break, to take "\n" as it
  // is.
  if (lineEnd > 0 && lineEnd < d_->buf().length() && d_->buf().isLineEndCr(lineEnd - 1))
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  replaceSelection(text);
}

namespace {

// Keys the view handles itself even where the window has shortcuts on them.
bool isEditingKey(const QKeyEvent* e) {
  // The keypad flag is dropped, so keypad arrows, Enter and Delete count like the main ones.
  const auto mods = e->modifiers() & ~(Qt::KeypadModifier);
  const int key = e->key();
  if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
    switch (key) {
      case Qt::Key_A: case Qt::Key_C: case Qt::Key_V: case Qt::Key_X: case Qt::Key_Z: case Qt::Key_Y:
      case Qt::Key_Insert: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
      case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Up: case Qt::Key_Down:
        return true;
      default:
        return false;
    }
  }
  if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
    if (key == Qt::Key_Insert || key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Tab ||
        key == Qt::Key_Return || key == Qt::Key_Enter)
      return true;
    // Unmodified or shifted keys that type a printable character are also kept from window
    // shortcuts.
    return !e->text().isEmpty() && e->text().at(0).isPrint();
  }
  return false;
}

}  // namespace

bool TextView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress to this view instead
    // of firing a window shortcut bound to it.
    if (isEditingKey(ke)) {
      ke->accept();
      return true;
    }
  }
  // Tab is typed into the text rather than moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // QWidget::event would spend Tab on moving focus, so Tab is handed straight to keyPressEvent.
    // Ctrl+Tab and Alt+Tab are left to the base class.
    if (ke->key() == Qt::Key_Tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(ke);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

namespace {

// What a key does in the view; the tables below say which keys do it.
enum class KeyAction {
  // keyPressEvent carries out each action in its switch, with the extend flag taken from the
  // matching rule.
  CharBack, CharForward, WordBack, WordForward, LineUp, LineDown, PageUp, PageDown,
  LineStart, LineEnd, TextStart, TextEnd, ScrollUp, ScrollDown,
  DeleteChar, DeleteWord, BackspaceChar, BackspaceWord, NewLine, TypeTab,
  ToggleOvertype, Cut, Copy, CopyTable, Paste, SelectAll, Undo, Redo, FindNext,
};

struct StandardKeyRule {
  QKeySequence::StandardKey keys;
  KeyAction action;
  bool extend;  // moves the caret with the selection's anchor left where it is
};

// A fixed key combination and its action; extend means the same as in StandardKeyRule.
struct FixedKeyRule {
  QKeyCombination keys;
  KeyAction action;
  bool extend;
};

// The keys the platform names: moving, selecting, deleting, the clipboard.
constexpr StandardKeyRule kStandardKeys[] = {
    {QKeySequence::MoveToPreviousChar, KeyAction::CharBack, false},
    {QKeySequence::SelectPreviousChar, KeyAction::CharBack, true},
    {QKeySequence::MoveToNextChar, KeyAction::CharForward, false},
    {QKeySequence::SelectNextChar, KeyAction::CharForward, true},
    {QKeySequence::MoveToPreviousWord, KeyAction::WordBack, false},
    {QKeySequence::SelectPreviousWord, KeyAction::WordBack, true},
    {QKeySequence::MoveToNextWord, KeyAction::WordForward, false},
    {QKeySequence::SelectNextWord, KeyAction::WordForward, true},
    {QKeySequence::MoveToPreviousLine, KeyAction::LineUp, false},
    {QKeySequence::SelectPreviousLine, KeyAction::LineUp, true},
    {QKeySequence::MoveToNextLine, KeyAction::LineDown, false},
    {QKeySequence::SelectNextLine, KeyAction::LineDown, true},
    {QKeySequence::MoveToPreviousPage, KeyAction::PageUp, false},
    {QKeySequence::SelectPreviousPage, KeyAction::PageUp, true},
    {QKeySequence::MoveToNextPage, KeyAction::PageDown, false},
    {QKeySequence::SelectNextPage, KeyAction::PageDown, true},
    {QKeySequence::MoveToStartOfLine, KeyAction::LineStart, false},
    {QKeySequence::SelectStartOfLine, KeyAction::LineStart, true},
    {QKeySequence::MoveToEndOfLine, KeyAction::LineEnd, false},
    {QKeySequence::SelectEndOfLine, KeyAction::LineEnd, true},
    {QKeySequence::MoveToStartOfDocument, KeyAction::TextStart, false},
    {QKeySequence::SelectStartOfDocument, KeyAction::TextStart, true},
    {QKeySequence::MoveToEndOfDocument, KeyAction::TextEnd, false},
    {QKeySequence::SelectEndOfDocument, KeyAction::TextEnd, true},
    {QKeySequence::Delete, KeyAction::DeleteChar, false},
    {QKeySequence::DeleteEndOfWord, KeyAction::DeleteWord, false},
    {QKeySequence::DeleteStartOfWord, KeyAction::BackspaceWord, false},
    {QKeySequence::InsertParagraphSeparator, KeyAction::NewLine, false},
    {QKeySequence::InsertLineSeparator, KeyAction::NewLine, false},
    {QKeySequence::SelectAll, KeyAction::SelectAll, false},
    {QKeySequence::Cut, KeyAction::Cut, false},
    {QKeySequence::Copy, KeyAction::Copy, false},
    {QKeySequence::Paste, KeyAction::Paste, false},
    {QKeySequence::Undo, KeyAction::Undo, false},
    {QKeySequence::Redo, KeyAction::Redo, false},
};

// These are shorthands for building the QKeyCombination entries of kFixedKeys.
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// Keys without a standard sequence, and the edit-control keys that some
// platforms leave out of theirs (Ctrl+Y, Alt+Backspace, Shift+Delete, ...), so
// that they act alike everywhere. Looked at before the standard keys.
constexpr FixedKeyRule kFixedKeys[] = {
    {Qt::Key_Insert, KeyAction::ToggleOvertype, false},
    {kShift | Qt::Key_Insert, KeyAction::Paste, false},
    {kCtrl | Qt::Key_Insert, KeyAction::Copy, false},
    {kShift | Qt::Key_Delete, KeyAction::Cut, false},
    {kCtrl | kShift | Qt::Key_Delete, KeyAction::DeleteWord, false},
    {Qt::Key_Backspace, KeyAction::BackspaceChar, false},
    {kShift | Qt::Key_Backspace, KeyAction::BackspaceChar, false},
    {kCtrl | kShift | Qt::Key_Backspace, KeyAction::BackspaceWord, false},
    {kAlt | Qt::Key_Backspace, KeyAction::Undo, false},
    {kAlt | kShift | Qt::Key_Backspace, KeyAction::Undo, false},
    {kCtrl | Qt::Key_Y, KeyAction::Redo, false},
    {kCtrl | kShift | Qt::Key_Y, KeyAction::Redo, false},
    {kCtrl | kShift | Qt::Key_Z, KeyAction::Redo, false},
    // Shift changes nothing with these (Ctrl+Shift+C is Copy as table).
    {kCtrl | kShift | Qt::Key_A, KeyAction::SelectAll, false},
    {kCtrl | kShift | Qt::Key_C, KeyAction::CopyTable, false},
    {kCtrl | kShift | Qt::Key_X, KeyAction::Cut, false},
    {kCtrl | kShift | Qt::Key_V, KeyAction::Paste, false},
    // Ctrl+Up and Ctrl+Down scroll the text and leave the caret.
    {kCtrl | Qt::Key_Up, KeyAction::ScrollUp, false},
    {kCtrl | kShift | Qt::Key_Up, KeyAction::ScrollUp, false},
    {kCtrl | Qt::Key_Down, KeyAction::ScrollDown, false},
    {kCtrl | kShift | Qt::Key_Down, KeyAction::ScrollDown, false},
    {kCtrl | Qt::Key_PageUp, KeyAction::PageUp, false},
    {kCtrl | kShift | Qt::Key_PageUp, KeyAction::PageUp, true},
    {kCtrl | Qt::Key_PageDown, KeyAction::PageDown, false},
    {kCtrl | kShift | Qt::Key_PageDown, KeyAction::PageDown, true},
    // Tab is typed into the text; F3 repeats the last search.
    {Qt::Key_Tab, KeyAction::TypeTab, false},
    {kShift | Qt::Key_Tab, KeyAction::TypeTab, false},
    {Qt::Key_F3, KeyAction::FindNext, false},
};

const FixedKeyRule* fixedRuleFor(const QKeyEvent* e) {
  // Modifiers must match exactly, keypad flag aside. So Ctrl+Shift+Y matches only its own rule,
  // not the Ctrl+Y one.
  const QKeyCombination pressed(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key()));
  for (const FixedKeyRule& r : kFixedKeys)
    if (r.keys == pressed) return &r;
  return nullptr;
}

// The action of a key press, or nothing for a key the view leaves alone.
std::optional<std::pair<KeyAction, bool>> keyActionFor(const QKeyEvent* e) {
  // The fixed table wins where a key is in both tables. Among standard rules, the first one
  // QKeyEvent::matches accepts is taken.
  if (const FixedKeyRule* r = fixedRuleFor(e)) return std::pair(r->action, r->extend);
  for (const StandardKeyRule& r : kStandardKeys)
    if (e->matches(r.keys)) return std::pair(r.action, r.extend);
  return std::nullopt;
}

bool isModifierKey(int key) {
  // Only Ctrl, Shift, Alt and Meta pressed alone count; they leave a pending Ctrl+End waiting.
  return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

}  // namespace

void TextView::keyPressEvent(QKeyEvent* e) {
  Impl& d = *d_;
  // Whatever key follows a Ctrl+End that waits for the load acts at the true
  // end: the request is finished first (a modifier pressed on its own is no key).
  if (d.pendingEnd != Impl::PendingEnd::None && !isModifierKey(e->key())) d.settlePendingEnd(true);

  // Alt+Shift+arrows go to the box before either key table sees them.
  if (d.boxKey(e)) return;
  const auto found = keyActionFor(e);
  if (!found) {
    const QString text = e->text();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Any key with printable text and no Ctrl is typed, unless the view refuses changes; Alt-only
    // combinations included.
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint()) {
      if (!d.refuseChange()) d.typeText(text);
      return;
    }
    // Anything else, including Ctrl with unlisted keys, goes to the base class.
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  const auto [action, extend] = *found;
  const Pos selMin = std::min(d.anchor, d.caret), selMax = std::max(d.anchor, d.caret);
  switch (action) {
    case KeyAction::CharBack:
      // Without Shift, Left on a selection collapses it to its start instead of moving.
      if (!extend && selMin != selMax)
        d.moveCaret(selMin, false);
      else
        d.moveCaret(d.caret - std::max<Pos>(d.charSizeBefore(d.caret), d.lineBreakBefore(d.caret)), extend);
      return;
    case KeyAction::CharForward:
      if (!extend && selMin != selMax)
        d.moveCaret(selMax, false);
      else
        d.moveCaret(d.caret + std::max<Pos>(d.buf().charSizeAt(d.caret), d.lineBreakAt(d.caret)), extend);
      return;
    case KeyAction::WordBack: d.moveCaret(d.prevWordStart(d.caret), extend); return;
    case KeyAction::WordForward: d.moveCaret(d.nextWordStart(d.caret), extend); return;
    case KeyAction::LineUp: d.verticalMove(-1, extend); return;
    case KeyAction::LineDown: d.verticalMove(1, extend); return;
    case KeyAction::PageUp:
    case KeyAction::PageDown: {
      // A page is the page's rows less one, so one row stays in sight across the move. For
      // example, 30 rows moves 29, and a one-row page still moves 1.
      const int rows = std::max(1, d.pageRows() - 1);
      const int dir = action == KeyAction::PageDown ? 1 : -1;
      // The view and the caret move by the same number of rows.
      d.scrollRows(dir * rows);
      d.verticalMove(dir * rows, extend);
      return;
    }
    case KeyAction::LineStart: d.moveCaret(d.rowStart(d.caret), extend); return;
    case KeyAction::LineEnd: d.moveCaret(d.rowEnd(d.caret), extend); return;
    case KeyAction::TextStart: d.moveCaret(0, extend); return;
    case KeyAction::TextEnd:
      d.moveCaret(d.buf().length(), extend);
      // While the text still loads, the caret goes to the current end. pendingEnd records whether
      // to move or extend, so settlePendingEnd can later reach the true end.
      if (d.buf().isLoading()) d.pendingEnd = extend ? Impl::PendingEnd::Extend : Impl::PendingEnd::Move;
      return;
    case KeyAction::ScrollUp: d.scrollRows(-1); return;
    case KeyAction::ScrollDown: d.scrollRows(1); return;
    case KeyAction::DeleteChar: d.deleteForward(false); return;
    case KeyAction::DeleteWord: d.deleteForward(true); return;
    case KeyAction::BackspaceChar: d.deleteBackward(false); return;
    case KeyAction::BackspaceWord: d.deleteBackward(true); return;
    case KeyAction::NewLine: d.insertLineBreak(); return;
    case KeyAction::TypeTab: d.typeText(QStringLiteral("\t")); return;
    case KeyAction::ToggleOvertype: setOvertype(!d.overtype); return;
    case KeyAction::Cut: cut(); return;
    case KeyAction::Copy: copy(); return;
    case KeyAction::CopyTable: copyAsTable(); return;
    case KeyAction::Paste: paste(); return;
    case KeyAction::SelectAll: selectAll(); return;
    case KeyAction::Undo: undo(); return;
    case KeyAction::Redo: redo(); return;
    case KeyAction::FindNext: repeatLastFind(); return;
  }
}

Pos TextView::Impl::rowStart(Pos pos) const {
  validateCache();
  // Returns the start of the screen row holding pos; the row cache is checked first.
  return rowAt(pos).pos();
}

Pos TextView::Impl::rowEnd(Pos pos) const {
  // The end of a wrapped row is the start of the next: stop before its last character.
  validateCache();
  const RowRef r = rowAt(pos);
  const BlockLayout& L = *r.block->layout;
  const bool lastRow = r.row + 1 == static_cast<int>(L.rows().size());
  const int32_t end = L.rows()[r.row].end;
  // For example, a row with begin 0 and end 10 that is not its block's last row gives block start
  // + 9. An empty row, or the last row, gives its end.
  return r.block->ref.start + (lastRow || end == L.rows()[r.row].begin ? end : end - 1);
}

void TextView::Impl::deleteForward(bool word) {
  if (refuseChange()) return;
  const Pos selMin = std::min(anchor, caret), selMax = std::max(anchor, caret);
  if (selMin != selMax) {
    eraseRange(selMin, selMax, true, EditKind::Delete);
  } else if (caret < buf().length()) {
    // A word delete removes at least one byte, even where nextWordStart does not move past the
    // caret.
    const Pos to = word ? std::max(caret + 1, nextWordStart(caret))
                         : caret + std::max<Pos>(buf().charSizeAt(caret), lineBreakAt(caret));
    eraseRange(caret, to, false, EditKind::Delete);
  }
}

void TextView::Impl::deleteBackward(bool word) {
  if (refuseChange()) return;
  const Pos selMin = std::min(anchor, caret), selMax = std::max(anchor, caret);
  if (selMin != selMax) {
    eraseRange(selMin, selMax, true, EditKind::Backspace);
  } else if (caret > 0) {
    const Pos from =
        word ? std::min(caret - 1, prevWordStart(caret))
             : caret - std::max<Pos>(charSizeBefore(caret), lineBreakBefore(caret));
    eraseRange(from, caret, false, EditKind::Backspace);
  }
}

void TextView::Impl::insertLineBreak() {
  // A new line ends like the line it splits.
  const Pos len = buf().length();
  const Pos lineEnd = blockFrom(blockStartOf(caret)).lineEnd;
  // The break style is read before refuseChange, from the line the caret is on. The text's last
  // line, which has no break, gets "\n".
  const bool crlf = lineEnd < len && lineEnd > 0 && buf().isLineEndCr(lineEnd - 1);
  if (refuseChange()) return;
  const Pos selMin = std::min(anchor, caret), selMax = std::max(anchor, caret);
  // A break typed at a bare caret is a Typing edit; one that replaces a selection is Other.
  edit(selMin, selMax, crlf ? "\r\n" : "\n", selMin == selMax ? EditKind::Typing : EditKind::Other);
}

void TextView::inputMethodEvent(QInputMethodEvent* e) {
  // Only the committed string is typed; preedit text is neither shown nor stored.
  if (!e->commitString().isEmpty()) {
    if (!d_->refuseChange()) d_->typeText(e->commitString());
  }
  // The event is accepted even when a read-only view refuses the text.
  e->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return !d_->readOnly;
    case Qt::ImCursorRectangle: {
      QRectF r = d_->caretRect();
      // caretRect is in viewport coordinates, and the query wants the widget's, so it is moved by
      // the viewport's offset.
      return r.translated(viewport()->pos());
    }
    case Qt::ImFont:
      return d_->screenFont;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
      const Pos p = query == Qt::ImCursorPosition ? d_->caret : d_->anchor;
      // Both the cursor and the anchor are measured from the start of the caret's block, which is
      // the surrounding text.
      const Pos start = d_->blockStartOf(d_->caret);
      // In UTF-16 units of the surrounding text (one a byte in Windows-1252).
      if (textEncoding() == TextEncoding::Utf8 && p > start)
        return static_cast<int>(textRangeUnicode(start, p).size());
      return static_cast<int>(p - start);
    }
    case Qt::ImSurroundingText: {
      const BlockRef r = d_->blockFrom(d_->blockStartOf(d_->caret));
      return textRangeUnicode(r.start, r.end);
    }
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

void TextView::mousePressEvent(QMouseEvent* e) {
  Impl& d = *d_;
  // Other buttons go to the base class; only the left button selects.
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  // An Alt press starts a box and skips ordinary selection.
  if (d.boxPress(e)) return;
  const Pos pos = d.positionAt(e->position().toPoint());
  d.dragging = true;
  d.wordDrag = false;
  d.buf().breakUndoGroup();
  // Shift extends from the existing anchor; a plain click sets both ends to the clicked point.
  if (e->modifiers() & Qt::ShiftModifier)
    d.setSelection(d.anchor, pos);
  else
    d.setSelection(pos, pos);
  d.ensureVisible(d.caret);
}

void TextView::mouseMoveEvent(QMouseEvent* e) {
  Impl& d = *d_;
  // While a box drag is on, moves only reshape the box.
  if (d.boxDrag && (e->buttons() & Qt::LeftButton)) {
    d.boxMove(e->position().toPoint());
    return;
  }
  if (!d.dragging || !(e->buttons() & Qt::LeftButton)) return;
  d.lastDragPoint = e->position().toPoint();
  const int h = viewport()->height();
  if (d.lastDragPoint.y() < 0 || d.lastDragPoint.y() >= h) {
    // Outside the viewport, the point is kept in lastDragPoint and dragTimer is started; the
    // selection does not change here.
    if (!d.dragTimer.isActive()) d.dragTimer.start();
    return;
  }
  d.dragTimer.stop();
  const Pos pos = d.positionAt(d.lastDragPoint);
  if (d.wordDrag) {
    // Dragging before the double-clicked word anchors at the word's end, so that word stays whole
    // in the selection. For example, with the word at 10–15 and a drag to 4, the selection runs
    // from 15 to the start of the word holding 4.
    if (pos < d.wordAnchorBegin)
      d.setSelection(d.wordAnchorEnd, d.wordStart(pos));
    else
      d.setSelection(d.wordAnchorBegin, std::max(d.wordAnchorEnd, d.wordEnd(pos)));
  } else {
    d.setSelection(d.anchor, pos);
  }
  d.ensureVisible(d.caret);
}

void TextView::mouseReleaseEvent(QMouseEvent* e) {
  // Release ends both kinds of drag and stops the edge timer.
  d_->dragging = false;
  d_->boxDrag = false;
  d_->dragTimer.stop();
  e->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e) {
  Impl& d = *d_;
  if (e->button() != Qt::LeftButton) return;
  const Pos pos = d.positionAt(e->position().toPoint());
  // The word under the double-click becomes the anchor that a following drag grows from.
  const Pos a = d.wordStart(pos), b = d.wordEnd(pos);
  d.wordAnchorBegin = a;
  d.wordAnchorEnd = b;
  d.wordDrag = true;
  d.dragging = true;
  d.setSelection(a, b);
}

void TextView::wheelEvent(QWheelEvent* e) {
  const QPoint delta = e->angleDelta();
  if (e->modifiers() & Qt::ControlModifier) {
    // Ctrl+wheel is ignored here, so it passes to the parent widget.
    e->ignore();
    return;
  }
  if (delta.y() != 0 && !(e->modifiers() & Qt::ShiftModifier)) {
    // One wheel notch is 120 units. For example, a delta of +120 with 3 lines per notch scrolls -3
    // rows, which is up.
    const int rows = -delta.y() * QApplication::wheelScrollLines() / 120;
    if (rows != 0) d_->scrollRows(rows);
    e->accept();
    return;
  }
  // Shift+wheel and horizontal wheel go to the base class.
  QAbstractScrollArea::wheelEvent(e);
}

void TextView::focusInEvent(QFocusEvent* e) {
  // The caret blink restarts when focus returns.
  d_->restartBlink();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(e);
}

void TextView::focusOutEvent(QFocusEvent* e) {
  d_->blinkTimer.stop();
  // The caret is hidden while the view lacks focus.
  d_->caretOn = false;
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(e);
}

}  // namespace tv
