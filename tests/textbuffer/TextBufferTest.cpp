// TextBuffer cases the random model does not reach: stream-in (chunking,
// errors, growth, the background index), search semantics, replace-all as one
// undo step, the format rules, and the Windows-1252 tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "richedit/buffer/LineFeedIndex.h"
#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/Windows1252.h"

namespace tv {
namespace {

// A stream source over a string: delivers at most `maxChunk` bytes per call,
// and fails with `failWith` once `failAt` bytes have gone out.
struct Source {
  std::string data;
  size_t pos = 0;
  int32_t maxChunk = 1 << 30;
  size_t failAt = std::string::npos;
  uint32_t failWith = 0;
  int calls = 0;
  int32_t largestAsk = 0;

  static uint32_t callback(intptr_t cookie, uint8_t* buf, int32_t size, int32_t* delivered) {
    auto* s = reinterpret_cast<Source*>(cookie);
    ++s->calls;
    s->largestAsk = std::max(s->largestAsk, size);
    if (s->pos >= s->failAt) {
      *delivered = 0;
      return s->failWith;
    }
    const size_t n = std::min({static_cast<size_t>(size), static_cast<size_t>(s->maxChunk),
                               s->data.size() - s->pos, s->failAt - s->pos});
    std::memcpy(buf, s->data.data() + s->pos, n);
    s->pos += n;
    *delivered = static_cast<int32_t>(n);
    return 0;
  }
  EditStream stream() {
    EditStream es;
    es.cookie = reinterpret_cast<intptr_t>(this);
    es.callback = &Source::callback;
    return es;
  }
};

std::string reportLike(size_t lines) {
  std::string s;
  for (size_t i = 0; i < lines; ++i) {
    if (i % 60 == 0) s += '\f';
    s += "LINE " + std::to_string(i) + std::string(40 + i % 50, '.') + '\n';
  }
  return s;
}

void expectLinesMatch(const TextBuffer& b, const std::string& text) {
  Line line = 0;
  ASSERT_EQ(b.lineStart(0), 0);
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ASSERT_EQ(b.lineStart(++line), static_cast<Pos>(i) + 1);
    }
  ASSERT_EQ(b.lineCount(), line + 1);
}

TEST(TextBufferStreamIn, SmallChunksGrowthAndSizeHintGiveTheSameText) {
  const std::string text = reportLike(3000);
  struct Case { int32_t maxChunk; int32_t askChunk; int64_t hint; };
  for (const Case k : {Case{1, 4096, 0}, Case{777, 4096, 0}, Case{1 << 30, 1 << 16, 0},
                       Case{1 << 30, 1 << 20, static_cast<int64_t>(text.size())}}) {
    Source src{text};
    src.maxChunk = k.maxChunk;
    EditStream es = src.stream();
    TextBuffer b;
    StreamInOptions o;
    o.chunkSize = k.askChunk;
    o.sizeHint = k.hint;
    EXPECT_EQ(b.streamIn(es, o), static_cast<int64_t>(text.size()));
    EXPECT_EQ(es.error, 0u);
    EXPECT_LE(src.largestAsk, k.askChunk);
    EXPECT_EQ(b.text(0, b.length()), text);
    EXPECT_FALSE(b.isModified());
    EXPECT_FALSE(b.canUndo());
    expectLinesMatch(b, text);
  }
}

TEST(TextBufferStreamIn, ErrorKeepsWhatArrivedAndReportsTheCode) {
  Source src{"first line\nsecond line\n"};
  src.failAt = 13;
  src.failWith = kStreamFail;
  src.maxChunk = 5;
  EditStream es = src.stream();
  TextBuffer b;
  b.setText("old text");
  EXPECT_EQ(b.streamIn(es), 13);
  EXPECT_EQ(es.error, kStreamFail);
  EXPECT_EQ(b.text(0, b.length()), "first line\nse");
  EXPECT_EQ(b.lineCount(), 2);

  EditStream none;
  EXPECT_EQ(b.streamIn(none), 0);
  EXPECT_EQ(none.error, kStreamFail);
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(b.lineCount(), 1);
}

TEST(TextBufferStreamIn, BackgroundIndexAnswersForItsPrefixAndEditsWaitForIt) {
  const std::string text = reportLike(400000);  // about 40 MB
  Source src{text};
  EditStream es = src.stream();
  TextBuffer b;
  StreamInOptions o;
  o.backgroundIndexFrom = 1 << 20;
  b.streamIn(es, o);
  // Whatever the worker has reached, the answers hold for the indexed prefix.
  const Pos done = b.indexedBytes();
  const Line l = b.lineFromPosition(done);
  EXPECT_EQ(l, std::count(text.begin(), text.begin() + done, '\n'));
  if (l > 0) {
    EXPECT_EQ(text[static_cast<size_t>(b.lineStart(l)) - 1], '\n');
  }
  EXPECT_GE(b.lineCount(), l + 1);
  const size_t lf = text.find('\n', static_cast<size_t>(b.lineStart(l)));
  EXPECT_EQ(b.lineEnd(l), static_cast<Pos>(lf == std::string::npos ? text.size() : lf));
  EXPECT_EQ(b.lineStartAt(static_cast<Pos>(text.size()) - 3),
            static_cast<Pos>(text.rfind('\n', text.size() - 2)) + 1);
  b.insert(static_cast<Pos>(text.size()), "tail");  // waits for the index
  EXPECT_TRUE(b.isIndexComplete());
  EXPECT_EQ(b.lineCount(), 400001);
  EXPECT_EQ(b.lineText(400000), "tail");
  EXPECT_EQ(b.lineFromPosition(static_cast<Pos>(text.size()) / 2),
            std::count(text.begin(), text.begin() + static_cast<long>(text.size() / 2), '\n'));
}

TEST(TextBufferStreamIn, CancelledIndexResumes) {
  const std::string text = reportLike(200000);
  TextBuffer b;
  b.adoptBlock(ByteBlock::copyOf(text.data(), static_cast<int64_t>(text.size())));
  b.cancelIndexing();
  // Stopped part-way (or done): the answers hold for the prefix indexed.
  const Pos done = b.indexedBytes();
  const Line known = b.lineCount() - 1;
  EXPECT_EQ(known, std::count(text.begin(), text.begin() + done, '\n'));
  EXPECT_EQ(b.lineFromPosition(done), known);
  EXPECT_EQ(b.lineStart(known + 1), -1);
  EXPECT_EQ(b.isIndexComplete(), done == static_cast<Pos>(text.size()));
  b.resumeIndexing();
  b.waitForIndex();
  EXPECT_TRUE(b.isIndexComplete());
  expectLinesMatch(b, text);
}

TEST(TextBufferSearch, Table) {
  TextBuffer b;
  b.setText("The cat sat; the CAT's hat. Caterpillar \xC9T\xC9 \xE9t\xE9 the_cat end");
  struct Case { const char* needle; Pos from; uint32_t flags; Pos limit; Pos want; };
  const Case cases[] = {
      {"cat", 0, FR_DOWN, -1, 4},
      {"cat", 5, FR_DOWN, -1, 17},                             // case-insensitive
      {"cat", 5, FR_DOWN | FR_MATCHCASE, -1, 52},              // inside the_cat
      {"cat", 5, FR_DOWN | FR_WHOLEWORD, -1, 17},              // CAT's: ' is no word byte
      {"cat", 18, FR_DOWN | FR_WHOLEWORD, -1, -1},             // Caterpillar, the_cat are not words
      {"cat", 18, FR_DOWN, 31, 28},                            // limit: match must end by it
      {"cat", 18, FR_DOWN, 30, -1},
      {"cat", 60, 0, -1, 52},                                  // backward from the end
      {"cat", 52, 0, -1, 28},                                  // must end at or before 52
      {"cat", 52, FR_WHOLEWORD, -1, 17},
      {"cat", 52, 0, 20, 28},                                  // backward limit: start >= 20
      {"cat", 52, 0, 29, -1},
      {"\xE9t\xE9", 0, FR_DOWN, -1, 40},                       // folds the accented letters
      {"\xE9t\xE9", 0, FR_DOWN | FR_MATCHCASE, -1, 44},
      {"T", 0, FR_DOWN | FR_MATCHCASE, -1, 0},
      {"t", 0, FR_DOWN | FR_MATCHCASE, -1, 6},
      {"t", 59, 0, -1, 54},
      {"", 0, FR_DOWN, -1, -1},
      {"no such text", 0, FR_DOWN, -1, -1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(b.find(k.needle, k.from, k.flags, k.limit), k.want)
        << "'" << k.needle << "' from " << k.from << " flags " << k.flags << " limit " << k.limit;
}

TEST(TextBufferSearch, FindsMatchesThatStraddlePieceBoundaries) {
  TextBuffer b;
  b.setText("xxxxNEEDxxxx");
  b.insert(8, "LE");  // "xxxxNEEDLExxxx" across three pieces
  b.insert(6, "");
  EXPECT_EQ(b.find("needle", 0, FR_DOWN), 4);
  EXPECT_EQ(b.find("needle", 14, 0), 4);
  b.replace(5, 6, "E");  // one more boundary inside the match
  EXPECT_EQ(b.find("NEEDLE", 0, FR_DOWN | FR_MATCHCASE), 4);
  EXPECT_EQ(b.find("DLEx", 14, FR_MATCHCASE), 7);
}

TEST(TextBufferSearch, LongTextBothDirectionsAtEveryAlignment) {
  // The SIMD blocks must not miss a match at any offset or at either end.
  for (size_t at = 0; at < 70; ++at) {
    std::string t(100, 'a');
    t.replace(at, 3, "abc");
    TextBuffer b;
    b.setText(t);
    EXPECT_EQ(b.find("abc", 0, FR_DOWN | FR_MATCHCASE), static_cast<Pos>(at)) << at;
    EXPECT_EQ(b.find("ABC", 100, 0), static_cast<Pos>(at)) << at;
  }
}

TEST(TextBufferReplace, ReplaceAllIsOneStepAndKeepsFormats) {
  TextBuffer b;
  b.setText("one two one two one");
  CharFormat bold;
  bold.mask = CFM_BOLD;
  bold.effects = CFE_BOLD;
  b.setCharFormat(8, 11, bold);  // the second "one"
  b.setModified(false);
  EXPECT_EQ(b.replaceAll("one", "three", FR_DOWN | FR_MATCHCASE), 3);
  EXPECT_EQ(b.text(0, b.length()), "three two three two three");
  EXPECT_EQ(b.charFormat(10, 15).effects & CFE_BOLD, CFE_BOLD);
  EXPECT_EQ(b.charFormat(0, 5).effects & CFE_BOLD, 0u);
  EXPECT_TRUE(b.isModified());
  EXPECT_TRUE(b.undo());
  EXPECT_EQ(b.text(0, b.length()), "one two one two one");
  EXPECT_FALSE(b.isModified());
  EXPECT_EQ(b.replaceAll("TWO", "", FR_DOWN | FR_WHOLEWORD, 0, 10), 1);
  EXPECT_EQ(b.text(0, b.length()), "one  one two one");
  EXPECT_EQ(b.replaceAll("absent", "x", FR_DOWN), 0);
}

// Replace All with progress: the search runs in windows (a match across a
// window's edge is found), the caller hears the work grow to the end, and a
// stop at any point leaves the text and the undo history as they were.
TEST(TextBufferReplace, ReplaceAllWithProgressFindsTheSameAndAStopChangesNothing) {
  std::string text;
  const std::string line = std::string(120, 'x') + "0042\n";
  while (text.size() < (10u << 20)) text += line;
  TextBuffer b;
  b.setText(text);
  b.setModified(false);
  const int64_t expected = static_cast<int64_t>(std::count(text.begin(), text.end(), '4'));
  // The line index grows on its worker; on a busy machine it would still be
  // growing when the stopped Replace All is measured.
  b.waitForIndex();
  const int64_t overhead = b.overheadBytes();
  for (int stopAt : {1, 2, 3}) {  // in the search (two windows), and in the gathering of the replacement
    int calls = 0;
    EXPECT_EQ(b.replaceAll("0042", "X", FR_DOWN, 0, -1, [&](Pos) { return ++calls < stopAt; }), -1) << stopAt;
    EXPECT_EQ(b.length(), static_cast<Pos>(text.size()));
    EXPECT_EQ(b.text(0, 64), text.substr(0, 64));
    EXPECT_FALSE(b.canUndo());
    EXPECT_FALSE(b.isModified());
    EXPECT_LT(b.overheadBytes(), overhead + (int64_t(2) << 20)) << "what the stopped gathering took is given back";
  }
  std::vector<Pos> heard;
  EXPECT_EQ(b.replaceAll("0042", "X", FR_DOWN, 0, -1, [&](Pos done) {
    heard.push_back(done);
    return true;
  }), expected);
  ASSERT_GE(heard.size(), 3u);
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
  EXPECT_LE(heard.back(), 2 * static_cast<Pos>(text.size()));
  EXPECT_EQ(b.find("0042", 0, FR_DOWN), -1);
}

// Thousands of matches: a short stretch between two is copied with them,
// a long one keeps its piece, and the table's big changes take their own
// path (the new pieces become the table, an undo hands the table to the
// record). With typing, undo and redo in between, text, lines and pages stay
// those of a plain string, formats included.
TEST(TextBufferReplace, ManyMatchesEditsUndoAndRedoMatchAPlainString) {
  std::string text;
  const std::string filler = std::string(96, '-') + "\r\n";
  for (int i = 0; i < 6000; ++i) {
    if (i % 5 == 0) text += '\f';
    text += "ITEM " + std::to_string(i) + " COST 12.00 TAX 12.00\r\n";
    for (int k = 0; k < 11; ++k) text += filler;  // over a KiB to the next match
  }
  TextBuffer b;
  b.setText(text);
  CharFormat bold;
  bold.mask = CFM_BOLD;
  bold.effects = CFE_BOLD;
  b.setCharFormat(100, 200, bold);
  auto replaced = [](const std::string& s, const std::string& what, const std::string& with) {
    std::string out;
    size_t from = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, from)) {
      out.append(s, from, at - from);
      out += with;
      from = at + what.size();
    }
    return out.append(s, from, std::string::npos);
  };
  auto expect = [&b](const std::string& want, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(b.length(), static_cast<Pos>(want.size()));
    ASSERT_TRUE(b.text(0, b.length()) == want);
    EXPECT_EQ(b.lineCount(), std::count(want.begin(), want.end(), '\n') + 1);
    std::vector<Pos> pages;  // a form feed first or last in the text starts no page
    for (size_t i = 1; i + 1 < want.size(); ++i)
      if (want[i] == '\f') pages.push_back(static_cast<Pos>(i));
    EXPECT_EQ(b.pageCount(), static_cast<Page>(pages.size() + 1));
    for (size_t k = 0; k < pages.size(); k += 97) EXPECT_EQ(b.pageStart(static_cast<Page>(k + 1)), pages[k]) << k;
    for (Line l = 0; l < b.lineCount(); l += 331) {
      const Pos s = b.lineStart(l);
      ASSERT_GE(s, 0);
      EXPECT_TRUE(s == 0 || want[static_cast<size_t>(s - 1)] == '\n') << l;
    }
  };
  const std::string t1 = replaced(text, "12.00", "12,00");
  EXPECT_EQ(b.replaceAll("12.00", "12,00", FR_DOWN | FR_MATCHCASE), 12000);
  expect(t1, "replaced");
  EXPECT_EQ(b.charFormat(150, 160).effects & CFE_BOLD, CFE_BOLD);
  b.insert(5000, "typed", EditKind::Typing);
  b.insert(5005, "!", EditKind::Typing);
  std::string t2 = t1;
  t2.insert(5000, "typed!");
  expect(t2, "typed on the big table");
  const std::string t3 = replaced(t2, "\r\n\f", "\r\n");  // matches holding LFs and form feeds
  EXPECT_EQ(b.replaceAll("\r\n\f", "\r\n", FR_DOWN | FR_MATCHCASE), 1199);
  expect(t3, "form feeds replaced");
  ASSERT_TRUE(b.undo());
  expect(t2, "undo of the form feeds");
  ASSERT_TRUE(b.undo());
  expect(t1, "undo of the typing");
  ASSERT_TRUE(b.undo());
  expect(text, "undo of the first replace");
  EXPECT_EQ(b.charFormat(150, 160).effects & CFE_BOLD, CFE_BOLD);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(b.redo());
    expect(t1, "redo");
    ASSERT_TRUE(b.redo());
    expect(t2, "redo of the typing");
    ASSERT_TRUE(b.redo());
    expect(t3, "redo of the form feeds");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(b.undo());
    expect(text, "undone again");
  }
}

