// The filter texts users type for a field: a value, a list of values ("1,2,3"), a range
// ("10-20"), a comparison ("<= 7"), a text pattern ("\"Mei*\""), TRUE or FALSE. The parser
// checks a text against the field's literal class and gives the condition text and the
// parsed comparisons the record set filters by.
//
//   CFilterParser parser;
//   parser.SetText("10-20");
//   parser.Parse("Nr", kIntegerClass);   // condition "Nr >= 10 AND Nr <= 20"
//
// Errors (the codes of eDBError): 1 no memory, 50000 a literal that does not fit the field
// (also an integer beyond the widest integer field, 64 bits signed), 50002 a bad text literal,
// 50003 a bad date, 50004 anything else the grammar does not allow, and a condition that would
// grow beyond kMaxConditionBytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "DataPorts.h"

namespace tolq::db {

enum TokenKind : int32_t {
  kTokenUnreadable = 0,
  kTokenText = 1,
  kTokenWildcardText = 2,
  kTokenInteger = 3,
  kTokenFloat = 4,
  kTokenBoolean = 5,
  kTokenDate = 6,
  kTokenComma = 7,
  kTokenMinus = 8,
  kTokenLess = 9,
  kTokenLessEqual = 10,
  kTokenGreaterEqual = 11,
  kTokenGreater = 12,
  kTokenNotEqual = 13,
  kTokenEnd = 14,
};

// The longest condition a filter text may give (a list of some 60,000 numbers); a text that
// would give more is refused, so that a pasted or generated text cannot make the record set
// filter by a condition of many megabytes.
inline constexpr std::size_t kMaxConditionBytes = 1 << 20;

class CFilterParser {
 public:
  virtual ~CFilterParser() = default;

  // False for a null text.
  bool SetText(const char* text);
  // True when no error was set; `fieldClass` is the field's LiteralClass.
  bool Parse(const char* fieldName, int32_t fieldClass);
  // The condition, or null after an error or when the text gave none.
  const char* GetCondition() const;
  // The comparisons of the condition (empty when GetCondition is null).
  const FieldFilter& GetTerms() const { return terms_; }

  int32_t error = 0;

 private:
  struct Literal {
    TokenKind kind = kTokenUnreadable;
    int32_t literalClass = kNoClass;
    std::string text;   // as written into the condition
    std::string value;  // without delimiters
  };

  TokenKind NextToken();
  bool ReadNumber();
  bool ReadText();
  bool ReadDate();
  void Fail(int32_t code);
  static bool IsValue(TokenKind kind);
  static bool IsOperator(TokenKind kind);
  static bool Fits(const Literal& literal, int32_t fieldClass);
  void Write(const std::string& piece);
  void WriteComparison(FilterOperator op, const Literal& literal);
  void ListRule(int32_t fieldClass);
  void RangeRule(int32_t fieldClass);

  bool textSet_ = false;
  std::string input_;
  Literal token_;
  std::string condition_;
  Literal first_;
  Literal second_;
  std::size_t position_ = 0;
  std::size_t previousPosition_ = 0;
  std::string field_;
  FieldFilter terms_;
};

}  // namespace tolq::db
