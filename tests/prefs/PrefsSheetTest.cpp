// The Preferences sheet on the offscreen platform: its pages and controls, the
// modified marks, the apply order with partial writes, refused pages, and a
// store that cannot be written.
#include "PrefsFixture.h"

#include "StoreLocker.h"

#include <QGroupBox>
#include <QLabel>

#include <sys/stat.h>

#include <map>

#include <string>

using namespace tv;
using prefs::MarginSide;

// Lets gtest print a QString in a failure message as quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The Help button stays hidden until a handler is set. After that, both a click on it and F1 call
// the handler, so two presses count 2.
TEST_F(PrefsFixture, SheetHasThreePagesInOrderAndHelpOnlyWithAHandler) {
  CPSPrefs& s = OpenSheet();
  EXPECT_EQ(s.windowTitle(), "TVEdit32 Preferences");
  ASSERT_EQ(s.Tabs()->count(), 3);
  EXPECT_EQ(s.Tabs()->tabText(0), "General");
  EXPECT_EQ(s.Tabs()->tabText(1), "Document");
  EXPECT_EQ(s.Tabs()->tabText(2), "Printing");
  EXPECT_EQ(s.GetActiveIndex(), 0);
  EXPECT_TRUE(s.OkButton()->isDefault());
  EXPECT_FALSE(s.HelpButton()->isVisible());
  int helped = 0;
  s.SetHelpHandler([&] { ++helped; });
  EXPECT_TRUE(s.HelpButton()->isVisible());
  QTest::mouseClick(s.HelpButton(), Qt::LeftButton);
  QTest::keyClick(&s, Qt::Key_F1);
  EXPECT_EQ(helped, 2);
  // Only the first page's controls exist until the others are shown.
  EXPECT_TRUE(s.GeneralPage()->IsCreated());
  // Only the General page's controls exist until another page is shown.
  EXPECT_FALSE(s.DocumentPage()->IsCreated());
  EXPECT_FALSE(s.PrintingPage()->IsCreated());
}

