// Loading rich text into the text engine the way the report document does
// (a background load from 8 MB on, formats taken in as the text arrives),
// against the plain-text load of the same text through StreamInBlock. Each
// run is its own process so that its peak memory is its own:
//   rtf_bench rtf FILE.rtf     first screen, whole text, MB/s, peak memory
//   rtf_bench plain FILE.txt   the same for plain text
//   rtf_bench text FILE.rtf OUT.txt   writes the text the reader shows (setup)
//   rtf_bench save FILE.rtf OUT.rtf  loads as above, then writes it back as the
//                        report document saves (in 1 MB pieces): time, sizes, ratio
//   rtf_bench escapes MB [UNIT]  a generated source of MB megabytes of one escape
//                        (default a broken "\'"; "\'41" gives text): time, peak memory
// Figures only; bench/rtf/rtf-vs-writer.sh runs them side by side.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/StreamInBlock.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/rtf/RtfStreamIn.h"
#include "richedit/rtf/RtfWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// CPU time of the process (all threads) so far, in ms: the figure that a
// busy machine disturbs least.
double CpuMs() {
  rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The process's peak resident memory so far, in bytes.
int64_t PeakRss() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return -1;
}

uint32_t ReadRaw(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
  const ssize_t got = ::read(static_cast<int>(cookie), buf, static_cast<size_t>(size));
  *delivered = got > 0 ? static_cast<int32_t>(got) : 0;
  return got < 0 ? tv::kStreamFail : 0;
}

int Load(bool rich, const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  struct stat st {};
  ::fstat(fd, &st);
  const int64_t before = PeakRss();
  tv::StreamInOptions options;
  options.sizeHint = st.st_size;
  options.backgroundLoadFrom = int64_t(8) << 20;  // as the report document opens files
  options.releaseCookie = [fd](intptr_t) { ::close(fd); };
  tv::EditStream stream;
  stream.cookie = fd;
  stream.callback = &tv::StreamInBlock;
  std::shared_ptr<tv::RtfStreamIn> reader;
  if (rich) {
    tv::EditStream source;
    source.cookie = fd;
    source.callback = &ReadRaw;
    reader = std::make_shared<tv::RtfStreamIn>(source);
    options.formatRuns = reader;
    options.prefault = false;  // as the report document reads rich text
    stream = reader->stream();
  }
  tv::TextBuffer buf;
  const double cpu0 = CpuMs();
  const auto t0 = Clock::now();
  buf.streamIn(stream, options);
  const auto t1 = Clock::now();
  const int64_t first = buf.length();
  buf.waitForLoad();
  const auto t2 = Clock::now();
  const double cpu = CpuMs() - cpu0;
  buf.waitForIndex();
  const auto t3 = Clock::now();
  int64_t runs = 0;
  buf.forEachFormatRun(0, buf.length(), [&](tv::Pos, tv::Pos, const tv::CharFormat&) { ++runs; });
  const int64_t peak = PeakRss() - before;
  const double mb = static_cast<double>(st.st_size) / 1e6;
  const int64_t budget = buf.length() + runs * 16 + (int64_t(32) << 20);
  std::printf("%-5s %8.1f MB source  first screen %7.1f ms (%lld bytes)  whole text %8.1f ms = %6.1f MB/s (CPU %7.1f ms = %6.1f MB/s)"
              "  indexed %8.1f ms  text %7.1f MB  runs %lld  peak +%6.1f MB (text + runs + 32 MB = %6.1f MB)%s\n",
              rich ? "rtf" : "plain", mb, Ms(t0, t1), static_cast<long long>(first), Ms(t0, t2), mb / (Ms(t0, t2) / 1e3), cpu, mb / (cpu / 1e3),
              Ms(t0, t3), static_cast<double>(buf.length()) / 1e6, static_cast<long long>(runs),
              static_cast<double>(peak) / 1e6, static_cast<double>(budget) / 1e6,
              reader && reader->warnings() ? "  WARNINGS" : "");
  return 0;
}

