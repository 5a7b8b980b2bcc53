// TextBuffer: the display-free text engine behind TextView.
//
// Text is 8-bit: one byte is one character, so a position is a byte offset
// (64-bit, no 2 GiB limit). The original text is one block taken over without
// a copy (from a loader or through stream-in), or a file read on demand
// (openFile: any size in bounded memory); edits go to an append-only add
// buffer and a piece table over the two. Line ends are the LF bytes: line n
// starts after the n-th LF, so "a\nb" and "a\n" both have 2 lines.
//
// Big texts are indexed (LF positions) on a worker thread: the first screen
// can be shown at once, the line queries answer for the indexed prefix while
// the worker runs, and the view polls indexedBytes()/isIndexComplete(). An
// edit waits for the index to complete (well under a second for a gigabyte).
//
// Character formats are runs over positions; format index 0 is the live
// default format. Undo and redo keep piece references, never copies of text.
//
// A big stream-in may go on in the background as well (StreamInOptions::
// backgroundLoadFrom): the first bytes arrive before streamIn returns, a loader
// thread reads the rest into the same block, and the owner thread takes the
// new bytes in with takeLoaded() (the view does so on its index timer), so
// length() only changes on the owner's thread. Edits, search, format changes
// and whole-text reads wait for the load as edits wait for the index.
//
// A TextBuffer is used from one thread (the UI thread); only the index worker
// and the loader run beside it and they are internal.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/EditStream.h"
#include "richedit/buffer/ByteBlock.h"
#include "richedit/buffer/CharFormat.h"
#include "richedit/buffer/FileSource.h"
#include "richedit/buffer/HitList.h"
#include "richedit/buffer/TextEncoding.h"