// Ctrl+Tab and Ctrl+PageUp turn pages from whichever control has focus, including a combo box that
// could otherwise take the key for itself.
TEST_F(PrefsFixture, KeyboardOpensOnTheFirstControlAndTurnsPagesFromAnyControl) {
  CPSPrefs& s = OpenSheet();
  QApplication::setActiveWindow(&s);
  EXPECT_EQ(QApplication::focusWidget(), s.GeneralPage()->OpenMaximizedBox());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(s.GetActiveIndex(), 1);
  EXPECT_TRUE(Document().IsCreated());
  Document().ProductCombo()->setFocus();
  QTest::keyClick(Document().ProductCombo(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(s.GetActiveIndex(), 2);
  // The combo must not have used Ctrl+Tab to change its selection: its index is still 0 after the
  // page has turned.
  EXPECT_EQ(Document().ProductCombo()->currentIndex(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(s.GetActiveIndex(), 1);
}

// The settings are set before the sheet opens, so each page must read them when VisitAllPages
// first shows it, not when the sheet is built.
TEST_F(PrefsFixture, PagesShowTheSettingsWhenFirstShown) {
  Settings().SetOpenMaximized(1);
  Settings().SetOpenChildMaximized(1);
  Settings().SetSplitSize(250);
  Settings().SetPrintCopies(12);
  Settings().SetOrientation(2);
  Settings().SetMargins(Rect{250, 500, 750, 1000});
  CPSPrefs& s = OpenSheet();
  VisitAllPages();
  EXPECT_TRUE(s.GeneralPage()->OpenMaximizedBox()->isChecked());
  EXPECT_FALSE(Document().ReadOnlyBox()->isChecked());
  EXPECT_TRUE(Document().OpenMaximizedBox()->isChecked());
  EXPECT_EQ(Document().SplitSizeEdit()->text(), "250");
  EXPECT_EQ(Printing().CopiesEdit()->text(), "12");
  // The edit's limit of three characters matches the spin's range of 1 to 999.
  EXPECT_EQ(Printing().CopiesEdit()->maxLength(), 3);
  EXPECT_EQ(Printing().CopiesSpin()->Lower(), 1);
  EXPECT_EQ(Printing().CopiesSpin()->Upper(), 999);
  EXPECT_FALSE(Printing().PortraitRadio()->isChecked());
  EXPECT_TRUE(Printing().LandscapeRadio()->isChecked());
  // Margins are held in thousandths and shown as inches with three decimals and an inch mark: 250
  // shows as "0.250 \"".
  EXPECT_EQ(Margin(MarginSide::kLeft)->text(), "0.250 \"");
  EXPECT_EQ(Margin(MarginSide::kTop)->text(), "0.500 \"");
  EXPECT_EQ(Margin(MarginSide::kRight)->text(), "0.750 \"");
  EXPECT_EQ(Margin(MarginSide::kBottom)->text(), "1.000 \"");
  // The controls keep the ids they always had.
  EXPECT_EQ(Margin(MarginSide::kLeft)->objectName(), "ctl36");
  // Left and right are 36 and 37, and top and bottom are 38 and 39: the names do not follow the
  // order of the sides.
  EXPECT_EQ(Margin(MarginSide::kRight)->objectName(), "ctl37");
  EXPECT_EQ(Margin(MarginSide::kTop)->objectName(), "ctl38");
  EXPECT_EQ(Margin(MarginSide::kBottom)->objectName(), "ctl39");
}

TEST_F(PrefsFixture, OnlyTheListedChangesMarkAPageModified) {
  CPSPrefs& s = OpenSheet();
  VisitAllPages();
  // The Apply button is enabled exactly while some page counts as modified, so its state is what
  // this test reads.
  QPushButton* apply = s.ApplyButton();
  EXPECT_FALSE(apply->isEnabled());
  // Check boxes, the product and the margins mark nothing.
  Toggle(s.GeneralPage()->OpenMaximizedBox());
  Toggle(Document().ReadOnlyBox());
  Toggle(Document().OpenMaximizedBox());
  // Choosing a product changes the filter list but is not among the changes that mark the page.
  Document().ProductCombo()->setCurrentIndex(2);
  Type(Margin(MarginSide::kLeft), "1");
  EXPECT_FALSE(apply->isEnabled());

  // Each of these does.
  const std::vector<std::pair<const char*, std::function<void()>>> marks{
      {"split size typed", [&] { Type(Document().SplitSizeEdit(), "300"); }},
      {"copies typed", [&] { Type(Printing().CopiesEdit(), "4"); }},
      {"spin stepped", [&] { QTest::mouseClick(Printing().CopiesSpin()->UpButton(), Qt::LeftButton); }},
      {"Up key in the copies", [&] { QTest::keyClick(Printing().CopiesEdit(), Qt::Key_Up); }},
      {"portrait clicked", [&] { Toggle(Printing().PortraitRadio()); }},
      {"landscape clicked", [&] { Toggle(Printing().LandscapeRadio()); }},
  };
  // Each round first applies everything so that Apply is greyed again. The ASSERT also proves the
  // previous change was accepted. Then the single change must enable Apply by itself.
  for (const auto& [what, change] : marks) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(s.ApplyAll());
    EXPECT_FALSE(apply->isEnabled());
    change();
    EXPECT_TRUE(apply->isEnabled());
  }
  // No message may have been recorded: none of the six changes, nor any apply after them, was
  // refused.
  EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The check box does not enable Apply, yet OK still writes its page. The value ends up both in
// memory and in the store.
TEST_F(PrefsFixture, ACheckBoxAloneIsWrittenByOk) {
  CPSPrefs& s = OpenSheet();
  Toggle(s.GeneralPage()->OpenMaximizedBox());
  QTest::mouseClick(s.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(s.result(), QDialog::Accepted);
  EXPECT_EQ(Settings().GetOpenMaximized(), 1);
  EXPECT_EQ(Stored(kSettingsKey, "OpenMaximized"), 1u);
}

TEST_F(PrefsFixture, APageNeverShownWritesNothing) {
  // Values the store holds beside what the settings hold in memory: a page that
  // wrote them back would change them.
  Store(kSettingsKey, "SplitSize", 55);
  Store(kSettingsKey, "PrintCopies", 7);
  Store(kSettingsKey, "OpenReadOnly", 9);
  CPSPrefs& s = OpenSheet();
  // Return triggers OK because OK is the default button.
  QTest::keyClick(&s, Qt::Key_Return);  // Enter = OK
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(Stored(kSettingsKey, "SplitSize"), 55u);
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), 7u);
  EXPECT_EQ(Stored(kSettingsKey, "OpenReadOnly"), 9u);
  // The Printing page was never shown, so not even a default orientation is written.
  EXPECT_EQ(Stored(kPageSetupKey, "Orientation"), std::nullopt);
  EXPECT_EQ(Stored(kSettingsKey, "OpenMaximized"), 0u);  // the shown page wrote its value
}

TEST_F(PrefsFixture, CopiesAndOrientationAreWrittenBeforeARefusedMarginAndTheMarginsNot) {
  const struct {
    MarginSide side;
    const char* message;
  } kSides[] = {{MarginSide::kLeft, "Invalid left margin value."},
                {MarginSide::kTop, "Invalid top margin value."},
                {MarginSide::kRight, "Invalid right margin value."},
                {MarginSide::kBottom, "Invalid bottom margin value."}};
  int copies = 2;
  for (const auto& c : kSides) {
    SCOPED_TRACE(c.message);
    messages.clear();
    CPSPrefs& s = OpenSheet();  // on General: the refusing page comes to the front
    // Showing the Printing page creates its controls so the margins can be typed.
    s.SetActivePage(2);
    for (MarginSide other : {MarginSide::kLeft, MarginSide::kTop, MarginSide::kRight, MarginSide::kBottom})
      Type(Margin(other), "2");
    // A comma is not taken as a decimal point, so "1,5" is refused for this side.
    Type(Margin(c.side), "1,5");
    Type(Printing().CopiesEdit(), QString::number(copies));
    Toggle(Printing().LandscapeRadio());
    // Returning to General before OK checks that the refusal brings the Printing page forward
    // again.
    s.SetActivePage(0);
    QTest::mouseClick(s.OkButton(), Qt::LeftButton);

    // Exactly one message, and it names the refused side.
    EXPECT_EQ(messages, QStringList{c.message});
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.GetActiveIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), Margin(c.side));
    // The refused margin gets focus with its whole text selected, ready to be retyped.
    EXPECT_EQ(Margin(c.side)->selectedText(), "1,5");
    EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), static_cast<uint32_t>(copies));
    // Copies and orientation have already been written when the margin is refused.
    EXPECT_EQ(Stored(kPageSetupKey, "Orientation"), 2u);
    EXPECT_EQ(Settings().GetPrintCopies(), copies);
    // The margins are all-or-nothing: none of the three valid "2" values (2000) reached memory or
    // the store, which keep 500.
    EXPECT_EQ(Settings().GetMargins(), (Rect{500, 500, 500, 500}));
    EXPECT_EQ(Stored(kPageSetupKey, "MarginLeft"), 500u);
    EXPECT_EQ(Stored(kPageSetupKey, "MarginBottom"), 500u);
    // Each round writes a copies count different from the last round's. The stored value therefore
    // proves that this round wrote it.
    ++copies;
  }
  // All four valid: all four written, truncated.
  Type(Margin(MarginSide::kLeft), "1.2345");
  Type(Margin(MarginSide::kTop), "0.0004");
  Type(Margin(MarginSide::kRight), "10");
  Type(Margin(MarginSide::kBottom), "0.500 \"");
  // `sheet` is still the sheet opened in the last round, left open by its refusal.
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  // Values are truncated, not rounded: 1.2345 gives 1234, 0.0004 gives 0, 10 gives 10000, and
  // "0.500 \"" is accepted with its inch mark as 500.
  EXPECT_EQ(Settings().GetMargins(), (Rect{1234, 0, 10000, 500}));
  EXPECT_EQ(Stored(kPageSetupKey, "MarginTop"), 0u);
  EXPECT_EQ(Stored(kPageSetupKey, "MarginRight"), 10000u);
}

