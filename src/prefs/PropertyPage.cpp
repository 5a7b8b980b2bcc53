/*
 * Gives a page its lifecycle: one-time initialisation through EnsureCreated, a modified mark that
 * signals only on change, and an apply step that collects the first store error noted by
 * NoteWrite.
 */
#include "prefs/PropertyPage.h"

#include "docview/MessageBox.h"

#include <QLineEdit>

namespace tv {

PropertyPage::PropertyPage(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {}

void PropertyPage::EnsureCreated() {
  if (m_bCreated) return;
  // The flag is set before OnInitDialog, so a nested EnsureCreated call returns at once.
  m_bCreated = true;
  OnInitDialog();
}

void PropertyPage::OnInitDialog() { DoDataExchange(false); }

void PropertyPage::SetModified(bool modified) {
  if (m_bModified == modified) return;
  m_bModified = modified;
  emit modifiedChanged(modified);
}

bool PropertyPage::Apply() {
  m_writeFailure = ERROR_SUCCESS;
  return OnApply();
}

void PropertyPage::NoteWrite(RegResult rc) {
  // Keeps the first error of the apply step; later ones are dropped.
  if (rc != ERROR_SUCCESS && m_writeFailure == ERROR_SUCCESS) m_writeFailure = rc;
}

void PropertyPage::Refuse(const QString& message, QLineEdit* edit) {
  ShowMessage(message, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, window());
  if (edit) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  }
}

}  // namespace tv
