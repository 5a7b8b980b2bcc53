// The File Open dialog's data: the filter list of each product filter, and a
// hook that lets tests answer the dialog instead of a person.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;

namespace tv {

// The dialog's title.
inline constexpr const char* kOpenDialogTitle = "Select File";
// The profile value ("Settings") that keeps the folder the dialog last used.
inline constexpr const char* kOpenFolderValue = "OpenFolder";

// The filter descriptions of a product filter (0 "ALL", 1 "TV2000", 2 "KPV"),
// in order; empty for any other value (the dialog then lists every file).
QStringList OpenDialogFilters(int productFilter);

// Runs instead of the modal dialog when set: gets the prepared dialog and
// returns its result (QDialog::Accepted after selecting a file, or Rejected).
using OpenDialogHook = std::function<int(QFileDialog& dialog)>;
OpenDialogHook SetOpenDialogHook(OpenDialogHook hook);

}  // namespace tv