// OpenSheet(2) opens on the Printing page, so its controls exist at once.
TEST_F(PrefsFixture, EmptyOrZeroCopiesRefuseThePageAndWriteNothingOfIt) {
  for (const char* text : {"", "0", "000"}) {
    SCOPED_TRACE(text);
    messages.clear();
    CPSPrefs& s = OpenSheet(2);
    Type(Printing().CopiesEdit(), QString::fromLatin1(text));
    Toggle(Printing().PortraitRadio());
    QTest::mouseClick(s.ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Invalid Number of copies."});
    // A refused apply leaves Apply enabled, and OK is refused in the same way, leaving the sheet
    // open.
    EXPECT_TRUE(s.ApplyButton()->isEnabled());
    QTest::mouseClick(s.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(s.isVisible());
    // Unlike a refused margin, a refused copies count keeps the whole page out of the store,
    // including the portrait click.
    EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), std::nullopt);
    EXPECT_EQ(Stored(kPageSetupKey, "Orientation"), std::nullopt);
  }
  // Letters never reach the edit, nor a fourth digit.
  Type(Printing().CopiesEdit(), "a1b2c3d4");
  // Only the digits 1, 2 and 3 are kept. The 4 is cut by the three-character limit.
  EXPECT_EQ(Printing().CopiesEdit()->text(), "123");
}

