// Find All against a plain scan of the text: random texts and needles with
// every option, matches across piece boundaries after edits, cancel, the
// stop an edit or a new text causes, the cap on the list, and the compact
// list that holds the matches.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "richedit/buffer/TextBuffer.h"
#include "richedit/buffer/Windows1252.h"

namespace tv {
namespace {

using State = TextBuffer::FindAllState;

// Every non-overlapping match, left to right, as Find Next would step.
std::vector<Pos> plainScan(const std::string& t, const std::string& n, bool matchCase, bool wholeWord) {
  std::vector<Pos> out;
  const size_t m = n.size();
  auto fold = [](char c) { return static_cast<char>(foldCp1252(static_cast<uint8_t>(c))); };
  auto word = [](char c) { return isWordByteCp1252(static_cast<uint8_t>(c)); };
  for (size_t c = 0; m > 0 && c + m <= t.size();) {
    bool eq = true;
    for (size_t k = 0; k < m && eq; ++k) eq = matchCase ? t[c + k] == n[k] : fold(t[c + k]) == fold(n[k]);
    if (eq && wholeWord && ((c > 0 && word(t[c - 1])) || (c + m < t.size() && word(t[c + m])))) eq = false;
    if (eq) {
      out.push_back(static_cast<Pos>(c));
      c += m;
    } else {
      ++c;
    }
  }
  return out;
}

std::vector<Pos> findAll(TextBuffer& b, const std::string& n, uint32_t flags, State* end = nullptr) {
  b.startFindAll(n, flags);
  std::vector<Pos> hits;
  State s;
  while ((s = b.takeFindAllHits(hits)) == State::Running) std::this_thread::yield();
  if (end) *end = s;
  return hits;
}

TEST(TextBufferFindAll, MatchesAPlainScanOverRandomTextsEditsAndOptions) {
  std::mt19937 rng(19);
  const char kBytes[] = "aAbB \n\xe9\xc9.";
  for (int round = 0; round < 120; ++round) {
    std::string t(rng() % 400, ' ');
    for (char& c : t) c = kBytes[rng() % (sizeof kBytes - 1)];
    TextBuffer b;
    b.setText(t);
    // Edits cut the text into pieces from both sources.
    for (int e = 0; e < static_cast<int>(rng() % 6); ++e) {
      std::string ins(rng() % 5, ' ');
      for (char& c : ins) c = kBytes[rng() % (sizeof kBytes - 1)];
      const Pos at = static_cast<Pos>(rng() % (t.size() + 1));
      b.insert(at, ins);
      t.insert(static_cast<size_t>(at), ins);
    }
    std::string n(1 + rng() % 3, ' ');
    for (char& c : n) c = kBytes[rng() % 4];
    for (uint32_t flags : {0u, FR_MATCHCASE, FR_WHOLEWORD, FR_MATCHCASE | FR_WHOLEWORD}) {
      State end;
      EXPECT_EQ(findAll(b, n, flags, &end),
                plainScan(t, n, (flags & FR_MATCHCASE) != 0, (flags & FR_WHOLEWORD) != 0))
          << "round " << round << " needle '" << n << "' flags " << flags;
      EXPECT_EQ(end, State::Finished);
    }
  }
}

TEST(TextBufferFindAll, BigTextInBlocksWithMatchesAtBlockEdges) {
  // Matches placed across every 4 MiB block boundary and at both ends.
  std::string t(size_t(13) << 20, '.');
  std::vector<size_t> at{0};
  for (size_t k = 1; k <= 3; ++k) at.push_back((k << 22) - 3);
  at.push_back(t.size() - 6);
  for (size_t a : at) t.replace(a, 6, "NEEDLE");
  TextBuffer b;
  b.adoptBlock(ByteBlock::copyOf(t.data(), static_cast<int64_t>(t.size())));
  EXPECT_EQ(findAll(b, "needle", 0), plainScan(t, "needle", false, false));
  EXPECT_EQ(b.findAllSearched(), static_cast<Pos>(t.size()));
}

TEST(TextBufferFindAll, CancelEditsNewTextsAndTheCapStopTheSearch) {
  std::string t;
  while (t.size() < (size_t(16) << 20)) t += "a line with one hit in it\n";
  TextBuffer b;
  b.adoptBlock(ByteBlock::copyOf(t.data(), static_cast<int64_t>(t.size())));
  b.waitForIndex();
  std::vector<Pos> hits;

  b.startFindAll("hit", 0);
  b.cancelFindAll();
  EXPECT_EQ(b.takeFindAllHits(hits), State::Cancelled);
  EXPECT_LT(hits.size(), t.size() / 26 + 1);  // whatever came before the cancel, in order
  EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end()));

