// The Document page of the Preferences sheet: the product whose report kinds
// the File Open dialog offers (this run only), whether documents open read-only
// and maximized, and the size above which project reports are split.
#pragma once

#include "prefs/PropertyPage.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace tv {

class CAppSettings;

class CPPPrefs2 : public PropertyPage {
  Q_OBJECT
 public:
  static constexpr int kIdReadOnly = 1026;
  static constexpr int kIdOpenMaximized = 1031;
  static constexpr int kIdProduct = 1035;
  static constexpr int kIdFilterList = 1038;
  static constexpr int kIdSplitSize = 1054;

  explicit CPPPrefs2(CAppSettings& settings, QWidget* parent = nullptr);

  QComboBox* ProductCombo() const { return m_product; }
  QListWidget* FilterList() const { return m_filters; }
  QCheckBox* ReadOnlyBox() const { return m_readOnly; }
  QCheckBox* OpenMaximizedBox() const { return m_openMaximized; }
  QLineEdit* SplitSizeEdit() const { return m_splitSize; }

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnApply() override;

 private:
  // Shows the report kinds of product `index`; any other index leaves the list.
  void FillFilterList(int index);

  CAppSettings& m_settings;
  uint8_t m_bReadOnly = 0;
  uint8_t m_bOpenMaximized = 0;
  QString m_strSplitSize;
  QComboBox* m_product = nullptr;
  QListWidget* m_filters = nullptr;
  QCheckBox* m_readOnly = nullptr;
  QCheckBox* m_openMaximized = nullptr;
  QLineEdit* m_splitSize = nullptr;
};

}  // namespace tv
