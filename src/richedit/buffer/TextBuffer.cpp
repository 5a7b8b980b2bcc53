// TextBuffer: loading (block take-over, stream-in), the LF index and its
// worker thread, line queries over the piece table, and text access.
#include "richedit/buffer/TextBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <sys/mman.h>

#include "richedit/buffer/TextBufferImpl.h"

namespace tv {
namespace {
constexpr Pos kScanSlice = Pos(1) << 20;  // the worker publishes progress per MiB
constexpr int64_t kAdoptBackgroundFrom = int64_t(8) << 20;
constexpr Pos kPrefaultFrom = Pos(64) << 20;
constexpr Pos kPrefaultStep = Pos(8) << 20;
constexpr int kMadvPopulateWrite = 23;  // MADV_POPULATE_WRITE (Linux 5.14), absent from older headers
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

TextBuffer::TextBuffer() : d_(std::make_unique<Impl>(*this)) {}
TextBuffer::~TextBuffer() = default;

// ---------------------------------------------------------------- loading

void TextBuffer::Impl::resetForLoad() {
  stopWorker();
  original = ByteBlock();
  origLf.clear();
  add.clear();
  add.shrink_to_fit();
  addLf.clear();
  pieces.clear();
  cumLen.assign(1, 0);
  cumLf.assign(1, 0);
  final = true;
  streamed = 0;
  streamDone = true;
  indexed = 0;
  runs.clear();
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
    runs.push_back(Run{0, 0});
  }
  final = false;
  q.length_ = size;
  ensureFinal();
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
    d_->origLf.scan(d_->original.data(), size, 0);
    d_->indexed = size;
  }
  d_->finishLoad(size);
}

void TextBuffer::setText(std::string_view text) {
  adoptBlock(ByteBlock::copyOf(text.data(), static_cast<int64_t>(text.size())));
}

int64_t TextBuffer::streamIn(EditStream& stream, const StreamInOptions& options) {
  Impl& d = *d_;
  d.resetForLoad();
  const int32_t chunk = std::max<int32_t>(options.chunkSize, 4096);
  ByteBlock block = ByteBlock::reserve(options.sizeHint > 0 ? options.sizeHint + 65536
                                                            : Pos(16) << 20);
  if (!block.data() || !stream.callback) {
    stream.error = kStreamFail;
    d.finishLoad(0);
    return 0;
  }
  d.original = std::move(block);
  d.streamDone = false;
  // With the size known, a helper thread maps the block's pages in ahead of the
  // callback's copies (MADV_POPULATE_WRITE leaves their contents alone): first
  // touches of new memory cost more than the copy itself on many machines.
  std::atomic<bool> stopPrefault{false};
  std::thread prefault;
  if (options.prefault && options.sizeHint >= kPrefaultFrom) {
    char* base = d.original.data();
    const Pos cap = d.original.capacity();
    prefault = std::thread([base, cap, &stopPrefault] {
      for (Pos off = 0; off < cap && !stopPrefault.load(std::memory_order_relaxed);
           off += kPrefaultStep) {
        const Pos n = std::min(kPrefaultStep, cap - off);
        if (::madvise(base + off, static_cast<size_t>(n), kMadvPopulateWrite) != 0) break;
      }
    });
  }
  auto endPrefault = [&] {
    stopPrefault = true;
    if (prefault.joinable()) prefault.join();
  };
  bool background = false;
  Pos size = 0;
  for (;;) {
    Pos room = d.original.capacity() - size;
    if (room < 4096) {
      endPrefault();  // growing may move the block
      std::lock_guard<std::mutex> g(d.blockMutex);
      if (!d.original.grow(std::max(d.original.capacity() * 2, size + chunk))) {
        stream.error = kStreamFail;
        break;
      }
      room = d.original.capacity() - size;
    }
    const auto ask = static_cast<int32_t>(std::min<Pos>(room, chunk));
    int32_t delivered = 0;
    const uint32_t rc = stream.callback(stream.cookie,
                                        reinterpret_cast<uint8_t*>(d.original.data() + size),
                                        ask, &delivered);
    if (rc != 0) {
      stream.error = rc;
      break;
    }
    if (delivered <= 0) break;
    size += std::min(delivered, ask);  // a callback claiming more than asked is not trusted
    d.streamed.store(size, std::memory_order_release);
    if (!background && size >= options.backgroundIndexFrom) {
      background = true;
      d.startWorker();
    } else if (background) {
      { std::lock_guard<std::mutex> g(d.cvMutex); }
      d.cv.notify_one();
    }
  }
  endPrefault();
  {
    std::lock_guard<std::mutex> g(d.blockMutex);
    d.original.setSize(size);
    d.original.shrinkToFit();
  }
  {
    std::lock_guard<std::mutex> g(d.cvMutex);
    d.streamDone = true;
  }
  d.cv.notify_one();
  if (!background) {
    d.origLf.scan(d.original.data(), size, 0);
    d.indexed = size;
  }
  d.finishLoad(size);
  return size;
}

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
    {
      std::lock_guard<std::mutex> g(blockMutex);
      origLf.scan(original.data() + pos, end - pos, pos);
    }
    pos = end;
    indexed.store(pos, std::memory_order_release);
  }
}

