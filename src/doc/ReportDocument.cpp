#include "doc/ReportDocument.h"

#include "core/DocPrefs.h"
#include "print/PageSetup.h"
#include "print/PrintPreview.h"
#include "print/PrintREDoc.h"
#include "richedit/view/TextView.h"

namespace tv {

void ReportDocument::OnFilePrint() {
  TextView* view = ReportView();
  if (!view) return;
  PrintREDoc(view, *view, *GetDocPrefs(), [](const char* line) {
    if (AppHost* host = AppHost::Instance()) host->WriteLog(line);
  });
}

void ReportDocument::OnFilePrintPreview() {
  TextView* view = ReportView();
  if (!view) return;
  AppHost* host = AppHost::Instance();
  ShowPrintPreview(*view, *GetDocPrefs(), [this] { OnFilePrint(); }, host ? host->MainWindow() : nullptr);
}

void ReportDocument::OnFilePageSetup() {
  AppHost* host = AppHost::Instance();
  const Rect appMargins = host ? host->GetDocumentDefaults().margins : Rect{};
  TextView* view = ReportView();
  DoPageSetup(host ? host->MainWindow() : view, *GetDocPrefs(), appMargins, view);
}

}  // namespace tv
