// RtfWriter: the engine's text and character formats written as rich text:
// a font and a colour table made from the formats in use, each run's format
// in full (\plain and the properties), the text escaped, line ends as \par,
// tabs as \tab, form feeds as \page and the upper half of Windows-1252 as \uN
// with the byte as its fallback. Reading the output back with RtfReader gives
// the same text and formats (character heights in whole half points).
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
  void formatWords(const CharFormat& f);
  bool flush(const Sink& sink, bool all);

  const TextBuffer& buffer_;
  std::vector<FontKey> fonts_;
  std::vector<uint32_t> colors_;
  std::string out_;
  bool haveFormat_ = false;
  CharFormat last_;
};

}  // namespace tv
