// One page of a property sheet: a widget whose controls take their values the
// first time its tab is shown, that marks itself modified (which enables the
// sheet's Apply button) and that writes its values back in its apply step.
#pragma once

#include "core/RegistryStore.h"

#include <QString>
#include <QWidget>

class QLineEdit;

namespace tv {

class PropertyPage : public QWidget {
  Q_OBJECT
 public:
  explicit PropertyPage(const QString& title, QWidget* parent = nullptr);

  // The tab's text.
  const QString& Title() const { return m_title; }

  // Whether the page's controls have taken their values (its tab was shown):
  // only such a page runs its apply step.
  bool IsCreated() const { return m_bCreated; }
  // Initialises the controls the first time; later calls do nothing.
  void EnsureCreated();

  // The modified mark (enables Apply).
  bool IsModified() const { return m_bModified; }
  void SetModified(bool modified = true);

  // The apply step: writes the page's values back. False keeps the sheet open
  // on this page. Write failures of the store are collected (WriteFailure).
  bool Apply();
  // The first store error of the last Apply (0 when every write succeeded).
  RegResult WriteFailure() const { return m_writeFailure; }

 signals:
  void modifiedChanged(bool modified);

 protected:
  // Runs once, when the tab is first shown; the default loads the fields into
  // the controls.
  virtual void OnInitDialog();
  // Moves the page's fields into its controls (save false) or back (save true).
  virtual void DoDataExchange(bool save) = 0;
  // Writes the fields through the settings; false refuses.
  virtual bool OnApply() = 0;
  // Records a setter's result code.
  void NoteWrite(RegResult rc);
  // A refused value: its message, then the focus on `edit` with all of its text
  // selected (no focus change when edit is null).
  void Refuse(const QString& message, QLineEdit* edit);

 private:
  QString m_title;
  bool m_bCreated = false;
  bool m_bModified = false;
  RegResult m_writeFailure = ERROR_SUCCESS;
};

}  // namespace tv
