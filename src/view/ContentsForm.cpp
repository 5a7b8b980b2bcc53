#include "view/ContentsForm.h"

#include "core/SectionTable.h"
#include "docview/AppHost.h"
#include "docview/CommandIds.h"
#include "print/PrintREDoc.h"
#include "project/ProjectDoc.h"
#include "richedit/view/TextView.h"
#include "richedit/view/WaitCursor.h"
#include "view/ReportPlaces.h"

#include <QApplication>
#include <QDebug>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace tv {

namespace {

// The colours of the program's drawn icons.
const QColor kInk(0x30, 0x36, 0x3d);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kAccent(0x1c, 0x71, 0xd8);

// The one printing routine, over the view's selection (the section), with the
// job's steps in the debug log.
void PrintWithPrintREDoc(TextView& view, CDocPrefs& prefs) {
  PrintREDoc(&view, view, prefs, [](const char* line) {
    if (AppHost* host = AppHost::Instance()) host->WriteLog(line);
  });
}

CContentsForm::SectionPrinter& PrinterHook() {
  static CContentsForm::SectionPrinter printer = PrintWithPrintREDoc;
  return printer;
}

// A page with a folded corner in the 16 x 16 grid.
void Page(QPainter& p, QRectF r, int lines) {
  const qreal fold = 3;
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawPath(path);
  p.drawPolyline(QPolygonF{QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                           QPointF(r.right(), r.top() + fold)});
  p.setPen(QPen(kInk.lighter(220), 1));
  for (int i = 0; i < lines; ++i) {
    const qreal y = r.top() + 5 + i * 2.5;
    if (y > r.bottom() - 1.5) break;
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
  }
}

void DrawReport(QPainter& p) {
  // A bound report: a back page behind a front page with a title band.
  Page(p, QRectF(4.5, 1.5, 10, 12), 0);
  Page(p, QRectF(1.5, 3.5, 10, 12), 0);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRect(QRectF(2, 4, 7, 3));
  p.setPen(QPen(kInk.lighter(220), 1));
  for (qreal y : {9.5, 11.5, 13.5}) p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
}

void DrawSection(QPainter& p) { Page(p, QRectF(2.5, 1.5, 11, 13), 4); }

void DrawSubSection(QPainter& p) {
  Page(p, QRectF(4.5, 3.5, 9, 11), 3);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawEllipse(QRectF(1, 5.5, 3, 3));
}

QIcon Drawn(void (*draw)(QPainter&)) {
  QIcon icon;
  for (int scale : {1, 2}) {
    QPixmap pm(16 * scale, 16 * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p);
    p.end();
    pm.setDevicePixelRatio(scale);
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace

CContentsForm::CContentsForm(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  // The tree sits one pixel inside the pane, as the frame fits it.
  layout->setContentsMargins(1, 1, 1, 1);
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("ContentsTree"));  // control 1008
  m_tree->setHeaderHidden(true);
  m_tree->setColumnCount(1);
  m_tree->setRootIsDecorated(true);  // buttons, lines and lines at the root
  m_tree->setUniformRowHeights(true);
  m_tree->setIconSize(QSize(16, 16));
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_tree->header()->setStretchLastSection(false);
  layout->addWidget(m_tree);
  // The pane may be dragged down to nothing (the frame then counts it as closed).
  m_tree->setMinimumSize(1, 1);
  setMinimumSize(1, 1);
  setFocusProxy(m_tree);

  // Double click and Enter both activate an item.
  connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { GoToSection(item); });
  connect(m_tree, &QWidget::customContextMenuRequested, this, &CContentsForm::OnContextMenu);

  OnCommand(cmd::kFilePrint, [this] { PrintSection(m_tree->currentItem()); });
  OnUpdate(cmd::kFilePrint, [this](CmdUI& ui) {
    QTreeWidgetItem* item = m_tree->currentItem();
    ui.Enable(HasSectionPrinter() && item && item->data(0, kItemDataRole).toInt() != 0);
  });
}

CContentsForm::~CContentsForm() = default;

CContentsForm::SectionPrinter CContentsForm::SetSectionPrinter(SectionPrinter printer) {
  SectionPrinter old = std::move(PrinterHook());
  PrinterHook() = std::move(printer);
  return old;
}

bool CContentsForm::HasSectionPrinter() { return static_cast<bool>(PrinterHook()); }

QIcon CContentsForm::ImageIcon(Image image) {
  static const QIcon icons[] = {Drawn(DrawReport), Drawn(DrawSection), Drawn(DrawSubSection)};
  return icons[std::clamp(static_cast<int>(image), 0, 2)];
}

CProjectDoc* CContentsForm::GetProjectDocument() const { return qobject_cast<CProjectDoc*>(GetDocument()); }

void CContentsForm::OnInitialUpdate() {
  if (CProjectDoc* doc = GetProjectDocument()) {
    connect(doc, &CProjectDoc::contentsReady, this, &CContentsForm::TakeContents, Qt::UniqueConnection);
    connect(doc, &CProjectDoc::sectionShown, this, &CContentsForm::SelectSection, Qt::UniqueConnection);
  }
  TakeContents();
}

namespace {

// An item's titles from the top of the tree down to it, the report title left out.
QStringList TitlePath(const QTreeWidgetItem* item, const QTreeWidgetItem* root) {
  QStringList path;
  for (; item && item != root; item = item->parent()) path.prepend(item->text(0));
  return path;
}

QTreeWidgetItem* FindByTitlePath(QTreeWidgetItem* item, const QTreeWidgetItem* root, const QStringList& path) {
  if (!item) return nullptr;
  if (item != root && TitlePath(item, root) == path) return item;
  for (int i = 0; i < item->childCount(); ++i)
    if (QTreeWidgetItem* hit = FindByTitlePath(item->child(i), root, path)) return hit;
  return nullptr;
}

}  // namespace

void CContentsForm::TakeContents() {
  // A report loaded again keeps the section chosen, found by its titles.
  const QStringList chosen = TitlePath(m_tree->currentItem(), m_hRoot);
  m_titles.clear();
  if (CProjectDoc* doc = GetProjectDocument()) {
    const SectionTable& table = doc->Table();
    const int32_t n = table.entryCount();
    m_titles.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) m_titles.push_back(FromReport(table.EntryTitle(i)));
  }
  FillTree();
  if (chosen.isEmpty()) return;
  for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
    if (QTreeWidgetItem* item = FindByTitlePath(m_tree->topLevelItem(i), m_hRoot, chosen)) {
      m_tree->setCurrentItem(item);
      break;
    }
}

