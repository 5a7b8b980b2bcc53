// The format-range contract on an image device at 96 dpi: positions returned
// for a rectangle in twips, wrapping at the rectangle's width, a rectangle too
// small for one line, the range's end, and rendering only when asked.
#include <QFontMetricsF>
#include <QImage>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/view/TextView.h"

namespace {

// 1440 twips to the inch divided by 96 pixels to the inch gives 15. range() multiplies pixel sizes
// by it to build a rectangle in twips.
constexpr int kTwipsPerPixel = 15;  // at 96 dpi

class FormatRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image = QImage(1200, 1200, QImage::Format_ARGB32);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    // A pure white start lets blank() tell whether a formatRange call drew anything at all.
    image.fill(Qt::white);
    setFace("DejaVu Sans Mono");
  }
  // This must run before range(), which reads advance and row. The buffer's default format and the
  // measuring font are the same face at 10 pt, with height 200 in twentieths of a point. Measuring
  // on the image gives the metrics of the image's 96 dpi. Row is rounded up, so a rectangle of n.5
  // rows holds n whole rows and no more.
  void setFace(const char* face) {
    tv::CharFormat f;
    f.mask = tv::CFM_FACE | tv::CFM_SIZE;
    f.setFace(face);
    f.height = 200;  // 10 pt
    buffer.setDefaultFormat(f);
    QFont font(QString::fromLatin1(face));
    font.setPointSizeF(10);
    const QFontMetricsF fm(font, &image);
    advance = fm.horizontalAdvance(QLatin1Char('M'));
    row = std::ceil(fm.height());
  }
  // A rectangle of `cols` columns and `rows` rows, in twips, at (100 px, 50 px).
  tv::FormatRange range(double cols, double rows, int64_t from, int64_t to = -1) {
    tv::FormatRange r;
    r.device = &image;
    // The fractional column count keeps rounding from dropping the last character. At 20.5 columns
    // there is room for 20 whole monospace characters and half of one, never 21.
    r.rc = QRect(100 * kTwipsPerPixel, 50 * kTwipsPerPixel, int(cols * advance * kTwipsPerPixel),
                 int(rows * row * kTwipsPerPixel));
    r.rcPage = r.rc;
    r.cpMin = from;
    // The default of -1 means "to the end of the text": the "all of it" case returns 110, the
    // whole length.
    r.cpMax = to;
    return r;
  }
  // This is true only when every pixel is still exactly white.
  bool blank() const {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
  }

  tv::TextBuffer buffer;
  QImage image;
  qreal advance = 0, row = 0;
};

