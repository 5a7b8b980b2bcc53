// A Preferences sheet over the settings of a StandInHost (empty store), with
// message boxes recorded instead of shown and the store read back directly.
#pragma once

#include "StandInHost.h"

#include "core/RegistryKeys.h"
#include "docview/MessageBox.h"
#include "prefs/PPPrefs1.h"
#include "prefs/PPPrefs2.h"
#include "prefs/PPPrefs3.h"
#include "prefs/PSPrefs.h"
#include "prefs/UpDownCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

class PrefsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<StandInHost>();
    tv::SetMessageHook([this](const tv::MessageRequest& r) {
      messages.push_back(r.text);
      return QMessageBox::Ok;
    });
  }
  void TearDown() override {
    sheet.reset();
    tv::SetMessageHook({});
    host.reset();
  }

  tv::CAppSettings& Settings() { return *host->settings; }

  // The sheet as Options > Preferences makes it, shown on its first page.
  tv::CPSPrefs& OpenSheet(int page = 0) {
    sheet = std::make_unique<tv::CPSPrefs>(Settings(), QStringLiteral("TVEdit32 Preferences"), &host->window, page);
    sheet->show();
    QApplication::processEvents();
    return *sheet;
  }
  // Shows every tab once, so that every page's controls exist.
  void VisitAllPages() {
    const int current = sheet->GetActiveIndex();
    for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
    sheet->SetActivePage(current);
  }
  tv::CPPPrefs2& Document() { return *sheet->DocumentPage(); }
  tv::CPPPrefs3& Printing() { return *sheet->PrintingPage(); }
  QLineEdit* Margin(tv::prefs::MarginSide side) { return Printing().MarginEdit(side); }

  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
  }

  // A click on a check box's or radio button's box (its middle may lie past its text).
  static void Toggle(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
  }

  // A value as the store holds it now (nullopt when absent).
  static std::optional<uint32_t> Stored(const char* key, const char* name) {
    uint32_t v = 0;
    if (tv::CRegistryStore::Instance().ReadDword(nullptr, tv::HKEY_CURRENT_USER, key, name, &v) != tv::ERROR_SUCCESS)
      return std::nullopt;
    return v;
  }
  static void Store(const char* key, const char* name, uint32_t value) {
    ASSERT_EQ(tv::CRegistryStore::Instance().WriteDword(nullptr, tv::HKEY_CURRENT_USER, key, name, value),
              tv::ERROR_SUCCESS);
  }

  std::unique_ptr<StandInHost> host;
  std::unique_ptr<tv::CPSPrefs> sheet;
  QStringList messages;
};
