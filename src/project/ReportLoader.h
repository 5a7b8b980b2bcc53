// Loads a report file into one memory block on a worker thread, exactly as the
// view's stream-in through StreamInBlock would receive it (each CR that ends a
// line becomes a blank), so that the open can cut the report into sections on
// the UI thread meanwhile and hand the finished block to the view without a copy.
#pragma once

#include "richedit/buffer/ByteBlock.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace tv {

class ReportLoader {
 public:
  // Bytes asked of StreamInBlock per call: the view's own stream-in block size.
  static constexpr int32_t kChunk = 4 << 20;

  ReportLoader() = default;
  // Cancels and joins a load still running.
  ~ReportLoader();
  ReportLoader(const ReportLoader&) = delete;
  ReportLoader& operator=(const ReportLoader&) = delete;

  // Starts loading `path`; false when it cannot be opened or is not a regular
  // file (nothing runs). The open never blocks.
  bool Start(const std::string& path);
  // Waits for the load; true with the whole file in `block`, false when the
  // file could not be read or its memory could not be had.
  bool Finish(ByteBlock& block);
  // Stops a running load and throws its text away.
  void Cancel();

 private:
  void Run();

  int fd_ = -1;
  int64_t sizeHint_ = 0;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  bool ok_ = false;
  ByteBlock block_;
};

}  // namespace tv
