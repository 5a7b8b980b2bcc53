// FileSource: the original text of a TextBuffer as the file itself, read on
// demand with pread through a bounded cache of aligned blocks (least recently
// used go first), so a report of any size costs a few tens of MB to view.
//
// Bytes are handed out as the view shows them: a CR followed by an LF, or last
// in the file, reads as a blank, so byte k of the file is character k.
//
// The file may change under the viewer. The index pass records a checksum of
// every block it reads; a block read later that does not match, a read that
// comes up short, or a file whose size or modification time moved marks the
// source changed: from then on only the blocks already held are served (what
// cannot be read comes back as blanks and the read says so), never a mix of
// old and new text. A file replaced by rename or deleted is still read whole
// from the open descriptor (that text is intact); the change is only reported.
//
// The cache and everything but the index pass belong to the owner thread; the
// index pass (readRaw, recordSums) runs on the index worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

// What happened to the file under a file-backed text since it was opened.
enum class SourceChange : uint8_t {
  None,
  Modified,   // same size, other bytes or another modification time
  Truncated,  // shorter than when opened
  Grown,      // longer than when opened
  Replaced,   // another file now has its name (the text is still the old file, whole)
  Deleted,    // its name is gone (the text is still the old file, whole)
  ReadError,  // the file could no longer be read
};

// Whether the bytes themselves may differ from the text as opened (a name
// that moved or went leaves the open file, and so the text, intact).
inline bool SourceBytesChanged(SourceChange c) {
  return c != SourceChange::None && c != SourceChange::Replaced && c != SourceChange::Deleted;
}

// What happened to the file, as words that follow its name ("has been
// shortened"); empty for None.
const char* SourceChangeWords(SourceChange c);

class FileSource {
 public:
  static constexpr int64_t kBlock = int64_t(256) << 10;  // cache and checksum unit
  static constexpr int64_t kDefaultCacheBytes = int64_t(32) << 20;

  // Takes over `fd` (closed by the source, also on failure). Null when it is
  // no regular file. `path` is the name it was opened by. At most
  // `cacheBytes` (two blocks at least) are held.
  // Only the bytes [begin, end) of the file are the text when given (end -1:
  // to the file's end; both clamped to the file), position 0 being `begin`.
  static std::unique_ptr<FileSource> Open(int fd, std::string path, int64_t cacheBytes = kDefaultCacheBytes,
                                          int64_t begin = 0, int64_t end = -1);
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // The text's length: the file's size when opened, or the range's.
  int64_t size() const { return size_; }
  // Where the text starts in the file.
  int64_t begin() const { return base_; }
  // The name it was opened by.
  const std::string& path() const { return path_; }

  // ---- owner thread
  // The bytes from `pos` to the end of its block (pos < size()). Stays valid
  // until the next call of view() (that block is never evicted before). Empty
  // when the file changed and the block was not held.
  std::string_view view(int64_t pos);
  // The bytes of pos's block before `pos` (0 < pos <= size()); same lifetime.
  std::string_view viewBefore(int64_t pos);
  // Copies [pos, pos+n) into out; big copies of blocks not held bypass the
  // cache. Bytes that cannot be read any more come back as blanks: false then.
  bool copy(int64_t pos, int64_t n, char* out) { return copyImpl(pos, n, out, true); }
  // The same with the bytes as stored where they are read now (a CR before
  // an LF stays a CR) and as shown where they are held: for a search that
  // takes either for a match and checks its hits as shown. Saves a pass.
  bool copyForScan(int64_t pos, int64_t n, char* out) { return copyImpl(pos, n, out, false); }
  // For writing the text out: copies [pos, pos+n) as copy() does, but only
  // bytes proven to be the text the index pass read, whatever changed on disk
  // since. A block held in the cache is that text; any other is read again
  // and must match the checksum the index took (a file replaced by rename is
  // still whole behind the open descriptor, an appended file keeps its old
  // blocks, a file cut short or rewritten keeps what still matches). A block
  // not summed yet is read only while the file shows no change. False at the
  // first block that cannot be proven: `out` is then incomplete.
  // The bytes come as stored in the file (a CR before an LF is a CR again),
  // so what is written out is the file's own bytes wherever it was not edited.
  bool copyProven(int64_t pos, int64_t n, char* out);
  // The byte at `pos` as stored in the file (a CR shown as a blank is a CR
  // here); 0 when it cannot be read.
  char storedByte(int64_t pos);
  // Looks at the file now (fstat of the descriptor, stat of the name) and
  // returns the change seen so far.
  SourceChange check();
  // The first change seen (any thread).
  SourceChange change() const { return change_.load(std::memory_order_acquire); }
  // Whether bytes are still read from the file (no change that makes them unsafe).
  bool readable() const;
  // Bytes held in the cache, for figures.
  int64_t cachedBytes() const;

