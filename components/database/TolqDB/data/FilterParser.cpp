/*
 * Reads a filter text token by token and builds two parallel results: a condition string and a
 * list of alternatives holding the same comparisons in parsed form. SetText must store a text
 * before Parse, which reads two tokens, chooses a rule by them and hands lists and ranges to their
 * own methods. NextToken leaves each literal in one shared member, so the rules copy it before
 * reading on. The first failure is kept in the error field; it stops further writing, the
 * condition is then withheld and the alternatives are emptied.
 */
#include "FilterParser.h"

#include <cctype>
#include <new>
#include <string_view>

#include "DBError.h"
#include "RowRecordSet.h"

namespace tolq::db {

namespace {

struct OperatorEntry {
  const char* text;
  TokenKind kind;
};
// Searched in this order: "<>" and "<=" before "<".
constexpr OperatorEntry kOperators[] = {
    {",", kTokenComma},        {"-", kTokenMinus}, {"<>", kTokenNotEqual}, {"<=", kTokenLessEqual},
    {">=", kTokenGreaterEqual}, {"<", kTokenLess},  {">", kTokenGreater},
};

// No token stands for equality: a bare value means "equal", and "=5" is refused because "=" is not
// in the operator table. Parse calls this only for kinds IsOperator accepts, so it does not rely
// on the default.
FilterOperator OperatorOf(TokenKind kind) {
  switch (kind) {
    case kTokenLess: return FilterOperator::Less;
    case kTokenLessEqual: return FilterOperator::LessEqual;
    case kTokenGreaterEqual: return FilterOperator::GreaterEqual;
    case kTokenGreater: return FilterOperator::Greater;
    case kTokenNotEqual: return FilterOperator::NotEqual;
    default: return FilterOperator::Equal;
  }
}

const char* OperatorText(FilterOperator op) {
  switch (op) {
    case FilterOperator::Equal: return " = ";
    case FilterOperator::NotEqual: return " <> ";
    case FilterOperator::Less: return " < ";
    case FilterOperator::LessEqual: return " <= ";
    case FilterOperator::Greater: return " > ";
    case FilterOperator::GreaterEqual: return " >= ";
    case FilterOperator::Like: return " LIKE ";
  }
  return " = ";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The largest value of the widest signed integer field (64 bits); an integer literal above it
// fits no integer field.
constexpr std::string_view kLargestInteger = "9223372036854775807";

// Whether the digits of an integer literal name a value an integer field can hold.
bool IntegerInRange(std::string_view digits) {
  // Leading zeros must not count towards the length: "007" is judged as "7", and a literal of
  // zeros alone is in range.
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos)
    return true;
  digits.remove_prefix(first);
  // At equal length, text order is numeric order: "9223372036854775808" also has 19 digits but
  // sorts after the limit, so it is refused.
  return digits.size() < kLargestInteger.size() ||
         (digits.size() == kLargestInteger.size() && digits <= kLargestInteger);
}


}  // namespace

bool CFilterParser::SetText(const char* text) {
  // Cleared first, so that after a null text or a failed copy Parse cannot run on the text set
  // before.
  textSet_ = false;
  if (!text)
    return false;
  try {
    input_ = text;
    textSet_ = true;
  } catch (const std::bad_alloc&) {
    error = DBE_OUT_OF_MEMORY;
  }
  return textSet_;
}

const char* CFilterParser::GetCondition() const {
  // The pointer leads into the parser's own string, so the next Parse invalidates it. A condition
  // half built before an error stays stored but is not handed out.
  return error != 0 || condition_.empty() ? nullptr : condition_.c_str();
}

// Keeps the first code, so a follow-up failure cannot hide the cause: in <5 "abc the unclosed text
// sets DBE_FILTER_STRING, and the DBE_FILTER_EXPRESSION that Parse raises next is ignored.
void CFilterParser::Fail(int32_t code) {
  if (error == 0)
    error = code;
}

bool CFilterParser::IsValue(TokenKind kind) {
  return kind == kTokenText || kind == kTokenInteger || kind == kTokenFloat || kind == kTokenDate;
}

// Depends on the order of TokenKind: the comparison operators must stay one unbroken run from
// kTokenLess to kTokenNotEqual.
bool CFilterParser::IsOperator(TokenKind kind) { return kind >= kTokenLess && kind <= kTokenNotEqual; }

// An integer literal also fits a floating-point field, whatever its length, but "1.5" does not fit
// an integer field.
bool CFilterParser::Fits(const Literal& literal, int32_t fieldClass) {
  if (fieldClass == kIntegerClass && literal.kind == kTokenInteger && !IntegerInRange(literal.value))
    return false;
  return literal.literalClass == fieldClass || (fieldClass == kFloatClass && literal.literalClass == kIntegerClass);
}

// One point is taken at any place, so "5." and ".5" are floats. A second point ends the number:
// "1.2.3" gives "1.2" and then ".3", which Parse refuses as two values in a row.
bool CFilterParser::ReadNumber() {
  std::size_t start = position_;
  bool point = false;
  bool digits = false;
  while (position_ < input_.size()) {
    char c = input_[position_];
    if (IsDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++position_;
  }
  if (!digits) {
    // A point alone holds no number.
    Fail(DBE_FILTER_EXPRESSION);
    return false;
  }
  token_.kind = point ? kTokenFloat : kTokenInteger;
  token_.literalClass = point ? kFloatClass : kIntegerClass;
  token_.text = token_.value = input_.substr(start, position_ - start);
  return true;
}

bool CFilterParser::ReadText() {
  ++position_;  // the opening double quote
  std::string content;
  while (position_ < input_.size()) {
    char c = input_[position_++];
    if (c == '"') {
      token_.kind = kTokenText;
      break;
    }
    content += c;
    // A star must be the last character apart from spaces, which are dropped: "Mei* " gives Mei*,
    // while "M*i" leaves the loop with no kind set and fails below.
    if (c == '*') {
      while (position_ < input_.size() && input_[position_] == ' ')
        ++position_;
      if (position_ < input_.size() && input_[position_] == '"') {
        ++position_;
        token_.kind = kTokenWildcardText;
      }
      break;
    }
  }
  // This test needs the kind to be kTokenUnreadable on entry, which NextToken ensures by resetting
  // the token before it calls a reader.
  if (token_.kind != kTokenText && token_.kind != kTokenWildcardText) {
    Fail(DBE_FILTER_STRING);
    return false;
  }
  token_.literalClass = kTextClass;
  // The value stays unescaped, star included: "O'Neil*" gives the value O'Neil* but the condition
  // text 'O''Neil*'.
  token_.value = content;
  // The literal is data: a single quote inside it is doubled in the condition text.
  token_.text = "'";
  for (char c : content) {
    token_.text += c;
    if (c == '\'')
      token_.text += c;
  }
  token_.text += "'";
  return true;
}

bool CFilterParser::ReadDate() {
  std::size_t start = position_++;
  // Takes at most `most` digits and leaves the rest unread, so in "#123.1.2005#" the day stops
  // after 12 and the expected point is not found.
  auto digits = [&](int least, int most) {
    int count = 0;
    while (count < most && position_ < input_.size() && IsDigit(input_[position_])) {
      ++position_;
      ++count;
    }
    return count >= least;
  };
  auto expect = [&](char c) {
    if (position_ < input_.size() && input_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  };
  bool shaped = digits(1, 2) && expect('.') && digits(1, 2) && expect('.') && digits(0, 4) && expect('#');
  double date = 0;
  // Cuts off both "#" signs: "#1.2.2005#" moves the position by 10, and 10 - 2 leaves the 8
  // characters "1.2.2005".
  std::string value = shaped ? input_.substr(start + 1, position_ - start - 2) : std::string();
  // A date that is no day of the calendar ("#31.02.2005#") is as bad as a bad shape.
  if (!shaped || !ReadFilterDate(value, date)) {
    Fail(DBE_FILTER_DATE);
    return false;
  }
  token_.kind = kTokenDate;
  token_.literalClass = kDateClass;
  token_.text = input_.substr(start, position_ - start);
  token_.value = value;
  return true;
}

TokenKind CFilterParser::NextToken() {
  previousPosition_ = position_;
  while (position_ < input_.size() && input_[position_] == ' ')
    ++position_;
  // At the end only the kind changes; the token's other fields still hold the literal before it
  // and must not be read as new.
  if (position_ >= input_.size())
    return token_.kind = kTokenEnd;
  token_ = Literal{};
  for (const OperatorEntry& op : kOperators) {
    std::string_view text(op.text);
    if (input_.compare(position_, text.size(), text) == 0) {
      position_ += text.size();
      token_.kind = op.kind;
      token_.text = token_.value = std::string(text);
      return op.kind;
    }
  }
  char c = input_[position_];
  bool read = false;
  if (IsDigit(c) || c == '.') {
    read = ReadNumber();
  } else if (c == '"') {
    read = ReadText();
  } else if (c == '#') {
    read = ReadDate();
  } else {
    for (const char* word : {"TRUE", "FALSE"}) {
      std::size_t length = std::char_traits<char>::length(word);
      if (input_.size() - position_ < length)
        continue;
      // The words match in any letter case and are written in capitals. No word boundary is
      // checked: "trueX" gives TRUE, and the X then fails as the next token.
      std::string upper = input_.substr(position_, length);
      for (char& u : upper)
        u = char(std::toupper(static_cast<unsigned char>(u)));
      if (upper == word) {
        position_ += length;
        token_.kind = kTokenBoolean;
        token_.literalClass = kBooleanClass;
        token_.text = token_.value = upper;
        read = true;
        break;
      }
    }
    if (!read)
      Fail(DBE_FILTER_EXPRESSION);
  }
  if (!read)
    token_.kind = kTokenUnreadable;
  return token_.kind;
}

void CFilterParser::Write(const std::string& piece) {
  if (error)
    return;
  // Tested before appending, so a piece is added whole or not at all. Field names, operators and "
  // OR " count towards the limit too.
  if (condition_.size() + piece.size() > kMaxConditionBytes) {
    Fail(DBE_FILTER_EXPRESSION);
    return;
  }
  // The condition grows to five times its first piece, then doubles when a piece does not fit.
  if (condition_.capacity() < condition_.size() + piece.size() + 1) {
    std::size_t capacity = condition_.empty() ? (piece.size() + 1) * 5 : condition_.capacity();
    while (capacity < condition_.size() + piece.size() + 1)
      capacity *= 2;
    condition_.reserve(capacity);
  }
  condition_ += piece;
}

// Keeps text and terms in step, one alternative per call. The alternative is added even if Write
// refused its piece; Parse empties the list after an error.
void CFilterParser::WriteComparison(FilterOperator op, const Literal& literal) {
  Write(field_ + OperatorText(op) + literal.text);
  terms_.alternatives.push_back({FilterComparison{op, LiteralClass(literal.literalClass), literal.value}});
}

// Starts after the first value and its comma, with that comparison already written. "1,2,3" for Nr
// becomes "Nr = 1 OR Nr = 2 OR Nr = 3" with three alternatives. A comma at the very end is
// accepted, so "1," filters like a list of one.
void CFilterParser::ListRule(int32_t fieldClass) {
  for (;;) {
    TokenKind value = NextToken();
    if (value == kTokenEnd || error)
      return;
    Literal element = token_;
    // TRUE and FALSE pass here only to be reported as a type mismatch below, since a list never
    // starts for a Boolean field.
    if (!IsValue(value) && value != kTokenWildcardText && value != kTokenBoolean) {
      Fail(DBE_FILTER_EXPRESSION);
      return;
    }
    TokenKind separator = NextToken();
    if (error)
      return;
    // A minus is refused here, so a range cannot be a list element ("1,2-5").
    if (separator != kTokenComma && separator != kTokenEnd) {
      Fail(DBE_FILTER_EXPRESSION);
      return;
    }
    if (!Fits(element, fieldClass)) {
      Fail(DBE_FILTER_TYPE_MISMATCH);
      return;
    }
    Write(" OR ");
    WriteComparison(value == kTokenWildcardText ? FilterOperator::Like : FilterOperator::Equal, element);
    if (separator == kTokenEnd)
      return;
  }
}

// Parse has already checked the lower bound in first_. Both bounds go into one alternative because
// they must hold together, unlike list elements. Their order is not checked: "20-10" gives a
// condition that no number meets.
void CFilterParser::RangeRule(int32_t fieldClass) {
  TokenKind value = NextToken();
  if (error)
    return;
  second_ = token_;
  if (!IsValue(value) && value != kTokenWildcardText && value != kTokenBoolean) {
    Fail(DBE_FILTER_EXPRESSION);
    return;
  }
  if (NextToken() != kTokenEnd) {
    Fail(DBE_FILTER_EXPRESSION);
    return;
  }
  if (!Fits(second_, fieldClass)) {
    Fail(DBE_FILTER_TYPE_MISMATCH);
    return;
  }
  Write(field_ + OperatorText(FilterOperator::GreaterEqual) + first_.text + " AND " + field_ +
        OperatorText(FilterOperator::LessEqual) + second_.text);
  terms_.alternatives.push_back({
      FilterComparison{FilterOperator::GreaterEqual, LiteralClass(first_.literalClass), first_.value},
      FilterComparison{FilterOperator::LessEqual, LiteralClass(second_.literalClass), second_.value},
  });
}

bool CFilterParser::Parse(const char* fieldName, int32_t fieldClass) {
  // Starting afresh lets the same text be parsed again for another field. It also wipes an error
  // left by SetText, which is why textSet_ is tested next.
  error = 0;
  position_ = previousPosition_ = 0;
  condition_.clear();
  terms_ = FieldFilter{};
  if (!textSet_) {
    error = DBE_OUT_OF_MEMORY;
    return false;
  }
  try {
    field_ = fieldName ? fieldName : "";
    terms_.field = field_;
    TokenKind t1 = NextToken();
    first_ = token_;
    // An empty or blank text succeeds with no condition and no alternatives.
    if (t1 == kTokenEnd || error)
      return error == 0;
    TokenKind t2 = NextToken();
    second_ = token_;
    if (!error) {
      if (IsValue(t1)) {
        if (t2 == kTokenComma || t2 == kTokenMinus) {
          if (!Fits(first_, fieldClass)) {
            Fail(DBE_FILTER_TYPE_MISMATCH);
          } else if (t2 == kTokenComma) {
            WriteComparison(FilterOperator::Equal, first_);
            ListRule(fieldClass);
          } else {
            RangeRule(fieldClass);
          }
        } else if (t2 == kTokenEnd) {
          // A bare integer for a floating-point field is refused: it would rarely be met.
          if (first_.literalClass == fieldClass && Fits(first_, fieldClass))
            WriteComparison(FilterOperator::Equal, first_);
          else
            Fail(DBE_FILTER_TYPE_MISMATCH);
        } else {
          Fail(DBE_FILTER_EXPRESSION);
        }
      } else if (t1 == kTokenWildcardText) {
        if (fieldClass != kTextClass || first_.literalClass != kTextClass) {
          Fail(DBE_FILTER_TYPE_MISMATCH);
        } else {
          WriteComparison(FilterOperator::Like, first_);
          if (t2 == kTokenComma)
            ListRule(kTextClass);
          else if (t2 != kTokenEnd)
            Fail(DBE_FILTER_EXPRESSION);
        }
      } else if (t1 == kTokenBoolean) {
        if (first_.literalClass != fieldClass)
          Fail(DBE_FILTER_TYPE_MISMATCH);
        else if (t2 != kTokenEnd)
          Fail(DBE_FILTER_EXPRESSION);
        else
          WriteComparison(FilterOperator::Equal, first_);
      } else if (IsOperator(t1)) {
        // Boolean literals are not accepted after an operator, so "<>TRUE" is an expression error
        // even for a Boolean field.
        if (!IsValue(t2) && t2 != kTokenWildcardText) {
          Fail(DBE_FILTER_EXPRESSION);
        } else if (!Fits(second_, fieldClass)) {
          Fail(DBE_FILTER_TYPE_MISMATCH);
        } else {
          WriteComparison(OperatorOf(t1), second_);
          // One literal must end the text. The comparison is already written by now, but the error
          // keeps it from being handed out.
          if (NextToken() != kTokenEnd)
            Fail(DBE_FILTER_EXPRESSION);
        }
      } else {
        // A comma or a minus first ("-5", ",1"): nothing the grammar reads.
        Fail(DBE_FILTER_EXPRESSION);
      }
    }
  } catch (const std::bad_alloc&) {
    // Assigning a new string, unlike clear(), gives up the old buffer when memory is short.
    condition_ = std::string();
    error = DBE_OUT_OF_MEMORY;
  }
  if (error)
    terms_.alternatives.clear();
  return error == 0;
}

}  // namespace tolq::db
