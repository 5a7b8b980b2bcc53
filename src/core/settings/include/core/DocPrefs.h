// The print preferences of one document: device-mode record, device-names header,
// margins (thousandths of an inch), print job name and read-only flag. A passive
// record: its owners fill it, the page setup and print dialogs change it, the view
// and printing read it. The application-wide instance holds the defaults that new
// documents copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tv {

// A rectangle of four 32-bit signed values (margins: thousandths of an inch).
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Byte layout of the 156-byte device-mode record (the Windows DEVMODEA structure);
// multi-byte fields are little-endian.
namespace devmode {
inline constexpr size_t kSize = 156;
inline constexpr size_t kDeviceName = 0;       // 32 bytes, zero-terminated
inline constexpr size_t kSpecVersion = 32;     // uint16
inline constexpr size_t kDriverVersion = 34;   // uint16
inline constexpr size_t kSizeField = 36;       // uint16 dmSize = 156
inline constexpr size_t kDriverExtra = 38;     // uint16
inline constexpr size_t kFields = 40;          // uint32 dmFields
inline constexpr size_t kOrientation = 44;     // int16: 1 portrait, 2 landscape, 0 unset
inline constexpr size_t kPaperSize = 46;       // int16 (DMPAPER_*, 0 unset)
inline constexpr size_t kPaperLength = 48;     // int16, tenths of a millimetre
inline constexpr size_t kPaperWidth = 50;      // int16, tenths of a millimetre
inline constexpr size_t kScale = 52;           // int16
inline constexpr size_t kCopies = 54;          // int16
inline constexpr size_t kDefaultSource = 56;   // int16
inline constexpr size_t kPrintQuality = 58;    // int16
inline constexpr size_t kColor = 60;           // int16: 1 monochrome, 2 colour
inline constexpr size_t kDuplex = 62;          // int16: 1 simplex, 2 vertical, 3 horizontal
inline constexpr size_t kYResolution = 64;     // int16
inline constexpr size_t kTTOption = 66;        // int16
inline constexpr size_t kCollate = 68;         // int16: 0 false, 1 true
inline constexpr size_t kFormName = 70;        // 32 bytes, zero-terminated
inline constexpr size_t kNameLength = 32;

inline constexpr uint32_t DM_ORIENTATION = 0x00000001u;
inline constexpr uint32_t DM_PAPERSIZE = 0x00000002u;
inline constexpr uint32_t DM_SCALE = 0x00000010u;
inline constexpr uint32_t DM_COPIES = 0x00000100u;
inline constexpr uint32_t DM_DEFAULTSOURCE = 0x00000200u;
inline constexpr uint32_t DM_PRINTQUALITY = 0x00000400u;
inline constexpr uint32_t DM_COLOR = 0x00000800u;
inline constexpr uint32_t DM_DUPLEX = 0x00001000u;
inline constexpr uint32_t DM_COLLATE = 0x00008000u;
inline constexpr uint32_t DM_FORMNAME = 0x00010000u;
// The mask a new record starts with (0x00019F13).
inline constexpr uint32_t kInitialFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE |
                                           DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                                           DM_COLOR | DM_DUPLEX | DM_COLLATE | DM_FORMNAME;

// Little-endian field access on a record (or any byte block).
int16_t GetInt16(const uint8_t* record, size_t offset);
void SetInt16(uint8_t* record, size_t offset, int16_t value);
uint16_t GetUInt16(const uint8_t* record, size_t offset);
void SetUInt16(uint8_t* record, size_t offset, uint16_t value);
uint32_t GetUInt32(const uint8_t* record, size_t offset);
void SetUInt32(uint8_t* record, size_t offset, uint32_t value);
}  // namespace devmode

// Size of the device-names header (the Windows DEVNAMES: four uint16 offsets).
inline constexpr size_t kDevNamesSize = 8;

class CDocPrefs {
 public:
  // A new record: margins 0, marker null, zeroed device names, device mode zeroed but
  // for size 156 and field mask 0x00019F13; orientation, copy count and the fit flag
  // copied from the application-wide instance when one is registered (else 0, 0, 1). Read-only flag and
  // document name are the owner's to set (they start as 0 and "").
  CDocPrefs();
  // The same, copying orientation and copies from `from` when it is not null.
  explicit CDocPrefs(const CDocPrefs* from);
  // Frees the record's blocks; never touches what `m_hWnd` refers to.
  ~CDocPrefs();

  CDocPrefs(const CDocPrefs&) = delete;
  CDocPrefs& operator=(const CDocPrefs&) = delete;

  // The application-wide instance that new instances copy from (null when none).
  static const CDocPrefs* AppWide();
  // Registers (or, with null, clears) the application-wide instance.
  static void SetAppWide(const CDocPrefs* prefs);

  // The 156-byte device-mode record, read and written in place.
  uint8_t* GetDevMode() { return m_pDevMode; }
  const uint8_t* GetDevMode() const { return m_pDevMode; }
  // The 8-byte device-names header (all zero; never changed).
  const uint8_t* GetDevNames() const { return m_pDevNames; }

  // Copies the margins into `*rect` and returns it.
  Rect* GetMargins(Rect* rect) const;
  Rect GetMargins() const { return m_rectMargins; }
  void SetMargins(const Rect& rect) { m_rectMargins = rect; }

  // The record's orientation, sign-extended from 16 bits.
  int GetOrientation() const;
  // Stores the low 16 bits as the record's orientation.
  void SetOrientation(int orientation);
  // Stores the low 16 bits as the record's copy count (there is no getter on
  // purpose: read it from the record, see CopiesOf).
  void SetCopies(int copies);
  // The record's copy count, sign-extended from 16 bits.
  int CopiesOf() const;

  bool IsReadOnly() const { return m_bReadOnly != 0; }
  void SetReadOnly(uint8_t readOnly) { m_bReadOnly = readOnly; }

  // Sets the print job name, cut to 260 characters; null gives "".
  void SetDocName(const char* path);

  // Page-setup marker: null until the user confirms Page Setup for the owning
  // document, then an opaque handle of that document's view. Only compared with null.
  const void* m_hWnd = nullptr;
  // Full path of the owning document's file (260 characters and a zero); "" when the
  // document has no file.
  char m_szDocName[261] = {};
  uint8_t m_bReadOnly = 0;
  Rect m_rectMargins;
  // "Fit report page to sheet": a report page too wide or too long for the
  // sheet at the text's size prints smaller, whole on one sheet (1, the
  // default); 0 wraps and breaks it as the text rectangle does. Copied from
  // the application-wide instance like orientation and copies.
  uint8_t m_bFitToSheet = 1;

 private:
  uint8_t* m_pDevMode;
  uint8_t* m_pDevNames;
};

}  // namespace tv
