// The program's icon is kept as an SVG of filled rectangles on a 3-unit grid;
// this draws that subset directly (no SVG module needed), so that 16, 32 and
// 48 pixel renderings land on whole pixels.
#include "shell/ProgramIcon.h"

#include <QColor>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QRectF>
#include <QXmlStreamReader>
#include <vector>

// Kept outside namespace tv because Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitShellResourcesOnce() { Q_INIT_RESOURCE(shell); }

namespace tv {
namespace {

struct IconRect {
  QRectF rect;
  QColor fill;
};

// The viewBox stays 48 x 48 unless the svg element gives a viewBox of exactly four numbers.
struct IconShape {
  QSizeF viewBox{48, 48};
  std::vector<IconRect> rects;
};

// The SVG is parsed once, on the first call. If the resource cannot be opened, the shape has no
// rectangles and every painting comes out empty.
const IconShape& LoadShape() {
  static const IconShape shape = [] {
    InitShellResources();
    IconShape s;
    QFile file(QString::fromLatin1(kProgramIconResource));
    if (!file.open(QIODevice::ReadOnly)) return s;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const auto attrs = xml.attributes();
      if (xml.name() == u"svg") {
        const auto box =
            attrs.value(QLatin1String("viewBox")).toString().split(u' ', Qt::SkipEmptyParts);
        // Only the viewBox's width and height are used, and its origin is ignored: "0 0 48 48"
        // gives 48 x 48.
        if (box.size() == 4) s.viewBox = QSizeF(box[2].toDouble(), box[3].toDouble());
      } else if (xml.name() == u"rect") {
        IconRect r;
        // An attribute that is missing reads as 0.
        auto number = [&attrs](const char* name) { return attrs.value(QLatin1String(name)).toDouble(); };
        r.rect = QRectF(number("x"), number("y"), number("width"), number("height"));
        r.fill = QColor(attrs.value(QLatin1String("fill")).toString());
        // Rectangles with an unreadable fill or a zero width or height are dropped.
        if (r.fill.isValid() && !r.rect.isEmpty()) s.rects.push_back(r);
      }
    }
    return s;
  }();
  return shape;
}

void PaintShape(QPainter& p, const QRectF& target) {
  const IconShape& s = LoadShape();
  // This guard avoids dividing by a zero width or height.
  if (s.viewBox.isEmpty()) return;
  p.save();
  p.translate(target.topLeft());
  // A 32-pixel target on a 48-unit viewBox scales by 2/3, so grid steps of 3 units become 2 whole
  // pixels.
  p.scale(target.width() / s.viewBox.width(), target.height() / s.viewBox.height());
  p.setPen(Qt::NoPen);
  for (const IconRect& r : s.rects) p.fillRect(r.rect, r.fill);
  p.restore();
}

// Renders the shape at whatever size a window or menu asks for.
class ProgramIconEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // The icon is painted into a centred square, so a non-square rect does not distort it.
    const int side = qMin(rect.width(), rect.height());
    const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2,
                       side, side);
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    PaintShape(*painter, square);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The pixmap starts transparent, so only the rectangles cover it.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }
  // The engine holds no state, so a fresh engine serves as a copy.
  QIconEngine* clone() const override { return new ProgramIconEngine; }
  QString key() const override { return QStringLiteral("tvedit32"); }
};

}  // namespace

void InitShellResources() {
  // The static initialiser registers the resources only on the first call, so later calls do
  // nothing.
  static const bool done = [] {
    InitShellResourcesOnce();
    return true;
  }();
  (void)done;
}

// The QIcon takes ownership of the engine and deletes it.
QIcon ProgramIcon() { return QIcon(new ProgramIconEngine); }

QPixmap ProgramIconPixmap(int side) {
  QPixmap pm(side, side);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  PaintShape(p, QRectF(0, 0, side, side));
  return pm;
}

}  // namespace tv
