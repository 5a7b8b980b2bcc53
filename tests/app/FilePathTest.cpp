// Paths as bytes: every name the system can hold survives the trip through a
// QString, and names that are not UTF-8 show readably.
#include "docview/FilePath.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(FilePathTest, EveryByteSequenceSurvivesTheRoundTrip) {
  const QByteArray cases[] = {
      "/tmp/plain.srp",
      "/tmp/caf\xc3\xa9.srp",           // valid UTF-8
      "/tmp/lat\xe9in.srp",             // Latin-1 byte
      "/tmp/\x80\x9f\xff.prp",          // bytes that are never UTF-8
      "/tmp/\xc0\x80.srp",              // overlong NUL
      "/tmp/\xed\xa0\x80.srp",          // an encoded surrogate
      "/tmp/cut\xe2\x82",               // a sequence cut short at the end
      "/tmp/\xf0\x90\x82\x80.srp",      // U+10080: its low half looks like a kept byte
      "/tmp/\xf0\x90\x82\x80\x80.srp",  // ...followed by a stray byte
  };
  for (const QByteArray& bytes : cases) {
    const QString path = tv::DecodePath(bytes);
    EXPECT_EQ(tv::EncodePath(path), bytes) << bytes.toHex().constData();
  }
  // Valid names decode as Qt decodes them.
  EXPECT_EQ(tv::DecodePath("/tmp/caf\xc3\xa9.srp"), QString::fromUtf8("/tmp/caf\xc3\xa9.srp"));
  EXPECT_EQ(tv::EncodePath(QString::fromUtf8("/tmp/\xf0\x90\x82\x80")), QByteArray("/tmp/\xf0\x90\x82\x80"));
}

TEST(FilePathTest, DisplayShowsKeptBytesThroughWindows1252) {
  EXPECT_EQ(tv::DisplayPath(tv::DecodePath("lat\xe9in.srp")), QString::fromUtf8("lat\xc3\xa9in.srp"));
  EXPECT_EQ(tv::DisplayPath(tv::DecodePath("\x80.srp")), QString::fromUtf8("\xe2\x82\xac.srp"));  // euro sign
  EXPECT_EQ(tv::DisplayPath(tv::DecodePath("\x81.srp")), QString::fromUtf8("\xef\xbf\xbd.srp"));  // no character
  EXPECT_EQ(tv::DisplayPath(QString::fromUtf8("caf\xc3\xa9")), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(FilePathTest, AbsolutePathsAreCleanAndKeepTheirBytes) {
  const QString cwd = QDir::currentPath();
  EXPECT_EQ(tv::AbsolutePath("r.prp"), cwd + "/r.prp");
  EXPECT_EQ(tv::AbsolutePath("./sub/../r.prp"), cwd + "/r.prp");
  EXPECT_EQ(tv::AbsolutePath("/a//b/./c.srp"), "/a/b/c.srp");
  EXPECT_EQ(tv::AbsolutePath(""), "");
  const QString odd = tv::DecodePath("/tmp/lat\xe9in.srp");
  EXPECT_EQ(tv::EncodePath(tv::AbsolutePath(odd)), QByteArray("/tmp/lat\xe9in.srp"));
  EXPECT_EQ(tv::FileNameOf(odd), tv::DecodePath("lat\xe9in.srp"));
}

}  // namespace
