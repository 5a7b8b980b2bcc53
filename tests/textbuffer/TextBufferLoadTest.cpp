// Background stream-in: the final text equals a synchronous load byte for byte
// (report files through StreamInBlock, CRs at the block boundaries), readers
// see a consistent prefix while the loader runs, operations on the whole text
// wait for it, and cancelling or destroying the buffer stops it cleanly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>

#include "core/StreamInBlock.h"
#include "richedit/buffer/LineFeedIndex.h"
#include "richedit/buffer/TextBuffer.h"

namespace tv {
namespace {

constexpr int32_t kChunk = 4096;

// A report with CR LF line ends, and CRs placed so that block boundaries fall
// between CR and LF, right after a lone CR, and right before a CR LF pair.
std::string crLfReport(size_t bytes) {
  std::string s;
  for (int line = 0; s.size() < bytes; ++line) {
    if (line % 60 == 0) s += '\f';
    s += "ITEM " + std::to_string(line) + std::string(20 + line % 70, ' ') + "12.50\r\n";
    if (line % 9 == 0) s += "lone\rcarriage return\r\n";
  }
  s.resize(bytes);
  for (size_t b = kChunk; b + 2 < s.size(); b += kChunk) {
    switch ((b / kChunk) % 4) {
      case 0: s[b - 1] = '\r'; s[b] = '\n'; break;       // CR | LF
      case 1: s[b - 1] = '\r'; s[b] = 'x'; break;        // lone CR | text
      case 2: s[b] = '\r'; s[b + 1] = '\n'; break;       // | CR LF
      default: s[b - 1] = '\r'; s[b] = '\r'; s[b + 1] = '\n'; break;  // CR | CR LF
    }
  }
  s.back() = '\r';  // a CR as the very last byte
  return s;
}

// What StreamInBlock makes of `file` when it is asked for blocks of kChunk
// bytes: each CR before an LF, or last in its block, becomes a blank.
std::string expectedText(const std::string& file) {
  std::string t = file;
  for (size_t i = 0; i < t.size(); ++i)
    if (file[i] == '\r' && (i + 1 == t.size() || (i + 1) % kChunk == 0 || file[i + 1] == '\n'))
      t[i] = ' ';
  return t;
}

struct TempFile {
  std::string path;
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/tv-load-XXXXXX";
    const int fd = ::mkstemp(name);
    path = name;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  ~TempFile() { ::unlink(path.c_str()); }
};

// Loads `path` through StreamInBlock; returns the text once the load is over.
std::string loadFile(const std::string& path, int64_t hint, bool background, int* releases) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  EditStream es;
  es.cookie = fd;
  es.callback = &StreamInBlock;
  StreamInOptions o;
  o.chunkSize = kChunk;
  o.sizeHint = hint;
  o.backgroundIndexFrom = 1;
  if (background) {
    o.backgroundLoadFrom = 1;
    o.foregroundBytes = 2 * kChunk;
  }
  o.releaseCookie = [releases](intptr_t cookie) {
    ++*releases;
    ::close(static_cast<int>(cookie));
  };
  TextBuffer b;
  b.streamIn(es, o);
  EXPECT_EQ(es.error, 0u);
  b.waitForLoad();
  EXPECT_FALSE(b.isLoading());
  EXPECT_EQ(b.loadError(), 0u);
  b.waitForIndex();
  EXPECT_EQ(b.lineCount(), b.lineFromPosition(b.length()) + 1);
  return b.text(0, b.length());
}

TEST(TextBufferBackgroundLoad, GivesTheSynchronousTextAtEveryBlockBoundary) {
  const std::string file = crLfReport(600 * kChunk + 123);
  const std::string expected = expectedText(file);
  TempFile f(file);
  const auto size = static_cast<int64_t>(file.size());
  // Hint right, and hint too small: the block grows in place as it is read, or
  // where it cannot, the owner reads the rest where the block may move.
  for (const int64_t hint : {size, size * 2 / 3, size / 3}) {
    SCOPED_TRACE(hint);
    int syncReleases = 0, bgReleases = 0;
    const std::string sync = loadFile(f.path, hint, false, &syncReleases);
    const std::string bg = loadFile(f.path, hint, true, &bgReleases);
    EXPECT_TRUE(sync == expected);
    EXPECT_TRUE(bg == sync);
    EXPECT_EQ(syncReleases, 1);
    EXPECT_EQ(bgReleases, 1);
  }
}

// A stream the test lets through a step at a time: the callback waits until
// `allowed` covers what it is asked for (or the stream is opened wide), and
// can be slowed down per call.
struct GatedSource {
  std::string data;
  std::mutex m;
  std::condition_variable cv;
  size_t allowed = 0;
  size_t pos = 0;  // under m
  std::atomic<int> calls{0};
  std::atomic<int> releases{0};
  std::chrono::microseconds delay{0};

