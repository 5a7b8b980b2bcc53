// BlockLayout: the rows of one block of text as the view and the printer lay
// them out. A block is a logical line without its LF (and without a CR just
// before the LF), or a slice of at most kMaxBlockBytes of a longer line, so the
// cost of laying out any block stays bounded however long a line is.
//
// Two ways to lay out: a fast path for a block in one fixed-pitch font (columns
// counted byte by byte, rows drawn as one string each), and Qt's text layout for
// proportional fonts and mixed formats. In Windows-1252 one byte is one
// character. In UTF-8 the bytes of a multibyte character take one column
// together, drawn at its first byte; the others are covered (no column, no
// caret stop). A block of ASCII bytes takes the byte-by-byte path either way.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "richedit/buffer/TextEncoding.h"

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace tv {

class TextBuffer;
struct CharFormat;

inline constexpr int64_t kMaxBlockBytes = 64 * 1024;
inline constexpr int kTabColumns = 8;

// A stretch of a block in one format, in block offsets [begin, end).
struct FormatSpan {
  int32_t begin = 0;
  int32_t end = 0;
  QFont font;
  QColor color;  // invalid: the palette's text colour
  // The first span of a table row's line: its cells' right edges (twips from
  // the row's left), where the tabs between cells stop. Empty elsewhere.
  std::vector<int32_t> cellRight;
};

struct LayoutRow {
  int32_t begin = 0;  // block offsets: the row shows [begin, end)
  int32_t end = 0;
  qreal y = 0;        // top of the row, relative to the block's top
  qreal height = 0;
  qreal ascent = 0;
  bool pageRule = false;  // a form feed lies in this row: a page begins here
};

struct BlockPaintOptions {
  int32_t selBegin = -1;  // selected block offsets [selBegin, selEnd)
  int32_t selEnd = -1;
  QColor text, highlight, highlightedText, placeholder, placeholderText;
  qreal clipLeft = -1e9, clipRight = 1e9;  // x range worth drawing (painter coordinates)
};

class BlockLayout {
 public:
  // Lays out `bytes` (no LF) in `spans` (covering the bytes; at least one span even
  // for an empty block, which sets the row height), wrapping at `wrapWidth` device
  // pixels (<= 0: no wrapping), measured on `device` (null: the screen).
  BlockLayout(std::string bytes, std::vector<FormatSpan> spans, qreal wrapWidth,
              QPaintDevice* device, TextEncoding encoding = TextEncoding::Windows1252);
  ~BlockLayout();
  BlockLayout(const BlockLayout&) = delete;
  BlockLayout& operator=(const BlockLayout&) = delete;

  const std::vector<LayoutRow>& rows() const { return rows_; }
  qreal height() const { return height_; }
  qreal width() const { return width_; }  // the widest row
  int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
  bool fastPath() const { return fast_; }
  const std::string& bytes() const { return bytes_; }

  // The row that shows block offset `offset` (a wrapped row's end belongs to the next row).
  int rowOf(int32_t offset) const;
  // x of the caret before `offset`, within its row (or within `row` when given).
  qreal xOf(int32_t offset, int row = -1) const;
  // The block offset nearest to x in `row`.
  int32_t offsetAt(int row, qreal x) const;

  // Draws the rows [firstRow, lastRow] with the block's top at `top` and rows
  // starting at x = `left`. Page rules are drawn by the caller.
  void draw(QPainter& painter, qreal left, qreal top, int firstRow, int lastRow,
            const BlockPaintOptions& options) const;
  // The width of one cell when the block is laid out as fixed-pitch cells; 0 otherwise.
  qreal cellWidth() const { return fast_ ? advance_ : 0; }

 private:
  void layoutFast(qreal wrapWidth);
  void layoutText(qreal wrapWidth);
  int columnsOf(uint8_t byte, int column) const;  // cells a byte takes at `column`
  int widthAt(int32_t offset, int column) const;  // the same for the byte at offset, in its encoding
  bool coveredAt(int32_t offset) const { return !seq_.empty() && seq_[offset] == 0; }
  void scanUtf8();
  // Drawing, by path: Qt's text layout, or rows of fixed-pitch cells.
  struct FastRow;
  void drawTextLayout(QPainter& painter, qreal left, qreal top, int firstRow, int lastRow,
                      const BlockPaintOptions& options) const;
  void drawFastRows(QPainter& painter, qreal left, qreal top, int firstRow, int lastRow,
                    const BlockPaintOptions& options) const;
  void buildFastRow(int row, int colMin, int colMax, const BlockPaintOptions& options, FastRow& out) const;

  std::string bytes_;
  std::vector<FormatSpan> spans_;
  QPaintDevice* device_;
  std::vector<LayoutRow> rows_;
  qreal height_ = 0;
  qreal width_ = 0;
  bool fast_ = false;
  qreal advance_ = 0;  // fast path: width of one cell
  std::unique_ptr<QTextLayout> layout_;
  // UTF-8 with multibyte characters only (else empty): per byte, the length of
  // the character it begins (1 to 4; kZeroWidth set for a byte-order mark), 0
  // for a byte covered by the character before it.
  std::vector<uint8_t> seq_;
  static constexpr uint8_t kZeroWidth = 0x80;
};

// The character shown for a byte in the text layout: Windows-1252, control bytes
// as their control pictures, a form feed as nothing.
char16_t displayChar(uint8_t byte);
// True for bytes the view shows as a placeholder (control bytes other than tab,
// form feed and line ends, and the undefined bytes of the table).
bool isPlaceholderByte(uint8_t byte);
// Whether a font is fixed-pitch (answer cached per font).
bool isFixedPitch(const QFont& font);

// The Qt font of a character format: its face (a typewriter face, or a fixed
// pitch or modern family, falls back to a monospaced font), height in twips as
// points, bold, italic, underline and strike-out.
QFont fontForFormat(const CharFormat& format);
// The colour of a format; invalid for the automatic colour.
QColor colorForFormat(const CharFormat& format);
// The first `c` in [from, to) of the text, or -1 (memchr over the stored pieces).
int64_t findByte(const TextBuffer& buffer, char c, int64_t from, int64_t to);
// The format runs of [from, to) as spans relative to `from`, neighbours with the
// same look merged; one span (the format there) when the range is empty.
std::vector<FormatSpan> formatSpans(const TextBuffer& buffer, int64_t from, int64_t to);

}  // namespace tv
