// Rich text through the stream-in contract (see RtfStreamIn.h).
#include "richedit/rtf/RtfStreamIn.h"

#include <algorithm>

#include <unistd.h>

#include "core/StreamInBlock.h"

namespace tv {

// Piece sizes below 64 are raised to 64, and that same clamped size is both the buffer's length
// and the size asked of the source, so a source read never writes past the buffer.
RtfStreamIn::RtfStreamIn(EditStream source, int32_t pieceSize)
    : source_(source),
      piece_(std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(std::max<int32_t>(pieceSize, 64)))),
      pieceSize_(static_cast<size_t>(std::max<int32_t>(pieceSize, 64))) {}

// The cookie is this object's address, so the object must outlive every call the engine makes
// through the returned stream.
EditStream RtfStreamIn::stream() {
  EditStream s;
  s.cookie = reinterpret_cast<intptr_t>(this);
  s.callback = &RtfStreamIn::Callback;
  return s;
}

uint32_t RtfStreamIn::Callback(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered) {
  return reinterpret_cast<RtfStreamIn*>(cookie)->read(buffer, size, delivered);
}

// Fills `out` by alternating source reads with parsing. A new piece is fetched only when the
// current one is used up, the source has not ended and the reader has no text waiting for room.
// Once no piece comes, finish() is called and the loop only drains the reader's pending text with
// n = 0.
uint32_t RtfStreamIn::read(uint8_t* out, int32_t size, int32_t* delivered) {
  *delivered = 0;
  if (size <= 0) return 0;
  const auto cap = static_cast<size_t>(size);
  size_t written = 0;
  while (written < cap) {
    if (piecePos_ == pieceLen_ && !sourceEnded_ && !reader_.hasPendingText()) {
      // The document's last brace ends the reading: what follows is not text.
      int32_t got = 0;
      const uint32_t rc = reader_.ended() ? 0
                                          : source_.callback(source_.cookie, piece_.get(),
                                                             static_cast<int32_t>(pieceSize_), &got);
      if (rc != 0) {
        failure_ = rc;
        sourceError_.store(rc, std::memory_order_release);
      }
      piecePos_ = 0;
      // A failed read, an empty read or an ended document leaves the piece empty. A `got` larger
      // than the piece is cut to it: got 2,000,000 with 1,048,576-byte pieces keeps 1,048,576.
      pieceLen_ = rc == 0 && got > 0 && !reader_.ended() ? std::min<size_t>(static_cast<size_t>(got), pieceSize_) : 0;
      if (pieceLen_ == 0) {
        sourceEnded_ = true;
        // Runs once: sourceEnded_ stays set, which blocks any further fetch.
        reader_.finish();
      }
    }
    size_t used = 0;
    size_t wrote = 0;
    reader_.parse(piece_.get() + piecePos_, pieceLen_ - piecePos_, &used, out + written, cap - written, &wrote);
    piecePos_ += used;
    written += wrote;
    // After the end, the loop keeps calling parse until the pending text is out or `out` is full.
    if (sourceEnded_ && !reader_.hasPendingText()) break;
    if (used == 0 && wrote == 0 && piecePos_ < pieceLen_) break;  // cannot happen; never spin
  }
  publish();
  *delivered = static_cast<int32_t>(written);
  // The error and the warnings come only on a call that delivers nothing after the end. Text read
  // before a failure still reaches the engine first, and warnings() reads 0 until then.
  if (written == 0 && sourceEnded_) {
    warnings_.store(reader_.warnings(), std::memory_order_release);
    return failure_;
  }
  return 0;
}

// Runs are moved out of the reader; formats are copied from the first one not yet published. This
// depends on the reader's table only growing, so earlier ids keep their entries.
void RtfStreamIn::publish() {
  std::vector<FormatRun> runs = reader_.takeRuns();
  const std::vector<CharFormat>& formats = reader_.formats();
  std::lock_guard<std::mutex> g(mutex_);
  pending_.insert(pending_.end(), runs.begin(), runs.end());
  if (published_.size() < formats.size()) published_.insert(published_.end(), formats.begin() + static_cast<std::ptrdiff_t>(published_.size()), formats.end());
}

// The caller's formats vector's length says how many formats it already has; only the rest are
// appended. Runs starting before `upTo` are handed over in order; the others stay queued for a
// later call.
void RtfStreamIn::takeFormatRuns(Pos upTo, std::vector<FormatRun>& runs, std::vector<CharFormat>& formats) {
  std::lock_guard<std::mutex> g(mutex_);
  if (formats.size() < published_.size())
    formats.insert(formats.end(), published_.begin() + static_cast<std::ptrdiff_t>(formats.size()), published_.end());
  // Stopping at the first run at or past `upTo` assumes the queue is in ascending start order.
  const auto end = std::find_if(pending_.begin(), pending_.end(), [upTo](const FormatRun& r) { return r.start >= upTo; });
  runs.insert(runs.end(), pending_.begin(), end);
  pending_.erase(pending_.begin(), end);
}

// Drives the same callback the engine would, appending each delivery until an error or an empty
// delivery. A source error ends the loop but is not reported in the Result; only the warnings are.
RtfStreamIn::Result RtfStreamIn::ReadAll(EditStream source, int32_t outputPiece) {
  RtfStreamIn in(source);
  Result r;
  std::vector<uint8_t> buf(static_cast<size_t>(std::max<int32_t>(outputPiece, 1)));
  for (;;) {
    int32_t got = 0;
    const uint32_t rc = Callback(reinterpret_cast<intptr_t>(&in), buf.data(), static_cast<int32_t>(buf.size()), &got);
    if (got > 0) r.text.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(got));
    if (rc != 0 || got <= 0) break;
  }
  in.takeFormatRuns(static_cast<Pos>(r.text.size()), r.runs, r.formats);
  r.warnings = in.warnings();
  return r;
}

std::shared_ptr<RtfStreamIn> StreamInRichText(TextBuffer& text, int fd, StreamInOptions options, EditStream& stream) {
  EditStream source;
  source.cookie = fd;
  source.callback = &StreamInFileBytes;  // a CR LF inside markup is no text at all
  auto reader = std::make_shared<RtfStreamIn>(source);
  // The engine's cookie is the reader; the file is what must be closed.
  options.releaseCookie = [fd](intptr_t) { ::close(fd); };
  // Holding the reader here keeps alive the object that the stream's cookie points to, for as long
  // as the engine reads.
  options.formatRuns = reader;
  // The text is smaller than its source: pages are mapped as the text needs
  // them, not for the whole source ahead of time.
  options.prefault = false;
  stream = reader->stream();
  text.streamIn(stream, options);
  return reader;
}

}  // namespace tv
