// Paths as bytes: every name the system can hold survives the trip through a
// QString, and names that are not UTF-8 show readably.
#include "AppFixture.h"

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

namespace {

TEST(FilePathTest, DisplayEscapesControlCharacters) {
  const struct {
    QString path;
    QString shown;
  } cases[] = {
      {QStringLiteral("two\nlines.srp"), QStringLiteral("two\\nlines.srp")},
      {QStringLiteral("a\tb\rc.srp"), QStringLiteral("a\\tb\\rc.srp")},
      {tv::DecodePath("esc\x1b[31m.srp"), QStringLiteral("esc\\x1B[31m.srp")},
      {tv::DecodePath("del\x7f.srp"), QStringLiteral("del\\x7F.srp")},
      {tv::DecodePath("nel\xc2\x85.srp"), QStringLiteral("nel\\u0085.srp")},        // U+0085 in UTF-8
      {QString::fromUtf8("ls\xe2\x80\xa8.srp"), QStringLiteral("ls\\u2028.srp")},  // line separator
      {tv::DecodePath("kept\x85\n.srp"), QString::fromUtf8("kept\xe2\x80\xa6\\n.srp")},  // a kept byte beside
      {QStringLiteral("back\\slash.srp"), QStringLiteral("back\\slash.srp")},
  };
  for (const auto& c : cases) EXPECT_EQ(tv::DisplayPath(c.path), c.shown) << tv::EncodePath(c.path).toHex().constData();
}

}  // namespace

// A file name holding a newline shows escaped in the window titles and in a message.
using tvtest::AppTest;

TEST_F(AppTest, ControlCharactersInANameShowEscaped) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  tv::Document* doc = a.OpenDocumentFile(MakeFile(QStringLiteral("two\nlines.srp")));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "two\\nlines.srp");
  EXPECT_TRUE(Frame()->windowTitle().endsWith("two\\nlines.srp")) << Frame()->windowTitle().toStdString();
  EXPECT_FALSE(Frame()->windowTitle().contains('\n'));
  messages.clear();
  EXPECT_EQ(a.OpenDocumentFile(files.filePath(QStringLiteral("gone\n.srp"))), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains("gone\\n.srp")) << messages[0].text.toStdString();
}