  // ---- any thread
  // Reads [pos, pos+n) as shown, past the cache (Find All's worker). Fewer
  // bytes when the file got shorter or failed; check readable() after it.
  int64_t readUncached(int64_t pos, int64_t n, char* out) { return readShown(pos, n, out, nullptr); }

  // Reads whole blocks [pos, pos+n) as stored (pos block-aligned, n whole
  // blocks or up to the end), past the cache, and checks them against the
  // index pass: false when they are not the text it read (the change is
  // recorded) or the file can no longer be read (a search's helper thread).
  bool readStoredChecked(int64_t pos, int64_t n, char* out);

  // ---- index worker
  // Reads [pos, pos+n) as stored (no line-end rule); fewer bytes when the file
  // got shorter or failed (the change is recorded then).
  int64_t readRaw(int64_t pos, int64_t n, char* out);
  // Records the checksums of the blocks in [pos, pos+n) (pos block-aligned;
  // `raw` the bytes as read), then publishes them.
  void recordSums(int64_t pos, const char* raw, int64_t n);
  // The first change wins (any thread).
  void markChanged(SourceChange c);

  // The checksum of bytes as stored (order-sensitive; not cryptographic).
  static uint64_t Checksum(const char* data, int64_t n);

 private:
  FileSource() = default;
  struct Slot {
    int64_t block = -1;
    uint64_t tick = 0;
    int64_t len = 0;
    uint64_t rawSum = 0;
    bool verified = false;
    std::unique_ptr<char[]> bytes;
  };
  Slot* slotFor(int64_t block);     // loads it when needed; null when it cannot be had
  bool verify(Slot& s);             // false: it is not the text the index read
  int64_t readShown(int64_t pos, int64_t n, char* out, uint64_t* rawSum);  // pread + line-end rule
  bool sumKnown(int64_t block) const;
  // False (and the source marked changed) when the index pass read other bytes there.
  bool matchesIndex(int64_t block, uint64_t rawSum);
  bool copyImpl(int64_t pos, int64_t n, char* out, bool shown);
  void statCheck(bool withPath);

  int fd_ = -1;
  std::string path_;
  int64_t size_ = 0;
  int64_t base_ = 0;      // file offset of text position 0
  int64_t fileSize_ = 0;  // the whole file's size when opened
  uint64_t dev_ = 0, ino_ = 0;
  int64_t mtimeSec_ = 0, mtimeNsec_ = 0;
  std::atomic<SourceChange> change_{SourceChange::None};

  std::vector<Slot> slots_;
  std::unordered_map<int64_t, int> where_;  // block -> slot
  uint64_t tick_ = 0;
  int pinned_ = -1;  // the slot of the last view()
  // A scan's block that its window only partly covers, read whole past the
  // cache (so that a search of the whole file leaves the cache as it was) and
  // kept for the next window, which starts in the same block.
  std::unique_ptr<char[]> scanBlock_;
  int64_t scanBlockIndex_ = -1;

  std::unique_ptr<uint64_t[]> sums_;  // per block, written by the index pass
  std::atomic<int64_t> summed_{0};    // sums_ are valid for blocks wholly below this
};

}  // namespace tv
