// Page Setup of a document: the paper, orientation and margins its printouts
// and its print preview use. The choice is the document's own: it goes into
// the document's print preferences and never into the application's settings.
#pragma once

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

// The Page Setup command (57605). Shows the dialog through `prompts`, starting
// from the document's record and PageSetupStartMargins. OK stores the chosen
// paper, orientation and copies in the record, the margins (thousandths of an
// inch, rounded) with SetMargins, and sets the marker to `marker` (the
// document's view); Cancel changes nothing. Nothing is written to the
// registry. True when the user confirmed.
bool DoPageSetup(QWidget* parent, CDocPrefs& prefs, const Rect& appMargins, const void* marker,
                 Prompts& prompts = AppPrompts());

}  // namespace tv
