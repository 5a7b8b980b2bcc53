// The small PDF writer behind TextPdfPrinter: a paint engine that writes text
// runs as they are drawn, one page at a time, and the font subset at the end.
#include "print/TextPdf.h"

#include <unistd.h>
#include <zlib.h>

#include <QFont>
#include <QPaintEngine>
#include <QPageLayout>
#include <QPrintEngine>
#include <QRawFont>
#include <QTextItem>

#include <algorithm>
#include <climits>
#include <array>
#include <bitset>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/Windows1252.h"
#include "richedit/view/BlockLayout.h"

namespace tv {

namespace {

// ---- bytes ------------------------------------------------------------------

uint16_t U16(const QByteArray& t, qsizetype at) {
  // Reads a big-endian 16-bit value; an offset outside the table gives 0 instead of reading past
  // it, so a short or damaged table yields zeros rather than a crash.
  if (at < 0 || at + 2 > t.size()) return 0;
  return static_cast<uint16_t>((static_cast<uint8_t>(t[at]) << 8) | static_cast<uint8_t>(t[at + 1]));
}
// Two 16-bit reads, high half first; a half beyond the end counts as 0.
uint32_t U32(const QByteArray& t, qsizetype at) { return (uint32_t{U16(t, at)} << 16) | U16(t, at + 2); }
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v & 0xff);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v >> 16));
  Put16(s, static_cast<uint16_t>(v));
}
void Set16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v & 0xff);
}
void Set32(std::string& s, size_t at, uint32_t v) {
  Set16(s, at, static_cast<uint16_t>(v >> 16));
  Set16(s, at + 2, static_cast<uint16_t>(v));
}

// The TrueType table checksum: the sum, modulo 2^32, of the table read as big-endian 32-bit words,
// the last word padded with zero bytes; for "ABCDE" that is 0x41424344 + 0x45000000.
uint32_t TableChecksum(const std::string& t) {
  uint32_t sum = 0;
  for (size_t i = 0; i < t.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < t.size() ? static_cast<uint8_t>(t[i + k]) : 0);
    sum += word;
  }
  return sum;
}

bool Deflate(const std::string& in, std::string& out) {
  // zlib's upper bound for the compressed size lets one compress2 call succeed; `size` comes back
  // as the real length and trims the buffer.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  out.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                static_cast<uLong>(in.size()), 6) != Z_OK)
    return false;
  out.resize(size);
  return true;
}

// A number for a content stream: at most two decimals, no trailing zeros.
void PutNumber(std::string& s, double v) {
  char buf[32];
  // Rounding to hundredths first makes the sign test see the rounded value: -0.004 becomes 0 and
  // prints "0", never "-0". 1.5 gives 150, printed "1" then ".5"; -0.25 gives "-0.25"; 2.004 gives
  // just "2".
  long long hundredths = std::llround(v * 100);
  if (hundredths < 0) {
    s += '-';
    hundredths = -hundredths;
  }
  int n = std::snprintf(buf, sizeof buf, "%lld", hundredths / 100);
  s.append(buf, static_cast<size_t>(n));
  if (const long long frac = hundredths % 100; frac != 0) {
    // One decimal when the second is zero (.50 becomes ".5"), else two with the leading zero kept
    // (.05 stays ".05").
    n = frac % 10 == 0 ? std::snprintf(buf, sizeof buf, ".%lld", frac / 10) : std::snprintf(buf, sizeof buf, ".%02lld", frac);
    s.append(buf, static_cast<size_t>(n));
  }
}

// ---- the font subset --------------------------------------------------------

// A TrueType font holding glyph 0 and the glyphs of `codes` (and the parts
// of composite glyphs), renumbered from 0, with a symbol cmap (3,0) that maps
// code c (as 0xF000 + c) to its glyph: PDF's simple TrueType font looks a
// symbolic font's codes up there. Empty when the face has no glyf outlines.
struct Subset {
  std::string file;
  int unitsPerEm = 1000;
  std::array<int, 256> advance{};  // in font units, per code
  int ascent = 0, descent = 0;
  int bbox[4] = {0, 0, 0, 0};
};

