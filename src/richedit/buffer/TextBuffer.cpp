// TextBuffer: loading (block take-over, stream-in), the LF index and its
// worker thread, line queries over the piece table, and text access.
#include "richedit/buffer/TextBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "richedit/buffer/TextBufferImpl.h"

namespace tv {
namespace {
constexpr Pos kScanSlice = Pos(1) << 20;  // the worker publishes progress per MiB
constexpr int64_t kAdoptBackgroundFrom = int64_t(8) << 20;
constexpr Pos kPrefaultFrom = Pos(64) << 20;
constexpr Pos kPrefaultStep = Pos(8) << 20;
constexpr int kMadvPopulateWrite = 23;  // MADV_POPULATE_WRITE (Linux 5.14), absent from older headers

// What a file-backed text shows where the file can no longer be read.
std::string_view blanks(Pos n) {
  static const std::string kBlanks(4096, ' ');
  return {kBlanks.data(), static_cast<size_t>(std::clamp<Pos>(n, 0, Pos(kBlanks.size())))};
}

Pos pageRound(Pos n) {
  const auto page = static_cast<Pos>(::sysconf(_SC_PAGESIZE));
  return (std::max<Pos>(n, 1) + page - 1) / page * page;
}
}  // namespace

CharFormat TextBuffer::Impl::initialDefault() {
  CharFormat f;
  f.mask = CFM_ALL;
  f.effects = CFE_AUTOCOLOR;
  f.height = 200;  // 10 points
  f.charSet = 0;
  f.pitchAndFamily = 0x31;  // fixed pitch, modern family
  f.setFace("Courier New");
  return f;
}

TextBuffer::TextBuffer() : TextBuffer(TextBufferOptions{}) {}
TextBuffer::TextBuffer(TextBufferOptions options) : d_(std::make_unique<Impl>(*this, std::move(options))) {}
TextBuffer::~TextBuffer() = default;

// ---------------------------------------------------------------- loading

void TextBuffer::Impl::resetForLoad() {
  stopFindAll(TextBuffer::FindAllState::TextChanged);  // it reads the text about to go
  stopLoader(true);  // the text is replaced: nobody needs to hear of its growth
  stopWorker();
  load.reset();
  loadErr = 0;
  original = ByteBlock();
  file.reset();
  fileTap = nullptr;
  indexStopped = false;
  origLf.clear();
  origFf.clear();
  add.clear();
  add.shrink_to_fit();
  addLf.clear();
  addFf.clear();
  pieces.clear();
  cumLen.assign(1, 0);
  cumLf.assign(1, 0);
  cumFf.assign(1, 0);
  final = true;
  streamed = 0;
  streamDone = true;
  indexed = 0;
  runs.clear();
  runSource.reset();
  sourceFormats.clear();
  sourceIds.clear();
  pendingPos = -1;
  undo.clear();
  undoPos = 0;
  savePoint = 0;
  groupBroken = true;
  groupDepth = 0;
}

// The text is in `original` (size bytes); the index may still be running.
void TextBuffer::Impl::finishLoad(Pos size) {
  if (size > 0) {
    pieces.push_back(Piece{0, size, 0, 0, 0});
    cumLen = {0, size};
    cumLf = {0, 0};
    cumFf = {0, 0};
    runs.push_back(Run{0, 0});
  }
  final = false;
  q.length_ = size;
  ensureFinal();
  takeSourceRuns();
  TextChange c;
  c.reset = true;
  c.inserted = size;
  notify(c);
}

void TextBuffer::adoptBlock(ByteBlock block) {
  d_->resetForLoad();
  d_->original = std::move(block);
  const Pos size = d_->original.size();
  d_->streamed = size;
  d_->streamDone = true;
  if (size >= kAdoptBackgroundFrom) {
    d_->startWorker();
  } else {
    d_->indexSmallText(size);
  }
  d_->finishLoad(size);
}

bool TextBuffer::openFile(int fd, std::string path, int64_t cacheBytes) {
  FileOpenOptions options;
  options.cacheBytes = cacheBytes;
  return openFile(fd, std::move(path), options);
}

bool TextBuffer::openFile(int fd, std::string path, const FileOpenOptions& options) {
  d_->resetForLoad();
  d_->file = FileSource::Open(fd, std::move(path), options.cacheBytes, options.begin, options.end);
  d_->fileTap = d_->file ? options.tap : FileReadTap();
  const Pos size = d_->file ? d_->file->size() : 0;
  d_->streamed = size;
  d_->streamDone = true;
  if (size >= kAdoptBackgroundFrom) {
    d_->startWorker();
  } else if (d_->file) {
    // A small file is indexed where it is opened, as a small block is.
    const auto slice = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kScanSlice));
    try {
      for (Pos pos = 0; pos < size; pos += kScanSlice) {
        if (!d_->indexFileSlice(pos, std::min(size, pos + kScanSlice), slice.get())) break;
        d_->indexed = std::min(size, pos + kScanSlice);
      }
    } catch (const std::bad_alloc&) {
      d_->recordLoadError(kStreamOutOfMemory);
    }
    if (d_->fileTap) d_->fileTap(d_->indexed.load(), nullptr, 0);
  }
  d_->finishLoad(size);
  return d_->file != nullptr;
}

