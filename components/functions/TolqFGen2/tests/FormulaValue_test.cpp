// Formula values and variable lists: the operations with their typing and error rules, and
// the stored records, including damaged ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "FormulaTree.h"
#include "FormulaValue.h"
#include "FormulaTesting.h"
#include "FormulaVariables.h"

namespace {

using namespace tolq::fgen2;
using tolq::CBlob;
using tolq::CException;
using tolq::fgen2::testing::Int;
using tolq::fgen2::testing::Text;

CValue Float(double value) { return CValue(value); }

// What an operation gave: a value, or an exception's code and context.
struct Outcome {
  std::int32_t type = kTypeUnknown;
  std::int32_t integer = 0;
  double number = 0;
  bool truth = false;
  std::string text;
  // Zero means that no exception came; the context is then empty as well.
  int errorCode = 0;
  std::string errorContext;
};

// Reads the result through every accessor at once, whatever its type, so the accessors must cope
// with values of other types. A null text becomes "", so the outcome does not tell the two apart.
// After an exception the value fields keep their defaults.
Outcome Evaluate(const std::function<CValue()>& operation) {
  Outcome outcome;
  try {
    const CValue value = operation();
    outcome.type = value.GetType();
    outcome.integer = value.AsInt();
    outcome.number = value.AsDouble();
    outcome.truth = value.GetBool();
    outcome.text = value.GetText() ? value.GetText() : "";
  } catch (const CException& e) {
    outcome.errorCode = e.GetCode();
    outcome.errorContext = e.GetContext();
    // A code that is thrown must also have a message to show.
    EXPECT_NE(e.GetMessageText(), nullptr);
  }
  return outcome;
}

struct OperationCase {
  const char* name;
  std::function<CValue()> operation;
  // Type and expected value are ignored when an error code is given.
  std::int32_t type;
  double expected;  // Integer, Float or Bool (0/1) result
  int errorCode;
  const char* errorContext;
};

TEST(FormulaValue, OperationsFollowTheirTypingRules) {
  // Infinity is an ordinary Float result here: 1 / 0 and 10.0 ^ 400 give it without an exception,
  // while a remainder by zero is an error.
  const double inf = std::numeric_limits<double>::infinity();
  // Division gives Float even for two Integers. The remainder truncates its operands first: 7.9 %
  // 2 is 7 % 2 = 1, and 1 % 0.5 is a division by zero. Integer sums and products wrap, so 65536 *
  // 65536 = 2^32 gives 0, but a power outside the range gives INT32_MIN. min % -1 must give 0,
  // although the plain C++ operator is undefined there. For <= and >= the context names the inner
  // comparison that refused: operator< for <=, valueEqualTo for >=. Or between Bool and Integer is
  // no error but yields an untyped value.
  const OperationCase cases[] = {
      {"7 / 2", [] { return Int(7) / Int(2); }, kTypeFloat, 3.5, 0, ""},
      {"7 % 2", [] { return Int(7) % Int(2); }, kTypeInteger, 1, 0, ""},
      {"-7 % 2", [] { return Int(-7) % Int(2); }, kTypeInteger, -1, 0, ""},
      {"7.9 % 2", [] { return Float(7.9) % Int(2); }, kTypeInteger, 1, 0, ""},
      {"min % -1", [] { return Int(INT32_MIN) % Int(-1); }, kTypeInteger, 0, 0, ""},
      {"2 ^ 3", [] { return Int(2).Power(Int(3)); }, kTypeInteger, 8, 0, ""},
      {"2 ^ -1", [] { return Int(2).Power(Int(-1)); }, kTypeInteger, 0, 0, ""},
      {"2.0 ^ -1", [] { return Float(2).Power(Int(-1)); }, kTypeFloat, 0.5, 0, ""},
      {"2 ^ 40", [] { return Int(2).Power(Int(40)); }, kTypeInteger, INT32_MIN, 0, ""},
      {"10.0 ^ 400", [] { return Float(10).Power(Int(400)); }, kTypeFloat, inf, 0, ""},
      {"5 - 2.5", [] { return Int(5) - Float(2.5); }, kTypeFloat, 2.5, 0, ""},
      {"5 + 2.5", [] { return Int(5) + Float(2.5); }, kTypeFloat, 7.5, 0, ""},
      {"1 / 0", [] { return Int(1) / Int(0); }, kTypeFloat, inf, 0, ""},
      {"max + 1", [] { return Int(INT32_MAX) + Int(1); }, kTypeInteger, INT32_MIN, 0, ""},
      {"min - 1", [] { return Int(INT32_MIN) - Int(1); }, kTypeInteger, INT32_MAX, 0, ""},
      {"65536 * 65536", [] { return Int(65536) * Int(65536); }, kTypeInteger, 0, 0, ""},
      {"-min", [] { return Int(INT32_MIN).Negate(); }, kTypeInteger, INT32_MIN, 0, ""},
      {"-2.5", [] { return Float(2.5).Negate(); }, kTypeFloat, -2.5, 0, ""},
      {"2 == 2.0", [] { return CValue(Int(2).valueEqualTo(Float(2))); }, kTypeBool, 1, 0, ""},
      {"2 <= 2.5", [] { return CValue(Int(2).LessOrEqual(Float(2.5))); }, kTypeBool, 1, 0, ""},
      {"3 >= 2", [] { return CValue(Int(3).GreaterOrEqual(Int(2))); }, kTypeBool, 1, 0, ""},
      {"2 <> 2", [] { return CValue(Int(2).NotEqual(Int(2))); }, kTypeBool, 0, 0, ""},
      {"not true", [] { return CValue(true).Not(); }, kTypeBool, 0, 0, ""},
      {"true or false", [] { return CValue(true).Or(CValue(false)); }, kTypeBool, 1, 0, ""},
      {"true and false", [] { return CValue(true).And(CValue(false)); }, kTypeBool, 0, 0, ""},
      {"bool or int", [] { return CValue(true).Or(Int(1)); }, kTypeUnknown, 0, 0, ""},
      {"1 % 0", [] { return Int(1) % Int(0); }, 0, 0, kErrorDivisionByZero, "operator%"},
      {"1 % 0.5", [] { return Int(1) % Float(0.5); }, 0, 0, kErrorDivisionByZero, "operator%"},
      {"text + 1", [] { return Text("a") + Int(1); }, 0, 0, kErrorWrongType, "operator+"},
      {"1 - true", [] { return Int(1) - CValue(true); }, 0, 0, kErrorWrongType, "operator-"},
      {"text * 1", [] { return Text("a") * Int(1); }, 0, 0, kErrorWrongType, "operator*"},
      {"text / 1", [] { return Text("a") / Int(1); }, 0, 0, kErrorWrongType, "operator/"},
      {"true % 2", [] { return CValue(true) % Int(2); }, 0, 0, kErrorWrongType, "operator%"},
      {"text ^ 2", [] { return Text("a").Power(Int(2)); }, 0, 0, kErrorWrongType, "operator ^"},
      {"-text", [] { return Text("a").Negate(); }, 0, 0, kErrorWrongType, "operator-"},
      {"text < 1", [] { return CValue(Text("a").Less(Int(1))); }, 0, 0, kErrorWrongType,
       "operator<"},
      {"1 > true", [] { return CValue(Int(1).Greater(CValue(true))); }, 0, 0, kErrorWrongType,
       "operator>"},
      {"bool == bool", [] { return CValue(CValue(true).valueEqualTo(CValue(true))); }, 0, 0,
       kErrorWrongType, "valueEqualTo"},
      {"text <= text", [] { return CValue(Text("a").LessOrEqual(Text("b"))); }, 0, 0,
       kErrorWrongType, "operator<"},
      {"true >= 1", [] { return CValue(CValue(true).GreaterOrEqual(Int(1))); }, 0, 0,
       kErrorWrongType, "valueEqualTo"},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Evaluate(c.operation);
    EXPECT_EQ(outcome.errorCode, c.errorCode);
    // Compared for successful cases too, where both sides are empty.
    EXPECT_EQ(outcome.errorContext, c.errorContext);
    if (c.errorCode)
      continue;
    EXPECT_EQ(outcome.type, c.type);
    // Truth values are checked through GetBool. Integers can be compared as double below because a
    // double holds each 32-bit integer exactly.
    if (c.type == kTypeBool) {
      EXPECT_EQ(outcome.truth, c.expected != 0);
    } else if (c.type != kTypeUnknown) {
      EXPECT_EQ(outcome.number, c.expected);
    }
  }
}

// The fraction is cut towards zero before the range counts: 2147483647.9 still gives 2147483647,
// while 2147483648.0 is outside. NaN and both infinities have no integer value and are expected to
// fall back to INT32_MIN like other values outside.
TEST(FormulaValue, TruncationGivesTheLowestIntegerOutsideTheRange) {
  const struct {
    double value;
    std::int32_t expected;
  } cases[] = {
      {2.9, 2},           {-2.9, -2},          {2147483647.9, 2147483647},
      {-2147483648.9, INT32_MIN}, {2147483648.0, INT32_MIN}, {1e10, INT32_MIN},
      {-1e300, INT32_MIN}, {std::nan(""), INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TruncateToInteger(c.value), c.expected);
    // The member must agree with the free function, so that a conversion inside an operation
    // follows the same rule.
    EXPECT_EQ(Float(c.value).AsInt(), c.expected);
  }
}

// Floats are written with six decimals, so 3 joined with 1.5 reads "31.500000", and infinity has a
// spelling of its own, "1.#INF00". A null text joins as an empty one, but an untyped value on
// either side makes the whole result untyped.
TEST(FormulaValue, TextJoinRendersEveryType) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    CValue left;
    CValue right;
    std::int32_t type;
    const char* text;
  } cases[] = {
      {Int(3), Float(1.5), kTypeString, "31.500000"},
      {CValue(true), Text("x"), kTypeString, "Truex"},
      {CValue(false), Int(-4), kTypeString, "False-4"},
      {Text(nullptr), Text("b"), kTypeString, "b"},
      {Float(inf), Text(""), kTypeString, "1.#INF00"},
      {CValue(), Text("x"), kTypeUnknown, ""},
      {Text("x"), CValue(), kTypeUnknown, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CValue joined = c.left.Concat(c.right);
    EXPECT_EQ(joined.GetType(), c.type);
    EXPECT_STREQ(joined.GetText() ? joined.GetText() : "", c.text);
  }
  // 1e300 has 301 digits before the decimals.
  const CValue huge = Float(1e300).Concat(Text(""));
  ASSERT_NE(huge.GetText(), nullptr);
  // The 7 are the decimal point and six decimals, 308 characters in all. A short fixed buffer for
  // the number would cut the text or overflow.
  EXPECT_EQ(std::strlen(huge.GetText()), 301u + 7u);
}

