// The stream-in block reader of report files.
#include "core/StreamInBlock.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tv {

// A cookie of -1 fails, and a nonpositive size or null buffer delivers nothing without reading. A
// signal-interrupted read is retried, and end of file returns success with 0 delivered.
uint32_t StreamInFileBytes(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered) {
  if (delivered) *delivered = 0;
  if (cookie == -1) return kStreamFail;
  if (size <= 0 || buffer == nullptr) return 0;
  ssize_t got;
  do {
    got = ::read(static_cast<int>(cookie), buffer, static_cast<std::size_t>(size));
  } while (got < 0 && errno == EINTR);
  if (got < 0) return kStreamFail;
  if (delivered) *delivered = static_cast<int32_t>(got);
  return 0;
}

// CRs are blanked only after a successful read; on failure the delivered count passed on stays 0.
uint32_t StreamInBlock(intptr_t cookie, uint8_t* buffer, int32_t size, int32_t* delivered) {
  int32_t got = 0;
  const uint32_t err = StreamInFileBytes(cookie, buffer, size, &got);
  if (err == 0) BlankLineEndCRs(buffer, static_cast<std::size_t>(got));
  if (delivered) *delivered = got;
  return err;
}

void BlankLineEndCRs(uint8_t* block, std::size_t size) {
  // Byte k of the file stays character k of the view.
  uint8_t* p = block;
  uint8_t* const end = block + size;
  while (p < end) {
    auto* cr = static_cast<uint8_t*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    if (cr == nullptr) break;
    // A CR that ends the block is blanked whatever byte follows it in the file, and a lone CR
    // inside the block is kept.
    if (cr + 1 == end || cr[1] == '\n') *cr = ' ';
    p = cr + 1;
  }
}

}  // namespace tv
