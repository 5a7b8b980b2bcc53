// The shared read of a report: the loader's blocks, kept for the parser.
#include "core/ReportFeed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/ReportFile.h"

namespace tv {

namespace {

// Process-wide test settings: a negative failReadsFrom disables the injected failure, and zero
// limits leave a feed's own defaults.
std::atomic<int64_t> failReadsFrom{-1};
std::atomic<int> failReadsErrno{EIO};
std::atomic<int64_t> testKeptFront{0};
std::atomic<int64_t> testMaxAhead{0};

}  // namespace

void ReportFeed::LimitsForTest(int64_t keptFront, int64_t maxAhead) {
  testKeptFront = keptFront;
  testMaxAhead = maxAhead;
}

// The errno is stored before the offset, so a Take that sees the new offset also reads its errno.
void ReportFeed::FailReadsFromForTest(int64_t offset, int error) {
  failReadsErrno = error;
  failReadsFrom = offset;
}

std::shared_ptr<ReportFeed> ReportFeed::Open(const char* path, FileError* error) {
  // Never blocks: a FIFO put in the file's place opens at once and fails the
  // regular-file test.
  struct stat st {};
  const int fd = OpenReportFile(path, error, &st);
  if (fd < 0) return nullptr;
  return Adopt(fd, st, path);
}

// Takes ownership of `fd`, which the destructor closes. It records size, device, inode and
// modification time for Changed, and the calling thread as owner so that Keep never makes that
// thread wait.
std::shared_ptr<ReportFeed> ReportFeed::Adopt(int fd, const struct stat& st, const std::string& path) {
  std::shared_ptr<ReportFeed> feed(new ReportFeed);
  feed->fd_ = fd;
  feed->path_ = path;
  feed->size_ = static_cast<int64_t>(st.st_size);
  feed->dev_ = static_cast<uint64_t>(st.st_dev);
  feed->ino_ = static_cast<uint64_t>(st.st_ino);
  feed->mtimeSec_ = static_cast<int64_t>(st.st_mtim.tv_sec);
  feed->mtimeNsec_ = static_cast<int64_t>(st.st_mtim.tv_nsec);
  feed->owner_ = std::this_thread::get_id();
  if (testKeptFront.load() > 0) feed->keptFront_ = testKeptFront.load();
  if (testMaxAhead.load() > 0) feed->maxAhead_ = testMaxAhead.load();
  return feed;
}

// A new close-on-exec descriptor for the same open file, or -1 from fcntl.
int ReportFeed::Duplicate() const { return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); }

ReportFeed::~ReportFeed() {
  if (fd_ >= 0) ::close(fd_);
}

void ReportFeed::AttachStream() {
  std::lock_guard<std::mutex> g(mutex_);
  stream_ = true;
}

// Called with each block the loader reads. A null or empty block, or one after Cancel, ends the
// stream. With an injected failure at 6000, a block at 4096 of 4096 bytes reaches 8192 > 6000, so
// it records the errno and ends.
void ReportFeed::Take(int64_t offset, const char* raw, int64_t n) {
  if (raw == nullptr || n <= 0 || cancel_.load(std::memory_order_relaxed)) {
    EndStream();
    return;
  }
  const int64_t failFrom = failReadsFrom.load(std::memory_order_relaxed);
  if (failFrom >= 0 && offset + n > failFrom) {
    readErrno_ = failReadsErrno.load(std::memory_order_relaxed);
    EndStream();
    return;
  }
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Blocks come in file order; one that is not the next (a pass started
    // again) ends what the parser can trust.
    if (ended_ || offset != readPos_) {
      ended_ = true;
      cv_.notify_all();
      return;
    }
  }
  // The read position advances even when Keep stores nothing; ReadAt then finds the gap in the
  // kept blocks and reads those bytes from the file.
  Keep(reinterpret_cast<const uint8_t*>(raw), static_cast<std::size_t>(n), offset);
  {
    std::lock_guard<std::mutex> g(mutex_);
    readPos_ = offset + n;
    streamed_.store(readPos_, std::memory_order_release);
  }
  cv_.notify_all();
}

// The loader waits until reading has ended, the feed is cancelled, the counted bytes fall below
// maxAhead_ or a reader is waiting for bytes.
void ReportFeed::Keep(const uint8_t* data, std::size_t size, int64_t offset) {
  std::unique_lock<std::mutex> lk(mutex_);
  // Far ahead of the parser the loader waits for it (never on the thread that
  // opened the feed: that is the interface thread's first screen).
  if (std::this_thread::get_id() != owner_)
    cv_.wait(lk, [&] { return !reading_ || cancel_.load() || keptBytes_ < maxAhead_ || waiting_ > 0; });
  if (!reading_ || cancel_.load()) return;
  Block block{offset, {}};
  try {
    block.bytes.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  } catch (const std::bad_alloc&) {
    return;  // the parser reads these bytes from the file instead
  }
  // Only bytes at or past keptFront_ count against maxAhead_; the front of the file is kept
  // without that bound.
  if (offset >= keptFront_) keptBytes_ += static_cast<int64_t>(size);
  kept_.push_back(std::move(block));
}

void ReportFeed::EndStream() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    ended_ = true;
  }
  cv_.notify_all();
}

bool ReportFeed::StreamEnded() const {
  std::lock_guard<std::mutex> g(mutex_);
  return ended_;
}

