// Row layout and drawing of one block (see BlockLayout.h). The fast path counts
// columns itself because reports are fixed-width text and Qt's text layout costs
// far more than a screenful of reports needs; everything else goes through
// QTextLayout so proportional fonts and mixed formats measure correctly.
#include "richedit/view/BlockLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QScreen>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "richedit/buffer/CharFormat.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/Windows1252.h"

namespace tv {

namespace {

bool isUndefinedCp1252(uint8_t byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool isBlank(uint8_t byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

bool isPlaceholderByte(uint8_t byte) {
  if (byte == '\t' || byte == '\f' || byte == '\n') return false;
  return byte < 32 || byte == 127 || isUndefinedCp1252(byte);
}

char16_t displayChar(uint8_t byte) {
  if (byte == '\f') return u'\u200B';
  if (byte == '\t') return u'\t';
  if (byte < 32) return static_cast<char16_t>(0x2400 + byte);
  if (byte == 127) return u'\u2421';
  if (isUndefinedCp1252(byte)) return u'\uFFFD';
  return cp1252ToUnicode(byte);
}

bool isFixedPitch(const QFont& font) {
  // One cache per thread: the print preview lays pages out on a worker too.
  static thread_local QHash<QString, bool> cache;
  const QString key = font.key();
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  // Measure rather than trust the font's flag: a substituted face may claim
  // either. Digits, letters and blanks must all share one advance.
  const QFontMetricsF fm(font);
  const qreal w = fm.horizontalAdvance(QLatin1Char('M'));
  bool fixed = w > 0;
  for (QChar c : QStringLiteral("il.W0 _"))
    if (std::abs(fm.horizontalAdvance(c) - w) > 0.01) fixed = false;
  cache.insert(key, fixed);
  return fixed;
}

BlockLayout::BlockLayout(std::string bytes, std::vector<FormatSpan> spans, qreal wrapWidth,
                         QPaintDevice* device, TextEncoding encoding)
    : bytes_(std::move(bytes)), spans_(std::move(spans)), device_(device) {
  if (spans_.empty()) spans_.push_back({0, size(), QFont(), QColor(), {}});
  if (encoding == TextEncoding::Utf8) scanUtf8();
  // A table row's cells stop at the file's edges, which columns of a fixed
  // pitch cannot place.
  fast_ = spans_.size() == 1 && spans_[0].cellRight.empty() && isFixedPitch(spans_[0].font);
  if (fast_)
    layoutFast(wrapWidth);
  else
    layoutText(wrapWidth);
}

BlockLayout::~BlockLayout() = default;

int BlockLayout::columnsOf(uint8_t byte, int column) const {
  if (byte == '\t') return kTabColumns - column % kTabColumns;
  if (byte == '\f') return 0;
  return 1;
}

int BlockLayout::widthAt(int32_t i, int column) const {
  if (!seq_.empty() && seq_[i] != 1) return seq_[i] == 0 || (seq_[i] & kZeroWidth) ? 0 : 1;
  return columnsOf(static_cast<uint8_t>(bytes_[i]), column);
}

void BlockLayout::scanUtf8() {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes_.data());
  const size_t n = bytes_.size();
  size_t i = 0;
  while (i < n && b[i] < 0x80) ++i;
  if (i == n) return;  // ASCII: nothing covered
  seq_.assign(n, 1);
  while (i < n) {
    if (b[i] < 0x80) {
      ++i;
      continue;
    }
    const int len = utf8SequenceAt(b + i, n - i);
    if (len == 0) {  // a byte of no sequence: one character of its own
      ++i;
      continue;
    }
    const bool zeroWidth = utf8Decode(b + i, len) == 0xFEFF;
    seq_[i] = static_cast<uint8_t>(len | (zeroWidth ? kZeroWidth : 0));
    for (int k = 1; k < len; ++k) seq_[i + static_cast<size_t>(k)] = 0;
    i += static_cast<size_t>(len);
  }
}

void BlockLayout::layoutFast(qreal wrapWidth) {
  const QFontMetricsF fm = device_ ? QFontMetricsF(spans_[0].font, device_) : QFontMetricsF(spans_[0].font);
  advance_ = fm.horizontalAdvance(QLatin1Char('M'));
  const qreal rowHeight = std::ceil(fm.height());
  const qreal ascent = fm.ascent();
  const int maxCols = wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth / advance_)) : 0;

