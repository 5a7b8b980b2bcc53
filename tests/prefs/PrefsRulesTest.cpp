// The Preferences sheet's rules: margin texts, copies, split size, the product
// filter lists and the store failure message.
#include "prefs/PrefsRules.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

using namespace tv;
using namespace tv::prefs;

// CheckMargin turns a margin text into thousandths of an inch or refuses it. A minus sign, comma,
// exponent or letter refuses the text, and reading stops at a blank after the number. The value
// read must be above 0 and at most 10 inches. The stored value is truncated, so 0.0004 passes the
// nonzero check yet stores 0.
TEST(MarginRules, EveryCaseOfTheMarginCheck) {
  const struct {
    const char* text;
    std::optional<int32_t> stored;  // nullopt: refused
  } kCases[] = {
      {"0.500 \"", 500},      // as the page shows it
      {"1", 1000},
      {"10", 10000},
      {"10.001", std::nullopt},  // above 10 inches
      {"11", std::nullopt},
      {"0", std::nullopt},       // its number is 0
      {"", std::nullopt},
      {".", std::nullopt},
      {"   ", std::nullopt},
      {"-1", std::nullopt},      // character outside the allowed set
      {"1,5", std::nullopt},
      {"1e1", std::nullopt},
      {"abc", std::nullopt},
      {"1 5", 1000},             // reading stops at the space
      {"0.0004", 0},             // passes (0.4 is not 0) and stores 0
      {"1.2345", 1234},          // truncated toward zero
      {"  2", 2000},             // leading white space
      {"2\"", 2000},
      {".25", 250},
      {"\"1", std::nullopt},     // no number before the inch mark
      {"9.9999", 9999},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(CheckMargin(c.text), c.stored);
  }
}

// The sides are checked left, top, right, bottom, and the first refused one is named. So with top
// 0 and right x, the failure is the top.
TEST(MarginRules, TheFirstRefusedSideInTheOrderLeftTopRightBottom) {
  MarginCheck all = CheckMargins("0.5", "0.75", "1", "1.25");
  ASSERT_TRUE(all.ok);
  EXPECT_EQ(all.left, 500);
  EXPECT_EQ(all.top, 750);
  EXPECT_EQ(all.right, 1000);
  EXPECT_EQ(all.bottom, 1250);

  EXPECT_EQ(CheckMargins("x", "x", "x", "x").failed, MarginSide::kLeft);
  EXPECT_EQ(CheckMargins("1", "1", "x", "0").failed, MarginSide::kRight);
  EXPECT_EQ(CheckMargins("1", "0", "x", "1").failed, MarginSide::kTop);
  EXPECT_EQ(CheckMargins("1", "1", "1", "").failed, MarginSide::kBottom);
  EXPECT_FALSE(CheckMargins("1", "1", "1", "").ok);
  EXPECT_STREQ(MarginMessage(MarginSide::kLeft), "Invalid left margin value.");
  EXPECT_STREQ(MarginMessage(MarginSide::kTop), "Invalid top margin value.");
  EXPECT_STREQ(MarginMessage(MarginSide::kRight), "Invalid right margin value.");
  EXPECT_STREQ(MarginMessage(MarginSide::kBottom), "Invalid bottom margin value.");
}

// FormatMarginText writes three decimals, a blank and an inch mark. The loop checks that every
// value from 1 to 10000 reads back unchanged.
TEST(MarginRules, ShownTextReadsBackAsTheStoredValueInAnyLocale) {
  EXPECT_EQ(FormatMarginText(500), "0.500 \"");
  EXPECT_EQ(FormatMarginText(1000), "1.000 \"");
  EXPECT_EQ(FormatMarginText(1234), "1.234 \"");
  EXPECT_EQ(FormatMarginText(0), "0.000 \"");
  EXPECT_EQ(FormatMarginText(-250), "-0.250 \"");
  // A locale with a decimal comma must change neither the text nor its reading.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Tries two decimal-comma locales. With neither installed, the round trip runs in the locale
  // already in force and only a log message notes it. The saved name is a copy because setlocale
  // may overwrite the string it returned.
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
  for (int32_t v = 1; v <= 10000; ++v) {
    const std::string text = FormatMarginText(v);
    ASSERT_EQ(CheckMargin(text), v) << text;
  }
  EXPECT_EQ(FormatMarginText(2500), "2.500 \"");
  // The saved locale is put back so later tests in the process read numbers as before.
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) GTEST_LOG_(INFO) << "no locale with a decimal comma installed; checked in the C locale only";
}

