// Dialog units of the dialogs' font: a quarter of the average character
// width across, an eighth of the character height down.
#pragma once

#include <QFontMetrics>
#include <QSize>
#include <QWidget>

namespace tv {

inline QSize DialogUnitsToPixels(const QWidget& w, int dluX, int dluY) {
  const QFontMetrics fm(w.font());
  const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int baseX = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
  const int baseY = fm.height();
  return QSize((dluX * baseX + 2) / 4, (dluY * baseY + 4) / 8);
}

}  // namespace tv
