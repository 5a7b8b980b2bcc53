// What the sheet writes takes effect where it is next read: report documents
// opened afterwards open read-only, maximized and with the new print defaults;
// a document already open keeps its own.
#include "ViewFixture.h"

#include "prefs/PPPrefs2.h"
#include "prefs/PPPrefs3.h"
#include "prefs/PSPrefs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using tv::prefs::MarginSide;

// Selects the whole text first, so the typed keys replace it rather than add to it.
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Clicks 6 pixels from the left edge at mid height, on the box itself, since a button's middle may
// lie past its text.
void Toggle(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

using PrefsEffects = ViewFixture;

TEST_F(PrefsEffects, DocumentsOpenedAfterwardsTakeTheNewSettingsOpenOnesKeepTheirs) {
  tv::CREDoc* before = Open(WriteFile("before.srp", "before\r\n"));
  ASSERT_NE(before, nullptr);

  tv::CPSPrefs sheet(*host->settings, QStringLiteral("TVEdit32 Preferences"), &host->window, 1);
  sheet.show();
  QApplication::processEvents();
  Toggle(sheet.DocumentPage()->ReadOnlyBox());
  Toggle(sheet.DocumentPage()->OpenMaximizedBox());
  // Page 2 is shown so that the printing page's controls exist before they are typed into.
  sheet.SetActivePage(2);
  tv::CPPPrefs3& printing = *sheet.PrintingPage();
  Type(printing.CopiesEdit(), "3");
  Toggle(printing.LandscapeRadio());
  Type(printing.MarginEdit(MarginSide::kLeft), "1");
  Type(printing.MarginEdit(MarginSide::kTop), "0.25");
  Type(printing.MarginEdit(MarginSide::kRight), "1.5");
  Type(printing.MarginEdit(MarginSide::kBottom), "2");
  // Fit to sheet starts checked, so one toggle clears it, as the stored 0 below shows.
  ASSERT_TRUE(printing.FitToSheetCheck()->isChecked());
  Toggle(printing.FitToSheetCheck());
  QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  // If the sheet is still visible, the first recorded message is printed with the failure.
  ASSERT_FALSE(sheet.isVisible()) << (messages.empty() ? "" : messages[0].text.toStdString());

  tv::CREDoc* after = Open(WriteFile("after.srp", "after\r\n"));
  ASSERT_NE(after, nullptr);
  const tv::CDocPrefs* prefs = after->GetDocPrefs();
  EXPECT_TRUE(prefs->IsReadOnly());
  EXPECT_TRUE(ViewOf(after)->isReadOnly());
  EXPECT_TRUE(FrameOf(after)->isMaximized());
  EXPECT_EQ(prefs->GetOrientation(), 2);
  EXPECT_EQ(prefs->CopiesOf(), 3);
  // Margins are held in thousandths of an inch in left, top, right, bottom order: 1, 0.25, 1.5 and
  // 2 become 1000, 250, 1500 and 2000. The document opened earlier keeps 500 on each side.
  EXPECT_EQ(prefs->GetMargins(), (tv::Rect{1000, 250, 1500, 2000}));
  EXPECT_EQ(prefs->m_bFitToSheet, 0);

  const tv::CDocPrefs* kept = before->GetDocPrefs();
  EXPECT_FALSE(kept->IsReadOnly());
  EXPECT_EQ(kept->GetOrientation(), 0);
  EXPECT_EQ(kept->CopiesOf(), 1);
  EXPECT_EQ(kept->GetMargins(), (tv::Rect{500, 500, 500, 500}));
  EXPECT_EQ(kept->m_bFitToSheet, 1);
}

}  // namespace