  static uint32_t callback(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
    auto* s = reinterpret_cast<GatedSource*>(cookie);
    ++s->calls;
    if (s->delay.count() > 0) std::this_thread::sleep_for(s->delay);
    std::unique_lock<std::mutex> lk(s->m);
    const size_t want = std::min(s->pos + static_cast<size_t>(size), s->data.size());
    s->cv.wait(lk, [&] { return s->allowed >= want; });
    const size_t n = want - s->pos;
    std::memcpy(buf, s->data.data() + s->pos, n);
    s->pos = want;
    *delivered = static_cast<int32_t>(n);
    return 0;
  }
  void allow(size_t n) {
    {
      std::lock_guard<std::mutex> g(m);
      allowed = std::min(std::max(allowed, n), data.size());
    }
    cv.notify_all();
  }
  size_t position() {
    std::lock_guard<std::mutex> g(m);
    return pos;
  }
  void start(TextBuffer& b, size_t foreground) {
    EditStream es;
    es.cookie = reinterpret_cast<intptr_t>(this);
    es.callback = &GatedSource::callback;
    StreamInOptions o;
    o.chunkSize = kChunk;
    o.sizeHint = static_cast<int64_t>(data.size());
    o.backgroundLoadFrom = 1;
    o.foregroundBytes = static_cast<int64_t>(foreground);
    o.backgroundIndexFrom = 1;
    o.releaseCookie = [this](intptr_t cookie) {
      EXPECT_EQ(cookie, reinterpret_cast<intptr_t>(this));
      ++releases;
    };
    EXPECT_EQ(b.streamIn(es, o), static_cast<int64_t>(std::min(foreground, data.size())));
    EXPECT_EQ(es.error, 0u);
  }
};

std::string lfText(size_t bytes) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) s += "line " + std::to_string(i) + std::string(i % 37, '-') + '\n';
  s.resize(bytes);
  return s;
}

// The answers of a buffer part-way through a load hold for exactly the prefix
// it has taken in.
void expectConsistentPrefix(const TextBuffer& b, const std::string& full) {
  const Pos len = b.length();
  ASSERT_LE(len, static_cast<Pos>(full.size()));
  const std::string prefix = full.substr(0, static_cast<size_t>(len));
  ASSERT_TRUE(b.text(0, len) == prefix);
  const auto lfs = static_cast<Line>(std::count(prefix.begin(), prefix.end(), '\n'));
  // The index may lag behind the text, never run ahead of it.
  const Line known = b.lineCount() - 1;
  ASSERT_LE(known, lfs);
  // The worker may index further between two calls: a line it has added since
  // must still start inside the prefix, after one of its line feeds.
  const Pos after = b.lineStart(known + 1);
  if (after != -1) {
    ASSERT_LE(after, len);
    ASSERT_EQ(prefix[static_cast<size_t>(after) - 1], '\n');
  }
  if (known > 0) {
    ASSERT_EQ(prefix[static_cast<size_t>(b.lineStart(known)) - 1], '\n');
  }
  ASSERT_LE(b.lineEnd(known), len);
  // Positions past the text answer as its end does (the later call may have
  // seen more of the index, never less).
  const Line beyond = b.lineFromPosition(len + 1000);
  ASSERT_LE(beyond, b.lineFromPosition(len));
  ASSERT_LE(beyond, lfs);
  // Line navigation never looks past the prefix either.
  ASSERT_EQ(b.nextLineStart(b.lineStartAt(len)), len);
}