bool TextBuffer::isFileBacked() const { return d_->file != nullptr; }

SourceChange TextBuffer::sourceChange() const {
  return d_->file ? d_->file->change() : SourceChange::None;
}

SourceChange TextBuffer::checkSource() const {
  return d_->file ? d_->file->check() : SourceChange::None;
}

std::string TextBuffer::sourcePath() const { return d_->file ? d_->file->path() : std::string(); }

void TextBuffer::setText(std::string_view text) {
  adoptBlock(ByteBlock::copyOf(text.data(), static_cast<int64_t>(text.size())));
}

// Reads the stream into `original` from `size` on, one callback block at a
// time, until it ends or fails (`ended`), the load is cancelled, or `until`
// bytes are in (-1: no bound); each block is published through `streamed`.
// `inPlace`: a loader thread reads, so the block may only grow where it lies.
Pos TextBuffer::Impl::readStream(Pos size, Pos until, bool inPlace, uint32_t& error,
                                 bool& ended) {
  Load& ld = *load;
  ended = false;
  while (until < 0 || size < until) {
    if (loadCancel.load(std::memory_order_relaxed)) {
      ended = true;
      break;
    }
    Pos room = ld.capacity - size;
    if (room < 4096) {
      const Pos want = pageRound(std::max(ld.capacity * 2, size + ld.chunk));
      if (!inPlace) {  // growing may move the block
        ld.stopPrefault = true;
        if (ld.prefault.joinable()) ld.prefault.join();
      }
      std::lock_guard<std::mutex> g(blockMutex);
      if (inPlace && !original.growInPlace(want)) {
        ld.moveNeeded = true;  // the owner thread reads on where the block may move
        break;
      }
      if (!inPlace && !original.grow(want)) {
        error = kStreamFail;
        ended = true;
        break;
      }
      ld.capacity = want;
      room = ld.capacity - size;
    }
    const auto ask = static_cast<int32_t>(std::min<Pos>(room, ld.chunk));
    int32_t delivered = 0;
    const uint32_t rc = ld.callback(ld.cookie, reinterpret_cast<uint8_t*>(original.data() + size),
                                    ask, &delivered);
    if (rc != 0) {
      error = rc;
      ended = true;
      break;
    }
    if (delivered <= 0) {
      ended = true;
      break;
    }
    size += std::min(delivered, ask);  // a callback claiming more than asked is not trusted
    streamed.store(size, std::memory_order_release);
    if (!ld.indexing && size >= ld.indexFrom) {
      ld.indexing = true;  // only ever on the owner thread: a loader starts with the worker running
      startWorker();
    } else if (ld.indexing) {
      { std::lock_guard<std::mutex> g(cvMutex); }
      cv.notify_one();
    }
  }
  return size;
}

// The stream is read no more: the prefault helper stops, the cookie is given
// back, and the index worker hears that no more bytes come.
void TextBuffer::Impl::endStream() {
  Load& ld = *load;
  ld.stopPrefault = true;
  if (ld.prefault.joinable()) ld.prefault.join();
  if (ld.release) ld.release(ld.cookie);
  ld.release = nullptr;
  {
    std::lock_guard<std::mutex> g(cvMutex);
    streamDone.store(true, std::memory_order_release);
  }
  cv.notify_one();
}

