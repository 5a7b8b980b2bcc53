// The rich-text reader: a resumable byte state machine (tokens may straddle
// source pieces), a group stack of bounded depth, and format runs recorded as
// text is written.
#include "richedit/rtf/RtfReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "richedit/buffer/Windows1252.h"

namespace tv {

namespace {

// Unicode for the upper half of one code page: high[b - 0x80] is the character of byte b. A zero
// entry means the byte has no character, and putMapped shows it as '?'.
struct CodePage {
  int page;
  char16_t high[128];
};
const CodePage kCodePages[] = {
#include "richedit/rtf/CodePages.inc"
};

// Code page of a font's character set (\fcharset); 0 for "the document's".
int CharSetCodePage(int charSet) {
  // Maps a \fcharset number to a code page, so \fcharset204 gives 1251. Any number not listed,
  // including 0, gives 0, and fontCodePage then falls back to the document's page.
  switch (charSet) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
  }
}

// Only these four pages take the double-byte path in putMapped; every other page maps one byte to
// one character.
bool IsDbcs(int page) { return page == 932 || page == 936 || page == 949 || page == 950; }

// Tells whether b opens a two-byte character. Page 932 has two lead ranges, while the other pages
// have one: 0xA0 leads in 936 but not in 932.
bool IsDbcsLead(int page, uint8_t b) {
  if (page == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

// Returns the value of one hex digit in either case, or -1, so the \' states can tell a broken
// escape from a digit.
int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only ASCII letters qualify, so a control word ends at the first byte outside a-z and A-Z, and
// accented bytes never join it.
bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The control words the reader acts on.
enum class Kw : uint8_t {
  None,
  // header and document
  Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc,
  // destinations
  FontTable, ColorTable, SkipDest, FieldResult,
  // font and colour tables
  FontFamilyNil, FontFamilyRoman, FontFamilySwiss, FontFamilyModern, FontFamilyScript,
  FontFamilyDecor, FontFamilyTech, FontCharSet, FontPitch, Red, Green, Blue,
  // character formats
  Plain, Bold, Italic, Underline, UnderlineNone, Strike, Font, FontSize, Color, Hidden,
  Up, Down, Super, Sub, NoSuperSub,
  // text
  Par, Pard, InTable, RowDefault, CellRight, RowLeft, Line, Tab, Page, PageBefore, Sect, SectDefault, SectBreakNone, SectBreakPage, Cell, Row,
  Unicode, Bin, EmDash, EnDash, EmSpace, EnSpace, Bullet, LQuote, RQuote, LDblQuote, RDblQuote, Nothing,
};

// Several names may share one Kw, so every underline style sets the same effect and \nestcell acts
// as \cell.
struct KwEntry {
  std::string_view name;
  Kw kw;
};

// Each name is at most 32 bytes, the width of KeywordTable::Word. Names must be distinct, because
// find stops at the first match. "field" maps to Nothing, so a field's group stays text: \fldinst
// inside it is skipped and \fldrslt shows.
constexpr KwEntry kKeywords[] = {
    {"rtf", Kw::Rtf}, {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca},
    {"ansicpg", Kw::AnsiCpg}, {"deff", Kw::Deff}, {"uc", Kw::Uc},
    {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable}, {"fldrslt", Kw::FieldResult},
    // destinations whose content is not text
    {"stylesheet", Kw::SkipDest}, {"info", Kw::SkipDest}, {"pict", Kw::SkipDest},
    {"header", Kw::SkipDest}, {"headerl", Kw::SkipDest}, {"headerr", Kw::SkipDest},
    {"headerf", Kw::SkipDest}, {"footer", Kw::SkipDest}, {"footerl", Kw::SkipDest},
    {"footerr", Kw::SkipDest}, {"footerf", Kw::SkipDest}, {"footnote", Kw::SkipDest},
    {"object", Kw::SkipDest}, {"objdata", Kw::SkipDest}, {"result", Kw::SkipDest},
    {"fldinst", Kw::SkipDest}, {"xe", Kw::SkipDest}, {"tc", Kw::SkipDest}, {"txe", Kw::SkipDest},
    {"rxe", Kw::SkipDest}, {"listtable", Kw::SkipDest}, {"listoverridetable", Kw::SkipDest},
    {"revtbl", Kw::SkipDest}, {"rsidtbl", Kw::SkipDest}, {"filetbl", Kw::SkipDest},
    {"themedata", Kw::SkipDest}, {"colorschememapping", Kw::SkipDest}, {"datastore", Kw::SkipDest},
    {"latentstyles", Kw::SkipDest}, {"generator", Kw::SkipDest}, {"bkmkstart", Kw::SkipDest},
    {"bkmkend", Kw::SkipDest}, {"annotation", Kw::SkipDest}, {"atnid", Kw::SkipDest},
    {"atnauthor", Kw::SkipDest}, {"pn", Kw::SkipDest}, {"shp", Kw::SkipDest},
    {"shpinst", Kw::SkipDest}, {"nonshppict", Kw::SkipDest}, {"ftnsep", Kw::SkipDest},
    {"ftnsepc", Kw::SkipDest}, {"aftnsep", Kw::SkipDest}, {"aftnsepc", Kw::SkipDest},
    {"ftncn", Kw::SkipDest}, {"aftncn", Kw::SkipDest}, {"template", Kw::SkipDest},
    {"userprops", Kw::SkipDest}, {"docvar", Kw::SkipDest}, {"private", Kw::SkipDest},
    {"pgdsctbl", Kw::SkipDest}, {"xmlnstbl", Kw::SkipDest}, {"mmathPr", Kw::SkipDest},
    {"field", Kw::Nothing},
    // font and colour tables
    {"fnil", Kw::FontFamilyNil}, {"froman", Kw::FontFamilyRoman}, {"fswiss", Kw::FontFamilySwiss},
    {"fmodern", Kw::FontFamilyModern}, {"fscript", Kw::FontFamilyScript}, {"fdecor", Kw::FontFamilyDecor},
    {"ftech", Kw::FontFamilyTech}, {"fbidi", Kw::FontFamilyNil}, {"fcharset", Kw::FontCharSet},
    {"fprq", Kw::FontPitch}, {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
    // character formats
    {"plain", Kw::Plain}, {"b", Kw::Bold}, {"i", Kw::Italic}, {"ul", Kw::Underline},
    {"uld", Kw::Underline}, {"uldash", Kw::Underline}, {"uldashd", Kw::Underline},
    {"uldashdd", Kw::Underline}, {"uldb", Kw::Underline}, {"ulhwave", Kw::Underline},
    {"ulldash", Kw::Underline}, {"ulth", Kw::Underline}, {"ulthd", Kw::Underline},
    {"ulthdash", Kw::Underline}, {"ulthdashd", Kw::Underline}, {"ulthdashdd", Kw::Underline},
    {"ulthldash", Kw::Underline}, {"ululdbwave", Kw::Underline}, {"ulw", Kw::Underline},
    {"ulwave", Kw::Underline}, {"ulnone", Kw::UnderlineNone}, {"strike", Kw::Strike},
    {"striked", Kw::Strike}, {"f", Kw::Font}, {"fs", Kw::FontSize}, {"cf", Kw::Color},
    {"v", Kw::Hidden}, {"up", Kw::Up}, {"dn", Kw::Down}, {"super", Kw::Super}, {"sub", Kw::Sub},
    {"nosupersub", Kw::NoSuperSub},
    // text
    {"par", Kw::Par}, {"pard", Kw::Pard}, {"intbl", Kw::InTable},
    {"trowd", Kw::RowDefault}, {"cellx", Kw::CellRight}, {"trleft", Kw::RowLeft}, {"line", Kw::Line}, {"tab", Kw::Tab}, {"page", Kw::Page},
    {"pagebb", Kw::PageBefore}, {"sect", Kw::Sect}, {"sectd", Kw::SectDefault},
    {"sbknone", Kw::SectBreakNone}, {"sbkcol", Kw::SectBreakNone}, {"sbkpage", Kw::SectBreakPage},
    {"sbkeven", Kw::SectBreakPage}, {"sbkodd", Kw::SectBreakPage}, {"cell", Kw::Cell},
    {"nestcell", Kw::Cell}, {"row", Kw::Row}, {"nestrow", Kw::Row}, {"u", Kw::Unicode}, {"bin", Kw::Bin},
    {"emdash", Kw::EmDash}, {"endash", Kw::EnDash}, {"emspace", Kw::EmSpace},
    {"enspace", Kw::EnSpace}, {"qmspace", Kw::EnSpace}, {"bullet", Kw::Bullet},
    {"lquote", Kw::LQuote}, {"rquote", Kw::RQuote}, {"ldblquote", Kw::LDblQuote},
    {"rdblquote", Kw::RDblQuote},
};

// An open-addressing table over kKeywords: a control word costs one hash
// (made while its letters are read) and usually one comparison of four words.
class KeywordTable {
 public:
  // Each name is zero-padded into a Word and hashed with the same Step the reader applies to
  // incoming letters. It is then placed by linear probing in the first free slot from its hash.
  KeywordTable() {
    for (Slot& slot : slots_) slot.kw = Kw::None;
    for (const KwEntry& e : kKeywords) {
      Word w{};
      std::memcpy(w.data(), e.name.data(), e.name.size());
      size_t s = Hash(e.name) & kMask;
      while (slots_[s].used) s = (s + 1) & kMask;
      slots_[s] = Slot{true, w, e.kw};
    }
  }
  using Word = std::array<uint64_t, 4>;  // a word's letters, zero-padded to 32 bytes
  // One step of an xor-then-multiply byte hash. parse calls it per letter as the word arrives, so
  // kSeed followed by Step over each letter equals Hash of the whole word.
  static uint32_t Step(uint32_t h, uint8_t c) { return (h ^ c) * 16777619u; }
  static constexpr uint32_t kSeed = 2166136261u;
  static uint32_t Hash(std::string_view w) {
    uint32_t h = kSeed;
    for (char c : w) h = Step(h, static_cast<uint8_t>(c));
    return h;
  }
  // Probes from the hash slot onward and ends only at a match or an empty slot, so it relies on
  // the table never filling. All 32 bytes, padding included, must match.
  Kw find(const Word& w, uint32_t hash) const {
    for (size_t s = hash & kMask;; s = (s + 1) & kMask) {
      const Slot& slot = slots_[s];
      if (!slot.used) return Kw::None;
      if (slot.word == w) return slot.kw;
    }
  }

 private:
  struct Slot {
    bool used = false;
    Word word{};
    Kw kw = Kw::None;
  };
  // The slot index is the low nine bits of the hash, and (s + 1) & kMask wraps probing from the
  // last slot back to the first.
  static constexpr size_t kMask = 511;
  std::array<Slot, kMask + 1> slots_;
};

const KeywordTable& Keywords() {
  static const KeywordTable table;
  return table;
}

// Buckets formats in resolve by mixing effects, size, offset, colour, character set, pitch, face
// bytes and the first `cells` edges. Equal formats hash alike; collisions are settled in resolve
// with differingProperties.
uint64_t FormatHash(const CharFormat& f) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(f.effects);
  mix(static_cast<uint32_t>(f.height));
  mix(static_cast<uint32_t>(f.offset));
  mix(f.color);
  mix(f.charSet);
  mix(f.pitchAndFamily);
  for (char c : f.face()) mix(static_cast<uint8_t>(c));
  mix(f.cells);
  for (int k = 0; k < f.cells; ++k) mix(static_cast<uint32_t>(f.cellRight[k]));
  return h;
}

}  // namespace

// Every font or colour table edit goes through here. The new tablesVersion_ changes resolve's key,
// so the format is rebuilt even when the group state is unchanged.
void RtfReader::tableChanged() {
  dirty_ = true;
  ++tablesVersion_;
}

// Joins the message of each set bit with single spaces, in a fixed order; zero gives an empty
// string.
std::string RtfWarningText(uint32_t w) {
  std::string s;
  auto add = [&s](const char* t) {
    if (!s.empty()) s += ' ';
    s += t;
  };
  if (w & kRtfNotRichText) add("The file does not start as rich text.");
  if (w & kRtfTruncated) add("The file ends before the end of the document: it may be cut short.");
  if (w & kRtfUnbalanced) add("Its groups are unbalanced: text after the end of the document was left out.");
  if (w & kRtfTooDeep) add("Groups nested too deeply were left out.");
  if (w & kRtfTooManyFormats) add("It uses more character formats than can be shown; some text shows in another format.");
  return s;
}

// The stack starts with the State of the document's outermost group. openGroup pushes nothing for
// the first brace and closeGroup never pops the last State, so stack_.back() is always valid.
RtfReader::RtfReader() {
  stack_.reserve(64);
  stack_.push_back(State{});
}

// Hands over the runs collected so far and leaves runs_ empty, so each run is returned once.
std::vector<FormatRun> RtfReader::takeRuns() {
  std::vector<FormatRun> out;
  out.swap(runs_);
  return out;
}

// ---------------------------------------------------------------- source side

void RtfReader::parse(const uint8_t* in, size_t n, size_t* used, uint8_t* out, size_t cap,
                      size_t* written) {
  // out_ and cap_ hold only during this call: put() writes through them and spills into overflow_
  // once cap_ is reached.
  out_ = out;
  cap_ = cap;
  outPos_ = 0;
  // Text that found no room last time goes first.
  size_t k = 0;
  // Bytes spilled last time go out first so the output keeps its order. If they do not all fit,
  // the rest move to the front and the loop below reads no input.
  for (; k < ovLen_ && outPos_ < cap_; ++k) out_[outPos_++] = overflow_[k];
  if (k > 0) {
    std::memmove(overflow_, overflow_ + k, ovLen_ - k);
    ovLen_ -= k;
  }
  size_t i = 0;
  // Stops when the input is consumed, the output is full, or a byte spilled. *used tells the
  // caller how far it got, and the rest must be passed next time. Every token state lives in
  // members, so a token may end in a later piece.
  while (i < n && outPos_ < cap_ && ovLen_ == 0) {
    const uint8_t c = in[i];
    switch (tok_) {
      // After the last brace all bytes are consumed. A non-blank one sets kRtfUnbalanced only if
      // the end came from the document's closing brace.
      case Tok::Done:
        // Only blanks may follow the document's last brace.
        for (; i < n; ++i)
          if (in[i] != ' ' && in[i] != '\r' && in[i] != '\n' && in[i] != '\t' && in[i] != 0)
            warnings_ |= (ended_ ? kRtfUnbalanced : 0u);
        break;
      case Tok::Text:
        if (!started_ && c != '{') {
          ++i;  // nothing counts before the document's first brace
        } else if (c == '\\') {
          tok_ = Tok::Backslash;
          ++i;
        } else if (c == '{') {
          openGroup();
          ++i;
        } else if (c == '}') {
          closeGroup();
          ++i;
        } else if (c == '\r' || c == '\n') {
          // Raw line breaks are not text: paragraphs come from \par or from a backslash before the
          // break (see symbol).
          ++i;
        } else if (skippedDepth_ > 0 || stack_.back().dest == Dest::Skip) {
          i += skipText(in + i, n - i);
        } else {
          // A zero return from fastText means this byte needs the slow path through textByte.
          const size_t m = fastText(in + i, n - i);
          if (m > 0) {
            i += m;
          } else {
            textByte(c);
            ++i;
          }
        }
        break;
      case Tok::Backslash:
        if (IsLetter(c)) {
          // The buffer is cleared for each word so its tail equals the zero padding of the table's
          // names.
          std::memset(word_, 0, 32);
          word_[0] = static_cast<char>(c);
          wordLen_ = 1;
          wordHash_ = KeywordTable::Step(KeywordTable::kSeed, c);
          negative_ = false;
          param_ = 0;
          paramDigits_ = 0;
          tok_ = Tok::Word;
        } else if (c == '\'') {
          tok_ = Tok::Hex1;
        } else {
          tok_ = Tok::Text;
          symbol(c);
        }
        ++i;
        break;
      case Tok::Word:
        if (IsLetter(c)) {
          do {
            // Only the first 32 letters are stored, and wordLen_ stops at 33, which word() treats
            // as unknown. At the end of a piece the state stays Word, so the next call carries on.
            if (wordLen_ < 32) word_[wordLen_] = static_cast<char>(in[i]);
            if (wordLen_ <= 32) ++wordLen_;  // a longer word matches nothing
            wordHash_ = KeywordTable::Step(wordHash_, in[i]);
            ++i;
          } while (i < n && IsLetter(in[i]));
        } else if (c == '-') {
          negative_ = true;
          tok_ = Tok::ParamSign;
          ++i;
        } else if (IsDigit(c)) {
          // The digit is not consumed here: the Param state reads it again, so all digits go
          // through one loop.
          tok_ = Tok::Param;
        } else {
          tok_ = Tok::Text;
          // A space delimiter is consumed with the word. Any other delimiter is read again in the
          // Text state, so in "\b{" the brace still opens a group.
          if (c == ' ') ++i;  // the delimiter belongs to the word
          word(false, 0);
        }
        break;
      case Tok::ParamSign:
      case Tok::Param:
        if (IsDigit(c)) {
          // Digits past ten say nothing more: the value only saturates.
          do {
            // At most ten digits are taken, so param_ stays below 10^10: \fs99999999999 reads as
            // 9999999999, which p32 later clamps.
            if (paramDigits_ < 10) {
              param_ = param_ * 10 + (in[i] - '0');
              ++paramDigits_;
            }
            ++i;
          } while (i < n && IsDigit(in[i]));
          tok_ = Tok::Param;
        } else {
          const bool has = tok_ == Tok::Param;
          tok_ = Tok::Text;
          if (c == ' ') ++i;
          word(has, negative_ ? -param_ : param_);
        }
        break;
      case Tok::Hex1: {
        const int v = HexValue(c);
        if (v < 0) {
          // The byte is not consumed, so the Text state handles it next.
          tok_ = Tok::Text;  // a broken escape: the byte is read again as text
        } else {
          hexHigh_ = static_cast<uint8_t>(v);
          tok_ = Tok::Hex2;
          ++i;
        }
        break;
      }
      case Tok::Hex2: {
        const int v = HexValue(c);
        // With a bad second digit the escape is dropped, and that byte is also read again as text.
        tok_ = Tok::Text;
        if (v >= 0) {
          ++i;
          hexByte(static_cast<uint8_t>(hexHigh_ * 16 + v));
        }
        break;
      }
      case Tok::Bin: {
        // Skips what remains of a \binN payload in this piece, and binLeft_ carries the rest into
        // later calls. Payload bytes are never looked at, so braces inside them do not change the
        // depth.
        const auto skip = static_cast<size_t>(std::min<int64_t>(binLeft_, static_cast<int64_t>(n - i)));
        i += skip;
        binLeft_ -= static_cast<int64_t>(skip);
        if (binLeft_ == 0) tok_ = Tok::Text;
        break;
      }
    }
  }
  *used = i;
  *written = outPos_;
  out_ = nullptr;
}

void RtfReader::finish() {
  uint8_t none = 0;
  // With cap_ 0 nothing goes to a caller buffer: anything the final word writes lands in overflow_
  // through put().
  out_ = &none;
  cap_ = 0;
  outPos_ = 0;
  // A word cut off by the end still counts ("...\par" with no delimiter).
  if (tok_ == Tok::Word) word(false, 0);
  if (tok_ == Tok::Param) word(true, negative_ ? -param_ : param_);
  // A missing \rtf flags the input as not rich text. A started document without its closing brace
  // is flagged as truncated, and so is one cut off inside a \bin payload or a \' escape.
  if (!sawHeader_) warnings_ |= kRtfNotRichText;
  if (!ended_ && (started_ || sawHeader_)) warnings_ |= kRtfTruncated;
  if (tok_ == Tok::Bin || tok_ == Tok::Hex1 || tok_ == Tok::Hex2) warnings_ |= kRtfTruncated;
  tok_ = Tok::Done;
  out_ = nullptr;
}

void RtfReader::openGroup() {
  pendingStar_ = false;
  ucSkip_ = 0;
  if (ended_) return;
  if (!started_) {
    started_ = true;
    return;  // the document's own group is the bottom of the stack
  }
  // Past kMaxDepth nothing is pushed. skippedDepth_ counts the extra levels so their closing
  // braces can be matched, and everything inside them is dropped. The warning is raised on the
  // first excess level only.
  if (skippedDepth_ > 0 || static_cast<int>(stack_.size()) >= kMaxDepth) {
    if (skippedDepth_ == 0) warnings_ |= kRtfTooDeep;
    ++skippedDepth_;
    return;
  }
  // A group starts as a copy of its parent, so whatever it sets is undone when closeGroup pops it.
  stack_.push_back(stack_.back());
}

void RtfReader::closeGroup() {
  pendingStar_ = false;
  ucSkip_ = 0;
  if (!started_ || ended_) return;
  if (skippedDepth_ > 0) {
    --skippedDepth_;
    return;
  }
  const Dest leaving = stack_.back().dest;
  // Closing a group inside the font table ends the current font's name even without a ';'.
  if (leaving == Dest::FontTable && fontInTable_ >= 0) fontEntry(fontInTable_).nameDone = true;
  if (stack_.size() > 1) {
    stack_.pop_back();
    // A font entry in braces ends with them.
    if (leaving == Dest::FontTable && stack_.back().dest != Dest::FontTable) fontInTable_ = -1;
    // The popped State may differ from the one restored, so the format must be resolved again
    // before the next byte.
    if (leaving == Dest::FontTable || leaving == Dest::ColorTable)
      tableChanged();
    else
      dirty_ = true;
    return;
  }
  // Closing the bottom group ends the document, and later input goes to the Done state.
  ended_ = true;  // the document's last brace
  tok_ = Tok::Done;
}

bool RtfReader::skipFallback() {
  if (ucSkip_ <= 0) return false;
  --ucSkip_;
  return true;
}

void RtfReader::word(bool hasParam, int64_t param) {
  // \bin is handled before the depth and destination checks, so its payload is skipped in any
  // group.
  static const KeywordTable& keywords = Keywords();
  Kw kw = Kw::None;
  if (wordLen_ <= 32) {
    KeywordTable::Word w;
    std::memcpy(w.data(), word_, sizeof w);
    kw = keywords.find(w, wordHash_);
  }
  if (kw == Kw::Bin) {
    if (hasParam && param > 0) {
      binLeft_ = param;  // skipped byte by byte: nothing is buffered, however large
      tok_ = Tok::Bin;
    }
    return;
  }
  if (skippedDepth_ > 0) return;
  State& s = stack_.back();
  // A parameter beyond int32 is clamped: \fs9999999999 becomes INT32_MAX here, and FontSize then
  // clamps it to 3276.
  const auto p32 = static_cast<int32_t>(std::clamp<int64_t>(param, INT32_MIN, INT32_MAX));
  // A toggle is on with no parameter or a nonzero one: \b and \b1 set bold, while \b0 clears it.
  const bool on = !hasParam || param != 0;
  // Whatever word follows \*, the group becomes a skipped destination.
  if (pendingStar_) {
    // {\*\dest ...}: a destination that a reader may ignore; this one does.
    pendingStar_ = false;
    s.dest = Dest::Skip;
    return;
  }
  if (s.dest == Dest::Skip) return;
  if (skipFallback()) return;

  // In \fonttbl, \fN opens or reopens entry N. Words before any \f are ignored, except skipped
  // destinations and \fonttbl itself, which reaches the switch below with f null and falls to its
  // default.
  if (s.dest == Dest::FontTable) {
    if (kw == Kw::Font) {
      fontInTable_ = p32;
      fontEntry(p32);
      return;
    }
    if (fontInTable_ < 0 && kw != Kw::FontTable) {
      if (kw == Kw::SkipDest) s.dest = Dest::Skip;
      return;
    }
    Font* f = fontInTable_ >= 0 ? &fontEntry(fontInTable_) : nullptr;
    switch (kw) {
      // The high nibble holds the family and the low nibble the pitch, so \froman on a font with
      // pitch 2 gives 0x12. \ftech and \fnil both clear the family.
      case Kw::FontFamilyNil: f->pitchAndFamily = (f->pitchAndFamily & 0x0F) | 0x00; break;
      case Kw::FontFamilyRoman: f->pitchAndFamily = (f->pitchAndFamily & 0x0F) | 0x10; break;
      case Kw::FontFamilySwiss: f->pitchAndFamily = (f->pitchAndFamily & 0x0F) | 0x20; break;
      case Kw::FontFamilyModern: f->pitchAndFamily = (f->pitchAndFamily & 0x0F) | 0x30; break;
      case Kw::FontFamilyScript: f->pitchAndFamily = (f->pitchAndFamily & 0x0F) | 0x40; break;
      case Kw::FontFamilyDecor: f->pitchAndFamily = (f->pitchAndFamily & 0x0F) | 0x50; break;
      case Kw::FontFamilyTech: f->pitchAndFamily = (f->pitchAndFamily & 0x0F) | 0x00; break;
      case Kw::FontCharSet: f->charSet = static_cast<uint8_t>(std::clamp(p32, 0, 255)); break;
      case Kw::FontPitch: f->pitchAndFamily = (f->pitchAndFamily & 0xF0) | static_cast<uint8_t>(std::clamp(p32, 0, 2)); break;
      case Kw::SkipDest: s.dest = Dest::Skip; break;
      default: break;
    }
    tableChanged();
    return;
  }
  // Channel words fill colorInTable_ until textByte stores it at ';'. Red is the low byte:
  // \red255\green128\blue0 gives 0x0080FF.
  if (s.dest == Dest::ColorTable) {
    const auto v = static_cast<uint32_t>(std::clamp(p32, 0, 255));
    if (kw == Kw::Red) colorInTable_.rgb = (colorInTable_.rgb & 0xFFFF00) | v;
    else if (kw == Kw::Green) colorInTable_.rgb = (colorInTable_.rgb & 0xFF00FF) | (v << 8);
    else if (kw == Kw::Blue) colorInTable_.rgb = (colorInTable_.rgb & 0x00FFFF) | (v << 16);
    else return;
    // set marks an entry that named a channel. A bare ';' stores an unset entry, which resolve
    // shows as automatic colour.
    colorInTable_.set = true;
    return;
  }

  switch (kw) {
    case Kw::None:
    case Kw::Nothing:
      break;
    case Kw::Rtf:
      if (!started_ && !sawHeader_) started_ = true;
      sawHeader_ = true;
      break;
    // The document's page applies to every font whose \fcharset names no page, so changing it can
    // change every mapping; hence tableChanged.
    case Kw::Ansi: ansiCodePage_ = 1252; tableChanged(); break;
    case Kw::Mac: ansiCodePage_ = 10000; tableChanged(); break;
    case Kw::Pc: ansiCodePage_ = 437; tableChanged(); break;
    case Kw::Pca: ansiCodePage_ = 850; tableChanged(); break;
    case Kw::AnsiCpg:
      if (hasParam) ansiCodePage_ = p32;
      tableChanged();
      break;
    case Kw::Deff:
      defaultFont_ = p32;
      tableChanged();
      break;
    case Kw::Uc: s.uc = static_cast<uint8_t>(std::clamp(p32, 0, 255)); break;
    case Kw::FontTable: s.dest = Dest::FontTable; fontInTable_ = -1; break;
    case Kw::ColorTable:
      s.dest = Dest::ColorTable;
      colorInTable_ = Color{};
      break;
    case Kw::SkipDest: s.dest = Dest::Skip; break;
    case Kw::FieldResult: s.dest = Dest::Text; break;
    case Kw::Plain:
      s.effects = 0;
      s.hidden = false;
      s.font = -1;
      s.halfPoints = 24;
      s.color = 0;
      s.offset = 0;
      dirty_ = true;
      break;
    case Kw::Bold: s.effects = on ? (s.effects | CFE_BOLD) : (s.effects & ~CFE_BOLD); dirty_ = true; break;
    case Kw::Italic: s.effects = on ? (s.effects | CFE_ITALIC) : (s.effects & ~CFE_ITALIC); dirty_ = true; break;
    case Kw::Underline:
      s.effects = on ? (s.effects | CFE_UNDERLINE) : (s.effects & ~CFE_UNDERLINE);
      dirty_ = true;
      break;
    case Kw::UnderlineNone: s.effects &= ~CFE_UNDERLINE; dirty_ = true; break;
    case Kw::Strike: s.effects = on ? (s.effects | CFE_STRIKEOUT) : (s.effects & ~CFE_STRIKEOUT); dirty_ = true; break;
    case Kw::Font:
      if (hasParam) s.font = p32;
      dirty_ = true;
      break;
    case Kw::FontSize:
      // Sizes the view can show: 1 to 1638 points.
      if (hasParam && param > 0) s.halfPoints = std::clamp(p32, 2, 3276);
      dirty_ = true;
      break;
    case Kw::Color: s.color = std::max(p32, 0); dirty_ = true; break;
    // Hidden text needs no format change: put() drops it, so dirty_ stays as it is.
    case Kw::Hidden: s.hidden = on; break;
    case Kw::Up: s.offset = std::clamp(hasParam ? p32 : 6, 0, 3276); dirty_ = true; break;
    case Kw::Down: s.offset = -std::clamp(hasParam ? p32 : 6, 0, 3276); dirty_ = true; break;
    case Kw::Super: s.offset = 6; dirty_ = true; break;
    case Kw::Sub: s.offset = -6; dirty_ = true; break;
    case Kw::NoSuperSub: s.offset = 0; dirty_ = true; break;
    case Kw::Par:
      // A cell's last paragraph mark is not a line of its own: \cell ends it.
      if (inTable_) {
        // In a cell the mark is held, and put() writes it before the cell's next text, while \cell
        // drops it. So "a\par b\cell" gives "a\nb" followed by the cell's tab.
        if (pendingPar_) put('\n');
        pendingPar_ = true;
      } else {
        put('\n');
      }
      break;
    case Kw::Pard:
      // \pard ends table mode until the next \intbl. Cell edges belong to the format only in a
      // table, so the format changes.
      inTable_ = false;
      dirty_ = true;
      break;
    case Kw::InTable:
      inTable_ = true;
      dirty_ = true;
      break;
    // A row's definition comes before its cells' text and holds until the next
    // \trowd, whatever the groups: the edges are the row's, not a group's.
    case Kw::RowDefault:
      // \trowd starts a new row definition: rowVersion_ makes resolve rebuild the formats that
      // carry cells.
      rowCells_.clear();
      rowLeft_ = 0;
      ++rowVersion_;
      dirty_ = true;
      break;
    case Kw::RowLeft:
      rowLeft_ = p32;
      ++rowVersion_;
      dirty_ = true;
      break;
    case Kw::CellRight:
      if (hasParam && rowCells_.size() < static_cast<size_t>(kMaxCells)) rowCells_.push_back(p32);
      ++rowVersion_;
      dirty_ = true;
      break;
    case Kw::Line: put('\n'); break;
    case Kw::Tab: put('\t'); break;
    case Kw::Page: put('\f'); break;
    case Kw::PageBefore:
      if (on) put('\f');
      break;
    case Kw::Sect:
      put('\n');
      // The section's page break waits for the next visible byte. A trailing \sect therefore
      // writes no form feed, and a \sbknone that follows can still cancel it.
      pendingPageBreak_ = true;
      break;
    case Kw::SectDefault: sectionBreaksPage_ = true; break;
    case Kw::SectBreakNone:
      sectionBreaksPage_ = false;
      pendingPageBreak_ = false;
      break;
    case Kw::SectBreakPage: sectionBreaksPage_ = true; break;
    // \cell does not write its tab directly; put() writes it before the next text, so the row's
    // last cell gets none. "x\cell y\cell\row" gives "x\ty\n", and an empty cell writes the tab
    // held for the cell before it.
    case Kw::Cell:
      pendingPar_ = false;
      if (pendingTab_) {
        pendingTab_ = false;  // else put() would write the pending tab as well: two for an empty cell
        put('\t');
      }
      pendingTab_ = true;
      break;
    case Kw::Row:
      pendingTab_ = false;
      pendingPar_ = false;
      put('\n');
      break;
    case Kw::Unicode:
      if (hasParam) unicodeChar(param);
      break;
    // These characters are written as single bytes of the buffer's Windows-1252 set; both wide
    // spaces become a plain space.
    case Kw::EmDash: put(0x97); break;
    case Kw::EnDash: put(0x96); break;
    case Kw::EmSpace:
    case Kw::EnSpace: put(' '); break;
    case Kw::Bullet: put(0x95); break;
    case Kw::LQuote: put(0x91); break;
    case Kw::RQuote: put(0x92); break;
    case Kw::LDblQuote: put(0x93); break;
    case Kw::RDblQuote: put(0x94); break;
    default: break;
  }
}

void RtfReader::symbol(uint8_t c) {
  if (skippedDepth_ > 0) return;
  if (c == '*') {
    pendingStar_ = true;
    return;
  }
  const State& s = stack_.back();
  if (s.dest == Dest::Skip) return;
  // In the tables, an escaped \, { or } goes to textByte like any literal byte; other symbols are
  // ignored.
  if (s.dest == Dest::FontTable || s.dest == Dest::ColorTable) {
    if (c == '\\' || c == '{' || c == '}') textByte(c);
    return;
  }
  if (skipFallback()) return;
  switch (c) {
    case '\\':
    case '{':
    case '}': put(c); break;
    case '~': put(0xA0); break;
    case '_': put('-'); break;
    case '\r':
    case '\n': put('\n'); break;  // "\" at a line end is a paragraph mark
    case '\t': put('\t'); break;
    default: break;  // \- (optional hyphen), \| \: and the rest show nothing
  }
}

void RtfReader::textByte(uint8_t c) {
  if (skippedDepth_ > 0) return;
  State& s = stack_.back();
  switch (s.dest) {
    case Dest::Skip: return;
    case Dest::FontTable:
      if (fontInTable_ >= 0) {
        Font& f = fontEntry(fontInTable_);
        if (c == ';') {
          f.nameDone = true;
          tableChanged();
        } else if (!f.nameDone && f.name.size() < 31 && c >= 0x20 && !(f.name.empty() && c == ' ')) {
          f.name.push_back(static_cast<char>(c));
        }
      }
      return;
    case Dest::ColorTable:
      if (c == ';') {
        // \cf indexes stored entries, so "\colortbl;\red255;" makes index 1 red and leaves index 0
        // unset. Entries past kMaxTableEntries are dropped.
        if (colors_.size() < kMaxTableEntries) colors_.push_back(colorInTable_);
        colorInTable_ = Color{};
        tableChanged();
      }
      return;
    case Dest::Text: break;
  }
  if (skipFallback()) return;
  if (c == '\t') {
    put('\t');
    return;
  }
  if (c < 0x20) return;
  putMapped(c);
}

// In text a \'hh byte is mapped like a literal byte, in the font table it is a name byte, and
// elsewhere it is ignored.
void RtfReader::hexByte(uint8_t b) {
  if (skippedDepth_ > 0) return;
  const State& s = stack_.back();
  if (s.dest != Dest::Text) {
    if (s.dest == Dest::FontTable) textByte(b);
    return;
  }
  if (skipFallback()) return;
  putMapped(b);
}

void RtfReader::unicodeChar(int64_t code) {
  const State& s = stack_.back();
  if (code < 0) code += 65536;  // written as a signed 16-bit number
  const auto c = static_cast<char32_t>(code & 0xFFFF);
  const bool afterHigh = lastHighSurrogate_;
  if (c >= 0xD800 && c <= 0xDFFF) {
    // A character beyond the BMP is one "?", its pair's second half nothing.
    const bool high = c <= 0xDBFF;
    if (high || !afterHigh) put('?');
    ucSkip_ = s.uc;
    lastHighSurrogate_ = high;
    return;
  }
  lastHighSurrogate_ = false;
  const uint8_t b = unicodeToCp1252(c);
  // unicodeToCp1252 returns '?' both for a question mark and when the table has no byte, so c ==
  // '?' tells the two apart.
  if (b != '?' || c == '?') {
    put(b);
    ucSkip_ = s.uc;
    return;
  }
  // Not in the table: the writer's fallback shows instead, or "?" without one.
  if (s.uc == 0) put('?');
  ucSkip_ = 0;
}

// A run of plain bytes in the current format and code page, copied at once.
size_t RtfReader::fastText(const uint8_t* in, size_t n) {
  // Any state that put() or textByte would act on forces the slow path: another destination,
  // hidden text, units to skip, half a double-byte character, or a held break or tab.
  if (stack_.back().dest != Dest::Text || stack_.back().hidden || ucSkip_ > 0 || dbcsLead_ || pendingTab_ || pendingPar_ ||
      pendingPageBreak_)
    return 0;
  if (dirty_) resolve();
  // Only bytes needing no mapping are copied: pages with no table, Windows-1252 and unknown pages
  // alike.
  if (curTable_ || curDbcs_) return 0;
  // The first byte after a format change goes through put() to start a run; after that the formats
  // match and the rest is copied here.
  if (static_cast<int64_t>(curFormat_) != lastRunFormat_) return 0;  // put() records the run
  lastHighSurrogate_ = false;
  const size_t room = cap_ - outPos_;
  const size_t limit = std::min(n, room);
  size_t k = 0;
  while (k < limit) {
    const uint8_t c = in[k];
    // The copy stops at a backslash, a brace or any control byte, leaving '\r', '\n' and '\t' to
    // the Text state.
    if (c == '\\' || c == '{' || c == '}' || c < 0x20) break;
    ++k;
  }
  std::memcpy(out_ + outPos_, in, k);
  outPos_ += k;
  textPos_ += static_cast<int64_t>(k);
  return k;
}

// Bytes of a skipped destination up to the next one that matters.
size_t RtfReader::skipText(const uint8_t* in, size_t n) const {
  size_t k = 0;
  while (k < n && in[k] != '\\' && in[k] != '{' && in[k] != '}') ++k;
  // Never returns 0, so parse always moves forward.
  return std::max<size_t>(k, 1);
}

// ---------------------------------------------------------------- text side

void RtfReader::putMapped(uint8_t b) {
  if (dirty_) resolve();
  if (curDbcs_) {
    // The byte after a lead byte is its trail: the pair becomes one '?', and dbcsLead_ may carry
    // over from an earlier call.
    if (dbcsLead_) {
      dbcsLead_ = 0;
      put('?');  // a double-byte character: none is in the table
      return;
    }
    if (b >= 0x80 && IsDbcsLead(fontCodePage(), b)) {
      dbcsLead_ = b;
      return;
    }
  }
  // Bytes of a symbol font are kept as they are. Elsewhere a byte goes through Unicode to
  // Windows-1252, and a byte with no character, or none in Windows-1252, shows as '?'.
  if (b >= 0x80 && curTable_ && !curSymbol_) {
    const char16_t u = curTable_[b - 0x80];
    put(u == 0 ? '?' : unicodeToCp1252(u));
    return;
  }
  put(b);
}

// Every text byte not copied by fastText ends here. It drops hidden or non-text bytes, writes held
// breaks first, records a run on a format change, and counts the byte in textPos_.
void RtfReader::put(uint8_t b) {
  const State& s = stack_.back();
  if (s.hidden || s.dest != Dest::Text || skippedDepth_ > 0) return;
  lastHighSurrogate_ = false;
  // A held page break, then a held tab, then a held paragraph mark are written before the byte.
  // Each flag is cleared before the recursive put, so each is written once.
  if (pendingPageBreak_) {
    pendingPageBreak_ = false;
    if (sectionBreaksPage_) put('\f');
  }
  if (pendingTab_) {
    pendingTab_ = false;
    put('\t');
  }
  if (pendingPar_) {
    pendingPar_ = false;
    put('\n');
  }
  if (dirty_) resolve();
  // A run starts at the first byte after a change, so a format changed and changed back with no
  // text between records no run.
  if (static_cast<int64_t>(curFormat_) != lastRunFormat_) {
    runs_.push_back(FormatRun{textPos_, curFormat_});
    lastRunFormat_ = curFormat_;
  }
  if (outPos_ < cap_) {
    out_[outPos_++] = b;
  } else if (ovLen_ < sizeof overflow_) {
    overflow_[ovLen_++] = b;
  }
  ++textPos_;
}

RtfReader::Font& RtfReader::fontEntry(int32_t number) {
  auto it = fonts_.find(number);
  if (it != fonts_.end()) return it->second;
  if (fonts_.size() >= kMaxTableEntries) {
    // Past the limit a fresh scratch entry takes the edits, so nothing stored changes.
    static thread_local Font scratch;  // beyond the limit, entries are read and forgotten
    scratch = Font{};
    return scratch;
  }
  return fonts_[number];
}

// Uses the group's font, or the default one, and that font's charset page, falling back to the
// document's page. \deff0 with \f0\fcharset204 gives 1251 even under \ansicpg1252.
int RtfReader::fontCodePage() const {
  const State& s = stack_.back();
  auto it = fonts_.find(s.font >= 0 ? s.font : defaultFont_);
  const int page = it != fonts_.end() ? CharSetCodePage(it->second.charSet) : 0;
  return page != 0 ? page : ansiCodePage_;
}

const char16_t* RtfReader::codePageTable(int page) const {
  for (const CodePage& cp : kCodePages)
    if (cp.page == page) return cp.page == 1252 ? nullptr : cp.high;
  return nullptr;  // unknown pages read as Windows-1252
}

// Turns the group's state into curFormat_, an index into formats_ shared by identical formats, and
// sets the code-page flags that putMapped and fastText read.
void RtfReader::resolve() {
  dirty_ = false;
  const State& s = stack_.back();
  // Most changes of state (a group, \plain and the same properties again)
  // come back to the format already in use.
  const ResolvedKey key{s.effects, s.font, s.halfPoints, s.color, s.offset, tablesVersion_,
                        inTable_ ? rowVersion_ : 0, inTable_};
  // rowVersion_ is in the key only inside a table, so row edits outside one do not force a
  // rebuild.
  if (haveResolved_ && key == resolved_) return;
  resolved_ = key;
  haveResolved_ = true;
  const int32_t number = s.font >= 0 ? s.font : defaultFont_;
  auto it = fonts_.find(number);
  // An unknown font number falls back to the default font. If that is unknown too, there is no
  // font and the format has no face.
  if (it == fonts_.end()) it = fonts_.find(defaultFont_);
  const Font* font = it != fonts_.end() ? &it->second : nullptr;

  const int page = fontCodePage();
  curDbcs_ = IsDbcs(page);
  // Character set 2 marks a symbol font, whose bytes putMapped leaves unmapped.
  curSymbol_ = font && font->charSet == 2;
  curTable_ = codePageTable(page);

  CharFormat f;
  f.mask = CFM_ALL;
  f.effects = s.effects;
  f.height = s.halfPoints * 10;
  f.offset = s.offset * 10;
  // Colour 0, an index past the table, or an entry that named no channel all give automatic
  // colour.
  if (s.color > 0 && static_cast<size_t>(s.color) < colors_.size() && colors_[s.color].set) {
    f.color = colors_[s.color].rgb;
  } else {
    f.effects |= CFE_AUTOCOLOR;
  }
  if (font) {
    f.charSet = font->charSet;
    f.pitchAndFamily = font->pitchAndFamily;
    std::string_view name = font->name;
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    f.setFace(name);
  }
  if (inTable_) {
    // Edges from the row's left (\trleft), rising: a cell never ends before
    // the one to its left.
    f.mask |= CFM_CELLS;
    f.cells = static_cast<uint8_t>(rowCells_.size());
    // Edges are measured from \trleft and never fall: \trleft-108\cellx500\cellx300 gives 608 and
    // 608, since 408 is raised to the edge before it.
    int32_t last = 0;
    for (size_t k = 0; k < rowCells_.size(); ++k) {
      last = std::max<int32_t>(last, static_cast<int32_t>(std::clamp<int64_t>(
                                         int64_t(rowCells_[k]) - rowLeft_, 0, INT32_MAX)));
      f.cellRight[k] = last;
    }
  }
  // A format is looked up by hash and then compared, so formats_ grows only for new combinations.
  const uint64_t h = FormatHash(f);
  std::vector<uint32_t>& ids = formatIndex_[h];
  for (uint32_t id : ids)
    if (formats_[id].differingProperties(f) == 0) {
      curFormat_ = id;
      return;
    }
  // At the limit the text keeps the last run's format and a warning is raised. Before any run,
  // curFormat_ stays as it was.
  if (formats_.size() >= kMaxFormats) {
    warnings_ |= kRtfTooManyFormats;
    if (lastRunFormat_ >= 0) curFormat_ = static_cast<uint32_t>(lastRunFormat_);
    return;
  }
  formats_.push_back(f);
  curFormat_ = static_cast<uint32_t>(formats_.size() - 1);
  ids.push_back(curFormat_);
}

}  // namespace tv
