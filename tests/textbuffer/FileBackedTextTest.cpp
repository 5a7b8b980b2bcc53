// A text read from its file on demand behaves as the same bytes held in memory
// (lines, reads across cache blocks and evictions, search, edits and undo), and
// a file that changes underneath is noticed without ever showing its new bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "richedit/buffer/FileSource.h"
#include "richedit/buffer/TextBuffer.h"

namespace tv {
namespace {

constexpr int64_t kBlock = FileSource::kBlock;

// A report with CR LF line ends and CRs around the cache block boundaries.
std::string report(int64_t bytes) {
  std::string s;
  s.reserve(static_cast<size_t>(bytes) + 200);
  for (int line = 0; static_cast<int64_t>(s.size()) < bytes; ++line) {
    if (line % 60 == 0) s += '\f';
    s += "ITEM " + std::to_string(line) + std::string(10 + line % 70, ' ') + "Pump 12.50\r\n";
    if (line % 9 == 0) s += "lone\rcarriage return\r\n";
  }
  s.resize(static_cast<size_t>(bytes));
  for (int64_t b = kBlock; b + 2 < bytes; b += kBlock) {
    const auto i = static_cast<size_t>(b);
    switch ((b / kBlock) % 3) {
      case 0: s[i - 1] = '\r'; s[i] = '\n'; break;  // CR | LF
      case 1: s[i - 1] = '\r'; s[i] = 'x'; break;   // lone CR | text: stays a CR
      default: s[i] = '\r'; s[i + 1] = '\n'; break;  // | CR LF
    }
  }
  s.back() = '\r';  // a CR last in the file ends its line
  return s;
}

// The text a report shows: each CR before an LF, or last in the file, a blank.
std::string shown(std::string s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] == '\n')) s[i] = ' ';
  return s;
}