// Reserves the block and sets up the stream's record; false (the cookie
// given back) when the block's memory cannot be had or there is no callback.
bool TextBuffer::Impl::beginStream(const EditStream& stream, const StreamInOptions& options, Pos capacity,
                                   bool background) {
  ByteBlock block;
  if (background) block = ByteBlock::reserve(capacity * 2);
  if (!block.data()) block = ByteBlock::reserve(capacity);
  if (!block.data() || !stream.callback) {
    if (options.releaseCookie) options.releaseCookie(stream.cookie);
    return false;
  }
  original = std::move(block);
  streamDone = false;
  load = std::make_unique<Load>();
  load->callback = stream.callback;
  load->cookie = stream.cookie;
  load->chunk = std::max<int32_t>(options.chunkSize, 4096);
  load->capacity = capacity;
  load->indexFrom = options.backgroundIndexFrom;
  load->release = options.releaseCookie;
  return true;
}

// A helper thread maps the block's pages in ahead of the callback's copies
// (MADV_POPULATE_WRITE leaves their contents alone): first touches of new
// memory cost more than the copy itself on many machines.
void TextBuffer::Impl::startPrefault(Pos capacity) {
  char* base = original.data();
  std::atomic<bool>* stop = &load->stopPrefault;
  load->prefault = std::thread([base, capacity, stop] {
    for (Pos off = 0; off < capacity && !stop->load(std::memory_order_relaxed); off += kPrefaultStep) {
      const Pos n = std::min(kPrefaultStep, capacity - off);
      if (::madvise(base + off, static_cast<size_t>(n), kMadvPopulateWrite) != 0) break;
    }
  });
}

// The rest of the stream comes on the loader thread, with the index worker
// behind it; the text so far is the text until takeLoaded() takes in more.
void TextBuffer::Impl::startLoader(Pos size) {
  if (!load->indexing) {
    load->indexing = true;
    startWorker();
  }
  loading = true;
  loaderDone = false;
  loader = std::thread([this, size] {
    uint32_t err = 0;
    bool done = false;
    readStream(size, -1, true, err, done);
    if (!load->moveNeeded) {
      recordLoadError(err);
      endStream();
    }
    loaderDone.store(true, std::memory_order_release);
  });
  finishLoad(size);
}

// The whole stream was read here: the block shrinks to the text and a text
// too small for the worker is indexed at once.
void TextBuffer::Impl::endSynchronousLoad(Pos size) {
  endStream();
  {
    std::lock_guard<std::mutex> g(blockMutex);
    original.setSize(size);
    original.shrinkToFit();
  }
  if (!load->indexing) indexSmallText(size);
  load.reset();
  finishLoad(size);
  runSource.reset();  // every run is in
}

int64_t TextBuffer::streamIn(EditStream& stream, const StreamInOptions& options) {
  Impl& d = *d_;
  d.resetForLoad();
  const bool background =
      options.backgroundLoadFrom > 0 && options.sizeHint >= options.backgroundLoadFrom;
  // The callback is asked for blocks that end where the block's capacity ends
  // (StreamInBlock treats a CR last in its block as a line end), so a
  // background load counts with the capacity a synchronous one would have, and
  // reserves room beyond it where it may grow without moving.
  const Pos capacity = pageRound(options.sizeHint > 0 ? options.sizeHint + 65536 : Pos(16) << 20);
  d.runSource = options.formatRuns;
  if (!d.beginStream(stream, options, capacity, background)) {
    stream.error = kStreamFail;
    d.finishLoad(0);
    return 0;
  }
  if (options.prefault && options.sizeHint >= kPrefaultFrom) d.startPrefault(capacity);
  const Pos until = background ? std::max<Pos>(options.foregroundBytes, 1) : -1;
  uint32_t error = 0;
  bool ended = false;
  const Pos size = d.readStream(0, until, false, error, ended);
  stream.error = error;
  if (ended) {
    d.endSynchronousLoad(size);
  } else {
    d.startLoader(size);
  }
  return size;
}

// ---------------------------------------------------------------- background load

