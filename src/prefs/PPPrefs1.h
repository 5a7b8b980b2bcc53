// The General page of the Preferences sheet: whether the main window opens
// maximized (at the next start).
#pragma once

#include "prefs/PropertyPage.h"

#include <cstdint>

class QCheckBox;

namespace tv {

class CAppSettings;

class CPPPrefs1 : public PropertyPage {
  Q_OBJECT
 public:
  static constexpr int kIdOpenMaximized = 1031;

  explicit CPPPrefs1(CAppSettings& settings, QWidget* parent = nullptr);

  QCheckBox* OpenMaximizedBox() const { return m_openMaximized; }

 protected:
  void DoDataExchange(bool save) override;
  bool OnApply() override;

 private:
  CAppSettings& m_settings;
  uint8_t m_bOpenMaximized = 0;
  QCheckBox* m_openMaximized = nullptr;
};

}  // namespace tv