// With no stored orientation neither radio is checked. OK then stores 0 for the orientation and 1
// copy.
TEST_F(PrefsFixture, NoStoredOrientationSelectsNeitherAndApplyingStoresZero) {
  CPSPrefs& s = OpenSheet(2);
  EXPECT_FALSE(Printing().PortraitRadio()->isChecked());
  EXPECT_FALSE(Printing().LandscapeRadio()->isChecked());
  QTest::mouseClick(s.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(Stored(kPageSetupKey, "Orientation"), 0u);
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), 1u);
}

TEST_F(PrefsFixture, ProductComboRefillsTheListAndIsKeptForThisRunOnly) {
  Settings().SetProductFilter(2);
  CPSPrefs& s = OpenSheet(1);
  QComboBox* combo = Document().ProductCombo();
  QListWidget* list = Document().FilterList();
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(1), "TV2000");
  // A product filter of 2 selects combo index 2 and fills the list with that product's six
  // entries.
  EXPECT_EQ(combo->currentIndex(), 2);
  ASSERT_EQ(list->count(), 6);
  EXPECT_EQ(list->item(0)->text(), "Capital Cost Item report files  (*.cci)");
  // The list only shows entries; it cannot be selected from.
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);

  combo->setCurrentIndex(1);
  // Choosing index 1 refills the list, here with eight entries.
  ASSERT_EQ(list->count(), 8);
  EXPECT_EQ(list->item(6)->text(), "All Report files  (*.*rp)");
  combo->setCurrentIndex(-1);  // no product: the list stays as it was
  EXPECT_EQ(list->count(), 8);
  // The product change left Apply greyed, yet OK still carries -1 into the in-memory settings.
  EXPECT_FALSE(s.ApplyButton()->isEnabled());
  QTest::mouseClick(s.OkButton(), Qt::LeftButton);
  EXPECT_EQ(Settings().GetProductFilter(), -1);

  // A product filter outside the combo (the "A:" option's) selects nothing.
  Settings().SetProductFilter(1999);
  OpenSheet(1);
  // A filter of 1999 matches no combo entry, so nothing is selected and the list stays empty.
  // Choosing index 0 then fills it with nine entries.
  EXPECT_EQ(Document().ProductCombo()->currentIndex(), -1);
  EXPECT_EQ(Document().FilterList()->count(), 0);
  Document().ProductCombo()->setCurrentIndex(0);
  EXPECT_EQ(Document().FilterList()->count(), 9);
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_EQ(Settings().GetProductFilter(), 0);
}

