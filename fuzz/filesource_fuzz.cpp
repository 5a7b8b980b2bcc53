// libFuzzer target: FileSource, the text read from its file through the block
// cache, with the file changing under it between reads. The input is a
// report (a short pattern repeated over up to five cache blocks, with CRs and
// LFs where the input puts them) and then a program: reads of every kind at
// any place, steps of the index pass, looks at the file, and changes to it -
// grown, truncated, rewritten (with a new time, or keeping size and time),
// replaced by rename, deleted.
//
// What must hold: a byte handed out as the text is the opened file's byte as
// shown (a CR before an LF, or last in the file, as a blank), or a blank where
// the read says it failed; never a byte of the changed file. The only
// exception is a rewrite that keeps size and time in blocks the index pass
// has not read yet: nothing can see it there. Once the file changed in size or
// time, check() reports a change.
//   scripts/fuzz filesource_fuzz 60
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "richedit/buffer/FileSource.h"

namespace {

using tv::FileSource;
using tv::SourceChange;
constexpr int64_t kBlock = FileSource::kBlock;

const std::string& ScratchDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/filesource_fuzz.XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool WriteAll(int fd, const char* data, size_t n, off_t at) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, data, n, at);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
    at += w;
  }
  return true;
}

struct Run {
  std::string stored;  // the file as opened
  std::string shown;   // ... with the line-end rule
  std::vector<bool> stealthy;  // blocks rewritten unseen (same size and time, not yet indexed)
  bool changedOpenly = false;  // size or time moved
  int64_t indexed = 0;          // the index pass's position
  std::unique_ptr<FileSource> src;

  bool Unseeable(int64_t pos) const { return stealthy[static_cast<size_t>(pos / kBlock)]; }

  // Bytes handed out as shown text at `pos`: the opened file's, a blank when
  // `blanksAllowed`, or (`storedAllowed`) the byte as stored.
  void Expect(int64_t pos, const char* got, int64_t n, bool blanksAllowed, bool storedAllowed = false) const {
    for (int64_t i = 0; i < n; ++i) {
      const int64_t at = pos + i;
      if (Unseeable(at)) continue;
      const char c = got[i];
      const size_t k = static_cast<size_t>(at);
      Check(c == shown[k] || (blanksAllowed && c == ' ') || (storedAllowed && c == stored[k]));
    }
  }
};

