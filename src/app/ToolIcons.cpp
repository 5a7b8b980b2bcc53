/*
 * Maps command ids to icons that prefer the desktop theme's picture for a freedesktop name and
 * otherwise paint a small vector drawing of their own. CommandIcon finds the id's row in kIcons,
 * wraps the row's theme name and drawing function in a CommandIconEngine, and keeps the icon per
 * id. Every copy of an engine shares one Made record, so the theme is asked at most once and each
 * drawn pixmap is kept by size and disabled state. Each drawing function gets a painter that is
 * already scaled to a 24-unit square, antialiased and holding a 1-unit ink pen, and sets its own
 * brushes and pens.
 */
#include "app/ToolIcons.h"

#include "docview/CommandIds.h"

#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <memory>

namespace tv {

namespace {

using Draw = void (*)(QPainter&);

// The drawings' palette: ink for outlines, paper for fills, accent for the highlighted part, and
// the folder yellow for the folder and the clipboard.
const QColor kInk(0x30, 0x36, 0x3d);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kAccent(0x1c, 0x71, 0xd8);
const QColor kFolder(0xe5, 0xa5, 0x0a);

// A sheet with its top-right corner folded down. The fold is 30% of the width, so New's 13-unit
// page gets a 3.9-unit fold. The path skips that corner, and the brush is left set to paper for
// the caller.
void Page(QPainter& p, QRectF r) {
  QPainterPath path;
  const qreal fold = r.width() * 0.3;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setBrush(kPaper);
  p.drawPath(path);
  // These two lines are the crease of the fold, drawn in the caller's pen.
  p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
  p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Draws n horizontal rules from x0 to x1, step apart from y0 down. Copy's call draws them at y 11,
// 14 and 17.
void Lines(QPainter& p, qreal x0, qreal x1, qreal y0, int n, qreal step) {
  for (int i = 0; i < n; ++i) p.drawLine(QPointF(x0, y0 + i * step), QPointF(x1, y0 + i * step));
}

// Draws one letter centred in the whole 24-unit square, in a 17-unit serif face, using the
// caller's pen.
void Letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline) {
  QFont f(QStringLiteral("Serif"));
  f.setPixelSize(17);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  p.setFont(f);
  p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, text);
}

// Coordinates ending in .5 put a 1-unit outline on pixel centres at 24 px, so the edges stay
// sharp.
void New(QPainter& p) {
  Page(p, QRectF(5.5, 2.5, 13, 19));
  p.setPen(QPen(kAccent, 2));
  p.drawLine(QPointF(16, 15), QPointF(16, 21));
  p.drawLine(QPointF(13, 18), QPointF(19, 18));
}
// The back of the folder is drawn darker first, then the slanted front is drawn over it.
void Open(QPainter& p) {
  p.setBrush(kFolder.darker(115));
  p.drawRect(QRectF(2.5, 5.5, 18, 14));
  p.setBrush(kFolder);
  QPolygonF front{QPointF(2.5, 19.5), QPointF(6.5, 10.5), QPointF(22.5, 10.5), QPointF(18.5, 19.5)};
  p.drawPolygon(front);
}
void Properties(QPainter& p) {
  Page(p, QRectF(4.5, 2.5, 15, 19));
  p.setPen(QPen(kAccent, 2));
  p.drawPoint(QPointF(12, 8));
  p.drawLine(QPointF(12, 11), QPointF(12, 18));
}
// An envelope. The polyline is its flap, meeting at the centre.
void Send(QPainter& p) {
  p.setBrush(kPaper);
  p.drawRect(QRectF(2.5, 6.5, 19, 12));
  p.drawPolyline(QPolygonF{QPointF(2.5, 6.5), QPointF(12, 13.5), QPointF(21.5, 6.5)});
}
// Paper going in, the printer's body, then paper coming out with two printed rules at y 17 and
// 19.5.
void Print(QPainter& p) {
  p.setBrush(kPaper);
  p.drawRect(QRectF(6.5, 2.5, 11, 7));
  p.setBrush(kInk.lighter(250));
  p.drawRect(QRectF(2.5, 9.5, 19, 8));
  p.setBrush(kPaper);
  p.drawRect(QRectF(6.5, 14.5, 11, 7));
  Lines(p, 8.5, 15.5, 17, 2, 2.5);
}
// The brush is cleared so the lens stays see-through instead of taking the paper fill that Page
// left set.
void Preview(QPainter& p) {
  Page(p, QRectF(3.5, 2.5, 13, 17));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kAccent, 2));
  p.drawEllipse(QPointF(14, 14), 4, 4);
  p.drawLine(QPointF(17, 17), QPointF(21.5, 21.5));
}
void PageSetup(QPainter& p) {
  Page(p, QRectF(4.5, 2.5, 15, 19));
  p.setPen(QPen(kAccent, 1, Qt::DashLine));
  p.drawRect(QRectF(7.5, 8.5, 9, 10));
}
// The blades are drawn in ink, then the unfilled handle rings in accent.
void Cut(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(7, 3), QPointF(15.5, 15));
  p.drawLine(QPointF(17, 3), QPointF(8.5, 15));
  p.setPen(QPen(kAccent, 1.6));
  p.drawEllipse(QPointF(7, 18), 3, 3);
  p.drawEllipse(QPointF(17, 18), 3, 3);
}
void Copy(QPainter& p) {
  p.setBrush(kPaper);
  p.drawRect(QRectF(3.5, 3.5, 11, 13));
  p.drawRect(QRectF(9.5, 7.5, 11, 13));
  Lines(p, 11.5, 18.5, 11, 3, 3);
}
void Paste(QPainter& p) {
  p.setBrush(kFolder);
  p.drawRect(QRectF(3.5, 4.5, 14, 17));
  p.setBrush(kInk.lighter(200));
  p.drawRect(QRectF(7.5, 2.5, 6, 4));
  p.setBrush(kPaper);
  p.drawRect(QRectF(10.5, 9.5, 10, 12));
  Lines(p, 12.5, 18.5, 13, 3, 2.5);
}
void Bold(QPainter& p) { Letter(p, QStringLiteral("B"), true, false, false); }
void Italic(QPainter& p) { Letter(p, QStringLiteral("I"), false, true, false); }
void Underline(QPainter& p) { Letter(p, QStringLiteral("U"), false, false, true); }
void Font(QPainter& p) {
  QFont f(QStringLiteral("Serif"));
  f.setPixelSize(16);
  p.setFont(f);
  p.drawText(QRectF(0, 0, 15, 22), Qt::AlignCenter, QStringLiteral("A"));
  f.setPixelSize(11);
  p.setFont(f);
  p.setPen(kAccent);
  p.drawText(QRectF(12, 6, 12, 16), Qt::AlignCenter, QStringLiteral("a"));
}
void Find(QPainter& p) {
  p.setBrush(kPaper);
  p.setPen(QPen(kInk, 2));
  p.drawEllipse(QPointF(10, 10), 6, 6);
  p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
}
// Three slider tracks. Each knob's x is 7 + (i*5)%11, which gives 7, 12 and 17, and only the
// middle knob is filled with accent.
void Preferences(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  for (int i = 0; i < 3; ++i) {
    const qreal y = 6 + i * 6;
    p.drawLine(QPointF(3, y), QPointF(21, y));
    const qreal x = 7 + ((i * 5) % 11);
    p.setBrush(i == 1 ? kAccent : kPaper);
    p.drawEllipse(QPointF(x, y), 2.5, 2.5);
  }
}
// A small tree: an accent root, and two white children hung off a vertical stem at x 6.
void Contents(QPainter& p) {
  p.setBrush(kAccent);
  p.drawRect(QRectF(3.5, 3.5, 5, 4));
  p.setBrush(kPaper);
  p.drawRect(QRectF(10.5, 10.5, 5, 4));
  p.drawRect(QRectF(10.5, 17.5, 5, 4));
  p.drawLine(QPointF(6, 7.5), QPointF(6, 19.5));
  p.drawLine(QPointF(6, 12.5), QPointF(10.5, 12.5));
  p.drawLine(QPointF(6, 19.5), QPointF(10.5, 19.5));
}
// A white window with a 3-unit accent title bar across its top edge.
void Window(QPainter& p, QRectF r) {
  p.setBrush(kPaper);
  p.drawRect(r);
  p.setBrush(kAccent);
  p.drawRect(QRectF(r.left(), r.top(), r.width(), 3));
}
// Each window is drawn over the one before, so the last, lowest window ends up in front.
void Cascade(QPainter& p) {
  Window(p, QRectF(2.5, 2.5, 13, 11));
  Window(p, QRectF(5.5, 6.5, 13, 11));
  Window(p, QRectF(8.5, 10.5, 13, 11));
}
void TileHorz(QPainter& p) {
  Window(p, QRectF(2.5, 2.5, 19, 9));
  Window(p, QRectF(2.5, 12.5, 19, 9));
}
void TileVert(QPainter& p) {
  Window(p, QRectF(2.5, 2.5, 9, 19));
  Window(p, QRectF(12.5, 2.5, 9, 19));
}
// An accent disc with no outline and a white "i" drawn on it.
void About(QPainter& p) {
  p.setBrush(kAccent);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
  p.setPen(QPen(kPaper, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawPoint(QPointF(12, 7));
  p.drawLine(QPointF(12, 11), QPointF(12, 17));
}
// The same disc as About, with a bold "?" in the default font family.
void Help(QPainter& p) {
  p.setBrush(kAccent);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
  p.setPen(kPaper);
  QFont f;
  f.setPixelSize(14);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
}

// A command's icon, made when a picture of it is first asked for (the toolbar's
// first paint, a menu opened): the desktop theme's icon when it has one, else
// our own drawing at the size and in the state asked for. Drawing every icon
// in every size and state, and asking the theme for each, at start-up held the
// first screen back by tens of milliseconds.
class CommandIconEngine : public QIconEngine {
 public:
  // The theme name may be null, meaning no theme lookup. Copies made by clone share this Made
  // through the shared pointer.
  CommandIconEngine(const char* themeName, Draw draw) : made_(std::make_shared<Made>()) {
    made_->themeName = themeName;
    made_->draw = draw;
  }

  // The copy shares made_, so a clone reuses the theme lookup and the pixmaps already drawn.
  QIconEngine* clone() const override { return new CommandIconEngine(*this); }
  QString key() const override { return QStringLiteral("tv-command"); }
  // Always false, because a drawing is always there to fall back on.
  bool isNull() override { return false; }

  // Without a theme icon, the requested size is capped at the drawing's square: 32x32 gives 24x24,
  // while 16x16 stays 16x16.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (const QIcon* themed = Themed()) return themed->actualSize(size, mode, state);
    return size.boundedTo(QSize(kSide, kSide));
  }

  // The drawings offer 24 and 48, the square at scale 1 and 2.
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    if (const QIcon* themed = Themed()) return themed->availableSizes(mode, state);
    return {QSize(kSide, kSide), QSize(2 * kSide, 2 * kSide)};
  }

  // `size` in device pixels.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The size is already in device pixels, so the theme icon is asked for at ratio 1.
    if (const QIcon* themed = Themed()) return themed->pixmap(size, 1.0, mode, state);
    // An empty size returns a null pixmap without drawing or caching.
    if (size.isEmpty()) return {};
    // A greyed command must look greyed: the style's own disabled picture of
    // thin dark lines stays too close to the enabled one.
    const bool disabled = mode == QIcon::Disabled;
    // The key packs the width from bit 33, the height from bit 1 and the disabled flag in bit 0.
    // For example, 24x24 enabled is (24<<33)|(24<<1). Other modes and the state share the enabled
    // picture.
    const quint64 key = (quint64(quint32(size.width())) << 33) | (quint64(quint32(size.height())) << 1) | disabled;
    if (const auto it = made_->pixmaps.constFind(key); it != made_->pixmaps.constEnd()) return *it;
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the 24-unit square onto the pixmap, so 48x48 draws at scale 2. A non-square size
    // stretches the drawing.
    p.scale(size.width() / qreal(kSide), size.height() / qreal(kSide));
    // The pen every drawing starts with.
    p.setPen(QPen(kInk, 1));
    made_->draw(p);
    // The painter must end before the pixmap is copied or drawn from.
    p.end();
    // The disabled picture is the finished drawing copied at 30% opacity onto a transparent
    // pixmap.
    if (disabled) {
      QPixmap faded(size);
      faded.fill(Qt::transparent);
      QPainter fp(&faded);
      fp.setOpacity(0.3);
      fp.drawPixmap(0, 0, pm);
      fp.end();
      pm = faded;
    }
    // Both the enabled and the faded picture are kept under their own key.
    made_->pixmaps.insert(key, pm);
    return pm;
  }

  // The pixmap is asked for in device pixels and then marked with the ratio. A 24x24 rect at ratio
  // 2 draws a 48x48 pixmap into 24x24 logical units.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // A painter without a device counts as ratio 1.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QPixmap pm = pixmap(rect.size() * dpr, mode, state);
    pm.setDevicePixelRatio(dpr);
    painter->drawPixmap(rect, pm);
  }

 private:
  static constexpr int kSide = 24;  // the drawings' own square

  // Shared by the copies Qt makes of an icon: what is found or drawn once
  // serves them all.
  struct Made {
    // Null means the drawing is always used.
    const char* themeName = nullptr;
    Draw draw = nullptr;
    // Set after the first lookup, even when it fails, so a miss is not searched again.
    bool looked = false;
    // Stays a null icon when the theme has no such name.
    QIcon themed;
    // Pixmaps keyed as in pixmap(): width, height and disabled flag.
    QHash<quint64, QPixmap> pixmaps;
  };

  // Without a desktop theme Qt looks in hicolor, the theme every other one
  // falls back to, which holds programs' own icons, not the desktop's pictures
  // of commands: a search there (its every folder, for each icon) finds nothing.
  static bool DesktopHasTheme() {
    // Worked out once per process on the first call, so a theme set afterwards is not seen.
    static const bool has = [] {
      const QString name = QIcon::themeName();
      return !name.isEmpty() && name != QLatin1String("hicolor");
    }();
    return has;
  }

  // Returns null when there is no theme name, no desktop theme other than hicolor, or no icon of
  // that name in the theme.
  const QIcon* Themed() {
    if (!made_->looked) {
      made_->looked = true;
      if (made_->themeName && DesktopHasTheme() && QIcon::hasThemeIcon(QString::fromLatin1(made_->themeName)))
        made_->themed = QIcon::fromTheme(QString::fromLatin1(made_->themeName));
    }
    return made_->themed.isNull() ? nullptr : &made_->themed;
  }

  std::shared_ptr<Made> made_;
};

