// The Print command: dialog, device mode, range, job.
#include "print/PrintREDoc.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/DocPrefs.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/Prompts.h"
#include "print/DevModePrinter.h"
#include "print/PageSetup.h"
#include "print/PrintJob.h"
#include "progress/ProgressTask.h"
#include "richedit/buffer/TextBuffer.h"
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
  SetUpJobPrinter(printer, prefs, {});
  // The dialog's Properties show the document's margins, and what is chosen
  // there is what prints.
  SetPrinterMargins(printer, prefs.GetMargins());
  // Margins the page cannot hold are not taken by the printer: what it shows
  // then is its own, which must not replace the document's unasked.
  const Rect shownMargins = PrinterMargins(printer);
  QPrintDialog dialog(&printer, parent);
  // Printing to a PDF file stays offered: on this platform it is how many
  // users print at all. A page range is honoured by the page loop, on a
  // queue and in a file alike (pages counted as the preview counts them).
  dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setPrintRange(hasSelection ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);

  step("(PrintREDoc) 1000 Before PrintDlg");
  int result;
  {
    const HidePagesPerSheet hide;  // no page loop of ours puts pages side by side
    result = prompts.ChoosePrinter(dialog);
  }
  if (result != QDialog::Accepted) return;

  step("(PrintREDoc) 1100 Before GlobalUnlock");
  DevModeFromPrinter(printer, prefs.GetDevMode());
  if (const Rect chosen = PrinterMargins(printer); chosen != shownMargins) prefs.SetMargins(chosen);

  const bool all = !hasSelection || dialog.printRange() != QAbstractPrintDialog::Selection;
  PrintOutcome outcome;
  PrintRange range;
  {
    WaitCursor wait;
    // The whole text, not what a background load has brought so far.
    if (all) text.waitForLoad();
    range = RangeToPrint(text.length(), selection.min, selection.max, all);
    // A long job shows its progress; Esc aborts it (nothing reaches the printer).
    ProgressTask task(QStringLiteral("Printing %1...").arg(DisplayPath(DecodePath(QByteArray(prefs.m_szDocName)))),
                      range.end - range.first);
    outcome = PrintJob(printer, text, range, prefs.GetMargins(), prefs.m_szDocName, log,
                        [&](int64_t reached) { return task.Step(reached - range.first); }, prefs.m_bFitToSheet != 0);
  }
  if (outcome.status == PrintStatus::Cancelled) return;
  if (outcome.ok()) return;
  step(("(PrintREDoc) Failed: " + DescribePrintFailure(outcome, range)).c_str());
  // A report that changed under the job is named, and so is a reason the
  // system gave (a full disk under Print to File); the rest is in the log.
  QString message = QString::fromLatin1(kPrintErrorText);
  if (outcome.status == PrintStatus::SourceChanged || !outcome.detail.empty())
    message += QStringLiteral(":\n%1.\n\nNothing was printed.")
                   .arg(QString::fromLocal8Bit(PrintFailureReason(outcome).c_str()));
  ShowMessage(message, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton, parent);
}

}  // namespace tv

namespace tv {

QString PrintWithoutDialog(const TextBuffer& text, const CDocPrefs& prefs, const QString& printerName,
                           const PrintLog& log) {
  const QPrinterInfo info =
      printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
  if (info.isNull())
    return printerName.isEmpty() ? QStringLiteral("no default printer is set up")
                                 : QStringLiteral("there is no printer named '%1'").arg(printerName);
  QPrinter printer(QPrinter::HighResolution);
  SetUpJobPrinter(printer, prefs, info.printerName());
  text.waitForLoad();
  const PrintRange range{0, text.length()};
  // The queue takes the job only once it is whole; one that went meanwhile
  // refuses it and the job fails.
  const PrintOutcome outcome =
      PrintJob(printer, text, range, prefs.GetMargins(), prefs.m_szDocName, log, {}, prefs.m_bFitToSheet != 0);
  if (outcome.ok()) return {};
  const std::string why = DescribePrintFailure(outcome, range);
  if (log) log(("(PrintREDoc) Failed: " + why).c_str());
  return QStringLiteral("%1 on '%2': %3")
      .arg(QString::fromLatin1(kPrintErrorText), info.printerName(), QString::fromStdString(why));
}

}  // namespace tv