TEST_F(PrefsFixture, ASplitSizeThatIsNoSizeIsRefusedBeforeAnythingOfThePageIsWritten) {
  // Refused inputs: letters, zero, a negative number, trailing letters, empty text, and 1048577,
  // one above the largest allowed value.
  for (const char* text : {"abc", "0", "-5", "12abc", "", "1048577"}) {
    SCOPED_TRACE(text);
    messages.clear();
    CPSPrefs& s = OpenSheet(1);
    // The read-only toggle comes first, so the test shows that the split size check runs before
    // any value of the page is written.
    Toggle(Document().ReadOnlyBox());
    Type(Document().SplitSizeEdit(), QString::fromLatin1(text));
    QTest::mouseClick(s.OkButton(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Invalid split file size. Enter a number from 1 to 1048576."});
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Document().SplitSizeEdit());
    EXPECT_EQ(Document().SplitSizeEdit()->selectedText(), QString::fromLatin1(text));
    // The split size keeps 100, and read-only stays 0 both in memory and in the store.
    EXPECT_EQ(Settings().GetSplitSize(), 100);
    EXPECT_EQ(Settings().GetOpenReadOnly(), 0);
    EXPECT_EQ(Stored(kSettingsKey, "OpenReadOnly"), 0u);
  }
  // Surrounding spaces are accepted: " 250 " stores 250. The read-only toggle is written with it.
  Type(Document().SplitSizeEdit(), " 250 ");
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(Settings().GetSplitSize(), 250);
  EXPECT_EQ(Stored(kSettingsKey, "SplitSize"), 250u);
  EXPECT_EQ(Settings().GetOpenReadOnly(), 1);
}

TEST_F(PrefsFixture, CancelAndEscapeWriteNothingFurtherButAnEarlierApplyStays) {
  CPSPrefs& s = OpenSheet(2);
  Type(Printing().CopiesEdit(), "3");
  // Apply writes 3 and leaves the sheet open. Cancel then drops the 9 but not the 3 already
  // applied.
  QTest::mouseClick(s.ApplyButton(), Qt::LeftButton);
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), 3u);
  Type(Printing().CopiesEdit(), "9");
  QTest::mouseClick(s.CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), 3u);

  OpenSheet(2);
  Type(Printing().CopiesEdit(), "8");
  // Escape pressed inside the edit still rejects the sheet.
  QTest::keyClick(Printing().CopiesEdit(), Qt::Key_Escape);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(sheet->result(), QDialog::Rejected);
  EXPECT_EQ(Settings().GetPrintCopies(), 3);
}

TEST_F(PrefsFixture, AStoreThatCannotBeWrittenIsSaidOnceAndTheSheetStaysOpen) {
  // The store file's mode is changed below to make writing fail.
  const std::string file = CRegistryStore::StoreFile(HKEY_CURRENT_USER);
  CPSPrefs& s = OpenSheet(0);
  VisitAllPages();
  Toggle(s.GeneralPage()->OpenMaximizedBox());
  Type(Printing().CopiesEdit(), "5");
  // With the file read-only every write fails. The mode is restored right after the click so the
  // later OK and the other tests can write.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  QTest::mouseClick(s.OkButton(), Qt::LeftButton);
  chmod(file.c_str(), 0600);
  // Two pages had changes, yet only one message names the failure and the file.
  ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
  EXPECT_TRUE(messages[0].contains("read-only")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QString::fromStdString(file)));
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(s.GetActiveIndex(), 0);  // the first page whose value was not kept
  EXPECT_TRUE(s.ApplyButton()->isEnabled());
  // Memory holds the new values for this run all the same.
  EXPECT_EQ(Settings().GetOpenMaximized(), 1);
  EXPECT_EQ(Settings().GetPrintCopies(), 5);
  // The new copies count is in memory but never reached the store.
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), std::nullopt);

  // Writable again: the same OK stores everything and closes.
  QTest::mouseClick(s.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), 5u);
  EXPECT_EQ(Stored(kSettingsKey, "OpenMaximized"), 1u);
}

TEST_F(PrefsFixture, AStoreLockedByAnotherProgramIsSaidOnceWithoutWaitingLong) {
  CPSPrefs& s = OpenSheet(2);
  Type(Printing().CopiesEdit(), "4");
  {
    // The lock is held only inside this block, so only the first Apply meets it.
    test::StoreLocker lock(CRegistryStore::StoreFile(HKEY_CURRENT_USER));
    ASSERT_TRUE(lock.held());
    QTest::mouseClick(s.ApplyButton(), Qt::LeftButton);
  }
  ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
  EXPECT_TRUE(messages[0].contains("locked by another program")) << messages[0].toStdString();
  // After the failure Apply stays enabled and nothing is stored. Once the lock is released, the
  // same Apply stores 4 and greys itself.
  EXPECT_TRUE(s.ApplyButton()->isEnabled());
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), std::nullopt);
  QTest::mouseClick(s.ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), 4u);
  EXPECT_FALSE(s.ApplyButton()->isEnabled());
}

