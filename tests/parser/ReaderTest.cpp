// The report reader's line-end rule, line pieces and positions; the title
// reader; the stream-in block reader; StripTrailingBlanks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "TestFiles.h"
#include "core/DocKind.h"
#include "core/ReportReader.h"
#include "core/ReportTitle.h"
#include "core/StreamInBlock.h"
#include "core/TextUtil.h"

namespace {

// The bytes the reader must deliver: every CR whose next file byte is LF dropped.
std::string Delivered(const std::string& file) {
  std::string out;
  for (std::size_t i = 0; i < file.size(); ++i)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) out += file[i];
  return out;
}

// The same over the file's bytes [from, to), the byte after `to` looked up.
std::string DeliveredRange(const std::string& file, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) out += file[i];
  return out;
}

struct Piece {
  std::string text;  // delivered characters, LF included
  int64_t after;     // position after the read
};

std::vector<Piece> ReadAll(const std::string& path, int32_t maxChars = tv::ReportReader::kLineChars) {
  tv::ReportReader in;
  EXPECT_TRUE(in.Open(path.c_str()));
  std::vector<Piece> out;
  tv::ReportLine line;
  while (in.ReadLine(line, maxChars)) {
    std::string t(line.text, static_cast<std::size_t>(line.size));
    if (line.lf) t += '\n';
    EXPECT_EQ(static_cast<int32_t>(t.size()), line.Length());
    out.push_back({t, in.Tell()});
  }
  return out;
}

TEST(ReportReader, LineEndRuleAndPositions) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("r.prp");
  // CR LF, lone CR, CR CR LF, LF alone, CR at the end of the file.
  tvtest::WriteFile(path, "AB\r\nC\rD\r\r\nE\n\r");
  const auto pieces = ReadAll(path);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].text, "AB\n");
  EXPECT_EQ(pieces[0].after, 4);
  EXPECT_EQ(pieces[1].text, "C\rD\r\n");
  EXPECT_EQ(pieces[1].after, 10);
  EXPECT_EQ(pieces[2].text, "E\n");
  EXPECT_EQ(pieces[3].text, "\r");
  EXPECT_EQ(pieces[3].after, 13);
}

TEST(ReportReader, LongLinesComeInPiecesOf259) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("r.prp");
  // 300 characters: 259 + 41; a CR LF that straddles the piece boundary.
  tvtest::WriteFile(path, std::string(300, 'x') + "\r\n" + std::string(259, 'y') + "\r\n" +
                              std::string(258, 'z') + "\r\n");
  const auto pieces = ReadAll(path);
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0].text.size(), 259u);
  EXPECT_EQ(pieces[0].after, 259);
  EXPECT_EQ(pieces[1].text, std::string(41, 'x') + "\n");
  EXPECT_EQ(pieces[1].after, 302);
  EXPECT_EQ(pieces[2].text, std::string(259, 'y'));
  EXPECT_EQ(pieces[3].text, "\n");
  EXPECT_EQ(pieces[3].after, 302 + 261);
  EXPECT_EQ(pieces[4].text, std::string(258, 'z') + "\n");
}

// Random files larger than the reader's block, lines of every length, line
// ends of every kind near the block boundaries: the pieces put together are
// the delivered bytes, each position is the file offset after the piece,
// and seeking back to a recorded position reads the same pieces again.
TEST(ReportReader, RandomFilesAcrossBlocks) {
  std::mt19937 rng(7);
  tvtest::ScratchDir dir;
  for (int round = 0; round < 6; ++round) {
    std::string file;
    const std::size_t size = 300000 + rng() % 300000;
    while (file.size() < size) {
      const int kind = static_cast<int>(rng() % 10);
      const std::size_t len = kind == 0 ? rng() % 700 : rng() % 90;
      for (std::size_t i = 0; i < len; ++i) file += static_cast<char>(rng() % 7 == 0 ? '\r' : 'a' + rng() % 26);
      file += kind < 6 ? "\r\n" : kind < 8 ? "\n" : "\r";
    }
    const std::string path = dir.File("r" + std::to_string(round) + ".prp");
    tvtest::WriteFile(path, file);
    const int32_t maxChars = round % 2 ? 259 : 133;
    const auto pieces = ReadAll(path, maxChars);
    std::string joined;
    int64_t consumed = 0;
    int64_t previous = 0;
    for (const Piece& p : pieces) {
      ASSERT_LE(p.text.size(), static_cast<std::size_t>(maxChars));
      ASSERT_GT(p.after, consumed);
      joined += p.text;
      consumed = p.after;
      ASSERT_EQ(DeliveredRange(file, static_cast<std::size_t>(previous), static_cast<std::size_t>(consumed)),
                p.text);
      previous = consumed;
    }
    EXPECT_EQ(consumed, static_cast<int64_t>(file.size()));
    EXPECT_EQ(joined, Delivered(file));

    tv::ReportReader in;
    ASSERT_TRUE(in.Open(path.c_str()));
    for (int k = 0; k < 200; ++k) {
      const std::size_t i = rng() % (pieces.size() - 1);
      ASSERT_TRUE(in.Seek(pieces[i].after));
      tv::ReportLine line;
      ASSERT_TRUE(in.ReadLine(line, maxChars));
      std::string t(line.text, static_cast<std::size_t>(line.size));
      if (line.lf) t += '\n';
      ASSERT_EQ(t, pieces[i + 1].text);
      ASSERT_EQ(in.Tell(), pieces[i + 1].after);
    }
  }
}

