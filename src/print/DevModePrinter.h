// The document's 156-byte device-mode record mapped to a QPrinter and back:
// orientation, paper, copies, collation and duplex. The record stays the
// document's own store of its printer settings; a QPrinter is set up from it
// before a dialog or job, and the dialog's choice is written back into it.
#pragma once

#include <cstdint>

#include <QPageSize>

class QPrinter;
class QString;

namespace tv {

class CDocPrefs;

// Paper sizes of the record (DMPAPER_*) that have a meaning of their own.
inline constexpr int16_t kPaperLetter = 1;
inline constexpr int16_t kPaperA4 = 9;
inline constexpr int16_t kPaperUser = 256;  // size in dmPaperWidth/dmPaperLength

// Sets the printer from the record's fields. Unset fields (orientation 0,
// paper 0, copies 0 or less) leave the printer's own value; an unknown paper
// number leaves the paper as it is.
void DevModeToPrinter(const uint8_t* record, QPrinter& printer);

// Writes the printer's settings into the record (size and other fields kept):
// orientation 1/2, the paper's number (or kPaperUser with its size in tenths of
// a millimetre), copies (1 … 32767), collation 0/1, duplex 1/2/3, and the
// printer's name (cut to 31 characters).
void DevModeFromPrinter(const QPrinter& printer, uint8_t* record);

// The paper the user's locale prints on: its LC_PAPER (A4 for a 210 × 297 mm
// sheet, Letter for 216 × 279), Letter where no locale is chosen (C, POSIX)
// or it names another paper.
QPageSize::PageSizeId LocalePaper();
// The paper a job goes out on when nothing else says: the default queue's
// Letter or A4 where there is a default queue, else LocalePaper.
QPageSize::PageSizeId DefaultPaper();

// Sets `printer` up as the one a document's job goes to, for the Print
// dialog, the preview and the command line alike, so that the preview lays
// pages out on the paper that prints: the queue named `printerName`, else the
// queue the record names (the last one chosen in the Print dialog) while it
// exists, else the default queue, each with that queue's own paper; then the
// record's settings over it (DevModeToPrinter). Without any queue the paper
// is the locale's (LocalePaper). False when
// `printerName` names no queue (the printer is then as without one).
bool SetUpJobPrinter(QPrinter& printer, const CDocPrefs& prefs, const QString& printerName);

}  // namespace tv
