// RtfWriter: the engine's text and character formats written as rich text:
// a font and a colour table made from the formats in use, at each change of
// format only the control words of the properties that changed (a file that
// changes its bold a thousand times does not repeat its font a thousand
// times), the text escaped, line ends as \par, tabs as \tab, form feeds as
// \page and the upper half of Windows-1252 as \uN with the byte as its
// fallback. A line in a table row (its first character's format has cells)
// goes back as a row: \trowd and its \cellx edges, its tabs as \cell (tabs
// beyond the row's cells stay tabs in the last cell), its end as \row.
// Reading the output back with RtfReader gives the same text and formats
// (character heights in whole half points).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "richedit/buffer/TextBuffer.h"

namespace tv {

class RtfWriter {
 public:
  // Receives the output in pieces; false stops the writing (a failed write).
  using Sink = std::function<bool(const char* data, size_t size)>;

  // Collects the fonts and colours the text's formats use (one pass over the runs).
  explicit RtfWriter(const TextBuffer& buffer);

  // The document's start: header, font table, colour table.
  bool writeHeader(const Sink& sink);
  // The text of [from, to) with its formats; call for consecutive ranges.
  bool writeBody(const Sink& sink, Pos from, Pos to);
  // The document's last brace.
  bool writeEnd(const Sink& sink);

  // The whole text as rich text in one string (tests, small texts).
  static std::string ToString(const TextBuffer& buffer);

 private:
  struct FontKey {
    std::string face;
    uint8_t charSet = 0;
    uint8_t pitchAndFamily = 0;
    bool operator==(const FontKey&) const = default;
  };
  int fontIndex(const CharFormat& f) const;
  int colorIndex(const CharFormat& f) const;
  // What the reader's state holds after the words written so far.
  struct Written {
    int font = 0;
    int halfPoints = 24;
    uint32_t effects = 0;  // CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT
    int color = 0;         // colour table index, 0 automatic
    int offset = 0;        // half points, up positive
  };
  void formatWords(const CharFormat& f);
  void lineStart(const CharFormat& f);
  bool flush(const Sink& sink, bool all);

  const TextBuffer& buffer_;
  std::vector<FontKey> fonts_;
  std::vector<uint32_t> colors_;
  std::string out_;
  Written written_;
  bool atLineStart_ = true;
  bool inRow_ = false;     // the line being written is a table row
  int rowTabsLeft_ = 0;    // its tabs still written as \cell
  bool pardDue_ = false;   // a row ended: the next line leaves the table
};

}  // namespace tv
