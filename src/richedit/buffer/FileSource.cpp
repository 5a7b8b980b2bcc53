// The original text read from its file on demand: block cache, line-end rule,
// checksums from the index pass, and the checks that notice a changed file.
#include "richedit/buffer/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tv {
namespace {

bool unsafeToRead(SourceChange c) {
  return c != SourceChange::None && c != SourceChange::Replaced && c != SourceChange::Deleted;
}

}  // namespace

std::unique_ptr<FileSource> FileSource::Open(int fd, std::string path) {
  struct stat st {};
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<FileSource> s(new FileSource);
  s->fd_ = fd;
  s->path_ = std::move(path);
  s->size_ = st.st_size;
  s->dev_ = st.st_dev;
  s->ino_ = st.st_ino;
  s->mtimeSec_ = st.st_mtim.tv_sec;
  s->mtimeNsec_ = st.st_mtim.tv_nsec;
  s->slots_.resize(kCacheBlocks);
  const int64_t blocks = (s->size_ + kBlock - 1) / kBlock;
  s->sums_ = std::make_unique<uint64_t[]>(static_cast<size_t>(std::max<int64_t>(blocks, 1)));
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return s;
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::readable() const { return !unsafeToRead(change()); }

void FileSource::markChanged(SourceChange c) {
  SourceChange cur = change_.load(std::memory_order_acquire);
  // A name that moved leaves the text readable; a later change of the bytes
  // themselves still has to stop the reads.
  while (cur == SourceChange::None || (!unsafeToRead(cur) && unsafeToRead(c))) {
    if (change_.compare_exchange_weak(cur, c, std::memory_order_acq_rel)) return;
  }
}

uint64_t FileSource::Checksum(const char* data, int64_t n) {
  uint64_t a = 0x9E3779B97F4A7C15ull, b = 0;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    a += w;
    b += a;
  }
  if (i < n) {
    uint64_t w = 0;
    std::memcpy(&w, data + i, static_cast<size_t>(n - i));
    a += w;
    b += a;
  }
  return (a ^ (b * 0xC2B2AE3D27D4EB4Full)) + static_cast<uint64_t>(n);
}

void FileSource::statCheck(bool withPath) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    markChanged(SourceChange::ReadError);
    return;
  }
  if (st.st_size < size_) markChanged(SourceChange::Truncated);
  else if (st.st_size > size_) markChanged(SourceChange::Grown);
  else if (st.st_mtim.tv_sec != mtimeSec_ || st.st_mtim.tv_nsec != mtimeNsec_) markChanged(SourceChange::Modified);
  if (!withPath) return;
  struct stat named {};
  if (::stat(path_.c_str(), &named) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) markChanged(SourceChange::Deleted);
  } else if (named.st_dev != dev_ || named.st_ino != ino_) {
    markChanged(SourceChange::Replaced);
  }
}

SourceChange FileSource::check() {
  statCheck(true);
  return change();
}

int64_t FileSource::readRaw(int64_t pos, int64_t n, char* out) {
  int64_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, out + got, static_cast<size_t>(n - got), pos + got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      markChanged(SourceChange::ReadError);
      break;
    }
    if (r == 0) {
      markChanged(SourceChange::Truncated);
      break;
    }
    got += r;
  }
  return got;
}

void FileSource::recordSums(int64_t pos, const char* raw, int64_t n) {
  for (int64_t off = 0; off < n; off += kBlock) {
    const int64_t len = std::min(kBlock, n - off);
    sums_[static_cast<size_t>((pos + off) / kBlock)] = Checksum(raw + off, len);
  }
  summed_.store(pos + n, std::memory_order_release);
}

bool FileSource::sumKnown(int64_t block) const {
  const int64_t done = summed_.load(std::memory_order_acquire);
  return (block + 1) * kBlock <= done || done >= size_;
}

