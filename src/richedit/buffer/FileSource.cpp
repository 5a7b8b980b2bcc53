// The original text read from its file on demand: block cache, line-end rule,
// checksums from the index pass, and the checks that notice a changed file.
#include "richedit/buffer/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv {
namespace {

bool unsafeToRead(SourceChange c) { return SourceBytesChanged(c); }

}  // namespace

const char* SourceChangeWords(SourceChange c) {
  switch (c) {
    case SourceChange::Truncated: return "has been shortened";
    case SourceChange::Grown: return "has grown";
    case SourceChange::Modified: return "has been rewritten";
    case SourceChange::ReadError: return "can no longer be read";
    case SourceChange::Replaced: return "has been replaced by another file";
    case SourceChange::Deleted: return "has been deleted";
    case SourceChange::None: break;
  }
  return "";
}

std::unique_ptr<FileSource> FileSource::Open(int fd, std::string path, int64_t cacheBytes, int64_t begin,
                                             int64_t end) {
  struct stat st {};
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<FileSource> s(new FileSource);
  s->fd_ = fd;
  s->path_ = std::move(path);
  s->fileSize_ = st.st_size;
  s->base_ = std::clamp<int64_t>(begin, 0, s->fileSize_);
  s->size_ = (end < 0 ? s->fileSize_ : std::clamp<int64_t>(end, s->base_, s->fileSize_)) - s->base_;
  s->dev_ = st.st_dev;
  s->ino_ = st.st_ino;
  s->mtimeSec_ = st.st_mtim.tv_sec;
  s->mtimeNsec_ = st.st_mtim.tv_nsec;
  s->slots_.resize(static_cast<size_t>(std::clamp<int64_t>(cacheBytes / kBlock, 2, 1 << 16)));
  const int64_t blocks = (s->size_ + kBlock - 1) / kBlock;
  s->sums_ = std::make_unique<uint64_t[]>(static_cast<size_t>(std::max<int64_t>(blocks, 1)));
  ::posix_fadvise(fd, s->base_, s->size_, POSIX_FADV_SEQUENTIAL);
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
  // Four independent running sums (and sums of sums, which see the order of
  // the words): the compiler keeps them in vector registers.
  uint64_t a[4] = {0x9E3779B97F4A7C15ull, 1, 2, 3}, b[4] = {0, 0, 0, 0};
  int64_t i = 0;
#if defined(__SSE2__)
  __m128i a01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  __m128i a23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2));
  __m128i b01 = _mm_setzero_si128(), b23 = _mm_setzero_si128();
  for (; i + 32 <= n; i += 32) {
    a01 = _mm_add_epi64(a01, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
    a23 = _mm_add_epi64(a23, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16)));
    b01 = _mm_add_epi64(b01, a01);
    b23 = _mm_add_epi64(b23, a23);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(a), a01);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(a + 2), a23);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(b), b01);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 2), b23);
#endif
  for (; i + 32 <= n; i += 32) {
    uint64_t w[4];
    std::memcpy(w, data + i, 32);
    for (int k = 0; k < 4; ++k) {
      a[k] += w[k];
      b[k] += a[k];
    }
  }
  uint64_t tail[4] = {0, 0, 0, 0};
  std::memcpy(tail, data + i, static_cast<size_t>(n - i));
  uint64_t h = static_cast<uint64_t>(n);
  for (int k = 0; k < 4; ++k) {
    a[k] += tail[k];
    b[k] += a[k];
    h = (h ^ a[k]) * 0x100000001B3ull + (b[k] ^ (b[k] >> 29)) * 0xC2B2AE3D27D4EB4Full;
  }
  return h;
}

void FileSource::statCheck(bool withPath) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    markChanged(SourceChange::ReadError);
    return;
  }
  if (st.st_size < fileSize_) markChanged(SourceChange::Truncated);
  else if (st.st_size > fileSize_) markChanged(SourceChange::Grown);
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
    const ssize_t r = ::pread(fd_, out + got, static_cast<size_t>(n - got), base_ + pos + got);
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
  if (got == 0) return 0;
  // A vector pass (reports have a CR on every line, too many for memchr).
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), blank = _mm_set1_epi8(' ');
  for (; i + 17 <= got; i += 16) {
    auto* p = reinterpret_cast<__m128i*>(out + i);
    const __m128i v = _mm_loadu_si128(p);
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i + 1));
    const __m128i m = _mm_and_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(next, lf));
    if (_mm_movemask_epi8(m)) _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(m, blank), _mm_andnot_si128(m, v)));
  }