TEST(TextBufferFormats, SelectionRuleDefaultAndApplyToAll) {
  TextBuffer b;
  b.setText("plain bold plain");
  CharFormat bold;
  bold.mask = CFM_BOLD;
  bold.effects = CFE_BOLD;
  b.setCharFormat(6, 10, bold);
  CharFormat mixed = b.charFormat(0, 10);
  EXPECT_EQ(mixed.mask, CFM_ALL & ~CFM_BOLD);  // only bold varies
  EXPECT_EQ(b.charFormat(6, 10).mask, CFM_ALL);
  EXPECT_EQ(b.charFormat(6, 10).effects & CFE_BOLD, CFE_BOLD);

  // The default format is live for text that has no format of its own.
  CharFormat face;
  face.mask = CFM_FACE | CFM_SIZE;
  face.setFace("Terminal");
  face.height = 14;
  b.setDefaultFormat(face);
  EXPECT_EQ(b.charFormat(0, 5).face(), "Terminal");
  EXPECT_EQ(b.charFormat(6, 10).face(), "Courier New");  // formatted explicitly before

  // Typing takes the format before the caret; an empty range sets the next typing's format.
  b.insert(10, "X", EditKind::Typing);
  EXPECT_EQ(b.charFormat(10, 11).effects & CFE_BOLD, CFE_BOLD);
  CharFormat italic;
  italic.mask = CFM_ITALIC;
  italic.effects = CFE_ITALIC;
  b.setCharFormat(0, 0, italic);
  EXPECT_EQ(b.charFormat(0, 0).effects & CFE_ITALIC, CFE_ITALIC);
  b.insert(0, "I", EditKind::Typing);
  EXPECT_EQ(b.charFormat(0, 1).effects & CFE_ITALIC, CFE_ITALIC);

  // Apply to all: one format everywhere, undone in one step.
  CharFormat size;
  size.mask = CFM_SIZE;
  size.height = 240;
  b.setCharFormatAll(size);
  EXPECT_EQ(b.charFormat(0, b.length()).mask & CFM_SIZE, CFM_SIZE);
  EXPECT_EQ(b.charFormat(0, b.length()).height, 240);
  b.undo();
  EXPECT_EQ(b.charFormat(0, b.length()).mask & CFM_SIZE, 0u);

  // An empty buffer keeps the format given to all for the text typed next.
  TextBuffer e;
  e.setCharFormatAll(size);
  e.insert(0, "abc", EditKind::Typing);
  EXPECT_EQ(e.charFormat(0, 3).height, 240);
}

