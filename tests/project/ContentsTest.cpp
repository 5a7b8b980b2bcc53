// The contents pane and the project frame: the tree of the worked example,
// going to sections (scrolling and, in split mode, streaming), the context
// menu text, the Contents toggle and the keyboard split.
#include "ProjectFixture.h"
#include "../print/PdfPages.h"

#include "core/DocKind.h"
#include "docview/CommandIds.h"
#include "docview/CommandTarget.h"
#include "view/REFrame.h"

#include <QPrintDialog>
#include <QRegularExpression>
#include <QPrinter>
#include <QSplitter>
#include <QTreeWidgetItemIterator>
#include <QTest>

#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

bool SameIcon(const QIcon& a, const QIcon& b) { return a.cacheKey() == b.cacheKey(); }

void DoubleClick(tv::CContentsForm* pane, QTreeWidgetItem* item) {
  QTreeWidget* tree = pane->Tree();
  tree->scrollToItem(item);
  const QPoint at = tree->visualItemRect(item).center();
  // What a mouse delivers: press, release, then the double click and its release.
  QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
}

TEST_F(ProjectFixture, TreeOfTheWorkedExample) {
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  tv::CContentsForm* pane = PaneOf(doc);
  QTreeWidget* tree = pane->Tree();

  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("ACME PLANT DESIGN"));
  EXPECT_EQ(root->data(0, tv::CContentsForm::kItemDataRole).toInt(), 0);
  EXPECT_TRUE(SameIcon(root->icon(0), tv::CContentsForm::ImageIcon(tv::CContentsForm::kImageReport)));
  EXPECT_EQ(tree->currentItem(), root);
  EXPECT_TRUE(root->isExpanded());

  // Every entry under the root but the two level-1 entries under the group.
  const auto& table = tvtest::PlainExampleTable();
  ASSERT_EQ(root->childCount(), 15);
  int child = 0;
  QTreeWidgetItem* lastTop = nullptr;
  for (size_t i = 0; i < table.size(); ++i) {
    const tvtest::ExpectedEntry& e = table[i];
    QTreeWidgetItem* item = nullptr;
    if (e.level == 0) {
      item = lastTop = root->child(child++);
      EXPECT_TRUE(SameIcon(item->icon(0), tv::CContentsForm::ImageIcon(tv::CContentsForm::kImageSection))) << i;
    } else {
      ASSERT_NE(lastTop, nullptr);
      item = lastTop->child(static_cast<int>(i) - 12);
      EXPECT_TRUE(SameIcon(item->icon(0), tv::CContentsForm::ImageIcon(tv::CContentsForm::kImageSubSection))) << i;
    }
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->text(0), QString::fromLatin1(e.title)) << i;
    EXPECT_EQ(item->data(0, tv::CContentsForm::kItemDataRole).toInt(), static_cast<int>(i) + 1) << i;
  }
  QTreeWidgetItem* group = ItemOf(pane, QStringLiteral("PIPING GROUP"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->childCount(), 2);
  EXPECT_TRUE(group->isExpanded());
  EXPECT_EQ(pane->SectionTitles().size(), table.size());

  // The report view is the active view at open.
  EXPECT_EQ(FrameOf(doc)->GetActiveView(), static_cast<tv::View*>(ViewOf(doc)));
}

TEST_F(ProjectFixture, DoubleClickBringsTheSectionToTheTopAndLeavesTheCaret) {
  tv::CProjectDoc* doc = Open(WriteExample(QStringLiteral("PLANT.prp"), 300));
  ASSERT_NE(doc, nullptr);
  tv::CContentsForm* pane = PaneOf(doc);
  tv::CProjectView* view = ViewOf(doc);
  view->setSelection(20, 20);

  const struct {
    const char* title;
    int64_t start;
  } cases[] = {{"Units of measure data", 660}, {"Master summary", 257}, {"Report group cost summary", 611}};
  for (const auto& c : cases) {
    DoubleClick(pane, ItemOf(pane, QString::fromLatin1(c.title)));
    EXPECT_EQ(view->firstVisibleLine(), view->lineFromChar(c.start)) << c.title;
    EXPECT_GT(view->firstVisibleLine(), 0) << c.title;
    EXPECT_EQ(view->caretPosition(), 20) << c.title;
    EXPECT_EQ(view->selection(), (tv::CharRange{20, 20})) << c.title;
  }
  // Line 39 of the report (38 counted from 0) holds "APPENDIX A".
  DoubleClick(pane, ItemOf(pane, QStringLiteral("Units of measure data")));
  EXPECT_EQ(view->firstVisibleLine(), 38);

  // Enter on the current item does the same.
  pane->Tree()->setCurrentItem(ItemOf(pane, QStringLiteral("Equipment rental")));
  pane->Tree()->setFocus();
  QTest::keyClick(pane->Tree(), Qt::Key_Return);
  EXPECT_EQ(view->firstVisibleLine(), view->lineFromChar(510));
}

