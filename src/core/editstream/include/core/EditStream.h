// The stream contract between a loader and the text engine, as the report
// readers (StreamInBlock, StreamSection) and TextBuffer's stream-in share it.
// The engine calls the callback with its own buffer until it delivers 0 bytes
// or returns non-zero; `error` then holds that non-zero result.
#pragma once

#include <cstdint>

namespace tv {

// Result of a failed stream callback (the platform's generic failure code).
inline constexpr uint32_t kStreamFail = 0x80004005u;
// The engine ran out of memory for the text or its line index (the platform's
// out-of-memory code).
inline constexpr uint32_t kStreamOutOfMemory = 0x8007000Eu;

// The reason a load failed, for the message naming the file.
inline const char* StreamErrorText(uint32_t error) {
  return error == kStreamOutOfMemory ? "There is not enough memory for the whole report."
                                     : "The report could not be read, or there is not enough memory for it.";
}

// Fills `buffer` with at most `size` bytes and stores the count in `*delivered`.
// Returns 0 to go on, non-zero to stop with that error.
using EditStreamCallback = uint32_t (*)(intptr_t cookie, uint8_t* buffer, int32_t size,
                                        int32_t* delivered);

struct EditStream {
  intptr_t cookie = 0;       // passed to every call unchanged (file handle, section cookie)
  uint32_t error = 0;        // 0, or the callback's non-zero result that ended the stream
  EditStreamCallback callback = nullptr;
};

}  // namespace tv
