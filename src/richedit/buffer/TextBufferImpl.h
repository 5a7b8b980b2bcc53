// Internals of TextBuffer shared by its source files: the two text sources
// (original block, append-only add buffer), the piece table with running
// totals of length and LF count, the format runs, the undo history and the
// index worker. Not part of the public interface.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "richedit/buffer/FileSource.h"
#include "richedit/buffer/LineFeedIndex.h"
#include "richedit/buffer/TextBuffer.h"

namespace tv {

// A stretch of one source: src 0 is the original text (the block, or the file
// when the text is file-backed), 1 the add buffer. firstLf/lfCount locate its
// LFs in that source's LF list, firstFf/ffCount its form feeds in its FF list.
struct Piece {
  Pos start = 0;
  Pos len = 0;
  int64_t firstLf = 0;
  int64_t lfCount = 0;
  uint8_t src = 0;
  int64_t firstFf = 0;
  int64_t ffCount = 0;
};

// A format run as a length (undo records keep runs relative to their range).
struct RunSpan {
  Pos len = 0;
  uint32_t fmt = 0;
};

// A run as stored: from `start` to the next run's start (or the text's end).
struct Run {
  Pos start = 0;
  uint32_t fmt = 0;
};

// One change: [pos, pos+oldLen) of the text before became [pos, pos+newLen).
// Format-only records keep no pieces (the text did not change). Of the
// pieces, only the side not in the text is kept (see apply()).
struct EditRecord {
  Pos pos = 0;
  Pos oldLen = 0;
  Pos newLen = 0;
  std::vector<Piece> oldPieces, newPieces;
  std::vector<RunSpan> oldRuns, newRuns;
  bool formatOnly = false;
};

struct UndoStep {
  std::vector<EditRecord> records;
  EditKind kind = EditKind::Other;
};

struct TextBuffer::Impl {
  Impl(TextBuffer& owner, TextBufferOptions given) : q(owner), options(std::move(given)) {
    formats.push_back(initialDefault());
  }
  ~Impl() {
    stopLoader(true);  // no listener may hear of it: its owner may be half destroyed
    stopWorker();
  }

  static CharFormat initialDefault();

  TextBuffer& q;
  TextBufferOptions options;  // historyMemory may be replaced; the rest is fixed

  // ---- sources
  ByteBlock original;
  std::unique_ptr<FileSource> file;  // set: the original text is this file, read on demand
  FileReadTap fileTap;               // hears the index pass's reads of the file
  LineFeedIndex origLf;
  LineFeedIndex origFf{false};  // form feeds, found in the same pass as the LFs
  std::string add;
  std::vector<int64_t> addLf;
  std::vector<int64_t> addFf;

  // ---- pieces; cumLen/cumLf have pieces.size()+1 entries. cumLf and the
  // pieces' LF fields are valid once `final` is set (the index is complete).
  std::vector<Piece> pieces;
  std::vector<Pos> cumLen{0};
  std::vector<int64_t> cumLf{0};
  std::vector<int64_t> cumFf{0};
  bool final = true;

  // ---- index worker
  std::thread worker;
  std::mutex blockMutex;  // the worker scans under it; stream-in moves the block under it
  std::mutex cvMutex;
  std::condition_variable cv;
  std::atomic<Pos> streamed{0};
  std::atomic<bool> streamDone{true};
  std::atomic<Pos> indexed{0};
  std::atomic<bool> cancel{false};
  std::atomic<bool> indexStopped{false};  // the file changed under the index pass: it ends where it got

  // ---- stream-in. While a background load runs, the loader is the only writer
  // of the block's bytes past `streamed` and of its capacity (grown in place);
  // the owner thread reads below length() and takes in `streamed` (release by
  // the loader, acquire here) in takeLoaded().
  struct Load {
    EditStreamCallback callback = nullptr;
    intptr_t cookie = 0;
    int32_t chunk = 0;
    Pos capacity = 0;         // the block's capacity as a synchronous load would have it
    Pos indexFrom = 0;        // the index worker follows the stream from this size on
    bool indexing = false;    // it does
    bool moveNeeded = false;  // the loader stopped: the block must move to grow
    std::function<void(intptr_t)> release;
    std::atomic<bool> stopPrefault{false};
    std::thread prefault;
  };
  std::unique_ptr<Load> load;  // the stream being read
  std::thread loader;
  std::atomic<bool> loadCancel{false};
  std::atomic<bool> loaderDone{false};  // the loader thread has finished its part
  std::atomic<uint32_t> loadErr{0};
  void recordLoadError(uint32_t err);
  void indexSmallText(Pos size);
  bool indexFileSlice(Pos pos, Pos end, char* buf);
  bool loading = false;  // owner thread: a background load not yet wholly taken in