#endif
  for (; i + 1 < got; ++i) {
    const bool lineEnd = (out[i] == '\r') & (out[i + 1] == '\n');
    out[i] = lineEnd ? ' ' : out[i];
  }
  if (out[got - 1] == '\r') {
    char next = 0;
    if (base_ + pos + got >= fileSize_)
      out[got - 1] = ' ';  // a CR last in the file ends its line
    else if (::pread(fd_, &next, 1, base_ + pos + got) == 1 && next == '\n')
      out[got - 1] = ' ';
  }
  return got;
}

bool FileSource::readStoredChecked(int64_t pos, int64_t n, char* out) {
  if (!readable()) return false;
  if (readRaw(pos, n, out) < n) return false;
  for (int64_t off = 0; off < n; off += kBlock)
    if (!matchesIndex((pos + off) / kBlock, Checksum(out + off, std::min(kBlock, n - off)))) return false;
  statCheck(false);
  return readable();
}

bool FileSource::matchesIndex(int64_t block, uint64_t rawSum) {
  if (!sumKnown(block) || sums_[static_cast<size_t>(block)] == rawSum) return true;
  markChanged(SourceChange::Modified);
  return false;
}

bool FileSource::verify(Slot& s) {
  if (s.verified || !sumKnown(s.block)) return true;
  if (matchesIndex(s.block, s.rawSum)) {
    s.verified = true;
    return true;
  }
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
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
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

bool FileSource::copyImpl(int64_t pos, int64_t n, char* out, bool shown) {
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
      if (shown) {
        uint64_t sum = 0;
        done = readShown(start, len, out, &sum) == len && matchesIndex(block, sum);
        statCheck(false);
        done = done && readable();
      } else {
        done = readStoredChecked(start, len, out);
      }
    } else if (!shown && !where_.count(block) && readable()) {
      // Part of a block nobody looks at, for a scan: the whole block read
      // past the cache into the scan's own one (the bytes as stored, checked
      // against the index), where the next window finds it.
      if (scanBlockIndex_ != block) {
        if (!scanBlock_) scanBlock_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kBlock));
        scanBlockIndex_ = readStoredChecked(start, len, scanBlock_.get()) ? block : -1;
      }
      if (scanBlockIndex_ == block) {
        std::memcpy(out, scanBlock_.get() + off, static_cast<size_t>(take));
        done = true;
      }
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

namespace {

// The bytes of a held block as stored, when each blank that could stand for
// a CR (one before an LF, or last in the block) did: the usual case of a
// CR LF report. The checksum of the block tells whether the guess is right.
void RestoreLineEndCrs(char* bytes, int64_t len) {
  for (int64_t i = 0; i + 1 < len; ++i)
    if (bytes[i] == ' ' && bytes[i + 1] == '\n') bytes[i] = '\r';
  if (len > 0 && bytes[len - 1] == ' ') bytes[len - 1] = '\r';
}

}  // namespace

char FileSource::storedByte(int64_t pos) {
  if (pos < 0 || pos >= size_) return 0;
  char c = 0;
  return ::pread(fd_, &c, 1, base_ + pos) == 1 ? c : 0;
}

bool FileSource::copyProven(int64_t pos, int64_t n, char* out) {
  std::unique_ptr<char[]> part;  // a whole block, for a copy that takes only some of it
  while (n > 0) {
    const int64_t block = pos / kBlock;
    const int64_t start = block * kBlock;
    const int64_t len = std::min(kBlock, size_ - start);
    const int64_t off = pos - start;
    const int64_t take = std::min(n, len - off);
    if (!part) part = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kBlock));
    char* into = part.get();
    bool proven = false;
    // A held block is the text the index read (even when the file changed
    // since): its bytes as stored are the shown ones with the CRs that were
    // blanked put back, either all of them or none, as its checksum says.
    if (auto it = where_.find(block); it != where_.end()) {
      Slot& s = slots_[static_cast<size_t>(it->second)];
      if (s.len == len && verify(s)) {
        std::memcpy(into, s.bytes.get(), static_cast<size_t>(len));
        proven = Checksum(into, len) == s.rawSum;
        if (!proven) {
          RestoreLineEndCrs(into, len);
          proven = Checksum(into, len) == s.rawSum;
        }
      }
    }
    if (!proven) {
      // Read as stored and proven against the index (or, not summed yet,
      // while the file shows no change).
      const bool summed = sumKnown(block);
      if (!summed && !readable()) return false;
      if (readRaw(start, len, into) != len) return false;
      if (summed) {
        if (!matchesIndex(block, Checksum(into, len))) return false;
      } else {
        statCheck(false);
        if (!readable()) return false;
      }
    }
    std::memcpy(out, into + off, static_cast<size_t>(take));
    out += take;
    pos += take;
    n -= take;
  }
  return true;
}

int64_t FileSource::cachedBytes() const {
  int64_t n = 0;
  for (const Slot& s : slots_)
    if (s.bytes) n += kBlock;
  return n;
}

}  // namespace tv
