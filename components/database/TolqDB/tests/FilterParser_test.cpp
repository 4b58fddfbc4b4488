/*
 * Runs CFilterParser over filter texts and checks its three results: the error code, the condition
 * as text, and the same comparisons as terms. The order of calls is SetText, then Parse with the
 * field's name and literal class, then GetCondition and GetTerms. A table of cases covers the
 * grammar for integer, floating-point, text, date and boolean fields, where a blank text succeeds
 * without giving a condition. Separate tests look at the structure of the terms, a null text, very
 * long texts and the bound on the condition's size. Several of them reuse one parser, so that
 * results left over from an earlier Parse would show.
 */
#include <gtest/gtest.h>

#include <string>

#include "DBError.h"
#include "FilterParser.h"

namespace {

using namespace tolq::db;

struct ParseCase {
  const char* text;
  const char* field;
  LiteralClass fieldClass;
  const char* condition;  // null: none
  int32_t error;
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter
// of a failed case; without it the struct would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << "\" for " << c.field; }

class FilterParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FilterParserCases, GiveConditionOrError) {
  const ParseCase& c = GetParam();
  CFilterParser parser;
  ASSERT_TRUE(parser.SetText(c.text));
  // Success means an error code of 0, not that a condition exists: a text of blanks parses
  // successfully and still leaves GetCondition null.
  EXPECT_EQ(parser.Parse(c.field, c.fieldClass), c.error == 0);
  EXPECT_EQ(parser.error, c.error);
  const char* condition = parser.GetCondition();
  if (c.condition) {
    EXPECT_STREQ(condition, c.condition);
  } else {
    // The streamed text is evaluated only when the expectation fails, and then condition is not
    // null.
    EXPECT_EQ(condition, nullptr) << condition;
  }
  // The comparisons exist exactly when a condition does.
  EXPECT_EQ(parser.GetTerms().alternatives.empty(), condition == nullptr);
}

// Each row gives the text, the field's name and class, the expected condition and the expected
// code. A comma joins values with OR, and one trailing comma adds nothing; a minus between two
// values gives a range with both ends included. A quote inside a text literal is doubled, so a
// literal that contains OR stays a single value. A star is accepted at the end of a literal, where
// it turns = into LIKE, and refused in the middle; blanks after it are dropped.
INSTANTIATE_TEST_SUITE_P(Values, FilterParserCases, ::testing::Values(
    // An integer field.
    ParseCase{"5", "Nr", kIntegerClass, "Nr = 5", 0},
    ParseCase{"1,2,3", "Nr", kIntegerClass, "Nr = 1 OR Nr = 2 OR Nr = 3", 0},
    ParseCase{"1,2,", "Nr", kIntegerClass, "Nr = 1 OR Nr = 2", 0},
    ParseCase{"10-20", "Nr", kIntegerClass, "Nr >= 10 AND Nr <= 20", 0},
    ParseCase{">= 10", "Nr", kIntegerClass, "Nr >= 10", 0},
    ParseCase{"<> 7", "Nr", kIntegerClass, "Nr <> 7", 0},
    ParseCase{"  <  3 ", "Nr", kIntegerClass, "Nr < 3", 0},
    ParseCase{"1.5", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"1-2-3", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"x", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"   ", "Nr", kIntegerClass, nullptr, 0},
    ParseCase{"", "Nr", kIntegerClass, nullptr, 0},
    // What the grammar leaves open: a text that begins with a comma or a minus, two values
    // in a row, an operator where a value belongs.
    ParseCase{"-5", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{",1", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"1 2", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"1 <", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"1,<", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"1-<", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"1-", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"<", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"< 5 6", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{".", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"1,x", "Nr", kIntegerClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"1,1.5", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    // An integer beyond the widest integer field (64 bits signed) fits none, wherever it stands.
    ParseCase{"9223372036854775807", "Nr", kIntegerClass, "Nr = 9223372036854775807", 0},
    ParseCase{"000000000000000000000042", "Nr", kIntegerClass, "Nr = 000000000000000000000042", 0},
    ParseCase{"9223372036854775808", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"12345678901234567890", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"1,99999999999999999999", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"1-99999999999999999999", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"99999999999999999999-1", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"> 99999999999999999999", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    // A floating-point field takes integers except as a bare single value.
    ParseCase{"5", "Preis", kFloatClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"5,6", "Preis", kFloatClass, "Preis = 5 OR Preis = 6", 0},
    ParseCase{"5-6", "Preis", kFloatClass, "Preis >= 5 AND Preis <= 6", 0},
    ParseCase{"< 5", "Preis", kFloatClass, "Preis < 5", 0},
    ParseCase{"2.25", "Preis", kFloatClass, "Preis = 2.25", 0},
    ParseCase{"< 99999999999999999999", "Preis", kFloatClass, "Preis < 99999999999999999999", 0},
    ParseCase{".5", "Preis", kFloatClass, "Preis = .5", 0},
    // A text field.
    ParseCase{"\"Mei*\"", "Name", kTextClass, "Name LIKE 'Mei*'", 0},
    ParseCase{"\"Mei* \"", "Name", kTextClass, "Name LIKE 'Mei*'", 0},
    ParseCase{"\"a\",\"b\"", "Name", kTextClass, "Name = 'a' OR Name = 'b'", 0},
    ParseCase{"\"M*\",\"S*\"", "Name", kTextClass, "Name LIKE 'M*' OR Name LIKE 'S*'", 0},
    ParseCase{"\"a\"-\"f\"", "Name", kTextClass, "Name >= 'a' AND Name <= 'f'", 0},
    ParseCase{"\"Mei*x\"", "Name", kTextClass, nullptr, DBE_FILTER_STRING},
    ParseCase{"\"offen", "Name", kTextClass, nullptr, DBE_FILTER_STRING},
    ParseCase{"\"x' OR 'a'='a\"", "Name", kTextClass, "Name = 'x'' OR ''a''=''a'", 0},
    ParseCase{"\"M*\"", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"5", "Name", kTextClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"\"*\"", "Name", kTextClass, "Name LIKE '*'", 0},
    // A date field.
    ParseCase{"#1.2.2005#", "Datum", kDateClass, "Datum = #1.2.2005#", 0},
    ParseCase{">= #24.12.2024#", "Datum", kDateClass, "Datum >= #24.12.2024#", 0},
    ParseCase{"#2005-02-01#", "Datum", kDateClass, nullptr, DBE_FILTER_DATE},
    ParseCase{"#1.2.20055#", "Datum", kDateClass, nullptr, DBE_FILTER_DATE},
    ParseCase{"#31.02.2005#", "Datum", kDateClass, nullptr, DBE_FILTER_DATE},
    ParseCase{"#1.2.#", "Datum", kDateClass, nullptr, DBE_FILTER_DATE},
    ParseCase{"#1.2.2005", "Datum", kDateClass, nullptr, DBE_FILTER_DATE},
    // A boolean field.
    ParseCase{"true", "F", kBooleanClass, "F = TRUE", 0},
    ParseCase{"False", "F", kBooleanClass, "F = FALSE", 0},
    ParseCase{"TRUE,FALSE", "F", kBooleanClass, nullptr, DBE_FILTER_EXPRESSION},
    ParseCase{"TRUE", "Nr", kIntegerClass, nullptr, DBE_FILTER_TYPE_MISMATCH},
    ParseCase{"TRU", "F", kBooleanClass, nullptr, DBE_FILTER_EXPRESSION}));

// The outer list of alternatives holds what OR joins, the inner list what AND joins. The values
// are raw: O'Brien keeps its single quote here, although the condition text would double it, and
// the star stays in the value with Like as the operator.
TEST(FilterParser, TermsCarryTheValuesWithoutDelimiters) {
  CFilterParser parser;
  ASSERT_TRUE(parser.SetText("\"O'Brien\",\"M*\""));
  ASSERT_TRUE(parser.Parse("name", kTextClass));
  const FieldFilter& terms = parser.GetTerms();
  EXPECT_EQ(terms.field, "name");
  ASSERT_EQ(terms.alternatives.size(), 2u);
  EXPECT_EQ(terms.alternatives[0][0].value, "O'Brien");
  EXPECT_EQ(terms.alternatives[0][0].op, FilterOperator::Equal);
  EXPECT_EQ(terms.alternatives[1][0].value, "M*");
  EXPECT_EQ(terms.alternatives[1][0].op, FilterOperator::Like);

  // The same parser takes a second text, and its terms replace the first ones: one alternative
  // with two comparisons, not three alternatives.
  ASSERT_TRUE(parser.SetText("10-20"));
  ASSERT_TRUE(parser.Parse("nr", kIntegerClass));
  ASSERT_EQ(parser.GetTerms().alternatives.size(), 1u);
  const auto& range = parser.GetTerms().alternatives[0];
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(range[0].op, FilterOperator::GreaterEqual);
  EXPECT_EQ(range[0].value, "10");
  EXPECT_EQ(range[1].op, FilterOperator::LessEqual);
  EXPECT_EQ(range[1].value, "20");
}

// A null text is refused by SetText itself. A Parse that follows must still fail with a code of
// its own instead of working on a text that is not there.
TEST(FilterParser, WithoutTextParseFailsWithNoMemoryCode) {
  CFilterParser parser;
  EXPECT_FALSE(parser.SetText(nullptr));
  EXPECT_FALSE(parser.Parse("Nr", kIntegerClass));
  EXPECT_EQ(parser.error, DBE_OUT_OF_MEMORY);
}

TEST(FilterParser, LongTextsEndInAConditionOrAnError) {
  // 10,000 values in a list, and 10,000 characters of one literal.
  std::string list;
  // The list ends with a comma after 9999, so it also shows that the trailing comma gives no
  // eleventh thousandth value or error.
  for (int i = 0; i < 10000; ++i)
    list += std::to_string(i) + ",";
  CFilterParser parser;
  ASSERT_TRUE(parser.SetText(list.c_str()));
  ASSERT_TRUE(parser.Parse("Nr", kIntegerClass));
  EXPECT_EQ(parser.GetTerms().alternatives.size(), 10000u);
  std::string condition = parser.GetCondition();
  // The searched text has 13 characters, so finding it at size - 13 means that the condition ends
  // with the last value and nothing follows it.
  EXPECT_EQ(condition.rfind(" OR Nr = 9999"), condition.size() - 13);

  std::string text = "\"" + std::string(10000, 'a') + "\"";
  ASSERT_TRUE(parser.SetText(text.c_str()));
  ASSERT_TRUE(parser.Parse("Name", kTextClass));
  // Around the 10,000 letters stand nine characters: seven for the name, the equals sign and two
  // blanks, and two for the quotes.
  EXPECT_EQ(std::string(parser.GetCondition()).size(), 10000u + 9);

  // Ten thousand digits are no value of an integer field.
  std::string digits(10000, '7');
  ASSERT_TRUE(parser.SetText(digits.c_str()));
  EXPECT_FALSE(parser.Parse("Nr", kIntegerClass));
  EXPECT_EQ(parser.error, DBE_FILTER_TYPE_MISMATCH);
  EXPECT_EQ(parser.GetCondition(), nullptr);
}

TEST(FilterParser, AConditionBeyondItsBoundIsRefused) {
  // Values of six digits: "Nr = 123456 OR " is 15 bytes of the condition for each.
  const auto listOf = [](int count) {
    // Counting starts at 100000 so that each value has six digits; the 15 bytes for each value
    // hold as long as count stays at or below 900,000.
    std::string list;
    for (int i = 0; i < count; ++i)
      list += std::to_string(100000 + i) + ",";
    return list;
  };
  // The last value has no OR after it, so n values take 15 * n - 4 bytes. Ten values fewer than
  // the quotient stay below the bound, and ten more exceed it by over a hundred bytes, whatever
  // remainder the division drops.
  const int fitting = static_cast<int>(kMaxConditionBytes / 15) - 10, beyond = fitting + 20;
  CFilterParser parser;
  ASSERT_TRUE(parser.SetText(listOf(fitting).c_str()));
  ASSERT_TRUE(parser.Parse("Nr", kIntegerClass));
  EXPECT_LE(std::string(parser.GetCondition()).size(), kMaxConditionBytes);

  // The parser still holds the condition and terms of the list that fitted. The refusal must clear
  // both, or a caller could go on with the earlier filter.
  ASSERT_TRUE(parser.SetText(listOf(beyond).c_str()));
  EXPECT_FALSE(parser.Parse("Nr", kIntegerClass));
  EXPECT_EQ(parser.error, DBE_FILTER_EXPRESSION);
  EXPECT_EQ(parser.GetCondition(), nullptr);
  EXPECT_TRUE(parser.GetTerms().alternatives.empty());

  // One text literal alone beyond the bound.
  const std::string text = "\"" + std::string(kMaxConditionBytes, 'a') + "\"";
  // The letters alone fill the bound, so the field's name, the operator and the quotes push the
  // condition over it.
  ASSERT_TRUE(parser.SetText(text.c_str()));
  EXPECT_FALSE(parser.Parse("Name", kTextClass));
  EXPECT_EQ(parser.error, DBE_FILTER_EXPRESSION);
}

}  // namespace
