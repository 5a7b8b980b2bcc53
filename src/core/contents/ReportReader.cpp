// Block reader with the report line-end rule. One buffer per reader, refilled
// with pread; a line never straddles the buffer's end because the buffer is
// refilled whenever fewer than a line's worth of bytes (plus one byte to see
// whether a CR is followed by an LF) remain.
#include "core/ReportReader.h"

#include "core/ReportFeed.h"
#include "core/ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tv {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
constexpr std::size_t kMinBlockSize = 16 * 1024;
// Bytes kept before the reading position on a refill, so that the short
// backward moves of the passes stay inside the buffer.
constexpr int64_t kKeepBehind = 4096;
// A line read needs at most kLineChars + 1 bytes (the extra byte tells whether
// a CR at the window's end is followed by an LF).
constexpr std::size_t kWindow = ReportReader::kLineChars + 1;

// Reads up to `count` bytes at `offset`, retrying short reads; returns the
// number read (a read error counts as the end of the file).
std::size_t ReadAt(int fd, char* out, std::size_t count, int64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

ReportReader::ReportReader() = default;

ReportReader::~ReportReader() { Close(); }

bool ReportReader::Open(const char* path, FileError* error) {
  Close();
  struct stat st {};
  const int fd = OpenReportFile(path, error, &st);
  if (fd < 0) return false;
  fd_ = fd;
  size_ = static_cast<int64_t>(st.st_size);
  return Start();
}

bool ReportReader::Open(std::shared_ptr<ReportFeed> feed, bool releaseBehind) {
  Close();
  if (!feed) return false;
  feed_ = std::move(feed);
  releaseBehind_ = releaseBehind;
  size_ = feed_->Size();
  return Start();
}

bool ReportReader::Start() {
  pos_ = 0;
  // Small reports get a buffer of their own size: most readers of a parse
  // (title, table of contents) read a few kilobytes.
  const std::size_t want = static_cast<std::size_t>(
      std::clamp<int64_t>(size_ + 1, static_cast<int64_t>(kMinBlockSize), static_cast<int64_t>(kBlockSize)));
  if (!buf_ || capacity_ < want) {
    buf_ = std::make_unique_for_overwrite<char[]>(want);
    capacity_ = want;
  }
  bufStart_ = 0;
  bufLen_ = 0;
  bufAtEnd_ = false;
  return true;
}

void ReportReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  feed_.reset();
  releaseBehind_ = false;
  size_ = 0;
  pos_ = 0;
  bufStart_ = 0;
  bufLen_ = 0;
  bufAtEnd_ = false;
}

bool ReportReader::Seek(int64_t offset) {
  if (offset < 0 || !IsOpen()) return false;
  pos_ = offset;
  return true;
}

std::size_t ReportReader::ReadBytes(char* out, std::size_t count, int64_t offset) {
  return feed_ ? feed_->ReadAt(out, count, offset) : ReadAt(fd_, out, count, offset);
}

bool ReportReader::Fill(int64_t offset) {
  const int64_t from = std::max<int64_t>(0, offset - kKeepBehind);
  bufStart_ = from;
  if (feed_ && releaseBehind_) feed_->Release(from);
  bufLen_ = ReadBytes(buf_.get(), capacity_, from);
  bufAtEnd_ = bufLen_ < capacity_;
  return bufLen_ > static_cast<std::size_t>(offset - from);
}

bool ReportReader::ReadLine(ReportLine& line, int32_t maxChars) {
  line = ReportLine{};
  if (!IsOpen()) {
    line.hitEnd = true;
    return false;
  }
  maxChars = std::clamp<int32_t>(maxChars, 1, kLineChars);
  int64_t rel = pos_ - bufStart_;
  if (rel < 0 || rel > static_cast<int64_t>(bufLen_) ||
      (static_cast<int64_t>(bufLen_) - rel < static_cast<int64_t>(kWindow) && !bufAtEnd_)) {
    Fill(pos_);
    rel = pos_ - bufStart_;
  }
  const int64_t avail = static_cast<int64_t>(bufLen_) - rel;
  if (avail <= 0) {
    line.hitEnd = true;
    return false;
  }
  const char* p = buf_.get() + rel;
  const std::size_t window = static_cast<std::size_t>(std::min<int64_t>(avail, maxChars + 1));
  if (const void* hit = std::memchr(p, '\n', window)) {
    const int32_t k = static_cast<int32_t>(static_cast<const char*>(hit) - p);
    const bool cr = k > 0 && p[k - 1] == '\r';
    if (k + 1 - (cr ? 1 : 0) <= maxChars) {
      line.text = p;
      line.size = k - (cr ? 1 : 0);
      line.lf = true;
      pos_ += k + 1;
      return true;
    }
  }
  // No line end within reach: a piece of at most maxChars characters. A CR
  // at its end is not followed by an LF (that case was a line end above).
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(avail, maxChars));
  line.text = p;
  line.size = n;
  line.lf = false;
  line.hitEnd = n < maxChars;
  pos_ += n;
  return true;
}

