// The page index (form feeds) against a plain model: random texts with form
// feeds anywhere (first byte, last byte, doubled, none), random edits that
// add and remove form feeds, undo and redo, and the prefix known while the
// index is being built.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "richedit/buffer/TextBuffer.h"

namespace tv {
namespace {

// Page starts as printing numbers them: page 0 at 0, one page per form feed
// after that, none for a form feed that is the first or the last byte.
std::vector<Pos> modelStarts(const std::string& t, bool complete) {
  std::vector<Pos> starts{0};
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\f' && i > 0) starts.push_back(static_cast<Pos>(i));
  if (complete && t.size() > 1 && t.back() == '\f') starts.pop_back();
  return starts;
}

void expectPagesMatch(const TextBuffer& b, const std::string& t, bool complete = true) {
  const std::vector<Pos> starts = modelStarts(t, complete);
  ASSERT_EQ(b.pageCount(), static_cast<Page>(starts.size())) << "text of " << t.size();
  for (size_t k = 0; k < starts.size(); ++k) EXPECT_EQ(b.pageStart(static_cast<Page>(k)), starts[k]);
  EXPECT_EQ(b.pageStart(static_cast<Page>(starts.size())), -1);
  EXPECT_EQ(b.pageStart(-1), -1);
  for (Pos pos = 0; pos <= static_cast<Pos>(t.size()); ++pos) {
    const Page want = std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1;
    ASSERT_EQ(b.pageFromPosition(pos), want) << "at " << pos;
  }
}

std::string randomText(std::mt19937& rng, size_t n) {
  static const char kBytes[] = "ab \n\n\f\r\b\x0e";  // BS and SO look like LF and FF to a quick filter
  std::string t(n, ' ');
  for (char& c : t) c = kBytes[rng() % (sizeof kBytes - 1)];
  return t;
}

TEST(TextBufferPages, EdgeCasesOfTheNumbering) {
  struct Case {
    const char* text;
    Page pages;
  } cases[] = {
      {"", 1},         {"abc", 1},       {"\f", 1},           {"\fabc", 1},     {"abc\f", 1},
      {"\fabc\f", 1},  {"a\fb", 2},      {"\fa\fb\fc", 3},    {"a\f\fb", 3},    {"\f\f", 1},
      {"a\nb\fc\n", 2}, {"\f\n", 1},     {"x\f\n", 2},
  };
  for (const Case& c : cases) {
    TextBuffer b;
    b.setText(c.text);
    EXPECT_EQ(b.pageCount(), c.pages) << '"' << c.text << '"';
    expectPagesMatch(b, c.text);
  }
}

TEST(TextBufferPages, RandomTextsEditsUndoAndRedoMatchTheModel) {
  for (unsigned seed : {1u, 7u, 42u, 2026u}) {
    std::mt19937 rng(seed);
    std::string t = randomText(rng, 1 + rng() % 300);
    TextBuffer b;
    b.setText(t);
    expectPagesMatch(b, t);
    for (int step = 0; step < 60; ++step) {
      const unsigned op = rng() % 5;
      if (op == 3 && b.canUndo()) {
        b.undo();  // undo itself is checked by the engine's model test: here the pages
        t = b.text(0, b.length());
      } else if (op == 4 && b.canRedo()) {
        b.redo();
        t = b.text(0, b.length());
      } else {
        const Pos from = static_cast<Pos>(rng() % (t.size() + 1));
        const Pos to = std::min<Pos>(static_cast<Pos>(t.size()), from + static_cast<Pos>(rng() % 8));
        const std::string ins = randomText(rng, rng() % 6);
        b.replace(from, to, ins);
        t.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), ins);
      }
      ASSERT_EQ(b.text(0, b.length()), t);
      expectPagesMatch(b, t);
    }
  }
}

TEST(TextBufferPages, AnIndexStillBeingBuiltAnswersForItsPrefix) {
  // A report of 60-line pages, big enough for the background worker.
  std::string page;
  for (int i = 0; i < 60; ++i) page += "  ITEM 00001  CONCRETE FOOTINGS          12.50 CY    1,234.00\r\n";
  std::string t;
  while (t.size() < (size_t(24) << 20)) t += "\f" + page;
  TextBuffer b;
  b.adoptBlock(ByteBlock::copyOf(t.data(), static_cast<int64_t>(t.size())));
  b.cancelIndexing();
  const Pos done = b.indexedBytes();
  const std::string prefix = t.substr(0, static_cast<size_t>(done));
  const std::vector<Pos> starts = modelStarts(prefix, false);
  EXPECT_EQ(b.pageCount(), static_cast<Page>(starts.size()));
  EXPECT_EQ(b.pageStart(b.pageCount() - 1), starts.back());
  EXPECT_EQ(b.pageFromPosition(static_cast<Pos>(t.size())), static_cast<Page>(starts.size()) - 1);
  b.resumeIndexing();
  b.waitForIndex();
  const Page all = static_cast<Page>(std::count(t.begin(), t.end(), '\f'));
  EXPECT_EQ(b.pageCount(), all);
  EXPECT_EQ(b.pageStart(all - 1), static_cast<Pos>(t.rfind('\f')));
  EXPECT_EQ(b.pageFromPosition(static_cast<Pos>(t.size()) / 2),
            std::count(t.begin() + 1, t.begin() + static_cast<long>(t.size() / 2) + 1, '\f'));
  // An edit after the index keeps the pages right.
  b.insert(0, "cover\n");
  EXPECT_EQ(b.pageCount(), all + 1);
  EXPECT_EQ(b.pageStart(1), 6);
}

}  // namespace
}  // namespace tv