int WriteText(const char* rtf, const char* out) {
  const int fd = ::open(rtf, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  tv::EditStream source;
  source.cookie = fd;
  source.callback = &ReadRaw;
  const auto r = tv::RtfStreamIn::ReadAll(source, 4 << 20);
  ::close(fd);
  std::ofstream(out, std::ios::binary) << r.text;
  return 0;
}

// The file loaded the way Load() does, then written back through the writer in
// 1 MB pieces (as the document's save drives it) to OUT: the save's time and
// the size against the source's.
int Save(const char* path, const char* out) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  struct stat st {};
  ::fstat(fd, &st);
  tv::StreamInOptions options;
  options.sizeHint = st.st_size;
  options.prefault = false;
  tv::EditStream stream;
  tv::TextBuffer buf;
  tv::StreamInRichText(buf, fd, options, stream);  // as the document loads it
  buf.waitForLoad();
  std::FILE* f = std::fopen(out, "wb");
  if (!f) {
    std::perror(out);
    return 1;
  }
  int64_t written = 0;
  const tv::RtfWriter::Sink sink = [&](const char* d, size_t n) {
    written += static_cast<int64_t>(n);
    return std::fwrite(d, 1, n, f) == n;
  };
  const double cpu0 = CpuMs();
  const auto t0 = Clock::now();
  tv::RtfWriter w(buf);
  bool ok = w.writeHeader(sink);
  for (tv::Pos pos = 0; ok && pos < buf.length(); pos += 1 << 20)
    ok = w.writeBody(sink, pos, std::min<tv::Pos>(buf.length(), pos + (1 << 20)));
  ok = ok && w.writeEnd(sink);
  ok = std::fclose(f) == 0 && ok;
  const auto t1 = Clock::now();
  const double mb = static_cast<double>(st.st_size) / 1e6;
  std::printf("save  %8.1f MB source -> %8.1f MB written (%.3fx)  %8.1f ms = %6.1f MB/s (CPU %7.1f ms)%s\n", mb,
              static_cast<double>(written) / 1e6, static_cast<double>(written) / static_cast<double>(st.st_size),
              Ms(t0, t1), mb / (Ms(t0, t1) / 1e3), CpuMs() - cpu0, ok ? "" : "  FAILED");
  return ok ? 0 : 1;
}

// A source of "{\rtf1 " and then `unit` over and over, `total` bytes, never stored.
struct Repeat {
  std::string unit;
  int64_t left;
  bool head = true;
  static uint32_t Read(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
    auto* r = reinterpret_cast<Repeat*>(cookie);
    int32_t n = 0;
    if (r->head) {
      std::memcpy(buf, "{\\rtf1 ", 7);
      n = 7;
      r->head = false;
    }
    const auto u = static_cast<int32_t>(r->unit.size());
    while (n + u <= size && r->left > 0) {
      std::memcpy(buf + n, r->unit.data(), r->unit.size());
      n += u;
      r->left -= u;
    }
    *delivered = n;
    return 0;
  }
};

int Escapes(int64_t mb, const char* unit) {
  Repeat rep{unit, mb * 1000 * 1000};
  tv::EditStream source;
  source.cookie = reinterpret_cast<intptr_t>(&rep);
  source.callback = &Repeat::Read;
  auto reader = std::make_shared<tv::RtfStreamIn>(source);
  tv::StreamInOptions options;
  options.formatRuns = reader;
  options.prefault = false;
  tv::EditStream stream = reader->stream();
  const int64_t before = PeakRss();
  const double cpu0 = CpuMs();
  const auto t0 = Clock::now();
  tv::TextBuffer buf;
  buf.streamIn(stream, options);
  const auto t1 = Clock::now();
  std::printf("escapes %lld MB of \"%s\": %.1f ms (CPU %.1f ms = %.1f MB/s), text %lld bytes, peak +%.1f MB, warnings \"%s\"\n",
              static_cast<long long>(mb), unit, Ms(t0, t1), CpuMs() - cpu0, mb / ((CpuMs() - cpu0) / 1e3),
              static_cast<long long>(buf.length()), static_cast<double>(PeakRss() - before) / 1e6,
              tv::RtfWarningText(reader->warnings()).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "rtf") == 0) return Load(true, argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "plain") == 0) return Load(false, argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "text") == 0) return WriteText(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "save") == 0) return Save(argv[2], argv[3]);
  if (argc >= 3 && std::strcmp(argv[1], "escapes") == 0) return Escapes(std::atoll(argv[2]), argc >= 4 ? argv[3] : "\\'");
  std::fprintf(stderr, "usage: rtf_bench rtf FILE | plain FILE | text FILE.rtf OUT.txt | save FILE.rtf OUT.rtf\n");
  return 2;
}
