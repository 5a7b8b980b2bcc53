// Rich text written from the engine's text and formats (see RtfWriter.h).
#include "richedit/rtf/RtfWriter.h"

#include <algorithm>
#include <cstdio>

#include "richedit/buffer/Windows1252.h"

namespace tv {

namespace {

// Output is held until it reaches 1 MiB, except at writeEnd, which passes everything on.
constexpr size_t kFlushAt = 1 << 20;

// The high nibble picks the family: 0x31 gives 3, so \fmodern; 0 and nibbles above 5 give \fnil.
const char* FamilyWord(uint8_t pitchAndFamily) {
  switch (pitchAndFamily >> 4) {
    case 1: return "\\froman";
    case 2: return "\\fswiss";
    case 3: return "\\fmodern";
    case 4: return "\\fscript";
    case 5: return "\\fdecor";
    default: return "\\fnil";
  }
}

// Lower-case hex escape: 0xE9 becomes \'e9.
void AppendHex(std::string& out, uint8_t b) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\'";
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

}  // namespace

// Fonts and colours are kept in first-use order with duplicates dropped by linear search. The
// default format is noted first, so its font is index 0, matching the \deff0 the header writes.
// Auto-coloured formats add no colour.
RtfWriter::RtfWriter(const TextBuffer& buffer) : buffer_(buffer) {
  auto note = [this](const CharFormat& f) {
    FontKey key{std::string(f.face()), f.charSet, f.pitchAndFamily};
    if (std::find(fonts_.begin(), fonts_.end(), key) == fonts_.end()) fonts_.push_back(std::move(key));
    if (!(f.effects & CFE_AUTOCOLOR) && std::find(colors_.begin(), colors_.end(), f.color) == colors_.end())
      colors_.push_back(f.color);
  };
  note(buffer.defaultFormat());
  buffer.forEachFormatRun(0, buffer.length(), [&](Pos, Pos, const CharFormat& f) { note(f); });
}

// A face not collected falls back to font 0, the default format's font.
int RtfWriter::fontIndex(const CharFormat& f) const {
  const FontKey key{std::string(f.face()), f.charSet, f.pitchAndFamily};
  const auto it = std::find(fonts_.begin(), fonts_.end(), key);
  return it == fonts_.end() ? 0 : static_cast<int>(it - fonts_.begin());
}

// Entry 0 is the empty automatic entry that "\colortbl;" writes, so collected colours count from
// 1: the second one collected is \cf2. An unknown colour also gives 0.
int RtfWriter::colorIndex(const CharFormat& f) const {
  if (f.effects & CFE_AUTOCOLOR) return 0;
  const auto it = std::find(colors_.begin(), colors_.end(), f.color);
  return it == colors_.end() ? 0 : static_cast<int>(it - colors_.begin()) + 1;
}

// The buffer is cleared even when the sink fails; the failure is only returned.
bool RtfWriter::flush(const Sink& sink, bool all) {
  if (out_.empty() || (!all && out_.size() < kFlushAt)) return true;
  const bool ok = sink(out_.data(), out_.size());
  out_.clear();
  return ok;
}

bool RtfWriter::writeHeader(const Sink& sink) {
  out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
  char num[64];
  for (size_t k = 0; k < fonts_.size(); ++k) {
    const FontKey& font = fonts_[k];
    std::snprintf(num, sizeof num, "{\\f%zu", k);
    out_ += num;
    out_ += FamilyWord(font.pitchAndFamily);
    // The low two bits of pitchAndFamily are written as \fprq only when nonzero.
    if (font.pitchAndFamily & 3) {
      std::snprintf(num, sizeof num, "\\fprq%d", font.pitchAndFamily & 3);
      out_ += num;
    }
    std::snprintf(num, sizeof num, "\\fcharset%d ", font.charSet);
    out_ += num;
    for (char c : font.face) {
      const auto b = static_cast<uint8_t>(c);
      if (c == ';') continue;  // a name cannot hold its own terminator
      if (c == '\\' || c == '{' || c == '}') {
        out_ += '\\';
        out_ += c;
      } else if (b < 0x20 || b >= 0x80) {
        AppendHex(out_, b);
      } else {
        out_ += c;
      }
    }
    out_ += ";}";
  }
  out_ += "}\n{\\colortbl;";
  for (uint32_t c : colors_) {
    // Colours are 0x00BBGGRR, so the low byte is red: 0x00FF8000 gives \red0\green128\blue255.
    std::snprintf(num, sizeof num, "\\red%u\\green%u\\blue%u;", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    out_ += num;
  }
  out_ += "}\n\\pard\\plain\n";
  return flush(sink, false);
}

// Writes only the words whose values differ from written_, the state a reader holds at this point.
// Heights round to the nearest half point: 245 gives (245 + 5) / 10 = 25, 244 gives 24, and 0
// gives 24. Offsets divide by 10, truncating toward zero.
void RtfWriter::formatWords(const CharFormat& f) {
  Written now;
  now.font = fontIndex(f);
  now.halfPoints = f.height > 0 ? std::max(1, (f.height + 5) / 10) : 24;
  now.effects = f.effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
  now.color = colorIndex(f);
  now.offset = f.offset / 10;
  const size_t before = out_.size();
  char num[32];
  auto number = [&](const char* word, int value) {
    std::snprintf(num, sizeof num, "%s%d", word, value);
    out_ += num;
  };
  if (now.font != written_.font) number("\\f", now.font);
  if (now.halfPoints != written_.halfPoints) number("\\fs", now.halfPoints);
  const uint32_t flipped = now.effects ^ written_.effects;
  if (flipped & CFE_BOLD) out_ += now.effects & CFE_BOLD ? "\\b" : "\\b0";
  if (flipped & CFE_ITALIC) out_ += now.effects & CFE_ITALIC ? "\\i" : "\\i0";
  if (flipped & CFE_UNDERLINE) out_ += now.effects & CFE_UNDERLINE ? "\\ul" : "\\ulnone";
  if (flipped & CFE_STRIKEOUT) out_ += now.effects & CFE_STRIKEOUT ? "\\strike" : "\\strike0";
  if (now.color != written_.color) number("\\cf", now.color);
  if (now.offset != written_.offset) {
    if (now.offset >= 0)
      number("\\up", now.offset);
    else
      number("\\dn", -now.offset);
  }
  // One space ends the last control word so that a following letter is not read as part of it. The
  // space is written only when some word was.
  if (out_.size() != before) out_ += ' ';
  written_ = now;
}

// A line begins: a table row opens with its definition; the first line after
// a row leaves the table.
void RtfWriter::lineStart(const CharFormat& f) {
  atLineStart_ = false;
  inRow_ = f.cells > 0;
  if (!inRow_) {
    if (pardDue_) out_ += "\\pard ";
    pardDue_ = false;
    return;
  }
  // Writes the row's edges again for every row line.
  out_ += "\\trowd";
  char num[32];
  for (int k = 0; k < f.cellCount(); ++k) {
    std::snprintf(num, sizeof num, "\\cellx%d", f.cellRight[k]);
    out_ += num;
  }
  out_ += "\\pard\\intbl ";
  // Three cells give two tabs written as \cell; any later tab stays \tab inside the last cell.
  rowTabsLeft_ = f.cellCount() - 1;
  // Makes the next line that is not a row start with \pard, which leaves the table.
  pardDue_ = true;
}

// For each run, the changed format words come first, then its bytes. The row decision uses the
// format of the run that holds a line's first character.
bool RtfWriter::writeBody(const Sink& sink, Pos from, Pos to) {
  bool ok = true;
  buffer_.forEachFormatRun(from, to, [&](Pos a, Pos b, const CharFormat& f) {
    if (!ok) return;
    formatWords(f);
    const std::string text = buffer_.text(a, b);
    char num[24];
    for (char c : text) {
      if (atLineStart_) lineStart(f);
      const auto byte = static_cast<uint8_t>(c);
      switch (c) {
        case '\\':
        case '{':
        case '}':
          out_ += '\\';
          out_ += c;
          break;
        case '\n':
          // In a row, the line end closes the last cell and then the row.
          out_ += inRow_ ? "\\cell\\row\n" : "\\par\n";
          atLineStart_ = true;
          break;
        case '\t':
          if (inRow_ && rowTabsLeft_ > 0) {
            out_ += "\\cell ";
            --rowTabsLeft_;
          } else {
            out_ += "\\tab ";
          }
          break;
        case '\f': out_ += "\\page "; break;
        default:
          if (byte >= 0x80) {
            std::snprintf(num, sizeof num, "\\u%d", static_cast<int>(cp1252ToUnicode(byte)));
            out_ += num;
            AppendHex(out_, byte);
          } else if (byte < 0x20 || byte == 0x7F) {
            AppendHex(out_, byte);
          } else {
            out_ += c;
          }
      }
    }
    // Flushes only when the buffer has reached kFlushAt. After a failed sink, the remaining runs
    // are skipped by the check at the top of the callback.
    ok = flush(sink, false);
  });
  return ok;
}

bool RtfWriter::writeEnd(const Sink& sink) {
  out_ += "}\n";
  return flush(sink, true);
}

// The sink's results are ignored because appending to a string always returns true.
std::string RtfWriter::ToString(const TextBuffer& buffer) {
  std::string all;
  const Sink sink = [&all](const char* d, size_t n) {
    all.append(d, n);
    return true;
  };
  RtfWriter w(buffer);
  w.writeHeader(sink);
  w.writeBody(sink, 0, buffer.length());
  w.writeEnd(sink);
  return all;
}

}  // namespace tv
