// ShowOpenDialog: the File Open command and the `-O` start-up option.
#include "app/OpenDialog.h"

#include "app/TheApp.h"
#include "core/Profile.h"
#include "docview/DocManager.h"
#include "docview/FilePath.h"
#include "docview/Prompts.h"
#include "docview/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeView>

#include <dirent.h>
#include <sys/stat.h>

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

// The patterns of a filter such as "Scan report files  (*.srp)".
QStringList PatternsOf(const QString& filter) {
  const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
  const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close < open) return {QStringLiteral("*")};
  return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Qt leaves out of every folder listing a name that does not decode as UTF-8
// (and would not find the file by the decoded name anyway), so its dialog can
// never show such a file. They are read here as bytes: the files of `folder`
// that match one of `patterns`, as lossless paths (FilePath.h), sorted.
QStringList UndecodableFiles(const QString& folder, const QStringList& patterns) {
  QStringList found;
  const QByteArray dirBytes = EncodePath(folder);
  DIR* dir = ::opendir(dirBytes.constData());
  if (!dir) return found;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name.startsWith('.') || QFile::encodeName(QFile::decodeName(name)) == name) continue;
    struct stat st{};
    if (::stat((dirBytes + '/' + name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Matched as shown: the regular expression engine fails on the lone surrogates of DecodePath.
    const QString shown = DisplayPath(DecodePath(name));
    for (const QString& pattern : patterns)
      if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(shown).hasMatch()) {
        found << DecodePath(dirBytes + '/' + name);
        break;
      }
  }
  ::closedir(dir);
  found.sort();
  return found;
}

// A list below Qt's own of the files it cannot show; one opens with a double
// click or Enter. Hidden while the folder has none. `chosen` receives the path
// chosen from it and stays empty when the user chose in Qt's part.
void AddUndecodableList(QFileDialog& dialog, QString& chosen) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  auto* label = new QLabel(QStringLiteral("Files whose names are not UTF-8 (double-click to open):"), &dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("undecodableFiles"));
  list->setMaximumHeight(100);
  const int row = grid->rowCount();
  grid->addWidget(label, row, 0, 1, grid->columnCount());
  grid->addWidget(list, row + 1, 0, 1, grid->columnCount());
  auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto refresh = [&dialog, label, list, combo] {
    // The combo shows the filters as written ("*.*"); the dialog filters with its own list.
    const QStringList filters = dialog.nameFilters();
    const int index = combo ? combo->currentIndex() : -1;
    const QStringList patterns =
        index >= 0 && index < filters.size() ? PatternsOf(filters[index]) : QStringList{QStringLiteral("*")};
    list->clear();
    for (const QString& path : UndecodableFiles(dialog.directory().absolutePath(), patterns)) {
      auto* item = new QListWidgetItem(DisplayPath(FileNameOf(path)), list);
      item->setData(Qt::UserRole, path);
    }
    label->setVisible(list->count() > 0);
    list->setVisible(list->count() > 0);
  };
  // The model's root follows the folder shown, whether the user or the program moved it.
  if (model) QObject::connect(model, &QFileSystemModel::rootPathChanged, list, refresh);
  if (combo) QObject::connect(combo, &QComboBox::currentIndexChanged, list, refresh);
  QObject::connect(list, &QListWidget::itemActivated, &dialog, [&dialog, &chosen](QListWidgetItem* item) {
    chosen = item->data(Qt::UserRole).toString();
    static_cast<QDialog&>(dialog).done(QDialog::Accepted);
  });
  refresh();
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
  // Qt's own dialog, not the platform's: the list of undecodable names goes into its layout.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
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
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < combo->count() && i < filters.size(); ++i) combo->setItemText(i, filters[i]);
  }
  QString undecodableChosen;
  AddUndecodableList(dialog, undecodableChosen);
  FitDetailColumns(dialog);
  // At start-up (-O) the busy cursor of start-up is still on: an arrow over the dialog.
  WaitCursor arrow(Qt::ArrowCursor, QApplication::overrideCursor() != nullptr);
  const int result = GetPrompts().ChooseFileToOpen(dialog);
  arrow.Restore();
  if (result != QDialog::Accepted) return;
  QString path = undecodableChosen;
  if (path.isEmpty()) {
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return;
    path = chosen.first();
  }
  // The chosen file's own folder: a path typed in full leaves the dialog where it was.
  const QString absolute = AbsolutePath(path);
  const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
  WriteProfileText(ProfileValue::kOpenFolder, EncodePath(absolute.left(slash > 0 ? slash : 1)).constData());
  WaitCursor wait;
  m_settings->SetChosenFileName(EncodePath(path).constData());
  m_docManager->OpenDocumentFile(path);
}

}  // namespace tv