  // ---- formats: formats[0] is the live default.
  std::vector<CharFormat> formats;
  std::vector<Run> runs;
  uint32_t emptyTextFormat = 0;
  Pos pendingPos = -1;  // insertion point with a format of its own
  uint32_t pendingFmt = 0;
  // The formats of a text streaming in with them (TextBufferRuns.cpp): the
  // loader's table, the engine's format for each of its entries.
  std::shared_ptr<FormatRunSource> runSource;
  std::vector<CharFormat> sourceFormats;
  std::vector<uint32_t> sourceIds;
  void takeSourceRuns();

  // ---- undo
  std::vector<UndoStep> undo;
  size_t undoPos = 0;       // steps applied
  int64_t savePoint = 0;    // undoPos of the saved state, -1 for none
  bool groupBroken = true;  // the next edit starts a new step
  int groupDepth = 0;
  bool historyDropped = false;  // an edit's undo record found no memory

  std::vector<std::pair<int, ChangeListener>> listeners;
  int nextListener = 1;

  // ---- Find All (TextBufferFindAll.cpp). Declared after the sources: it is
  // destroyed (its worker stopped) before the bytes it reads.
  std::shared_ptr<struct FindAllJob> findAll;
  void stopFindAll(TextBuffer::FindAllState why);

  // TextBuffer.cpp: loading, index, lines, text access
  void resetForLoad();
  bool beginStream(const EditStream& stream, const StreamInOptions& options, Pos capacity, bool background);
  void startPrefault(Pos capacity);
  void startLoader(Pos size);
  void endSynchronousLoad(Pos size);
  Pos readStream(Pos size, Pos until, bool inPlace, uint32_t& error, bool& ended);
  void endStream();  // stops prefaulting, releases the cookie, ends the index's wait
  bool takeLoaded(bool wait, bool quiet = false);
  void stopLoader(bool quiet);
  int64_t knownLfs() const;  // LFs of the text so far (bounded by length() while loading)
  void finishLoad(Pos size);
  void startWorker();
  void stopWorker();
  void workerRun();
  bool indexComplete() const;
  void ensureFinal();      // finalise the pieces' LF fields if the index is complete
  void ensureIndexed();    // wait for the whole index (before an edit)
  int64_t lfLower(uint8_t src, Pos srcPos) const;
  int64_t lfAt(uint8_t src, int64_t k) const;
  const char* srcData(uint8_t src) const { return src ? add.data() : original.data(); }
  bool fileBacked(uint8_t src) const { return src == 0 && file; }
  // The bytes of piece p from `off` on, up to the piece's end or (file-backed)
  // the end of the cache block; blanks when the file can no longer be read.
  std::string_view bytesAt(const Piece& p, Pos off) const;
  // The bytes of piece p before `off`, back to the piece's or the block's start.
  std::string_view bytesBefore(const Piece& p, Pos off) const;
  Piece makePiece(uint8_t src, Pos start, Pos len) const;
  size_t pieceAt(Pos pos) const;  // pos < length
  void rebuildTotals(size_t from);
  Pos lineStartAtImpl(Pos pos) const;
  Pos nextLineStartImpl(Pos pos) const;

  // TextBufferPages.cpp: form feeds in text order (the page index)
  int64_t ffLower(uint8_t src, Pos srcPos) const;  // FFs of the source before srcPos
  int64_t ffAt(uint8_t src, int64_t k) const;      // the source's k-th FF
  int64_t knownFfs() const;      // FFs of the text so far (the indexed prefix while indexing)
  int64_t ffBefore(Pos pos) const;  // FFs of the text before pos
  Pos ffPosition(int64_t k) const;  // the k-th FF of the text (k < knownFfs())

  // TextBufferEdit.cpp: edits, undo, formats
  size_t splitAt(Pos pos);
  void replacePieces(Pos pos, Pos oldLen, std::vector<Piece> repl, std::vector<Piece>* removed);
  void replaceRuns(Pos pos, Pos oldLen, Pos newLen, const std::vector<RunSpan>& repl,
                   std::vector<RunSpan>* removed);
  std::vector<RunSpan> runsOf(Pos from, Pos to) const;
  uint32_t fmtAt(Pos pos) const;
  uint32_t fmtForInsert(Pos pos) const;
  uint32_t intern(const CharFormat& f);
  Piece appendToAdd(std::string_view bytes);
  void apply(EditRecord& r, bool forward);
  void commit(EditRecord&& r, EditKind kind);
  void commitRecord(EditRecord&& r, EditKind kind);
  void notify(const TextChange& c);
  // Appends, joined to the last piece where it continues it.
  static void appendPiece(std::vector<Piece>& to, const Piece& p);
  static void appendPieces(std::vector<Piece>& to, const std::vector<Piece>& from);
  static void appendRun(std::vector<RunSpan>& to, const RunSpan& r);  // joined to the last of its format
  static void appendRuns(std::vector<RunSpan>& to, const std::vector<RunSpan>& from);
  void doReplace(Pos from, Pos to, std::string_view bytes, EditKind kind, const CharFormat* format);
};

}  // namespace tv