// A value of unknown type carries nothing to assign, so type and content of the target both
// survive. Code that wants to empty a value has to call Clear.
TEST(FormulaValue, AssignmentFromAnEmptyValueKeepsTheTarget) {
  CValue target = Int(5);
  target = CValue();
  EXPECT_EQ(target.GetType(), kTypeInteger);
  EXPECT_EQ(target.AsInt(), 5);

  target = Text("abc");
  // The copy must own its characters: changing the target afterwards leaves "abc" in it.
  CValue copy(target);
  target.SetString("xyz");
  EXPECT_STREQ(copy.GetText(), "abc");
  // Clear drops the content but not the type, so the value stays a String whose text is null.
  target.Clear();
  EXPECT_EQ(target.GetType(), kTypeString);
  EXPECT_EQ(target.GetText(), nullptr);
}

// A null text equals nothing, not even another null text, and so it also differs from "".
// Comparison is case-sensitive.
TEST(FormulaValue, StringEqualityNeedsTwoTexts) {
  EXPECT_TRUE(Text("a").valueEqualTo(Text("a")));
  EXPECT_FALSE(Text("a").valueEqualTo(Text("A")));
  EXPECT_FALSE(Text(nullptr).valueEqualTo(Text(nullptr)));
  EXPECT_TRUE(Text(nullptr).NotEqual(Text("")));
}