TEST(TextBufferBackgroundLoad, ReadersSeeAConsistentPrefixThatGrowsOnlyWhenTakenIn) {
  GatedSource src;
  src.data = lfText(64 * kChunk + 77);
  src.allow(3 * kChunk);
  TextBuffer b;
  std::vector<TextChange> changes;
  b.addChangeListener([&](const TextChange& c) { changes.push_back(c); });
  src.start(b, 3 * kChunk);
  EXPECT_TRUE(b.isLoading());
  EXPECT_FALSE(b.isIndexComplete());
  EXPECT_EQ(b.length(), 3 * kChunk);
  expectConsistentPrefix(b, src.data);

  for (size_t step = 5; step <= 70; step += 5) {
    src.allow(step * kChunk);
    // The text changes only when the owner takes the new bytes in.
    const Pos before = b.length();
    while (src.position() < std::min(step * kChunk, src.data.size()))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_EQ(b.length(), before);
    expectConsistentPrefix(b, src.data);
    changes.clear();
    while (b.isLoading() && b.length() < static_cast<Pos>(src.position())) b.takeLoaded();
    for (const TextChange& c : changes) {
      EXPECT_TRUE(c.loaded);
      EXPECT_FALSE(c.reset);
      EXPECT_EQ(c.removed, 0);
    }
    if (!changes.empty()) {
      EXPECT_EQ(changes.front().pos, before);
    }
    expectConsistentPrefix(b, src.data);
  }
  b.waitForLoad();
  EXPECT_FALSE(b.isLoading());
  EXPECT_FALSE(b.isModified());
  EXPECT_TRUE(b.text(0, b.length()) == src.data);
  b.waitForIndex();
  EXPECT_EQ(b.lineCount(), std::count(src.data.begin(), src.data.end(), '\n') + 1);
  EXPECT_EQ(src.releases.load(), 1);
}

