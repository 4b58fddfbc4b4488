/*
 * Implements the value that formulas compute with: a type tag plus one field for each of Bool,
 * Integer, Float and String. Operators check the tags, compute in 32-bit wrapping arithmetic for
 * two Integers and in double otherwise, and return a new value. Wrong types mostly throw, while
 * the logical operators and Concat answer some of them with an empty or unchanged value. The tag
 * says which field counts; the other fields may hold leftovers, so the accessors are meant for use
 * after a type check.
 */
#include "FormulaValue.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "base/NumberText.h"

namespace tolq::fgen2 {

namespace {

constexpr std::int32_t kIntegerMin = INT32_MIN;

const FormulaConstants gConstants;

[[noreturn]] void ThrowWrongType(const char* context) {
  throw CException(kErrorWrongType, context, kWrongType);
}

bool IsInteger(const CValue& value) { return value.GetType() == kTypeInteger; }

std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }

}  // namespace

const FormulaConstants& Constants() { return gConstants; }

// Cuts towards zero: 2147483647.9 gives 2147483647 and -2.7 gives -2. Values outside the range
// give the smallest Integer. The condition is negated as a whole so that NaN, which fails both
// comparisons, takes that path too, since casting it would be undefined.
std::int32_t TruncateToInteger(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return kIntegerMin;
  return static_cast<std::int32_t>(value);
}

std::int32_t FormatOfValueType(std::int32_t type) {
  switch (type) {
    case kTypeBool: return 1;
    case kTypeInteger: return 3;
    case kTypeFloat: return 2;
    case kTypeString: return 4;
    default: return 0;
  }
}

CValue::CValue(bool value) { SetBool(value); }

CValue::CValue(double value) { SetFloat(value); }

CValue::CValue(const CValue& other) : IIOData() { *this = other; }

// An empty source changes nothing: assigning it to the Integer 5 leaves 5. Otherwise the source's
// active field is copied, and text is duplicated so that each value owns its own.
CValue& CValue::operator=(const CValue& other) {
  if (&other == this || other.type_ == kTypeUnknown)
    return *this;
  switch (other.type_) {
    case kTypeBool: bool_ = other.bool_; break;
    case kTypeInteger: int_ = other.int_; break;
    case kTypeFloat: float_ = other.float_; break;
    case kTypeString: SetString(other.text_.get()); break;
    default: break;
  }
  type_ = other.type_;
  return *this;
}

CValue CValue::Integer(std::int32_t value) {
  CValue result;
  result.SetInt(value);
  return result;
}

void CValue::SetBool(bool value) {
  type_ = kTypeBool;
  bool_ = value;
}

void CValue::SetInt(std::int32_t value) {
  type_ = kTypeInteger;
  int_ = value;
}

void CValue::SetFloat(double value) {
  type_ = kTypeFloat;
  float_ = value;
}

// Null makes a String without text, which differs from an empty text in comparison and storage.
void CValue::SetString(const char* text) {
  type_ = kTypeString;
  // Covers a value being given its own text, where no copy is needed.
  if (text == text_.get())
    return;
  if (!text) {
    text_.reset();
    return;
  }
  const std::size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy)
    throw CException(kErrorOutOfMemory, "CValue::operator=", "out of memory");
  std::memcpy(copy, text, length + 1);
  // The old text is released after the copy is made, so the argument may point into it.
  text_.reset(copy);
}

// Resets the active field but keeps the type: the Integer 7 becomes the Integer 0.
void CValue::Clear() {
  switch (type_) {
    case kTypeBool: bool_ = false; break;
    case kTypeInteger: int_ = 0; break;
    case kTypeFloat: float_ = 0.0; break;
    case kTypeString: text_.reset(); break;
    default: break;
  }
}

// For types other than Float this is the integer field as it stands, so callers test the type
// first.
std::int32_t CValue::AsInt() const {
  return type_ == kTypeFloat ? TruncateToInteger(float_) : int_;
}