TEST(FormulaValue, ConstantsAndFormats) {
  // The constants have six decimals and are compared exactly, so a more precise pi would change
  // results and fail here.
  EXPECT_EQ(Constants().pi.AsDouble(), 3.141593);
  EXPECT_EQ(Constants().e.AsDouble(), 2.718282);
  EXPECT_TRUE(Constants().trueValue.GetBool());
  EXPECT_EQ(Constants().falseValue.GetType(), kTypeBool);
  const std::int32_t formats[][2] = {{kTypeBool, 1}, {kTypeInteger, 3}, {kTypeFloat, 2},
                                     {kTypeString, 4}, {kTypeUnknown, 0}, {4, 0}};
  // The value 4 is no known type and gets format 0, the same as the unknown type.
  for (const auto& f : formats)
    EXPECT_EQ(FormatOfValueType(f[0]), f[1]) << f[0];
}

// Reads from a second blob built from the raw bytes, which shows that the bytes alone carry the
// value.
CValue RoundTrip(const CValue& value) {
  CBlob blob;
  value.Write(blob);
  const void* data = nullptr;
  int size = 0;
  blob.GetBuffer(&data, &size);
  CBlob copy(data, size);
  CValue read;
  read.Read(copy);
  return read;
}

TEST(FormulaValue, RecordsRoundTrip) {
  const CValue values[] = {Int(-42), Float(2.25), CValue(true), Text("kg"), Text(nullptr),
                           CValue()};
  for (const CValue& value : values) {
    const CValue read = RoundTrip(value);
    EXPECT_EQ(read.GetType(), value.GetType());
    EXPECT_EQ(read.AsDouble(), value.AsDouble());
    EXPECT_EQ(read.GetBool(), value.GetBool());
    // A null text has to come back as null and not as "", since equality and joining tell them
    // apart or rely on it.
    EXPECT_EQ(read.GetText() == nullptr, value.GetText() == nullptr);
    if (value.GetText()) {
      EXPECT_STREQ(read.GetText(), value.GetText());
    }
  }
}

