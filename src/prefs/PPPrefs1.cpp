/*
 * Builds the General page with a single check box in a Main Window group, seeded from the stored
 * open-maximized setting. OnApply exchanges the box with m_bOpenMaximized and then writes that
 * value back through the settings.
 */
#include "prefs/PPPrefs1.h"

#include "core/AppSettings.h"
#include "prefs/PrefsWidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tv {

CPPPrefs1::CPPPrefs1(CAppSettings& settings, QWidget* parent)
    : PropertyPage(QStringLiteral("General"), parent), m_settings(settings),
      m_bOpenMaximized(settings.GetOpenMaximized()) {
  auto* group = new QGroupBox(QStringLiteral(" Main Window "), this);
  m_openMaximized = new QCheckBox(QStringLiteral("Open ma&ximized"), group);
  NameControl(m_openMaximized, kIdOpenMaximized);
  auto* inGroup = new QVBoxLayout(group);
  inGroup->addWidget(m_openMaximized);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch(1);
}

void CPPPrefs1::DoDataExchange(bool save) {
  ExchangeCheck(save, m_openMaximized, m_bOpenMaximized);
}

// Always returns true, because nothing on this page can be refused.
bool CPPPrefs1::OnApply() {
  DoDataExchange(true);
  NoteWrite(m_settings.SetOpenMaximized(m_bOpenMaximized));
  return true;
}

}  // namespace tv