// Reads the face's tables through Qt, gathers glyph 0, the codes' glyphs and every composite part
// into a new numbering, rebuilds loca, glyf, hmtx, head, hhea, maxp, cmap and post around them,
// adds the hinting and OS/2 tables as they are, and computes head's checksum adjustment last.
Subset MakeSubset(const QRawFont& raw, const std::bitset<256>& codes) {
  Subset out;
  const QByteArray head = raw.fontTable("head"), maxp = raw.fontTable("maxp"), hhea = raw.fontTable("hhea"),
                   hmtx = raw.fontTable("hmtx"), loca = raw.fontTable("loca"), glyf = raw.fontTable("glyf");
  // head and hhea need their full fixed-size records and maxp must reach numGlyphs, since the
  // reads and the 54- and 36-byte copies below rely on those sizes; otherwise the empty subset
  // makes Finish fail.
  if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || hmtx.isEmpty() || loca.isEmpty() || glyf.isEmpty())
    return out;
  // unitsPerEm, kept at 16 or more so the 1000 / unitsPerEm scale in Finish never divides by zero.
  out.unitsPerEm = std::max<int>(16, U16(head, 18));
  for (int k = 0; k < 4; ++k) out.bbox[k] = static_cast<int16_t>(U16(head, 36 + 2 * k));
  out.ascent = static_cast<int16_t>(U16(hhea, 4));
  out.descent = static_cast<int16_t>(U16(hhea, 6));
  // indexToLocFormat: 1 means loca holds 32-bit offsets, 0 means 16-bit offsets stored halved,
  // hence the 2u * below.
  const bool longLoca = U16(head, 50) == 1;
  const int numGlyphs = U16(maxp, 4);
  // numberOfHMetrics, at least 1 so numH - 1 stays a valid index.
  const int numH = std::max<int>(1, U16(hhea, 34));
  // Gives glyph g's byte span in glyf; false for a glyph number out of range or a span that runs
  // backwards or past the table.
  const auto glyphRange = [&](int g, uint32_t& b, uint32_t& e) {
    if (g < 0 || g >= numGlyphs) return false;
    b = longLoca ? U32(loca, 4 * g) : 2u * U16(loca, 2 * g);
    e = longLoca ? U32(loca, 4 * (g + 1)) : 2u * U16(loca, 2 * (g + 1));
    return e >= b && e <= static_cast<uint32_t>(glyf.size());
  };
  // Glyphs past the last long metric share its advance, as hmtx stores them.
  const auto advanceOf = [&](int g) { return U16(hmtx, 4 * std::min(g, numH - 1)); };
  // Left side bearings past the long metrics follow them, two bytes each.
  const auto lsbOf = [&](int g) {
    return g < numH ? U16(hmtx, 4 * g + 2) : U16(hmtx, 4 * numH + 2 * (g - numH));
  };

  // Old glyph numbers in their new order: .notdef, the codes', then parts.
  std::vector<int> glyphs{0};
  std::map<int, int> renumber{{0, 0}};
  // Returns glyph g's new number, appending it on first sight; an out-of-range number is sent to
  // .notdef, so duplicates and bad numbers add nothing.
  const auto take = [&](int g) {
    if (g < 0 || g >= numGlyphs) g = 0;
    auto [it, added] = renumber.emplace(g, static_cast<int>(glyphs.size()));
    if (added) glyphs.push_back(g);
    return it->second;
  };
  std::array<int, 256> codeGlyph{};
  QString chars;
  std::vector<int> codeList;
  for (int c = 0; c < 256; ++c)
    if (codes[static_cast<size_t>(c)]) {
      // Each code goes through its Unicode character so Qt's own cmap lookup picks the glyph the
      // drawn text used.
      chars += QChar(cp1252ToUnicode(static_cast<uint8_t>(c)));
      codeList.push_back(c);
    }
  const QList<quint32> ids = raw.glyphIndexesForString(chars);
  for (size_t i = 0; i < codeList.size(); ++i) {
    // A code Qt returned no index for falls back to glyph 0.
    const int g = i < static_cast<size_t>(ids.size()) ? static_cast<int>(ids[static_cast<qsizetype>(i)]) : 0;
    codeGlyph[static_cast<size_t>(codeList[i])] = take(g);
    out.advance[static_cast<size_t>(codeList[i])] = advanceOf(g < numGlyphs ? g : 0);
  }

  // The glyph data, parts of composites renumbered (the list grows as they are met).
  std::string newGlyf;
  std::vector<uint32_t> offsets;
  // `glyphs` may grow inside this loop as composites name parts, so the bound is re-read each pass
  // and parts, and parts of parts, are copied too.
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // Every glyph gets a loca entry, even an empty or unreadable one, which ends up with zero
    // length.
    offsets.push_back(static_cast<uint32_t>(newGlyf.size()));
    uint32_t b = 0, e = 0;
    if (!glyphRange(glyphs[i], b, e) || e == b) continue;
    std::string g(glyf.constData() + b, e - b);
    // A negative numberOfContours marks a composite; its component records begin after the 10-byte
    // glyph header. Only the copy `g` is patched.
    if (g.size() >= 10 && static_cast<int16_t>((static_cast<uint8_t>(g[0]) << 8) | static_cast<uint8_t>(g[1])) < 0) {
      size_t at = 10;
      for (;;) {
        if (at + 4 > g.size()) break;
        const uint16_t flags = static_cast<uint16_t>((static_cast<uint8_t>(g[at]) << 8) | static_cast<uint8_t>(g[at + 1]));
        const int part = (static_cast<uint8_t>(g[at + 2]) << 8) | static_cast<uint8_t>(g[at + 3]);
        Set16(g, at + 2, static_cast<uint16_t>(take(part)));
        // Skips flags, index and the two arguments (words when flag 0x0001 is set, else bytes),
        // then the transform: one scale, separate x and y scales, or a 2×2 matrix.
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008) at += 2;
        else if (flags & 0x0040) at += 4;
        else if (flags & 0x0080) at += 8;
        // Flag 0x0020 says another component follows; the check on `at + 4` stops a record list
        // that runs off the glyph.
        if (!(flags & 0x0020)) break;
      }
    }
    // Glyph data are padded to 4 bytes so every offset in the long loca is aligned.
    newGlyf += g;
    while (newGlyf.size() % 4) newGlyf += '\0';
  }
  offsets.push_back(static_cast<uint32_t>(newGlyf.size()));
  const int count = static_cast<int>(glyphs.size());

  std::string newLoca;
  // Always long offsets, which is why head's loca format is set to 1 below.
  for (uint32_t o : offsets) Put32(newLoca, o);
  std::string newHmtx;
  // Every new glyph gets a full advance and bearing pair, so hhea's metric count is set to the
  // glyph count.
  for (int g : glyphs) {
    Put16(newHmtx, advanceOf(g));
    Put16(newHmtx, lsbOf(g));
  }
  // Only the 54-byte head record is kept; its checkSumAdjustment must be zero while the file's
  // checksum is taken.
  std::string newHead(head.constData(), 54);
  Set32(newHead, 8, 0);  // checkSumAdjustment, set below
  Set16(newHead, 50, 1);
  std::string newMaxp(maxp.constData(), static_cast<size_t>(maxp.size()));
  Set16(newMaxp, 4, static_cast<uint16_t>(count));
  std::string newHhea(hhea.constData(), 36);
  Set16(newHhea, 34, static_cast<uint16_t>(count));

  // cmap: (3,0) format 4, one segment per code, then the closing 0xFFFF.
  std::string cmap;
  // cmap header: version 0, one subtable, platform 3 encoding 0, at offset 12, right after this
  // 12-byte header.
  Put16(cmap, 0);
  Put16(cmap, 1);
  Put16(cmap, 3);
  Put16(cmap, 0);
  Put32(cmap, 12);
  // One segment per code plus the closing 0xFFFF segment the format requires.
  const int segs = static_cast<int>(codeList.size()) + 1;
  // 2 × the largest power of two not above the segments, and its log2.
  int searchRange = 2, entrySelector = 0;
  // For segs = 3 (two codes): 4 ≤ 6 gives searchRange 4 and entrySelector 1, 8 > 6 stops, and
  // rangeShift is 6 − 4 = 2.
  while (searchRange * 2 <= segs * 2) {
    searchRange *= 2;
    ++entrySelector;
  }
  std::string sub;
  Put16(sub, 4);
  // Length: 14 header bytes, the 2-byte pad and four arrays of segs 16-bit entries, so 16 + 8 ×
  // segs.
  Put16(sub, static_cast<uint16_t>(16 + 8 * segs));
  Put16(sub, 0);
  Put16(sub, static_cast<uint16_t>(segs * 2));
  Put16(sub, static_cast<uint16_t>(searchRange));
  Put16(sub, static_cast<uint16_t>(entrySelector));
  Put16(sub, static_cast<uint16_t>(segs * 2 - searchRange));
  // endCode, then reservedPad; each segment covers the single code 0xF000 + c, so startCode
  // repeats the same values.
  for (int c : codeList) Put16(sub, static_cast<uint16_t>(0xF000 + c));
  Put16(sub, 0xFFFF);
  Put16(sub, 0);
  for (int c : codeList) Put16(sub, static_cast<uint16_t>(0xF000 + c));
  Put16(sub, 0xFFFF);
  // idDelta modulo 65536: code 0x41 with new glyph 3 gives (3 − 0xF041) & 0xFFFF = 0x0FC2, and
  // 0xF041 + 0x0FC2 wraps to 3.
  for (int c : codeList)
    Put16(sub, static_cast<uint16_t>((codeGlyph[static_cast<size_t>(c)] - (0xF000 + c)) & 0xFFFF));
  // The closing segment's delta 1 sends 0xFFFF to glyph 0; all idRangeOffset entries are 0, so the
  // deltas alone do the mapping.
  Put16(sub, 1);
  for (int i = 0; i < segs; ++i) Put16(sub, 0);
  cmap += sub;

  std::string post;
  // post version 3.0 carries no glyph names, so the renumbering needs none; the next 28 header
  // bytes come from the face, or are zeros when its table is shorter.
  Put32(post, 0x00030000);
  const QByteArray oldPost = raw.fontTable("post");
  post.append(oldPost.size() >= 32 ? std::string(oldPost.constData() + 4, 28) : std::string(28, '\0'));

  // std::map keeps the tags in ascending byte order, the order the table directory lists them in.
  std::map<std::string, std::string> tables{{"head", newHead}, {"hhea", newHhea}, {"maxp", newMaxp},
                                            {"hmtx", newHmtx}, {"loca", newLoca}, {"glyf", newGlyf},
                                            {"cmap", cmap},    {"post", post}};
  // These tables name no glyph numbers, so they are copied unchanged when the face has them.
  for (const char* tag : {"cvt ", "fpgm", "prep", "OS/2"}) {
    const QByteArray t = raw.fontTable(tag);
    if (!t.isEmpty()) tables[tag] = std::string(t.constData(), static_cast<size_t>(t.size()));
  }

  std::string& f = out.file;
  // Between 8 and 12 tables. For 10: range 8, selector 3, searchRange 128 and rangeShift 160 − 128
  // = 32.
  const int n = static_cast<int>(tables.size());
  int range = 1, selector = 0;
  while (range * 2 <= n) {
    range *= 2;
    ++selector;
  }
  Put32(f, 0x00010000);
  Put16(f, static_cast<uint16_t>(n));
  Put16(f, static_cast<uint16_t>(range * 16));
  Put16(f, static_cast<uint16_t>(selector));
  Put16(f, static_cast<uint16_t>(n * 16 - range * 16));
  uint32_t at = static_cast<uint32_t>(12 + 16 * n);
  size_t headAt = 0;
  for (auto& [tag, t] : tables) {
    f += tag;
    Put32(f, TableChecksum(t));
    Put32(f, at);
    Put32(f, static_cast<uint32_t>(t.size()));
    if (tag == "head") headAt = at;
    // The next offset skips this table padded to 4 bytes, matching the padding the loop below
    // writes.
    at += static_cast<uint32_t>((t.size() + 3) & ~size_t{3});
  }
  for (auto& [tag, t] : tables) {
    f += t;
    while (f.size() % 4) f += '\0';
  }
  // With head's adjustment still zero, the whole file is summed and the adjustment set so the file
  // sums to the constant TrueType prescribes.
  Set32(f, headAt + 8, 0xB1B0AFBAu - TableChecksum(f));
  return out;
}

}  // namespace