// Copies from blocks taken in file order, starting at `offset`, and stops at the first gap; the
// result may be less than `count`. ReadAt calls it with the mutex held.
std::size_t ReportFeed::CopyKept(char* out, std::size_t count, int64_t offset) const {
  std::size_t done = 0;
  for (const Block& b : kept_) {
    const int64_t at = offset + static_cast<int64_t>(done);
    const int64_t bEnd = b.offset + static_cast<int64_t>(b.bytes.size());
    if (bEnd <= at) continue;
    if (b.offset > at) break;
    const auto n = static_cast<std::size_t>(std::min<int64_t>(bEnd - at, static_cast<int64_t>(count - done)));
    std::memcpy(out + done, b.bytes.data() + (at - b.offset), n);
    done += n;
    if (done == count) break;
  }
  return done;
}

// Retries EINTR and stops at end of file, on an error or on Cancel, so a short count is possible.
std::size_t ReportFeed::ReadFile(char* out, std::size_t count, int64_t offset) {
  std::size_t done = 0;
  while (done < count && !cancel_.load(std::memory_order_relaxed)) {
    const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Without an attached stream, reads the file directly. Otherwise it waits until the loader has
// passed offset + count or ended. Asking for offset 100 and count 50 when the stream ended at 120
// gives 20 bytes.
std::size_t ReportFeed::ReadAt(char* out, std::size_t count, int64_t offset) {
  if (out == nullptr || count == 0 || offset < 0) return 0;
  std::unique_lock<std::mutex> lk(mutex_);
  if (!stream_) {
    lk.unlock();
    return ReadFile(out, count, offset);
  }
  const int64_t want = offset + static_cast<int64_t>(count);
  // A reader waiting for bytes not read yet lets the loader past its bound:
  // whatever it asks for comes, however far ahead of the others.
  if (!(cancel_.load() || ended_ || streamed_.load() >= want)) {
    ++waiting_;
    cv_.notify_all();
    cv_.wait(lk, [&] { return cancel_.load() || ended_ || streamed_.load() >= want; });
    --waiting_;
  }
  // A cancelled read returns nothing, which the parser sees as an end of file.
  if (cancel_.load()) return 0;
  const int64_t have = streamed_.load();
  if (offset >= have) return 0;
  count = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(count), have - offset));
  std::size_t done = CopyKept(out, count, offset);
  lk.unlock();
  if (done < count) {
    // Let go before the parser came back for it, or not kept for want of memory.
    const std::size_t more = ReadFile(out + done, count - done, offset + static_cast<int64_t>(done));
    // Counts bytes that had to be read from the file a second time.
    readAgain_.fetch_add(static_cast<int64_t>(more), std::memory_order_relaxed);
    done += more;
  }
  return done;
}

// The parser has passed `offset`: kept blocks that end at or before it are dropped. Blocks before
// keptFront_ stay, and dropping goes on past them. A released offset of 8192 drops a block
// covering 4096 to 8192 but not one starting at 8192. The notification wakes a loader waiting in
// Keep for room.
void ReportFeed::Release(int64_t offset) {
  parsedUpTo_.store(offset, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (offset <= released_) return;
    released_ = offset;
    while (!kept_.empty()) {
      const Block& b = kept_.front();
      if (b.offset < keptFront_) {
        // The front stays; look past it.
        auto it = std::find_if(kept_.begin(), kept_.end(), [this](const Block& k) { return k.offset >= keptFront_; });
        while (it != kept_.end() && it->offset + static_cast<int64_t>(it->bytes.size()) <= released_) {
          keptBytes_ -= static_cast<int64_t>(it->bytes.size());
          it = kept_.erase(it);
        }
        break;
      }
      if (b.offset + static_cast<int64_t>(b.bytes.size()) > released_) break;
      keptBytes_ -= static_cast<int64_t>(b.bytes.size());
      kept_.pop_front();
    }
  }
  cv_.notify_all();
}

// Stops Keep from storing blocks and lets a waiting loader go; the blocks are swapped out so that
// they are freed after the mutex is released.
void ReportFeed::EndReading() {
  std::deque<Block> dropped;
  {
    std::lock_guard<std::mutex> g(mutex_);
    reading_ = false;
    dropped.swap(kept_);
    keptBytes_ = 0;
  }
  cv_.notify_all();
}

// Wakes every waiter: ReadAt returns 0, and the next Take ends the stream.
void ReportFeed::Cancel() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    cancel_ = true;
  }
  cv_.notify_all();
}

// True when fstat fails, when the size or modification time differs from Adopt's, when the path is
// gone or names another file, or when a stream ended without a read error short of the recorded
// size.
bool ReportFeed::Changed() const {
  struct stat now {};
  if (::fstat(fd_, &now) != 0) return true;
  if (static_cast<int64_t>(now.st_size) != size_ || static_cast<int64_t>(now.st_mtim.tv_sec) != mtimeSec_ ||
      static_cast<int64_t>(now.st_mtim.tv_nsec) != mtimeNsec_)
    return true;
  struct stat named {};
  if (::stat(path_.c_str(), &named) != 0) return true;
  if (static_cast<uint64_t>(named.st_dev) != dev_ || static_cast<uint64_t>(named.st_ino) != ino_) return true;
  std::lock_guard<std::mutex> g(mutex_);
  return stream_ && ended_ && readErrno_.load() == 0 && streamed_.load() != size_;
}

}  // namespace tv
