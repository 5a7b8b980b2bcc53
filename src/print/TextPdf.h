// A printer whose output is a small PDF of typewriter text, for the page
// loop's PDF outputs (tvreport pdf, Print to File, a queue's spool). Qt's PDF
// writer places every glyph on its own and repeats a page's set-up for each
// page: a report page of 1.6 KB became 1.5 KB of compressed positioning and
// 0.5 KB of objects. Here a drawn run is one text object (`x y Td (bytes) Tj`)
// in a Windows-1252 coded TrueType font embedded as a subset of the glyphs
// used, with a ToUnicode map so that the text reads back; a page is its
// compressed content and one small page object, everything else shared.
// Only what the page loop draws for plain text is written: text runs and
// filled rectangles (the chips of control bytes). Lines, paths and pictures
// are not (rich text prints through Qt's writer: TextPdfSuits).
#pragma once

#include <QPrinter>

#include <memory>

#include "print/PrintCore.h"

namespace tv {

class TextBuffer;
class TextPdfEngine;

// True when [range) of `text` prints through TextPdfPrinter: Windows-1252
// text, all of it in the text's one fixed-pitch format, whose print face is a
// TrueType face (glyf outlines) that can be embedded as a subset.
bool TextPdfSuits(const TextBuffer& text, PrintRange range);

namespace detail {
struct TextPdfEngineHolder {
  explicit TextPdfEngineHolder(int fd);
  ~TextPdfEngineHolder();
  std::unique_ptr<TextPdfEngine> engine;
};
}  // namespace detail

// Writes the PDF to `fd` (from its current end, which should be its start)
// with the paper, orientation, resolution, creator and page range of `like`.
// Write errors put the printer in the Error state (the page loop then fails
// the job); nothing is synced or renamed here, the caller does that.
class TextPdfPrinter : private detail::TextPdfEngineHolder, public QPrinter {
 public:
  TextPdfPrinter(int fd, const QPrinter& like);
  ~TextPdfPrinter() override;
  // The reason of a failed write ("No space left on device"); empty if none.
  std::string writeError() const;
};

}  // namespace tv