struct TempFile {
  std::string path;
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/tv-filetext-XXXXXX";
    const int fd = ::mkstemp(name);
    path = name;
    write(fd, bytes);
    ::close(fd);
  }
  ~TempFile() { ::unlink(path.c_str()); }
  static void write(int fd, const std::string& bytes) {
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int open() const { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
};

// A cache of 8 blocks: reading a text of a few MiB end to end evicts blocks.
constexpr int64_t kCache = 8 * kBlock;

bool openInto(TextBuffer& b, const TempFile& f) { return b.openFile(f.open(), f.path, kCache); }

// Past the cache, and past the size from which the index runs on the worker.
const std::string& bigReport() {
  static const std::string s = report(33 * kBlock + 12345);
  return s;
}

TEST(FileBackedText, ReadsAndLinesMatchTheSameBytesInMemory) {
  const std::string& file = bigReport();
  const std::string text = shown(file);
  TempFile f(file);
  TextBuffer fb, mem;
  ASSERT_TRUE(openInto(fb, f));
  mem.setText(text);
  EXPECT_TRUE(fb.isFileBacked());
  EXPECT_FALSE(mem.isFileBacked());
  ASSERT_EQ(fb.length(), mem.length());
  // The first screen is there before the index is.
  EXPECT_EQ(fb.text(0, 4000), text.substr(0, 4000));
  EXPECT_EQ(fb.nextLineStart(0), mem.nextLineStart(0));
  fb.waitForIndex();
  mem.waitForIndex();
  ASSERT_EQ(fb.lineCount(), mem.lineCount());
  EXPECT_TRUE(fb.text(0, fb.length()) == text);

  std::mt19937_64 rng(7);
  const int64_t len = fb.length();
  for (int i = 0; i < 200; ++i) {
    // Half of the probes sit right at a cache block boundary.
    int64_t pos = static_cast<int64_t>(rng() % static_cast<uint64_t>(len));
    if (i % 2) pos = std::min<int64_t>(len - 1, pos / kBlock * kBlock + int64_t(rng() % 5) - 2);
    pos = std::max<int64_t>(pos, 0);
    ASSERT_EQ(fb.at(pos), mem.at(pos)) << pos;
    ASSERT_EQ(fb.lineStartAt(pos), mem.lineStartAt(pos)) << pos;
    ASSERT_EQ(fb.nextLineStart(pos), mem.nextLineStart(pos)) << pos;
    const Line line = mem.lineFromPosition(pos);
    ASSERT_EQ(fb.lineFromPosition(pos), line);
    ASSERT_EQ(fb.lineText(line), mem.lineText(line));
    ASSERT_EQ(fb.text(pos, pos + kBlock + 9), mem.text(pos, pos + kBlock + 9));
  }
  // A painter walks the text view by view; each view stays as the cache moves on.
  std::string walked;
  for (int64_t pos = 0; pos < len;) {
    const std::string_view v = fb.contiguousAt(pos);
    ASSERT_FALSE(v.empty());
    ASSERT_LE(v.size(), static_cast<size_t>(kBlock));
    fb.at(len - 1 - pos);  // another read between: the view must not be evicted
    walked.append(v);
    pos += static_cast<int64_t>(v.size());
  }
  EXPECT_TRUE(walked == text);
  EXPECT_LE(fb.overheadBytes() - mem.overheadBytes(), kCache + (int64_t(1) << 20)) << "the cache is bounded";
}

// A range of a file is a text like the file's: the same bytes with the
// same line-end rule, a CR at the range's end blank when the file's next
// byte is an LF; the file's own size is what a change is measured against.
TEST(FileBackedText, ARangeOfTheFileIsTheTextOfThoseBytes) {
  const std::string& file = bigReport();
  TempFile f(file);
  const int64_t size = static_cast<int64_t>(file.size());
  // A CR LF pair cut between its CR and its LF, inside the cache's blocks.
  const int64_t cut = static_cast<int64_t>(file.find("\r\n", 3 * kBlock + 17)) + 1;
  const struct {
    int64_t begin, end;
  } cases[] = {{0, size}, {kBlock + 5, cut}, {cut, size}, {cut - 1, cut + 1}, {7, 7}, {size - 3, -1}};
  for (const auto& c : cases) {
    const int64_t end = c.end < 0 ? size : c.end;
    TextBuffer b;
    FileOpenOptions options;
    options.cacheBytes = kCache;
    options.begin = c.begin;
    options.end = c.end;
    ASSERT_TRUE(b.openFile(f.open(), f.path, options)) << c.begin;
    b.waitForIndex();
    const std::string want = shown(file).substr(static_cast<size_t>(c.begin), static_cast<size_t>(end - c.begin));
    ASSERT_EQ(b.length(), end - c.begin) << c.begin;
    EXPECT_TRUE(b.text(0, b.length()) == want) << c.begin << ".." << end;
    TextBuffer mem;
    mem.setText(want);
    mem.waitForIndex();
    EXPECT_EQ(b.lineCount(), mem.lineCount()) << c.begin;
    EXPECT_EQ(b.pageCount(), mem.pageCount()) << c.begin;
    EXPECT_EQ(b.checkSource(), SourceChange::None) << c.begin;
  }
}

// The index pass hands every block it reads to whoever reads along, once, in
// order, and says when it is done: a small text read where it is opened and
// a big one read on the worker.
TEST(FileBackedText, TheIndexPassHandsOnEveryBlockItReads) {
  for (const int64_t bytes : {int64_t(5000), 33 * kBlock + 12345}) {
    const std::string file = report(bytes);
    TempFile f(file);
    std::string heard;
    int ends = 0;
    bool inOrder = true;
    TextBuffer b;
    FileOpenOptions options;
    options.tap = [&](int64_t pos, const char* raw, int64_t n) {
      if (n == 0) {
        ++ends;
        return;
      }
      inOrder = inOrder && pos == static_cast<int64_t>(heard.size());
      heard.append(raw, static_cast<size_t>(n));
    };
    ASSERT_TRUE(b.openFile(f.open(), f.path, options));
    b.waitForIndex();
    EXPECT_TRUE(inOrder) << bytes;
    EXPECT_TRUE(heard == file) << bytes;  // as stored: no line-end rule
    EXPECT_EQ(ends, 1) << bytes;
  }
}

TEST(FileBackedText, SearchFindsWhatTheMemoryTextFinds) {
  const std::string& file = bigReport();
  TempFile f(file);
  TextBuffer mem;
  mem.setText(shown(file));
  const int64_t len = mem.length();
  struct Case {
    std::string needle;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {"ITEM 1000 ", FR_DOWN | FR_MATCHCASE},
      {"item 1000 ", FR_DOWN},
      {"pump", FR_DOWN | FR_WHOLEWORD},
      {"ITEM 5", 0},
      {"return \n", FR_DOWN},              // the blank that stands for a CR
      {"\rx", FR_DOWN | FR_MATCHCASE},     // the lone CRs at block boundaries
      // The file is searched as stored, a CR taken for a blank; each such
      // hit must be a blank as shown (a CR before an LF), not a lone CR.
      {"12.50 ", FR_DOWN | FR_MATCHCASE},
      {" \nitem", FR_DOWN},
      {"50 \n", 0},
      {"12.50\r", FR_DOWN | FR_MATCHCASE},
      {"lone carriage", FR_DOWN},
      {"lone carriage", 0},
      {"not in this report", FR_DOWN},
      {"not in this report", 0},
  };
  // On one thread, and with long stretches shared with a second thread
  // (each reading its own blocks past the cache).
  for (const Pos shareFrom : {Pos(32) << 20, Pos(100000)}) {
    SCOPED_TRACE(shareFrom);
    TextBufferOptions options;
    options.searchOnTwoThreadsFrom = shareFrom;
    TextBuffer fb(options);
    ASSERT_TRUE(openInto(fb, f));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.needle);
      for (const int64_t from : {int64_t(0), kBlock - 3, 17 * kBlock + 1, len / 2, len}) {
        EXPECT_EQ(fb.find(c.needle, from, c.flags), mem.find(c.needle, from, c.flags)) << from;
      }
      // Across the whole text, matches that straddle cache blocks and windows
      // (the two threads have a test of their own).
      int64_t count = shareFrom < len ? 100 : 0;
      if (c.flags & FR_DOWN) {
        for (int64_t p = fb.find(c.needle, 0, c.flags); p >= 0 && count < 100;
             p = fb.find(c.needle, p + 1, c.flags), ++count)
          ASSERT_EQ(p, mem.find(c.needle, p, c.flags));
      } else {
        for (int64_t from = len; from >= 0 && count < 100; ++count) {
          const Pos p = fb.find(c.needle, from, c.flags);
          ASSERT_EQ(p, mem.find(c.needle, from, c.flags)) << from;
          from = p < 0 ? -1 : p + static_cast<Pos>(c.needle.size()) - 1;
        }
      }
    }
  }
}