  // An edit or a new text stops a search still running (one that already
  // finished stays finished); the new text is not read by the old search.
  auto stoppedOrDone = [](State s) { return s == State::TextChanged || s == State::Finished; };
  b.startFindAll("hit", 0);
  b.insert(0, "x");  // the matches would be off by one from here on
  EXPECT_PRED1(stoppedOrDone, b.takeFindAllHits(hits));
  b.startFindAll("hit", 0);
  b.setText("no more");
  EXPECT_PRED1(stoppedOrDone, b.takeFindAllHits(hits));

  b.setText("hit hit hit hit");
  hits.clear();
  b.startFindAll("hit", 0, 3);
  State s;
  while ((s = b.takeFindAllHits(hits)) == State::Running) std::this_thread::yield();
  EXPECT_EQ(s, State::Truncated);
  EXPECT_EQ(hits, (std::vector<Pos>{0, 4, 8}));

  // Nothing to find, and a buffer destroyed while its search runs.
  EXPECT_EQ(findAll(b, "", 0), std::vector<Pos>{});
  auto gone = std::make_unique<TextBuffer>();
  gone->adoptBlock(ByteBlock::copyOf(t.data(), static_cast<int64_t>(t.size())));
  gone->startFindAll("line", 0);
  gone.reset();
}

TEST(TextBufferFindAll, HitListKeepsEveryPositionInAByteOrTwoEach) {
  // Gaps of one to seven varint bytes, over several runs and chunks, read
  // back one at a time, in order, and after being moved on in parts.
  std::vector<Pos> want;
  std::mt19937_64 rng(7);
  const Pos kGaps[] = {1, 2, 127, 128, 16383, 16384, Pos(1) << 35, Pos(1) << 45};
  Pos p = 0;
  for (int i = 0; i < 30000; ++i) {
    p += kGaps[rng() % 8];
    want.push_back(p);
  }
  HitList all, part;
  std::vector<Pos> got;
  for (size_t i = 0; i < want.size(); ++i) {
    part.push(want[i]);
    if (i % 7000 == 6999 || i + 1 == want.size()) all.takeFrom(part);  // as batches arrive
  }
  EXPECT_TRUE(part.empty());
  ASSERT_EQ(all.size(), static_cast<int64_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(all.at(static_cast<int64_t>(i)), want[i]) << i;
  all.forEach([&got](Pos q) { got.push_back(q); });
  EXPECT_EQ(got, want);
  EXPECT_EQ(all.back(), want.back());

  // Matches of a report lie close together: a list of millions of them costs
  // about a byte each, not the eight of a position; it stops at the cap.
  constexpr int64_t kCap = int64_t(3) << 20;
  std::string t;
  while (t.size() < (size_t(6) << 20)) t += "0.00 10.00 100.00 1000.00\r\n";  // 15 a line
  Pos last = -1;
  for (int64_t k = 0, n = 0; n < kCap; ++k)
    if (t[static_cast<size_t>(k)] == '0') last = k, ++n;
  TextBuffer b;
  b.adoptBlock(ByteBlock::copyOf(t.data(), static_cast<int64_t>(t.size())));
  HitList hits;
  b.startFindAll("0", FR_MATCHCASE, kCap);
  State s;
  while ((s = b.takeFindAllHits(hits)) == State::Running) std::this_thread::yield();
  EXPECT_EQ(s, State::Truncated);
  ASSERT_EQ(hits.size(), kCap);
  EXPECT_EQ(hits.at(14), 24);  // the last "0" of the first line
  EXPECT_EQ(hits.back(), last);
  EXPECT_EQ(hits.at(hits.size() - 1), last);
  EXPECT_LT(hits.bytesHeld(), hits.size() * 5 / 4) << hits.bytesHeld();
}

}  // namespace
}  // namespace tv
