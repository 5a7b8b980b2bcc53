// Merging and comparing character formats property by property.
#include "richedit/buffer/CharFormat.h"

namespace tv {
namespace {
// Each of these effect bits shares its value with its own mask bit. CFE_AUTOCOLOR is not among
// them; it travels with CFM_COLOR.
constexpr uint32_t kEffectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT |
                                 CFM_PROTECTED | CFM_LINK;
}

void CharFormat::merge(const CharFormat& change) {
  const uint32_t m = change.mask;
  // Only effects named in the change's mask are replaced. With m = CFM_BOLD and change.effects
  // holding bold and italic, bold is set and italic stays as it was.
  effects = (effects & ~(m & kEffectBits)) | (change.effects & m & kEffectBits);
  if (m & CFM_COLOR) {
    effects = (effects & ~CFE_AUTOCOLOR) | (change.effects & CFE_AUTOCOLOR);
    color = change.color;
  }
  if (m & CFM_SIZE) height = change.height;
  if (m & CFM_OFFSET) offset = change.offset;
  if (m & CFM_CHARSET) charSet = change.charSet;
  if (m & CFM_FACE) {
    pitchAndFamily = change.pitchAndFamily;
    std::memcpy(faceName, change.faceName, sizeof faceName);
    faceName[sizeof faceName - 1] = 0;
  }
  if (m & CFM_CELLS) {
    cells = static_cast<uint8_t>(change.cellCount());
    std::memcpy(cellRight, change.cellRight, sizeof cellRight);
  }
  // Any change mask bit outside CFM_ALL and CFM_CELLS is not carried into this format's mask.
  mask |= m & (CFM_ALL | CFM_CELLS);
}

uint32_t CharFormat::differingProperties(const CharFormat& o) const {
  uint32_t d = (effects ^ o.effects) & kEffectBits;
  if (((effects ^ o.effects) & CFE_AUTOCOLOR) || color != o.color) d |= CFM_COLOR;
  if (height != o.height) d |= CFM_SIZE;
  if (offset != o.offset) d |= CFM_OFFSET;
  if (charSet != o.charSet) d |= CFM_CHARSET;
  // Faces are compared as text up to the terminator, so bytes after it do not count.
  if (pitchAndFamily != o.pitchAndFamily || face() != o.face()) d |= CFM_FACE;
  if (cellCount() != o.cellCount() ||
      std::memcmp(cellRight, o.cellRight, sizeof(int32_t) * static_cast<size_t>(cellCount())) != 0)
    d |= CFM_CELLS;
  return d;
}

bool CharFormat::samePropertiesAs(const CharFormat& other, uint32_t maskToCompare) const {
  // A property is compared only when it is valid in both masks and in maskToCompare; a property
  // valid in one format alone never makes them differ.
  return (differingProperties(other) & maskToCompare & mask & other.mask) == 0;
}

}  // namespace tv