// A search through the whole file, either way, reads it past the cache: the
// cache (in the engine's overhead) holds what it held before, whatever the
// windows' edges cut through.
TEST(FileBackedText, ASearchOfTheWholeFileLeavesTheCacheAsItWas) {
  TempFile f(bigReport());
  TextBuffer fb;
  ASSERT_TRUE(openInto(fb, f));
  fb.waitForIndex();
  ASSERT_FALSE(fb.text(0, 100).empty());  // the first screen's block is held
  const int64_t before = fb.overheadBytes();
  EXPECT_EQ(fb.find("not in this report", 0, FR_DOWN), -1);
  EXPECT_EQ(fb.find("NOT IN THIS REPORT", fb.length(), FR_MATCHCASE), -1);
  EXPECT_EQ(fb.overheadBytes(), before);
}

// A long stretch is searched on two threads, the helper reading the file in
// MiB chunks: matches at chunk edges, on either side of the split and at it,
// in both directions, are those the memory text finds.
TEST(FileBackedText, SearchOnTwoThreadsFindsWhatTheMemoryTextFinds) {
  constexpr Pos kMiB = Pos(1) << 20;
  std::string file;
  while (file.size() < static_cast<size_t>(4 * kMiB + 5000)) file += "filler line of a report page  \r\n";
  const std::vector<Pos> at = {kMiB - 5, 2 * kMiB - 1, 2 * kMiB + 40, 3 * kMiB, 4 * kMiB - 3};
  for (const Pos p : at) file.replace(static_cast<size_t>(p), 8, "NEEDLE\r\n");
  TempFile f(file);
  TextBufferOptions options;
  options.searchOnTwoThreadsFrom = 4096;
  TextBuffer fb(options), mem;
  ASSERT_TRUE(openInto(fb, f));
  mem.setText(shown(file));
  fb.waitForIndex();
  const Pos len = mem.length();
  std::mt19937_64 rng(11);
  for (int k = 0; k < 60; ++k) {
    const Pos p = at[static_cast<size_t>(k) % at.size()];
    const Pos from = std::clamp<Pos>(p - static_cast<Pos>(rng() % (3 * kMiB / 2)), 0, len);
    const Pos to = std::clamp<Pos>(p + static_cast<Pos>(rng() % (3 * kMiB / 2)), from, len);
    for (const char* needle : {"NEEDLE", "needle \n", "EDLE\r"}) {
      SCOPED_TRACE(needle);
      EXPECT_EQ(fb.find(needle, from, FR_DOWN, to), mem.find(needle, from, FR_DOWN, to)) << from << " " << to;
      EXPECT_EQ(fb.find(needle, to, 0, from), mem.find(needle, to, 0, from)) << from << " " << to;
    }
  }
}

