#include "live/PagePosition.h"

#include "richedit/view/TextView.h"

#include <algorithm>

namespace tv {

namespace {

// The line's last byte, or its start when its end is not indexed yet.
Pos LastByteOfLine(const TextBuffer& text, Line line, Pos start) {
  const Pos next = text.lineStart(line + 1);
  if (next > start) return next - 1;
  if (next < 0 && text.isIndexComplete() && text.length() > start) return text.length() - 1;
  return start;
}

}  // namespace

PageLine PageLineAt(const TextBuffer& text, Pos pos) {
  pos = std::clamp<Pos>(pos, 0, text.length());
  const Line line = text.lineFromPosition(pos);
  const Pos start = std::max<Pos>(0, text.lineStart(line));
  PageLine out;
  out.page = text.pageFromPosition(LastByteOfLine(text, line, start));
  out.line = line - text.lineFromPosition(std::max<Pos>(0, text.pageStart(out.page)));
  out.column = pos - start;
  return out;
}

Pos FindPageLine(const TextBuffer& text, const PageLine& place) {
  const bool complete = text.isIndexComplete();
  Pos pageStart = text.pageStart(place.page);
  if (pageStart < 0) {
    if (!complete) return -1;  // not reached yet
    pageStart = text.pageStart(text.pageCount() - 1);
    return text.lineStart(text.lineFromPosition(std::max<Pos>(0, pageStart)));
  }
  const Line first = text.lineFromPosition(pageStart);
  Line line = first + std::max<int64_t>(0, place.line);
  // The page ends before the line of the next form feed; until that form
  // feed is known, the index must have passed the whole line (a form feed
  // in it would be known then).
  if (const Pos next = text.pageStart(place.page + 1); next >= 0) {
    line = std::min(line, std::max(first, text.lineFromPosition(next) - 1));
  } else if (complete) {
    Line last = text.lineCount() - 1;
    if (last > first && text.lineStart(last) >= text.length()) --last;  // the empty line after the last LF
    line = std::min(line, last);
  } else if (line + 1 >= text.lineCount()) {
    return -1;
  }
  const Pos start = text.lineStart(line);
  if (start < 0) return -1;
  const Pos end = text.lineEnd(line);
  return std::min(start + std::max<int64_t>(0, place.column), std::max(start, end));
}

void PlaceKeeper::Keep(const TextView& view) {
  if (m_pending) return;
  const TextBuffer& text = view.buffer();
  m_top = PageLineAt(text, std::max<int64_t>(0, view.lineIndex(view.firstVisibleLine())));
  m_top.column = 0;
  m_caret = PageLineAt(text, view.caretPosition());
  m_anchor = PageLineAt(text, view.anchorPosition());
  m_pending = true;
}

void PlaceKeeper::RestoreWhenReady(TextView* view, std::function<bool()> ready) {
  if (!m_pending || !view) return;
  m_ready = std::move(ready);
  m_shown = {view->firstVisibleLine(), view->caretPosition(), view->anchorPosition()};
  if (m_view != view) {
    if (m_view) QObject::disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    QObject::connect(view, &TextView::indexingProgressed, this, &PlaceKeeper::Retry);
    QObject::connect(view, &TextView::indexingFinished, this, &PlaceKeeper::Retry);
  }
  Retry();
}

void PlaceKeeper::Retry() {
  if (!m_pending || !m_view) return;
  // The reader went elsewhere while the text arrived: that is the place now.
  if (m_shown != Shown{m_view->firstVisibleLine(), m_view->caretPosition(), m_view->anchorPosition()}) {
    Drop();
    return;
  }
  if (m_ready && !m_ready()) return;
  const TextBuffer& text = m_view->buffer();
  const Pos top = FindPageLine(text, m_top);
  const Pos caret = FindPageLine(text, m_caret);
  const Pos anchor = FindPageLine(text, m_anchor);
  if (top < 0 || caret < 0 || anchor < 0) return;
  Drop();
  m_view->setSelection(anchor, caret);
  m_view->scrollToTop(top);
}

void PlaceKeeper::Drop() {
  m_pending = false;
  m_ready = {};
}

}  // namespace tv