TEST_F(ProjectFixture, ASectionWithSubSectionsDoesNotMoveTheView) {
  tv::CProjectDoc* doc = Open(WriteExample(QStringLiteral("PLANT.prp"), 300));
  ASSERT_NE(doc, nullptr);
  tv::CContentsForm* pane = PaneOf(doc);
  tv::CProjectView* view = ViewOf(doc);
  view->setFirstVisibleLine(7);
  QTreeWidgetItem* group = ItemOf(pane, QStringLiteral("PIPING GROUP"));
  const bool expanded = group->isExpanded();
  DoubleClick(pane, group);
  EXPECT_EQ(view->firstVisibleLine(), 7);
  EXPECT_NE(group->isExpanded(), expanded);  // the tree's own double click still runs
  // The root neither.
  DoubleClick(pane, pane->Tree()->topLevelItem(0));
  EXPECT_EQ(view->firstVisibleLine(), 7);
}

TEST_F(ProjectFixture, AGroupHeadingWithoutPositionJumpsToTheTop) {
  tv::CProjectDoc* doc = Open(WriteExample(QStringLiteral("PLANT.prp"), 300));
  ASSERT_NE(doc, nullptr);
  // The group's parts at depth 0: the heading (start 0, end 0) stands alone.
  doc->TableForTest().entry(12)->level = 0;
  doc->TableForTest().entry(13)->level = 0;
  tv::CContentsForm* pane = PaneOf(doc);
  pane->OnInitialUpdate();
  QTreeWidgetItem* group = ItemOf(pane, QStringLiteral("PIPING GROUP"));
  ASSERT_EQ(group->childCount(), 0);
  tv::CProjectView* view = ViewOf(doc);
  view->setFirstVisibleLine(30);
  ASSERT_EQ(view->firstVisibleLine(), 30);
  DoubleClick(pane, group);
  EXPECT_EQ(view->firstVisibleLine(), 0);
}

TEST_F(ProjectFixture, SplitModeStreamsTheChosenSectionFromItsBeginningEachTime) {
  host->settings->SetSplitSize(0);
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  tv::CContentsForm* pane = PaneOf(doc);
  tv::CProjectView* view = ViewOf(doc);
  for (int round = 0; round < 2; ++round) {
    DoubleClick(pane, ItemOf(pane, QStringLiteral("Units of measure data")));
    const QByteArray text = view->textRange(0, -1);
    // The file's bytes 660 to its end, each CR of a CR LF line end a blank.
    EXPECT_TRUE(text.startsWith("APPENDIX A \n \nUNITS OF MEASURE DATA SHEET \n")) << round;
    EXPECT_EQ(text.size(), 1320 - 660) << round;
    EXPECT_EQ(view->firstVisibleLine(), 0) << round;
    EXPECT_EQ(doc->CurrentSection(), 14) << round;
  }
  // A section shows on to the next one: the page-start line between them,
  // which no section's range holds, is not lost.
  DoubleClick(pane, ItemOf(pane, QStringLiteral("COA summary")));
  EXPECT_EQ(view->textRange(0, -1), QByteArray("  COA \n\fREPORT GROUPS   2 \n"));
  DoubleClick(pane, ItemOf(pane, QStringLiteral("Equipment List")));
  EXPECT_EQ(view->textRange(0, -1),
            QByteArray("  PUMPS \n  COMPRESSORS \n  EXCHANGERS \n\fPIPING GROUP   11.05 \n  VALVES \n"));
  // A group heading has no text: the view becomes empty.
  doc->TableForTest().entry(12)->level = 0;
  doc->TableForTest().entry(13)->level = 0;
  pane->OnInitialUpdate();
  DoubleClick(pane, ItemOf(pane, QStringLiteral("PIPING GROUP")));
  EXPECT_EQ(view->textLength(), 0);
}