// Find All's worker reads the file past the cache: the same hits as in memory,
// also over pieces split by an edit and matches straddling a piece's end.
TEST(FileBackedText, FindAllListsWhatTheMemoryTextLists) {
  const std::string& file = bigReport();
  TempFile f(file);
  TextBuffer fb, mem;
  ASSERT_TRUE(openInto(fb, f));
  mem.setText(shown(file));
  auto findAll = [](TextBuffer& b, const std::string& n, uint32_t flags) {
    b.startFindAll(n, flags);
    std::vector<Pos> hits;
    while (b.takeFindAllHits(hits) == TextBuffer::FindAllState::Running) std::this_thread::yield();
    return hits;
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& [needle, flags] : std::vector<std::pair<std::string, uint32_t>>{
             {"Pump 12", FR_MATCHCASE}, {"pump", FR_WHOLEWORD}, {"return \n", 0}, {"absent", 0}}) {
      SCOPED_TRACE(needle);
      EXPECT_EQ(findAll(fb, needle, flags), findAll(mem, needle, flags));
    }
    for (TextBuffer* b : {&fb, &mem}) b->insert(5 * kBlock + 3, "Pu");  // "Pu" + "mp ..." somewhere
  }
}

TEST(FileBackedText, EditsUndoAndReplaceAllWorkOverTheFile) {
  const std::string file = report(3 * kBlock + 77);
  TempFile f(file);
  TextBuffer fb, mem;
  ASSERT_TRUE(openInto(fb, f));
  mem.setText(shown(file));
  for (TextBuffer* b : {&fb, &mem}) {
    b->insert(kBlock - 1, "<inserted across a block>\n");
    b->erase(2 * kBlock - 10, 2 * kBlock + 10);
    b->replace(5, 9, "REPLACED");
    b->replaceAll("Pump", "Valve", FR_MATCHCASE);
  }
  EXPECT_TRUE(fb.text(0, fb.length()) == mem.text(0, mem.length()));
  EXPECT_EQ(fb.lineCount(), mem.lineCount());
  EXPECT_EQ(fb.find("Valve 12.50", fb.length(), 0), mem.find("Valve 12.50", mem.length(), 0));
  while (fb.canUndo()) fb.undo();
  EXPECT_TRUE(fb.text(0, fb.length()) == shown(file));
  EXPECT_FALSE(fb.isModified());
  fb.redo();
  fb.redo();
  EXPECT_TRUE(fb.isModified());
  EXPECT_EQ(fb.sourceChange(), SourceChange::None);
}

TEST(FileBackedText, OnlyARegularFileIsTaken) {
  TextBuffer b;
  b.setText("before");
  EXPECT_FALSE(b.openFile(::open("/tmp", O_RDONLY | O_DIRECTORY), "/tmp"));
  EXPECT_EQ(b.length(), 0);
  EXPECT_FALSE(b.isFileBacked());
  EXPECT_FALSE(b.openFile(-1, "/nowhere"));
  TempFile empty("");
  ASSERT_TRUE(openInto(b, empty));
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(b.lineCount(), 1);
  EXPECT_TRUE(b.isIndexComplete());
}