// One command's entry: its id, its theme name or null, and its drawing.
struct IconRow {
  int id;
  const char* themeName;
  Draw draw;
};

// Rows with a null theme name always use their own drawing. CommandIcon searches the rows in order
// and takes the first row with the id.
const IconRow kIcons[] = {
    {cmd::kFileNew, "document-new", New},
    {cmd::kFileOpen, "document-open", Open},
    {cmd::kFileProperties, "document-properties", Properties},
    {cmd::kFileSendMail, "mail-send", Send},
    {cmd::kFilePrint, "document-print", Print},
    {cmd::kFilePrintPreview, "document-print-preview", Preview},
    {cmd::kFilePageSetup, "document-page-setup", PageSetup},
    {cmd::kEditCut, "edit-cut", Cut},
    {cmd::kEditCopy, "edit-copy", Copy},
    {cmd::kEditPaste, "edit-paste", Paste},
    {cmd::kCharBold, "format-text-bold", Bold},
    {cmd::kCharItalic, "format-text-italic", Italic},
    {cmd::kCharUnderline, "format-text-underline", Underline},
    {cmd::kSetFont, "preferences-desktop-font", Font},
    {cmd::kEditFind, "edit-find", Find},
    {cmd::kPreferences, "preferences-system", Preferences},
    {cmd::kViewContents, nullptr, Contents},
    {cmd::kWindowCascade, nullptr, Cascade},
    {cmd::kWindowTileHorz, nullptr, TileHorz},
    {cmd::kWindowTileVert, nullptr, TileVert},
    {cmd::kAppAbout, "help-about", About},
    {cmd::kHelpIndex, "help-contents", Help},
};

}  // namespace

// An id without a row is cached too, as a null icon, so later asks for it skip the search.
QIcon CommandIcon(int id) {
  // Each icon is made once: menus, the toolbar and every later main window
  // share it (and what it has drawn).
  static QHash<int, QIcon> made;
  if (const auto it = made.constFind(id); it != made.constEnd()) return *it;
  QIcon icon;
  for (const IconRow& row : kIcons) {
    if (row.id != id) continue;
    icon = QIcon(new CommandIconEngine(row.themeName, row.draw));
    break;
  }
  made.insert(id, icon);
  return icon;
}

}  // namespace tv
