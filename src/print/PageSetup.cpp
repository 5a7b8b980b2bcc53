// Page Setup: the dialog over a printer set up from the document's record.
#include "print/PageSetup.h"

#include <QApplication>
#include <QEvent>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QWidget>

#include <cmath>

#include "print/DevModePrinter.h"

namespace tv {

namespace {

int32_t Thousandths(qreal inches) { return static_cast<int32_t>(std::lround(inches * 1000.0)); }

}  // namespace

Rect PageSetupStartMargins(const CDocPrefs& prefs, const Rect& appMargins) {
  return prefs.m_hWnd ? prefs.GetMargins() : appMargins;
}

void SetPrinterMargins(QPrinter& printer, const Rect& margins) {
  printer.setFullPage(true);
  printer.setPageMargins(QMarginsF(margins.left / 1000.0, margins.top / 1000.0, margins.right / 1000.0,
                                   margins.bottom / 1000.0),
                         QPageLayout::Inch);
}

Rect PrinterMargins(const QPrinter& printer) {
  const QMarginsF m = printer.pageLayout().margins(QPageLayout::Inch);
  return {Thousandths(m.left()), Thousandths(m.top()), Thousandths(m.right()), Thousandths(m.bottom())};
}

HidePagesPerSheet::HidePagesPerSheet() {
  if (qApp) qApp->installEventFilter(this);
}

HidePagesPerSheet::~HidePagesPerSheet() {
  if (qApp) qApp->removeEventFilter(this);
}

bool HidePagesPerSheet::eventFilter(QObject* watched, QEvent* event) {
  // The group is built with the page setup (also later, with the Print
  // dialog's Properties); it is hidden before it is first shown.
  if ((event->type() == QEvent::Show || event->type() == QEvent::Polish) && watched->isWidgetType() &&
      watched->objectName() == QLatin1String("pagesPerSheetButtonGroup"))
    static_cast<QWidget*>(watched)->hide();
  return false;
}

void PreparePageSetupPrinter(QPrinter& printer, const CDocPrefs& prefs, const Rect& margins) {
  SetUpJobPrinter(printer, prefs, {});
  SetPrinterMargins(printer, margins);
}

bool DoPageSetup(QWidget* parent, CDocPrefs& prefs, const Rect& appMargins, const void* marker, Prompts& prompts) {
  QPrinter printer(QPrinter::HighResolution);
  PreparePageSetupPrinter(printer, prefs, PageSetupStartMargins(prefs, appMargins));
  QPageSetupDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Page Setup"));
  {
    const HidePagesPerSheet hide;
    if (prompts.ChoosePageSetup(dialog) != QDialog::Accepted) return false;
  }

  DevModeFromPrinter(printer, prefs.GetDevMode());
  prefs.SetMargins(PrinterMargins(printer));
  // A document without a view still counts as set up: the marker is only
  // ever compared with null.
  prefs.m_hWnd = marker ? marker : static_cast<const void*>(&prefs);
  return true;
}

}  // namespace tv
