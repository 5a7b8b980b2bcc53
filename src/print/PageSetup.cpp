// Page Setup: the dialog over a printer set up from the document's record.
#include "print/PageSetup.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>

#include <cmath>

#include "print/DevModePrinter.h"

namespace tv {

namespace {

int32_t Thousandths(qreal inches) { return static_cast<int32_t>(std::lround(inches * 1000.0)); }

}  // namespace

Rect PageSetupStartMargins(const CDocPrefs& prefs, const Rect& appMargins) {
  return prefs.m_hWnd ? prefs.GetMargins() : appMargins;
}

void PreparePageSetupPrinter(QPrinter& printer, const CDocPrefs& prefs, const Rect& margins) {
  DevModeToPrinter(prefs.GetDevMode(), printer);
  printer.setFullPage(true);
  printer.setPageMargins(QMarginsF(margins.left / 1000.0, margins.top / 1000.0, margins.right / 1000.0,
                                   margins.bottom / 1000.0),
                         QPageLayout::Inch);
}

bool DoPageSetup(QWidget* parent, CDocPrefs& prefs, const Rect& appMargins, const void* marker, Prompts& prompts) {
  QPrinter printer(QPrinter::HighResolution);
  PreparePageSetupPrinter(printer, prefs, PageSetupStartMargins(prefs, appMargins));
  QPageSetupDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Page Setup"));
  if (prompts.ChoosePageSetup(dialog) != QDialog::Accepted) return false;

  DevModeFromPrinter(printer, prefs.GetDevMode());
  const QMarginsF m = printer.pageLayout().margins(QPageLayout::Inch);
  prefs.SetMargins({Thousandths(m.left()), Thousandths(m.top()), Thousandths(m.right()), Thousandths(m.bottom())});
  // A document without a view still counts as set up: the marker is only
  // ever compared with null.
  prefs.m_hWnd = marker ? marker : static_cast<const void*>(&prefs);
  return true;
}

}  // namespace tv
