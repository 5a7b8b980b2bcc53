#include "project/ReportLoader.h"

#include "core/StreamInBlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tv {

ReportLoader::~ReportLoader() { Cancel(); }

bool ReportLoader::Start(const std::string& path) {
  Cancel();
  // A FIFO or device named like a report must not hold the interface thread:
  // the open never waits, and only a regular file is read.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  sizeHint_ = st.st_size;
  cancel_ = false;
  ok_ = false;
  worker_ = std::thread([this] { Run(); });
  return true;
}

void ReportLoader::Run() {
  // A little room beyond the size seen: a report still being written may grow.
  ByteBlock block = ByteBlock::reserve(sizeHint_ > 0 ? sizeHint_ + 65536 : int64_t(16) << 20);
  if (!block.data()) return;
  int64_t size = 0;
  for (;;) {
    if (cancel_.load(std::memory_order_relaxed)) return;
    int64_t room = block.capacity() - size;
    if (room < 4096) {
      if (!block.grow(std::max(block.capacity() * 2, size + kChunk))) return;
      room = block.capacity() - size;
    }
    const auto ask = static_cast<int32_t>(std::min<int64_t>(room, kChunk));
    int32_t delivered = 0;
    if (StreamInBlock(fd_, reinterpret_cast<uint8_t*>(block.data() + size), ask, &delivered) != 0) return;
    if (delivered <= 0) break;
    size += std::min(delivered, ask);
  }
  block.setSize(size);
  block.shrinkToFit();
  block_ = std::move(block);
  ok_ = true;
}

bool ReportLoader::Finish(ByteBlock& block) {
  if (worker_.joinable()) worker_.join();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  const bool ok = ok_;
  if (ok) block = std::move(block_);
  block_ = ByteBlock();
  ok_ = false;
  return ok;
}

void ReportLoader::Cancel() {
  cancel_ = true;
  ByteBlock dropped;
  Finish(dropped);
}

}  // namespace tv