TEST_F(ProjectFixture, PrintMenuOnlyForSectionsWithoutSubSections) {
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  tv::CContentsForm* pane = PaneOf(doc);
  EXPECT_EQ(pane->ContextMenuText(ItemOf(pane, QStringLiteral("Equipment List"))),
            QStringLiteral("Print Equipment List..."));
  EXPECT_EQ(pane->ContextMenuText(ItemOf(pane, QStringLiteral("Contents"))), QStringLiteral("Print Contents..."));
  EXPECT_TRUE(pane->ContextMenuText(ItemOf(pane, QStringLiteral("PIPING GROUP"))).isEmpty());
  EXPECT_TRUE(pane->ContextMenuText(pane->Tree()->topLevelItem(0)).isEmpty());

  // The printing routine is there from the start; without one the pane's
  // Print command is greyed. Printing selects exactly the section in the view.
  tv::CmdUI ui;
  ui.id = tv::cmd::kFilePrint;
  pane->Tree()->setCurrentItem(ItemOf(pane, QStringLiteral("Master summary")));
  ASSERT_TRUE(pane->OnUpdateCmdUI(ui));
  EXPECT_TRUE(ui.enabled);
  const tv::CContentsForm::SectionPrinter standard = tv::CContentsForm::SetSectionPrinter({});
  ui = tv::CmdUI{};
  ui.id = tv::cmd::kFilePrint;
  pane->OnUpdateCmdUI(ui);
  EXPECT_FALSE(ui.enabled);
  tv::CharRange printed;
  tv::CContentsForm::SetSectionPrinter([&](tv::TextView& v, tv::CDocPrefs&) { printed = v.selection(); });
  ui = tv::CmdUI{};
  ui.id = tv::cmd::kFilePrint;
  pane->OnUpdateCmdUI(ui);
  EXPECT_TRUE(ui.enabled);
  EXPECT_TRUE(pane->OnCmdMsg(tv::cmd::kFilePrint));
  EXPECT_EQ(printed, (tv::CharRange{257, 266}));
  tv::CContentsForm::SetSectionPrinter(standard);
}

// A section printer that keeps the characters it was given to print; returns
// the one it replaced.
tv::CContentsForm::SectionPrinter KeepPrinted(QByteArray& printed) {
  return tv::CContentsForm::SetSectionPrinter([&printed](tv::TextView& v, tv::CDocPrefs&) {
    const tv::CharRange r = v.selection();
    printed = v.textRange(r.min, r.max);
  });
}

// In split mode the view shows more than the section; printing still takes
// the section's own bytes only.
TEST_F(ProjectFixture, SplitModePrintsOnlyTheSectionsOwnBytes) {
  host->settings->SetSplitSize(0);
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  tv::CContentsForm* pane = PaneOf(doc);
  QByteArray printed;
  const tv::CContentsForm::SectionPrinter standard = KeepPrinted(printed);
  pane->Tree()->setCurrentItem(ItemOf(pane, QStringLiteral("Master summary")));
  EXPECT_TRUE(pane->OnCmdMsg(tv::cmd::kFilePrint));
  EXPECT_EQ(printed, QByteArray("  TOTAL \n"));
  EXPECT_EQ(ViewOf(doc)->textRange(0, -1), QByteArray("  TOTAL \n\fPROJECT DATA SHEET   1.01 \n"));
  tv::CContentsForm::SetSectionPrinter(standard);
}

// A section may end past the first line of the next one (with LF line ends
// the positions run ahead of the lines): in split mode those last bytes are
// shown with the next section, yet printing the section prints all of it.
TEST_F(ProjectFixture, SplitModePrintsEverySectionStartToEnd) {
  host->settings->SetSplitSize(0);
  const std::string bytes = tvtest::JoinLines(tvtest::PlainExampleLines(), "\n");
  tv::CProjectDoc* doc = Open(WriteFile(QStringLiteral("LF.prp"), bytes));
  ASSERT_NE(doc, nullptr);
  tv::CContentsForm* pane = PaneOf(doc);
  QByteArray printed;
  const tv::CContentsForm::SectionPrinter standard = KeepPrinted(printed);
  int runningOn = 0;
  for (QTreeWidgetItemIterator it(pane->Tree()); *it; ++it) {
    const int k = (*it)->data(0, tv::CContentsForm::kItemDataRole).toInt() - 1;
    const tv::SectionEntry* e = doc->Table().entry(k);
    if (e == nullptr || e->end <= e->start || (*it)->childCount() > 0) continue;
    if (e->sectionTail > 0) ++runningOn;
    printed.clear();
    pane->Tree()->setCurrentItem(*it);
    EXPECT_TRUE(pane->OnCmdMsg(tv::cmd::kFilePrint)) << k;
    EXPECT_EQ(printed.toStdString(), bytes.substr(static_cast<std::size_t>(e->start),
                                                  static_cast<std::size_t>(e->end - e->start)))
        << (*it)->text(0).toStdString();
  }
  EXPECT_GT(runningOn, 0);  // the file shows the case at all
  tv::CContentsForm::SetSectionPrinter(standard);
}

