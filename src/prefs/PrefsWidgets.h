// Small helpers the preference pages share: control ids as object names (so
// tests and tools find a control by the id it has always had) and the data
// exchange of the kinds of control the pages use.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>

#include <cstdint>

namespace tv {

// The object name of the control with dialog id `id`: "ctl<id>".
inline QString ControlName(int id) { return QStringLiteral("ctl%1").arg(id); }
inline void NameControl(QWidget* w, int id) { w->setObjectName(ControlName(id)); }

// A check box and its 0/1 flag.
inline void ExchangeCheck(bool save, QAbstractButton* box, uint8_t& flag) {
  if (save)
    flag = box->isChecked() ? 1 : 0;
  else
    box->setChecked(flag != 0);
}

// An edit and its text.
inline void ExchangeText(bool save, QLineEdit* edit, QString& text) {
  if (save)
    text = edit->text();
  else if (edit->text() != text)
    edit->setText(text);
}

}  // namespace tv
