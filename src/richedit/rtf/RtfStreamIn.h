// RtfStreamIn: rich text through the engine's stream-in contract. It reads the
// rich-text source from another stream (a file's callback, in pieces) and is
// itself the stream the engine reads: its callback writes the text straight
// into the engine's buffer, and the engine takes the format runs from it as
// the text arrives (also during a background load).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/EditStream.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/rtf/RtfReader.h"

namespace tv {

class RtfStreamIn final : public FormatRunSource {
 public:
  // `source` delivers the rich-text bytes; it is read in pieces of `pieceSize`.
  explicit RtfStreamIn(EditStream source, int32_t pieceSize = 1 << 20);

  // The stream to hand to TextBuffer::streamIn (its cookie is this object,
  // which must live until the stream has been read: keep the shared pointer
  // in StreamInOptions::formatRuns).
  EditStream stream();

  // The RtfWarning bits once the stream has ended (0 before).
  uint32_t warnings() const { return warnings_.load(std::memory_order_acquire); }
  // The source's error that ended the stream early (0: none).
  uint32_t sourceError() const { return sourceError_.load(std::memory_order_acquire); }

  void takeFormatRuns(Pos upTo, std::vector<FormatRun>& runs, std::vector<CharFormat>& formats) override;

  // Reads a whole source into text and runs (tests, tools, benchmarks).
  struct Result {
    std::string text;
    std::vector<FormatRun> runs;
    std::vector<CharFormat> formats;
    uint32_t warnings = 0;
  };
  static Result ReadAll(EditStream source, int32_t outputPiece = 1 << 16);

 private:
  static uint32_t Callback(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered);
  uint32_t read(uint8_t* out, int32_t size, int32_t* delivered);
  void publish();

  EditStream source_;
  std::unique_ptr<uint8_t[]> piece_;  // not zeroed: only what the source fills is touched
  size_t pieceSize_ = 0;
  size_t piecePos_ = 0;
  size_t pieceLen_ = 0;
  bool sourceEnded_ = false;
  uint32_t failure_ = 0;  // the source's error, returned once the text before it is out
  RtfReader reader_;

  std::mutex mutex_;  // guards what the owner thread takes
  std::vector<FormatRun> pending_;
  std::vector<CharFormat> published_;
  std::atomic<uint32_t> warnings_{0};
  std::atomic<uint32_t> sourceError_{0};
};

// Reads the open file `fd` as rich text into `text`. `options` are the plain
// load's; the file is closed when the engine has read it (or at once when the
// load fails to start). Returns the reader, whose warnings() tell, once the
// load has ended, what was wrong with the file; `stream.error` as streamIn sets it.
std::shared_ptr<RtfStreamIn> StreamInRichText(TextBuffer& text, int fd, StreamInOptions options, EditStream& stream);

}  // namespace tv