bool TextBuffer::Impl::takeLoaded(bool wait, bool quiet) {
  if (!loading) return false;
  if (wait && loader.joinable()) loader.join();
  // `loaderDone` first: once it is seen, `streamed` is final.
  const bool done = loaderDone.load(std::memory_order_acquire);
  Pos size = streamed.load(std::memory_order_acquire);
  const Pos old = q.length_;
  if (done) {
    if (loader.joinable()) loader.join();
    if (load->moveNeeded) {
      // The stream outgrew its size hint and the block could not grow where it
      // lies: the rest is read here, where the block may move (nothing else
      // reads it but the index worker, which holds blockMutex to do so).
      uint32_t err = 0;
      bool ended = false;
      size = readStream(size, -1, false, err, ended);
      recordLoadError(err);
      endStream();
    }
    load.reset();
    loading = false;
    std::lock_guard<std::mutex> g(blockMutex);
    original.setSize(size);
    original.shrinkToFit();
  }
  if (size > old) {
    // No edit runs during a load: the text is one piece of the block.
    pieces.assign(1, Piece{0, size, 0, 0, 0});
    cumLen = {0, size};
    cumLf = {0, 0};
    cumFf = {0, 0};
    if (runs.empty()) runs.push_back(Run{0, 0});
    q.length_ = size;
  }
  if (done) ensureFinal();
  takeSourceRuns();
  if (done) runSource.reset();
  if (size > old && !quiet) {
    TextChange c;
    c.pos = old;
    c.inserted = size - old;
    c.loaded = true;
    notify(c);
  }
  return done || size > old;
}

void TextBuffer::Impl::stopLoader(bool quiet) {
  if (!loading) return;
  loadCancel = true;
  takeLoaded(true, quiet);
  loadCancel = false;
}

int64_t TextBuffer::Impl::knownLfs() const {
  const int64_t n = origLf.size();
  return loading ? origLf.lowerBound(q.length_, n) : n;
}

bool TextBuffer::isLoading() const { return d_->loading; }
bool TextBuffer::takeLoaded() { return d_->takeLoaded(false); }
void TextBuffer::waitForLoad() const { d_->takeLoaded(true); }
void TextBuffer::cancelLoad() { d_->stopLoader(false); }
uint32_t TextBuffer::loadError() const { return d_->loadErr.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------- index worker

void TextBuffer::Impl::startWorker() {
  if (worker.joinable()) return;
  cancel = false;
  worker = std::thread([this] { workerRun(); });
}

void TextBuffer::Impl::stopWorker() {
  if (!worker.joinable()) return;
  {
    std::lock_guard<std::mutex> g(cvMutex);
    cancel = true;
  }
  cv.notify_one();
  worker.join();
  cancel = false;
}

void TextBuffer::Impl::workerRun() {
  Pos pos = indexed.load(std::memory_order_relaxed);
  // A file-backed text is read here in slices (whole cache blocks, so each
  // block's checksum is taken as the index reads it).
  static_assert(kScanSlice % FileSource::kBlock == 0);
  std::unique_ptr<char[]> slice;
  if (file) slice = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kScanSlice));
  while (!cancel.load(std::memory_order_relaxed)) {
    Pos avail = streamed.load(std::memory_order_acquire);
    if (pos >= avail) {
      if (streamDone.load(std::memory_order_acquire)) {
        if (pos >= streamed.load(std::memory_order_acquire)) break;
        continue;
      }
      std::unique_lock<std::mutex> lk(cvMutex);
      cv.wait_for(lk, std::chrono::milliseconds(5), [&] {
        return cancel.load() || streamDone.load() || streamed.load() > pos;
      });
      continue;
    }
    const Pos end = std::min(avail, pos + kScanSlice);
    try {
      if (file) {
        if (!indexFileSlice(pos, end, slice.get())) break;
      } else {
        std::lock_guard<std::mutex> g(blockMutex);
        origLf.scan(original.data() + pos, end - pos, pos, &origFf);
      }
    } catch (const std::bad_alloc&) {
      // An exception leaving this thread would end the process: the owner
      // hears of it as a failed load and the index stays where it was.
      recordLoadError(kStreamOutOfMemory);
      break;
    }
    pos = end;
    indexed.store(pos, std::memory_order_release);
  }
  // The pass is over (not merely paused): whoever reads along hears its end.
  if (file && fileTap && (indexStopped.load(std::memory_order_acquire) || pos >= file->size()))
    fileTap(pos, nullptr, 0);
}