namespace tv {

using Pos = int64_t;   // character (= byte) position
using Line = int64_t;  // line number, counted from 0
using Page = int64_t;  // page number, counted from 0

// Search flags (EM_FINDTEXTEX's FR_* values).
inline constexpr uint32_t FR_DOWN = 0x00000001;
inline constexpr uint32_t FR_WHOLEWORD = 0x00000002;
inline constexpr uint32_t FR_MATCHCASE = 0x00000004;

// What an edit was, for undo grouping: a run of Typing at the caret is one
// undo step, so is a run of Backspace or of Delete; Other is always its own step.
enum class EditKind { Other, Typing, Backspace, Delete };

// A format run as a loader of formatted text reports it: from `start` to the
// next run's start; `format` indexes the loader's own format table.
struct FormatRun {
  Pos start = 0;
  uint32_t format = 0;
};

// The formats of a text that streams in with them (rich text). The engine
// takes the runs of the bytes it has taken in: once when streamIn returns and,
// during a background load, each time takeLoaded() takes in more.
class FormatRunSource {
 public:
  virtual ~FormatRunSource() = default;
  // Moves the runs that start below `upTo` into `runs`, in order, and appends
  // to `formats` the entries of the loader's table past formats.size(). Called
  // on the owner thread while the stream may still be read on the loader's.
  virtual void takeFormatRuns(Pos upTo, std::vector<FormatRun>& runs, std::vector<CharFormat>& formats) = 0;
};

struct StreamInOptions {
  // Expected size (give the file's): the block is reserved once, never moved.
  // Without it the block starts at 16 MiB and doubles (mremap, no copies).
  int64_t sizeHint = 0;
  int32_t chunkSize = 4 << 20;   // bytes asked of the callback per call
  // From this many bytes on, the worker thread indexes behind the stream as
  // the bytes arrive; a smaller text is indexed at once when it is complete.
  int64_t backgroundIndexFrom = 8 << 20;
  // With a size hint of 64 MiB or more, map the block's pages in on a helper
  // thread ahead of the callback's copies.
  bool prefault = true;
  // With a size hint of at least this (0: never), streamIn returns once
  // `foregroundBytes` have arrived and a loader thread reads the rest into the
  // same block (reserved from the hint with room to grow in place, so the bytes
  // never move while others read them; a stream that outgrows even that is
  // finished on the owner thread when it takes the load in). The callback is
  // then called on that thread until the stream ends, fails, or the load is
  // cancelled; the cookie must stay valid until then. The callback is asked for
  // exactly the same blocks either way, so the text is the same byte for byte.
  int64_t backgroundLoadFrom = 0;
  int64_t foregroundBytes = 4 << 20;
  // Called once with the cookie when the stream is no longer read (it ended,
  // failed or was cancelled), on the thread that read it last: lets the caller
  // close a file a background load still reads. May be empty.
  std::function<void(intptr_t cookie)> releaseCookie;
  // The formats of the streamed text (null: all of it in the default format).
  std::shared_ptr<FormatRunSource> formatRuns;
};

// A change of the text or of its formats, as a listener sees it.
struct TextChange {
  Pos pos = 0;          // where it happened
  Pos removed = 0;      // bytes removed at pos
  Pos inserted = 0;     // bytes inserted at pos
  bool formatOnly = false;  // only formats of [pos, pos+inserted) changed
  bool reset = false;       // the whole text was replaced (stream-in, setText)
  bool loaded = false;      // a background load added `inserted` bytes at the end (not an edit)
  bool encoding = false;    // only the encoding changed (with formatOnly: no byte moved, no edit)
};

// What the owner of a TextBuffer may set at its construction; the defaults are
// the program's own. A test hands a buffer its own to reach a path that its
// data alone would not (a second search thread, an undo record without memory).
struct TextBufferOptions {
  // A stretch of a file at least this long is searched on two threads.
  Pos searchOnTwoThreadsFrom = Pos(32) << 20;
  // Asked before an edit's undo record is kept: false acts as if no memory
  // could be had for it. Null: there is.
  std::function<bool()> historyMemory;
};

// Hears every block of a file-backed text that the index pass reads: the
// bytes as stored (no line-end rule), in file order, positions counted in the
// text. Called on the thread that reads them (the index worker, or the opener
// for a small file); once more with n 0 when the pass has read the whole text
// or stopped short (the file changed under it). Lets a second reader of the
// same file (the contents parser) take its bytes from this one read.
using FileReadTap = std::function<void(int64_t pos, const char* raw, int64_t n)>;

// How openFile takes a file.
struct FileOpenOptions {
  int64_t cacheBytes = FileSource::kDefaultCacheBytes;
  // The text is the file's bytes [begin, end) (end -1: to the file's end); a
  // range read as any file is: a section of a report shown on its own.
  int64_t begin = 0;
  int64_t end = -1;
  FileReadTap tap;
};

class TextBuffer {
 public:
  TextBuffer();
  explicit TextBuffer(TextBufferOptions options);
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // ---- Loading: each replaces the whole text, clears undo and the modified
  // flag, and gives the whole text the default format.

  // Takes over `block` (no copy) as the text.
  void adoptBlock(ByteBlock block);
  // Copies `text` (small texts, tests).
  void setText(std::string_view text);
  // Takes the open regular file `fd` (the buffer closes it) as the text, read
  // from the file on demand through a bounded cache (FileSource), with the
  // report line-end rule (a CR before an LF, or last in the file, reads as a
  // blank). `path` is the name it was opened by, to notice its replacement.
  // The line index is built on the worker as for a big block. At most
  // `cacheBytes` of the file are held at a time. False (fd closed, the text
  // empty) when fd is no regular file.
  bool openFile(int fd, std::string path, int64_t cacheBytes = FileSource::kDefaultCacheBytes);
  bool openFile(int fd, std::string path, const FileOpenOptions& options);
  // True while the original text is read from a file.
  bool isFileBacked() const;
  // What happened to that file since it was opened (None for other texts).
  // Once the bytes may differ, nothing more is read: what was held stays
  // readable and the rest reads as blanks, never as the new bytes.
  SourceChange sourceChange() const;
  // Looks at the file now (its size, modification time, and whether its name
  // still leads to it) and returns sourceChange(). Cheap: two stat calls.
  // The text itself is not touched (a print job asks between pages).
  SourceChange checkSource() const;
  // The name the file under a file-backed text was opened by (empty for other texts).
  std::string sourcePath() const;
  // Reads the text through the stream contract: calls stream.callback with the
  // cookie and a pointer straight into the growing block until it delivers 0
  // bytes or returns non-zero (kept in stream.error; the text read so far stays).
  // If the memory for the text cannot be had, stream.error is kStreamFail.
  // Returns the number of bytes read.
  // With a background load (StreamInOptions::backgroundLoadFrom) it returns the
  // bytes read so far; the load goes on (isLoading()) and its failure, if any,
  // is loadError().
  int64_t streamIn(EditStream& stream, const StreamInOptions& options = {});