void CContentsForm::UpdateLineDisplay() {
  CProjectDoc* doc = GetProjectDocument();
  TextView* text = doc ? doc->ReportView() : nullptr;
  if (auto* view = dynamic_cast<View*>(text)) view->UpdateLineDisplay();
}

QTreeWidgetItem* CContentsForm::InsertItem(const QString& text, Image image, int data, QTreeWidgetItem* parent) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setIcon(0, ImageIcon(image));
  item->setData(0, kItemDataRole, data);
  if (parent)
    parent->addChild(item);
  else
    m_tree->addTopLevelItem(item);
  return item;
}

void CContentsForm::FillTree() {
  WaitCursor wait;
  m_tree->clear();
  m_hRoot = m_hLastTop = m_hLastSub = nullptr;
  // The pane's own document: it was opened just before this initial update.
  CProjectDoc* doc = GetProjectDocument();
  if (doc) {
    const ReportInfo& info = doc->Info();
    m_hRoot = InsertItem(FromReport(info.title), kImageReport, 0, nullptr);
    const int32_t count = std::min<int32_t>(info.sectionCount, static_cast<int32_t>(m_titles.size()));
    for (int32_t i = 1; i <= count; ++i) {
      const QString& title = m_titles[static_cast<size_t>(i - 1)];
      const SectionEntry* entry = doc->Table().entry(i - 1);
      if (entry && entry->level != 0) {
        // A sub-section before any section stands at the top level beside the root.
        if (m_hLastTop) m_hLastTop->setExpanded(true);
        m_hLastSub = InsertItem(title, kImageSubSection, i, m_hLastTop);
      } else {
        m_hLastTop = InsertItem(title, kImageSection, i, m_hRoot);
      }
    }
    m_tree->setCurrentItem(m_hRoot);
    m_hRoot->setExpanded(true);
  }
}

