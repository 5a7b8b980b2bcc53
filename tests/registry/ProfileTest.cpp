// The framework's profile functions over the store.
#include "core/Profile.h"

#include <gtest/gtest.h>

#include "TempRegistry.h"
#include "core/RegistryStore.h"

namespace tv {
namespace {

using ProfileTest = test::TempRegistry;

// Profile values sit under one fixed key in the current-user root. An entry that was never written
// returns the caller's default. Section and entry names match in any case: the lower-case reads
// here find the mixed-case writes.
TEST_F(ProfileTest, ValuesLiveUnderTheCompanyKeyAndFallBackToDefaults) {
  EXPECT_EQ(GetProfileInt("Settings", "WordWrap", 7), 7);
  EXPECT_EQ(GetProfileString("Font", "FaceName", "Courier New"), "Courier New");

  ASSERT_TRUE(WriteProfileInt("Settings", "WordWrap", -1));
  ASSERT_TRUE(WriteProfileString("Recent File List", "File1", "/r/a.prp"));
  EXPECT_EQ(GetProfileInt("settings", "wordwrap", 7), -1);
  EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/r/a.prp");

  // Reading the string straight from the store shows where it is kept: the section name is the
  // last component of the key path under the application key.
  char buf[32];
  EXPECT_EQ(CRegistryStore::Instance().ReadString(nullptr, HKEY_CURRENT_USER,
                                                  "Software\\Norvane\\TVEdit32\\Recent File List",
                                                  "File1", buf, sizeof buf),
            ERROR_SUCCESS);
  EXPECT_STREQ(buf, "/r/a.prp");

  // A value of the other type reads as the default.
  EXPECT_EQ(GetProfileInt("Recent File List", "File1", 3), 3);
  EXPECT_EQ(GetProfileString("Settings", "WordWrap", "d"), "d");
}

// A null value removes one entry and leaves its siblings. A null entry name removes the whole
// section, so the store afterwards reports the section's key as missing.
TEST_F(ProfileTest, NullValueDeletesEntryAndNullEntryDeletesSection) {
  ASSERT_TRUE(WriteProfileString("Recent File List", "File1", "a"));
  ASSERT_TRUE(WriteProfileString("Recent File List", "File2", "b"));
  EXPECT_TRUE(WriteProfileString("Recent File List", "File1", nullptr));
  EXPECT_EQ(GetProfileString("Recent File List", "File1", "gone"), "gone");
  EXPECT_EQ(GetProfileString("Recent File List", "File2"), "b");
  EXPECT_TRUE(WriteProfileString("Recent File List", nullptr, nullptr));
  EXPECT_EQ(CRegistryStore::Instance().KeyExists(nullptr, HKEY_CURRENT_USER,
                                                 "Software\\Norvane\\TVEdit32\\Recent File List"),
            ERROR_FILE_NOT_FOUND);
}

// The bytes come back exactly, zero and 255 included. A missing entry makes GetProfileBinary
// return false instead of giving an empty vector.
TEST_F(ProfileTest, BinaryRoundTrip) {
  const uint8_t bytes[] = {0, 1, 2, 255};
  ASSERT_TRUE(WriteProfileBinary("Settings", "Blob", bytes, sizeof bytes));
  std::vector<uint8_t> out;
  ASSERT_TRUE(GetProfileBinary("Settings", "Blob", &out));
  EXPECT_EQ(out, std::vector<uint8_t>(bytes, bytes + 4));
  EXPECT_FALSE(GetProfileBinary("Settings", "None", &out));
}

}  // namespace
}  // namespace tv
