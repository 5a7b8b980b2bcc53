// Pages and Go To in a report view: the "Page n of m" pane, what Go To reads
// from what the user types, and going to a page, a line and a section by name.
#include "ProjectFixture.h"

#include "view/GoToDialog.h"

#include <QLineEdit>
#include <QTest>

namespace {

TEST(GoToParse, ReadsNumbersPrefixesAndSectionNames) {
  const QStringList titles{"MASTER SUMMARY", "PIPING GROUP", "PIPING GROUP - PUMPS", "Units of measure data"};
  using K = tv::GoToKind;
  const struct {
    const char* text;
    K numbers;
    K kind;
    int64_t number;
    int section;
    bool ok;
  } cases[] = {
      {"12", K::Page, K::Page, 12, -1, true},
      {" 12 ", K::Line, K::Line, 12, -1, true},
      {"p 7", K::Line, K::Page, 7, -1, true},
      {"Page7", K::Line, K::Page, 7, -1, true},
      {"pg 3", K::Line, K::Page, 3, -1, true},
      {"l 300", K::Page, K::Line, 300, -1, true},
      {"LINE 300", K::Page, K::Line, 300, -1, true},
      {"ln300", K::Page, K::Line, 300, -1, true},
      {"0", K::Page, K::Page, 0, -1, false},              // counted from 1
      {"", K::Page, K::Page, 0, -1, false},
      {"master summary", K::Page, K::Section, 0, 0, true},  // whole title, any case
      {"piping  group", K::Page, K::Section, 0, 1, true},   // whole title wins over the longer one
      {"pumps", K::Page, K::Section, 0, 2, true},           // the one title holding it
      {"measure", K::Page, K::Section, 0, 3, true},
      {"piping", K::Page, K::Section, 0, -1, false},        // two titles hold it
      {"boilers", K::Page, K::Section, 0, -1, false},
      {"page one", K::Page, K::Section, 0, -1, false},      // not a number: a name
  };
  for (const auto& c : cases) {
    const tv::GoToRequest r = tv::ParseGoTo(QString::fromLatin1(c.text), c.numbers, titles);
    EXPECT_EQ(r.ok(), c.ok) << c.text << ": " << r.error.toStdString();
    if (!c.ok) continue;
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.number, c.number) << c.text;
    EXPECT_EQ(r.section, c.section) << c.text;
  }
  // A bare number with Section chosen is looked for among the titles.
  EXPECT_FALSE(tv::ParseGoTo("7", K::Section, titles).ok());
}

TEST_F(ProjectFixture, PagePaneAndGoToAPageALineAndASection) {
  tv::CProjectDoc* doc = Open(WriteExample(QStringLiteral("PAGES.prp"), 40));
  ASSERT_TRUE(doc);
  tv::CProjectView* view = ViewOf(doc);
  const QByteArray text = view->textRange(0, -1);
  const int64_t pages = text.count('\f') + (text.startsWith('\f') ? 0 : 1);
  EXPECT_EQ(host->panes.value(tv::cmd::kPanePage), QStringLiteral("Page 1 of %1").arg(pages));

  // Each answer: the text typed, the choice of what a number is; the dialog
  // runs its Go To and tells what it said.
  QString said;
  auto goTo = [&](const QString& typed, tv::GoToKind kind) {
    host->prompts.goTo = [&, typed, kind](QDialog& d) {
      auto& dialog = static_cast<tv::CGoToDlg&>(d);
      dialog.SetKind(kind);
      dialog.Field()->setText(typed);
      dialog.accept();
      said = dialog.ErrorText();
      return dialog.result();
    };
    view->OnGoTo();
  };

  goTo("3", tv::GoToKind::Page);
  EXPECT_EQ(said, QString());
  // The title page before the first form feed is page 1: page 3 begins at the second.
  const int64_t third = text.indexOf('\f', text.indexOf('\f') + 1);
  EXPECT_EQ(view->caretPosition(), third);
  EXPECT_EQ(view->firstVisibleLine(), view->lineFromChar(third));
  EXPECT_EQ(host->panes.value(tv::cmd::kPanePage), QStringLiteral("Page 3 of %1").arg(pages));

  goTo("line 5", tv::GoToKind::Page);
  EXPECT_EQ(view->caretPosition(), view->lineIndex(4));
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneLine).left(5), QStringLiteral("Ln 5 "));

  goTo(QString::number(pages + 1), tv::GoToKind::Page);
  EXPECT_EQ(said, QStringLiteral("There is no page %1: the report has %2 pages.").arg(pages + 1).arg(pages));
  EXPECT_EQ(view->caretPosition(), view->lineIndex(4));  // stayed

  // A section by a part of its title, as the contents pane names it.
  const tv::SectionEntry* units = nullptr;
  for (int32_t i = 0; i < doc->Table().entryCount(); ++i)
    if (QString::fromLatin1(doc->Table().EntryTitle(i)) == QStringLiteral("Units of measure data"))
      units = doc->Table().entry(i);
  ASSERT_NE(units, nullptr);
  goTo("units of measure", tv::GoToKind::Line);
  EXPECT_EQ(said, QString());
  EXPECT_EQ(view->caretPosition(), units->start);
  EXPECT_EQ(view->firstVisibleLine(), view->lineFromChar(units->start));
}