  const auto* b = reinterpret_cast<const uint8_t*>(bytes_.data());
  const int32_t n = size();
  int32_t rowBegin = 0;
  int32_t lastBreak = -1;  // offset after the last blank of the row
  int col = 0;
  int widestCols = 0;
  bool rule = false;
  auto pushRow = [&](int32_t end, int cols) {
    rows_.push_back({rowBegin, end, height_, rowHeight, ascent, rule});
    height_ += rowHeight;
    widestCols = std::max(widestCols, cols);
  };
  for (int32_t i = 0; i < n; ++i) {
    int w = widthAt(i, col);
    // Blanks may hang past the edge; anything else that overflows starts a row
    // (never inside a character).
    if (maxCols && col + w > maxCols && i > rowBegin && !isBlank(b[i]) && !coveredAt(i)) {
      const int32_t br = lastBreak > rowBegin ? lastBreak : i;
      int cols = 0;
      for (int32_t k = rowBegin; k < br; ++k) cols += widthAt(k, cols);
      pushRow(br, std::min(cols, maxCols));
      rowBegin = br;
      lastBreak = -1;
      rule = false;
      col = 0;
      for (int32_t k = rowBegin; k < i; ++k) {
        col += widthAt(k, col);
        if (b[k] == '\f') rule = true;
      }
      w = widthAt(i, col);
    }
    if (b[i] == '\f') rule = true;
    col += w;
    if (isBlank(b[i])) lastBreak = i + 1;
  }
  pushRow(n, maxCols ? std::min(col, maxCols) : col);
  width_ = widestCols * advance_;
}

void BlockLayout::layoutText(qreal wrapWidth) {
  QString text(size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (int32_t i = 0; i < size(); ++i) out[i] = QChar(displayChar(static_cast<uint8_t>(bytes_[i])));
  // A UTF-8 character keeps one unit per byte, so offsets stay byte offsets:
  // its first byte (two for a surrogate pair) shows it, and the rest are
  // grapheme joiners, which the layout never breaks or stops a cursor before.
  for (int32_t i = 0; i < size() && !seq_.empty(); ++i) {
    const int len = seq_[i] & ~kZeroWidth;
    if (len < 2) continue;
    const char32_t c = utf8Decode(reinterpret_cast<const uint8_t*>(bytes_.data()) + i, len);
    int k = 0;
    if (c >= 0x10000) {
      out[i + k++] = QChar(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out[i + k++] = QChar(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out[i + k++] = QChar(static_cast<char16_t>(c));
    }
    for (; k < len; ++k) out[i + k] = QChar(u'\u034F');
  }

  layout_ = std::make_unique<QTextLayout>(text, spans_[0].font, device_);
  QList<QTextLayout::FormatRange> formats;
  for (const FormatSpan& s : spans_) {
    if (s.end <= s.begin) continue;
    QTextCharFormat f;
    f.setFont(s.font, QTextCharFormat::FontPropertiesAll);
    if (s.color.isValid()) f.setForeground(s.color);
    formats.append({s.begin, s.end - s.begin, f});
  }
  layout_->setFormats(formats);
  QTextOption option;
  option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  const QFontMetricsF fm = device_ ? QFontMetricsF(spans_[0].font, device_) : QFontMetricsF(spans_[0].font);
  option.setTabStopDistance(kTabColumns * fm.horizontalAdvance(QLatin1Char(' ')));
  if (const std::vector<int32_t>& edges = spans_[0].cellRight; edges.size() > 1) {
    // Each cell starts at the right edge of the one before it. A cell's text
    // wider than its cell pushes the rest of the row on to the next edge it
    // has not passed (past the last edge, to the default stops). A plain
    // layout's tab stops are given at the screen's resolution whatever the
    // device: Qt scales them by the font's resolution over the screen's, so
    // stops given in a printer's pixels land far right and every cell wraps.
    qreal dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchX();
    QList<QTextOption::Tab> tabs;
    for (size_t k = 0; k + 1 < edges.size(); ++k)
      tabs.append(QTextOption::Tab(edges[k] * dpi / 1440.0, QTextOption::LeftTab));
    option.setTabs(tabs);
  }
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);

  layout_->beginLayout();
  for (;;) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e9);
    line.setPosition(QPointF(0, height_));
    LayoutRow row;
    row.begin = line.textStart();
    row.end = line.textStart() + line.textLength();
    row.y = height_;
    row.height = std::ceil(line.height());
    row.ascent = line.ascent();
    height_ += row.height;
    width_ = std::max(width_, line.naturalTextWidth());
    rows_.push_back(row);
  }
  layout_->endLayout();
  if (rows_.empty()) {  // an empty text still shows one row
    rows_.push_back({0, 0, 0, std::ceil(fm.height()), fm.ascent(), false});
    height_ = rows_[0].height;
  }
  rows_.back().end = size();
  for (LayoutRow& row : rows_)
    for (int32_t i = row.begin; i < row.end; ++i)
      if (bytes_[i] == '\f') row.pageRule = true;
}

int BlockLayout::rowOf(int32_t offset) const {
  auto it = std::upper_bound(rows_.begin(), rows_.end(), offset,
                             [](int32_t off, const LayoutRow& r) { return off < r.end; });
  if (it == rows_.end()) return static_cast<int>(rows_.size()) - 1;
  return static_cast<int>(it - rows_.begin());
}

qreal BlockLayout::xOf(int32_t offset, int row) const {
  if (row < 0) row = rowOf(offset);
  const LayoutRow& r = rows_[row];
  offset = std::clamp(offset, r.begin, r.end);
  if (!fast_) return layout_->lineAt(row).cursorToX(offset);
  int col = 0;
  for (int32_t i = r.begin; i < offset; ++i) col += widthAt(i, col);
  return col * advance_;
}

int32_t BlockLayout::offsetAt(int row, qreal x) const {
  row = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
  const LayoutRow& r = rows_[row];
  const bool last = row + 1 == static_cast<int>(rows_.size());
  // A wrapped row's end offset is shown at the next row's start: stop before it.
  const int32_t maxOffset = last || r.end == r.begin ? r.end : r.end - 1;
  if (!fast_) return std::min<int32_t>(layout_->lineAt(row).xToCursor(x), maxOffset);
  int col = 0;
  for (int32_t i = r.begin; i < r.end; ++i) {
    if (coveredAt(i)) continue;
    const int w = widthAt(i, col);
    if (x < (col + w / 2.0) * advance_) return std::min(i, maxOffset);
    col += w;
  }
  return maxOffset;
}

// One row of the fixed-pitch path as it is drawn.
struct BlockLayout::FastRow {
  QString line;                                       // the visible columns, one character each
  std::vector<std::pair<int, uint8_t>> placeholders;  // column and byte of each placeholder
  int startCol = -1;                                  // column where `line` starts
  int selCol0 = -1, selCol1 = -1;                     // selected columns [selCol0, selCol1); -1: none
};

namespace {

// The selected stretch of a row: the highlight, and the row's text drawn again
// over it in the highlighted-text colour.
void drawSelectedText(QPainter& painter, const QRectF& sel, QPointF origin, const QString& line,
                      const BlockPaintOptions& o) {
  painter.fillRect(sel, o.highlight);
  painter.save();
  painter.setClipRect(sel, Qt::IntersectClip);
  painter.setPen(o.highlightedText);
  painter.drawText(origin, line);
  painter.restore();
}

// A chip with the byte's caret letter cut out (^A as "A", DEL as "?"): never read as text.
void drawPlaceholders(QPainter& painter, qreal left, qreal y, qreal height, qreal advance,
                      const std::vector<std::pair<int, uint8_t>>& placeholders, const BlockPaintOptions& o) {
  for (auto [pc, b] : placeholders) {
    const QRectF cell(left + pc * advance + 0.5, y + 1, advance - 1, height - 2);
    painter.fillRect(cell, o.placeholder);
    const QChar letter = b < 32 ? QChar(char16_t('@' + b)) : b == 127 ? QChar(u'?') : QChar(u'\u00BF');
    painter.setPen(o.placeholderText);
    painter.drawText(cell, Qt::AlignCenter, QString(letter));
  }
}

}  // namespace

void BlockLayout::draw(QPainter& painter, qreal left, qreal top, int firstRow, int lastRow,
                       const BlockPaintOptions& o) const {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, static_cast<int>(rows_.size()) - 1);
  if (firstRow > lastRow) return;
  if (fast_)
    drawFastRows(painter, left, top, firstRow, lastRow, o);
  else
    drawTextLayout(painter, left, top, firstRow, lastRow, o);
}

