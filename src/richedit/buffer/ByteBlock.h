// One contiguous block of bytes that a TextBuffer owns as its original text.
// The block is taken over, never copied: a loader may hand in memory from
// malloc, new[], or a mapping, and stream-in grows an anonymous mapping in
// place (mremap), so even a gigabyte arrives with no copy of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tv {

class ByteBlock {
 public:
  ByteBlock() = default;
  ~ByteBlock();
  ByteBlock(ByteBlock&& other) noexcept;
  ByteBlock& operator=(ByteBlock&& other) noexcept;
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;

  // Takes over memory from malloc/realloc (released with free).
  static ByteBlock fromMalloc(char* data, int64_t size);
  // Takes over memory from new char[] .
  static ByteBlock fromArray(std::unique_ptr<char[]> data, int64_t size);
  // Takes over a mapping of `mappedLength` bytes at `addr` (released with munmap);
  // the first `size` bytes are the text.
  static ByteBlock fromMapping(void* addr, size_t mappedLength, int64_t size);
  // A copy of `size` bytes (tests, small texts).
  static ByteBlock copyOf(const char* data, int64_t size);
  // An empty block with room for `capacity` bytes in an anonymous mapping that
  // can grow (pages are only committed when written). Empty block on failure.
  static ByteBlock reserve(int64_t capacity);

  const char* data() const { return data_; }
  char* data() { return data_; }
  int64_t size() const { return size_; }
  int64_t capacity() const { return capacity_; }
  bool growable() const { return kind_ == Kind::Mapping; }

  // Grows the capacity of a growable block to at least `capacity` (may move
  // the block). False when the memory cannot be had or the block cannot grow.
  bool grow(int64_t capacity);
  // The same without ever moving the block (false when the pages after it are
  // taken): a reader on another thread may go on reading it meanwhile. Changes
  // only the capacity, never data().
  bool growInPlace(int64_t capacity);
  // Sets the number of valid bytes (at most capacity()).
  void setSize(int64_t size) { size_ = size; }
  // Gives back the capacity beyond size() where the block allows it.
  void shrinkToFit();

 private:
  enum class Kind { None, Malloc, Array, Mapping };
  void release();

  char* data_ = nullptr;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  size_t mapped_ = 0;  // mapping length (Kind::Mapping)
  Kind kind_ = Kind::None;
};

}  // namespace tv
