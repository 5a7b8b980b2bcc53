// The compound-file reader: well-formed files of both versions and shapes of
// directory, then hostile files that must answer no without crash or hang.
#include "core/CompoundFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "CompoundBuilder.h"

namespace {

using tvtest::Entry;
using tvtest::Image;
using tvtest::kFree;
using tvtest::RootWith;

const std::string kSummary(tv::kSummaryInformationStream);

bool Has(const Image& image, std::string_view name = tv::kSummaryInformationStream) {
  return tv::CompoundFileHasStream(image.bytes.data(), image.bytes.size(), name);
}

TEST(CompoundFile, FindsStreamInWellFormedFiles) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    tvtest::Layout layout;
    bool expected;
  };
  // A storage holding the summary stream, one level below the root.
  std::vector<Entry> nested = {{"Root Entry", 5, kFree, kFree, 1},
                               {"ObjectPool", 1, kFree, kFree, 2},
                               {kSummary, 2}};
  // The stream reached through a left sibling, as a balanced tree puts it.
  std::vector<Entry> leftward = {{"Root Entry", 5, kFree, kFree, 1},
                                 {"WordDocument", 2, 2, 3},
                                 {kSummary, 2},
                                 {"1Table", 2}};
  std::vector<Entry> storageNamedLikeStream = {{"Root Entry", 5, kFree, kFree, 1}, {kSummary, 1}};
  const Case cases[] = {
      {"version 3", RootWith({"WordDocument", kSummary}), {}, true},
      {"version 4", RootWith({"WordDocument", kSummary}), {4}, true},
      {"no such stream", RootWith({"WordDocument", "1Table"}), {}, false},
      {"name in capitals", RootWith({"\x05SUMMARYINFORMATION"}), {}, true},
      {"a prefix of the name", RootWith({"\x05Summary"}), {}, false},
      {"the name without character 5", RootWith({"SummaryInformation"}), {}, false},
      {"stream in a sub-storage", nested, {}, false},
      {"storage of that name", storageNamedLikeStream, {}, false},
      {"left sibling", leftward, {}, true},
      {"directory of three sectors",
       RootWith({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", kSummary}), {}, true},
      // 110 table sectors: the one that maps the directory is listed in an
      // extension sector, not in the header.
      {"table listed in an extension sector", RootWith({kSummary}), {3, 110, 14000}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Has(Image(c.entries, c.layout)), c.expected) << c.what;
  }
}

TEST(CompoundFile, HostileFilesAnswerNo) {
  struct Case {
    const char* what;
    std::function<void(Image&)> spoil;
  };
  const Case cases[] = {
      {"signature", [](Image& m) { m.bytes[7] = 0; }},
      {"byte order", [](Image& m) { m.Put16(28, 0xFEFF); }},
      {"version 3 with 4096-byte sectors", [](Image& m) { m.Put16(tvtest::kHdrShift, 12); }},
      {"version 5", [](Image& m) { m.Put16(tvtest::kHdrMajor, 5); }},
      {"huge sector shift", [](Image& m) { m.Put16(tvtest::kHdrShift, 60); }},
      {"header only", [](Image& m) { m.bytes.resize(512); }},
      {"truncated header", [](Image& m) { m.bytes.resize(300); }},
      {"truncated before the directory", [](Image& m) { m.bytes.resize(700); }},
      {"no table sectors", [](Image& m) { m.Put32(tvtest::kHdrTableCount, 0); }},
      {"absurd table count", [](Image& m) { m.Put32(tvtest::kHdrTableCount, 0xFFFFFFFF); }},
      {"table sector beyond the file", [](Image& m) { m.Put32(tvtest::kHdrList, 5000); }},
      {"table sector unused", [](Image& m) { m.Put32(tvtest::kHdrList, kFree); }},
      {"directory beyond the file", [](Image& m) { m.Put32(tvtest::kHdrFirstDir, 90000); }},
      {"directory at a special sector", [](Image& m) { m.Put32(tvtest::kHdrFirstDir, 0xFFFFFFFD); }},
      {"root of the wrong type", [](Image& m) { m.bytes[m.EntryOffset(0) + tvtest::kEntType] = 1; }},
      {"name length absurd", [](Image& m) { m.Put16(m.EntryOffset(1) + tvtest::kEntNameLen, 0xFFFF); }},
      {"name length odd", [](Image& m) { m.Put16(m.EntryOffset(1) + tvtest::kEntNameLen, 39); }},
      {"child beyond the directory", [](Image& m) { m.Put32(m.EntryOffset(0) + tvtest::kEntChild, 4000000); }},
      {"child is the root", [](Image& m) { m.Put32(m.EntryOffset(0) + tvtest::kEntChild, 0); }},
  };
  for (const Case& c : cases) {
    Image image(RootWith({kSummary}));
    ASSERT_TRUE(Has(image)) << c.what;
    c.spoil(image);
    EXPECT_FALSE(Has(image)) << c.what;
  }
}

TEST(CompoundFile, LoopsEndWithoutHanging) {
  // Directory of two sectors; the stream sits in the second one.
  const auto entries = RootWith({"a", "b", "c", "d", kSummary});
  {
    Image image(entries);
    ASSERT_TRUE(Has(image));
    image.SetNext(image.DirectoryStart(), image.DirectoryStart());  // chain loops on itself
    EXPECT_FALSE(Has(image));
    // Asking for an entry far along the looping chain must stop as well.
    image.Put32(image.EntryOffset(1) + tvtest::kEntLeft, 0xFFFFFF00);
    EXPECT_FALSE(Has(image));
  }
  {
    Image image(entries);
    image.SetNext(image.DirectoryStart() + 1, image.DirectoryStart());  // back to the start
    image.Put16(image.EntryOffset(5) + tvtest::kEntNameLen, 2);          // hide the stream
    image.Put32(image.EntryOffset(5) + tvtest::kEntRight, 900000);      // and look far away
    EXPECT_FALSE(Has(image));
  }
  {
    // Siblings that point back at each other and at the root.
    Image image(RootWith({"a", "b"}));
    image.Put32(image.EntryOffset(2) + tvtest::kEntRight, 1);
    image.Put32(image.EntryOffset(2) + tvtest::kEntLeft, 0);
    EXPECT_FALSE(Has(image));
  }
  {
    // Extension sectors: one listing a sector beyond the file, then a chain
    // of them that loops while the header claims endless ones.
    Image image(RootWith({kSummary}), {3, 110, 14000});
    ASSERT_TRUE(Has(image));
    image.Put32(image.SectorOffset(110), 999999);
    EXPECT_FALSE(Has(image));
    Image looping(RootWith({kSummary}), {3, 110, 14000});
    looping.Put32(looping.SectorOffset(110) + 4 * 127, 110);
    looping.Put32(tvtest::kHdrExtCount, 0xFFFFFFFF);
    looping.Put32(tvtest::kHdrTableCount, 14001);
    EXPECT_FALSE(Has(looping));
  }
}

TEST(CompoundFile, ReadsFromFiles) {
  char folder[] = "/tmp/tvcompound.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/doc.doc";
  const Image image(RootWith({"WordDocument", kSummary}), {4});
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(image.bytes.data(), 1, image.bytes.size(), f);
  std::fclose(f);

  EXPECT_TRUE(tv::CompoundFileHasStream(path, tv::kSummaryInformationStream));
  EXPECT_TRUE(tv::CompoundFileHasStream(path, "WordDocument"));
  EXPECT_FALSE(tv::CompoundFileHasStream(path, "1Table"));
  EXPECT_FALSE(tv::CompoundFileHasStream(std::string(folder) + "/missing.doc", "WordDocument"));
  EXPECT_FALSE(tv::CompoundFileHasStream(folder, "WordDocument"));
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
