// The Print command of a report: the Print dialog over the document's printer
// settings, then the page loop over the view's text or selection.
#pragma once

#include "docview/Prompts.h"
#include "print/PrintCore.h"

class QWidget;

namespace tv {

class CDocPrefs;
class TextBuffer;
class TextView;

// Prints `view`'s selection, or its whole text when nothing is selected, on the
// printer the user picks. The dialog starts from the document's device-mode
// record and offers "Selection" (chosen) when there is one, else no page
// range; confirming it stores the chosen settings back in the record even if
// the job then fails, cancelling changes nothing. The job uses the document's
// margins and name and reaches the printer or file only when whole
// (PrintJob); a failed job shows "An error occurred while printing" over
// `parent`, naming the report when it changed under the job. The view's selection is left as it was. The dialog is shown
// through `prompts` (tests answer it there).
void PrintREDoc(QWidget* parent, const TextView& view, CDocPrefs& prefs, const PrintLog& log,
                Prompts& prompts = AppPrompts());

// Prints `text` whole, without a dialog (the command line's -p and -pt), on
// the printer named `printerName`, or the default printer when it is empty,
// with the document's device-mode record (orientation, paper, copies: copies
// are left to the printer) and margins, as one job named after the document.
// Returns an empty text after a job the printer took, else what went wrong:
// no such printer, or the job's failure and how far it came (also logged).
// A text still loading is waited for.
QString PrintWithoutDialog(const TextBuffer& text, const CDocPrefs& prefs, const QString& printerName,
                           const PrintLog& log);

}  // namespace tv