// What each kind of change does to a text whose first block was read (held)
// and whose later blocks were not.
TEST(FileBackedText, AChangedFileIsReportedAndItsNewBytesNeverShown) {
  const std::string file = report(8 * kBlock);
  const std::string text = shown(file);
  const int64_t far = 6 * kBlock + 100;  // never read before the change
  enum class How { Truncate, Grow, OverwriteKeepingTime, RewriteSameBytes, Delete, ReplaceByRename };
  struct Case {
    How how;
    SourceChange expected;
    bool wholeTextStays;  // the open descriptor still reads the text as it was
    bool writable;        // a write of the text can prove every byte it takes from the file
  };
  for (const Case c : {Case{How::Truncate, SourceChange::Truncated, false, false},
                       Case{How::Grow, SourceChange::Grown, false, true},
                       Case{How::OverwriteKeepingTime, SourceChange::Modified, false, false},
                       Case{How::RewriteSameBytes, SourceChange::Modified, false, true},
                       Case{How::Delete, SourceChange::Deleted, true, true},
                       Case{How::ReplaceByRename, SourceChange::Replaced, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.how));
    TempFile f(file);
    TextBuffer b;
    ASSERT_TRUE(openInto(b, f));
    b.waitForIndex();
    ASSERT_EQ(b.text(0, 100), text.substr(0, 100));  // block 0 is held from here on
    struct stat before {};
    ::stat(f.path.c_str(), &before);
    const std::string other(file.size(), 'Z');
    switch (c.how) {
      case How::Truncate: ASSERT_EQ(::truncate(f.path.c_str(), 3 * kBlock), 0); break;
      case How::Grow: {
        const int fd = ::open(f.path.c_str(), O_WRONLY | O_APPEND);
        TempFile::write(fd, "\fMORE PAGES\r\n");
        ::close(fd);
        break;
      }
      case How::OverwriteKeepingTime: {
        // Same size and time: only the index pass's checksums can tell.
        const int fd = ::open(f.path.c_str(), O_WRONLY);
        TempFile::write(fd, other);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(fd, times);
        ::close(fd);
        break;
      }
      case How::RewriteSameBytes: {
        // Another time, the same bytes: only reading them again can tell.
        const int fd = ::open(f.path.c_str(), O_WRONLY | O_TRUNC);
        TempFile::write(fd, file);
        timespec later = before.st_mtim;
        later.tv_sec += 5;
        const timespec times[2] = {before.st_atim, later};
        ::futimens(fd, times);
        ::close(fd);
        break;
      }
      case How::Delete: ::unlink(f.path.c_str()); break;
      case How::ReplaceByRename: {
        const TempFile replacement(other);
        ASSERT_EQ(::rename(replacement.path.c_str(), f.path.c_str()), 0);
        break;
      }
    }
    if (c.how != How::OverwriteKeepingTime) {
      EXPECT_EQ(b.checkSource(), c.expected);
    }
    const std::string farText = b.text(far, far + 50);
    EXPECT_EQ(b.sourceChange(), c.expected);
    EXPECT_EQ(b.length(), static_cast<int64_t>(file.size())) << "the text keeps its length";
    EXPECT_EQ(b.text(0, 100), text.substr(0, 100)) << "what was held stays";
    EXPECT_EQ(farText, c.wholeTextStays ? text.substr(static_cast<size_t>(far), 50) : std::string(50, ' '));
    EXPECT_EQ(b.find("ZZZ", 0, FR_DOWN), -1) << "new bytes are never read";
    // The text stays usable: edits and undo. A write takes only bytes proven
    // to be the text as indexed, or fails.
    b.insert(0, "x");
    EXPECT_EQ(b.at(0), 'x');
    std::string out(static_cast<size_t>(b.length()), '\0');
    EXPECT_EQ(b.copyTextForWrite(0, b.length(), out.data()), c.writable);
    if (c.writable) {
      EXPECT_TRUE(out == "x" + file) << "the file's bytes as opened (its CRs too), with the edit";
    }
    b.undo();
    EXPECT_EQ(b.at(0), text[0]);
  }
}

TEST(FileBackedText, TruncationUnderTheIndexPassEndsItWithoutHanging) {
  const std::string file = report(48 * kBlock);
  TempFile f(file);
  TextBuffer b;
  ASSERT_TRUE(openInto(b, f));
  b.cancelIndexing();
  ASSERT_EQ(::truncate(f.path.c_str(), 5 * kBlock + 3), 0);
  b.resumeIndexing();
  b.waitForIndex();  // returns: the pass ends where the file ended
  EXPECT_TRUE(b.isIndexComplete());
  EXPECT_EQ(b.checkSource(), SourceChange::Truncated);
  EXPECT_GE(b.lineCount(), 1);
  EXPECT_LE(b.lineStart(b.lineCount() - 1), b.length());
  b.insert(b.length(), "end");
  EXPECT_EQ(b.text(b.length() - 3, b.length()), "end");
  EXPECT_EQ(b.find("ITEM", 6 * kBlock, FR_DOWN), -1);
}

}  // namespace
}  // namespace tv
