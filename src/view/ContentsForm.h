// The contents pane: the left pane of a project report's window, a tree of the
// report's sections under the report title. Double-click or Enter on a section
// brings it to the top of the report view (in split mode: loads it into the
// view); a right click on a section without sub-sections offers to print it.
#pragma once

#include "docview/View.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tv {

class CDocPrefs;
class CProjectDoc;
class TextView;

class CContentsForm : public QWidget, public View {
  Q_OBJECT
 public:
  // The images of the tree, in the order of their indexes.
  enum Image { kImageReport = 0, kImageSection = 1, kImageSubSection = 2 };
  // The role that holds an item's data: the section's number counted from 1
  // (entry index + 1), 0 for the root.
  static constexpr int kItemDataRole = Qt::UserRole;

  explicit CContentsForm(QWidget* parent = nullptr);
  ~CContentsForm() override;

  QWidget* GetWidget() override { return this; }
  // Copies the section titles of the document and fills the tree; while the
  // document's parse runs the tree holds the report title alone and fills
  // when the parse ends.
  void OnInitialUpdate() override;
  // The line display is the report view's, also while this pane is active.
  void UpdateLineDisplay() override;

  // The tree (control 1008).
  QTreeWidget* Tree() const { return m_tree; }
  // The section titles the pane copied at its initial update.
  const std::vector<QString>& SectionTitles() const { return m_titles; }
  // The icon of an image index (drawn by the program).
  static QIcon ImageIcon(Image image);

  // Goes to the section of `item`: nothing for the root and items with
  // children; in split mode the section is streamed into the view, otherwise
  // its first line becomes the view's top line and the caret stays.
  void GoToSection(QTreeWidgetItem* item);
  // Makes the item of section `index` (an entry of the table) the current
  // one, as the view shows it, without going there again.
  void SelectSection(int32_t index);
  // The menu text for `item`, or empty when it gets no menu (root, items with
  // children, no item).
  QString ContextMenuText(QTreeWidgetItem* item) const;
  // Selects `item`, then prints its section: selects the section's
  // characters in the report view and runs the section printer.
  void PrintSection(QTreeWidgetItem* item);

  // The printing routine that prints the report view's selection with the
  // document's print preferences: PrintREDoc unless another is installed (an
  // empty one shows the section's Print menu item and command disabled).
  // Returns the one it replaces.
  using SectionPrinter = std::function<void(TextView& view, CDocPrefs& prefs)>;
  static SectionPrinter SetSectionPrinter(SectionPrinter printer);
  static bool HasSectionPrinter();

 private:
  CProjectDoc* GetProjectDocument() const;
  void TakeContents();
  void FillTree();
  void OnContextMenu(const QPoint& pos);
  QTreeWidgetItem* InsertItem(const QString& text, Image image, int data, QTreeWidgetItem* parent);

  QTreeWidget* m_tree = nullptr;
  std::vector<QString> m_titles;   // the pane's own copy of the section titles
  QString m_strSelectedText;       // text of the item of the last context menu
  QTreeWidgetItem* m_hRoot = nullptr;
  QTreeWidgetItem* m_hLastTop = nullptr;
  QTreeWidgetItem* m_hLastSub = nullptr;
};

}  // namespace tv
