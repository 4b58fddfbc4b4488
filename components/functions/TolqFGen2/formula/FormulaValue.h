// The one value type of the formula engine: literals, variables, intermediate and final
// results. A value carries a type code and all four value fields at once; setting a value of
// one type writes that type's field only.
//
// Failures are thrown as CException {code, context, message}:
//   -1  "out of memory"             -3  "Falsche Dateiversion"
//   -10 "Falscher Datentyp"         -12 "Integerdivision durch 0"
// Integer arithmetic wraps around in 32 bits; every conversion of a double to an Integer
// truncates toward zero, and NaN or a value outside the 32-bit range gives -2147483648.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/Blob.h"
#include "FormulaRecords.h"

namespace tolq::fgen2 {

// Type codes, also used as type masks by the tree and the variable list. The Integer bit is
// part of the Float code.
enum ValueType : std::int32_t {
  kTypeUnknown = 0,
  kTypeBool = 1,
  kTypeInteger = 2,
  kTypeFloat = 6,
  kTypeString = 8,
};
inline constexpr std::int32_t kMaskNumeric = 6;
inline constexpr std::int32_t kMaskAny = 15;

inline constexpr int kErrorOutOfMemory = -1;
inline constexpr int kErrorWrongType = -10;
inline constexpr int kErrorArgumentCount = -11;
inline constexpr int kErrorDivisionByZero = -12;
inline constexpr const char* kWrongType = "Falscher Datentyp";
inline constexpr const char* kWrongArgumentCount = "Falsche Anzahl an Parameter";
inline constexpr const char* kDivisionByZero = "Integerdivision durch 0";

// Truncation toward zero; NaN and values outside the 32-bit range give -2147483648.
std::int32_t TruncateToInteger(double value);

// The value format id under which a value of this type leaves the formula component
// (bool 1, Float 2, Integer 3, String 4; 0 for anything else).
std::int32_t FormatOfValueType(std::int32_t type);

class IIOData {
 public:
  virtual void Write(CBlob& blob) const = 0;
  virtual void Read(CBlob& blob) = 0;
  virtual ~IIOData() = default;
};

class CValue : public IIOData {
 public:
  CValue() = default;
  explicit CValue(bool value);
  explicit CValue(double value);
  CValue(const CValue& other);
  CValue& operator=(const CValue& other);
  ~CValue() override = default;

  void Write(CBlob& blob) const override;
  void Read(CBlob& blob) override;
  virtual void Clear();

  void SetBool(bool value);
  void SetInt(std::int32_t value);
  void SetFloat(double value);
  // A copy of `text`; null leaves no text.
  void SetString(const char* text);

  std::int32_t GetType() const { return type_; }
  // Changes the type code only; the fields keep what they hold.
  void SetTypeCode(std::int32_t type) { type_ = type; }
  bool GetBool() const { return bool_; }
  const char* GetText() const { return text_.get(); }
  bool IsNumeric() const { return (type_ & kMaskNumeric) != 0; }
  std::int32_t AsInt() const;
  double AsDouble() const;

  CValue operator+(const CValue& right) const;
  CValue operator-(const CValue& right) const;
  CValue operator*(const CValue& right) const;
  CValue operator/(const CValue& right) const;
  CValue operator%(const CValue& right) const;
  CValue Power(const CValue& right) const;
  CValue Negate() const;
  CValue Not() const;
  CValue Or(const CValue& right) const;
  CValue And(const CValue& right) const;
  CValue Concat(const CValue& right) const;
  bool Less(const CValue& right) const;
  bool Greater(const CValue& right) const;
  bool valueEqualTo(const CValue& right) const;
  bool NotEqual(const CValue& right) const;
  bool LessOrEqual(const CValue& right) const;
  bool GreaterOrEqual(const CValue& right) const;

 private:
  static CValue Integer(std::int32_t value);
  // The value rendered for a text join.
  std::string Render() const;

  char version_[16] = "Version 1.00000";
  std::int32_t type_ = kTypeUnknown;
  bool bool_ = false;
  std::int32_t int_ = 0;
  double float_ = 0.0;
  std::unique_ptr<char[]> text_;
};

// The named values of the formula language, built when the library is loaded.
struct FormulaConstants {
  CValue trueValue{true};
  CValue falseValue{false};
  CValue pi{3.141593};
  CValue e{2.718282};
};
const FormulaConstants& Constants();

}  // namespace tolq::fgen2
