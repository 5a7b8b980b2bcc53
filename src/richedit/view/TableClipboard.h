// A cut table as the clipboard carries it: text/plain (TAB-separated),
// text/csv and text/html (one <table>), so that spreadsheets paste cells
// and read numbers as numbers.
#pragma once

#include <string>
#include <vector>

#include "core/TableCut.h"

class QMimeData;

namespace tv {

// Text through Windows-1252 to UTF-8, as the view shows it.
std::string ReportBytesToUtf8(const std::string& bytes);
// The clipboard's data for `table` (the caller owns it).
QMimeData* TableMimeData(const Table& table);

}  // namespace tv
