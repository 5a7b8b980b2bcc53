// The Printing page of the Preferences sheet: the number of copies, the
// orientation, the margins and whether a report page is fitted to its sheet,
// which documents opened afterwards start with.
#pragma once

#include "prefs/PrefsRules.h"
#include "prefs/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace tv {

class CAppSettings;
class UpDownCtrl;

class CPPPrefs3 : public PropertyPage {
  Q_OBJECT
 public:
  static constexpr int kIdCopies = 35;
  static constexpr int kIdLeft = 36;
  static constexpr int kIdRight = 37;
  static constexpr int kIdTop = 38;
  static constexpr int kIdBottom = 39;
  static constexpr int kIdCopiesSpin = 40;
  static constexpr int kIdPortrait = 1028;
  static constexpr int kIdLandscape = 1029;
  static constexpr int kIdFitToSheet = 1030;

  explicit CPPPrefs3(CAppSettings& settings, QWidget* parent = nullptr);

  QLineEdit* CopiesEdit() const { return m_copies; }
  UpDownCtrl* CopiesSpin() const { return m_spin; }
  QRadioButton* PortraitRadio() const { return m_portrait; }
  QRadioButton* LandscapeRadio() const { return m_landscape; }
  QLineEdit* MarginEdit(prefs::MarginSide side) const;
  QCheckBox* FitToSheetCheck() const { return m_fit; }

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnApply() override;

 private:
  CAppSettings& m_settings;
  QString m_strCopies;
  int m_nOrientation = -1;  // 0 portrait, 1 landscape, -1 neither
  QString m_strLeft, m_strRight, m_strTop, m_strBottom;
  QLineEdit* m_copies = nullptr;
  UpDownCtrl* m_spin = nullptr;
  QButtonGroup* m_orientation = nullptr;
  QRadioButton* m_portrait = nullptr;
  QRadioButton* m_landscape = nullptr;
  QLineEdit* m_left = nullptr;
  QLineEdit* m_right = nullptr;
  QLineEdit* m_top = nullptr;
  QLineEdit* m_bottom = nullptr;
  QCheckBox* m_fit = nullptr;
  bool m_bFit = true;
};

}  // namespace tv