TEST_F(FormatRangeTest, ReturnsTheFirstPositionThatDidNotFit) {
  // Ten lines of "0123456789\n" are 11 bytes each, 110 in all. So a rectangle of 3.5 rows ends at
  // 3 × 11 = 33, and started at 11 it ends at 44. A cpMax of 20 ends the range before the
  // rectangle fills. At 0.6 rows no whole line fits, so the start comes back unchanged.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "0123456789\n";
  buffer.setText(text);
  struct Case {
    const char* name;
    double cols, rows;
    int64_t from, to, expected;
  } cases[] = {
      {"three lines fit", 20.5, 3.5, 0, -1, 33},
      {"from the middle", 20.5, 3.5, 11, -1, 44},
      {"the range's end comes first", 20.5, 3.5, 0, 20, 20},
      {"all of it", 20.5, 100, 0, -1, 110},
      {"too small for one line", 20.5, 0.6, 11, -1, 11},
      {"empty range", 20.5, 3.5, 50, 50, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tv::formatRange(buffer, range(c.cols, c.rows, c.from, c.to), false), c.expected) << c.name;
}

TEST_F(FormatRangeTest, WrapsLongLinesAtTheWidth) {
  buffer.setText(std::string(50, 'x') + "\nnext\n");
  // At 20 columns the 50 x's wrap as 20, 20 and 10.
  EXPECT_EQ(tv::formatRange(buffer, range(20.5, 2.5, 0), false), 40);  // two rows of 20
  EXPECT_EQ(tv::formatRange(buffer, range(20.5, 3.5, 0), false), 51);  // the third row ends the line
  buffer.setText("aaaa bbbb cccc dddd eeee ffff");
  // Each row of 12 columns takes "aaaa bbbb ", which is 10 bytes, so two rows end at 20. The third
  // row holds the last two words, up to the length, 29.
  EXPECT_EQ(tv::formatRange(buffer, range(12.5, 2.5, 0), false), 20);  // broken after blanks
  EXPECT_EQ(tv::formatRange(buffer, range(12.5, 3.5, 0), false), 29);
}

TEST_F(FormatRangeTest, ProportionalFontsUseTheSameContract) {
  setFace("DejaVu Sans");
  std::string text;
  for (int i = 0; i < 10; ++i) text += "Line\n";
  buffer.setText(text);
  // Each "Line\n" is 5 bytes, so three rows end at 15. Half a row from 5 fits nothing and returns
  // 5.
  EXPECT_EQ(tv::formatRange(buffer, range(40, 3.5, 0), false), 15);
  EXPECT_EQ(tv::formatRange(buffer, range(40, 0.5, 5), false), 5);
}

TEST_F(FormatRangeTest, RendersOnlyWhenAskedAndNeverLineEndsOrFormFeeds) {
  buffer.setText("Hello\n");
  tv::formatRange(buffer, range(20.5, 3.5, 0), false);
  // A call with false only measures, so the image stays white.
  EXPECT_TRUE(blank());
  QPainter painter(&image);
  tv::FormatRange r = range(20.5, 3.5, 0);
  r.painter = &painter;
  // The whole "Hello\n" fits, so the call returns its length, 6.
  EXPECT_EQ(tv::formatRange(buffer, r, true), 6);
  painter.end();
  EXPECT_FALSE(blank());
  const QImage plain = image;

  image.fill(Qt::white);
  buffer.setText("\fHello\r\n");
  EXPECT_EQ(tv::formatRange(buffer, range(20.5, 3.5, 0), true), 8);  // the call opens its own painter
  EXPECT_EQ(image, plain);
}

TEST_F(FormatRangeTest, LaysOutAtThePrintersResolution) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "0123456789\n";
  buffer.setText(text);
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  QPdfWriter writer(&pdf);
  writer.setResolution(600);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSizeF(10);
  const QFontMetricsF fm(font, &writer);
  // At 600 dots to the inch each dot is 1440 / 600 = 2.4 twips. The rectangle is measured with the
  // writer's own metrics, not the screen's.
  const qreal twipsPerDot = 1440.0 / 600;
  tv::FormatRange r;
  r.device = &writer;
  r.rc = QRect(720, 720, int(20.5 * fm.horizontalAdvance(QLatin1Char('M')) * twipsPerDot),
               int(2.5 * std::ceil(fm.height()) * twipsPerDot));
  // 2.5 rows hold two 11-byte lines, 22 bytes, both when measuring and when rendering.
  EXPECT_EQ(tv::formatRange(buffer, r, false), 22);
  QPainter painter(&writer);
  r.painter = &painter;
  EXPECT_EQ(tv::formatRange(buffer, r, true), 22);
  painter.end();
  EXPECT_GT(pdf.data().size(), 500);
}

TEST_F(FormatRangeTest, TheViewFormatsItsOwnText) {
  tv::TextView view;
  view.setText("one\ntwo\nthree\n");
  view.setScreenFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
  // The fixture's range() uses the 10 pt DejaVu Sans Mono metrics, the same font as the view's
  // screen font. Its 2.5 rows take "one\n" and "two\n", 8 bytes.
  EXPECT_EQ(view.formatRange(range(20.5, 2.5, 0), false), 8);
}

}  // namespace
