// The print preferences record of a document.
#include "core/DocPrefs.h"

#include <cstring>

namespace tv {

namespace devmode {

// Low byte first: bytes 0x34 then 0x12 give 0x1234, whatever the host's byte order.
uint16_t GetUInt16(const uint8_t* r, size_t off) {
  return static_cast<uint16_t>(r[off] | (r[off + 1] << 8));
}
void SetUInt16(uint8_t* r, size_t off, uint16_t v) {
  r[off] = static_cast<uint8_t>(v);
  r[off + 1] = static_cast<uint8_t>(v >> 8);
}
// The same bits read as signed, so a stored 0xFFFF comes back as -1.
int16_t GetInt16(const uint8_t* r, size_t off) { return static_cast<int16_t>(GetUInt16(r, off)); }
void SetInt16(uint8_t* r, size_t off, int16_t v) { SetUInt16(r, off, static_cast<uint16_t>(v)); }
uint32_t GetUInt32(const uint8_t* r, size_t off) {
  return static_cast<uint32_t>(r[off]) | (static_cast<uint32_t>(r[off + 1]) << 8) |
         (static_cast<uint32_t>(r[off + 2]) << 16) | (static_cast<uint32_t>(r[off + 3]) << 24);
}
void SetUInt32(uint8_t* r, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace devmode

namespace {
// Not owned. The default constructor copies from whatever this points to at that moment.
const CDocPrefs* g_appWide = nullptr;
}

CDocPrefs::CDocPrefs() : CDocPrefs(g_appWide) {}

CDocPrefs::CDocPrefs(const CDocPrefs* from)
    : m_pDevMode(new uint8_t[devmode::kSize]()), m_pDevNames(new uint8_t[kDevNamesSize]()) {
  devmode::SetUInt16(m_pDevMode, devmode::kSizeField, static_cast<uint16_t>(devmode::kSize));
  devmode::SetUInt32(m_pDevMode, devmode::kFields, devmode::kInitialFields);
  // With no source, orientation and copies stay 0 and the fit flag keeps its initial value of 1.
  if (from) {
    devmode::SetInt16(m_pDevMode, devmode::kOrientation,
                      devmode::GetInt16(from->m_pDevMode, devmode::kOrientation));
    devmode::SetInt16(m_pDevMode, devmode::kCopies,
                      devmode::GetInt16(from->m_pDevMode, devmode::kCopies));
    m_bFitToSheet = from->m_bFitToSheet;
  }
}

CDocPrefs::~CDocPrefs() {
  // Clears the registration so instances created later never copy from this freed record.
  if (g_appWide == this) g_appWide = nullptr;
  delete[] m_pDevMode;
  delete[] m_pDevNames;
}

const CDocPrefs* CDocPrefs::AppWide() { return g_appWide; }
void CDocPrefs::SetAppWide(const CDocPrefs* prefs) { g_appWide = prefs; }

// A null rect copies nothing and returns null.
Rect* CDocPrefs::GetMargins(Rect* rect) const {
  if (rect) *rect = m_rectMargins;
  return rect;
}

int CDocPrefs::GetOrientation() const { return devmode::GetInt16(m_pDevMode, devmode::kOrientation); }

void CDocPrefs::SetOrientation(int orientation) {
  // Only the low 16 bits fit the field: 65538 is stored as 2.
  devmode::SetInt16(m_pDevMode, devmode::kOrientation, static_cast<int16_t>(orientation & 0xffff));
}

void CDocPrefs::SetCopies(int copies) {
  devmode::SetInt16(m_pDevMode, devmode::kCopies, static_cast<int16_t>(copies & 0xffff));
}

int CDocPrefs::CopiesOf() const { return devmode::GetInt16(m_pDevMode, devmode::kCopies); }

void CDocPrefs::SetDocName(const char* path) {
  // Zeroing first and copying at most 260 bytes leaves the last byte 0, so a longer path is cut
  // but stays terminated.
  std::memset(m_szDocName, 0, sizeof m_szDocName);
  if (path) std::strncpy(m_szDocName, path, sizeof m_szDocName - 1);
}

}  // namespace tv