bool ReportReader::ReadPageStart(ReportLine& line, int32_t maxChars) {
  line = ReportLine{};
  if (!IsOpen()) {
    line.hitEnd = true;
    return false;
  }
  maxChars = std::clamp<int32_t>(maxChars, 1, kLineChars);
  const auto m = static_cast<std::ptrdiff_t>(maxChars);
  for (;;) {
    int64_t rel = pos_ - bufStart_;
    // Refilled a little earlier than ReadLine would, so that every round
    // below moves on by at least one whole piece.
    if (rel < 0 || rel > static_cast<int64_t>(bufLen_) ||
        (static_cast<int64_t>(bufLen_) - rel < static_cast<int64_t>(2 * kWindow) && !bufAtEnd_)) {
      Fill(pos_);
      rel = pos_ - bufStart_;
    }
    if (static_cast<int64_t>(bufLen_) - rel <= 0) {
      line.hitEnd = true;
      return false;
    }
    const char* const p = buf_.get() + rel;
    const char* const end = buf_.get() + bufLen_;
    // Form feeds are looked at up to where a whole line still fits.
    const char* const limit = bufAtEnd_ ? end : end - kWindow;
    // Pieces start after every LF and, within a line longer than maxChars,
    // every maxChars characters from the line's start (or from the reading
    // position, where the reader starts its pieces).
    const char* start = p;
    for (const char* at = p; at < limit;) {
      const auto* ff = static_cast<const char*>(std::memchr(at, '\f', static_cast<std::size_t>(limit - at)));
      if (ff == nullptr) break;
      if (const void* lf = ::memrchr(start, '\n', static_cast<std::size_t>(ff - start)))
        start = static_cast<const char*>(lf) + 1;
      if ((ff - start) % m == 0) {
        pos_ = bufStart_ + (ff - buf_.get());
        return ReadLine(line, maxChars);
      }
      at = ff + 1;
    }
    if (bufAtEnd_) {
      pos_ = bufStart_ + static_cast<int64_t>(bufLen_);
      line.hitEnd = true;
      return false;
    }
    // On to the last piece start before `limit`.
    if (const void* lf = ::memrchr(start, '\n', static_cast<std::size_t>(limit - start)))
      start = static_cast<const char*>(lf) + 1;
    start += (limit - start) / m * m;
    pos_ = bufStart_ + (start - buf_.get());
  }
}

int64_t ReportReader::LineStartOf(int64_t offset, int64_t floor) {
  if (!IsOpen() || !buf_) return 0;
  offset = std::clamp<int64_t>(offset, 0, size_);
  floor = std::clamp<int64_t>(floor, 0, offset);
  bufStart_ = 0;
  bufLen_ = 0;
  bufAtEnd_ = false;
  while (offset > floor) {
    const int64_t from = std::max<int64_t>(floor, offset - static_cast<int64_t>(capacity_));
    const std::size_t got = ReadBytes(buf_.get(), static_cast<std::size_t>(offset - from), from);
    if (const void* lf = ::memrchr(buf_.get(), '\n', got))
      return from + (static_cast<const char*>(lf) - buf_.get()) + 1;
    offset = from;
  }
  return floor == 0 ? 0 : -1;
}

int64_t ReportReader::CopyText(int64_t start, int64_t count, char* out) {
  if (!IsOpen() || start < 0 || count <= 0 || !buf_) return 0;
  // The reader's own buffer carries the bytes through the cache on their way
  // to `out`, so that the text is written once; the reading window is lost.
  bufStart_ = 0;
  bufLen_ = 0;
  bufAtEnd_ = false;
  char* w = out;
  int64_t at = start;
  const int64_t stop = start + count;
  while (at < stop) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(stop - at, static_cast<int64_t>(capacity_)));
    const std::size_t got = ReadBytes(buf_.get(), want, at);
    if (got == 0) break;
    const char* r = buf_.get();
    const char* const end = r + got;
    // Each CR whose next byte in the file is an LF is dropped; the byte after
    // the chunk is looked up in the file.
    while (r < end) {
      const char* cr = static_cast<const char*>(std::memchr(r, '\r', static_cast<std::size_t>(end - r)));
      const char* runEnd = cr ? cr : end;
      std::memcpy(w, r, static_cast<std::size_t>(runEnd - r));
      w += runEnd - r;
      if (cr == nullptr) break;
      bool dropped;
      if (cr + 1 < end) {
        dropped = cr[1] == '\n';
      } else {
        char next = 0;
        dropped = ReadBytes(&next, 1, at + static_cast<int64_t>(got)) == 1 && next == '\n';
      }
      if (!dropped) *w++ = '\r';
      r = cr + 1;
    }
    at += static_cast<int64_t>(got);
    if (got < want) break;
  }
  return w - out;
}

}  // namespace tv