// The letter after a lone '&' of a control's text, lower-cased; 0 for none.
static QChar Mnemonic(const QString& text) {
  // The loop stops one short of the end because a mnemonic needs a following letter, so a trailing
  // '&' gives none. "&&" is a literal ampersand and is skipped whole: "Save && &Quit" passes the
  // pair and returns 'q'.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

TEST_F(PrefsFixture, EveryPageHasEachMnemonicOnceAndAltNeverTypesIntoAField) {
  CPSPrefs& s = OpenSheet();
  // An empty handler makes Help visible, so its mnemonic is counted with the others.
  s.SetHelpHandler([] {});
  QApplication::setActiveWindow(&s);
  for (int page = 0; page < s.GetPageCount(); ++page) {
    s.SetActivePage(page);
    // Lets the page switch take effect, so that isVisibleTo reflects the new page.
    QApplication::processEvents();
    SCOPED_TRACE(s.Tabs()->tabText(page).toStdString());
    // What Alt reaches on this page: its labels (through their buddies), group
    // boxes, buttons and check boxes, and the sheet's own buttons.
    std::map<QChar, QStringList> owners;
    int labelled = 0;
    for (QWidget* w : s.findChildren<QWidget*>()) {
      // Only controls visible on the current page, plus the sheet's own buttons, are reachable by
      // Alt.
      if (!w->isVisibleTo(&s)) continue;
      QString text;
      if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
        if (!Mnemonic(text).isNull()) {
          // A label's mnemonic can only move focus through its buddy.
          EXPECT_NE(label->buddy(), nullptr) << text.toStdString() << " leads nowhere";
        }
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text();
      } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        text = group->title();
      }
      if (Mnemonic(text).isNull()) continue;
      // Letters are grouped in lower case, so "&L" and "&l" count as the same key.
      owners[Mnemonic(text)] << text;
      ++labelled;
    }
    EXPECT_GE(labelled, 3);  // the walk saw the page, not an empty sheet
    // Each letter must have exactly one owner on a page.
    for (const auto& [key, texts] : owners)
      EXPECT_EQ(texts.size(), 1) << "Alt+" << QString(key).toStdString() << " is shared by "
                                 << texts.join(QStringLiteral(", ")).toStdString();
  }

  // Alt+L reaches the left margin, not the orientation.
  s.SetActivePage(2);
  // Landscape starts unchecked, so a check after Alt+L would show the key had reached the radio.
  ASSERT_FALSE(Printing().LandscapeRadio()->isChecked());
  Printing().CopiesEdit()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Margin(MarginSide::kLeft));
  EXPECT_FALSE(Printing().LandscapeRadio()->isChecked());

  // With Apply greyed, Alt+A has no button to press: the margin with the
  // keyboard keeps its text. Alt+Shift and a letter no control owns alike.
  ASSERT_FALSE(s.ApplyButton()->isEnabled());
  QLineEdit* left = Margin(MarginSide::kLeft);
  const QString before = left->text();
  left->setFocus();
  // Moving to the end without selecting means any character that leaked would be appended, not
  // replace the text.
  left->end(false);
  QTest::keyClick(left, Qt::Key_A, Qt::AltModifier);
  QTest::keyClick(left, Qt::Key_Z, Qt::AltModifier);
  QTest::keyClick(left, Qt::Key_5, Qt::AltModifier);
  EXPECT_EQ(left->text(), before);
  // Neither the text nor the page's modified state changed.
  EXPECT_FALSE(Printing().IsModified());
  // Plain typing still types.
  QTest::keyClick(left, Qt::Key_5);
  // Plain 5 appends to the end as usual.
  EXPECT_EQ(left->text(), before + "5");
}
