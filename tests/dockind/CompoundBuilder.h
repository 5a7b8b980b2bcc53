// Builds small compound files byte by byte, so that the tests can make
// well-formed ones and then break exactly one thing in them.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

namespace tvtest {

constexpr uint32_t kFree = 0xFFFFFFFFu;        // free sector / no sibling
constexpr uint32_t kEnd = 0xFFFFFFFEu;         // end of a chain
constexpr uint32_t kTableMark = 0xFFFFFFFDu;   // sector of the allocation table
constexpr uint32_t kExtensionMark = 0xFFFFFFFCu;

// Header fields by offset.
constexpr size_t kHdrMajor = 26, kHdrShift = 30, kHdrTableCount = 44, kHdrFirstDir = 48,
                 kHdrFirstExt = 68, kHdrExtCount = 72, kHdrList = 76;
// Directory entry fields by offset.
constexpr size_t kEntNameLen = 64, kEntType = 66, kEntLeft = 68, kEntRight = 72, kEntChild = 76;

struct Entry {
  std::string name;  // one byte per character
  uint8_t type;      // 1 storage, 2 stream, 5 root
  uint32_t left = kFree, right = kFree, child = kFree;
};

// The root entry followed by streams named `names`, chained as right siblings.
inline std::vector<Entry> RootWith(const std::vector<std::string>& names) {
  std::vector<Entry> entries{{"Root Entry", 5, kFree, kFree, names.empty() ? kFree : 1u}};
  for (size_t i = 0; i < names.size(); ++i) {
    entries.push_back({names[i], 2, kFree,
                       i + 1 < names.size() ? static_cast<uint32_t>(i + 2) : kFree, kFree});
  }
  return entries;
}

struct Layout {
  int version = 3;
  uint32_t tableSectors = 1;    // allocation-table sectors, placed first
  uint32_t directoryStart = 0;  // 0: right after the table and extension sectors
};

class Image {
 public:
  Image(const std::vector<Entry>& entries, Layout layout = {}) {
    m_sectorSize = layout.version == 4 ? 4096 : 512;
    const uint32_t per = m_sectorSize / 4;
    const uint32_t tables = layout.tableSectors;
    const uint32_t extensions = tables > 109 ? (tables - 109 + per - 2) / (per - 1) : 0;
    const uint32_t dirStart = layout.directoryStart ? layout.directoryStart : tables + extensions;
    const uint32_t dirSectors =
        static_cast<uint32_t>((entries.size() * 128 + m_sectorSize - 1) / m_sectorSize);
    const uint32_t total = dirStart + dirSectors;
    assert(static_cast<uint64_t>(tables) * per >= total);
    bytes.assign((static_cast<size_t>(total) + 1) * m_sectorSize, 0);

    static const uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(kSig, kSig + 8, bytes.begin());
    Put16(24, 0x3E);
    Put16(kHdrMajor, static_cast<uint16_t>(layout.version));
    Put16(28, 0xFFFE);
    Put16(kHdrShift, layout.version == 4 ? 12 : 9);
    Put16(32, 6);
    Put32(40, layout.version == 4 ? dirSectors : 0);
    Put32(kHdrTableCount, tables);
    Put32(kHdrFirstDir, dirStart);
    Put32(56, 4096);
    Put32(60, kEnd);
    Put32(kHdrFirstExt, extensions ? tables : kEnd);
    Put32(kHdrExtCount, extensions);
    for (uint32_t i = 0; i < 109; ++i) Put32(kHdrList + 4 * i, i < tables ? i : kFree);
    for (uint32_t e = 0; e < extensions; ++e) {
      const size_t at = SectorOffset(tables + e);
      for (uint32_t i = 0; i + 1 < per; ++i) {
        const uint32_t t = 109 + e * (per - 1) + i;
        Put32(at + 4 * i, t < tables ? t : kFree);
      }
      Put32(at + 4 * (per - 1), e + 1 < extensions ? tables + e + 1 : kEnd);
    }

    for (uint32_t s = 0; s < tables * per; ++s) SetNext(s, kFree);
    for (uint32_t s = 0; s < tables; ++s) SetNext(s, kTableMark);
    for (uint32_t e = 0; e < extensions; ++e) SetNext(tables + e, kExtensionMark);
    for (uint32_t d = 0; d < dirSectors; ++d) {
      SetNext(dirStart + d, d + 1 < dirSectors ? dirStart + d + 1 : kEnd);
    }
    m_dirStart = dirStart;

    for (uint32_t id = 0; id < dirSectors * (m_sectorSize / 128); ++id) {
      const size_t at = EntryOffset(id);
      Put32(at + kEntLeft, kFree);
      Put32(at + kEntRight, kFree);
      Put32(at + kEntChild, kFree);
      if (id >= entries.size()) continue;
      const Entry& e = entries[id];
      for (size_t i = 0; i < e.name.size(); ++i) {
        Put16(at + 2 * i, static_cast<uint8_t>(e.name[i]));
      }
      Put16(at + kEntNameLen, static_cast<uint16_t>(2 * (e.name.size() + 1)));
      bytes[at + kEntType] = e.type;
      bytes[at + 67] = 1;
      Put32(at + kEntLeft, e.left);
      Put32(at + kEntRight, e.right);
      Put32(at + kEntChild, e.child);
      Put32(at + 116, kEnd);
    }
  }

  size_t SectorOffset(uint32_t s) const { return (static_cast<size_t>(s) + 1) * m_sectorSize; }
  // Entries are laid out in consecutive sectors from the directory's start.
  size_t EntryOffset(uint32_t id) const {
    return SectorOffset(m_dirStart) + static_cast<size_t>(id) * 128;
  }
  uint32_t DirectoryStart() const { return m_dirStart; }
  // The allocation-table slot of sector `s`, when the table sectors are 0, 1, ...
  void SetNext(uint32_t s, uint32_t next) {
    const uint32_t per = m_sectorSize / 4;
    Put32(SectorOffset(s / per) + 4 * (s % per), next);
  }
  void Put16(size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  std::vector<uint8_t> bytes;

 private:
  uint32_t m_sectorSize = 512;
  uint32_t m_dirStart = 0;
};

}  // namespace tvtest
