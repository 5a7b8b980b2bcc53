// Application settings: first start, load rules, setters' writes, end of run.
#include "core/AppSettings.h"

#include <gtest/gtest.h>

#include "StoreLocker.h"
#include "TempRegistry.h"
#include "core/RegistryKeys.h"

namespace tv {
namespace {

class AppSettingsTest : public test::TempRegistry {
 protected:
  CRegistryStore& reg = CRegistryStore::Instance();
  // The stored value, or -1 when it is absent.
  int64_t Stored(const char* key, const char* name) {
    uint32_t v = 0;
    return reg.ReadDword(nullptr, HKEY_CURRENT_USER, key, name, &v) == ERROR_SUCCESS ? static_cast<int64_t>(v) : -1;
  }
  void Put(const char* key, const char* name, uint32_t v) {
    ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, key, name, v), ERROR_SUCCESS);
  }
};

// A store that another program keeps locked: the load gives up after its short
// wait, runs on defaults, says so, and writes none of them over the stored values.
TEST_F(AppSettingsTest, LockedStoreGivesDefaultsAndKeepsTheStoredValues) {
  Put(kSettingsKey, "OpenMaximized", 1);
  Put(kSettingsKey, "SplitSize", 250);
  {
    test::StoreLocker lock(UserDb());
    ASSERT_TRUE(lock.held());
    // The wait of the calls outside the load (the run-request resets of the
    // settings' start and end) is the short one the interface thread sets in
    // the program, not the 10 s default; still longer than the load's own.
    struct InterfaceThreadWait {
      InterfaceThreadWait() { CRegistryStore::SetThreadBusyTimeoutMs(600); }
      ~InterfaceThreadWait() { CRegistryStore::SetThreadBusyTimeoutMs(CRegistryStore::kBusyTimeoutMs); }
    } wait;
    CAppSettings s;
    EXPECT_TRUE(s.LoadMetBusyStore());
    EXPECT_EQ(s.GetSplitSize(), 100);
    EXPECT_EQ(s.GetOpenMaximized(), 0);
    lock.Release();
  }
  EXPECT_EQ(Stored(kSettingsKey, "OpenMaximized"), 1);
  EXPECT_EQ(Stored(kSettingsKey, "SplitSize"), 250);
  CAppSettings again;
  EXPECT_FALSE(again.LoadMetBusyStore());
  EXPECT_EQ(again.GetSplitSize(), 250);
}

TEST_F(AppSettingsTest, FirstStartWithEmptyStoreWritesDefaults) {
  CAppSettings s;
  EXPECT_EQ(Stored(kSettingsKey, "OpenReadOnly"), 0);
  EXPECT_EQ(Stored(kSettingsKey, "OpenMaximized"), 0);
  EXPECT_EQ(Stored(kSettingsKey, "OpenChildMaximized"), 0);
  EXPECT_EQ(Stored(kSettingsKey, "SplitSize"), 100);
  for (const char* m : {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"})
    EXPECT_EQ(Stored(kPageSetupKey, m), 500) << m;
  EXPECT_EQ(Stored(kPageSetupKey, "Orientation"), -1);
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), -1);
  EXPECT_EQ(s.GetPrintCopies(), 1);
  EXPECT_EQ(s.GetOrientation(), 0);
  EXPECT_EQ(s.GetSplitSize(), 100);
  EXPECT_EQ(s.GetMargins(), (Rect{500, 500, 500, 500}));
  EXPECT_EQ(Stored(kPageSetupKey, "FitToSheet"), 1);
  EXPECT_EQ(s.GetFitToSheet(), 1);
  EXPECT_EQ(CDocPrefs(s.GetDocPrefs()).m_bFitToSheet, 1);
  EXPECT_EQ(s.GetProductFilter(), 0);
  EXPECT_FALSE(s.GetDebug());
}

// Fitting a report page to its sheet is on until turned off, and a stored 0
// stays off: documents made afterwards copy it.
TEST_F(AppSettingsTest, FitToSheetIsStoredAndCopiedIntoNewDocuments) {
  {
    CAppSettings s;
    ASSERT_EQ(s.SetFitToSheet(0), ERROR_SUCCESS);
    EXPECT_EQ(Stored(kPageSetupKey, "FitToSheet"), 0);
    EXPECT_EQ(CDocPrefs(s.GetDocPrefs()).m_bFitToSheet, 0);
  }
  CAppSettings again;
  EXPECT_EQ(again.GetFitToSheet(), 0);
  Put(kPageSetupKey, "FitToSheet", 9);
  CAppSettings third;
  EXPECT_EQ(third.GetFitToSheet(), 1);
}