TEST(TextBufferEditing, UndoGroupsAndChangeListener) {
  TextBuffer b;
  b.setText("abc");
  std::vector<TextChange> seen;
  b.addChangeListener([&](const TextChange& c) { seen.push_back(c); });
  b.beginUndoGroup();
  b.insert(3, "d");
  b.erase(0, 1);
  b.endUndoGroup();
  EXPECT_EQ(b.text(0, b.length()), "bcd");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].pos, 0);
  EXPECT_EQ(seen[1].removed, 1);
  TextChange c;
  EXPECT_TRUE(b.undo(&c));
  EXPECT_EQ(b.text(0, b.length()), "abc");
  EXPECT_FALSE(b.canUndo());
  EXPECT_EQ(c.pos, 3);  // the last record undone: the insertion of "d"
  EXPECT_EQ(c.removed, 1);
  // setModified(true) has no save point to return to.
  b.setModified(true);
  b.redo();
  b.undo();
  EXPECT_TRUE(b.isModified());
}

TEST(Windows1252, RoundTripAndUnmappable) {
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<char>(i);
  EXPECT_EQ(encodeCp1252(decodeCp1252(all)), all);
  EXPECT_EQ(cp1252ToUnicode(0x80), u'\u20AC');
  EXPECT_EQ(cp1252ToUnicode(0x9F), u'\u0178');
  EXPECT_EQ(cp1252ToUnicode(0xE9), u'\u00E9');
  EXPECT_EQ(encodeCp1252(u"\u20AC \u4E2D \U0001F600 \xE9"), "\x80 ? ? \xE9");
  EXPECT_EQ(foldCp1252(0xC9), 0xE9);
  EXPECT_EQ(foldCp1252(0x8A), 0x9A);
  EXPECT_EQ(foldCp1252(0xD7), 0xD7);  // the multiplication sign has no case
  EXPECT_TRUE(isWordByteCp1252('_'));
  EXPECT_FALSE(isWordByteCp1252('\''));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Entries are 2-byte offsets inside groups of 256 lines; a group whose lines
// span 64 KiB or more switches its chunk to 4-byte offsets halfway. Every
// entry keeps its position either way, and every search finds it.
TEST(LineFeedIndexTest, LongLinesSwitchAChunkToWiderOffsetsMidway) {
  constexpr int64_t kChunk = int64_t(1) << 20;
  std::mt19937_64 rng(5);
  std::string text;
  std::vector<int64_t> want;
  auto line = [&](size_t len) {
    text.append(len, 'x');
    want.push_back(static_cast<int64_t>(text.size()));
    text += '\n';
  };
  for (int64_t k = 0; k < kChunk; ++k) line(rng() % 40);  // a chunk of short lines stays small
  // The next chunk: its first group's last line ends 64 KiB less one past the
  // group's first (still fits), the second group's second line 64 KiB past
  // its first (the chunk widens there).
  auto lineEndingAt = [&](int64_t pos) { line(static_cast<size_t>(pos - static_cast<int64_t>(text.size()))); };
  for (int k = 0; k < 255; ++k) line(rng() % 40);
  lineEndingAt(want[static_cast<size_t>(kChunk)] + 65535);
  line(7);
  lineEndingAt(want.back() + 65536);
  for (int64_t k = 0; k < 2000; ++k) line(k % 500 == 0 ? 100000 : rng() % 40);
  LineFeedIndex idx;
  // In slices, as the index worker scans.
  for (size_t at = 0; at < text.size(); at += 1 << 20)
    idx.scan(text.data() + at, static_cast<int64_t>(std::min(text.size() - at, size_t(1) << 20)),
             static_cast<int64_t>(at));
  ASSERT_EQ(idx.size(), static_cast<int64_t>(want.size()));
  for (size_t k = 0; k < want.size(); k += (k > static_cast<size_t>(kChunk) - 300 ? 1 : 101)) {
    ASSERT_EQ(idx.at(static_cast<int64_t>(k)), want[k]) << k;
    ASSERT_EQ(idx.lowerBound(want[k], idx.size()), static_cast<int64_t>(k)) << k;
    ASSERT_EQ(idx.lowerBound(want[k] + 1, idx.size()), static_cast<int64_t>(k) + 1) << k;
  }
}

TEST(LineFeedIndexTest, EntriesFarApartSwitchToWideStorage) {
  // Lines spanning more than 4 GiB inside one chunk (scanned at far-apart bases).
  LineFeedIndex idx;
  const std::string lf = "x\nyy\n";
  std::vector<int64_t> want;
  for (int64_t base : {int64_t(0), int64_t(3) << 30, int64_t(9) << 30, int64_t(40) << 30}) {
    idx.scan(lf.data(), static_cast<int64_t>(lf.size()), base);
    want.push_back(base + 1);
    want.push_back(base + 4);
  }
  ASSERT_EQ(idx.size(), static_cast<int64_t>(want.size()));
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(idx.at(static_cast<int64_t>(k)), want[k]);
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(idx.lowerBound(want[k], idx.size()), static_cast<int64_t>(k));
    EXPECT_EQ(idx.lowerBound(want[k] + 1, idx.size()), static_cast<int64_t>(k) + 1);
  }
}

}  // namespace
}  // namespace tv

