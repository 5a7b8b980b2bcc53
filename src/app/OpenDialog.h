// The File Open dialog's data: the filter list of each product filter. The
// dialog itself is run through the application's prompts
// (Prompts::ChooseFileToOpen), which tests answer instead of a person.
#pragma once

#include <QString>
#include <QStringList>

namespace tv {

// The dialog's title.
inline constexpr const char* kOpenDialogTitle = "Select File";

// The filter descriptions of a product filter (0 "ALL", 1 "TV2000", 2 "KPV"),
// in order; empty for any other value (the dialog then lists every file).
QStringList OpenDialogFilters(int productFilter);

}  // namespace tv