// Reads [pos, end) of the file into `buf`, indexes it and records its block
// checksums. False when the file got shorter or failed under the pass: the
// index ends where it got (the change is the source's to report).
bool TextBuffer::Impl::indexFileSlice(Pos pos, Pos end, char* buf) {
  const Pos got = file->readRaw(pos, end - pos, buf);
  if (got < end - pos) {
    indexStopped.store(true, std::memory_order_release);
    return false;
  }
  origLf.scan(buf, got, pos, &origFf);
  file->recordSums(pos, buf, got);
  if (fileTap) fileTap(pos, buf, got);
  return true;
}

// A small text is indexed where it is loaded; out of memory leaves it
// unindexed and is the load's error, as on the worker.
void TextBuffer::Impl::indexSmallText(Pos size) {
  try {
    origLf.scan(original.data(), size, 0, &origFf);
    indexed = size;
  } catch (const std::bad_alloc&) {
    recordLoadError(kStreamOutOfMemory);
  }
}

// The first failure stays: the index worker may fail before the loader ends.
void TextBuffer::Impl::recordLoadError(uint32_t err) {
  uint32_t none = 0;
  if (err != 0) loadErr.compare_exchange_strong(none, err, std::memory_order_relaxed);
}

bool TextBuffer::Impl::indexComplete() const {
  if (indexStopped.load(std::memory_order_acquire)) return true;
  return !loading && streamDone.load(std::memory_order_acquire) &&
         indexed.load(std::memory_order_acquire) >= streamed.load(std::memory_order_acquire);
}

void TextBuffer::Impl::ensureFinal() {
  if (final || !indexComplete()) return;
  if (worker.joinable()) worker.join();
  for (auto& p : pieces) p = makePiece(p.src, p.start, p.len);
  final = true;
  rebuildTotals(0);
}

void TextBuffer::Impl::ensureIndexed() {
  takeLoaded(true);
  if (final) return;
  if (!indexComplete()) {
    startWorker();
    worker.join();
  }
  ensureFinal();
}

bool TextBuffer::isIndexComplete() const { return d_->indexComplete(); }
Pos TextBuffer::indexedBytes() const { return d_->indexed.load(std::memory_order_acquire); }
void TextBuffer::waitForIndex() const { d_->ensureIndexed(); }
void TextBuffer::cancelIndexing() { d_->stopWorker(); }
void TextBuffer::resumeIndexing() {
  if (!d_->indexComplete()) d_->startWorker();
}

// ---------------------------------------------------------------- pieces and lines

int64_t TextBuffer::Impl::lfLower(uint8_t src, Pos srcPos) const {
  if (src == 0) return origLf.lowerBound(srcPos, origLf.size());
  return std::lower_bound(addLf.begin(), addLf.end(), srcPos) - addLf.begin();
}

int64_t TextBuffer::Impl::lfAt(uint8_t src, int64_t k) const {
  return src == 0 ? origLf.at(k) : addLf[static_cast<size_t>(k)];
}

Piece TextBuffer::Impl::makePiece(uint8_t src, Pos start, Pos len) const {
  Piece p{start, len, 0, 0, src};
  p.firstLf = lfLower(src, start);
  p.lfCount = lfLower(src, start + len) - p.firstLf;
  p.firstFf = ffLower(src, start);
  p.ffCount = ffLower(src, start + len) - p.firstFf;
  return p;
}

size_t TextBuffer::Impl::pieceAt(Pos pos) const {
  return static_cast<size_t>(std::upper_bound(cumLen.begin(), cumLen.end(), pos) -
                             cumLen.begin()) - 1;
}

void TextBuffer::Impl::rebuildTotals(size_t from) {
  cumLen.resize(pieces.size() + 1);
  cumLf.resize(pieces.size() + 1);
  cumFf.resize(pieces.size() + 1);
  for (size_t i = from; i < pieces.size(); ++i) {
    cumLen[i + 1] = cumLen[i] + pieces[i].len;
    cumLf[i + 1] = cumLf[i] + pieces[i].lfCount;
    cumFf[i + 1] = cumFf[i] + pieces[i].ffCount;
  }
}

Line TextBuffer::lineCount() const {
  d_->ensureFinal();
  if (!d_->final) return d_->knownLfs() + 1;
  return d_->cumLf.back() + 1;
}