void BlockLayout::drawTextLayout(QPainter& painter, qreal left, qreal top, int firstRow, int lastRow,
                                 const BlockPaintOptions& o) const {
  QList<QTextLayout::FormatRange> selections;
  if (o.selEnd > o.selBegin) {
    QTextCharFormat f;
    f.setBackground(o.highlight);
    f.setForeground(o.highlightedText);
    selections.append({o.selBegin, std::min(o.selEnd, size()) - o.selBegin, f});
  }
  const QRectF clip(left - 1, top + rows_[firstRow].y, 1e9,
                    rows_[lastRow].y + rows_[lastRow].height - rows_[firstRow].y);
  painter.setPen(o.text);
  layout_->draw(&painter, QPointF(left, top), selections, clip);
  // A selection that runs on past the block's end shows its line break.
  if (o.selEnd > size() && lastRow + 1 == static_cast<int>(rows_.size())) {
    const LayoutRow& r = rows_[lastRow];
    const qreal x = left + layout_->lineAt(lastRow).naturalTextWidth();
    painter.fillRect(QRectF(x, top + r.y, r.height / 3, r.height), o.highlight);
  }
}

namespace {
void appendCodePoint(QString& s, char32_t c) {
  const char32_t one[1] = {c};
  s.append(QString::fromUcs4(one, 1));
}
}  // namespace

