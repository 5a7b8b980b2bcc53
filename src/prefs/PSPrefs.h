// The Preferences sheet: the pages General, Document and Printing under one
// caption with OK, Cancel, Apply and (with a help handler) Help. OK and Apply
// run the apply step of every page whose controls exist, in page order; a page
// that refuses keeps the sheet open on itself. A value the settings store
// could not keep is said once per OK or Apply, and the sheet stays open.
#pragma once

#include "core/RegistryStore.h"

#include <QDialog>
#include <functional>
#include <vector>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace tv {

class CAppSettings;
class CPPPrefs1;
class CPPPrefs2;
class CPPPrefs3;
class PropertyPage;

class CPSPrefs : public QDialog {
  Q_OBJECT
 public:
  // How long one OK or Apply waits in all for a store that another program
  // holds locked, before the values count as not stored.
  static constexpr int kApplyStoreWaitMs = 500;

  // The pages take the settings they show now; `selectPage` is shown first.
  CPSPrefs(CAppSettings& settings, const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
  ~CPSPrefs() override;

  // Shows the Help button, which (as F1 does) calls `onHelp`.
  void SetHelpHandler(std::function<void()> onHelp);

  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  PropertyPage* GetPage(int index) const { return m_pages.at(index); }
  CPPPrefs1* GeneralPage() const { return m_general; }
  CPPPrefs2* DocumentPage() const { return m_document; }
  CPPPrefs3* PrintingPage() const { return m_printing; }
  int GetActiveIndex() const;
  void SetActivePage(int index);
  QTabWidget* Tabs() const { return m_tabs; }

  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;
  QPushButton* ApplyButton() const;
  QPushButton* HelpButton() const;

  // The apply step of every page whose controls exist: true when all of them
  // accepted and every value was stored (the modified marks are then cleared).
  bool ApplyAll();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnOk();
  void UpdateApplyButton();

  CPPPrefs1* m_general = nullptr;
  CPPPrefs2* m_document = nullptr;
  CPPPrefs3* m_printing = nullptr;
  std::vector<PropertyPage*> m_pages;
  QTabWidget* m_tabs = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
  std::function<void()> m_onHelp;
  bool m_bFocusSet = false;
};

}  // namespace tv