// Skipping to the next page start finds what reading line by line finds:
// form feeds at line starts, inside lines, at piece boundaries of long lines
// (a piece that starts with one is a page start), next to CR LF and near the
// block boundaries; from the file's start and from any offset a seek gives,
// through the end of the file.
TEST(ReportReader, ReadPageStartMatchesReadingLineByLine) {
  std::mt19937 rng(11);
  tvtest::ScratchDir dir;
  auto text = [](const tv::ReportLine& l) {
    return std::string(l.text, static_cast<std::size_t>(l.size)) + (l.lf ? "\n" : "");
  };
  for (int round = 0; round < 8; ++round) {
    std::string file;
    const std::size_t size = round < 2 ? 2000 + rng() % 3000 : 300000 + rng() % 400000;
    while (file.size() < size) {
      const int kind = static_cast<int>(rng() % 12);
      if (kind == 0) file += '\f';
      const std::size_t len = kind == 1 ? 259 + rng() % 3 : kind == 2 ? 518 : kind == 3 ? rng() % 900 : rng() % 90;
      for (std::size_t i = 0; i < len; ++i) {
        const unsigned r = rng() % 200;
        file += r == 0 ? '\f' : r < 20 ? '\r' : static_cast<char>('a' + r % 26);
      }
      if (kind == 2 || kind == 1) file += '\f';
      file += kind < 7 ? "\r\n" : kind < 10 ? "\n" : "\r";
    }
    const std::string path = dir.File("p" + std::to_string(round) + ".prp");
    tvtest::WriteFile(path, file);
    const int32_t maxChars = round % 3 == 0 ? 259 : round % 3 == 1 ? 133 : 7;
    tv::ReportReader slow;
    tv::ReportReader fast;
    ASSERT_TRUE(slow.Open(path.c_str()));
    ASSERT_TRUE(fast.Open(path.c_str()));
    for (int from = 0; from < 40; ++from) {
      const int64_t at = from == 0 ? 0 : static_cast<int64_t>(rng() % (file.size() + 2));
      slow.Seek(at);
      fast.Seek(at);
      // A few page starts from here on, or all of them from the file's start.
      for (int n = 0; from == 0 || n < 5; ++n) {
        tv::ReportLine expected;
        bool more;
        do {
          more = slow.ReadLine(expected, maxChars);
        } while (more && !expected.IsPageStart());
        tv::ReportLine got;
        ASSERT_EQ(fast.ReadPageStart(got, maxChars), more) << "round " << round << " from " << at;
        ASSERT_EQ(fast.Tell(), slow.Tell()) << "round " << round << " from " << at;
        ASSERT_EQ(got.hitEnd, expected.hitEnd);
        if (!more) break;
        ASSERT_EQ(text(got), text(expected));
      }
    }
  }
}

TEST(ReportReader, CopyTextDropsCrBeforeLfAlsoAtTheRangeEnd) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("r.prp");
  tvtest::WriteFile(path, "AB\r\nCD\r\nE\rX\r\n");
  tv::ReportReader in;
  ASSERT_TRUE(in.Open(path.c_str()));
  char out[32];
  const int64_t n = in.CopyText(0, 9, out);
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), "AB\nCD\nE");
  // The range ends on a CR whose LF lies outside it: dropped all the same.
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(in.CopyText(0, 3, out))), "AB");
  // A lone CR stays.
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(in.CopyText(8, 4, out))), "E\rX");
  EXPECT_EQ(in.Tell(), 0);
}

TEST(ReportReader, SeekRulesAndUnopenableFiles) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("r.prp");
  tvtest::WriteFile(path, "A\r\n");
  tv::ReportReader in;
  ASSERT_TRUE(in.Open(path.c_str()));
  EXPECT_FALSE(in.Seek(-1));
  EXPECT_EQ(in.Tell(), 0);
  EXPECT_TRUE(in.Seek(1000));  // past the end: reads find the end of the file
  tv::ReportLine line;
  EXPECT_FALSE(in.ReadLine(line));
  EXPECT_EQ(in.Tell(), 1000);
  EXPECT_FALSE(in.Open(dir.path().c_str()));
  EXPECT_FALSE(in.Open(dir.File("missing.prp").c_str()));
  EXPECT_FALSE(in.IsOpen());
}

