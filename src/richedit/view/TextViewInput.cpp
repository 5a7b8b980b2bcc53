// Keyboard, mouse, input method and clipboard of TextView, with the keys users
// of the platform's edit controls expect (Ctrl+Y redoes besides Ctrl+Shift+Z,
// Insert toggles overtype, Shift+Delete / Shift+Insert / Ctrl+Insert cut,
// paste and copy). Clipboard text is Unicode; it passes through Windows-1252.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "richedit/buffer/Windows1252.h"
#include "richedit/view/TextViewPrivate.h"

namespace tv {

void TextView::copy() {
  d_->settlePendingEnd(true);  // a selection to the end means the whole text's end
  if (!hasSelection()) return;
  QGuiApplication::clipboard()->setText(selectedText());
}

bool TextView::canPaste() const {
  if (d_->readOnly) return false;
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  return m && m->hasText();
}

void TextView::paste() {
  if (d_->refuseChange()) return;
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  replaceSelection(text);
}

namespace {

// Keys the view handles itself even where the window has shortcuts on them.
bool isEditingKey(const QKeyEvent* e) {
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
    return !e->text().isEmpty() && e->text().at(0).isPrint();
  }
  return false;
}

}  // namespace

bool TextView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (isEditingKey(ke)) {
      ke->accept();
      return true;
    }
  }
  // Tab is typed into the text rather than moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(ke);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TextView::keyPressEvent(QKeyEvent* e) {
  Impl& d = *d_;
  const auto mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  // Whatever key follows a Ctrl+End that waits for the load acts at the true
  // end: the request is finished first (a modifier pressed on its own is no key).
  if (d.pendingEnd != Impl::PendingEnd::None && e->key() != Qt::Key_Control && e->key() != Qt::Key_Shift &&
      e->key() != Qt::Key_Alt && e->key() != Qt::Key_Meta)
    d.settlePendingEnd(true);
  const Pos len = d.buf.length();
  const Pos selMin = std::min(d.anchor, d.caret), selMax = std::max(d.anchor, d.caret);

  switch (e->key()) {
    case Qt::Key_Left:
      if (alt) break;
      if (!shift && !ctrl && selMin != selMax)
        d.moveCaret(selMin, false);
      else if (ctrl)
        d.moveCaret(d.prevWordStart(d.caret), shift);
      else
        d.moveCaret(d.caret - std::max<Pos>(1, d.lineBreakBefore(d.caret)), shift);
      return;
    case Qt::Key_Right:
      if (alt) break;
      if (!shift && !ctrl && selMin != selMax)
        d.moveCaret(selMax, false);
      else if (ctrl)
        d.moveCaret(d.nextWordStart(d.caret), shift);
      else
        d.moveCaret(d.caret + std::max<Pos>(1, d.lineBreakAt(d.caret)), shift);
      return;
    case Qt::Key_Up:
      if (alt) break;
      if (ctrl) {
        d.scrollRows(-1);
        return;
      }
      d.verticalMove(-1, shift);
      return;
    case Qt::Key_Down:
      if (alt) break;
      if (ctrl) {
        d.scrollRows(1);
        return;
      }
      d.verticalMove(1, shift);
      return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int rows = std::max(1, d.pageRows() - 1);
      const int dir = e->key() == Qt::Key_PageDown ? 1 : -1;
      d.scrollRows(dir * rows);
      d.verticalMove(dir * rows, shift);
      return;
    }
    case Qt::Key_Home:
      if (ctrl) {
        d.moveCaret(0, shift);
      } else {
        d.validateCache();
        const RowRef r = d.rowAt(d.caret);
        d.moveCaret(r.pos(), shift);
      }
      return;
    case Qt::Key_End:
      if (ctrl) {
        d.moveCaret(len, shift);
        if (d.buf.isLoading()) d.pendingEnd = shift ? Impl::PendingEnd::Extend : Impl::PendingEnd::Move;
      } else {
        d.validateCache();
        const RowRef r = d.rowAt(d.caret);
        const BlockLayout& L = *r.block->layout;
        const bool lastRow = r.row + 1 == static_cast<int>(L.rows().size());
        const int32_t end = L.rows()[r.row].end;
        d.moveCaret(r.block->ref.start + (lastRow || end == L.rows()[r.row].begin ? end : end - 1), shift);
      }
      return;
    case Qt::Key_Insert:
      if (mods == Qt::NoModifier) setOvertype(!d.overtype);
      else if (shift && !ctrl) paste();
      else if (ctrl && !shift) copy();
      return;
    case Qt::Key_Delete:
      if (shift && !ctrl) {
        cut();
        return;
      }
      if (d.refuseChange()) return;
      if (selMin != selMax) {
        d.eraseRange(selMin, selMax, true, EditKind::Delete);
      } else if (d.caret < len) {
        const Pos to = ctrl ? std::max(d.caret + 1, d.nextWordStart(d.caret))
                            : d.caret + std::max<Pos>(1, d.lineBreakAt(d.caret));
        d.eraseRange(d.caret, to, false, EditKind::Delete);
      }
      return;
    case Qt::Key_Backspace:
      if (alt && !ctrl) {
        undo();
        return;
      }
      if (d.refuseChange()) return;
      if (selMin != selMax) {
        d.eraseRange(selMin, selMax, true, EditKind::Backspace);
      } else if (d.caret > 0) {
        const Pos from = ctrl ? std::min(d.caret - 1, d.prevWordStart(d.caret))
                              : d.caret - std::max<Pos>(1, d.lineBreakBefore(d.caret));
        d.eraseRange(from, d.caret, false, EditKind::Backspace);
      }
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (ctrl || alt) break;
      // A new line ends like the line it splits.
      const Pos lineEnd = d.blockFrom(d.blockStartOf(d.caret)).lineEnd;
      const bool crlf = lineEnd < len && lineEnd > 0 && d.buf.at(lineEnd - 1) == '\r';
      if (d.refuseChange()) return;
      const Pos a = std::min(d.anchor, d.caret), b = std::max(d.anchor, d.caret);
      d.edit(a, b, crlf ? "\r\n" : "\n", a == b ? EditKind::Typing : EditKind::Other);
      return;
    }
    case Qt::Key_Tab:
      if (ctrl || alt) break;
      d.typeText(QStringLiteral("\t"));
      return;
    case Qt::Key_F3:
      if (mods == Qt::NoModifier) {
        repeatLastFind();
        return;
      }
      break;
    default:
      break;
  }

  if (ctrl && !alt) {
    switch (e->key()) {
      case Qt::Key_A: selectAll(); return;
      case Qt::Key_C: copy(); return;
      case Qt::Key_X: cut(); return;
      case Qt::Key_V: paste(); return;
      case Qt::Key_Y: redo(); return;
      case Qt::Key_Z:
        if (shift) redo(); else undo();
        return;
      default:
        break;
    }
  }

  const QString text = e->text();
  if (!ctrl && !text.isEmpty() && text.at(0).isPrint()) {
    if (d.refuseChange()) return;
    d.typeText(text);
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void TextView::inputMethodEvent(QInputMethodEvent* e) {
  if (!e->commitString().isEmpty()) {
    if (!d_->refuseChange()) d_->typeText(e->commitString());
  }
  e->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return !d_->readOnly;
    case Qt::ImCursorRectangle: {
      QRectF r = d_->caretRect();
      return r.translated(viewport()->pos());
    }
    case Qt::ImFont:
      return d_->screenFont;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
      const Pos p = query == Qt::ImCursorPosition ? d_->caret : d_->anchor;
      return static_cast<int>(p - d_->blockStartOf(d_->caret));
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
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  const Pos pos = d.positionAt(e->position().toPoint());
  d.dragging = true;
  d.wordDrag = false;
  d.buf.breakUndoGroup();
  if (e->modifiers() & Qt::ShiftModifier)
    d.setSelection(d.anchor, pos);
  else
    d.setSelection(pos, pos);
  d.ensureVisible(d.caret);
}

void TextView::mouseMoveEvent(QMouseEvent* e) {
  Impl& d = *d_;
  if (!d.dragging || !(e->buttons() & Qt::LeftButton)) return;
  d.lastDragPoint = e->position().toPoint();
  const int h = viewport()->height();
  if (d.lastDragPoint.y() < 0 || d.lastDragPoint.y() >= h) {
    if (!d.dragTimer.isActive()) d.dragTimer.start();
    return;
  }
  d.dragTimer.stop();
  const Pos pos = d.positionAt(d.lastDragPoint);
  if (d.wordDrag) {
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
  d_->dragging = false;
  d_->dragTimer.stop();
  e->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e) {
  Impl& d = *d_;
  if (e->button() != Qt::LeftButton) return;
  const Pos pos = d.positionAt(e->position().toPoint());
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
    e->ignore();
    return;
  }
  if (delta.y() != 0 && !(e->modifiers() & Qt::ShiftModifier)) {
    const int rows = -delta.y() * QApplication::wheelScrollLines() / 120;
    if (rows != 0) d_->scrollRows(rows);
    e->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(e);
}

void TextView::focusInEvent(QFocusEvent* e) {
  d_->restartBlink();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(e);
}

void TextView::focusOutEvent(QFocusEvent* e) {
  d_->blinkTimer.stop();
  d_->caretOn = false;
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(e);
}

}  // namespace tv