// The section's pages as printed text: the form feeds cut it, each page's
// lines without their line ends and trailing blanks, empty pages left out.
QStringList SectionPages(const std::string& bytes) {
  QStringList pages;
  for (const QString& chunk : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
                                  .remove(QLatin1Char('\r'))
                                  .split(QLatin1Char('\f'))) {
    QStringList lines = chunk.split(QLatin1Char('\n'));
    for (QString& l : lines)
      while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty()) lines.removeFirst();
    if (!lines.isEmpty()) pages << lines.join(QLatin1Char('\n'));
  }
  return pages;
}

// Pages with their lines' leading blanks dropped (pdftotext's layout guesses
// indents from positions), joined for a readable comparison.
std::string Unindented(const QStringList& pages) {
  QStringList out;
  for (const QString& page : pages) {
    QStringList lines = page.split(QLatin1Char('\n'));
    for (QString& l : lines) l = l.trimmed();
    out << lines.join(QLatin1Char('\n'));
  }
  return out.join(QStringLiteral("\n----\n")).toStdString();
}

// File > Print with the report view active (the main window's menu, toolbar
// and Ctrl+P reach the document from there; the start-up test of the program
// checks they are enabled): the paper holds what the view shows, the whole
// report, or in split mode the section shown, page for page. Preview and Page
// Setup are offered there too.
TEST_F(ProjectFixture, PrintFromTheReportViewPrintsWhatItShows) {
  const std::string bytes = tvtest::JoinLines(tvtest::PlainExampleLines());
  for (const bool split : {false, true}) {
    host->settings->SetSplitSize(split ? 0 : 100);
    tv::CProjectDoc* doc = Open(WriteFile(split ? QStringLiteral("VS.prp") : QStringLiteral("VW.prp"), bytes));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->IsSplitMode(), split);
    tv::CProjectFrame* frame = FrameOf(doc);
    ASSERT_EQ(frame->GetActiveView(), static_cast<tv::View*>(ViewOf(doc)));
    for (int id : {tv::cmd::kFilePrint, tv::cmd::kFilePrintPreview}) {
      tv::CmdUI ui;
      ui.id = id;
      EXPECT_TRUE(doc->OnUpdateCmdUI(ui)) << id << " " << split;
      EXPECT_TRUE(ui.enabled) << id << " " << split;
    }
    tv::TextView* view = doc->ReportView();
    ASSERT_NE(view, nullptr);
    view->buffer().waitForLoad();
    const std::string shown = view->buffer().text(0, view->buffer().length());
    ASSERT_FALSE(shown.empty());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("view.pdf"));
    host->prompts.printer = [&](QDialog& dialog) {
      auto& d = static_cast<QPrintDialog&>(dialog);
      d.printer()->setOutputFormat(QPrinter::PdfFormat);
      d.printer()->setOutputFileName(pdf);
      return int(QDialog::Accepted);
    };
    EXPECT_TRUE(doc->OnCmdMsg(tv::cmd::kFilePrint)) << split;
    // pdftotext guesses the blanks between words from their positions.
    const auto words = [](const QStringList& pages) {
      return QString::fromStdString(Unindented(pages)).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
    };
    EXPECT_EQ(words(tvtest::PdfPageTexts(pdf)), words(SectionPages(shown))) << split;
    EXPECT_TRUE(messages.empty()) << split;
    host->prompts.printer = nullptr;
    doc->OnCloseDocument();
  }
}