bool TextBuffer::Impl::indexComplete() const {
  return streamDone.load(std::memory_order_acquire) &&
         indexed.load(std::memory_order_acquire) >= original.size();
}

void TextBuffer::Impl::ensureFinal() {
  if (final || !indexComplete()) return;
  if (worker.joinable()) worker.join();
  for (auto& p : pieces) p = makePiece(p.src, p.start, p.len);
  final = true;
  rebuildTotals(0);
}

void TextBuffer::Impl::ensureIndexed() {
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
  return p;
}

size_t TextBuffer::Impl::pieceAt(Pos pos) const {
  return static_cast<size_t>(std::upper_bound(cumLen.begin(), cumLen.end(), pos) -
                             cumLen.begin()) - 1;
}

void TextBuffer::Impl::rebuildTotals(size_t from) {
  cumLen.resize(pieces.size() + 1);
  cumLf.resize(pieces.size() + 1);
  for (size_t i = from; i < pieces.size(); ++i) {
    cumLen[i + 1] = cumLen[i] + pieces[i].len;
    cumLf[i + 1] = cumLf[i] + pieces[i].lfCount;
  }
}

Line TextBuffer::lineCount() const {
  d_->ensureFinal();
  if (!d_->final) return d_->origLf.size() + 1;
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
  if (!d.final) return line <= d.origLf.size() ? d.origLf.at(line - 1) + 1 : -1;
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
  const Line total = d.final ? d.cumLf.back() : d.origLf.size();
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

Pos TextBuffer::Impl::lineStartAtImpl(Pos pos) const {
  // Walk back piece by piece with memrchr.
  while (pos > 0) {
    const size_t i = pieceAt(pos - 1);
    const Piece& p = pieces[i];
    const Pos off = pos - cumLen[i];  // bytes of this piece before pos
    const char* base = srcData(p.src) + p.start;
    const void* hit = ::memrchr(base, '\n', static_cast<size_t>(off));
    if (hit) return cumLen[i] + (static_cast<const char*>(hit) - base) + 1;
    pos = cumLen[i];
  }
  return 0;
}

Pos TextBuffer::Impl::nextLineStartImpl(Pos pos) const {
  const Pos len = cumLen.back();
  while (pos < len) {
    const size_t i = pieceAt(pos);
    const Piece& p = pieces[i];
    const Pos off = pos - cumLen[i];
    const char* base = srcData(p.src) + p.start;
    const void* hit = std::memchr(base + off, '\n', static_cast<size_t>(p.len - off));
    if (hit) return cumLen[i] + (static_cast<const char*>(hit) - base) + 1;
    pos = cumLen[i + 1];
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
  return d_->srcData(p.src)[p.start + (pos - d_->cumLen[i])];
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
    std::memcpy(out, d_->srcData(p.src) + p.start + off, static_cast<size_t>(n));
    out += n;
    pos += n;
  }
  return to - from;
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
  const Pos off = pos - d_->cumLen[i];
  return {d_->srcData(p.src) + p.start + off, static_cast<size_t>(p.len - off)};
}

std::string TextBuffer::lineText(Line line) const {
  const Pos s = lineStart(line);
  const Pos e = lineEnd(line);
  if (s < 0 || e < s) return {};
  return text(s, e);
}

int64_t TextBuffer::overheadBytes() const {
  const Impl& d = *d_;
  int64_t n = d.origLf.bytes() + static_cast<int64_t>(d.add.capacity()) +
              static_cast<int64_t>(d.addLf.capacity() * 8) +
              static_cast<int64_t>(d.pieces.capacity() * sizeof(Piece)) +
              static_cast<int64_t>((d.cumLen.capacity() + d.cumLf.capacity()) * 8) +
              static_cast<int64_t>(d.runs.capacity() * sizeof(Run));
  for (const auto& s : d.undo)
    for (const auto& r : s.records)
      n += static_cast<int64_t>((r.oldPieces.size() + r.newPieces.size()) * sizeof(Piece) +
                                (r.oldRuns.size() + r.newRuns.size()) * sizeof(RunSpan));
  return n;
}

void TextBuffer::setChangeListener(ChangeListener listener) { d_->listener = std::move(listener); }

}  // namespace tv