std::string Shown(const std::string& stored) {
  std::string s = stored;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '\r' && s[i + 1] == '\n') s[i] = ' ';
  if (!s.empty() && s.back() == '\r') s.back() = ' ';
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string path = ScratchDir() + "/r.srp";
  ::unlink(path.c_str());

  Run run;
  const int64_t length = in.ConsumeIntegralInRange<int64_t>(0, 5 * kBlock);
  std::string pattern = in.ConsumeRandomLengthString(64);
  if (pattern.empty()) pattern = "ab\r\n";
  run.stored.resize(static_cast<size_t>(length));
  for (int64_t i = 0; i < length; ++i) run.stored[static_cast<size_t>(i)] = pattern[static_cast<size_t>(i) % pattern.size()];
  run.shown = Shown(run.stored);
  run.stealthy.assign(static_cast<size_t>(length / kBlock + 2), false);

  // The writer keeps the opened inode, so changes reach it after a rename or unlink too.
  const int writer = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (writer < 0) return 0;
  if (!WriteAll(writer, run.stored.data(), run.stored.size(), 0)) {
    ::close(writer);
    return 0;
  }
  struct stat opened {};
  ::fstat(writer, &opened);
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int64_t cache = in.ConsumeIntegralInRange<int64_t>(2, 4) * kBlock;
  run.src = FileSource::Open(reader, path, cache);
  Check(run.src != nullptr && run.src->size() == length);
  FileSource& src = *run.src;

  int64_t fileSize = length;
  int64_t tick = 0;  // new modification times: whole seconds after the original
  std::vector<char> buf;
  for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
    const int op = in.ConsumeIntegralInRange(0, 13);
    const int64_t pos = length ? in.ConsumeIntegralInRange<int64_t>(0, length - 1) : 0;
    const int64_t n = in.ConsumeIntegralInRange<int64_t>(0, 2 * kBlock + 7);
    const int64_t count = std::min(n, length - pos);
    switch (op) {
      case 0: {
        const std::string_view v = src.view(pos);
        Check(v.size() <= static_cast<size_t>(length - pos));
        run.Expect(pos, v.data(), static_cast<int64_t>(v.size()), false);
        break;
      }
      case 1: {
        const int64_t end = std::min(length, pos + 1);
        const std::string_view v = src.viewBefore(end);
        Check(v.size() <= static_cast<size_t>(end));
        run.Expect(end - static_cast<int64_t>(v.size()), v.data(), static_cast<int64_t>(v.size()), false);
        break;
      }
      case 2:
      case 3: {
        if (count <= 0) break;
        buf.assign(static_cast<size_t>(count), '\0');
        const bool ok = op == 2 ? src.copy(pos, count, buf.data()) : src.copyForScan(pos, count, buf.data());
        run.Expect(pos, buf.data(), count, !ok, op == 3);
        break;
      }
      case 4: {
        if (count <= 0) break;
        buf.assign(static_cast<size_t>(count), '\0');
        const int64_t got = src.readUncached(pos, count, buf.data());
        Check(got >= 0 && got <= count);
        // Past the cache and its checks: the caller looks at readable() after
        // a look at the file, so only an unchanged file must read as opened.
        if (!run.changedOpenly) run.Expect(pos, buf.data(), got, false);
        break;
      }
      case 5: {
        const int64_t start = pos / kBlock * kBlock;
        const int64_t len = std::min(length - start, std::max<int64_t>(1, n / kBlock) * kBlock);
        if (len <= 0) break;
        buf.assign(static_cast<size_t>(len), '\0');
        if (src.readStoredChecked(start, len, buf.data()))
          for (int64_t i = 0; i < len; ++i)
            Check(run.Unseeable(start + i) || buf[static_cast<size_t>(i)] == run.stored[static_cast<size_t>(start + i)]);
        break;
      }
      case 6: {  // the next slice of the index pass, as the index worker reads it
        if (run.indexed >= length) break;
        const int64_t end = std::min(length, run.indexed + std::max<int64_t>(1, n / kBlock) * kBlock);
        buf.assign(static_cast<size_t>(end - run.indexed), '\0');
        const int64_t got = src.readRaw(run.indexed, end - run.indexed, buf.data());
        if (got < end - run.indexed) break;  // the pass stops; the source knows why
        src.recordSums(run.indexed, buf.data(), got);
        run.indexed = end;
        break;
      }
      case 7: {
        const SourceChange c = src.check();
        if (run.changedOpenly) Check(c != SourceChange::None);
        break;
      }
      case 8:    // grown
      case 9:    // truncated
      case 10:   // rewritten with a new time
      case 11: {  // rewritten keeping size and time
        if (op == 8) {
          const std::string more = in.ConsumeRandomLengthString(300);
          if (!WriteAll(writer, more.empty() ? "x" : more.data(), more.empty() ? 1 : more.size(), fileSize)) break;
          fileSize += static_cast<int64_t>(more.empty() ? 1 : more.size());
        } else if (op == 9) {
          const int64_t to = fileSize ? in.ConsumeIntegralInRange<int64_t>(0, fileSize - 1) : 0;
          if (fileSize == 0 || ::ftruncate(writer, to) != 0) break;
          fileSize = to;
        } else {
          if (fileSize == 0) break;
          const int64_t at = std::min(pos, fileSize - 1);
          std::string bytes = in.ConsumeRandomLengthString(64);
          if (bytes.empty()) bytes = "Z";
          bytes.resize(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(bytes.size()), fileSize - at)));
          struct stat before {};
          ::fstat(writer, &before);
          if (!WriteAll(writer, bytes.data(), bytes.size(), at)) break;
          if (op == 11) {
            const timespec keep[2] = {before.st_atim, before.st_mtim};
            ::futimens(writer, keep);
            // Unseen only where nothing else moved and the index has not read it.
            if (!run.changedOpenly && run.indexed < length)
              for (int64_t b = at / kBlock; b <= (at + static_cast<int64_t>(bytes.size()) - 1) / kBlock; ++b)
                if ((b + 1) * kBlock > run.indexed) run.stealthy[static_cast<size_t>(b)] = true;
            break;
          }
        }
        const timespec later[2] = {{0, UTIME_OMIT}, {opened.st_mtim.tv_sec + ++tick, opened.st_mtim.tv_nsec}};
        ::futimens(writer, later);
        run.changedOpenly = true;
        break;
      }
      case 12: {  // replaced: another file takes the name
        const std::string other = ScratchDir() + "/new.srp";
        const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) break;
        WriteAll(fd, "other\n", 6, 0);
        ::close(fd);
        ::rename(other.c_str(), path.c_str());
        break;
      }
      case 13:
        ::unlink(path.c_str());
        break;
    }
    // The first change wins, and a change is never forgotten.
    if (run.changedOpenly && op == 7) Check(src.change() != SourceChange::None);
  }
  run.src.reset();
  ::close(writer);
  ::unlink(path.c_str());
  return 0;
}