// Copies are read the C library's way, taking the leading number and ignoring the rest: 12abc
// gives 12, 1.5 gives 1, and an overflow is capped at 2147483647. A split size must be all number,
// from 1 to 1048576. Both accept surrounding blanks and refuse empty, zero and negative texts.
TEST(CopiesAndSplitSize, TextsTheDocumentAndPrintingPagesAcceptOrRefuse) {
  const struct {
    const char* text;
    std::optional<int> copies;
    std::optional<int32_t> split;
  } kCases[] = {
      {"", std::nullopt, std::nullopt},
      {"0", std::nullopt, std::nullopt},
      {"1", 1, 1},
      {"999", 999, 999},
      {"100", 100, 100},
      {" 7 ", 7, 7},
      {"-3", std::nullopt, std::nullopt},
      {"12abc", 12, std::nullopt},   // copies read as the C library does; a size must be a number
      {"abc", std::nullopt, std::nullopt},
      {"1048576", 1048576, 1048576},
      {"1048577", 1048577, std::nullopt},
      {"99999999999", 2147483647, std::nullopt},
      {"1.5", 1, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(CheckCopies(c.text), c.copies);
    EXPECT_EQ(CheckSplitSize(c.text), c.split);
  }
  // DecimalValue skips leading blanks, keeps the sign, stops at the first non-digit and caps an
  // underflow at INT32_MIN.
  EXPECT_EQ(DecimalValue("  -42x"), -42);
  EXPECT_EQ(DecimalValue("-99999999999"), INT32_MIN);
}

// Index 0 is ALL with 9 filters, 1 is TV2000 with 8, and 2 is KPV with 6; a negative index or one
// past the list gives no list.
TEST(ProductFilter, ListsOfEachProductAndNoneForOtherIndexes) {
  EXPECT_EQ(ProductNames(), (std::vector<std::string>{"ALL", "TV2000", "KPV"}));
  ASSERT_TRUE(FilterDescriptions(0));
  EXPECT_EQ(FilterDescriptions(0)->size(), 9u);
  EXPECT_EQ(FilterDescriptions(0)->front(), "Scan report files  (*.srp)");
  EXPECT_EQ(FilterDescriptions(0)->at(5), "Capital Cost Project report files  (*.ccp)");
  ASSERT_TRUE(FilterDescriptions(1));
  EXPECT_EQ(FilterDescriptions(1)->size(), 8u);
  EXPECT_EQ(FilterDescriptions(1)->at(6), "All Report files  (*.*rp)");
  ASSERT_TRUE(FilterDescriptions(2));
  EXPECT_EQ(*FilterDescriptions(2),
            (std::vector<std::string>{"Capital Cost Item report files  (*.cci)",
                                      "Capital Cost Project report files  (*.ccp)", "Item report files  (*.irp)",
                                      "Text files  (*.txt)", "Rich Text files  (*.rtf)", "All files  (*.*)"}));
  EXPECT_FALSE(FilterDescriptions(-1));
  EXPECT_FALSE(FilterDescriptions(3));
  EXPECT_FALSE(FilterDescriptions(1999));
}

// Access denied must name the store's path and call it read-only. Busy must say another program
// holds a lock. The I/O failure's text must carry 1016.
TEST(StoreFailure, TheMessageSaysWhyAndWhere) {
  const std::string readOnly = StoreFailureMessage(ERROR_ACCESS_DENIED, "/tmp/x/user.db");
  EXPECT_NE(readOnly.find("/tmp/x/user.db"), std::string::npos);
  EXPECT_NE(readOnly.find("read-only"), std::string::npos);
  EXPECT_NE(StoreFailureMessage(ERROR_BUSY, "f").find("locked by another program"), std::string::npos);
  EXPECT_NE(StoreFailureMessage(ERROR_REGISTRY_IO_FAILED, "f").find("1016"), std::string::npos);
}