// Records built by hand, as a damaged state block holds them.
class Records {
 public:
  // The terminating zero is stored with the text; a text without it has to be built with Bytes.
  Records& Text(const char* text) {
    blob_.WriteData(text, static_cast<int>(std::strlen(text)) + 1);
    return *this;
  }
  // One call makes one record, so a length that differs from the size of the expected field is
  // enough to imitate a damaged one.
  Records& Bytes(const void* data, int length) {
    blob_.WriteData(data, length);
    return *this;
  }
  Records& Int32(std::int32_t value) { return Bytes(&value, 4); }
  // Values, lists and list entries all begin with this version text.
  Records& Version() { return Text("Version 1.00000"); }
  // Hands out a fresh blob, so reading does not touch the records of the table.
  CBlob Blob() const {
    const void* data = nullptr;
    int size = 0;
    blob_.GetBuffer(&data, &size);
    return CBlob(data, size);
  }

 private:
  CBlob blob_;
};

// Returns 0 when Read throws nothing, and then leaves the context as it was. After an error the
// object may be partly filled.
int ReadError(IIOData& object, const Records& records, std::string* context = nullptr) {
  CBlob blob = records.Blob();
  try {
    object.Read(blob);
  } catch (const CException& e) {
    if (context)
      *context = e.GetContext();
    return e.GetCode();
  }
  return 0;
}

// A foreign version gives -3 from the reading class, while a missing or too short record gives -2
// from the blob: a Float needs 8 bytes and finds 4. Two oddities are accepted, a text without its
// zero and an unknown type, whose value is skipped.
TEST(FormulaValue, DamagedRecordsAreRefused) {
  const char unterminated[] = {'a', 'b'};
  const struct {
    const char* name;
    Records records;
    int code;
    const char* context;
  } cases[] = {
      {"other version", Records().Text("Version 1.00001").Int32(kTypeInteger).Int32(1), -3,
       "CValue::Read"},
      {"no records", Records(), -2, "CBlob::GetData"},
      {"short type", Records().Version().Bytes("\2", 1).Int32(1), -2, "CBlob::GetData"},
      {"short float", Records().Version().Int32(kTypeFloat).Int32(1), -2, "CBlob::GetData"},
      {"missing value", Records().Version().Int32(kTypeInteger), -2, "CBlob::GetData"},
      {"text without zero", Records().Version().Int32(kTypeString).Bytes(unterminated, 2), 0,
       ""},
      {"unknown type skipped", Records().Version().Int32(4).Int32(99), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CValue value;
    std::string context;
    EXPECT_EQ(ReadError(value, c.records, &context), c.code);
    if (c.code) {
      EXPECT_EQ(context, c.context);
    }
  }
  // The table sees just the code, so the unterminated text is read once more to check that it ends
  // after its two bytes.
  CValue text;
  ReadError(text, Records().Version().Int32(kTypeString).Bytes(unterminated, 2));
  EXPECT_STREQ(text.GetText(), "ab");
}

// --- variables ---

TEST(FormulaVariables, ListAddressesEntriesFromOne) {
  CVarList list;
  CVariable x("x"), upperX("X"), again("x");
  // FindOrAdd writes the entry's number back into the variable passed in. Names differ by case, so
  // "X" gets 2, while the second "x" finds entry 1 again.
  list.FindOrAdd(x);
  list.FindOrAdd(upperX);
  list.FindOrAdd(again);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(x.GetIndex(), 1);
  EXPECT_EQ(upperX.GetIndex(), 2);
  EXPECT_EQ(again.GetIndex(), 1);
  // Positions run from 1 to the count. Outside that, Get gives null, GetValue an untyped value and
  // IsTrigger false.
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.Get(3), nullptr);
  EXPECT_EQ(list.GetValue(3).GetType(), kTypeUnknown);
  EXPECT_FALSE(list.IsTrigger(-1));
  list.SetValue(7, Int(1));  // outside: nothing

  EXPECT_FALSE(list.AllSet());
  list.SetValue(1, Int(4));
  list.SetValue(2, CValue());  // an empty value still counts as arrived
  EXPECT_TRUE(list.AllSet());
  EXPECT_EQ(list.Get(2)->GetType(), kTypeUnknown);
  // The entry keeps its 4, because assigning an empty value changes nothing.
  list.SetValue(1, CValue());
  EXPECT_EQ(list.GetValue(1).AsInt(), 4);

  // ResetAll(false) takes back the arrival marks but leaves the values; with true the value goes
  // to zero as well and just the type remains.
  list.ResetAll(false);
  EXPECT_FALSE(list.Get(1)->IsSet());
  EXPECT_EQ(list.GetValue(1).AsInt(), 4);
  list.ResetAll(true);
  EXPECT_EQ(list.GetValue(1).AsInt(), 0);
  EXPECT_EQ(list.GetValue(1).GetType(), kTypeInteger);

  CVarList empty;
  // With no entries there is nothing to wait for, so a formula without variables counts as
  // complete.
  EXPECT_TRUE(empty.AllSet());
}

