// The byte reader every contents pass and the title reader use.
//
// It delivers a report's bytes with the line-end rule of report files read as
// text: a CR directly followed (in the file) by an LF is not delivered, every
// other byte is. Positions are 64-bit file offsets of the next byte to read,
// dropped CRs counted. A line read delivers the characters up to and including
// the next LF, at most `maxChars` of them; a longer line comes in pieces.
//
// The file is read with pread in large blocks into one reused buffer; lines
// are found with memchr and handed out as views into that buffer, valid until
// the next call on the reader. Nothing is allocated per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tv {

class ReportFeed;
struct FileError;

// One delivered line (or piece of a line). `text` points at the delivered
// characters before the line end; when `lf` is true an LF follows them (the
// LF is not part of `text`, a dropped CR is not delivered at all). The read
// length r of the line is `Length()`: its characters, LF included.
struct ReportLine {
  const char* text = nullptr;  // valid until the next call on the reader
  int32_t size = 0;            // characters before the LF
  bool lf = false;             // the piece ends with a delivered LF
  bool hitEnd = false;         // the read stopped because the file ended

  int32_t Length() const { return size + (lf ? 1 : 0); }
  bool IsPageStart() const { return size > 0 && text[0] == '\f'; }
  // Delivered character i (0 <= i < Length()), the LF included.
  char At(int32_t i) const { return i < size ? text[i] : '\n'; }
};

class ReportReader {
 public:
  static constexpr int32_t kLineChars = 259;  // line buffers of 260 bytes

  ReportReader();
  ~ReportReader();
  ReportReader(const ReportReader&) = delete;
  ReportReader& operator=(const ReportReader&) = delete;

  // Opens a regular file read-only; false (and closed) when it cannot be
  // opened or is not a regular file (directories and the like), with the
  // reason in `error` when given.
  bool Open(const char* path, FileError* error = nullptr);
  // Reads the file through a feed shared with the view's loader instead of
  // opening it again. With `releaseBehind` the reader tells the feed, as it
  // moves on, that the bytes well behind it are not needed again.
  bool Open(std::shared_ptr<ReportFeed> feed, bool releaseBehind);
  void Close();
  bool IsOpen() const { return fd_ >= 0 || feed_ != nullptr; }

  // Reads the next line of at most `maxChars` delivered characters (1..259).
  // Returns false at the end of the file (nothing delivered; `line` emptied).
  bool ReadLine(ReportLine& line, int32_t maxChars = kLineChars);
  // Reads on to the next line (or piece) that starts a page and delivers it:
  // the same line, position and end of file as calling ReadLine until
  // `line.IsPageStart()`, but the lines between are skipped by looking for
  // form feeds only (a pass that waits for a page heading reads the body of
  // a report at memory speed).
  bool ReadPageStart(ReportLine& line, int32_t maxChars = kLineChars);

  // The file offset of the next byte to read.
  int64_t Tell() const { return pos_; }
  // Moves to `offset`; a negative offset fails and leaves the position as it
  // was. Offsets past the end are allowed: reads there find the end of file.
  bool Seek(int64_t offset);

  // Copies the file's bytes [start, start + count) to `out` with the line-end
  // rule (a CR whose next byte in the file is an LF is dropped, also when that
  // LF lies past the range). Returns the number of bytes stored (at most
  // `count`). Does not move the reading position.
  int64_t CopyText(int64_t start, int64_t count, char* out);

  // The offset of the first byte of the line that holds `offset`: just after
  // the last LF before it, or 0. Only bytes at `floor` or later are looked
  // at; -1 when none of them is an LF. Does not move the reading position.
  int64_t LineStartOf(int64_t offset, int64_t floor = 0);

  // Copies the file's bytes at `offset` as stored (no line-end rule); the count copied.
  std::size_t ReadRaw(char* out, std::size_t count, int64_t offset) { return ReadBytes(out, count, offset); }

  // The file's size when opened (bytes), 0 when closed.
  int64_t FileSize() const { return size_; }

 private:
  bool Start();
  bool Fill(int64_t offset);
  std::size_t ReadBytes(char* out, std::size_t count, int64_t offset);

  int fd_ = -1;
  std::shared_ptr<ReportFeed> feed_;
  bool releaseBehind_ = false;
  int64_t size_ = 0;
  int64_t pos_ = 0;          // logical reading position
  std::unique_ptr<char[]> buf_;
  std::size_t capacity_ = 0;
  int64_t bufStart_ = 0;     // file offset of buf_[0]
  std::size_t bufLen_ = 0;   // valid bytes in buf_
  bool bufAtEnd_ = false;    // buf_ reaches the end of the file
};

}  // namespace tv
