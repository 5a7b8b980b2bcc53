// Copy as table with the cut shown first: a dialog with the selected lines,
// the gutters drawn over them (drag one to move it, double-click to add one,
// right-click one to take it out) and the cells they give; Copy puts those
// cells on the clipboard, Cancel leaves it as it was. And the view's context
// menu of copy commands.
#pragma once

#include <QDialog>
#include <QPoint>

#include <string>
#include <vector>

#include "core/TableCut.h"

class QTableWidget;

namespace tv {

class TextView;
class GutterRuler;

class TablePreviewDialog : public QDialog {
  Q_OBJECT
 public:
  TablePreviewDialog(std::vector<std::string> lines, QWidget* parent = nullptr);
  // The cuts between columns (each the first column of a table column after the first).
  const std::vector<int>& cuts() const;
  void setCuts(std::vector<int> cuts);
  // The table the cuts give now.
  Table table() const;
  // Puts table() on the clipboard.
  void copyToClipboard() const;

 private:
  void refresh();
  std::vector<std::string> lines_;
  GutterRuler* ruler_ = nullptr;
  QTableWidget* cells_ = nullptr;
};

// Opens the preview over the view's table lines (window-modal, not waited
// for); Copy copies. Nothing when the view has no selection.
void ShowTablePreview(TextView* view);
// The view's context menu: Copy, Copy as Table, Copy as Table..., Skip Page
// Headers, Select All.
void ShowCopyMenu(TextView* view, QPoint globalPos);

}  // namespace tv