Line TextBuffer::lineFromPosition(Pos pos) const {
  Impl& d = *d_;
  d.ensureFinal();
  pos = std::clamp<Pos>(pos, 0, length_);
  if (!d.final) return d.origLf.lowerBound(pos, d.origLf.size());
  if (pos >= length_) return d.cumLf.back();
  const size_t i = d.pieceAt(pos);
  const Piece& p = d.pieces[i];
  return d.cumLf[i] + d.lfLower(p.src, p.start + (pos - d.cumLen[i])) - p.firstLf;
}

Pos TextBuffer::lineStart(Line line) const {
  Impl& d = *d_;
  d.ensureFinal();
  if (line == 0) return 0;
  if (line < 0) return -1;
  if (!d.final) return line <= d.knownLfs() ? d.origLf.at(line - 1) + 1 : -1;
  const int64_t k = line - 1;  // the LF that ends the line before
  if (k >= d.cumLf.back()) return -1;
  const size_t i = static_cast<size_t>(
      std::upper_bound(d.cumLf.begin(), d.cumLf.end(), k) - d.cumLf.begin() - 1);
  const Piece& p = d.pieces[i];
  return d.cumLen[i] + (d.lfAt(p.src, p.firstLf + (k - d.cumLf[i])) - p.start) + 1;
}

Pos TextBuffer::lineEnd(Line line) const {
  Impl& d = *d_;
  d.ensureFinal();
  if (line < 0) return -1;
  const Line total = d.final ? d.cumLf.back() : d.knownLfs();
  if (line < total) return lineStart(line + 1) - 1;
  if (line == total && d.final) return length_;
  if (line == total) {
    // The last line the index knows of so far: find its end directly.
    const Pos s = lineStart(line);
    const Pos e = d.nextLineStartImpl(s);
    return (e > s && at(e - 1) == '\n') ? e - 1 : e;
  }
  return -1;
}

std::string_view TextBuffer::Impl::bytesAt(const Piece& p, Pos off) const {
  if (!fileBacked(p.src)) return {srcData(p.src) + p.start + off, static_cast<size_t>(p.len - off)};
  std::string_view v = file->view(p.start + off);
  if (v.empty()) return blanks(p.len - off);
  return v.substr(0, static_cast<size_t>(std::min<Pos>(static_cast<Pos>(v.size()), p.len - off)));
}

std::string_view TextBuffer::Impl::bytesBefore(const Piece& p, Pos off) const {
  if (!fileBacked(p.src)) return {srcData(p.src) + p.start, static_cast<size_t>(off)};
  std::string_view v = file->viewBefore(p.start + off);
  if (v.empty()) return blanks(off);
  if (static_cast<Pos>(v.size()) > off) v.remove_prefix(v.size() - static_cast<size_t>(off));
  return v;
}

Pos TextBuffer::Impl::lineStartAtImpl(Pos pos) const {
  // Walk back piece by piece (block by block in a file) with memrchr.
  while (pos > 0) {
    const size_t i = pieceAt(pos - 1);
    const Piece& p = pieces[i];
    const Pos off = pos - cumLen[i];  // bytes of this piece before pos
    const std::string_view v = bytesBefore(p, off);
    const void* hit = ::memrchr(v.data(), '\n', v.size());
    if (hit) return pos - static_cast<Pos>(v.size()) + (static_cast<const char*>(hit) - v.data()) + 1;
    pos -= static_cast<Pos>(v.size());
  }
  return 0;
}

Pos TextBuffer::Impl::nextLineStartImpl(Pos pos) const {
  const Pos len = cumLen.back();
  while (pos < len) {
    const size_t i = pieceAt(pos);
    const Piece& p = pieces[i];
    const std::string_view v = bytesAt(p, pos - cumLen[i]);
    const void* hit = std::memchr(v.data(), '\n', v.size());
    if (hit) return pos + (static_cast<const char*>(hit) - v.data()) + 1;
    pos += static_cast<Pos>(v.size());
  }
  return len;
}

Pos TextBuffer::lineStartAt(Pos pos) const {
  return d_->lineStartAtImpl(std::clamp<Pos>(pos, 0, length_));
}

Pos TextBuffer::nextLineStart(Pos pos) const {
  return d_->nextLineStartImpl(std::clamp<Pos>(pos, 0, length_));
}

// ---------------------------------------------------------------- text access