// Print on a section, from its menu or the pane's Print command: the Print
// dialog offers the selection (chosen), and the paper holds that section's
// pages and nothing else, in split mode too; once the file on disk has been
// cut short, nothing reaches the paper and the user hears why.
TEST_F(ProjectFixture, SectionPrintPutsThatSectionsPagesOnPaper) {
  const std::string bytes = tvtest::JoinLines(tvtest::PlainExampleLines());
  const tvtest::ExpectedEntry* units = nullptr;
  for (const auto& e : tvtest::PlainExampleTable())
    if (std::strcmp(e.title, "Units of measure data") == 0) units = &e;
  ASSERT_NE(units, nullptr);
  const QStringList expected =
      SectionPages(bytes.substr(static_cast<size_t>(units->start), static_cast<size_t>(units->end - units->start)));
  ASSERT_EQ(expected.size(), 2) << "the section runs over a form feed";
  for (const bool split : {false, true}) {
    host->settings->SetSplitSize(split ? 0 : 100);
    tv::CProjectDoc* doc = Open(WriteFile(split ? QStringLiteral("S.prp") : QStringLiteral("W.prp"), bytes));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->IsSplitMode(), split);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("section.pdf"));
    std::optional<QAbstractPrintDialog::PrintRange> offered;
    host->prompts.printer = [&](QDialog& dialog) {
      auto& d = static_cast<QPrintDialog&>(dialog);
      offered = d.printRange();
      d.printer()->setOutputFormat(QPrinter::PdfFormat);
      d.printer()->setOutputFileName(pdf);
      return int(QDialog::Accepted);
    };
    tv::CContentsForm* pane = PaneOf(doc);
    pane->Tree()->setCurrentItem(ItemOf(pane, QStringLiteral("Units of measure data")));
    EXPECT_TRUE(pane->OnCmdMsg(tv::cmd::kFilePrint));
    EXPECT_EQ(offered, QAbstractPrintDialog::Selection) << split;
    EXPECT_EQ(Unindented(tvtest::PdfPageTexts(pdf)), Unindented(expected)) << split;
    EXPECT_TRUE(messages.empty()) << split;
    // The report cut short on disk after its open. The section, split or
    // not, is read from the file as it prints, so the job ends, writes
    // nothing and says which file changed.
    ASSERT_EQ(::truncate(QFile::encodeName(doc->GetReportPath()).constData(), 100), 0);
    QFile::remove(pdf);
    EXPECT_TRUE(pane->OnCmdMsg(tv::cmd::kFilePrint));
    {
      EXPECT_FALSE(QFile::exists(pdf));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].text.contains(doc->GetReportPath())) << messages[0].text.toStdString();
      EXPECT_TRUE(messages[0].text.contains(QStringLiteral("shortened"))) << messages[0].text.toStdString();
    }
    messages.clear();
    host->prompts.printer = nullptr;
    doc->OnCloseDocument();
  }
}

TEST_F(ProjectFixture, ContentsToggleAndTheCheckMarkFollowingThePane) {
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  tv::CProjectFrame* frame = FrameOf(doc);
  QSplitter* splitter = frame->Splitter();
  auto checked = [frame] {
    tv::CmdUI ui;
    ui.id = tv::cmd::kViewContents;
    EXPECT_TRUE(frame->OnUpdateCmdUI(ui));
    EXPECT_TRUE(ui.enabled);
    return ui.checked;
  };
  EXPECT_EQ(splitter->sizes().value(0), tv::CProjectFrame::kContentsWidth);
  EXPECT_TRUE(checked());

  EXPECT_TRUE(frame->OnCmdMsg(tv::cmd::kViewContents));
  EXPECT_EQ(splitter->sizes().value(0), 0);
  EXPECT_FALSE(checked());
  EXPECT_TRUE(frame->OnCmdMsg(tv::cmd::kViewContents));
  EXPECT_EQ(splitter->sizes().value(0), tv::CProjectFrame::kContentsWidth);
  EXPECT_TRUE(checked());

  // Dragged down to 12 pixels the pane counts as closed; the next Contents opens it at 200.
  const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
  for (const auto& [width, open] : {std::pair{13, true}, std::pair{12, false}}) {
    splitter->setSizes({width, total - width});
    frame->FitTree();
    EXPECT_EQ(checked(), open) << width;
  }
  frame->OnCmdMsg(tv::cmd::kViewContents);
  EXPECT_EQ(splitter->sizes().value(0), tv::CProjectFrame::kContentsWidth);
  EXPECT_TRUE(checked());

  // Window > Split: the arrows move the divider, Escape puts it back, Enter keeps it.
  EXPECT_TRUE(frame->OnCmdMsg(tv::cmd::kWindowSplit));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SplitHCursor);  // the splitter cursor while tracking
  QTest::keyClick(ViewOf(doc), Qt::Key_Right);
  EXPECT_EQ(splitter->sizes().value(0), tv::CProjectFrame::kContentsWidth + 16);
  QTest::keyClick(ViewOf(doc), Qt::Key_Escape);
  EXPECT_FALSE(frame->IsSplitTracking());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(splitter->sizes().value(0), tv::CProjectFrame::kContentsWidth);
  frame->OnCmdMsg(tv::cmd::kWindowSplit);
  QTest::keyClick(ViewOf(doc), Qt::Key_Left, Qt::ControlModifier);
  QTest::keyClick(ViewOf(doc), Qt::Key_Return);
  EXPECT_EQ(splitter->sizes().value(0), tv::CProjectFrame::kContentsWidth - 1);
}

