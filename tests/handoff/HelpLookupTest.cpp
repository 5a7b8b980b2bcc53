// Where the suite's help is found, by product filter, and the topic locators.
#include "core/HelpLookup.h"
#include "core/RegistryStore.h"
#include "TempRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tv::CRegistryStore;
using tv::test::TempRegistry;
using tv::RegRoot;

// The help file's path relative to an install folder; whenever no folder is found,
// FindHelpFilePath returns it unchanged, so several cases expect kRel on its own.
constexpr const char* kRel = "Subsystems/TVEDIT32/TVEDIT32_CSH.htm";
constexpr const char* kTV2000 = "Software\\TAVORA\\TAVORA 2000";
constexpr const char* kKPV = "Software\\TAVORA\\KPV";
// Its value names are "Current Version - " plus FindHelpFilePath's suiteVersion argument, and each
// value's text is a version naming the subkey that holds InstallDir with HelpDir.
constexpr const char* kSuite = "Software\\Norvane\\Norva Tavora Products\\40.0";

// One string value to write before the lookup: root, key path, value name and its text.
struct RegString {
  RegRoot root;
  std::string key;
  std::string value;
  std::string text;
};

// The case's name becomes the gtest case name, so it must be a valid identifier and unique in the
// list; filter and suiteVersion go to FindHelpFilePath, and expectedPath is its whole result.
struct LookupCase {
  const char* name;
  int filter;
  std::string suiteVersion;
  std::vector<RegString> strings;
  std::vector<std::pair<std::string, uint32_t>> hkcuDwords;  // under the TAVORA 2000 key
  std::string expectedPath;
};

// The fixture derives from TempRegistry, so each case starts from a fresh, empty registry folder
// and never sees another case's values.
class HelpLookup : public TempRegistry, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(HelpLookup, FindsTheHelpFileOfTheFilter) {
  const LookupCase& c = GetParam();
  auto& store = CRegistryStore::Instance();
  // Every value is written before the lookup, and a non-zero write result stops the case with the
  // key and value name, so a setup failure is not read as a lookup failure.
  for (const RegString& s : c.strings)
    ASSERT_EQ(store.WriteString(nullptr, s.root, s.key.c_str(), s.value.c_str(), s.text.c_str()), 0)
        << s.key << " " << s.value;
  // As the cases show, a UsePriorVersion of 1 or 5 makes filter 1 read the PriorVersion folder,
  // and 0 keeps CurrentVersion.
  for (const auto& [name, value] : c.hkcuDwords)
    ASSERT_EQ(store.WriteDword(nullptr, tv::HKEY_CURRENT_USER, kTV2000, name.c_str(), value), 0);
  EXPECT_EQ(tv::FindHelpFilePath(c.filter, c.suiteVersion), c.expectedPath);
}

// The expected result when a folder is found: folder, one '/', then kRel, e.g. Sub("/opt/kpv") is
// "/opt/kpv/Subsystems/TVEDIT32/TVEDIT32_CSH.htm"; a folder given with one trailing separator
// still yields a single '/'.
std::string Sub(const std::string& folder) { return folder + "/" + kRel; }

// 300 characters, longer than the value name the lookup may build; kVersionName271 is the
// 18-character "Current Version - " plus 253, 271 in all, the cut name the
// SuiteVersionNameCutToFit case expects to be read.
const std::string kLongSuiteVersion(300, 'v');
const std::string kVersionName271 = "Current Version - " + std::string(253, 'v');

// Installation keys of every product present at once: each filter must read its own.
std::vector<RegString> AllProducts() {
  // HKEY_LOCAL_MACHINE values for filters 1, 2 and 1999 together: the kTV2000 key has both a
  // CurrentVersion and a PriorVersion folder, the prior one ending in '/', while kKPV and kSuite
  // each chain a version value to an InstallDir subkey named by that version.
  return {
      {tv::HKEY_LOCAL_MACHINE, std::string(kTV2000) + "\\CurrentVersion", "TVDir", "/opt/tv2000"},
      {tv::HKEY_LOCAL_MACHINE, std::string(kTV2000) + "\\PriorVersion", "TVDir", "/opt/tv2000-prior/"},
      {tv::HKEY_LOCAL_MACHINE, kKPV, "Current Version", "3.1"},
      {tv::HKEY_LOCAL_MACHINE, std::string(kKPV) + "\\3.1\\InstallDir", "SourceDir", "/opt/kpv"},
      {tv::HKEY_LOCAL_MACHINE, kSuite, "Current Version - 40.2", "40.2.1"},
      {tv::HKEY_LOCAL_MACHINE, std::string(kSuite) + "\\40.2.1\\InstallDir", "HelpDir", "/opt/suite/help"},
  };
}