void CContentsForm::GoToSection(QTreeWidgetItem* item) {
  if (!item || item->childCount() > 0) return;  // the tree expands or collapses it itself
  CProjectDoc* doc = GetProjectDocument();
  if (!doc) return;
  const int k = item->data(0, kItemDataRole).toInt() - 1;
  if (k < 0) return;
  if (doc->IsSplitMode()) {
    doc->StreamSectionIntoView(k);
    return;
  }
  TextView* view = doc->ReportView();
  const SectionEntry* entry = doc->Table().entry(k);
  // By position, not by line number: the line index may still be being built
  // behind the open, and the jump must not wait for it.
  if (view && entry) view->scrollToTop(entry->start);
}

void CContentsForm::SelectSection(int32_t index) {
  const int data = index + 1;
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
    if ((*it)->data(0, kItemDataRole).toInt() == data) {
      if ((*it)->parent()) (*it)->parent()->setExpanded(true);
      m_tree->setCurrentItem(*it);
      return;
    }
}

QString CContentsForm::ContextMenuText(QTreeWidgetItem* item) const {
  if (!item || item->data(0, kItemDataRole).toInt() == 0 || item->childCount() > 0) return QString();
  return QStringLiteral("Print %1...").arg(item->text(0));
}

void CContentsForm::OnContextMenu(const QPoint& pos) {
  // A right click selects the item under the mouse; a miss shows no menu.
  QTreeWidgetItem* item = m_tree->itemAt(pos);
  if (!item) return;
  m_tree->setCurrentItem(item);
  const QString text = ContextMenuText(item);
  if (text.isEmpty()) return;
  m_strSelectedText = item->text(0);
  QMenu menu(this);
  QAction* print = menu.addAction(text);
  print->setEnabled(HasSectionPrinter());
  if (menu.exec(m_tree->viewport()->mapToGlobal(pos)) == print) PrintSection(item);
}

void CContentsForm::PrintSection(QTreeWidgetItem* item) {
  if (!item || !HasSectionPrinter()) return;
  const int d = item->data(0, kItemDataRole).toInt();
  if (d == 0) return;
  CProjectDoc* doc = GetProjectDocument();
  if (!doc) return;
  const SectionEntry* entry = doc->Table().entry(d - 1);
  if (!entry || entry->end - entry->start == 0) return;  // a group heading has no text
  TextView* view = doc->ReportView();
  if (!view || !doc->GetDocPrefs()) return;
  if (doc->IsSplitMode() && entry->sectionTail > 0) {
    // The section ends past what split mode shows for it: its last bytes are
    // shown with the next section. A view of its own bytes, never on screen,
    // prints what the whole report would.
    TextView own;
    own.setFont(view->font());
    if (!doc->OpenSectionBytes(d - 1, own)) return;
    own.setSelection(0, own.textLength());
    PrinterHook()(own, *doc->GetDocPrefs());
    return;
  }
  if (doc->IsSplitMode()) {
    // The view holds what split mode shows for the section (from its first
    // line to the next section); the section's own bytes lie inside it.
    if (doc->CurrentSection() != d - 1) doc->StreamSectionIntoView(d - 1);
    view->buffer().waitForLoad();  // a big section may still be arriving
    view->setSelection(entry->sectionOffset, entry->sectionOffset + entry->sectionLength);
  } else {
    view->setSelection(entry->start, entry->end);
  }
  PrinterHook()(*view, *doc->GetDocPrefs());
}

}  // namespace tv