void BlockLayout::buildFastRow(int ri, int colMin, int colMax, const BlockPaintOptions& o, FastRow& row) const {
  const LayoutRow& r = rows_[ri];
  row.line.clear();
  row.placeholders.clear();
  row.startCol = row.selCol0 = row.selCol1 = -1;
  int col = 0;
  for (int32_t i = r.begin; i < r.end; ++i) {
    if (i == o.selBegin) row.selCol0 = col;
    if (i == o.selEnd) row.selCol1 = col;
    const auto b = static_cast<uint8_t>(bytes_[i]);
    const int w = widthAt(i, col);
    if (col + w <= colMin) {
      col += w;
      continue;
    }
    if (col >= colMax) break;
    if (row.startCol < 0) row.startCol = col;
    if (!seq_.empty() && seq_[i] != 1) {  // a UTF-8 character, drawn at its first byte
      if (w > 0) appendCodePoint(row.line, utf8Decode(reinterpret_cast<const uint8_t*>(bytes_.data()) + i, seq_[i]));
    } else if (b == '\t') {
      row.line.append(QString(w, QLatin1Char(' ')));
    } else if (b == '\f') {
    } else if (isPlaceholderByte(b)) {
      row.placeholders.emplace_back(col, b);
      row.line.append(QLatin1Char(' '));
    } else {
      row.line.append(QChar(cp1252ToUnicode(b)));
    }
    col += w;
  }
  if (row.selCol0 >= 0 && row.selCol1 < 0 && col >= colMax) row.selCol1 = col;  // runs on past the clip
  if (o.selBegin <= r.begin && o.selEnd > r.begin) row.selCol0 = 0;
  if (row.selCol0 < 0 && o.selBegin == r.end && o.selEnd > size() && ri + 1 == static_cast<int>(rows_.size()))
    row.selCol0 = col;  // only the line break is selected
  if (row.selCol0 >= 0 && row.selCol1 < 0) row.selCol1 = o.selEnd >= r.end ? col : row.selCol1;
}

void BlockLayout::drawFastRows(QPainter& painter, qreal left, qreal top, int firstRow, int lastRow,
                               const BlockPaintOptions& o) const {
  painter.setFont(spans_[0].font);
  const QColor textColor = spans_[0].color.isValid() ? spans_[0].color : o.text;
  // Only the columns inside the clip are built and drawn: an unwrapped row can be
  // a whole block wide (a report with no line ends at all).
  const int colMin = std::max(0, static_cast<int>(std::floor((o.clipLeft - left) / advance_)) - 1);
  const int colMax = static_cast<int>(std::min<qreal>(1e9, std::ceil((o.clipRight - left) / advance_) + 1));
  FastRow row;  // one for all rows: its buffers are reused
  for (int ri = firstRow; ri <= lastRow; ++ri) {
    buildFastRow(ri, colMin, colMax, o, row);
    const LayoutRow& r = rows_[ri];
    const qreal y = top + r.y;
    const QPointF origin(left + std::max(row.startCol, 0) * advance_, y + r.ascent);
    painter.setPen(textColor);
    painter.drawText(origin, row.line);
    if (row.selCol0 >= 0 && row.selCol1 >= row.selCol0) {
      const qreal x0 = left + row.selCol0 * advance_;
      qreal x1 = left + row.selCol1 * advance_;
      // A selection that runs on past the row's last character shows the break too.
      if (o.selEnd > size() && ri + 1 == static_cast<int>(rows_.size())) x1 += advance_ / 2;
      if (x1 > x0) drawSelectedText(painter, QRectF(x0, y, x1 - x0, r.height), origin, row.line, o);
    }
    drawPlaceholders(painter, left, y, r.height, advance_, row.placeholders, o);
  }
}

