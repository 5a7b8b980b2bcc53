// Print preferences: the record a document starts with and its accessors.
#include "core/DocPrefs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tv {
namespace {

// With no app-wide instance, a new record is all zero: orientation, copies, margins, window, name,
// read-only flag and the whole device-names block.
TEST(DocPrefsTest, FreshRecordWithoutApplicationInstance) {
  ASSERT_EQ(CDocPrefs::AppWide(), nullptr);
  CDocPrefs p;
  EXPECT_EQ(p.GetOrientation(), 0);
  EXPECT_EQ(p.CopiesOf(), 0);
  EXPECT_EQ(p.GetMargins(), (Rect{0, 0, 0, 0}));
  EXPECT_EQ(p.m_hWnd, nullptr);
  EXPECT_STREQ(p.m_szDocName, "");
  EXPECT_FALSE(p.IsReadOnly());
  const uint8_t* names = p.GetDevNames();
  for (size_t i = 0; i < kDevNamesSize; ++i) EXPECT_EQ(names[i], 0) << i;
  // Only the size (156 at 36) and the field mask (0x00019F13 at 40) are set.
  uint8_t want[devmode::kSize] = {};
  // The whole devmode::kSize block is compared. The mask is stored low byte first, so 0x00019F13
  // occupies bytes 40 to 42 as 0x13, 0x9f, 0x01.
  want[36] = 156;
  want[40] = 0x13;
  want[41] = 0x9f;
  want[42] = 0x01;
  EXPECT_EQ(std::memcmp(p.GetDevMode(), want, sizeof want), 0);
  EXPECT_EQ(devmode::kInitialFields, 0x00019F13u);
}

// A new record copies orientation and copies from the instance given to SetAppWide, but not its
// margins. The pointer is cleared at the end so that other tests again find nullptr, as the first
// test asserts.
TEST(DocPrefsTest, CopiesOrientationAndCopiesFromTheApplicationInstance) {
  CDocPrefs app;
  CDocPrefs::SetAppWide(&app);
  {
    CDocPrefs zero;  // copies 0 and 0 as they are
    EXPECT_EQ(zero.GetOrientation(), 0);
    EXPECT_EQ(zero.CopiesOf(), 0);
  }
  app.SetOrientation(2);
  app.SetCopies(4);
  app.SetMargins({1, 2, 3, 4});
  CDocPrefs doc;
  EXPECT_EQ(doc.GetOrientation(), 2);
  EXPECT_EQ(doc.CopiesOf(), 4);
  EXPECT_EQ(doc.GetMargins(), (Rect{0, 0, 0, 0}));  // margins come when a file opens
  CDocPrefs::SetAppWide(nullptr);
}

TEST(DocPrefsTest, AccessorsStoreLow16BitsAtTheirOffsets) {
  CDocPrefs p;
  p.SetOrientation(2);
  EXPECT_EQ(p.GetOrientation(), 2);
  EXPECT_EQ(p.GetDevMode()[devmode::kOrientation], 2);
  // 65537 is 0x10001, and only its low 16 bits, 1, are kept.
  p.SetCopies(65537);
  EXPECT_EQ(p.CopiesOf(), 1);
  EXPECT_EQ(p.GetDevMode()[devmode::kCopies], 1);
  // 0xffff is read back as a signed 16-bit value, giving -1.
  p.SetOrientation(0xffff);  // sign-extended back
  EXPECT_EQ(p.GetOrientation(), -1);
  Rect r{250, 500, 750, 1000};
  p.SetMargins(r);
  Rect out;
  // GetMargins fills the Rect it is given and returns that same pointer.
  EXPECT_EQ(p.GetMargins(&out), &out);
  EXPECT_EQ(out, r);
  p.SetReadOnly(1);
  EXPECT_TRUE(p.IsReadOnly());
}

// A 300-character name is cut to 260 characters, and a null name leaves an empty string.
TEST(DocPrefsTest, DocumentNameIsCutTo260Characters) {
  CDocPrefs p;
  std::string path(300, 'p');
  p.SetDocName(path.c_str());
  EXPECT_EQ(std::strlen(p.m_szDocName), 260u);
  p.SetDocName(nullptr);
  EXPECT_STREQ(p.m_szDocName, "");
}

// m_hWnd holds a pointer the record does not own, so destroying the record must leave the
// pointed-to value unchanged.
TEST(DocPrefsTest, DestroyingLeavesTheMarkedViewAlone) {
  int view = 42;
  {
    CDocPrefs p;
    p.m_hWnd = &view;
  }
  EXPECT_EQ(view, 42);
}

}  // namespace
}  // namespace tv
