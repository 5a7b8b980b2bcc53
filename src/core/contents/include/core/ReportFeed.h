// One read of a report file shared by the text engine and the contents
// parser. The engine's index pass reads the file block by block; every block
// it reads is handed to Take() and kept, as read, for the parser, which takes
// its bytes with ReadAt() instead of reading the file a second time. The
// parser waits where the index pass has not arrived yet; bytes it no longer
// needs are let go (the first megabytes, which the table-of-contents reader
// comes back to, stay). When the pass runs far ahead it waits for the
// parser, so that memory stays bounded.
//
// Without a stream (split mode reads the file for the parser alone) ReadAt()
// reads the file directly.
//
// The feed also remembers what the file was when opened (device, inode, size,
// modification time), so that a report changed while it was read is told
// apart from a complete one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace tv {

struct FileError;

class ReportFeed {
 public:
  // Bytes at the file's start kept for the parser's second reader until it ends.
  static constexpr int64_t kKeptFront = int64_t(8) << 20;
  // Bytes kept ahead of the parser before the loader waits for it.
  static constexpr int64_t kMaxAhead = int64_t(128) << 20;
  // Tests: smaller limits for the feeds opened from now on (0, 0: the above).
  static void LimitsForTest(int64_t keptFront, int64_t maxAhead);

  // Opens a regular file without ever blocking (a FIFO or device fails); null
  // when it cannot be opened or is no regular file, with the reason in
  // `error` when given.
  static std::shared_ptr<ReportFeed> Open(const char* path, FileError* error = nullptr);
  // Takes over `fd`, a regular file opened as `path` whose status was `st`
  // (the report document's one open).
  static std::shared_ptr<ReportFeed> Adopt(int fd, const struct stat& st, const std::string& path);
  ~ReportFeed();
  ReportFeed(const ReportFeed&) = delete;
  ReportFeed& operator=(const ReportFeed&) = delete;

  // A descriptor of its own on the same open file (not a second open: the
  // same file whatever happens to its name), or -1.
  int Duplicate() const;
  // The file's size when opened.
  int64_t Size() const { return size_; }
  const std::string& Path() const { return path_; }

  // The reader's side: the bytes [offset, offset + n) of the file as stored,
  // in file order, as the reader (the engine's index pass) read them; n 0 (or
  // raw null) when it read no further, which ends the stream. May wait for
  // the parser (never on the thread that opened the feed).
  void Take(int64_t offset, const char* raw, int64_t n);
  // The stream is read no more (it ended, failed or was cancelled): a parser
  // waiting for bytes takes the end of what arrived as the end of the file.
  void EndStream();
  // True once a reader hands its blocks to Take(); set before the parser starts.
  void AttachStream();

  // Parser side: copies up to `count` bytes of the file at `offset` to `out`,
  // as stored (no line-end rule). Waits for a stream that has not delivered
  // them yet. Returns the count copied: fewer at the end of the file, 0 once
  // cancelled.
  std::size_t ReadAt(char* out, std::size_t count, int64_t offset);
  // The parser needs no byte before `offset` again (apart from the kept front).
  void Release(int64_t offset);
  // How far the parser has read (for a progress display).
  int64_t ParsedUpTo() const { return parsedUpTo_.load(std::memory_order_relaxed); }
  // The parser is done: nothing more is kept for it, the loader never waits.
  void EndReading();
  // Stops everything: the parser's reads return 0, the stream ends with an error.
  void Cancel();
  bool Cancelled() const { return cancel_.load(std::memory_order_relaxed); }

  // Bytes delivered by the stream so far; whether it ended; its read error.
  int64_t Streamed() const { return streamed_.load(std::memory_order_acquire); }
  bool StreamEnded() const;
  int ReadErrno() const { return readErrno_.load(std::memory_order_relaxed); }
  // Bytes the parser had to read from the file itself (let go before it came).
  int64_t BytesReadAgain() const { return readAgain_.load(std::memory_order_relaxed); }

  // True when the file is no longer the one opened, unchanged: another file
  // in its place, another size or modification time, or (after a stream
  // ended) a stream that delivered another number of bytes than its size.
  bool Changed() const;

  // Tests: the stream fails with this errno from the given byte on (-1: never).
  static void FailReadsFromForTest(int64_t offset, int error);

 private:
  ReportFeed() = default;
  void Keep(const uint8_t* data, std::size_t size, int64_t offset);
  std::size_t CopyKept(char* out, std::size_t count, int64_t offset) const;  // under mutex_
  std::size_t ReadFile(char* out, std::size_t count, int64_t offset);

  struct Block {
    int64_t offset;
    std::vector<char> bytes;
  };

  int fd_ = -1;
  std::string path_;
  int64_t size_ = 0;
  uint64_t dev_ = 0, ino_ = 0;
  int64_t mtimeSec_ = 0, mtimeNsec_ = 0;
  std::thread::id owner_;
  int64_t keptFront_ = kKeptFront;
  int64_t maxAhead_ = kMaxAhead;  // the thread that opened the feed never waits in Stream()

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Block> kept_;     // in file order
  int64_t keptBytes_ = 0;      // beyond the front
  int64_t released_ = 0;       // the parser needs nothing before this
  bool stream_ = false;        // a reader hands its blocks to Take()
  bool ended_ = false;         // the stream ended
  bool reading_ = true;        // the parser still reads
  int waiting_ = 0;            // parser reads waiting for the stream
  int64_t readPos_ = 0;        // the stream's own file position
  std::atomic<int64_t> streamed_{0};
  std::atomic<int> readErrno_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<int64_t> readAgain_{0};
  std::atomic<int64_t> parsedUpTo_{0};
};

}  // namespace tv