  // ---- Background load (poll these on the owner thread; no signals).

  // True until the loader has finished and its last bytes have been taken in.
  bool isLoading() const;
  // Takes in the bytes the loader has published since the last call: length()
  // grows and the listener hears a TextChange with `loaded` set. True when
  // anything changed (bytes, or the load's end).
  bool takeLoaded();
  // Blocks until the load has ended and takes in all of it.
  void waitForLoad() const;
  // Stops the loader; the text read so far stays (the whole text from then on).
  void cancelLoad();
  // The callback's failure during a background load, or kStreamOutOfMemory
  // when the line index worker ran out of memory (0: none, or not yet).
  uint32_t loadError() const;

  // ---- Line index and its progress (poll these; no signals).

  // True when the LF index covers the whole text.
  bool isIndexComplete() const;
  // How many bytes of the original text the index covers so far.
  Pos indexedBytes() const;
  // Blocks until the index is complete.
  void waitForIndex() const;
  // Stops the worker; the index then covers a prefix only until
  // resumeIndexing() (or an edit, which resumes and waits).
  void cancelIndexing();
  void resumeIndexing();

  // Number of lines: LFs + 1. While indexing: the lines of the indexed prefix
  // (never past length()).
  Line lineCount() const;
  // The line holding `pos` (an LF belongs to the line it ends). pos is clamped
  // to [0, length()]. While indexing, a position past the indexed prefix gives
  // the last line known so far (a lower bound).
  Line lineFromPosition(Pos pos) const;
  // First position of `line`; -1 when out of range (or not yet indexed).
  Pos lineStart(Line line) const;
  // Position of the end of `line` excluding its LF (the LF's position, or length()).
  // -1 when out of range (while indexing: past the last line known so far).
  Pos lineEnd(Line line) const;
  // Index-free line navigation (memchr/memrchr), usable before indexing ends:
  // the start of the line holding pos, and the start of the line after it
  // (length() when pos is on the last line).
  Pos lineStartAt(Pos pos) const;
  Pos nextLineStart(Pos pos) const;

  // ---- Pages (TextBufferPages.cpp). A page begins at each form feed, which
  // belongs to the page it begins; the text before the first form feed is
  // page 0. A text that starts with a form feed has page 0 at 0 (no empty
  // page before it), and a form feed that is the text's last byte begins no
  // page: the pages are the ones printing gives. The form feeds are indexed
  // in the same pass as the LFs, so while indexing these answer for the
  // indexed prefix, like the line queries.

  // Number of pages (at least 1; while indexing, of the indexed prefix).
  Page pageCount() const;
  // The page holding `pos` (clamped to the text). While indexing, a position
  // past the indexed prefix gives the last page known so far (a lower bound).
  Page pageFromPosition(Pos pos) const;
  // First position of `page` (0 for page 0, else its form feed); -1 when out
  // of range (or not yet indexed).
  Pos pageStart(Page page) const;

  // ---- Text access

