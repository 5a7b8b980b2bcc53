/*
 * Builds the Preferences dialog: a tab widget with the General, Document and Printing pages above
 * OK, Cancel, Apply and Help. The pages are kept in the same order in m_pages, so a tab index is
 * also a page index. A page fills its controls only when first shown, through EnsureCreated from
 * showEvent, the tab-change signal or SetActivePage. Each page's modifiedChanged signal recomputes
 * whether Apply is enabled. OK and Apply both run ApplyAll, and OK then accepts only when that
 * succeeds.
 */
#include "prefs/PSPrefs.h"

#include "richedit/view/AltKeyGuard.h"
#include "docview/MessageBox.h"
#include "prefs/PPPrefs1.h"
#include "prefs/PPPrefs2.h"
#include "prefs/PPPrefs3.h"
#include "prefs/PrefsRules.h"

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv {

CPSPrefs::CPSPrefs(CAppSettings& settings, const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("PreferencesSheet"));
  m_tabs = new QTabWidget(this);
  // The pages are made without a parent; addTab below reparents each one into the tab widget,
  // which then owns it.
  m_general = new CPPPrefs1(settings);
  m_document = new CPPPrefs2(settings);
  m_printing = new CPPPrefs3(settings);
  m_pages = {m_general, m_document, m_printing};
  for (PropertyPage* page : m_pages) {
    m_tabs->addTab(page, page->Title());
    connect(page, &PropertyPage::modifiedChanged, this, &CPSPrefs::UpdateApplyButton);
  }
  // An out-of-range selectPage is ignored, leaving the first tab current; the sheet is not yet
  // visible, so showEvent creates that page.
  if (selectPage >= 0 && selectPage < GetPageCount()) m_tabs->setCurrentIndex(selectPage);
  // A page's controls take their values when its tab is first shown.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (isVisible() && index >= 0 && index < GetPageCount()) m_pages[index]->EnsureCreated();
  });

  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                                       QDialogButtonBox::Help,
                                   this);
  OkButton()->setDefault(true);
  ApplyButton()->setText(QStringLiteral("&Apply"));
  HelpButton()->setText(QStringLiteral("&Help"));
  HelpButton()->hide();
  connect(OkButton(), &QPushButton::clicked, this, &CPSPrefs::OnOk);
  connect(CancelButton(), &QPushButton::clicked, this, &QDialog::reject);
  // Apply is wired through a lambda because the button ignores ApplyAll's result; unlike OK, Apply
  // never closes the sheet.
  connect(ApplyButton(), &QPushButton::clicked, this, [this] { ApplyAll(); });
  connect(HelpButton(), &QPushButton::clicked, this, [this] {
    if (m_onHelp) m_onHelp();
  });
  auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
  connect(f1, &QShortcut::activated, this, [this] {
    if (m_onHelp) m_onHelp();
  });
  // The keys that turn the pages work from every control (a combo box would
  // otherwise take Ctrl+Tab as a letter to search for).
  const struct {
    QKeyCombination key;
    int delta;
  } kTurnKeys[] = {{Qt::CTRL | Qt::Key_Tab, +1},
                   {Qt::CTRL | Qt::Key_PageDown, +1},
                   {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
                   {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
                   {Qt::CTRL | Qt::Key_PageUp, -1}};
  for (const auto& turn : kTurnKeys) {
    auto* shortcut = new QShortcut(QKeySequence(turn.key), this);
    connect(shortcut, &QShortcut::activated, this, [this, delta = turn.delta] {
      const int count = GetPageCount();
      // Wraps around: with 3 pages on index 0, delta -1 gives (0 - 1 + 3) % 3 = 2, the last page.
      SetActivePage((GetActiveIndex() + delta + count) % count);
    });
  }
  UpdateApplyButton();
  GuardAltKeys(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs, 1);
  layout->addWidget(m_buttons);
}

CPSPrefs::~CPSPrefs() = default;

void CPSPrefs::SetHelpHandler(std::function<void()> onHelp) {
  m_onHelp = std::move(onHelp);
  HelpButton()->setVisible(static_cast<bool>(m_onHelp));
}

int CPSPrefs::GetActiveIndex() const { return m_tabs->currentIndex(); }

void CPSPrefs::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  m_tabs->setCurrentIndex(index);
  // setCurrentIndex emits no currentChanged when the index is already current, so the page is
  // created here as well.
  if (isVisible()) m_pages[index]->EnsureCreated();
}

QPushButton* CPSPrefs::OkButton() const { return m_buttons->button(QDialogButtonBox::Ok); }
QPushButton* CPSPrefs::CancelButton() const { return m_buttons->button(QDialogButtonBox::Cancel); }
QPushButton* CPSPrefs::ApplyButton() const { return m_buttons->button(QDialogButtonBox::Apply); }
QPushButton* CPSPrefs::HelpButton() const { return m_buttons->button(QDialogButtonBox::Help); }

void CPSPrefs::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const int index = GetActiveIndex();
  if (index < 0) return;
  m_pages[index]->EnsureCreated();
  // The sheet opens with the keyboard in its page, on the page's first control.
  if (!m_bFocusSet) {
    m_bFocusSet = true;
    // Walks the focus chain from the page and stops at the first widget outside it. It focuses the
    // first widget that takes Tab focus and is visible and enabled, and does this on the first
    // show only.
    for (QWidget* w = m_pages[index]->nextInFocusChain(); w && w != m_pages[index]; w = w->nextInFocusChain()) {
      if (!m_pages[index]->isAncestorOf(w)) break;
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
}

void CPSPrefs::OnOk() {
  if (ApplyAll()) accept();
}

bool CPSPrefs::ApplyAll() {
  // The writes share one short wait: a store locked elsewhere must not freeze
  // the sheet.
  StoreWaitLimit limit(kApplyStoreWaitMs);
  RegResult failure = ERROR_SUCCESS;
  int failedPage = -1;
  int refusedPage = -1;
  for (int i = 0; i < GetPageCount(); ++i) {
    PropertyPage* page = m_pages[i];
    if (!page->IsCreated()) continue;  // never shown: writes nothing
    // Apply clears the page's earlier write failure first, so WriteFailure reports this run only;
    // just the first failing page's code is kept.
    const bool accepted = page->Apply();
    if (page->WriteFailure() != ERROR_SUCCESS && failure == ERROR_SUCCESS) {
      failure = page->WriteFailure();
      failedPage = i;
    }
    if (!accepted) {
      refusedPage = i;
      // A refusing page ends the loop, so the pages after it are not applied, and the sheet turns
      // to it.
      SetActivePage(i);
      break;
    }
  }
  if (failure != ERROR_SUCCESS) {
    ShowMessage(QString::fromStdString(
                    prefs::StoreFailureMessage(failure, CRegistryStore::StoreFile(HKEY_CURRENT_USER))),
                QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, this);
    // Example: page 0 fails to store and page 2 refuses; one message is shown, and the sheet stays
    // on page 2 rather than page 0.
    if (refusedPage < 0) SetActivePage(failedPage);
    return false;
  }
  if (refusedPage >= 0) return false;
  // Clearing the marks emits modifiedChanged, which disables Apply through UpdateApplyButton.
  for (PropertyPage* page : m_pages) page->SetModified(false);
  return true;
}

void CPSPrefs::UpdateApplyButton() {
  bool modified = false;
  for (PropertyPage* page : m_pages) modified = modified || page->IsModified();
  ApplyButton()->setEnabled(modified);
}

}  // namespace tv