// The two entries differ in trigger, mask, type and value, so a field that is lost or mixed up
// shows in ExpectSample.
void FillSample(CVarList& list) {
  CVariable a("a"), b("Breite");
  list.FindOrAdd(a)->SetTrigger(true);
  CVar* entry = list.FindOrAdd(b);
  entry->SetMask(kMaskNumeric);
  entry->SetValue(Float(2.5));
  list.Get(1)->SetValue(Text("kg"));
}

void ExpectSample(const CVarList& list) {
  // Stops this helper before Get could return null for a missing entry.
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_STREQ(list.Get(1)->GetName(), "a");
  EXPECT_TRUE(list.Get(1)->GetTrigger());
  EXPECT_TRUE(list.Get(1)->IsSet());
  EXPECT_STREQ(list.GetValue(1).GetText(), "kg");
  EXPECT_EQ(list.Get(1)->GetMask(), kMaskAny);
  EXPECT_STREQ(list.Get(2)->GetName(), "Breite");
  EXPECT_EQ(list.Get(2)->GetType(), kTypeFloat);
  EXPECT_EQ(list.Get(2)->GetMask(), kMaskNumeric);
  EXPECT_EQ(list.GetValue(2).AsDouble(), 2.5);
}

TEST(FormulaVariables, ListCopiesAndRoundTrips) {
  CVarList list;
  FillSample(list);
  CVarList copy;
  copy.CopyFrom(list);
  ExpectSample(copy);

  CBlob blob;
  list.Write(blob);
  CVarList read;
  read.Read(blob);
  ExpectSample(read);
}

// The count 2^31-1 has to fail with -2 on the first entry that is not there, which means that no
// memory is reserved for the claimed count beforehand. A negative count is refused by the list
// itself with -3. In the last case the mask has one byte instead of four.
TEST(FormulaVariables, DamagedListsAreRefusedWithoutHugeAllocations) {
  const struct {
    const char* name;
    Records records;
    int code;
    const char* context;
  } cases[] = {
      {"other version", Records().Text("Version 2").Int32(0), -3, "CVarList::Read"},
      {"negative count", Records().Version().Int32(-5), -3, "CVarList::Read"},
      {"count 2^31-1", Records().Version().Int32(INT32_MAX), -2, "CBlob::GetData"},
      {"entry version", Records().Version().Int32(1).Text("Version 0"), -3, "CVar::Read"},
      {"short mask", Records().Version().Int32(1).Version().Text("x").Bytes("\1", 1)
                         .Bytes("\0", 1).Bytes("\6", 1), -2, "CBlob::GetData"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVarList list;
    std::string context;
    EXPECT_EQ(ReadError(list, c.records, &context), c.code);
    EXPECT_EQ(context, c.context);
  }
}

}  // namespace