TEST_F(ProjectFixture, AReportWindowHasNoContentsCommand) {
  tv::CREFrame frame;
  tv::CmdUI ui;
  ui.id = tv::cmd::kViewContents;
  EXPECT_FALSE(frame.OnUpdateCmdUI(ui));
  EXPECT_FALSE(frame.HasCommand(tv::cmd::kViewContents));
}

}  // namespace

namespace {

TEST_F(ProjectFixture, ASubSectionBeforeAnySectionStandsBesideTheRoot) {
  tv::CProjectDoc* doc = Open(WriteExample());
  ASSERT_NE(doc, nullptr);
  doc->TableForTest().entry(0)->level = 1;  // "Title page" at depth 1, before any depth-0 entry
  tv::CContentsForm* pane = PaneOf(doc);
  pane->OnInitialUpdate();
  QTreeWidget* tree = pane->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("ACME PLANT DESIGN"));
  EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Title page"));
  EXPECT_EQ(tree->topLevelItem(1)->data(0, tv::CContentsForm::kItemDataRole).toInt(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 14);
}

TEST_F(ProjectFixture, TheBundledSamplesOpenWithTheirWholeTrees) {
  for (const char* name : {"sample.prp", "sample-contract.ccp"}) {
    // A copy, so that the piece file the parse creates stays out of the source tree.
    const std::string bytes = tvtest::ReadFile(std::string(TV_SOURCE_DIR) + "/examples/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    tv::CProjectDoc* doc = Open(WriteFile(QString::fromLatin1(name), bytes));
    ASSERT_NE(doc, nullptr) << name;
    EXPECT_GT(std::strlen(doc->Info().title), 0u) << name;
    QTreeWidget* tree = PaneOf(doc)->Tree();
    int items = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++items;
    EXPECT_EQ(items, doc->Table().entryCount() + 1) << name;  // the root and every section
    EXPECT_GT(doc->Table().entryCount(), 10) << name;
    EXPECT_EQ(doc->Kind(), name[7] == 'c' ? tv::DOCKIND_CCPROJECT : tv::DOCKIND_PROJECT) << name;
  }
  EXPECT_TRUE(messages.empty());
}

}  // namespace

// The report rewritten on disk with a line more in an earlier section: it is
// parsed again, the chosen section stays chosen (found by its titles) and, in
// split mode, is the one shown again.
TEST_F(ProjectFixture, AReloadKeepsTheChosenSection) {
  for (int32_t split : {100, 0}) {
    host->settings->SetSplitSize(split);
    const QString path = WriteExample(QStringLiteral("LIVE%1.prp").arg(split));
    tv::CProjectDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    tv::CContentsForm* pane = PaneOf(doc);
    tv::CProjectView* view = ViewOf(doc);
    DoubleClick(pane, ItemOf(pane, QStringLiteral("Equipment List")));
    const QStringList chosen = doc->SectionTitlePath(pane->Tree()->currentItem()->data(0, Qt::UserRole).toInt() - 1);
    ASSERT_EQ(chosen.size(), 2) << "a section under its group heading";

    std::vector<std::string> lines = tvtest::PlainExampleLines();
    for (auto& l : lines)
      if (l == "  TOTAL") l = "  TOTAL\r\n  ONE MORE LINE";
      else if (l == "  PUMPS") l = "  PUMPS REWRITTEN";
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      const std::string bytes = tvtest::JoinLines(lines);
      f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    if (split == 0) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return view->textRange(0, -1).contains("PUMPS REWRITTEN"); }, 10000));
      EXPECT_EQ(doc->SectionTitlePath(doc->CurrentSection()), chosen);
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return view->textRange(0, -1).contains("ONE MORE LINE") && !doc->IsOpening(); },
                                  10000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !doc->IsOpening(); }, 10000));
    ASSERT_NE(pane->Tree()->currentItem(), nullptr);
    EXPECT_EQ(pane->Tree()->currentItem()->text(0), "Equipment List") << split;
    EXPECT_TRUE(messages.empty()) << split;
  }
}