char TextBuffer::at(Pos pos) const {
  if (pos < 0 || pos >= length_) return 0;
  const size_t i = d_->pieceAt(pos);
  const Piece& p = d_->pieces[i];
  if (d_->fileBacked(p.src)) return d_->bytesAt(p, pos - d_->cumLen[i])[0];
  return d_->srcData(p.src)[p.start + (pos - d_->cumLen[i])];
}

bool TextBuffer::isLineEndCr(Pos pos) const {
  if (pos < 0 || pos + 1 >= length_ || at(pos + 1) != '\n') return false;
  const char c = at(pos);
  if (c == '\r') return true;
  if (c != ' ') return false;
  const size_t i = d_->pieceAt(pos);
  const Piece& p = d_->pieces[i];
  return d_->fileBacked(p.src) && d_->file->storedByte(p.start + (pos - d_->cumLen[i])) == '\r';
}

Pos TextBuffer::copyText(Pos from, Pos to, char* out) const {
  from = std::clamp<Pos>(from, 0, length_);
  to = std::clamp<Pos>(to, from, length_);
  Pos pos = from;
  while (pos < to) {
    const size_t i = d_->pieceAt(pos);
    const Piece& p = d_->pieces[i];
    const Pos off = pos - d_->cumLen[i];
    const Pos n = std::min(p.len - off, to - pos);
    if (d_->fileBacked(p.src))
      d_->file->copy(p.start + off, n, out);
    else
      std::memcpy(out, d_->srcData(p.src) + p.start + off, static_cast<size_t>(n));
    out += n;
    pos += n;
  }
  return to - from;
}

bool TextBuffer::copyTextForWrite(Pos from, Pos to, char* out) const {
  from = std::clamp<Pos>(from, 0, length_);
  to = std::clamp<Pos>(to, from, length_);
  for (Pos pos = from; pos < to;) {
    const size_t i = d_->pieceAt(pos);
    const Piece& p = d_->pieces[i];
    const Pos off = pos - d_->cumLen[i];
    const Pos n = std::min(p.len - off, to - pos);
    if (!d_->fileBacked(p.src))
      std::memcpy(out, d_->srcData(p.src) + p.start + off, static_cast<size_t>(n));
    else if (!d_->file->copyProven(p.start + off, n, out))
      return false;
    out += n;
    pos += n;
  }
  return true;
}

std::string TextBuffer::text(Pos from, Pos to) const {
  from = std::clamp<Pos>(from, 0, length_);
  to = std::clamp<Pos>(to, from, length_);
  std::string s(static_cast<size_t>(to - from), '\0');
  copyText(from, to, s.data());
  return s;
}

std::string_view TextBuffer::contiguousAt(Pos pos) const {
  if (pos < 0 || pos >= length_) return {};
  const size_t i = d_->pieceAt(pos);
  const Piece& p = d_->pieces[i];
  return d_->bytesAt(p, pos - d_->cumLen[i]);
}

std::string TextBuffer::lineText(Line line) const {
  const Pos s = lineStart(line);
  const Pos e = lineEnd(line);
  if (s < 0 || e < s) return {};
  return text(s, e);
}

int64_t TextBuffer::overheadBytes() const {
  const Impl& d = *d_;
  int64_t n = d.origLf.bytes() + d.origFf.bytes() + static_cast<int64_t>(d.add.capacity()) +
              static_cast<int64_t>((d.addLf.capacity() + d.addFf.capacity()) * 8) +
              static_cast<int64_t>(d.pieces.capacity() * sizeof(Piece)) +
              static_cast<int64_t>((d.cumLen.capacity() + d.cumLf.capacity()) * 8) +
              static_cast<int64_t>(d.runs.capacity() * sizeof(Run)) +
              (d.file ? d.file->cachedBytes() : 0);
  for (const auto& s : d.undo)
    for (const auto& r : s.records)
      n += static_cast<int64_t>((r.oldPieces.size() + r.newPieces.size()) * sizeof(Piece) +
                                (r.oldRuns.size() + r.newRuns.size()) * sizeof(RunSpan));
  return n;
}

int TextBuffer::addChangeListener(ChangeListener listener) {
  const int id = d_->nextListener++;
  d_->listeners.emplace_back(id, std::move(listener));
  return id;
}

void TextBuffer::removeChangeListener(int id) {
  std::erase_if(d_->listeners, [id](const auto& l) { return l.first == id; });
}

}  // namespace tv
