/*
 * Checks the property table by itself, without a window: finding entries by id, the form in which
 * values are stored and answered, and the integer parser. Most tests start from ExtendedTable, the
 * table of the later types. Values go in through SetText with a length and come out as stored
 * text, as a number or as an answer in words.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "PropertyTable.h"

namespace tolq::wnd {
namespace {

// The base entries have to come first: their indexes stay the same for all types, and a search by
// id meets them before the appended ones.
PropertyTable ExtendedTable() {
  PropertyTable table;
  table.Append(kAppWindowProperties, kBaseCount);
  table.Append(kAppWindow2Properties, kExtendedCount - kBaseCount);
  return table;
}

// RequestClose stands at 21 and again at 23. Setting it reaches 21 only, so the second entry keeps
// its "1" when the first becomes "0".
TEST(PropertyTable, LaterTypesAppendThreeEntriesAndTheFirstIdWins) {
  PropertyTable table = ExtendedTable();
  ASSERT_EQ(table.Count(), kExtendedCount);
  EXPECT_EQ(table.FindIndex(kIdRequestClose), 21);
  EXPECT_EQ(table.Entry(23).id, kIdRequestClose);
  ASSERT_TRUE(table.SetText(kIdRequestClose, "1", 1));
  EXPECT_EQ(table.Entry(21).value, "1");
  EXPECT_EQ(table.Entry(23).value, "1");
  ASSERT_TRUE(table.SetText(kIdRequestClose, "0", 1));
  EXPECT_EQ(table.Entry(21).value, "0");
  EXPECT_EQ(table.Entry(23).value, "1") << "the appended duplicate is never found by id";
  EXPECT_FALSE(table.SetText(999, "x", 1));
  EXPECT_EQ(table.GetInt(999), -1);
}

TEST(PropertyTable, BooleanTextsAreStoredAsOneOrZero) {
  const struct {
    const char* text;
    const char* stored;
  } cases[] = {{"TRUE", "1"}, {"true", "1"}, {"TrUe", "1"}, {"5", "1"},   {"-1", "1"},
               {"0", "0"},    {"FALSE", "0"}, {"yes", "0"}, {"", "0"},    {"99999999999999999999", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PropertyTable table = ExtendedTable();
    ASSERT_TRUE(table.SetText(kIdVisible, c.text, static_cast<int>(std::string(c.text).size())));
    EXPECT_EQ(*table.GetText(kIdVisible), c.stored);
  }
}

TEST(PropertyTable, AnswersBooleansAsWordsAndOtherValuesAsStored) {
  PropertyTable table = ExtendedTable();
  const struct {
    int id;
    bool found;
    const char* text;
  } cases[] = {{kIdVisible, true, "TRUE"},
               {kIdSystemModal, true, "FALSE"},
               {kIdCaption, true, "Anwendungs-Fenster"},
               {kIdStyle, true, "0"},
               {999, false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string text;
    EXPECT_EQ(table.Answer(c.id, &text), c.found);
    EXPECT_EQ(text, c.text);
  }
  std::string caption;
  table.Answer(kIdCaption, &caption);
  EXPECT_EQ(caption.size(), 18u);
}

// The text ends at the given length or at its zero, whichever comes first: 2 of three characters
// give "AB", and length 40 still gives "short". A null text stores an empty value whatever the
// length.
TEST(PropertyTable, TextsAreTakenOnlyUpToTheirLength) {
  PropertyTable table = ExtendedTable();
  const char unterminated[] = {'A', 'B', 'C'};
  ASSERT_TRUE(table.SetText(kIdCaption, unterminated, 2));
  EXPECT_EQ(*table.GetText(kIdCaption), "AB");
  ASSERT_TRUE(table.SetText(kIdCaption, "short", 40));
  EXPECT_EQ(*table.GetText(kIdCaption), "short");
  ASSERT_TRUE(table.SetText(kIdCaption, nullptr, 5));
  EXPECT_EQ(*table.GetText(kIdCaption), "");
}

// Leading blanks and a sign are accepted and reading stops at the first other character, so "1e5"
// gives 1. Values out of range stop at the limit: 2147483648 becomes INT_MAX.
TEST(ParseInteger, ReadsLikeAtoiWithoutOverflow) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"42", 42},          {"  -17x", -17},           {"+8", 8},
               {"abc", 0},          {"", 0},                   {"2147483647", INT_MAX},
               {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN},
               {"1e5", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInteger(c.text), c.value);
  }
  EXPECT_EQ(ParseInteger(nullptr), 0);
}

TEST(PropertyTable, SystemColoursAreStoredWithTheirMarkerByte) {
  PropertyTable table = ExtendedTable();
  table.SetSysColor(kIdBackColor, COLOR_BTNFACE);
  // The marker fills the top byte, so the number is negative as a 32-bit long: a colour of
  // 0xF0F0F0 would be stored as -986896. Plain RGB values have a zero there and are never
  // negative.
  const auto expected = static_cast<long>(GetSysColor(COLOR_BTNFACE) | 0xFF000000u);
  EXPECT_EQ(*table.GetText(kIdBackColor), std::to_string(expected));
  EXPECT_LT(table.GetInt(kIdBackColor), 0);
}

}  // namespace
}  // namespace tolq::wnd