double CValue::AsDouble() const { return type_ == kTypeInteger ? int_ : float_; }

// Unsigned addition wraps where signed overflow would be undefined: 2147483647 + 1 gives
// -2147483648. Subtraction and multiplication do the same.
CValue CValue::operator+(const CValue& right) const {
  if (IsInteger(*this) && IsInteger(right))
    return Integer(Wrap(static_cast<std::uint32_t>(int_) + static_cast<std::uint32_t>(right.int_)));
  if (!IsNumeric() || !right.IsNumeric())
    ThrowWrongType("operator+");
  return CValue(AsDouble() + right.AsDouble());
}

CValue CValue::operator-(const CValue& right) const {
  if (IsInteger(*this) && IsInteger(right))
    return Integer(Wrap(static_cast<std::uint32_t>(int_) - static_cast<std::uint32_t>(right.int_)));
  if (!IsNumeric() || !right.IsNumeric())
    ThrowWrongType("operator-");
  return CValue(AsDouble() - right.AsDouble());
}

CValue CValue::operator*(const CValue& right) const {
  if (IsInteger(*this) && IsInteger(right))
    return Integer(Wrap(static_cast<std::uint32_t>(int_) * static_cast<std::uint32_t>(right.int_)));
  if (!IsNumeric() || !right.IsNumeric())
    ThrowWrongType("operator*");
  return CValue(AsDouble() * right.AsDouble());
}

CValue CValue::operator/(const CValue& right) const {
  if (!IsNumeric() || !right.IsNumeric())
    ThrowWrongType("operator/");
  // Division yields a Float even for two Integers, so 7 / 2 is 3.5. A zero divisor does not throw
  // here, unlike in the remainder.
  return CValue(AsDouble() / right.AsDouble());
}

CValue CValue::operator%(const CValue& right) const {
  if (!IsNumeric() || !right.IsNumeric())
    ThrowWrongType("operator%");
  // Floats are truncated before dividing: 7.9 % 3.2 is 7 % 3 = 1. A divisor of 0.5 becomes 0 and
  // throws. The result takes the dividend's sign, so -7 % 3 is -1.
  const std::int32_t dividend = AsInt();
  const std::int32_t divisor = right.AsInt();
  if (divisor == 0)
    throw CException(kErrorDivisionByZero, "operator%", kDivisionByZero);
  // The processor's division traps on the one quotient that does not fit.
  if (divisor == -1)
    return Integer(0);
  return Integer(dividend % divisor);
}

CValue CValue::Power(const CValue& right) const {
  if (!IsNumeric() || !right.IsNumeric())
    ThrowWrongType("operator ^");
  // Computed in double and cut back for two Integers: 2 ^ -1 is 0.5 and becomes 0, while 2 ^ 31
  // does not fit and becomes -2147483648.
  const double power = std::pow(AsDouble(), right.AsDouble());
  if (IsInteger(*this) && IsInteger(right))
    return Integer(TruncateToInteger(power));
  return CValue(power);
}

CValue CValue::Negate() const {
  if (type_ == kTypeInteger)
    return Integer(Wrap(0u - static_cast<std::uint32_t>(int_)));
  if (type_ == kTypeFloat)
    return CValue(-float_);
  ThrowWrongType("operator-");
}

// Inverts a Bool but negates a number, so not 5 is -5; other types come back unchanged.
CValue CValue::Not() const {
  switch (type_) {
    case kTypeBool: return CValue(!bool_);
    case kTypeInteger:
    case kTypeFloat: return Negate();
    default: return *this;
  }
}

// Anything but two Bools gives an empty value instead of an error; And does the same.
CValue CValue::Or(const CValue& right) const {
  if (type_ == kTypeBool && right.type_ == kTypeBool)
    return CValue(bool_ || right.bool_);
  return CValue();
}

CValue CValue::And(const CValue& right) const {
  if (type_ == kTypeBool && right.type_ == kTypeBool)
    return CValue(bool_ && right.bool_);
  return CValue();
}

