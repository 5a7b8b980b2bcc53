// Options > Preferences (32780): enabled in the menu and on the toolbar, and
// running it shows the preferences sheet modally over the main window.
#include "AppFixture.h"

#include "prefs/PSPrefs.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace tvtest {

TEST_F(AppTest, PreferencesCommandIsEnabledAndShowsTheSheetOverTheMainWindow) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  EXPECT_TRUE(a.Router().Update(tv::cmd::kPreferences).enabled);
  Frame()->UpdateCommandUI();
  ASSERT_NE(Frame()->ActionFor(tv::cmd::kPreferences), nullptr);
  EXPECT_TRUE(Frame()->ActionFor(tv::cmd::kPreferences)->isEnabled());

  QString caption;
  bool helpShown = false;
  bool ownedByMain = false;
  // The sheet runs its own loop: look at it from there, then close it with OK.
  QTimer::singleShot(0, [&] {
    auto* sheet = qobject_cast<tv::CPSPrefs*>(QApplication::activeModalWidget());
    if (!sheet) return;
    caption = sheet->windowTitle();
    helpShown = sheet->HelpButton()->isVisibleTo(sheet);
    ownedByMain = sheet->parentWidget() == Frame();
    sheet->OkButton()->click();
  });
  QTimer::singleShot(5000, Frame(), [] {  // never hang on a sheet that was not found
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  EXPECT_TRUE(a.RunCommand(tv::cmd::kPreferences));
  EXPECT_EQ(caption, "TVEdit32 Preferences");
  EXPECT_TRUE(helpShown);
  EXPECT_TRUE(ownedByMain);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace tvtest
