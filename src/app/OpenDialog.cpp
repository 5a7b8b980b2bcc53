// ShowOpenDialog: the File Open command and the `-O` start-up option.
#include "app/OpenDialog.h"

#include "app/TheApp.h"
#include "core/Profile.h"
#include "docview/DocManager.h"
#include "docview/Prompts.h"
#include "docview/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>

namespace tv {

namespace {

// Each description names its own pattern in parentheses, which is how the
// dialog takes the pattern from it.
const char* const kAll[] = {
    "Capital Cost Project report files  (*.ccp)", "Capital Cost Item report files  (*.cci)",
    "Scan report files  (*.srp)",                 "Item report files  (*.irp)",
    "Project report files  (*.prp)",              "Database report files  (*.drp)",
    "All Corva Report files  (*.*rp)",            "Text files  (*.txt)",
    "Rich Text files  (*.rtf)",                   "All files  (*.*)",
};
const char* const kTV2000[] = {
    "Scan report files  (*.srp)",      "Item report files  (*.irp)",
    "Project report files  (*.prp)",   "Database report files  (*.drp)",
    "All Corva Report files  (*.*rp)", "Text files  (*.txt)",
    "Rich Text files  (*.rtf)",        "All files  (*.*)",
};
const char* const kKPV[] = {
    "Capital Cost Item report files  (*.cci)", "Capital Cost Project report files  (*.ccp)",
    "All Capital Cost files  (*.cc*)",         "Item report files  (*.irp)",
    "Text files  (*.txt)",                     "Rich Text files  (*.rtf)",
    "All files  (*.*)",
};

template <size_t N>
QStringList ToList(const char* const (&items)[N]) {
  QStringList list;
  for (const char* s : items) list << QString::fromLatin1(s);
  return list;
}

// Qt's own dialog starts small with its detail columns cut off; give it room
// and size the columns to their contents, the name taking the rest.
void FitDetailColumns(QFileDialog& dialog) {
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree) return;  // the platform's dialog lays itself out
  dialog.resize(dialog.sizeHint().expandedTo(QSize(780, 460)));
  QHeaderView* header = tree->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
    splitter->setSizes({160, dialog.width() - 160});
}

}  // namespace

QStringList OpenDialogFilters(int productFilter) {
  switch (productFilter) {
    case 0: return ToList(kAll);
    case 1: return ToList(kTV2000);
    case 2: return ToList(kKPV);
    default: return {};
  }
}

void CTheApp::ShowOpenDialog() {
  // The folder last used, kept in the profile across runs; without one (or
  // when it is gone) the dialog starts where the process started.
  QString lastFolder = QFile::decodeName(QByteArray::fromStdString(ReadProfileText(ProfileValue::kOpenFolder)));
  if (!lastFolder.isEmpty() && !QFileInfo(lastFolder).isDir()) lastFolder.clear();
  QFileDialog dialog(MainWindow(), QString::fromLatin1(kOpenDialogTitle), lastFolder);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QStringList filters = OpenDialogFilters(GetProductFilter());
  if (!filters.isEmpty()) {
    // "*.*" means every file where the filters come from; here a name need not
    // have a dot, so the dialog filters that entry with "*".
    QStringList patterns = filters;
    for (QString& f : patterns) f.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    dialog.setNameFilters(patterns);
    dialog.selectNameFilter(patterns.first());
    // The dialog keeps its filters with blanks collapsed; show them as written
    // (two blanks before the parenthesis). Filtering uses the kept list.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < combo->count() && i < filters.size(); ++i) combo->setItemText(i, filters[i]);
  }
  FitDetailColumns(dialog);
  // At start-up (-O) the busy cursor of start-up is still on: an arrow over the dialog.
  WaitCursor arrow(Qt::ArrowCursor, QApplication::overrideCursor() != nullptr);
  const int result = GetPrompts().ChooseFileToOpen(dialog);
  arrow.Restore();
  if (result != QDialog::Accepted) return;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return;
  const QString path = chosen.first();
  // The chosen file's own folder: a path typed in full leaves the dialog where it was.
  WriteProfileText(ProfileValue::kOpenFolder, QFile::encodeName(QFileInfo(path).absolutePath()).constData());
  WaitCursor wait;
  m_settings->SetChosenFileName(QFile::encodeName(path).constData());
  m_docManager->OpenDocumentFile(path);
}

}  // namespace tv
