// The formula language end to end: text to tree, typing, evaluation against a variable list,
// error marks of bad formulas, and stored trees, including damaged and hostile ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "testing/framework/CostRatio.h"
#include "FormulaParser.h"
#include "FormulaTesting.h"
#include "FormulaVariables.h"

namespace {

using namespace tolq::fgen2;
using tolq::CBlob;
using tolq::CException;
using tolq::fgen2::testing::Int;
using tolq::fgen2::testing::Text;

// A parsed formula bound to its variable list, as the calculator holds it.
struct Formula {
  // ParseFormula fills the variable list while the root is being initialized, so the tree and the
  // list belong together from the start. Binding the list and resolving types follow here because
  // Calculate and GetType are used right after construction.
  explicit Formula(const char* text) : root(ParseFormula(text, &variables)) {
    // A refused formula leaves root null. The object can still be built, and the tests check root
    // before they use it.
    if (root) {
      root->SetVariables(&variables);
      root->ResolveType();
    }
  }
  // Looks the name up by exact, case-sensitive comparison. A name the formula does not contain
  // changes nothing, so a test may set the same names for a whole table of formulas.
  void Set(const char* name, const CValue& value) {
    // Positions in the list count from 1 up to and including GetCount().
    for (int i = 1; i <= variables.GetCount(); ++i) {
      if (std::strcmp(variables.Get(i)->GetName(), name) == 0)
        variables.SetValue(i, value);
    }
  }
  // Must stay declared before root: members are initialized in this order, and the initializer of
  // root hands this list to ParseFormula. It also makes the tree go away before the list it is
  // bound to.
  CVarList variables;
  std::unique_ptr<CKnoten> root;
};

// An empty {} gives type 0, number 0 and an empty text. Cases that expect an exception pass it,
// since the catch branch does not look at these fields.
struct Expected {
  std::int32_t type;
  double number;       // Integer, Float or Bool (0/1)
  const char* text = "";  // for String results
};

// Evaluates the formula; checks the result or the exception's code and context.
void ExpectResult(Formula& formula, const Expected& expected, int errorCode = 0,
                  const char* errorContext = "") {
  // A failed ASSERT leaves this helper but not the calling test, so a caller that uses root
  // afterwards has to check it again.
  ASSERT_NE(formula.root, nullptr);
  try {
    const CValue value = formula.root->Calculate();
    // Reached when nothing was thrown, so a case that expects an error code fails here instead of
    // passing silently.
    EXPECT_EQ(errorCode, 0) << "no exception";
    EXPECT_EQ(value.GetType(), expected.type);
    // Chooses by the type the value really has, not the expected one, so a wrong type is reported
    // above and the value is still read with the getter that suits it.
    switch (value.GetType()) {
      case kTypeBool: EXPECT_EQ(value.GetBool(), expected.number != 0); break;
      case kTypeString: EXPECT_STREQ(value.GetText(), expected.text); break;
      case kTypeFloat:
        // NaN is unequal to itself, so an equality check could not confirm the expected NaN of
        // SQRT(0-1).
        if (std::isnan(expected.number))
          EXPECT_TRUE(std::isnan(value.AsDouble()));
        else
          EXPECT_DOUBLE_EQ(value.AsDouble(), expected.number);
        break;
      // Takes integers and also values of unknown type, which are expected to read as 0.
      default: EXPECT_EQ(value.AsDouble(), expected.number);
    }
  } catch (const CException& e) {
    // With the default errorCode of 0 this check also reports an exception that no one expected.
    EXPECT_EQ(e.GetCode(), errorCode);
    EXPECT_STREQ(e.GetContext(), errorContext);
  }
}

// Fixes operator order and number edge cases. 2^3^2 is (2^3)^2 = 64, -2^2 is -(2^2) = -4, and "a"
// & 1 + 2 adds before it joins. TRUE OR FALSE AND FALSE is true because AND binds tighter; read
// from left to right it would be false.
TEST(FormulaParser, ConstantFormulasEvaluate) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Integer factorials wrap at 32 bits. 13! = 6227020800 less 2^32 leaves 1932053504; 33! contains
  // 31 factors of two, so just the top bit remains, which is INT32_MIN; 40! contains 38 of them
  // and gives 0. The smallest integer is written as 0-2147483647-1 because the literal 2147483648
  // is refused.
  const struct {
    const char* formula;
    Expected result;
    // Type of the tree before calculation, which may differ from the type of the result: MIN(1)
    // resolves to Integer but calculates a Float.
    std::int32_t resolvedType;
  } cases[] = {
      {"1 + 2 * 3", {kTypeInteger, 7}, kTypeInteger},
      {"2^3^2", {kTypeInteger, 64}, kTypeInteger},
      {"-2^2", {kTypeInteger, -4}, kTypeInteger},
      {"f(x) = 3 * 2", {kTypeInteger, 6}, kTypeInteger},
      {"(x) = 1", {kTypeInteger, 1}, kTypeInteger},
      {"1 $ 2", {kTypeInteger, 1}, kTypeInteger},
      {"sin(PI) - SIN(pi)", {kTypeFloat, 0}, kTypeFloat},
      {".5", {kTypeFloat, 0.5}, kTypeFloat},
      {".", {kTypeFloat, 0}, kTypeFloat},
      {"3.", {kTypeFloat, 3}, kTypeFloat},
      {"\"ab\"\"\"", {kTypeString, 0, "ab\""}, kTypeString},
      {"\"a\" & 1 + 2", {kTypeString, 0, "a3"}, kTypeString},
      {"MIN(1)", {kTypeFloat, 1}, kTypeInteger},
      {"MAX(1, 2.5, 2)", {kTypeFloat, 2.5}, kTypeFloat},
      {"MIN(3)", {kTypeFloat, 3}, kTypeInteger},
      {"!5", {kTypeInteger, 120}, kTypeInteger},
      {"!0", {kTypeInteger, 1}, kTypeInteger},
      {"!(0-3)", {kTypeInteger, 0}, kTypeInteger},
      {"!13", {kTypeInteger, 1932053504}, kTypeInteger},
      {"!3.9", {kTypeInteger, 6}, kTypeInteger},
      {"!33", {kTypeInteger, INT32_MIN}, kTypeInteger},
      {"!40", {kTypeInteger, 0}, kTypeInteger},
      {"!2147483647", {kTypeInteger, 0}, kTypeInteger},
      {"!3 + 1", {kTypeInteger, 7}, kTypeInteger},
      {"ABS(0-3)", {kTypeInteger, 3}, kTypeInteger},
      {"ABS(0-2.5)", {kTypeFloat, 2.5}, kTypeFloat},
      {"ABS(0-2147483647-1)", {kTypeInteger, INT32_MIN}, kTypeInteger},
      {"ACOT(0)", {kTypeFloat, 1.5707965}, kTypeFloat},
      {"SQRT(0-1)", {kTypeFloat, nan}, kTypeFloat},
      {"LN(0)", {kTypeFloat, -inf}, kTypeFloat},
      {"POT2(10) + POT10(2) + LB(8) + LG(1000)", {kTypeFloat, 1024 + 100 + 3 + 3}, kTypeFloat},
      {"TRUE XOR FALSE", {kTypeBool, 1}, kTypeBool},
      {"TRUE XOR TRUE", {kTypeBool, 0}, kTypeBool},
      {"FALSE OR 1 = 1 AND 1 < 2", {kTypeBool, 1}, kTypeBool},
      {"\"ab\"\" & 1", {kTypeString, 0, "ab\"1"}, kTypeString},
      {"TRUE OR FALSE AND FALSE", {kTypeBool, 1}, kTypeBool},
      {"7 / 2", {kTypeFloat, 3.5}, kTypeFloat},
      {"1 / 0", {kTypeFloat, inf}, kTypeFloat},
      {"(0-2147483647-1) % (0-1)", {kTypeInteger, 0}, kTypeInteger},
      {"10.0^400", {kTypeFloat, inf}, kTypeFloat},
      {"2 <> 3", {kTypeBool, 1}, kTypeBool},
      {"2.5 >= 2.5", {kTypeBool, 1}, kTypeBool},
      {"NOT (1 > 2)", {kTypeBool, 1}, kTypeBool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    Formula formula(c.formula);
    ExpectResult(formula, c.result);
    // ExpectResult may have returned early on a null root, and the loop still goes on to this
    // point.
    if (formula.root) {
      EXPECT_EQ(formula.root->GetType(), c.resolvedType);
    }
    // PI is not listed as a variable, and neither is a parameter that stands in the head alone, as
    // x in f(x) = 3 * 2.
    EXPECT_EQ(formula.variables.GetCount(), 0);
  }
}

// The context names the operation that threw, so two errors with the same code stay
// distinguishable. MIN and MAX get the text once as the last and once as the first argument, to
// show that its position does not matter.
TEST(FormulaParser, CalculationErrorsCarryTheirContext) {
  const struct {
    const char* formula;
    int code;
    // Compared byte by byte, so the umlaut in "Fakultät" has to be encoded here as it is in the
    // code that throws.
    const char* context;
  } cases[] = {
      {"1 % 0", kErrorDivisionByZero, "operator%"},
      {"x % 0", kErrorDivisionByZero, "operator%"},
      {"MIN(2, S)", kErrorWrongType, "CParameter::Calculate() - min"},
      {"MAX(S, 2)", kErrorWrongType, "CParameter::Calculate() - max"},
      {"SIN(S)", kErrorWrongType, "CFunktion::Calculate() - sinus"},
      {"POT2(S)", kErrorWrongType, "CFunktion::Calculate() - pot2"},
      {"ABS(S)", kErrorWrongType, "CFunktion::Calculate() - abs"},
      {"LG(S)", kErrorWrongType, "CFunktion::Calculate() - log"},
      {"!S", kErrorWrongType, "CUnOperator::Calculate() - Fakultät"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    Formula formula(c.formula);
    // Both names are set for each formula; Set skips the one that does not occur.
    formula.Set("S", Text("kg"));
    formula.Set("x", Int(5));
    ExpectResult(formula, {}, c.code, c.context);
  }
}

// A later use replaces the typing of an earlier one. In X & X + 1 the join alone would leave X
// with mask 15, as a & " kg" shows, but the sum that follows makes it Float with mask 6. Names
// differ by case, so x * X has two entries, while a repeated name has one.
TEST(FormulaParser, VariablesAreTypedByTheirLastUse) {
  const struct {
    const char* formula;
    std::vector<const char*> names;
    std::vector<std::int32_t> types;
    // Kept apart from the type: n % 3 and x^2 both give mask 6, yet n becomes Integer and x Float.
    std::vector<std::int32_t> masks;
    std::int32_t rootType;
  } cases[] = {
      {"f(x, y) = SQRT(x^2 + y^2)", {"x", "y"}, {kTypeFloat, kTypeFloat}, {6, 6}, kTypeFloat},
      {"x * X", {"x", "X"}, {kTypeFloat, kTypeFloat}, {6, 6}, kTypeFloat},
      {"X & X + 1", {"X"}, {kTypeFloat}, {6}, kTypeString},
      {"a & \" kg\"", {"a"}, {kTypeString}, {15}, kTypeString},
      {"n % 3", {"n"}, {kTypeInteger}, {6}, kTypeInteger},
      {"!n", {"n"}, {kTypeInteger}, {2}, kTypeInteger},
      {"a AND NOT b", {"a", "b"}, {kTypeBool, kTypeBool}, {1, 1}, kTypeBool},
      {"x", {"x"}, {kTypeUnknown}, {15}, kTypeUnknown},
      {"x < 2 OR x = 3", {"x"}, {kTypeFloat}, {6}, kTypeBool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    Formula formula(c.formula);
    ASSERT_NE(formula.root, nullptr);
    // Has to stop the test on a mismatch, because the loop below reads the list at positions taken
    // from the expected names.
    ASSERT_EQ(formula.variables.GetCount(), static_cast<int>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      // The expected vectors count from 0, the variable list from 1.
      const CVar* entry = formula.variables.Get(static_cast<int>(i) + 1);
      EXPECT_STREQ(entry->GetName(), c.names[i]);
      EXPECT_EQ(entry->GetType(), c.types[i]) << c.names[i];
      EXPECT_EQ(entry->GetMask(), c.masks[i]) << c.names[i];
    }
    EXPECT_EQ(formula.root->GetType(), c.rootType);
  }
}

TEST(FormulaParser, VariablesFeedTheCalculation) {
  Formula pythagoras("f(x, y) = SQRT(x^2 + y^2)");
  // Integers are given to variables typed Float; 9 + 16 = 25, and the root is the Float 5.
  pythagoras.Set("x", Int(3));
  pythagoras.Set("y", Int(4));
  ExpectResult(pythagoras, {kTypeFloat, 5});

  Formula join("a & \" kg\"");
  // The join types a as String, yet an Integer value is accepted and appears in the result as its
  // digits.
  join.Set("a", Int(5));
  ExpectResult(join, {kTypeString, 0, "5 kg"});

  // A variable that has not received a value yet holds zero of its inferred type.
  Formula unset("x + 1");
  ExpectResult(unset, {kTypeFloat, 1});

  // A tree over numbers that only a stored state can hold: XOR yields an empty value.
  Formula numbers("a XOR b");
  numbers.Set("a", Int(1));
  numbers.Set("b", Int(2));
  // The unknown type takes the default branch of ExpectResult, so the empty value must also read
  // as 0.
  ExpectResult(numbers, {kTypeUnknown, 0});
}

// A mark is a zero-based position in the text, and -1 means the formula is accepted. It is often
// the character that cannot continue the formula, as the # at 2 in "1 # 2". For a number out of
// range it is the last digit: 2147483648 has ten digits and the mark is 9.
TEST(FormulaParser, BadFormulasGiveTheirErrorMark) {
  // Opening parentheses stand at 0, 1, 2 and so on, so mark kMaxNesting is the first one beyond
  // the limit.
  const std::string deepParentheses = std::string(10000, '(') + "1" + std::string(10000, ')');
  std::string longChain = "1";
  // The n-th plus stands at 2n - 1, so the expected mark 2 * kMaxTreeDepth + 1 is plus number
  // kMaxTreeDepth + 1.
  for (int i = 0; i < 5000; ++i)
    longChain += "+1";
  std::string rightChain = "TRUE";
  // TRUE takes 4 characters and each further link 9, starting with a space. The mark 4 + 9 *
  // kMaxTreeDepth + 1 is therefore the A of AND number kMaxTreeDepth + 1.
  for (int i = 0; i < 5000; ++i)
    rightChain += " AND TRUE";
  std::string notChain;
  // Each NOT with its space takes 4 characters, so the mark 4 * kMaxNesting is the start of the
  // first NOT beyond the limit.
  for (int i = 0; i < 5000; ++i)
    notChain += "NOT ";
  notChain += "TRUE";
  const std::string overlong(30000, 'x');
  // 29998 digits put the last one at 29997, which is the mark; the range error comes before the
  // missing operand after the plus is noticed.
  const std::string overlongSum = std::string(29998, '1') + "+";
  const struct {
    const char* name;
    std::string formula;
    int mark;
  } cases[] = {
      {"keyword prefix", "ORT + 1", 0},
      {"NOTE", "NOTE", 4},
      {"two points", "1.2.3", 4},
      {"comma outside arguments", "1,5", 1},
      {"unterminated literal", "\"abc", 5},
      {"MIN()", "MIN()", 4},
      {"SIN(1, 2)", "SIN(1, 2)", 8},
      {"NOT 5", "NOT 5", 5},
      {"NOT 5 + 1", "NOT 5 + 1", 6},
      {"minus parenthesis", "-)", 1},
      {"chained comparison", "A < B < C", 9},
      {"postfix factorial", "5!", 1},
      {"power of negative", "2^-1", 2},
      {"dollar in the middle", "1 + $ 2", 4},
      {"unknown character", "1 # 2", 2},
      {"empty", "", 0},
      {"40-digit integer", "1234567890123456789012345678901234567890 + 1", 39},
      {"just above the range", "2147483648", 9},
      {"function without parenthesis", "SQRT 4", 5},
      {"missing close", "(1 + 2", 6},
      {"text in a sum", "\"a\" + 1", 4},
      {"join operand with AND", "\"a\" & TRUE AND FALSE", 11},
      {"10000 parentheses", deepParentheses, kMaxNesting},
      {"5000 additions", longChain, 2 * kMaxTreeDepth + 1},
      {"5000 right-associative", rightChain, 4 + 9 * kMaxTreeDepth + 1},
      {"5000 NOT", notChain, 4 * kMaxNesting},
      {"overlong identifier alone is fine", overlong, -1},
      {"overlong number", overlongSum, 29997},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at -1 so that the lower bound below also shows that CheckFormula has written it, even
    // for an accepted formula.
    int stop = -1;
    const int mark = CheckFormula(c.formula.c_str(), &stop);
    EXPECT_EQ(mark, c.mark);
    EXPECT_GE(stop, 0);
    // One past the end is allowed: the unterminated "abc has 4 characters and its mark is 5.
    EXPECT_LE(stop, static_cast<int>(c.formula.size()) + 1);
    CVarList list;
    // Checking and parsing must agree: no tree exactly when there is a mark.
    EXPECT_EQ(ParseFormula(c.formula.c_str(), &list) == nullptr, c.mark != -1);
  }
}

// Counterpart of the refused deep formulas: kMaxNesting parentheses pass here, one more is refused
// there.
TEST(FormulaParser, NestingUpToTheLimitsIsAccepted) {
  const std::string parentheses =
      std::string(kMaxNesting, '(') + "1" + std::string(kMaxNesting, ')');
  std::string chain = "1";
  // Counting from 1 gives a sum of kMaxTreeDepth / 2 ones, since the chain already starts with a
  // 1.
  for (int i = 1; i < kMaxTreeDepth / 2; ++i)
    chain += "+1";
  for (const std::string& text : {parentheses, chain}) {
    Formula formula(text.c_str());
    ASSERT_NE(formula.root, nullptr) << text.substr(0, 20);
    // The parentheses give 1 and the chain gives its number of ones, so a lower bound serves both.
    EXPECT_GE(formula.root->Calculate().AsInt(), 1);
  }
}

TEST(FormulaParser, LongNumbersKeepTheirValueAndCostLinearTime) {
  // The last digit is far too small to move the double next to 1, so exactly 1.0 is expected
  // although that digit has to be read.
  const std::string millionDigits = "1." + std::string(999999, '0') + "1";
  const std::string millionLetters(1000001, 'x');
  // A digit far behind the point still decides a tie: 2^53 + 1 lies halfway between two
  // doubles, anything above it rounds up.
  const std::string aboveTie = "9007199254740993." + std::string(5000, '0') + "1";
  // About 1.2345e-301, still a normal double. A reader that scales by powers of ten can easily be
  // off in the last bit here, hence the comparison with strtod.
  const std::string smallFraction = "0." + std::string(300, '0') + "1234" + std::string(3000, '5');
  // The point makes this a Float, so about 1e400 becomes infinity, whereas a whole number out of
  // range is refused with a mark.
  const std::string wideInteger = std::string(400, '9') + ".5";
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    // A reference, so the long texts are not copied; the strings must outlive the table.
    const std::string& text;
    double value;
  } cases[] = {
      {"million-digit fraction", millionDigits, 1.0},
      {"above a tie", aboveTie, 9007199254740994.0},
      {"small fraction", smallFraction, std::strtod(smallFraction.c_str(), nullptr)},
      {"integer part beyond the range", wideInteger, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Formula formula(c.text.c_str());
    ASSERT_NE(formula.root, nullptr);
    // Exact comparison on purpose. EXPECT_DOUBLE_EQ tolerates 4 units in the last place and would
    // accept 9007199254740992, the neighbour that wrong rounding of the tie gives.
    EXPECT_EQ(formula.root->Calculate().AsDouble(), c.value);
  }

  auto checkAndParse = [](const std::string& text) {
    // Holds the text by reference, so the string passed in must live until the measurement is
    // over.
    return [&text] {
      int stop = 0;
      EXPECT_EQ(CheckFormula(text.c_str(), &stop), -1);
      // Parses without a variable list, so the million-letter name is accepted without being
      // recorded in one.
      EXPECT_NE(ParseFormula(text.c_str()), nullptr);
    };
  };
  // A million digits cost what a name of a million letters costs: read in one pass like any
  // token. (Compared with a text of the same length, so that what the memory of so long a
  // text costs, which grows faster than its length on some heaps, falls out of the ratio.)
  constexpr double kMostRatio = 3.0;
  const double ratio =
      tolq::testing::CostRatio(kMostRatio, checkAndParse(millionLetters), checkAndParse(millionDigits));
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostRatio);
}

// Positions are zero-based: in f(x) = x * 2 the parenthesis closes at 3 and the equals sign is at
// 5. A head needs both parentheses and the equals sign but no name, so (x) = 1 has one while x = 1
// has none.
TEST(FormulaParser, FunctionHeads) {
  const struct {
    const char* text;
    bool head;
    int close;
    int equals;
  } cases[] = {
      {"f(x) = x * 2", true, 3, 5},
      {"  my-f_1 (a, b)= a", true, 14, 15},
      {"(x) = 1", true, 2, 4},
      {"x = 1", false, 0, 0},
      {"f(x) + 1", false, 0, 0},
      {"f(x", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Start at -1, because without a head both must be set to 0 and not left alone.
    int close = -1, equals = -1;
    EXPECT_EQ(HasFunctionHead(c.text, &close, &equals), c.head);
    EXPECT_EQ(close, c.close);
    EXPECT_EQ(equals, c.equals);
  }
}

// --- stored trees ---

std::vector<unsigned char> Bytes(const CBlob& blob) {
  const void* data = nullptr;
  int size = 0;
  blob.GetBuffer(&data, &size);
  const auto* first = static_cast<const unsigned char*>(data);
  // Copies the bytes, so they can be compared after the blob has been read from or is gone.
  return std::vector<unsigned char>(first, first + size);
}

// Writes a tree, reads it into a new one and compares results and bytes. With x = 3 and y = 4 the
// first formula gives 5 * 2 + 4 = 14 from both trees.
TEST(FormulaTree, WrittenTreesReadBackAndCalculateAlike) {
  const char* formulas[] = {"SQRT(x^2 + y^2) * 2 + MAX(x, y, 3)", "a & \" kg\" & !3",
                            "NOT (x < y) XOR TRUE", "-x % 7"};
  for (const char* text : formulas) {
    SCOPED_TRACE(text);
    Formula formula(text);
    ASSERT_NE(formula.root, nullptr);
    formula.Set("x", Int(3));
    formula.Set("y", Int(4));
    formula.Set("a", Text("5"));
    CBlob blob;
    formula.root->Write(blob);
    // Taken before Read works on the blob.
    const std::vector<unsigned char> written = Bytes(blob);

    // The reader has to know the class of the root beforehand; for operands and arguments the
    // class number stands in the data ahead of their record.
    std::unique_ptr<CKnoten> read = CreateNode(formula.root->GetClass());
    ASSERT_NE(read, nullptr);
    read->Read(blob);
    // The copy is bound to the same list as the original, so both calculate with the same values.
    read->SetVariables(&formula.variables);
    const CValue original = formula.root->Calculate();
    const CValue copy = read->Calculate();
    EXPECT_EQ(copy.GetType(), original.GetType());
    EXPECT_EQ(copy.AsDouble(), original.AsDouble());
    if (original.GetText()) {
      EXPECT_STREQ(copy.GetText(), original.GetText());
    }

    CBlob again;
    read->Write(again);
    // Equal bytes also catch a stored field that got lost without changing the result.
    EXPECT_EQ(Bytes(again), written);
  }
}

// Tree records built by hand: the version texts, the base part and the class data.
class TreeRecords {
 public:
  // Appends the 4 bytes as they lie in memory and returns the object, so that a record can be
  // written as one chain.
  TreeRecords& Int32(std::int32_t value) {
    blob_.WriteData(&value, 4);
    return *this;
  }
  TreeRecords& Version() {
    // 15 characters and the terminating zero make 16 bytes.
    blob_.WriteData("Version 1.00000", 16);
    return *this;
  }
  TreeRecords& Node(NodeClass nodeClass, std::int32_t code) {
    // The order is the format: two version texts, class, code, a zero and then a single byte.
    // Operands or arguments follow, each led by its class number.
    Version().Version().Int32(nodeClass).Int32(code).Int32(0);
    blob_.WriteData("\1", 1);
    return *this;
  }
  TreeRecords& Constant(std::int32_t value) {
    // The class data of a constant begins with a version text of its own, then type and value.
    return Node(kClassConstant, kTokenLiteral).Version().Int32(kTypeInteger).Int32(value);
  }
  const CBlob& Blob() const { return blob_; }

 private:
  CBlob blob_;
};

// Code -2 comes from CBlob::GetData when the data ends too early, -3 from the Read that refuses
// the content. The count of 2^31-1 is followed by one argument, so reading must end with -2 once
// the data runs out.
TEST(FormulaTree, HostileStoredTreesAreRefused) {
  // A unary minus chain 100000 levels deep.
  TreeRecords deep;
  // Each round announces another unary operator as operand. The last one is missing, but the depth
  // has to be refused long before that, so -3 is expected and not -2.
  for (int i = 0; i < 100000; ++i)
    deep.Node(kClassUnary, kTokenNegate).Int32(kClassUnary);
  TreeRecords deepFunction;
  for (int i = 0; i < 1500; ++i)
    deepFunction.Node(kClassFunction, kFunctionAbs).Int32(1).Int32(kClassFunction);
  const struct {
    const char* name;
    NodeClass rootClass;
    TreeRecords records;
    int code;
    const char* context;
  } cases[] = {
      {"unknown class", kClassBinary,
       TreeRecords().Node(kClassBinary, kTokenPlus).Int32(9).Int32(kClassConstant), -3,
       "CBiOperator::Funktion"},
      {"negative argument count", kClassFunction,
       TreeRecords().Node(kClassFunction, kFunctionMin).Int32(-5), -3, "CFunktion::Read"},
      {"argument count 2^31-1", kClassFunction,
       TreeRecords().Node(kClassFunction, kFunctionMin).Int32(INT32_MAX).Int32(kClassConstant)
           .Constant(1), -2, "CBlob::GetData"},
      {"100000 levels", kClassUnary, deep, -3, "CUnOperator::Read"},
      {"1500 function levels", kClassFunction, deepFunction, -3, "CFunktion::Read"},
      {"base version", kClassConstant,
       TreeRecords().Version().Int32(0), -3, "CKnoten::Read"},
      {"truncated", kClassUnary,
       TreeRecords().Node(kClassUnary, kTokenNegate).Int32(kClassConstant), -2,
       "CBlob::GetData"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CKnoten> root = CreateNode(c.rootClass);
    ASSERT_NE(root, nullptr);
    // The table is const and Read takes a blob it may change, so each case works on a copy.
    CBlob blob = c.records.Blob();
    try {
      root->Read(blob);
      ADD_FAILURE() << "read";
    } catch (const CException& e) {
      EXPECT_EQ(e.GetCode(), c.code);
      EXPECT_STREQ(e.GetContext(), c.context);
    }
  }
  EXPECT_EQ(CreateNode(kClassBase), nullptr);
  EXPECT_EQ(CreateNode(7), nullptr);
}

// Reading accepts a wrong number of arguments; the error comes from Calculate. Read therefore
// stands outside the try block.
TEST(FormulaTree, StoredFunctionsWithWrongArgumentCountsFailCleanly) {
  const struct {
    std::int32_t code;
    int arguments;
    int error;
  } cases[] = {
      {kFunctionSin, 0, kErrorArgumentCount},
      {kFunctionSqrt, 2, kErrorArgumentCount},
      {kFunctionMax, 0, kErrorArgumentCount},
      {1500, 1, 0},  // an unknown function gives an empty value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TreeRecords records;
    records.Node(kClassFunction, c.code).Int32(c.arguments);
    // Each argument is its class number followed by a constant record with the value 4.
    for (int i = 0; i < c.arguments; ++i)
      records.Int32(kClassConstant).Constant(4);
    CFunktion function;
    CBlob blob = records.Blob();
    function.Read(blob);
    try {
      EXPECT_EQ(function.Calculate().GetType(), kTypeUnknown);
      // Reached when Calculate returned, so cases that expect an error fail here.
      EXPECT_EQ(c.error, 0);
    } catch (const CException& e) {
      EXPECT_EQ(e.GetCode(), c.error);
    }
  }
}

}  // namespace