// base is taken by value and returned with more appended, so each case extends a fresh
// AllProducts() list; later entries are written after the base ones.
std::vector<RegString> With(std::vector<RegString> base, const std::vector<RegString>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// Filters 0 and 7 give kRel even with every key present; filter 2 cuts the version to 15
// characters ("123456789012345-tail" reads subkey "123456789012345"); for 1999 HKEY_CURRENT_USER
// values beat machine-wide ones. Only one trailing separator is dropped ("/opt/x//" keeps one
// before kRel), "/" stays as is, and a folder of "/" plus 240 characters gives kRel instead of a
// shortened path.
INSTANTIATE_TEST_SUITE_P(
    Filters, HelpLookup,
    ::testing::Values(
        LookupCase{"AllReportKindsReadsNothing", 0, "40.2", AllProducts(), {}, kRel},
        LookupCase{"UnknownFilterReadsNothing", 7, "40.2", AllProducts(), {}, kRel},
        LookupCase{"EmptyRegistry", 1, "", {}, {}, kRel},
        LookupCase{"TV2000Current", 1, "", AllProducts(), {}, Sub("/opt/tv2000")},
        LookupCase{"TV2000PriorDropsOneTrailingSeparator", 1, "", AllProducts(),
                   {{"UsePriorVersion", 1}}, Sub("/opt/tv2000-prior")},
        LookupCase{"TV2000PriorZeroMeansCurrent", 1, "", AllProducts(), {{"UsePriorVersion", 0}},
                   Sub("/opt/tv2000")},
        LookupCase{"TV2000PriorWindowsStyleSeparator", 1, "",
                   {{tv::HKEY_LOCAL_MACHINE, std::string(kTV2000) + "\\PriorVersion", "TVDir",
                     "/opt/tv2000-old\\"}},
                   {{"UsePriorVersion", 5}}, Sub("/opt/tv2000-old")},
        LookupCase{"OnlyOneSeparatorGoes", 1, "",
                   {{tv::HKEY_LOCAL_MACHINE, std::string(kTV2000) + "\\CurrentVersion", "TVDir",
                     "/opt/x//"}},
                   {}, "/opt/x//" + std::string(kRel)},
        LookupCase{"RootFolderKeepsItsSeparator", 1, "",
                   {{tv::HKEY_LOCAL_MACHINE, std::string(kTV2000) + "\\CurrentVersion", "TVDir", "/"}},
                   {}, "/" + std::string(kRel)},
        LookupCase{"CapitalCost", 2, "", AllProducts(), {}, Sub("/opt/kpv")},
        LookupCase{"CapitalCostVersionCutTo15", 2, "",
                   {{tv::HKEY_LOCAL_MACHINE, kKPV, "Current Version", "123456789012345-tail"},
                    {tv::HKEY_LOCAL_MACHINE, std::string(kKPV) + "\\123456789012345\\InstallDir",
                     "SourceDir", "/opt/kpv15"}},
                   {}, Sub("/opt/kpv15")},
        LookupCase{"CapitalCostWithoutVersion", 2, "",
                   {{tv::HKEY_LOCAL_MACHINE, std::string(kKPV) + "\\3.1\\InstallDir", "SourceDir",
                     "/opt/kpv"}},
                   {}, kRel},
        LookupCase{"SuiteMachineWide", 1999, "40.2", AllProducts(), {}, Sub("/opt/suite/help")},
        LookupCase{"SuiteUserHelpDirWins", 1999, "40.2",
                   With(AllProducts(), {{tv::HKEY_CURRENT_USER,
                                         std::string(kSuite) + "\\40.2.1\\InstallDir", "HelpDir",
                                         "/home/u/suite-help/"}}),
                   {}, Sub("/home/u/suite-help")},
        LookupCase{"SuiteUserVersionWins", 1999, "40.2",
                   With(AllProducts(),
                        {{tv::HKEY_CURRENT_USER, kSuite, "Current Version - 40.2", "40.2.9"},
                         {tv::HKEY_LOCAL_MACHINE, std::string(kSuite) + "\\40.2.9\\InstallDir",
                          "HelpDir", "/opt/suite-409"}}),
                   {}, Sub("/opt/suite-409")},
        LookupCase{"SuiteOtherVersionNotFound", 1999, "39.0", AllProducts(), {}, kRel},
        LookupCase{"SuiteVersionNameCutToFit", 1999, kLongSuiteVersion,
                   {{tv::HKEY_LOCAL_MACHINE, kSuite, kVersionName271, "9"},
                    {tv::HKEY_LOCAL_MACHINE, std::string(kSuite) + "\\9\\InstallDir", "HelpDir",
                     "/opt/long"}},
                   {}, Sub("/opt/long")},
        LookupCase{"PathTooLongIsNotCut", 1, "",
                   {{tv::HKEY_LOCAL_MACHINE, std::string(kTV2000) + "\\CurrentVersion", "TVDir",
                     "/" + std::string(240, 'd')}},
                   {}, kRel}),
    [](const ::testing::TestParamInfo<LookupCase>& p) { return std::string(p.param.name); });

TEST(HelpTopicLocator, NamesTheTopicAsTheFragment) {
  struct Case {
    std::string path;
    int topic;
    std::string locator;
  };
  const Case cases[] = {
      // No suite found: the relative path after "file:///", as the help commands pass it.
      {kRel, 0, "file:///Subsystems/TVEDIT32/TVEDIT32_CSH.htm#0"},
      // An absolute path gives a proper file URL, not "file:////...".
      {"/opt/suite/help/" + std::string(kRel), 98435,
       "file:///opt/suite/help/Subsystems/TVEDIT32/TVEDIT32_CSH.htm#98435"},
      {"/opt/suite/help/" + std::string(kRel), 98434,
       "file:///opt/suite/help/Subsystems/TVEDIT32/TVEDIT32_CSH.htm#98434"},
      // Characters that would end or change the path are escaped.
      {"/opt/My Suite #2/100%/h.htm", 98435, "file:///opt/My%20Suite%20%232/100%25/h.htm#98435"},
  };
  // Each case checks both directions: building gives the exact locator, and parsing that locator
  // gives back the topic and the path.
  for (const Case& c : cases) {
    EXPECT_EQ(tv::HelpTopicLocator(c.path, c.topic), c.locator);
    std::string path;
    // topic starts at -1, so a successful parse that never stores the topic fails the check below.
    int topic = -1;
    ASSERT_TRUE(tv::ParseHelpTopicLocator(c.locator, path, topic)) << c.locator;
    EXPECT_EQ(topic, c.topic);
    EXPECT_EQ(path, c.path.front() == '/' ? c.path : "/" + c.path);
  }
  // The two named topics are pinned to the numbers the cases above use.
  EXPECT_EQ(tv::kHelpTopicOverview, 98435);
  EXPECT_EQ(tv::kHelpTopicTechnicalSupport, 98434);
}

// Parsing fails for another scheme, a non-numeric fragment or a host after "//"; without a
// fragment it succeeds with topic 0.
TEST(HelpTopicLocator, RejectsWhatIsNotALocator) {
  std::string path;
  int topic = 0;
  EXPECT_FALSE(tv::ParseHelpTopicLocator("http://example/x#1", path, topic));
  EXPECT_FALSE(tv::ParseHelpTopicLocator("file:///x#abc", path, topic));
  EXPECT_FALSE(tv::ParseHelpTopicLocator("file://host/x#1", path, topic));
  EXPECT_TRUE(tv::ParseHelpTopicLocator("file:///x", path, topic));
  EXPECT_EQ(path, "/x");
  EXPECT_EQ(topic, 0);
}

}  // namespace
