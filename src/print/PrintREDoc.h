// The Print command of a report: the Print dialog over the document's printer
// settings, then the page loop over the view's text or selection.
#pragma once

#include <functional>

#include "print/PrintCore.h"

class QPrintDialog;
class QWidget;

namespace tv {

class CDocPrefs;
class TextView;

// Shows the dialog and returns its result (QDialog::Accepted or Rejected).
// Tests and scripted runs answer the dialog through this instead of a screen.
using PrintDialogRunner = std::function<int(QPrintDialog& dialog)>;

// Installs a runner (empty: the dialog's own exec()); returns the previous one.
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner);

// Prints `view`'s selection, or its whole text when nothing is selected, on the
// printer the user picks. The dialog starts from the document's device-mode
// record and offers "Selection" (chosen) when there is one, else no page
// range; confirming it stores the chosen settings back in the record even if
// the job then fails, cancelling changes nothing. The job uses the document's
// margins and name; a failed job shows "An error occurred while printing"
// over `parent`. The view's selection is left as it was.
void PrintREDoc(QWidget* parent, const TextView& view, CDocPrefs& prefs, const PrintLog& log);

}  // namespace tv