TEST(StripTrailingBlanks, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"ABC \t\r\n", "ABC"}, {"  A B  ", "  A B"}, {" \t\r\n", ""}, {"", ""}, {"X", "X"}};
  for (const Case& c : cases) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.in);
    tv::StripTrailingBlanks(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

struct TitleCase {
  const char* name;
  std::string bytes;
  const char* file;
  const char* title;
};

TEST(ReadReportTitle, Cases) {
  const std::string longHeading = std::string(140, '-') + "LICENSED FOR USE BY:" + "\r\n";
  const TitleCase cases[] = {
      {"prp heading", "REPORT SYSTEM\r\n   LICENSED FOR USE BY:\r\n      ACME PLANT DESIGN   \r\n", "a.prp",
       "ACME PLANT DESIGN"},
      {"ccp first line with content", "\r\n      \r\n\fHEADER\r\n  CAPITAL COST PROJECT  \r\n", "a.ccp",
       "CAPITAL COST PROJECT"},
      {"prp without heading", "FIRST LINE\r\nSECOND\r\n", "a.prp", ""},
      {"ccp without heading", "FIRST LINE\r\nSECOND\r\n", "a.ccp", "FIRST LINE"},
      {"heading on the last line without line end", "X\r\nLICENSED FOR USE", "a.prp", ""},
      {"title cut to 63", "LICENSED FOR USE\r\n" + std::string(70, 'T') + "\r\n", "a.prp",
       "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"},
      // The heading lies wholly in the second 133-character piece, which is
      // the line's last: the title is the next line.
      {"heading in a later piece", longHeading + "NEXT LINE\r\n", "a.prp", "NEXT LINE"},
      // The heading in the first piece of a longer line: the title is the next piece.
      {"heading in a first piece", "LICENSED FOR USE" + std::string(117, '.') + "  REST OF LINE\r\n", "a.prp",
       "REST OF LINE"},
      {"rtf kind reads like prp", "LICENSED FOR USE\r\nRICH\r\n", "a.rtf", "RICH"},
      {"empty file", "", "a.prp", ""},
  };
  tvtest::ScratchDir dir;
  for (const TitleCase& c : cases) {
    const std::string path = dir.File(c.file);
    tvtest::WriteFile(path, c.bytes);
    tv::ReportInfo info;
    tv::ReadReportTitle(info, path.c_str(), tv::DocKindFromName(path.c_str()));
    EXPECT_STREQ(info.title, c.title) << c.name;
  }
  tv::ReportInfo kept;
  std::snprintf(kept.title, sizeof kept.title, "OLD");
  tv::ReadReportTitle(kept, dir.File("missing.prp").c_str(), tv::DOCKIND_PROJECT);
  EXPECT_STREQ(kept.title, "OLD");
}

TEST(StreamInBlock, KeepsEveryByteInPlace) {
  tvtest::ScratchDir dir;
  const std::string path = dir.File("s.prp");
  tvtest::WriteFile(path, std::string("A\r\nB\r\n") + "C\rD\r" + "\nE");
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  uint8_t buf[16];
  int32_t got = -1;
  ASSERT_EQ(tv::StreamInBlock(fd, buf, 6, &got), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(got)), "A \nB \n");
  // A CR in the middle of a block without an LF stays; a CR that ends a block
  // becomes a blank whatever the next block starts with.
  ASSERT_EQ(tv::StreamInBlock(fd, buf, 4, &got), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(got)), "C\rD ");
  ASSERT_EQ(tv::StreamInBlock(fd, buf, 16, &got), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(got)), "\nE");
  ASSERT_EQ(tv::StreamInBlock(fd, buf, 16, &got), 0u);
  EXPECT_EQ(got, 0);
  ::close(fd);
  EXPECT_EQ(tv::StreamInBlock(-1, buf, 16, &got), tv::kStreamFail);
  EXPECT_EQ(got, 0);
  const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(tv::StreamInBlock(dirFd, buf, 16, &got), tv::kStreamFail);
  EXPECT_EQ(got, 0);
  ::close(dirFd);
}

TEST(StreamInBlock, RandomBlocksMatchTheByteRule) {
  // Dense CRs and LFs at every alignment, read in blocks of every size from 1 up:
  // each block must come back with exactly its CR LF (and final) CRs blanked.
  std::mt19937 rng(1966);
  std::string file(20000, 'x');
  const char alphabet[] = {'\r', '\n', 'a', '\r', '\f'};
  for (char& c : file) c = alphabet[rng() % sizeof alphabet];
  tvtest::ScratchDir dir;
  const std::string path = dir.File("r.srp");
  tvtest::WriteFile(path, file);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::size_t at = 0;
  std::vector<uint8_t> buf(128);
  for (int32_t size = 1; at < file.size(); size = size % 127 + 1) {
    int32_t got = -1;
    ASSERT_EQ(tv::StreamInBlock(fd, buf.data(), size, &got), 0u);
    std::string expect = file.substr(at, static_cast<std::size_t>(got));
    for (std::size_t i = 0; i < expect.size(); ++i)
      if (expect[i] == '\r' && (i + 1 == expect.size() || expect[i + 1] == '\n')) expect[i] = ' ';
    ASSERT_EQ(std::string(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(got)), expect)
        << "block at " << at << " of size " << size;
    at += static_cast<std::size_t>(got);
  }
  ::close(fd);
}

}  // namespace