// A group heading holds no text of its own: in split mode Go To shows its
// first section with text (not an empty view) and the contents tree follows.
TEST_F(ProjectFixture, GoToAGroupHeadingInSplitModeShowsItsFirstSectionAndTheTreeSelectsIt) {
  QFile sample(QStringLiteral(TV_SOURCE_DIR "/examples/sample.prp"));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QByteArray bytes = sample.readAll();
  host->settings->SetSplitSize(0);
  tv::CProjectDoc* doc = Open(WriteFile(QStringLiteral("SAMPLE.prp"), bytes.toStdString()));
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->IsSplitMode());
  tv::CProjectView* view = ViewOf(doc);
  const tv::SectionTable& table = doc->Table();
  // The first heading (a section followed by deeper ones) without text of its own.
  int32_t heading = -1, first = -1;
  for (int32_t i = 0; i + 1 < table.entryCount() && heading < 0; ++i) {
    const tv::SectionEntry* e = table.entry(i);
    if (e->level >= table.entry(i + 1)->level || (e->shown && e->textLength > 0)) continue;
    heading = i;
    for (int32_t j = i + 1; j < table.entryCount() && first < 0; ++j)
      if (table.entry(j)->shown && table.entry(j)->textLength > 0) first = j;
  }
  ASSERT_GE(heading, 0) << "sample.prp has a group heading";
  ASSERT_GT(first, heading);
  const tv::SectionEntry* want = table.entry(first);

  host->prompts.goTo = [&](QDialog& d) {
    auto& dialog = static_cast<tv::CGoToDlg&>(d);
    dialog.SetKind(tv::GoToKind::Section);
    dialog.Field()->setText(QString::fromLatin1(table.EntryTitle(heading)));
    dialog.accept();
    EXPECT_EQ(dialog.ErrorText(), QString());
    return dialog.result();
  };
  view->OnGoTo();
  view->buffer().waitForLoad();
  EXPECT_EQ(doc->CurrentSection(), first);
  QByteArray shown = bytes.mid(want->shownBegin, want->textLength);
  shown.replace("\r\n", " \n");  // the report readers' line-end rule
  EXPECT_EQ(view->textRange(0, -1), shown);
  EXPECT_GT(view->textLength(), 0);
  QTreeWidgetItem* current = PaneOf(doc)->Tree()->currentItem();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->data(0, tv::CContentsForm::kItemDataRole).toInt(), first + 1);
  EXPECT_EQ(current->text(0), QString::fromLatin1(table.EntryTitle(first)));
}

}  // namespace

// Alt with a letter that no control owns is a mnemonic gone unanswered, not
// text: the number field keeps what it holds, and plain typing still types.
TEST(GoToDialogKeys, AltWithALetterNeverTypesIntoTheField) {
  tv::CGoToDlg dialog({}, [](const tv::GoToRequest&) { return QString(); });
  QLineEdit* field = dialog.Field();
  field->setText(QStringLiteral("12"));
  field->setFocus();
  for (Qt::Key key : {Qt::Key_Z, Qt::Key_Q, Qt::Key_7}) QTest::keyClick(field, key, Qt::AltModifier);
  EXPECT_EQ(field->text(), QStringLiteral("12"));
  QTest::keyClick(field, Qt::Key_3);
  EXPECT_EQ(field->text(), QStringLiteral("123"));
}
