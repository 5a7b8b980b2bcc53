// Where the reader is in a paginated report, as page, line on that page and
// column, so that a window shows the same place again after its report was
// loaded anew (lines added or removed on earlier pages do not move it).
//
// Both directions work from the engine's line and page index, never from the
// bytes: the old text's file may have changed already (its unread parts then
// read as blanks), and the new text may still be arriving or being indexed.
// Pages are the engine's: a page begins at a form feed (text before the first
// form feed is page 0; a text that starts with one has page 0 there), and a
// line belongs to the page of its last byte, so a line that holds a form feed
// is the first line of the page that form feed begins.
#pragma once

#include "richedit/buffer/TextBuffer.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace tv {

class TextView;

struct PageLine {
  int64_t page = 0;    // the engine's page
  int64_t line = 0;    // lines between the page's first line and this one
  int64_t column = 0;  // bytes from the line's start
  bool operator==(const PageLine&) const = default;
};

// The page, line and column of `pos` (its line indexed, as a line on screen is).
PageLine PageLineAt(const TextBuffer& text, Pos pos);

// Where `place` is in `text`, once the index has passed it: on a page that
// is now shorter the page's last line, on a line now shorter its end; when
// the page is gone (the index complete) the first line of the last page.
// -1 while the index has not reached it yet.
Pos FindPageLine(const TextBuffer& text, const PageLine& place);

// Keeps the reader's place in a report view across a reload in place: the
// top line, the caret and the selection's anchor are noted before the text
// is replaced and shown again once the new text's index has passed all three
// (a big report arrives and is indexed in the background).
class PlaceKeeper : public QObject {
 public:
  explicit PlaceKeeper(QObject* parent = nullptr) : QObject(parent) {}

  // Notes the place shown in `view`. While a place is still waiting to be
  // shown again, that one is kept (the view does not show it yet).
  void Keep(const TextView& view);
  // Shows the kept place in `view` as soon as the text has arrived and been
  // indexed that far (at once when it has), unless the reader has moved the
  // view or the caret meanwhile. `ready`, when given, must hold too (a
  // project report in split mode waits for its parse).
  void RestoreWhenReady(TextView* view, std::function<bool()> ready = {});
  // Tries again now (after what `ready` waits for happened).
  void Retry();
  // Forgets the place: it is not to be shown again.
  void Drop();
  bool Pending() const { return m_pending; }

 private:
  QPointer<TextView> m_view;
  std::function<bool()> m_ready;
  PageLine m_top, m_caret, m_anchor;
  // What the view showed when the restore was armed: a change is the reader's.
  struct Shown {
    int64_t top = 0, caret = 0, anchor = 0;
    bool operator==(const Shown&) const = default;
  } m_shown;
  bool m_pending = false;
};

}  // namespace tv