  Pos length() const { return length_; }
  bool empty() const { return length_ == 0; }
  // The byte at pos (0 <= pos < length()).
  char at(Pos pos) const;
  // Whether the byte at pos is the CR of a CR LF line end: a CR before an LF,
  // also one that a file-backed text shows as a blank (the file says which
  // blanks are CRs). Such a CR belongs to the line break, not to the line.
  bool isLineEndCr(Pos pos) const;
  // Bytes of [from, to) (clamped).
  std::string text(Pos from, Pos to) const;
  // Copies [from, to) (clamped) into out; returns the count copied.
  Pos copyText(Pos from, Pos to, char* out) const;
  // Copies [from, to) (clamped) for writing the text out: as copyText, but
  // every byte of a file-backed original is proven to be the text as it was
  // indexed (FileSource::copyProven), even after its file changed on disk.
  // False when some cannot be (the file no longer holds them): the copy is
  // incomplete and must not be written.
  bool copyTextForWrite(Pos from, Pos to, char* out) const;
  // The contiguous stored bytes from pos up to the end of its piece, or of
  // its cache block for a file-backed text (never empty for pos < length()):
  // lets a painter walk the text without copies. Valid until the next call of
  // contiguousAt or any edit or load.
  std::string_view contiguousAt(Pos pos) const;
  // The text of `line` without its LF.
  std::string lineText(Line line) const;
  // Incremented by every change of text or format; views compare it.
  uint64_t revision() const { return revision_; }

  // ---- Encoding (TextBufferEncoding.cpp): how the bytes read as characters.
  // The bytes never change with it, and a new text keeps it. Setting it is
  // heard as a change of format over the whole text (views lay out anew).
  TextEncoding encoding() const { return encoding_; }
  void setEncoding(TextEncoding encoding);
  // Character steps over the bytes: the start of the character that holds
  // `pos`, and the size of the character starting at `pos` (1 in
  // Windows-1252, for a byte of no valid sequence, and at the text's end).
  Pos charStart(Pos pos) const;
  int charSizeAt(Pos pos) const;
  // Whether the text's first bytes (kEncodingSampleBytes; never the whole of
  // a big file) read as UTF-8 (looksLikeUtf8).
  bool startsAsUtf8() const;
  // The encoding a text takes when opened: UTF-8 when it may be read so
  // (`plainText`: no report of the suite) and starts as UTF-8, else Windows-1252.
  void chooseEncodingAtOpen(bool plainText) {
    setEncoding(plainText && startsAsUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252);
  }

  // ---- Editing (positions clamped to the text). Each is one undo step, or
  // joins the previous one as EditKind says. `format` null: inserted text takes
  // the format of the character before pos (at pos when pos is 0).

  void insert(Pos pos, std::string_view bytes, EditKind kind = EditKind::Other,
              const CharFormat* format = nullptr);
  void erase(Pos from, Pos to, EditKind kind = EditKind::Other);
  void replace(Pos from, Pos to, std::string_view bytes, EditKind kind = EditKind::Other,
               const CharFormat* format = nullptr);

  // ---- Undo and redo

  bool canUndo() const;
  bool canRedo() const;
  // Each returns the change made (to place the caret), or nothing.
  bool undo(TextChange* change = nullptr);
  bool redo(TextChange* change = nullptr);
  // Ends the current typing/deleting run: the next edit is a new step (call
  // when the caret moves by other means).
  void breakUndoGroup();
  // Groups the edits between begin and end into one step (nestable).
  void beginUndoGroup();
  void endUndoGroup();
  void clearUndo();
  // True once (then false) after an edit whose undo record found no memory:
  // the edit stands, the history before it was dropped, the text is modified.
  bool takeHistoryDropped();
  // Replaces the options' historyMemory (a test of an edit without memory for
  // its undo record, made through the view that shows this buffer).
  void setHistoryMemory(std::function<bool()> historyMemory);

  // ---- Modified flag: set by edits; undo/redo back to the save point clears it.
  bool isModified() const;
  // false: the current state becomes the save point; true: no state is saved.
  void setModified(bool modified);

  // ---- Character formats