std::string CValue::Render() const {
  switch (type_) {
    case kTypeBool: return bool_ ? "True" : "False";
    case kTypeInteger: return FormatInteger(int_);
    case kTypeFloat: return FormatFixed(float_, 6);
    case kTypeString: return text_ ? text_.get() : "";
    default: return "";
  }
}

// Joins the rendered forms, so operands of different types can be mixed: True joined with "!" is
// "True!". One empty operand makes the whole result empty.
CValue CValue::Concat(const CValue& right) const {
  if (type_ == kTypeUnknown || right.type_ == kTypeUnknown)
    return CValue();
  std::string text;
  try {
    text = Render() + right.Render();
  } catch (const std::bad_alloc&) {
    throw CException(kErrorOutOfMemory, "CValue::operator=", "out of memory");
  }
  CValue result;
  result.SetString(text.c_str());
  return result;
}

bool CValue::Less(const CValue& right) const {
  if (IsInteger(*this) && IsInteger(right))
    return int_ < right.int_;
  if (!IsNumeric() || !right.IsNumeric())
    ThrowWrongType("operator<");
  return AsDouble() < right.AsDouble();
}

bool CValue::Greater(const CValue& right) const {
  if (IsInteger(*this) && IsInteger(right))
    return int_ > right.int_;
  if (!IsNumeric() || !right.IsNumeric())
    ThrowWrongType("operator>");
  return AsDouble() > right.AsDouble();
}

// Integers and Floats compare by value, so 2 equals 2.0; a 32-bit Integer converts to double
// exactly. A String without text equals no other String, not even another one without text.
bool CValue::valueEqualTo(const CValue& right) const {
  if (IsInteger(*this) && IsInteger(right))
    return int_ == right.int_;
  if (IsNumeric() && right.IsNumeric())
    return AsDouble() == right.AsDouble();
  if (type_ == kTypeString && right.type_ == kTypeString)
    return text_ && right.text_ && std::strcmp(text_.get(), right.text_.get()) == 0;
  ThrowWrongType("valueEqualTo");
}

bool CValue::NotEqual(const CValue& right) const { return !valueEqualTo(right); }

bool CValue::LessOrEqual(const CValue& right) const {
  // Equality is asked first, so two equal Strings answer true without reaching Less, which takes
  // numbers alone.
  return valueEqualTo(right) || Less(right);
}

bool CValue::GreaterOrEqual(const CValue& right) const {
  return valueEqualTo(right) || Greater(right);
}

// A value takes three records: version, type and content. The content record is written even when
// there is nothing to store, so that Read can consume the same number for each type.
void CValue::Write(CBlob& blob) const {
  blob.WriteData(version_, sizeof version_);
  WriteInt32(blob, type_);
  switch (type_) {
    case kTypeBool: WriteByte(blob, bool_); break;
    case kTypeInteger: WriteInt32(blob, int_); break;
    case kTypeFloat: blob.WriteData(&float_, sizeof float_); break;
    case kTypeString: WriteText(blob, text_.get()); break;
    default: blob.WriteData(nullptr, 0); break;
  }
}

void CValue::Read(CBlob& blob) {
  CheckVersion(blob, "CValue::Read");
  const std::int32_t type = ReadInt32(blob);
  switch (type) {
    case kTypeBool: bool_ = ReadByte(blob); break;
    case kTypeInteger: int_ = ReadInt32(blob); break;
    case kTypeFloat: ReadField(blob, &float_, sizeof float_); break;
    case kTypeString: {
      const std::optional<std::string> text = ReadText(blob);
      SetString(text ? text->c_str() : nullptr);
      break;
    }
    // Takes the content record and ignores it, so that reading goes on at the record after this
    // value.
    default: {
      const void* data = nullptr;
      int length = 0;
      blob.GetData(&data, &length, true);
      break;
    }
  }
  // Set last, so a number or Bool whose content record is refused leaves the previous type in
  // place.
  type_ = type;
}

}  // namespace tolq::fgen2
