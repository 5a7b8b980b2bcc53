// Page Setup of a document: the paper, orientation and margins its printouts
// and its print preview use. The choice is the document's own: it goes into
// the document's print preferences and never into the application's settings.
#pragma once

#include <QObject>

#include "core/DocPrefs.h"
#include "docview/Prompts.h"

class QPrinter;
class QWidget;

namespace tv {

// The margins (thousandths of an inch) Page Setup starts from: the document's
// own once its Page Setup has been confirmed (the marker is set), else the
// application's current margins.
Rect PageSetupStartMargins(const CDocPrefs& prefs, const Rect& appMargins);

// Sets `printer` up for the Page Setup dialog: the document's device-mode
// record, full-page coordinates (margins count from the paper's edge, as in
// printing) and `margins` in thousandths of an inch.
void PreparePageSetupPrinter(QPrinter& printer, const CDocPrefs& prefs, const Rect& margins);

// Puts `margins` (thousandths of an inch, from the paper's edge) on the
// printer, for a dialog that shows them; PrinterMargins reads the printer's
// back (rounded to thousandths).
void SetPrinterMargins(QPrinter& printer, const Rect& margins);
Rect PrinterMargins(const QPrinter& printer);

// While it lives, the "Pages per sheet" choice of the system's page setup
// (in Page Setup and in the Print dialog's Properties) is not shown: pages
// go one to a sheet, the same on a queue, in a file and in the preview.
class HidePagesPerSheet : public QObject {
 public:
  HidePagesPerSheet();
  ~HidePagesPerSheet() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The Page Setup command (57605). Shows the dialog through `prompts`, starting
// from the document's record and PageSetupStartMargins. OK stores the chosen
// paper, orientation and copies in the record, the margins (thousandths of an
// inch, rounded) with SetMargins, and sets the marker to `marker` (the
// document's view); Cancel changes nothing. Nothing is written to the
// registry. True when the user confirmed.
bool DoPageSetup(QWidget* parent, CDocPrefs& prefs, const Rect& appMargins, const void* marker,
                 Prompts& prompts = AppPrompts());

}  // namespace tv