TEST(TextBufferBackgroundLoad, WholeTextOperationsWaitForTheLoad) {
  struct Op {
    const char* name;
    std::function<void(TextBuffer&, GatedSource&)> run;
  };
  const std::vector<Op> ops = {
      {"find", [](TextBuffer& b, GatedSource& s) {
         EXPECT_EQ(b.find("THE END", 0, FR_DOWN), static_cast<Pos>(s.data.size()) - 7);
       }},
      {"insert", [](TextBuffer& b, GatedSource& s) {
         b.insert(0, "!");
         EXPECT_TRUE(b.text(0, b.length()) == "!" + s.data);
         EXPECT_TRUE(b.undo());
       }},
      {"format all", [](TextBuffer& b, GatedSource& s) {
         CharFormat f;
         f.mask = CFM_BOLD;
         f.effects = CFE_BOLD;
         b.setCharFormatAll(f);
         EXPECT_EQ(b.length(), static_cast<Pos>(s.data.size()));
         EXPECT_TRUE(b.charFormat(0, b.length()).mask & CFM_BOLD);
       }},
      {"replace all", [](TextBuffer& b, GatedSource&) {
         EXPECT_EQ(b.replaceAll("THE END", "FIN", FR_MATCHCASE), 1);
       }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    GatedSource src;
    src.data = lfText(40 * kChunk) + "THE END";
    src.allow(2 * kChunk);
    TextBuffer b;
    src.start(b, 2 * kChunk);
    ASSERT_TRUE(b.isLoading());
    std::thread opener([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      src.allow(src.data.size());
    });
    op.run(b, src);
    opener.join();
    EXPECT_FALSE(b.isLoading());
  }
}

TEST(TextBufferBackgroundLoad, CancelAndDestructionStopTheLoaderAndReleaseTheStreamOnce) {
  // cancelLoad: what arrived stays, and is the whole text from then on.
  {
    GatedSource src;
    src.data = lfText(200 * kChunk);
    src.allow(src.data.size());
    src.delay = std::chrono::microseconds(300);
    TextBuffer b;
    src.start(b, kChunk);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    b.cancelLoad();
    EXPECT_FALSE(b.isLoading());
    EXPECT_EQ(src.releases.load(), 1);
    const int calls = src.calls.load();
    const Pos len = b.length();
    EXPECT_GE(len, kChunk);
    EXPECT_LT(len, static_cast<Pos>(src.data.size()));
    EXPECT_EQ(len, static_cast<Pos>(src.position()));
    EXPECT_TRUE(b.text(0, len) == src.data.substr(0, static_cast<size_t>(len)));
    b.waitForIndex();
    EXPECT_EQ(b.lineCount(), std::count(src.data.begin(), src.data.begin() + len, '\n') + 1);
    b.insert(len, "end");
    EXPECT_EQ(b.text(len, b.length()), "end");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(src.calls.load(), calls);
  }
  // Destroying the buffer (the window closes) mid-load: the loader stops, the
  // stream is given back once and no listener hears of it.
  for (const bool loadAgain : {false, true}) {
    GatedSource src;
    src.data = lfText(200 * kChunk);
    src.allow(src.data.size());
    src.delay = std::chrono::microseconds(300);
    int heard = 0;
    {
      auto b = std::make_unique<TextBuffer>();
      src.start(*b, kChunk);
      b->addChangeListener([&](const TextChange&) { ++heard; });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (loadAgain) {
        b->setText("another text");  // a new load also ends the running one
        EXPECT_EQ(b->text(0, b->length()), "another text");
        heard = 0;
      }
    }
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(src.releases.load(), 1);
    const int calls = src.calls.load();
    EXPECT_LT(src.position(), src.data.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(src.calls.load(), calls);
  }
}

TEST(TextBufferBackgroundLoad, SmallTextsAndFailuresStaySynchronous) {
  // Below the threshold the whole stream is read at once; the stream is still
  // released once.
  GatedSource src;
  src.data = lfText(10 * kChunk);
  src.allow(src.data.size());
  EditStream es;
  es.cookie = reinterpret_cast<intptr_t>(&src);
  es.callback = &GatedSource::callback;
  StreamInOptions o;
  o.chunkSize = kChunk;
  o.sizeHint = static_cast<int64_t>(src.data.size());
  o.backgroundLoadFrom = o.sizeHint + 1;
  o.foregroundBytes = kChunk;
  o.releaseCookie = [&](intptr_t) { ++src.releases; };
  TextBuffer b;
  EXPECT_EQ(b.streamIn(es, o), o.sizeHint);
  EXPECT_FALSE(b.isLoading());
  EXPECT_EQ(src.releases.load(), 1);

  // A stream that ends within the first bytes needs no loader either.
  GatedSource shortSrc;
  shortSrc.data = "short\n";
  shortSrc.allow(6);
  shortSrc.start(b, kChunk);
  EXPECT_FALSE(b.isLoading());
  EXPECT_EQ(b.text(0, b.length()), "short\n");
  EXPECT_EQ(shortSrc.releases.load(), 1);

  // A failure in the background keeps what arrived and is reported.
  struct Failing {
    static uint32_t callback(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
      auto* n = reinterpret_cast<std::atomic<int>*>(cookie);
      if (++*n > 5) {
        *delivered = 0;
        return kStreamFail;
      }
      std::memset(buf, 'a', static_cast<size_t>(size));
      *delivered = size;
      return 0;
    }
  };
  std::atomic<int> n{0};
  EditStream fes;
  fes.cookie = reinterpret_cast<intptr_t>(&n);
  fes.callback = &Failing::callback;
  o.sizeHint = 100 * kChunk;
  o.backgroundLoadFrom = 1;
  o.releaseCookie = nullptr;
  EXPECT_EQ(b.streamIn(fes, o), kChunk);
  EXPECT_EQ(fes.error, 0u);
  b.waitForLoad();
  EXPECT_EQ(b.loadError(), kStreamFail);
  EXPECT_EQ(b.length(), 5 * kChunk);
}

// The index worker running out of memory neither ends the process nor goes
// unreported: the load fails with the out-of-memory code, the text stays.
TEST(TextBufferBackgroundLoad, IndexOutOfMemoryIsALoadError) {
  const std::string text(size_t(10) << 20, '\n');  // 10 index chunks
  for (const int64_t chunks : {int64_t(0), int64_t(2)}) {
    SCOPED_TRACE(chunks);
    TextBuffer b;
    LineFeedIndex::FailChunksAfterForTest(chunks);
    b.setText(text);
    b.waitForIndex();
    LineFeedIndex::FailChunksAfterForTest(-1);
    EXPECT_EQ(b.loadError(), kStreamOutOfMemory);
    EXPECT_FALSE(b.isIndexComplete());
    EXPECT_EQ(b.length(), static_cast<int64_t>(text.size()));
  }
  // A new load starts clean.
  TextBuffer b;
  b.setText(text);
  b.waitForIndex();
  EXPECT_EQ(b.loadError(), 0u);
  EXPECT_TRUE(b.isIndexComplete());
}

}  // namespace
}  // namespace tv
