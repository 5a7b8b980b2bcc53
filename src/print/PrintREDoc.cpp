// The Print command: dialog, device mode, range, job.
#include "print/PrintREDoc.h"

#include <QPrintDialog>
#include <QPrinter>

#include "core/DocPrefs.h"
#include "docview/MessageBox.h"
#include "docview/Prompts.h"
#include "print/DevModePrinter.h"
#include "progress/ProgressTask.h"
#include "richedit/view/TextView.h"
#include "richedit/view/WaitCursor.h"

namespace tv {

void PrintREDoc(QWidget* parent, const TextView& view, CDocPrefs& prefs, const PrintLog& log, Prompts& prompts) {
  const auto step = [&](const char* line) {
    if (log) log(line);
  };
  const TextBuffer& text = view.buffer();
  const CharRange selection = view.selection();
  const bool hasSelection = selection.min != selection.max;

  QPrinter printer(QPrinter::HighResolution);
  DevModeToPrinter(prefs.GetDevMode(), printer);
  QPrintDialog dialog(&printer, parent);
  // Printing to a PDF file stays offered: on this platform it is how many
  // users print at all.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setPrintRange(hasSelection ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);

  step("(PrintREDoc) 1000 Before PrintDlg");
  const int result = prompts.ChoosePrinter(dialog);
  if (result != QDialog::Accepted) return;

  step("(PrintREDoc) 1100 Before GlobalUnlock");
  DevModeFromPrinter(printer, prefs.GetDevMode());

  const bool all = !hasSelection || dialog.printRange() != QAbstractPrintDialog::Selection;
  const PrintRange range = RangeToPrint(text.length(), selection.min, selection.max, all);

  PrintOutcome outcome;
  {
    WaitCursor wait;
    // A long job shows its progress; Esc aborts it (nothing more reaches the printer).
    ProgressTask task(QStringLiteral("Printing %1...").arg(QString::fromLocal8Bit(prefs.m_szDocName)),
                      range.end - range.first);
    outcome = PrintText(printer, text, range, prefs.GetMargins(), prefs.m_szDocName, log,
                        [&](int64_t reached) { return task.Step(reached - range.first); });
  }
  if (outcome.status == PrintStatus::Cancelled) return;
  if (!outcome.ok()) ShowMessage(QString::fromLatin1(kPrintErrorText), QMessageBox::Critical, QMessageBox::Ok,
                                 QMessageBox::NoButton, parent);
}

}  // namespace tv