  // The default format (all CFM_ALL valid). It applies to all text not formatted
  // otherwise; setDefaultFormat changes the properties `format.mask` names.
  const CharFormat& defaultFormat() const;
  void setDefaultFormat(const CharFormat& format);
  // Format of [from, to): values from its first character, with the mask bit of
  // every property that varies within the range cleared. An empty range gives
  // the format that typing at `from` would use.
  CharFormat charFormat(Pos from, Pos to) const;
  // Applies the properties `format.mask` names to [from, to) (an undoable step,
  // sets modified). An empty range only sets the format for the next insertion
  // there.
  void setCharFormat(Pos from, Pos to, const CharFormat& format);
  // Applies to the whole text and to text typed later into an empty buffer.
  void setCharFormatAll(const CharFormat& format);
  // Format runs over [from, to): calls fn(runStart, runEnd, format) in order,
  // each run clipped to the range (for painting and printing).
  void forEachFormatRun(Pos from, Pos to,
                        const std::function<void(Pos, Pos, const CharFormat&)>& fn) const;

  // ---- Search and replace. `flags` are FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD.
  // Forward (FR_DOWN): the first match starting at or after `from` that ends
  // at or before `limit` (-1: the text's end). Backward: the last match ending at
  // or before `from` that starts at or after `limit` (-1: 0). Returns the
  // match's start or -1. Case folding follows the encoding's letters.
  Pos find(std::string_view needle, Pos from, uint32_t flags, Pos limit = -1) const;
  // Replaces every match in [from, to) (to -1: the text's end) as one undo
  // step; returns the number of replacements. `progress`, when given, hears
  // how far the work has come, out of 2 × (to − from): the search through
  // [from, to), then the gathering of the replacement; returning false stops
  // it, and then nothing is replaced and the result is -1.
  int64_t replaceAll(std::string_view needle, std::string_view replacement, uint32_t flags,
                     Pos from = 0, Pos to = -1, const std::function<bool(Pos scanned)>& progress = {});

  // ---- Find All (TextBufferFindAll.cpp): every match of `needle` (flags as
  // for find, FR_DOWN implied), listed by a worker thread over a snapshot of
  // the text, so the owner thread stays free; poll takeFindAllHits on the
  // owner thread. Matches do not overlap: the next is looked for after the
  // end of the one before, as Find Next goes. One search at a time: a new
  // one replaces a running one. An edit (or a new text) stops a running
  // search, whose matches would no longer be the text's. A background load
  // is waited for first, as for find.
  enum class FindAllState {
    None,         // no search started
    Running,
    Finished,     // every match was listed
    Cancelled,    // cancelFindAll
    TextChanged,  // stopped by an edit or a new text
    Truncated,    // stopped at the most matches a list may hold
  };
  void startFindAll(std::string_view needle, uint32_t flags, int64_t maxHits = kFindAllMaxHits);
  // Appends the match starts found since the last call to `out` (in text
  // order) and returns the search's state; once it is not Running, every
  // match it found has been handed over. The list keeps them at a byte or
  // two each; the vector (tests, small texts) at eight.
  FindAllState takeFindAllHits(HitList& out);
  FindAllState takeFindAllHits(std::vector<Pos>& out);
  void cancelFindAll();
  // Bytes of the text searched so far, and the text's length at the start.
  Pos findAllSearched() const;
  Pos findAllLength() const;
  // The most matches one list holds: a one-letter search of a gigabyte report
  // has tens of millions, and the list with the rest of the engine must stay
  // within a modest machine's memory (16 Mi matches of a report: about 20 MB
  // in a HitList).
  static constexpr int64_t kFindAllMaxHits = int64_t(16) << 20;

  // ---- Change notification (called after every change on the caller's thread).
  // Every view that shows the text listens; each gets an id to leave with.
  using ChangeListener = std::function<void(const TextChange&)>;
  int addChangeListener(ChangeListener listener);
  void removeChangeListener(int id);

  // Bytes used beyond the text itself (index, pieces, add buffer, undo), for figures.
  int64_t overheadBytes() const;

  // The internals (TextBufferImpl.h); named here only so the engine's own
  // source files can share them.
  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
  Pos length_ = 0;
  uint64_t revision_ = 0;
  TextEncoding encoding_ = TextEncoding::Windows1252;
};

}  // namespace tv
