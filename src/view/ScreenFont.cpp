/*
 * Converts fonts between the LogFont record, which stores a negative pixel height and a fixed-size
 * Latin-1 face name, and QFont. It also turns twips and points into those heights at a given dpi.
 * FontFromLogFont and LogFontFromQFont go through SetFaceName and FaceName, so face names are cut
 * to fit the buffer and always end in a zero byte.
 */
#include "view/ScreenFont.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tv {

void SetFaceName(LogFont& font, const QString& face) {
  const QByteArray bytes = face.toLatin1();
  // Keeps one byte for the terminator; the memset clears whatever an earlier, longer face left.
  const size_t n = std::min<size_t>(static_cast<size_t>(bytes.size()), sizeof font.faceName - 1);
  std::memset(font.faceName, 0, sizeof font.faceName);
  std::memcpy(font.faceName, bytes.constData(), n);
}

QString FaceName(const LogFont& font) {
  // strnlen stops at the end of the buffer even if no zero byte is found.
  return QString::fromLatin1(font.faceName, static_cast<qsizetype>(strnlen(font.faceName, sizeof font.faceName)));
}

QFont FontFromLogFont(const LogFont& lf) {
  QFont font(FaceName(lf));
  // A fixed-pitch request (or a known typewriter face) keeps the substitute
  // monospaced where the named face is not installed.
  const bool fixed = (lf.pitchAndFamily & 0x03) == 1 || (lf.pitchAndFamily & 0xF0) == 0x30 ||
                     FaceName(lf).contains(QLatin1String("Courier"), Qt::CaseInsensitive);
  font.setStyleHint(fixed ? QFont::TypeWriter : QFont::AnyStyle);
  font.setFixedPitch(fixed);
  // The sign of the height is ignored, so -13 and 13 both give 13 pixels.
  if (lf.height != 0) font.setPixelSize(std::max(1, std::abs(lf.height)));
  if (lf.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.weight, 1, 1000)));
  font.setItalic(lf.italic != 0);
  font.setUnderline(lf.underline != 0);
  font.setStrikeOut(lf.strikeOut != 0);
  return font;
}

LogFont LogFontFromQFont(const QFont& font, int dpi) {
  LogFont lf;
  double points = font.pointSizeF();
  // A pixel-sized font reports no point size, so points are derived from pixels and dpi.
  if (points <= 0) points = font.pixelSize() * 72.0 / std::max(1, dpi);
  // For example, 10 points at 96 dpi gives 13.33, rounded to 13, stored as -13.
  lf.height = -static_cast<int32_t>(std::lround(points * dpi / 72.0));
  lf.weight = font.weight();
  lf.italic = font.italic() ? 1 : 0;
  lf.underline = font.underline() ? 1 : 0;
  lf.strikeOut = font.strikeOut() ? 1 : 0;
  lf.charSet = 0;
  lf.outPrecision = 3;
  lf.clipPrecision = 2;
  lf.quality = 1;
  // The pitch bits come from the font actually matched, not from the one requested.
  lf.pitchAndFamily = QFontInfo(font).fixedPitch() ? 0x31 : 0x22;
  SetFaceName(lf, font.family());
  return lf;
}

int32_t LogHeightFromTwips(int32_t twips, int dpi) {
  const int32_t product = twips * dpi;
  // For example, 280 twips at 96 dpi gives 18.67, truncated to 18, returned as -18.
  return -static_cast<int32_t>(static_cast<float>(product) / 1440.0f);
}

int32_t PointTenths(const QFont& font) {
  const double points = font.pointSizeF();
  // 10.5 points gives 105; a pixel-sized font gives 0.
  return points > 0 ? static_cast<int32_t>(std::lround(points * 10.0)) : 0;
}

}  // namespace tv