TEST_F(AppSettingsTest, LoadNormalisesFlagsAndZeroDefaultsButKeepsOutOfRange) {
  Put(kSettingsKey, "OpenMaximized", 7);
  Put(kPageSetupKey, "MarginTop", 0);
  Put(kPageSetupKey, "MarginLeft", 250);
  Put(kSettingsKey, "PrintCopies", 0);
  Put(kSettingsKey, "SplitSize", 5);
  Put(kPageSetupKey, "Orientation", 2);
  CAppSettings s;
  EXPECT_EQ(s.GetOpenMaximized(), 1);
  EXPECT_EQ(Stored(kSettingsKey, "OpenMaximized"), 1);
  EXPECT_EQ(s.GetMargins(), (Rect{250, 500, 500, 500}));
  EXPECT_EQ(Stored(kPageSetupKey, "MarginTop"), 500);
  EXPECT_EQ(Stored(kPageSetupKey, "MarginLeft"), 250);
  EXPECT_EQ(s.GetPrintCopies(), 0);
  EXPECT_EQ(s.GetSplitSize(), 5);
  EXPECT_EQ(s.GetOrientation(), 2);
}

TEST_F(AppSettingsTest, SettersWriteAtOnceAndProductFilterIsNeverStored) {
  CAppSettings s;
  s.SetOrientation(2);
  s.SetPrintCopies(3);
  s.SetMargins({100, 200, 300, 400});
  s.SetOpenReadOnly(1);
  s.SetOpenChildMaximized(1);
  s.SetSplitSize(64);
  s.SetProductFilter(2);
  EXPECT_EQ(Stored(kPageSetupKey, "Orientation"), 2);
  EXPECT_EQ(Stored(kSettingsKey, "PrintCopies"), 3);
  EXPECT_EQ(Stored(kPageSetupKey, "MarginRight"), 300);
  EXPECT_EQ(Stored(kSettingsKey, "OpenReadOnly"), 1);
  EXPECT_EQ(Stored(kSettingsKey, "OpenChildMaximized"), 1);
  EXPECT_EQ(Stored(kSettingsKey, "SplitSize"), 64);
  std::vector<RegValue> values;
  reg.EnumValues(nullptr, HKEY_CURRENT_USER, kSettingsKey, &values);
  for (const auto& v : values) EXPECT_STRNE(v.name.c_str(), "ProductFilter");
  // Held in the application-wide print preferences that documents copy.
  EXPECT_EQ(s.GetDocPrefs()->GetOrientation(), 2);
  EXPECT_EQ(s.GetDocPrefs()->CopiesOf(), 3);
  CDocPrefs doc;
  EXPECT_EQ(doc.GetOrientation(), 2);
  EXPECT_EQ(doc.CopiesOf(), 3);

  // A failed write changes memory all the same and reports its code.
  ASSERT_EQ(chmod(UserDb().c_str(), 0444), 0);
  EXPECT_EQ(s.SetSplitSize(12), ERROR_ACCESS_DENIED);
  EXPECT_EQ(s.GetSplitSize(), 12);
}

// What documents are told of the one-run requests: landscape only for the 2
// that -L writes, read-only for any value but 0, and neither when the process
// that wrote it has ended.
TEST_F(AppSettingsTest, OneRunRequestsAsDocumentsSeeThem) {
  CAppSettings s;
  const struct {
    int64_t orientation, readOnly;  // -1: absent
    const char* owner;              // owner tag of both; null: none
    bool landscape, readOnlyAsked;
  } cases[] = {
      {-1, -1, nullptr, false, false}, {2, 1, nullptr, true, true},   {1, 7, nullptr, false, true},
      {0, 0, nullptr, false, false},   {2, 1, "999999 1 gone", false, false},
  };
  for (const auto& c : cases) {
    for (const char* key : {kSettingsKey, kPageSetupKey}) reg.DeleteKey(nullptr, HKEY_CURRENT_USER, key);
    if (c.orientation >= 0) Put(kPageSetupKey, "ParamDocOrientation", static_cast<uint32_t>(c.orientation));
    if (c.readOnly >= 0) Put(kSettingsKey, "ParamDocOpenReadOnly", static_cast<uint32_t>(c.readOnly));
    if (c.owner) {
      reg.WriteString(nullptr, HKEY_CURRENT_USER, kPageSetupKey, "ParamDocOrientationOwner", c.owner);
      reg.WriteString(nullptr, HKEY_CURRENT_USER, kSettingsKey, "ParamDocOpenReadOnlyOwner", c.owner);
    }
    EXPECT_EQ(s.LandscapeRequested(), c.landscape) << c.orientation << " " << (c.owner ? c.owner : "");
    EXPECT_EQ(s.ReadOnlyRequested(), c.readOnlyAsked) << c.readOnly << " " << (c.owner ? c.owner : "");
  }
}

TEST_F(AppSettingsTest, EndOfRunResetsTheReadOnlyRequest) {
  {
    CAppSettings s;
    Put(kSettingsKey, "ParamDocOpenReadOnly", 1);  // what -R writes
    EXPECT_EQ(CDocPrefs::AppWide(), s.GetDocPrefs());
  }
  EXPECT_EQ(Stored(kSettingsKey, "ParamDocOpenReadOnly"), 0);
  EXPECT_EQ(CDocPrefs::AppWide(), nullptr);
}

}  // namespace
}  // namespace tv
