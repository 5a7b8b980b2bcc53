// Character format of the text engine: the record that the character format
// operations exchange (the control's CHARFORMAT), with its mask and effect bits.
// A mask bit says that the matching property of the record is valid; on a read
// of a selection a property that varies within the selection has its bit clear.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tv {

// Mask bits: which properties of a CharFormat are valid.
inline constexpr uint32_t CFM_BOLD = 0x00000001;
inline constexpr uint32_t CFM_ITALIC = 0x00000002;
inline constexpr uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr uint32_t CFM_STRIKEOUT = 0x00000008;
inline constexpr uint32_t CFM_PROTECTED = 0x00000010;
inline constexpr uint32_t CFM_LINK = 0x00000020;
inline constexpr uint32_t CFM_CHARSET = 0x08000000;   // charSet
inline constexpr uint32_t CFM_OFFSET = 0x10000000;    // offset (baseline, twips)
inline constexpr uint32_t CFM_FACE = 0x20000000;      // faceName together with pitchAndFamily
inline constexpr uint32_t CFM_COLOR = 0x40000000;     // color and the CFE_AUTOCOLOR effect
inline constexpr uint32_t CFM_SIZE = 0x80000000;      // height (twips)
inline constexpr uint32_t CFM_ALL = 0xF800003F;
// cells/cellRight: kept apart from CFM_ALL so that a format applied to a
// selection (the toolbar's, a whole CFM_ALL record) never takes text out of
// its table row; only a change that names this bit moves the cell edges.
inline constexpr uint32_t CFM_CELLS = 0x00010000;

// Effect bits (valid where the mask bit of the same value, or CFM_COLOR for
// CFE_AUTOCOLOR, is set).
inline constexpr uint32_t CFE_BOLD = 0x00000001;
inline constexpr uint32_t CFE_ITALIC = 0x00000002;
inline constexpr uint32_t CFE_UNDERLINE = 0x00000004;
inline constexpr uint32_t CFE_STRIKEOUT = 0x00000008;
inline constexpr uint32_t CFE_PROTECTED = 0x00000010;
inline constexpr uint32_t CFE_LINK = 0x00000020;
inline constexpr uint32_t CFE_AUTOCOLOR = 0x40000000;  // draw in the window text colour, ignore `color`

// Where a character format is applied (EM_SETCHARFORMAT's flags).
inline constexpr uint32_t SCF_DEFAULT = 0x0000;    // the default format
inline constexpr uint32_t SCF_SELECTION = 0x0001;  // a range (the selection)
inline constexpr uint32_t SCF_ALL = 0x0004;        // the whole text

// Cells of a table row that rich text can describe per row.
inline constexpr int kMaxCells = 32;

struct CharFormat {
  uint32_t mask = 0;            // CFM_* bits: valid properties
  uint32_t effects = 0;         // CFE_* bits
  int32_t height = 0;           // character height in twips (1/1440 inch)
  int32_t offset = 0;           // baseline offset in twips (positive: superscript)
  uint32_t color = 0;           // 0x00BBGGRR, used unless effects has CFE_AUTOCOLOR
  uint8_t charSet = 0;          // character set number (0 ANSI, 1 default, 2 symbol, ...)
  uint8_t pitchAndFamily = 0;   // low 2 bits pitch, high 4 bits family
  char faceName[32] = {};       // zero-terminated, at most 31 characters
  // Text in a row of a table: the row has `cells` cells (0: not in a table),
  // the right edge of each in twips from the row's left. The row is one line,
  // its cells apart by tabs; the line's first character's format holds them.
  uint8_t cells = 0;
  int32_t cellRight[kMaxCells] = {};

  std::string_view face() const { return {faceName, ::strnlen(faceName, sizeof faceName)}; }
  // The cells the record can hold of those `cells` claims.
  int cellCount() const { return cells < kMaxCells ? cells : kMaxCells; }
  // Copies at most 31 characters and terminates.
  void setFace(std::string_view name) {
    std::memset(faceName, 0, sizeof faceName);
    std::memcpy(faceName, name.data(), name.size() < 31 ? name.size() : 31);
  }

  // Copies the properties that `change.mask` marks valid into this format and
  // marks them valid here too (how a partial format is applied).
  void merge(const CharFormat& change);
  // True when every property valid in both formats' masks has the same value;
  // the masks themselves are not compared.
  bool samePropertiesAs(const CharFormat& other, uint32_t maskToCompare = CFM_ALL) const;
  // The CFM_* bits of the properties in which this format and `other` differ.
  uint32_t differingProperties(const CharFormat& other) const;

  friend bool operator==(const CharFormat& a, const CharFormat& b) {
    return a.mask == b.mask && a.differingProperties(b) == 0;
  }
};

}  // namespace tv
