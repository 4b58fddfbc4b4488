/*
 * Turns formula text into a tree of CKnoten nodes by recursive descent with one token of
 * lookahead, inferring types while it builds. NextToken fills the shared gParse; a grammar level
 * starts with its first token already read and, on success, stops at the first token that is not
 * its own. From loosest to tightest the levels are "&", OR, XOR, AND, equality, relation, sum,
 * term, power and primary. The first failure fixes the error mark, and null nodes carry the
 * failure up to ParseFormula, which resets the state for the next parse.
 */
#include "FormulaParser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FormulaVariables.h"

namespace tolq::fgen2 {

namespace {

// Entries match as plain prefixes of the upper-cased text, with no word boundary: "order" gives OR
// and then the identifier "der". The array leaves room for 11 characters and the zero.
struct TokenEntry {
  char text[12];
  std::int32_t code;
};

// Matched in this order: longer tokens before their prefixes.
constexpr TokenEntry kFormulaTokenTable[] = {
    {"(", kTokenOpen},        {")", kTokenClose},       {",", kTokenComma},
    {"$", kTokenEnd},         {"OR", kTokenOr},         {"AND", kTokenAnd},
    {"NOT", kTokenNot},       {"!", kTokenFactorial},   {"XOR", kTokenXor},
    {"&", kTokenJoin},        {"+", kTokenPlus},        {"-", kTokenMinus},
    {"*", kTokenTimes},       {"/", kTokenDivide},      {"%", kTokenRemainder},
    {"^", kTokenPower},       {"<>", kTokenNotEqual},   {"<=", kTokenLessEqual},
    {">=", kTokenGreaterEqual}, {"=", kTokenEqual},     {"<", kTokenLess},
    {">", kTokenGreater},     {"ABS", kFunctionAbs},    {"SINH", kFunctionSinh},
    {"SIN", kFunctionSin},    {"ASIN", kFunctionAsin},  {"COSH", kFunctionCosh},
    {"COS", kFunctionCos},    {"ACOS", kFunctionAcos},  {"TANH", kFunctionTanh},
    {"TAN", kFunctionTan},    {"ATAN", kFunctionAtan},  {"COT", kFunctionCot},
    {"ACOT", kFunctionAcot},  {"EXP", kFunctionExp},    {"POT10", kFunctionPot10},
    {"POT2", kFunctionPot2},  {"LN", kFunctionLn},      {"LG", kFunctionLg},
    {"LB", kFunctionLb},      {"SQRT", kFunctionSqrt},  {"MIN", kFunctionMin},
    {"MAX", kFunctionMax},
};
static_assert(sizeof kFormulaTokenTable / sizeof kFormulaTokenTable[0] == 43);

// Compared with a whole identifier, unlike the tokens above: "pi" gives the constant, while "pix"
// stays a variable name.
struct NamedConstant {
  char name[20];
  const CValue FormulaConstants::*value;
};

const NamedConstant kNamedConstants[] = {
    {"TRUE", &FormulaConstants::trueValue},
    {"FALSE", &FormulaConstants::falseValue},
    {"PI", &FormulaConstants::pi},
    {"E", &FormulaConstants::e},
};

// Argument counts by function code range.
enum class Arity { kNone, kOne, kTwo, kOneOrMore };

// A code outside the three ranges gives kNone, and ParsePrimary then rejects the token as no start
// of an operand.
Arity ArityOf(std::int32_t code) {
  if (code >= 1002 && code <= 1999)
    return Arity::kOne;
  if (code >= 2002 && code <= 2999)
    return Arity::kTwo;
  if (code >= 3002 && code <= 3999)
    return Arity::kOneOrMore;
  return Arity::kNone;
}

// How an operator types its operands.
struct OperandRule {
  std::int32_t mask;       // the operand must share a bit with it (0: no test)
  std::int32_t unknownAs;  // type given to an untyped operand
  std::int32_t variableType;
  // ANDed into the mask of the list entry, so repeated uses of a variable can only narrow it.
  std::int32_t variableMask;
};

constexpr OperandRule kLogical{kTypeBool, kTypeBool, kTypeBool, kTypeBool};
constexpr OperandRule kFactorialRule{kTypeInteger, kTypeInteger, kTypeInteger, kTypeInteger};
constexpr OperandRule kArithmetic{kMaskNumeric, kTypeFloat, kTypeFloat, kMaskNumeric};
// Any numeric operand passes, but an untyped one becomes Integer here, not Float.
constexpr OperandRule kRemainderRule{kMaskNumeric, kTypeInteger, kTypeInteger, kMaskNumeric};
constexpr OperandRule kJoinRule{kMaskAny, kTypeString, kTypeString, kMaskAny};
// Mask 0 lets an argument of any type through; an untyped one becomes Float.
constexpr OperandRule kArgument{0, kTypeFloat, kTypeFloat, kMaskNumeric};
// Inside a join operand "OR", "+" and "-" type with their operand mask.
constexpr OperandRule kJoinOr{kTypeBool, kTypeBool, kTypeBool, kTypeBool};
// The mask itself serves as the type, both for an untyped operand and, through rule.mask, for the
// result.
constexpr OperandRule kJoinSum{kMaskNumeric, kMaskNumeric, kMaskNumeric, kMaskNumeric};

using Node = std::unique_ptr<CKnoten>;

// The state of the one parse in progress.
struct ParseState {
  std::string text;   // the formula and the end mark
  std::string upper;  // the same with ASCII letters upper-cased
  std::size_t position = 0;
  // The start of the current token, except for a number, where it is the last character.
  std::size_t errorMark = 0;
  std::int32_t token = 0;
  bool error = false;
  // The value of errorMark at the first failure; CheckFormula returns it once the parse is over.
  std::size_t failedAt = 0;
  CValue literal;
  std::string identifier;
  CVarList* variables = nullptr;
  int nesting = 0;  // open parentheses, function calls and NOT operands
  int levels = 0;   // nesting plus open right-associative operators
};

ParseState gParse;

// A position behind the end gives a zero character, which ends the scanning loops without a length
// test of their own.
char At(std::size_t position) {
  return position < gParse.text.size() ? gParse.text[position] : '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentifierChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_';
}

// Callers often fail again while they unwind; only the first call sets failedAt, so the mark stays
// at the original cause.
void Fail() {
  if (!gParse.error)
    gParse.failedAt = gParse.errorMark;
  gParse.error = true;
}

// Significant digits a number text is converted with: more than a double ever needs to round
// correctly (767). Digits behind them stand in as one nonzero digit when any of them is not 0.
constexpr std::size_t kSignificantDigits = 800;

// The value of digits with one point, as strtod reads them, in time linear in their count:
// a longer text is converted as its first significant digits with their power of ten.
double DecimalValue(const std::string& digits) {
  if (digits.size() <= kSignificantDigits)
    return std::strtod(digits.c_str(), nullptr);
  std::string kept;
  long long exponent = 0;  // the value is 0.<kept> times ten to this
  bool point = false;
  bool dropped = false;
  // Counted this way, 0012.5 keeps "125" with exponent 2, so 0.125e2, and 0.0012 keeps "12" with
  // exponent -2, so 0.12e-2. Integer digits beyond the kept ones still raise the exponent.
  for (const char c : digits) {
    if (c == '.') {
      point = true;
    } else if (kept.empty() && c == '0') {
      if (point)
        --exponent;
    } else {
      if (!point)
        ++exponent;
      if (kept.size() < kSignificantDigits)
        kept += c;
      else
        dropped = dropped || c != '0';
    }
  }
  if (kept.empty())
    return 0.0;
  // The extra digit keeps the value just above the kept digits, so that a dropped remainder is not
  // taken for an exact tie in rounding.
  if (dropped)
    kept += '1';
  return std::strtod(("0." + kept + "e" + std::to_string(exponent)).c_str(), nullptr);
}

void ReadNumber() {
  const std::size_t start = gParse.position;
  bool point = false;
  while (IsDigit(At(gParse.position)) || (At(gParse.position) == '.' && !point)) {
    point = point || At(gParse.position) == '.';
    ++gParse.position;
  }
  // A formula of just 2147483648 therefore fails with mark 9, its last digit.
  gParse.errorMark = gParse.position - 1;
  const std::string digits = gParse.text.substr(start, gParse.position - start);
  if (point) {
    // A lone "." reads as 0; a very long number gives infinity.
    gParse.literal.SetFloat(digits == "." ? 0.0 : DecimalValue(digits));
    return;
  }
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
  // On overflow strtoull returns its largest value, so digit runs too long for 64 bits are caught
  // here as well.
  if (value > 2147483647ULL) {
    Fail();
    gParse.literal.SetInt(0);
    return;
  }
  gParse.literal.SetInt(static_cast<std::int32_t>(value));
}

void ReadTextLiteral() {
  // The search looks for a quote alone, so a "$" inside a literal does not end the formula.
  std::size_t end = gParse.text.find('"', gParse.position + 1);
  if (end == std::string::npos) {
    // Unterminated: the rest, end mark included, and an error at the end.
    gParse.literal.SetString(gParse.text.c_str() + gParse.position + 1);
    gParse.position = gParse.text.size();
    return;
  }
  std::string text = gParse.text.substr(gParse.position + 1, end - gParse.position - 1);
  gParse.position = end + 1;
  // A doubled quote after the closing one stands for one quote character, which ends the
  // literal; a quote that directly follows it closes it.
  if (At(gParse.position) == '"') {
    text += '"';
    ++gParse.position;
    if (At(gParse.position) == '"')
      ++gParse.position;
  }
  gParse.literal.SetString(text.c_str());
}

void NextToken() {
  while (At(gParse.position) == ' ')
    ++gParse.position;
  gParse.errorMark = gParse.position;
  const char c = At(gParse.position);
  if (c == ',') {
    ++gParse.position;
    gParse.token = kTokenComma;
    return;
  }
  if (c == '$') {
    // The end mark is not consumed: further calls report it again, and the stop position of a
    // fully read "1+2" is 3, its length.
    gParse.token = kTokenEnd;
    return;
  }
  for (const TokenEntry& entry : kFormulaTokenTable) {
    const std::size_t length = std::strlen(entry.text);
    if (gParse.upper.compare(gParse.position, length, entry.text) == 0) {
      gParse.position += length;
      gParse.token = entry.code;
      return;
    }
  }
  if (IsDigit(c) || c == '.') {
    ReadNumber();
    gParse.token = kTokenLiteral;
    return;
  }
  if (c == '"') {
    ReadTextLiteral();
    gParse.token = kTokenLiteral;
    return;
  }
  // What is left is a name, kept in its original spelling. A character that fits nothing, or the
  // end of the text, gives an empty identifier without advancing; ParsePrimary rejects it, and
  // behind a complete operand it matches no operator.
  const std::size_t start = gParse.position;
  while (IsIdentifierChar(At(gParse.position)))
    ++gParse.position;
  gParse.identifier = gParse.text.substr(start, gParse.position - start);
  const std::string upper = gParse.upper.substr(start, gParse.position - start);
  for (const NamedConstant& constant : kNamedConstants) {
    if (upper == constant.name) {
      gParse.literal = Constants().*constant.value;
      gParse.token = kTokenLiteral;
      return;
    }
  }
  gParse.token = kTokenIdentifier;
}

// Types an operand by the operator's rule; false (and the error flag) when it does not fit.
bool Accept(CKnoten& operand, const OperandRule& rule) {
  const std::int32_t type = operand.GetType();
  if (rule.mask != 0 && type != kTypeUnknown && (type & rule.mask) == 0) {
    Fail();
    return false;
  }
  if (type == kTypeUnknown)
    operand.SetType(rule.unknownAs);
  // Each accepted use of a variable sets the type of its list entry anew and narrows its mask.
  // CheckFormula passes no list, so there just the node is typed.
  if (gParse.variables && operand.GetClass() == kClassVariable) {
    auto& variable = static_cast<CVariable&>(operand);
    if (CVar* entry = gParse.variables->Get(variable.GetIndex())) {
      entry->SetType(rule.variableType);
      entry->SetMask(rule.variableMask & entry->GetMask());
    }
  }
  return true;
}

// A node of the operator over typed operands; null when an operand is missing or too deep.
Node Combine(std::int32_t code, Node left, Node right, std::int32_t type) {
  if (!left || !right)
    return nullptr;
  Node node = std::make_unique<CBiOperator>(code, std::move(left), std::move(right));
  // The loops for left-associative operators add height without recursing, so Enter does not count
  // a long 1+1+1+...; this test limits it.
  if (node->Height() > kMaxTreeDepth) {
    Fail();
    return nullptr;
  }
  node->SetType(type);
  return node;
}

// The operand must not be null, because only the height is tested here; the callers check it
// first.
Node Unary(std::int32_t code, Node operand, std::int32_t type) {
  Node node = std::make_unique<CUnOperator>(code, std::move(operand));
  if (node->Height() > kMaxTreeDepth) {
    Fail();
    return nullptr;
  }
  node->SetType(type);
  return node;
}

// Enters one more level of nesting or right recursion; false at a limit.
bool Enter(bool nests) {
  if ((nests && gParse.nesting >= kMaxNesting) || gParse.levels >= kMaxTreeDepth) {
    Fail();
    return false;
  }
  gParse.nesting += nests ? 1 : 0;
  ++gParse.levels;
  return true;
}

// Undoes one successful Enter with the same argument. A refused Enter has changed no counter and
// must not be followed by this call.
void Leave(bool nests) {
  gParse.nesting -= nests ? 1 : 0;
  --gParse.levels;
}

Node ParseJoin();
Node ParseTerm();

// Starts with the function name as the current token. An empty argument list fails inside
// ParseJoin, which finds no operand at ")", so kOneOrMore needs no count test below.
Node ParseArguments(std::int32_t code) {
  NextToken();
  if (gParse.token != kTokenOpen) {
    Fail();
    return nullptr;
  }
  if (!Enter(true))
    return nullptr;
  std::vector<Node> arguments;
  do {
    NextToken();
    Node argument = ParseJoin();
    if (!argument || !Accept(*argument, kArgument))
      break;
    arguments.push_back(std::move(argument));
  } while (gParse.token == kTokenComma);
  Leave(true);
  if (gParse.error)
    return nullptr;
  const Arity arity = ArityOf(code);
  const std::size_t count = arguments.size();
  // Failures are marked at the current token, so a wrong number of arguments points at the ")".
  if (gParse.token != kTokenClose || (arity == Arity::kOne && count != 1) ||
      (arity == Arity::kTwo && count != 2)) {
    Fail();
    return nullptr;
  }
  auto function = std::make_unique<CFunktion>(code);
  function->ParamAnzahl(std::move(arguments));
  function->SetType(kTypeFloat);
  NextToken();
  return function;
}

Node ParsePrimary() {
  // An integer out of range sets the flag inside NextToken but still yields a literal token; this
  // test keeps it from becoming a node.
  if (gParse.error)
    return nullptr;
  const std::int32_t token = gParse.token;
  if (token == kTokenOpen) {
    if (!Enter(true))
      return nullptr;
    NextToken();
    Node inner = ParseJoin();
    // Leaving before the null test restores the counters on both outcomes.
    Leave(true);
    if (!inner)
      return nullptr;
    if (gParse.token != kTokenClose) {
      Fail();
      return nullptr;
    }
    NextToken();
    return inner;
  }
  if (token == kTokenLiteral) {
    if (gParse.error)
      return nullptr;
    Node constant = std::make_unique<CKonstante>(gParse.literal);
    NextToken();
    return constant;
  }
  if (token == kTokenIdentifier) {
    if (gParse.identifier.empty()) {
      Fail();
      return nullptr;
    }
    auto variable = std::make_unique<CVariable>(gParse.identifier);
    // Registration has to come before any Accept, which reaches the list entry through GetIndex.
    if (gParse.variables)
      gParse.variables->FindOrAdd(*variable);
    NextToken();
    return variable;
  }
  // NOT takes just the next primary, so NOT a AND b groups as (NOT a) AND b.
  if (token == kTokenNot) {
    if (!Enter(true))
      return nullptr;
    NextToken();
    Node operand = ParsePrimary();
    Leave(true);
    if (!operand || !Accept(*operand, kLogical)) {
      Fail();
      return nullptr;
    }
    return Unary(kTokenNot, std::move(operand), kTypeBool);
  }
  if (ArityOf(token) != Arity::kNone)
    return ParseArguments(token);
  Fail();
  return nullptr;
}

// Left-associative: 2^3^2 groups as (2^3)^2 = 64. The left operand is typed while the operator is
// still the current token, so its type error is marked at the operator; one in the right operand
// is marked at the token behind that operand. The other binary levels work alike.
Node ParsePower() {
  Node left = ParsePrimary();
  while (left && gParse.token == kTokenPower) {
    if (!Accept(*left, kArithmetic))
      return nullptr;
    NextToken();
    Node right = ParsePrimary();
    if (!right || !Accept(*right, kArithmetic))
      return nullptr;
    left = Combine(kTokenPower, std::move(left), std::move(right), kTypeFloat);
  }
  return left;
}

// The three operators share one left-associative level: 8 / 4 * 2 groups as (8 / 4) * 2 = 4. The
// typing rule is chosen anew for each operator of the chain.
Node ParseTerm() {
  Node left = ParsePower();
  while (left && (gParse.token == kTokenTimes || gParse.token == kTokenDivide ||
                  gParse.token == kTokenRemainder)) {
    const std::int32_t code = gParse.token;
    const OperandRule& rule = code == kTokenRemainder ? kRemainderRule : kArithmetic;
    if (!Accept(*left, rule))
      return nullptr;
    NextToken();
    Node right = ParsePower();
    if (!right || !Accept(*right, rule))
      return nullptr;
    left = Combine(code, std::move(left), std::move(right),
                   code == kTokenRemainder ? kTypeInteger : kTypeFloat);
  }
  return left;
}

// An optional prefix "+", "-" or "!" over the first operand.
template <typename Operand>
Node ParsePrefixed(Operand parseOperand) {
  // At most one prefix is taken, and only before the first operand: 1 + -2 fails, while 1 + (-2)
  // parses. It covers that whole operand, so -2*3 negates the product. A "+" adds neither a node
  // nor a type test.
  const std::int32_t prefix = gParse.token;
  if (prefix != kTokenPlus && prefix != kTokenMinus && prefix != kTokenFactorial)
    return parseOperand();
  NextToken();
  Node operand = parseOperand();
  if (!operand || prefix == kTokenPlus)
    return operand;
  const bool negate = prefix == kTokenMinus;
  if (!Accept(*operand, negate ? kArithmetic : kFactorialRule))
    return nullptr;
  return Unary(negate ? kTokenNegate : kTokenFactorial, std::move(operand),
               negate ? kTypeFloat : kTypeInteger);
}

// The prefix is applied before the loop, so -1 + 2 groups as (-1) + 2 = 1.
Node ParseSum() {
  Node left = ParsePrefixed(ParseTerm);
  while (left && (gParse.token == kTokenPlus || gParse.token == kTokenMinus)) {
    const std::int32_t code = gParse.token;
    if (!Accept(*left, kArithmetic))
      return nullptr;
    NextToken();
    Node right = ParseTerm();
    if (!right || !Accept(*right, kArithmetic))
      return nullptr;
    left = Combine(code, std::move(left), std::move(right), kTypeFloat);
  }
  return left;
}

// A right-associative level: `operand` ("op" this-level)?
template <typename Operand, typename Self>
Node ParseRight(Operand parseOperand, Self parseSelf, std::initializer_list<std::int32_t> codes,
                const OperandRule& rule, std::int32_t type) {
  Node left = parseOperand();
  if (!left)
    return nullptr;
  // Saved now because parsing the right side replaces gParse.token.
  const std::int32_t code = gParse.token;
  if (std::find(codes.begin(), codes.end(), code) == codes.end())
    return left;
  // Each further operator of a chain recurses through parseSelf, so a XOR b XOR c groups as a XOR
  // (b XOR c). Enter(false) counts that as a level but not as nesting.
  if (!Accept(*left, rule) || !Enter(false))
    return nullptr;
  NextToken();
  Node right = parseSelf();
  Leave(false);
  if (!right || !Accept(*right, rule))
    return nullptr;
  return Combine(code, std::move(left), std::move(right), type);
}

Node ParseRelation() {
  return ParseRight(ParseSum, ParseRelation,
                    {kTokenLess, kTokenLessEqual, kTokenGreater, kTokenGreaterEqual},
                    kArithmetic, kTypeBool);
}

// Both sides go through kArithmetic, so an untyped variable compared with "=" becomes Float.
Node ParseEquality() {
  return ParseRight(ParseRelation, ParseEquality, {kTokenEqual, kTokenNotEqual}, kArithmetic,
                    kTypeBool);
}

Node ParseAnd() { return ParseRight(ParseEquality, ParseAnd, {kTokenAnd}, kLogical, kTypeBool); }

Node ParseXor() { return ParseRight(ParseAnd, ParseXor, {kTokenXor}, kLogical, kTypeBool); }

Node ParseOr() { return ParseRight(ParseXor, ParseOr, {kTokenOr}, kLogical, kTypeBool); }

// Left-associative and directly above ParseTerm, whereas ParseXor is right-associative and sits
// above ParseAnd.
Node ParseJoinXor() {
  Node left = ParseTerm();
  while (left && gParse.token == kTokenXor) {
    if (!Accept(*left, kLogical))
      return nullptr;
    NextToken();
    Node right = ParseTerm();
    if (!right || !Accept(*right, kLogical))
      return nullptr;
    left = Combine(kTokenXor, std::move(left), std::move(right), kTypeBool);
  }
  return left;
}

// The right side of "&" has its own smaller grammar: OR, "+" and "-" share one left-associative
// level, and AND, equality and relations are not part of it. So "n" & 1 < 2 fails at "<";
// parentheses lead back to the full grammar.
Node ParseJoinOperand() {
  Node left = ParsePrefixed(ParseJoinXor);
  while (left && (gParse.token == kTokenOr || gParse.token == kTokenPlus ||
                  gParse.token == kTokenMinus)) {
    const std::int32_t code = gParse.token;
    const OperandRule& rule = code == kTokenOr ? kJoinOr : kJoinSum;
    if (!Accept(*left, rule))
      return nullptr;
    NextToken();
    Node right = ParseJoinXor();
    if (!right || !Accept(*right, rule))
      return nullptr;
    left = Combine(code, std::move(left), std::move(right), rule.mask);
  }
  return left;
}

// Only the first operand goes through ParseOr. A chain groups from the left, and each "&" yields a
// String node.
Node ParseJoin() {
  Node left = ParseOr();
  while (left && gParse.token == kTokenJoin) {
    if (!Accept(*left, kJoinRule))
      return nullptr;
    NextToken();
    Node right = ParseJoinOperand();
    if (!right || !Accept(*right, kJoinRule))
      return nullptr;
    left = Combine(kTokenJoin, std::move(left), std::move(right), kTypeString);
  }
  return left;
}

// The offset just behind the "=" of a head, 9 for "f(x, y) = x", or 0 without a head. It counts
// from the start of the whole text, so error marks do too.
std::size_t HeadEnd(const char* text) {
  int close = 0;
  int equals = 0;
  return HasFunctionHead(text, &close, &equals) ? static_cast<std::size_t>(equals) + 1 : 0;
}

}  // namespace

bool HasFunctionHead(const char* text, int* close, int* equals) {
  *close = 0;
  *equals = 0;
  if (!text)
    return false;
  std::size_t position = 0;
  while (text[position] == ' ')
    ++position;
  // A head name may contain "-", which an identifier inside the formula may not.
  while (IsIdentifierChar(text[position]) || text[position] == '-')
    ++position;
  while (text[position] == ' ')
    ++position;
  if (text[position] != '(')
    return false;
  // The first ")" closes the head whatever the nesting: f((a)) = 1 has no head, because another
  // ")" follows instead of "=".
  const char* closing = std::strchr(text + position, ')');
  if (!closing)
    return false;
  position = static_cast<std::size_t>(closing - text) + 1;
  while (text[position] == ' ')
    ++position;
  if (text[position] != '=')
    return false;
  *close = static_cast<int>(closing - text);
  *equals = static_cast<int>(position);
  return true;
}

std::unique_ptr<CKnoten> ParseFormula(const char* text, CVarList* variables) {
  if (!text)
    text = "";
  ParseState& state = gParse;
  state.text = text;
  // With the mark appended even an empty text yields a token, and it then fails as a missing
  // operand with mark 0.
  state.text += '$';
  state.upper = state.text;
  for (char& c : state.upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  state.position = HeadEnd(text);
  state.errorMark = state.position;
  state.error = false;
  state.failedAt = 0;
  state.variables = variables;
  state.nesting = 0;
  state.levels = 0;

  NextToken();
  Node root = ParseJoin();
  // A complete tree with text left over, as in "1 2", is an error at the leftover token.
  if (root && state.token != kTokenEnd)
    Fail();
  if (!root)
    Fail();
  // The pointer to the caller's list must not outlive the call. The fields position, error and
  // failedAt stay set, because CheckFormula reads them afterwards.
  state.variables = nullptr;
  state.text.clear();
  state.upper.clear();
  if (state.error)
    return nullptr;
  return root;
}

// Drops the tree and takes the outcome from gParse, so no other parse may run in between. For "1 +
// * 2" the stop is 5, just behind the "*".
int CheckFormula(const char* text, int* stop) {
  const Node root = ParseFormula(text, nullptr);
  if (stop)
    *stop = static_cast<int>(gParse.position);
  return gParse.error ? static_cast<int>(gParse.failedAt) : -1;
}

}  // namespace tolq::fgen2
