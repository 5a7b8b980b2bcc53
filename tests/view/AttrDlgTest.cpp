/*
 * Tests the attributes dialog, which is built from a file path and a four-character flag string.
 * It shows the path, the last write time to the minute and the size in bytes, and shows the flags
 * as four check boxes that are all disabled. Two static helpers are checked directly: FormatSize,
 * and AttributeText, which reads the flags from the file's mode. The screen-font unit conversions
 * are tested here too. The helper functions create files in a temporary directory and set their
 * modification time.
 */
#include "dialogs/AttrDlg.h"
#include "view/ScreenFont.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using tv::CAttrDlg;

namespace {

// Writes the bytes to a new file inside the temporary directory. A failed open is only an EXPECT,
// so the test is marked failed but the path is still returned.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// Sets both the access and the modification time to a local wall-clock time. The seconds are fixed
// at 42, and the test expects "14:07", so the dialog's text must drop them. tm_isdst = -1 lets
// mktime decide whether daylight saving applies.
void SetLocalMTime(const QString& path, int year, int mon, int day, int hour, int min) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = 42;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  struct utimbuf times {when, when};
  // ASSERT_EQ inside a void helper leaves only this helper, not the calling test.
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

}  // namespace

TEST(AttrDlg, ShowsPathTimeSizeAndDisabledBoxes) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "report.srp", QByteArray(1234, 'x'));
  SetLocalMTime(path, 2021, 3, 5, 14, 7);
  CAttrDlg dlg(path, QStringLiteral("1001"));
  EXPECT_EQ(dlg.PathText(), path);
  EXPECT_EQ(dlg.LastWriteText(), QStringLiteral("2021-03-05  14:07"));
  EXPECT_EQ(dlg.SizeText(), QStringLiteral("1234 bytes"));
  // The flag string "1001" is read one character per box: '1' means checked and '0' means
  // unchecked.
  const bool expected[4] = {true, false, false, true};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dlg.Flag(i), expected[i] ? 1 : 0) << i;
    EXPECT_EQ(dlg.FlagBox(i)->isChecked(), expected[i]) << i;
    EXPECT_FALSE(dlg.FlagBox(i)->isEnabled()) << i;
  }
}

TEST(AttrDlg, EmptyAndMissingFiles) {
  QTemporaryDir dir;
  // A default-constructed QByteArray makes a file of zero length.
  CAttrDlg empty(WriteFile(dir, "empty.txt", {}), QStringLiteral("0000"));
  EXPECT_EQ(empty.SizeText(), QStringLiteral("0 bytes"));

  CAttrDlg missing(dir.filePath("gone.srp"), QStringLiteral("0000"));
  // A file that does not exist gives a size of -1, an empty time text and the flags "0000".
  EXPECT_EQ(missing.SizeText(), QStringLiteral("-1 bytes"));
  EXPECT_EQ(missing.LastWriteText(), QString());
  EXPECT_EQ(CAttrDlg::AttributeText(dir.filePath("gone.srp")), QStringLiteral("0000"));
}

TEST(AttrDlg, SizesOfGigabyteReportsAreShownWhole) {
  const struct {
    std::int64_t size;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {2147483647LL, "2147483647 bytes"},
      {2147483648LL, "2147483648 bytes"},
      {4294967296LL + 5, "4294967301 bytes"},
      {-1, "-1 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(CAttrDlg::FormatSize(c.size), QString::fromLatin1(c.text)) << c.size;
}

TEST(AttrDlg, AttributeTextFromFileMode) {
  QTemporaryDir dir;
  const QString plain = WriteFile(dir, "plain.srp", "x");
  const QString hidden = WriteFile(dir, ".hidden.srp", "x");
  const QString locked = WriteFile(dir, "locked.srp", "x");
  ::chmod(QFile::encodeName(locked).constData(), 0444);
  EXPECT_EQ(CAttrDlg::AttributeText(plain), QStringLiteral("0000"));
  EXPECT_EQ(CAttrDlg::AttributeText(hidden), QStringLiteral("0100"));
  // Root ignores the missing write permission, so the read-only expectation only holds for other
  // users.
  if (::geteuid() != 0) {  // root may write anything
    EXPECT_EQ(CAttrDlg::AttributeText(locked), QStringLiteral("1000"));
  }
}

TEST(ScreenFontUnits, Conversions) {
  // At 20 twips per point, 10.5 pt gives 210 twips.
  EXPECT_EQ(tv::TwipsFromPointTenths(105), 210);  // 10.5 pt
  // 200 twips at 96 dpi is 200 * 96 / 1440 = 13.33, which is truncated to 13 and given a negative
  // sign.
  EXPECT_EQ(tv::LogHeightFromTwips(200, 96), -13);  // 13.33 truncated
  EXPECT_EQ(tv::LogHeightFromTwips(240, 96), -16);
  // Margins scale by 1440/1000: 500 gives 720, 250 gives 360, and 1 gives 1.44, which truncates to
  // 1.
  EXPECT_EQ(tv::MarginToTwips(500), 720);
  EXPECT_EQ(tv::MarginToTwips(250), 360);
  EXPECT_EQ(tv::MarginToTwips(1), 1);
  tv::LogFont lf;
  // The face name is cut to 31 characters, and byte 31 holds the terminator.
  tv::SetFaceName(lf, QStringLiteral("A face name much longer than thirty-one characters"));
  EXPECT_EQ(tv::FaceName(lf).size(), 31);
  EXPECT_EQ(lf.faceName[31], '\0');
}

TEST(AttrDlg, LongPathsAndBigFiles) {
  QTemporaryDir dir;
  QString folder = dir.path();
  while (folder.size() < 300) folder += QStringLiteral("/a-rather-long-folder-name");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString longPath = folder + QStringLiteral("/report.srp");
  QFile f(longPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("12345");
  f.close();
  CAttrDlg longDlg(longPath, QStringLiteral("0000"));
  EXPECT_EQ(longDlg.PathText(), longPath);
  EXPECT_EQ(longDlg.SizeText(), QStringLiteral("5 bytes"));

  // A sparse file of 3 GB costs no disk space.
  const QString big = dir.filePath("big.srp");
  QFile b(big);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  // The resize asks for a 3 << 30 = 3221225472 byte sparse file. The test is skipped where the
  // file system will not allow it.
  if (!b.resize(3LL << 30)) GTEST_SKIP() << "file system refuses a 3 GB sparse file";
  b.close();
  CAttrDlg bigDlg(big, QStringLiteral("0000"));
  EXPECT_EQ(bigDlg.SizeText(), QStringLiteral("3221225472 bytes"));
}