// ---- the engine -------------------------------------------------------------

class TextPdfEngine final : public QPaintEngine, public QPrintEngine {
 public:
  // Letter portrait without margins until a layout is set; the engine writes to `fd` and never
  // closes it.
  explicit TextPdfEngine(int fd) : QPaintEngine(QPaintEngine::AllFeatures), fd_(fd) {
    layout_ = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
  }

  std::string error() const { return error_; }

  // QPaintEngine
  bool begin(QPaintDevice*) override {
    // After an error the engine cannot start again.
    if (state_ == QPrinter::Error) return false;
    out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    written_ = 0;
    // Object numbers 0 to kFirstPage − 1 get slots now; page objects extend the vector as they are
    // written.
    offsets_.assign(kFirstPage, 0);
    pages_ = 0;
    StartPage();
    state_ = QPrinter::Active;
    return true;
  }
  bool end() override {
    // Without an active job nothing is written; it only reports whether an error happened, so
    // ending after abort() succeeds.
    if (state_ != QPrinter::Active) return state_ != QPrinter::Error;
    // The last page is closed before Finish writes the pages tree, font, info, xref and trailer.
    if (!EndPage() || !Finish()) {
      state_ = QPrinter::Error;
      return false;
    }
    state_ = QPrinter::Idle;
    return true;
  }
  void updateState(const QPaintEngineState& s) override {
    // Only the transform, pen colour and brush are kept; other state changes have no effect on the
    // output.
    if (s.state() & DirtyTransform) transform_ = s.transform();
    if (s.state() & DirtyPen) pen_ = s.pen().color();
    if (s.state() & DirtyBrush) brush_ = s.brush();
  }
  // Pixmaps, paths and polygons produce no output; only solid rectangles and text reach the page.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF* rects, int count) override {
    if (brush_.style() != Qt::SolidPattern || state_ != QPrinter::Active) return;
    // Path operators may not appear inside a PDF text object, so an open BT is closed first.
    EndText();
    SetColor(brush_.color());
    for (int i = 0; i < count; ++i) {
      const QRectF r = transform_.mapRect(rects[i]);
      PutNumber(page_, X(r.left()));
      page_ += ' ';
      // The PDF rectangle starts at its lower-left corner; page y grows upward, so the device
      // bottom edge gives the smaller PDF y.
      PutNumber(page_, Y(r.bottom()));
      page_ += ' ';
      // Pixels to points: at 1200 dpi, 1200 px is 72 pt.
      PutNumber(page_, r.width() * 72.0 / dpi_);
      page_ += ' ';
      PutNumber(page_, r.height() * 72.0 / dpi_);
      page_ += " re f\n";
    }
  }
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    if (state_ != QPrinter::Active) return;
    const QString s = item.text();
    if (s.isEmpty()) return;
    // The first text item's font becomes the document's only font, F1; later items in another face
    // are still drawn with it, only their size counts.
    if (!haveFont_) {
      font_ = item.font();
      haveFont_ = true;
    }
    const QFont f = item.font();
    // The square root of the transform's determinant is its uniform scale, so a painter scaled by
    // 2 doubles the font size.
    const double scale = std::sqrt(std::abs(transform_.determinant()));
    const double size = (f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / dpi_) * scale;
    const QPointF at = transform_.map(p);
    const double x = X(at.x()), y = Y(at.y());
    // A new text object starts its line origin at 0 and with size_ -1, so the Tf below is forced.
    if (!inText_) {
      page_ += "BT\n";
      inText_ = true;
      lineX_ = lineY_ = 0;
      size_ = -1;
    }
    SetColor(pen_);
    // Tf is written only when the size changed by more than 1/1000 pt.
    if (std::abs(size - size_) > 1e-3) {
      page_ += "/F1 ";
      PutNumber(page_, size);
      page_ += " Tf\n";
      size_ = size;
    }
    // Td is relative to the previous line start, so the offset from lineX_ and lineY_ is written,
    // not the absolute position.
    PutNumber(page_, x - lineX_);
    page_ += ' ';
    PutNumber(page_, y - lineY_);
    page_ += " Td(";
    // Td moves by what was written, rounded: the next line counts from there.
    lineX_ += std::llround((x - lineX_) * 100) / 100.0;
    lineY_ += std::llround((y - lineY_) * 100) / 100.0;
    for (QChar ch : s) {
      // Each character is written as its Windows-1252 byte; bytes below 0x20 become '?'.
      uint8_t b = unicodeToCp1252(ch.unicode());
      if (b < 0x20) b = '?';
      // Recorded for the font subset and the Widths array in Finish.
      used_[b] = true;
      // Parentheses and backslash must be escaped inside a PDF literal string.
      if (b == '(' || b == ')' || b == '\\') page_ += '\\';
      page_ += static_cast<char>(b);
    }
    page_ += ")Tj\n";
  }
  Type type() const override { return QPaintEngine::User; }

  // QPrintEngine
  void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
    switch (key) {
      case PPK_QPageLayout: {
        const QPageLayout l = value.value<QPageLayout>();
        // An invalid layout is ignored and the previous one kept.
        if (l.isValid()) layout_ = l;
        break;
      }
      case PPK_QPageSize: layout_.setPageSize(value.value<QPageSize>()); break;
      case PPK_QPageMargins: {
        // The unit is set before the margins so they are read in it.
        const auto pair = value.value<QPair<QMarginsF, QPageLayout::Unit>>();
        layout_.setUnits(pair.second);
        layout_.setMargins(pair.first);
        break;
      }
      case PPK_Orientation: layout_.setOrientation(QPageLayout::Orientation(value.toInt())); break;
      case PPK_FullPage: fullPage_ = value.toBool(); break;
      case PPK_Resolution: dpi_ = std::max(72, value.toInt()); break;
      case PPK_DocumentName: title_ = value.toString(); break;
      case PPK_Creator: creator_ = value.toString(); break;
      default: break;
    }
  }
  QVariant property(PrintEnginePropertyKey key) const override {
    switch (key) {
      case PPK_QPageLayout: return QVariant::fromValue(layout_);
      case PPK_QPageSize: return QVariant::fromValue(layout_.pageSize());
      case PPK_QPageMargins:
        return QVariant::fromValue(qMakePair(layout_.margins(), layout_.units()));
      case PPK_Orientation: return int(layout_.orientation());
      case PPK_PageSize: return int(layout_.pageSize().id());
      case PPK_FullPage: return fullPage_;
      case PPK_Resolution: return dpi_;
      // One resolution, one copy and grayscale are reported whatever was asked; the file name is
      // empty because output goes to the descriptor.
      case PPK_SupportedResolutions: return QList<QVariant>{dpi_};
      case PPK_DocumentName: return title_;
      case PPK_Creator: return creator_;
      case PPK_OutputFileName: return QString();
      case PPK_ColorMode: return int(QPrinter::GrayScale);
      case PPK_CopyCount:
      case PPK_NumberOfCopies: return 1;
      case PPK_SupportsMultipleCopies: return false;
      // The whole sheet in full-page mode, else the area inside the margins, in pixels at dpi_.
      case PPK_PageRect: return fullPage_ ? layout_.fullRectPixels(dpi_) : layout_.paintRectPixels(dpi_);
      case PPK_PaperRect: return layout_.fullRectPixels(dpi_);
      default: return {};
    }
  }
  // Writes out the current page, then starts the next with the layout as it is now.
  bool newPage() override {
    if (state_ != QPrinter::Active) return false;
    if (!EndPage()) {
      state_ = QPrinter::Error;
      return false;
    }
    StartPage();
    return true;
  }
  bool abort() override {
    // Only the state changes: bytes already flushed stay in the file, and end() writes nothing
    // more.
    if (state_ == QPrinter::Active) state_ = QPrinter::Aborted;
    return true;
  }
  int metric(QPaintDevice::PaintDeviceMetric m) const override {
    const QRect r = fullPage_ ? layout_.fullRectPixels(dpi_) : layout_.paintRectPixels(dpi_);
    const QRectF mm = fullPage_ ? layout_.fullRect(QPageLayout::Millimeter) : layout_.paintRect(QPageLayout::Millimeter);
    switch (m) {
      case QPaintDevice::PdmWidth: return r.width();
      case QPaintDevice::PdmHeight: return r.height();
      case QPaintDevice::PdmWidthMM: return qRound(mm.width());
      case QPaintDevice::PdmHeightMM: return qRound(mm.height());
      case QPaintDevice::PdmDpiX:
      case QPaintDevice::PdmDpiY:
      case QPaintDevice::PdmPhysicalDpiX:
      case QPaintDevice::PdmPhysicalDpiY: return dpi_;
      case QPaintDevice::PdmNumColors: return INT_MAX;
      case QPaintDevice::PdmDepth: return 32;
      case QPaintDevice::PdmDevicePixelRatio: return 1;
      case QPaintDevice::PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }
  QPrinter::PrinterState printerState() const override { return state_; }

 private:
  // Objects 1 … kFirstPage - 1 are the shared ones, written last; page i's
  // content and page object follow.
  enum : int { kCatalog = 1, kPages, kResources, kFont, kDescriptor, kToUnicode, kFontFile, kInfo, kFirstPage };

  double X(double px) const { return px * 72.0 / dpi_ + originX_; }
  // PDF's origin is bottom-left, so y is flipped against the page height: with no margin, py 0
  // maps to the page top, 792 on Letter.
  double Y(double py) const { return pageHeight_ - (py * 72.0 / dpi_ + originY_); }

  // Skips rg when the colour is unchanged; the written components keep two decimals.
  void SetColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    PutNumber(page_, c.redF());
    page_ += ' ';
    PutNumber(page_, c.greenF());
    page_ += ' ';
    PutNumber(page_, c.blueF());
    page_ += " rg\n";
  }
  void EndText() {
    if (inText_) page_ += "ET\n";
    inText_ = false;
  }
  // Each content stream starts in the default graphics state, black, so the remembered colour is
  // reset; page size and margin origin are read from the layout at each start.
  void StartPage() {
    page_.clear();
    inText_ = false;
    color_ = Qt::black;
    const QRectF full = layout_.fullRectPoints();
    pageWidth_ = full.width();
    pageHeight_ = full.height();
    const QRectF paint = layout_.paintRectPoints();
    originX_ = fullPage_ ? 0 : paint.left();
    originY_ = fullPage_ ? 0 : paint.top();
  }
  // Writes the page as a deflated content stream followed by its page object, then flushes once
  // enough is buffered.
  bool EndPage() {
    EndText();
    std::string packed;
    if (!Deflate(page_, packed)) return Fail("compression failed");
    const int content = kFirstPage + 2 * pages_;
    Object(content);
    Put("<</Length " + std::to_string(packed.size()) + "/Filter/FlateDecode>>stream\n");
    Put(packed);
    Put("\nendstream\nendobj\n");
    Object(content + 1);
    // The page object takes its MediaBox and resources from the pages node.
    Put("<</Type/Page/Parent 2 0 R/Contents " + std::to_string(content) + " 0 R>>\nendobj\n");
    ++pages_;
    page_.clear();
    return Flush(false);
  }

  bool Finish() {
    char buf[512];
    Object(kPages);
    // The MediaBox on the pages node applies to every page and uses the size of the last page
    // started.
    Put("<</Type/Pages/Resources 3 0 R/MediaBox[0 0 ");
    std::string box;
    PutNumber(box, pageWidth_);
    box += ' ';
    PutNumber(box, pageHeight_);
    Put(box + "]/Count " + std::to_string(pages_) + "/Kids[");
    for (int i = 0; i < pages_; ++i) {
      Put(std::to_string(kFirstPage + 2 * i + 1) + " 0 R ");
      // Kids flush as they go so a long job's buffer stays bounded.
      if (!Flush(false)) return false;
    }
    Put("]>>\nendobj\n");
    Object(kResources);
    Put("<</Font<</F1 4 0 R>>/ProcSet[/PDF/Text]>>\nendobj\n");

    // The font: the glyphs of the codes written, in the face drawn.
    std::bitset<256> codes = used_;
    // The space is always included, so the code range is never empty; with only spaces written,
    // first and last are both 32.
    codes[' '] = true;
    int first = 0, last = 255;
    while (first < 255 && !codes[static_cast<size_t>(first)]) ++first;
    while (last > first && !codes[static_cast<size_t>(last)]) --last;
    const Subset subset = MakeSubset(QRawFont::fromFont(font_), codes);
    if (subset.file.empty()) return Fail("the print face has no TrueType outlines");
    // The subset's tag: six capitals from the codes it holds.
    uint32_t h = 2166136261u;
    // Hashes which codes are present, so the same code set always gives the same six letters,
    // taken as successive base-26 digits.
    for (int c = 0; c < 256; ++c) h = (h ^ (codes[static_cast<size_t>(c)] ? c + 1u : 0u)) * 16777619u;
    std::string name;
    for (int k = 0; k < 6; ++k, h /= 26) name += static_cast<char>('A' + h % 26);
    name += '+';
    for (QChar ch : QRawFont::fromFont(font_).familyName())
      if (ch.isLetterOrNumber() && ch.unicode() < 128) name += static_cast<char>(ch.unicode());
    // A family name with no ASCII letters or digits leaves only the tag and '+', so "Mono" is
    // appended.
    if (name.size() == 7) name += "Mono";
    // Widths and metrics are in 1000-unit glyph space: unitsPerEm 2048 with advance 1229 gives
    // 600.
    const double em = 1000.0 / subset.unitsPerEm;
    Object(kFont);
    Put("<</Type/Font/Subtype/TrueType/BaseFont/" + name + "/FirstChar " + std::to_string(first) + "/LastChar " +
        std::to_string(last) + "/Widths[");
    // Codes inside the range that were never written get width 0.
    for (int c = first; c <= last; ++c)
      Put(std::to_string(codes[static_cast<size_t>(c)] ? std::lround(subset.advance[static_cast<size_t>(c)] * em) : 0) +
          (c < last ? " " : ""));
    Put("]/FontDescriptor 5 0 R/ToUnicode 6 0 R>>\nendobj\n");
    Object(kDescriptor);
    // Flags 5 marks the face fixed-pitch and symbolic, matching the subset's symbol cmap; the name
    // is cut to 100 characters so the line fits `buf`, and the ascent serves as cap height.
    std::snprintf(buf, sizeof buf,
                  "<</Type/FontDescriptor/FontName/%s/Flags 5/FontBBox[%ld %ld %ld %ld]/ItalicAngle 0/Ascent %ld"
                  "/Descent %ld/CapHeight %ld/StemV 80/FontFile2 7 0 R>>\nendobj\n",
                  name.substr(0, 100).c_str(), std::lround(subset.bbox[0] * em), std::lround(subset.bbox[1] * em),
                  std::lround(subset.bbox[2] * em), std::lround(subset.bbox[3] * em), std::lround(subset.ascent * em),
                  std::lround(subset.descent * em), std::lround(subset.ascent * em));
    Put(buf);
    std::string cmap =
        "/CIDInit/ProcSet findresource begin 12 dict begin begincmap/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)"
        "/Supplement 0>>def/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n1 begincodespacerange\n<00><FF>\n"
        "endcodespacerange\n";
    // ToUnicode maps each code byte back to its Unicode character, so text extracted from the PDF
    // reads right.
    std::vector<int> list;
    for (int c = 0; c < 256; ++c)
      if (codes[static_cast<size_t>(c)]) list.push_back(c);
    // Split into bfchar blocks of at most 100 entries.
    for (size_t i = 0; i < list.size(); i += 100) {
      const size_t n = std::min<size_t>(100, list.size() - i);
      cmap += std::to_string(n) + " beginbfchar\n";
      for (size_t k = i; k < i + n; ++k) {
        std::snprintf(buf, sizeof buf, "<%02X><%04X>\n", list[k], cp1252ToUnicode(static_cast<uint8_t>(list[k])));
        cmap += buf;
      }
      cmap += "endbfchar\n";
    }
    cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
    // Length1 is the embedded font file's uncompressed size.
    if (!Stream(kToUnicode, cmap, "") || !Stream(kFontFile, subset.file, "/Length1 " + std::to_string(subset.file.size())))
      return false;

    Object(kInfo);
    Put("<</Producer" + PdfString(creator_) + "/Creator" + PdfString(creator_) + "/Title" + PdfString(title_) +
        ">>\nendobj\n");
    Object(kCatalog);
    Put("<</Type/Catalog/Pages 2 0 R>>\nendobj\n");

    // The xref's absolute position: bytes already on the file plus those buffered.
    const uint64_t xref = written_ + out_.size();
    const size_t objects = offsets_.size();
    // Object 0 is the free-list head; every number from 1 up has been written by now: the fixed
    // objects and each page's two.
    Put("xref\n0 " + std::to_string(objects) + "\n0000000000 65535 f \n");
    for (size_t i = 1; i < objects; ++i) {
      std::snprintf(buf, sizeof buf, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
      Put(buf);
      if (!Flush(false)) return false;
    }
    Put("trailer\n<</Size " + std::to_string(objects) + "/Root 1 0 R/Info 8 0 R>>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
    return Flush(true);
  }

  // A text string: UTF-16 with its byte-order mark, escaped.
  static std::string PdfString(const QString& s) {
    // UTF-16BE after the FE FF mark; either byte of a character is escaped when it equals a
    // parenthesis or backslash.
    std::string out = "(\xFE\xFF";
    for (QChar ch : s) {
      for (char b : {static_cast<char>(ch.unicode() >> 8), static_cast<char>(ch.unicode() & 0xff)}) {
        if (b == '(' || b == ')' || b == '\\') out += '\\';
        out += b;
      }
    }
    return out + ")";
  }

  bool Stream(int object, const std::string& data, const std::string& extra) {
    std::string packed;
    if (!Deflate(data, packed)) return Fail("compression failed");
    Object(object);
    Put("<</Length " + std::to_string(packed.size()) + "/Filter/FlateDecode" + extra + ">>stream\n");
    Put(packed);
    Put("\nendstream\nendobj\n");
    return Flush(false);
  }

  // Records the object's absolute byte offset for the xref, growing the table when a page number
  // lies beyond it.
  void Object(int number) {
    if (offsets_.size() <= static_cast<size_t>(number)) offsets_.resize(static_cast<size_t>(number) + 1, 0);
    offsets_[static_cast<size_t>(number)] = written_ + out_.size();
    Put(std::to_string(number) + " 0 obj\n");
  }
  void Put(const std::string& s) { out_ += s; }

  // Writes what is buffered once there is enough of it (or all, at the end):
  // a job's file grows as its pages are laid out.
  bool Flush(bool all) {
    // Once a failure is recorded every later flush fails, so EndPage and Finish stop at the first
    // error.
    if (!error_.empty()) return false;
    if (!all && out_.size() < (64u << 10)) return true;
    size_t done = 0;
    while (done < out_.size()) {
      // write may take only part; the loop continues from where it stopped and retries on EINTR,
      // and a zero-byte write counts as failure so the loop cannot spin.
      const ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(n < 0 ? std::strerror(errno) : "nothing was written");
      done += static_cast<size_t>(n);
    }
    // written_ + out_.size() is therefore always the next byte's file offset.
    written_ += out_.size();
    out_.clear();
    return true;
  }
  bool Fail(const char* why) {
    // Keeps the first reason; later failures only set the state.
    if (error_.empty()) error_ = why;
    state_ = QPrinter::Error;
    return false;
  }

  int fd_;
  std::string error_;
  QPrinter::PrinterState state_ = QPrinter::Idle;
  QPageLayout layout_;
  bool fullPage_ = false;
  int dpi_ = 1200;
  QString title_, creator_;

  std::string out_;        // written, not yet on the file
  uint64_t written_ = 0;   // bytes on the file
  // Byte offset of each object by its number; index 0 stays unused.
  std::vector<uint64_t> offsets_;
  int pages_ = 0;

  std::string page_;  // the current page's content
  double pageWidth_ = 612, pageHeight_ = 792, originX_ = 0, originY_ = 0;
  bool inText_ = false;
  // The current line start in points within the open text object, and the last Tf size, -1 when
  // none was written in it.
  double lineX_ = 0, lineY_ = 0, size_ = -1;
  QColor color_ = Qt::black, pen_ = Qt::black;
  QBrush brush_;
  QTransform transform_;
  QFont font_;
  bool haveFont_ = false;
  std::bitset<256> used_;
};

namespace detail {
TextPdfEngineHolder::TextPdfEngineHolder(int fd) : engine(std::make_unique<TextPdfEngine>(fd)) {}
TextPdfEngineHolder::~TextPdfEngineHolder() = default;
}  // namespace detail

TextPdfPrinter::TextPdfPrinter(int fd, const QPrinter& like) : detail::TextPdfEngineHolder(fd), QPrinter(QPrinter::HighResolution) {
  // A PDF printer is always valid (it takes a page layout); its engines are
  // then replaced by ours.
  setOutputFormat(QPrinter::PdfFormat);
  // The printer's paint and print engines are both this one engine, so drawing and page settings
  // go through it.
  setEngines(engine.get(), engine.get());
  // The resolution is set on the engine directly; the copy count is not carried over, and the
  // engine always reports one.
  engine->setProperty(QPrintEngine::PPK_Resolution, like.resolution());
  setPageLayout(like.pageLayout());
  setFullPage(like.fullPage());
  setCreator(like.creator());
  setDocName(like.docName());
  setPrintRange(like.printRange());
  setPageRanges(like.pageRanges());
}

TextPdfPrinter::~TextPdfPrinter() = default;

std::string TextPdfPrinter::writeError() const { return engine->error(); }

// True only for Windows-1252 text whose every format run in `range` equals the default format and
// whose print face is fixed-pitch with glyf and loca tables, the cases a single subset font
// covers.
bool TextPdfSuits(const TextBuffer& text, PrintRange range) {
  // The compact writer's face holds the Windows-1252 characters only; UTF-8
  // text may hold any other, which Qt's writer finds a face for.
  if (text.encoding() != TextEncoding::Windows1252) return false;
  const CharFormat& base = text.defaultFormat();
  bool plain = true;
  text.forEachFormatRun(range.first, range.end, [&](int64_t, int64_t, const CharFormat& f) {
    if (!(f == base)) plain = false;
  });
  if (!plain) return false;
  QFont font = fontForFormat(base);
  UsePrintFace(font);
  if (!isFixedPitch(font)) return false;
  const QRawFont raw = QRawFont::fromFont(font);
  // MakeSubset needs glyf and loca outlines; a face without them would only fail at the job's end,
  // so it is turned away here.
  return raw.isValid() && !raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty();
}

}  // namespace tv
