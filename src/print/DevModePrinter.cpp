// Device-mode record <-> QPrinter.
#include "print/DevModePrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <cmath>
#include <cstring>

#include "core/DocPrefs.h"

namespace tv {

namespace {

// The record's fields-mask bits for the custom paper width and length. DevModeFromPrinter sets
// both for a custom sheet and clears both for a numbered one.
constexpr uint32_t kDmPaperLength = 0x00000004u;
constexpr uint32_t kDmPaperWidth = 0x00000008u;

}  // namespace

// Orientation, paper, copies and duplex are applied only for values recognised here, so a zeroed
// record keeps the printer as it was set up. Collation is always written, and is on only for 1.
void DevModeToPrinter(const uint8_t* record, QPrinter& printer) {
  using namespace devmode;
  const int16_t orientation = GetInt16(record, kOrientation);
  if (orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
  if (orientation == 2) printer.setPageOrientation(QPageLayout::Landscape);

  const int16_t paper = GetInt16(record, kPaperSize);
  // A custom sheet is given in tenths of a millimetre: width 2100 and length 2970 make 210 × 297
  // mm. A zero or negative side leaves the paper as it was.
  if (paper == kPaperUser) {
    const int16_t width = GetInt16(record, kPaperWidth);
    const int16_t length = GetInt16(record, kPaperLength);
    if (width > 0 && length > 0)
      printer.setPageSize(QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter));
  } else if (paper > 0) {
    // An unknown paper number maps to Custom and is skipped rather than applied.
    const QPageSize::PageSizeId id = QPageSize::id(paper);
    if (id != QPageSize::Custom) printer.setPageSize(QPageSize(id));
  }

  const int16_t copies = GetInt16(record, kCopies);
  if (copies > 0) printer.setCopyCount(copies);
  printer.setCollateCopies(GetInt16(record, kCollate) == 1);

  // Zero or any other value leaves the printer's duplex unchanged.
  switch (GetInt16(record, kDuplex)) {
    case 1: printer.setDuplex(QPrinter::DuplexNone); break;
    case 2: printer.setDuplex(QPrinter::DuplexLongSide); break;
    case 3: printer.setDuplex(QPrinter::DuplexShortSide); break;
    default: break;
  }
}

void DevModeFromPrinter(const QPrinter& printer, uint8_t* record) {
  using namespace devmode;
  SetInt16(record, kOrientation, printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1);

  const QPageSize size = printer.pageLayout().pageSize();
  const int windowsId = size.windowsId();
  // Bits already in the mask are kept, and the four fields this function always writes are marked.
  uint32_t fields = GetUInt32(record, kFields) | DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
  // A numbered sheet below kPaperUser is stored by number. The custom-size bits are cleared so the
  // stale width and length are ignored.
  if (size.id() != QPageSize::Custom && windowsId > 0 && windowsId < kPaperUser) {
    SetInt16(record, kPaperSize, static_cast<int16_t>(windowsId));
    fields &= ~(kDmPaperLength | kDmPaperWidth);
  } else {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    SetInt16(record, kPaperSize, kPaperUser);
    // The size is clamped to 1…32767 so it fits int16 and stays positive, which DevModeToPrinter
    // requires. For example, 215.9 mm becomes lround(2159.0) = 2159.
    SetInt16(record, kPaperWidth, static_cast<int16_t>(std::clamp(std::lround(mm.width() * 10), 1L, 32767L)));
    SetInt16(record, kPaperLength, static_cast<int16_t>(std::clamp(std::lround(mm.height() * 10), 1L, 32767L)));
    fields |= kDmPaperLength | kDmPaperWidth;
  }
  SetUInt32(record, kFields, fields);

  SetInt16(record, kCopies, static_cast<int16_t>(std::clamp(printer.copyCount(), 1, 32767)));
  SetInt16(record, kCollate, printer.collateCopies() ? 1 : 0);
  switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: SetInt16(record, kDuplex, 2); break;
    case QPrinter::DuplexShortSide: SetInt16(record, kDuplex, 3); break;
    case QPrinter::DuplexNone: SetInt16(record, kDuplex, 1); break;
    default: break;  // DuplexAuto: the record keeps what it had
  }

  // The buffer is zero-filled and at most kNameLength - 1 bytes are copied, so the name is always
  // terminated. The full field is written, which also clears what is left of a longer earlier
  // name.
  char name[kNameLength] = {};
  const QByteArray printerName = printer.printerName().toLocal8Bit();
  std::memcpy(name, printerName.constData(), std::min<size_t>(static_cast<size_t>(printerName.size()), kNameLength - 1));
  std::memcpy(record + kDeviceName, name, kNameLength);
}

QPageSize::PageSizeId LocalePaper() {
  // The program's own locale stays as it is: only the paper category is
  // read from the environment, and put back.
  const char* was = std::setlocale(LC_PAPER, nullptr);
  // The name is copied because setlocale's returned string may be overwritten by the next call.
  const std::string previous = was ? was : "C";
  // An empty name picks the category from the environment.
  const char* chosen = std::setlocale(LC_PAPER, "");
  QPageSize::PageSizeId paper = QPageSize::Letter;
  // C, POSIX and C.* locales count as no choice, so they keep Letter.
  if (chosen && std::strcmp(chosen, "C") != 0 && std::strcmp(chosen, "POSIX") != 0 &&
      std::strncmp(chosen, "C.", 2) != 0) {
    // glibc gives the sheet's millimetres as the pointer's value.
    const auto mm = [](nl_item item) {
      return static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo(item)));
    };
    // Only a 210 × 297 sheet gives A4; any other size stays Letter.
    if (mm(_NL_PAPER_WIDTH) == 210 && mm(_NL_PAPER_HEIGHT) == 297) paper = QPageSize::A4;
  }
  std::setlocale(LC_PAPER, previous.c_str());
  return paper;
}

QPageSize::PageSizeId DefaultPaper() {
  // The queue's paper is used only when it is A4 or Letter. Any other size, or no queue, falls
  // back to the locale.
  const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
  if (!queue.isNull()) {
    const QPageSize::PageSizeId id = queue.defaultPageSize().id();
    if (id == QPageSize::A4 || id == QPageSize::Letter) return id;
  }
  return LocalePaper();
}

bool SetUpJobPrinter(QPrinter& printer, const CDocPrefs& prefs, const QString& printerName) {
  QPrinterInfo info;
  if (!printerName.isEmpty()) {
    // An explicit name has no fallback: an unknown queue leaves info null.
    info = QPrinterInfo::printerInfo(printerName);
  } else {
    const uint8_t* record = prefs.GetDevMode();
    const QString chosen = QString::fromLocal8Bit(
        reinterpret_cast<const char*>(record + devmode::kDeviceName),
        static_cast<qsizetype>(::strnlen(reinterpret_cast<const char*>(record + devmode::kDeviceName), devmode::kNameLength)));
    if (!chosen.isEmpty()) info = QPrinterInfo::printerInfo(chosen);
    if (info.isNull()) info = QPrinterInfo::defaultPrinter();
  }
  if (!info.isNull()) {
    printer.setPrinterName(info.printerName());
    // Qt would otherwise keep a paper of its own choosing.
    if (info.defaultPageSize().isValid()) printer.setPageSize(info.defaultPageSize());
  } else {
    printer.setPageSize(QPageSize(LocalePaper()));
  }
  // The record is applied last so its settings override the queue's own paper.
  DevModeToPrinter(prefs.GetDevMode(), printer);
  // This is false only when a name was given and no queue has it.
  return printerName.isEmpty() || !info.isNull();
}

}  // namespace tv
