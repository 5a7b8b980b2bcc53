// RtfReader: turns rich text into the engine's text and character format runs.
//
// It is fed the source in pieces of any size and writes text into buffers of
// any size, stopping where either runs out, so neither the source nor the text
// is ever held whole here. The text is 8-bit like the engine's: characters are
// mapped into Windows-1252 from the code page of the document (\ansicpg) or of
// the current font (\fcharset), and from \uN; what the table cannot hold shows
// as the writer's fallback characters or as "?". A table row becomes one line,
// its cells apart by tabs, its text's format holding the row's cell edges
// (\cellx, from \trleft).
//
// Groups live on an explicit stack of bounded depth (never recursion); deeper
// groups are skipped whole. Malformed input (unbalanced braces, a truncated
// file, \bin past the end, endless nesting or escapes) yields the text read so
// far and a warning bit, in time and memory bounded by the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "richedit/buffer/CharFormat.h"
#include "richedit/buffer/TextBuffer.h"

namespace tv {

// What was wrong with a source (bits of RtfReader::warnings()).
enum RtfWarning : uint32_t {
  kRtfNotRichText = 1u << 0,    // it does not start with "{\rtf"
  kRtfTruncated = 1u << 1,      // the source ended inside a group, escape or \bin
  kRtfUnbalanced = 1u << 2,     // more text or groups follow the document's last brace
  kRtfTooDeep = 1u << 3,        // groups nested beyond the limit were left out
  kRtfTooManyFormats = 1u << 4, // beyond the limit, new formats took the one before
};

// A readable sentence for the warning bits (empty for 0).
std::string RtfWarningText(uint32_t warnings);

class RtfReader {
 public:
  static constexpr int kMaxDepth = 2048;       // groups kept on the stack
  static constexpr size_t kMaxFormats = 4096;  // distinct character formats
  static constexpr size_t kMaxTableEntries = 16384;  // fonts, colours

  RtfReader();

  // Parses source bytes from `in` (n of them) and writes text to `out` (room
  // for `cap`). Stops when the source piece is used up or `out` is full;
  // `*used` and `*written` say how far it came. Call again with the rest of
  // the piece (or the next) and fresh room.
  void parse(const uint8_t* in, size_t n, size_t* used, uint8_t* out, size_t cap, size_t* written);
  // The source has ended: what is pending is finished (text comes out through
  // the next parse() calls with n = 0) and the warnings are settled.
  void finish();
  // True once the document's outermost group has closed: what follows is not read.
  bool ended() const { return ended_; }
  // True when text is still waiting for room (drain with parse(nullptr, 0, ...)).
  bool hasPendingText() const { return ovLen_ > 0; }

  // Runs and formats so far. Runs start at text positions (bytes written since
  // the start); takeRuns moves them out. The table only ever grows.
  std::vector<FormatRun> takeRuns();
  const std::vector<CharFormat>& formats() const { return formats_; }
  uint32_t warnings() const { return warnings_; }

 private:
  enum class Tok : uint8_t { Text, Backslash, Word, ParamSign, Param, Hex1, Hex2, Bin, Done };
  enum class Dest : uint8_t { Text, Skip, FontTable, ColorTable };

  struct State {
    Dest dest = Dest::Text;
    uint8_t effects = 0;  // CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT
    bool hidden = false;
    uint8_t uc = 1;       // fallback characters after \uN
    int32_t font = -1;    // -1: the default font (\deff)
    int32_t halfPoints = 24;
    int32_t color = 0;    // colour table index, 0 automatic
    int32_t offset = 0;   // half points up (\up) or down (negative)
  };
  struct Font {
    std::string name;
    uint8_t charSet = 0;
    uint8_t pitchAndFamily = 0;
    bool nameDone = false;
  };
  struct Color {
    uint32_t rgb = 0;  // 0x00BBGGRR
    bool set = false;  // any of \red \green \blue given
  };

  // source side
  void word(bool hasParam, int64_t param);
  void symbol(uint8_t c);
  void openGroup();
  void closeGroup();
  void textByte(uint8_t c);
  void hexByte(uint8_t b);
  void unicodeChar(int64_t code);
  bool skipFallback();
  size_t fastText(const uint8_t* in, size_t n);
  size_t skipText(const uint8_t* in, size_t n) const;

  // text side
  void put(uint8_t b);
  void putMapped(uint8_t b);
  void resolve();
  void tableChanged();  // a font, a colour or the document's code page changed
  const char16_t* codePageTable(int page) const;
  int fontCodePage() const;
  Font& fontEntry(int32_t number);

  Tok tok_ = Tok::Text;
  char word_[33] = {};  // zero-padded past its length
  uint32_t wordHash_ = 0;
  int wordLen_ = 0;
  bool negative_ = false;
  int64_t param_ = 0;
  int paramDigits_ = 0;
  uint8_t hexHigh_ = 0;
  int64_t binLeft_ = 0;
  bool pendingStar_ = false;
  bool sawHeader_ = false;
  bool started_ = false;  // the first '{' was seen
  bool ended_ = false;

  std::vector<State> stack_;
  int64_t skippedDepth_ = 0;  // groups below the stack's limit, skipped whole
  int ucSkip_ = 0;
  bool lastHighSurrogate_ = false;
  uint8_t dbcsLead_ = 0;

  // document
  int ansiCodePage_ = 1252;
  int32_t defaultFont_ = 0;
  std::unordered_map<int32_t, Font> fonts_;
  int32_t fontInTable_ = -1;
  std::vector<Color> colors_;
  Color colorInTable_;

  // output
  uint8_t* out_ = nullptr;
  size_t cap_ = 0;
  size_t outPos_ = 0;
  uint8_t overflow_[16] = {};
  size_t ovLen_ = 0;
  int64_t textPos_ = 0;
  bool pendingTab_ = false;       // a \cell's tab, unless \row ends the row
  bool pendingPar_ = false;       // a paragraph mark in a cell, unless \cell follows
  bool inTable_ = false;          // \intbl: paragraphs are in a table cell
  std::vector<int32_t> rowCells_; // the row's \cellx edges (twips, at most kMaxCells)
  int32_t rowLeft_ = 0;           // \trleft: where the row starts
  uint64_t rowVersion_ = 1;       // changes with the row's definition
  bool pendingPageBreak_ = false; // a \sect's page break, unless \sbknone follows
  bool sectionBreaksPage_ = true;

  // formats
  bool dirty_ = true;  // the state changed since the format was resolved
  struct ResolvedKey {
    uint8_t effects;
    int32_t font, halfPoints, color, offset;
    uint64_t tables;
    uint64_t row;   // rowVersion_ in a table, else 0
    bool inTable;
    bool operator==(const ResolvedKey&) const = default;
  };
  ResolvedKey resolved_{};
  bool haveResolved_ = false;
  uint64_t tablesVersion_ = 0;
  uint32_t curFormat_ = 0;
  const char16_t* curTable_ = nullptr;  // null: Windows-1252 (identity)
  bool curDbcs_ = false;
  bool curSymbol_ = false;
  int64_t lastRunFormat_ = -1;
  std::vector<CharFormat> formats_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> formatIndex_;  // hash -> ids
  std::vector<FormatRun> runs_;
  uint32_t warnings_ = 0;
};

}  // namespace tv