// pread with the line-end rule; the checksum is of the bytes as stored.
int64_t FileSource::readShown(int64_t pos, int64_t n, char* out, uint64_t* rawSum) {
  const int64_t got = readRaw(pos, n, out);
  if (rawSum) *rawSum = Checksum(out, got);
  char* p = out;
  char* const end = out + got;
  while (p < end) {
    auto* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
    if (!cr) break;
    if (cr + 1 < end) {
      if (cr[1] == '\n') *cr = ' ';
    } else if (pos + got >= size_) {
      *cr = ' ';  // a CR last in the file ends its line
    } else {
      char next = 0;
      if (::pread(fd_, &next, 1, pos + got) == 1 && next == '\n') *cr = ' ';
    }
    p = cr + 1;
  }
  return got;
}

bool FileSource::verify(Slot& s) {
  if (s.verified || !sumKnown(s.block)) return true;
  if (sums_[static_cast<size_t>(s.block)] == s.rawSum) {
    s.verified = true;
    return true;
  }
  markChanged(SourceChange::Modified);
  where_.erase(s.block);
  s.block = -1;
  return false;
}

FileSource::Slot* FileSource::slotFor(int64_t block) {
  if (auto it = where_.find(block); it != where_.end()) {
    Slot& s = slots_[static_cast<size_t>(it->second)];
    s.tick = ++tick_;
    return verify(s) ? &s : nullptr;
  }
  if (!readable()) return nullptr;
  int victim = -1;
  for (int i = 0; i < kCacheBlocks; ++i) {
    if (i == pinned_) continue;
    const Slot& s = slots_[static_cast<size_t>(i)];
    if (s.block < 0) {
      victim = i;
      break;
    }
    if (victim < 0 || s.tick < slots_[static_cast<size_t>(victim)].tick) victim = i;
  }
  Slot& s = slots_[static_cast<size_t>(victim)];
  if (s.block >= 0) where_.erase(s.block);
  s.block = -1;
  if (!s.bytes) s.bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kBlock));
  const int64_t start = block * kBlock;
  const int64_t len = std::min(kBlock, size_ - start);
  const int64_t got = readShown(start, len, s.bytes.get(), &s.rawSum);
  statCheck(false);
  if (got < len || !readable()) return nullptr;
  s.block = block;
  s.len = len;
  s.tick = ++tick_;
  s.verified = false;
  where_[block] = victim;
  return verify(s) ? &s : nullptr;
}

std::string_view FileSource::view(int64_t pos) {
  if (pos < 0 || pos >= size_) return {};
  const int64_t block = pos / kBlock;
  Slot* s = slotFor(block);
  if (!s) return {};
  pinned_ = static_cast<int>(s - slots_.data());
  const int64_t off = pos - block * kBlock;
  return {s->bytes.get() + off, static_cast<size_t>(s->len - off)};
}

std::string_view FileSource::viewBefore(int64_t pos) {
  if (pos <= 0 || pos > size_) return {};
  const int64_t block = (pos - 1) / kBlock;
  Slot* s = slotFor(block);
  if (!s) return {};
  pinned_ = static_cast<int>(s - slots_.data());
  return {s->bytes.get(), static_cast<size_t>(pos - block * kBlock)};
}

bool FileSource::copy(int64_t pos, int64_t n, char* out) {
  bool ok = true;
  while (n > 0) {
    const int64_t block = pos / kBlock;
    const int64_t start = block * kBlock;
    const int64_t len = std::min(kBlock, size_ - start);
    const int64_t off = pos - start;
    const int64_t take = std::min(n, len - off);
    bool done = false;
    if (off == 0 && take == len && !where_.count(block) && readable()) {
      // A whole block nobody looks at: read it straight into place.
      uint64_t sum = 0;
      const int64_t got = readShown(start, len, out, &sum);
      if (sumKnown(block) && sums_[static_cast<size_t>(block)] != sum) markChanged(SourceChange::Modified);
      statCheck(false);
      done = got == len && readable();
    } else if (Slot* s = slotFor(block)) {
      std::memcpy(out, s->bytes.get() + off, static_cast<size_t>(take));
      done = true;
    }
    if (!done) {
      std::memset(out, ' ', static_cast<size_t>(take));
      ok = false;
    }
    out += take;
    pos += take;
    n -= take;
  }
  return ok;
}

int64_t FileSource::cachedBytes() const {
  int64_t n = 0;
  for (const Slot& s : slots_)
    if (s.bytes) n += kBlock;
  return n;
}

}  // namespace tv