// No memory for an edit's undo record: the edit stands, the history before it
// goes (an undo that skipped the step would corrupt the text), the text counts
// as modified, and editing goes on with a history of its own.
TEST(TextBufferUndo, NoMemoryForTheHistoryDropsItInsteadOfAborting) {
  bool memory = true;
  tv::TextBufferOptions options;
  options.historyMemory = [&memory] { return memory; };
  tv::TextBuffer b(options);
  b.setText("alpha\nbeta\n");
  b.insert(0, "1", tv::EditKind::Other);
  ASSERT_TRUE(b.canUndo());
  b.setModified(false);
  memory = false;
  b.insert(1, "2", tv::EditKind::Other);
  memory = true;
  EXPECT_EQ(b.text(0, b.length()), "12alpha\nbeta\n");
  EXPECT_FALSE(b.canUndo());
  EXPECT_TRUE(b.isModified());
  EXPECT_TRUE(b.takeHistoryDropped());
  EXPECT_FALSE(b.takeHistoryDropped());
  b.erase(0, 2, tv::EditKind::Other);
  ASSERT_TRUE(b.canUndo());
  EXPECT_TRUE(b.undo(nullptr));
  EXPECT_EQ(b.text(0, b.length()), "12alpha\nbeta\n");
  EXPECT_EQ(b.lineCount(), 3);
}
