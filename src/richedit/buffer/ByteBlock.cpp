// Ownership of the original text block; growth of anonymous mappings in place.
#include "richedit/buffer/ByteBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tv {
namespace {
// Rounds a byte count up to whole pages for mmap and mremap. A count of zero or less still gives
// one page, so with 4096-byte pages 0 becomes 4096 and 5000 becomes 8192.
size_t pageRound(int64_t n) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  size_t v = n > 0 ? static_cast<size_t>(n) : page;
  return (v + page - 1) / page * page;
}
}  // namespace

ByteBlock::~ByteBlock() { release(); }

// The source is left as an empty None block, so its destructor releases nothing and the bytes keep
// a single owner.
ByteBlock::ByteBlock(ByteBlock&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)),
      size_(std::exchange(o.size_, 0)),
      capacity_(std::exchange(o.capacity_, 0)),
      mapped_(std::exchange(o.mapped_, 0)),
      kind_(std::exchange(o.kind_, Kind::None)) {}

ByteBlock& ByteBlock::operator=(ByteBlock&& o) noexcept {
  if (this != &o) {
    // The old memory goes first, in the way its kind needs. The self-check keeps a block moved
    // onto itself from freeing its own bytes.
    release();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
    mapped_ = std::exchange(o.mapped_, 0);
    kind_ = std::exchange(o.kind_, Kind::None);
  }
  return *this;
}

void ByteBlock::release() {
  switch (kind_) {
    case Kind::Malloc: std::free(data_); break;
    case Kind::Array: delete[] data_; break;
    case Kind::Mapping: ::munmap(data_, mapped_); break;
    case Kind::None: break;
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
  mapped_ = 0;
  kind_ = Kind::None;
}

ByteBlock ByteBlock::fromMalloc(char* data, int64_t size) {
  ByteBlock b;
  b.data_ = data;
  // A null pointer gives an empty None block whatever size was passed.
  b.size_ = b.capacity_ = data ? size : 0;
  b.kind_ = data ? Kind::Malloc : Kind::None;
  return b;
}

ByteBlock ByteBlock::fromArray(std::unique_ptr<char[]> data, int64_t size) {
  ByteBlock b;
  b.data_ = data.release();
  b.size_ = b.capacity_ = b.data_ ? size : 0;
  b.kind_ = b.data_ ? Kind::Array : Kind::None;
  return b;
}

ByteBlock ByteBlock::fromMapping(void* addr, size_t mappedLength, int64_t size) {
  ByteBlock b;
  if (!addr || addr == MAP_FAILED) return b;
  b.data_ = static_cast<char*>(addr);
  b.size_ = size;
  b.capacity_ = static_cast<int64_t>(mappedLength);
  b.mapped_ = mappedLength;
  b.kind_ = Kind::Mapping;
  return b;
}

ByteBlock ByteBlock::copyOf(const char* data, int64_t size) {
  // The copy lives in a fresh anonymous mapping, so it stays growable. When that mapping fails the
  // result is empty and nothing is copied.
  ByteBlock b = reserve(size);
  if (size > 0 && b.data_) std::memcpy(b.data_, data, static_cast<size_t>(size));
  b.size_ = b.data_ ? size : 0;
  return b;
}

ByteBlock ByteBlock::reserve(int64_t capacity) {
  ByteBlock b;
  const size_t len = pageRound(capacity);
  void* p = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return b;
  // Huge pages make the first touch of a gigabyte far cheaper (fewer faults).
  ::madvise(p, len, MADV_HUGEPAGE);
  b.data_ = static_cast<char*>(p);
  b.capacity_ = static_cast<int64_t>(len);
  b.mapped_ = len;
  b.kind_ = Kind::Mapping;
  return b;
}

bool ByteBlock::grow(int64_t capacity) {
  if (capacity <= capacity_) return true;
  // An empty block has nothing to keep, so it simply takes a fresh mapping of the asked size.
  if (kind_ == Kind::None) {
    *this = reserve(capacity);
    return data_ != nullptr;
  }
  // Memory from malloc or new[] cannot be remapped, so such a block refuses to grow.
  if (kind_ != Kind::Mapping) return false;
  const size_t len = pageRound(capacity);
  // MREMAP_MAYMOVE lets the pages move when the space after them is taken, so data() may change
  // and old pointers into the block stop being valid.
  void* p = ::mremap(data_, mapped_, len, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) return false;
  ::madvise(p, len, MADV_HUGEPAGE);
  data_ = static_cast<char*>(p);
  mapped_ = len;
  capacity_ = static_cast<int64_t>(len);
  return true;
}

bool ByteBlock::growInPlace(int64_t capacity) {
  if (capacity <= capacity_) return true;
  if (kind_ != Kind::Mapping) return false;
  const size_t len = pageRound(capacity);
  // With no flags mremap may not move the mapping: when the following pages are taken the call
  // fails and the block stays as it was.
  void* p = ::mremap(data_, mapped_, len, 0);
  if (p == MAP_FAILED) return false;
  ::madvise(p, len, MADV_HUGEPAGE);
  mapped_ = len;
  capacity_ = static_cast<int64_t>(len);
  return true;
}

void ByteBlock::shrinkToFit() {
  if (kind_ != Kind::Mapping) return;
  // A size of 0 still keeps one page, because pageRound never returns zero.
  const size_t len = pageRound(size_);
  if (len >= mapped_) return;
  // Shrinking a mapping never moves it.
  void* p = ::mremap(data_, mapped_, len, 0);
  // A failed shrink leaves the block and its capacity unchanged; the spare pages merely stay
  // mapped.
  if (p == MAP_FAILED) return;
  mapped_ = len;
  capacity_ = static_cast<int64_t>(len);
}

}  // namespace tv