QFont fontForFormat(const CharFormat& f) {
  static thread_local QHash<QByteArray, QFont> cache;
  QByteArray key(f.faceName, static_cast<qsizetype>(f.face().size()));
  key += '/' + QByteArray::number(f.height) + '/' + QByteArray::number(f.effects & 15) + '/' +
         QByteArray::number(f.pitchAndFamily);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;

  const QString face = QString::fromLatin1(f.face().data(), static_cast<qsizetype>(f.face().size()));
  QFont font(face);
  static const char* const kTypewriterFaces[] = {"Courier New", "Courier", "Terminal", "Lucida Console",
                                                 "Consolas", "Fixedsys", "Lucida Sans Typewriter"};
  bool fixed = (f.pitchAndFamily & 0x03) == 1 || (f.pitchAndFamily & 0xF0) == 0x30;
  for (const char* t : kTypewriterFaces)
    if (face.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) fixed = true;
  if (fixed) {
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  }
  font.setPointSizeF(f.height > 0 ? f.height / 20.0 : 10.0);
  font.setBold(f.effects & CFE_BOLD);
  font.setItalic(f.effects & CFE_ITALIC);
  font.setUnderline(f.effects & CFE_UNDERLINE);
  font.setStrikeOut(f.effects & CFE_STRIKEOUT);
  if (cache.size() > 256) cache.clear();
  cache.insert(key, font);
  return font;
}

QColor colorForFormat(const CharFormat& f) {
  if (f.effects & CFE_AUTOCOLOR) return {};
  return QColor(int(f.color & 0xFF), int((f.color >> 8) & 0xFF), int((f.color >> 16) & 0xFF));
}

int64_t findByte(const TextBuffer& buf, char c, int64_t from, int64_t to) {
  while (from < to) {
    const std::string_view piece = buf.contiguousAt(from);
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(piece.size()), to - from));
    if (n == 0) return -1;
    if (const void* hit = std::memchr(piece.data(), c, n))
      return from + (static_cast<const char*>(hit) - piece.data());
    from += static_cast<int64_t>(n);
  }
  return -1;
}

std::vector<FormatSpan> formatSpans(const TextBuffer& buffer, int64_t from, int64_t to) {
  std::vector<FormatSpan> spans;
  if (to <= from) {
    const CharFormat f = buffer.charFormat(from, from);
    spans.push_back({0, 0, fontForFormat(f), colorForFormat(f), {}});
    return spans;
  }
  buffer.forEachFormatRun(from, to, [&](int64_t a, int64_t b, const CharFormat& f) {
    if (spans.empty() && f.cells > 0) {
      // The line's first character says whether the line is a table row.
      QFont font = fontForFormat(f);
      QColor color = colorForFormat(f);
      spans.push_back({static_cast<int32_t>(a - from), static_cast<int32_t>(b - from), std::move(font),
                       std::move(color), std::vector<int32_t>(f.cellRight, f.cellRight + f.cellCount())});
      return;
    }
    const auto begin = static_cast<int32_t>(a - from);
    const auto end = static_cast<int32_t>(b - from);
    QFont font = fontForFormat(f);
    QColor color = colorForFormat(f);
    if (!spans.empty() && spans.back().end == begin && spans.back().font == font && spans.back().color == color) {
      spans.back().end = end;
      return;
    }
    spans.push_back({begin, end, std::move(font), std::move(color), {}});
  });
  if (spans.empty()) {
    const CharFormat f = buffer.charFormat(from, from);
    spans.push_back({0, static_cast<int32_t>(to - from), fontForFormat(f), colorForFormat(f), {}});
  }
  return spans;
}

}  // namespace tv
