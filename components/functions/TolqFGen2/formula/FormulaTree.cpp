/*
 * Evaluates, types, binds and serialises formula trees. A tree is built from the leaves up or made
 * by CreateNode and filled by Read; SetVariables then hands the variable list down to each node,
 * ResolveType works out types from the children, and Calculate computes values from the bottom up.
 * Binding must come before typing and evaluation, because an unbound variable has only its own
 * stored type and yields an empty value. Storing and reading follow one fixed record order, and
 * CopyTree relies on the same path.
 */
#include "FormulaTree.h"

#include <algorithm>
#include <cmath>

#include "FormulaVariables.h"

namespace tolq::fgen2 {

namespace {

// The factorial of 34 and above is a multiple of 2^32: its 32-bit product is 0.
constexpr std::int32_t kFirstZeroFactorial = 34;
// What acot returns for 0, because atan(0) is 0; other arguments have their atan subtracted from
// it, so acot(1) is about 0.785398.
constexpr long double kAcotOffset = 1.5707965L;

[[noreturn]] void ThrowWrongType(const char* context) {
  throw CException(kErrorWrongType, context, kWrongType);
}

// Multiplies in unsigned 32-bit arithmetic, so products too large for an Integer wrap without
// undefined behaviour: 13! is 6227020800 and comes out as 1932053504. A Float operand is truncated
// first, so 3.9 gives 3! = 6.
CValue Factorial(const CValue& operand) {
  if (!operand.IsNumeric())
    ThrowWrongType("CUnOperator::Calculate() - Fakultät");
  const std::int32_t n = operand.AsInt();
  CValue result;
  // Negative operands give 0 rather than an error. The upper limit is exact: 33! still has one bit
  // left in 32 and gives -2147483648, while 34! holds the factor 2 exactly 32 times. The test also
  // keeps the loop short for a huge operand.
  if (n < 0 || n >= kFirstZeroFactorial) {
    result.SetInt(0);
    return result;
  }
  // Operands 0 and 1 skip the loop and keep this 1.
  std::uint32_t product = 1;
  for (std::int32_t factor = 2; factor <= n; ++factor)
    product *= static_cast<std::uint32_t>(factor);
  result.SetInt(static_cast<std::int32_t>(product));
  return result;
}

// The one-argument functions: name in the error context and the computation.
struct UnaryFunction {
  std::int32_t code;
  const char* context;
  // Null where the result depends on the argument's type; CFunktion::Calculate must branch off
  // before calling it.
  long double (*compute)(long double);
};

// Found by code, so the order of the rows is free. A new one-argument function over floating-point
// numbers needs just a row here; min and max are absent because they take a list of arguments. The
// binary logarithm is a quotient of natural logarithms, so lb(8) is ln 8 / ln 2 = 3.
const UnaryFunction kUnaryFunctions[] = {
    {kFunctionSin, "CFunktion::Calculate() - sinus", [](long double x) { return sinl(x); }},
    {kFunctionAsin, "CFunktion::Calculate() - asin", [](long double x) { return asinl(x); }},
    {kFunctionCos, "CFunktion::Calculate() - cos", [](long double x) { return cosl(x); }},
    {kFunctionAcos, "CFunktion::Calculate() - acos", [](long double x) { return acosl(x); }},
    {kFunctionTan, "CFunktion::Calculate() - tan", [](long double x) { return tanl(x); }},
    {kFunctionAtan, "CFunktion::Calculate() - atan", [](long double x) { return atanl(x); }},
    {kFunctionCot, "CFunktion::Calculate() - cot", [](long double x) { return 1.0L / tanl(x); }},
    {kFunctionAcot, "CFunktion::Calculate() - acot",
     [](long double x) { return kAcotOffset - atanl(x); }},
    {kFunctionExp, "CFunktion::Calculate() - exp", [](long double x) { return expl(x); }},
    {kFunctionLn, "CFunktion::Calculate() - ln", [](long double x) { return logl(x); }},
    {kFunctionLg, "CFunktion::Calculate() - log", [](long double x) { return log10l(x); }},
    {kFunctionSqrt, "CFunktion::Calculate() - sqrt", [](long double x) { return sqrtl(x); }},
    {kFunctionAbs, "CFunktion::Calculate() - abs", nullptr},
    {kFunctionLb, "CFunktion::Calculate() - lb",
     [](long double x) { return logl(x) / logl(2.0L); }},
    {kFunctionSinh, "CFunktion::Calculate() - sinh", [](long double x) { return sinhl(x); }},
    {kFunctionCosh, "CFunktion::Calculate() - cosh", [](long double x) { return coshl(x); }},
    {kFunctionTanh, "CFunktion::Calculate() - tanh", [](long double x) { return tanhl(x); }},
    {kFunctionPot10, "CFunktion::Calculate() - pot10",
     [](long double x) { return powl(10.0L, x); }},
    {kFunctionPot2, "CFunktion::Calculate() - pot2", [](long double x) { return powl(2.0L, x); }},
};

// Null for a code without a row, which CFunktion::Calculate turns into an empty value. The pointer
// refers to the static table and stays valid.
const UnaryFunction* FindUnaryFunction(std::int32_t code) {
  for (const UnaryFunction& function : kUnaryFunctions) {
    if (function.code == code)
      return &function;
  }
  return nullptr;
}

// Keeps the argument's type, unlike the table's computations, which end in a Float: -5 gives the
// Integer 5 and -2.5 the Float 2.5.
CValue Absolute(const CValue& argument, const char* context) {
  CValue result;
  if (argument.GetType() == kTypeInteger) {
    const std::int32_t value = argument.AsInt();
    // The most negative Integer keeps its value, as the 32-bit negation gives it.
    const std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    result.SetInt(static_cast<std::int32_t>(magnitude));
  } else if (argument.GetType() == kTypeFloat) {
    result.SetFloat(std::fabs(argument.AsDouble()));
  } else {
    ThrowWrongType(context);
  }
  return result;
}

}  // namespace

// The single place that maps stored class codes to node types. A new node class must be added
// here, or its trees can be written but not read back.
std::unique_ptr<CKnoten> CreateNode(std::int32_t nodeClass) {
  switch (nodeClass) {
    case kClassConstant: return std::make_unique<CKonstante>();
    case kClassVariable: return std::make_unique<CVariable>();
    case kClassUnary: return std::make_unique<CUnOperator>();
    case kClassBinary: return std::make_unique<CBiOperator>();
    case kClassFunction: return std::make_unique<CFunktion>();
    default: return nullptr;
  }
}

// The root's class comes from the owner because the records alone do not select a type; the class
// code inside them is skipped by ReadAt.
std::unique_ptr<CKnoten> ReadStoredTree(std::int32_t rootClass, const void* data, int length) {
  std::unique_ptr<CKnoten> root = CreateNode(rootClass);
  if (!root)
    ThrowWrongVersion("CKnoten::Read");
  CBlob blob(data, length);
  root->Read(blob);
  return root;
}

// What the stored form leaves out is missing in the copy: it has no variable list until
// SetVariables is called on it. Variable indexes are stored, so binding to the same list finds the
// same entries.
std::unique_ptr<CKnoten> CopyTree(const CKnoten& root) {
  CBlob blob;
  root.Write(blob);
  std::unique_ptr<CKnoten> copy = CreateNode(root.GetClass());
  if (copy)
    copy->Read(blob);
  return copy;
}

// --- CKnoten ---

void CKnoten::Write(CBlob& blob) const {
  // The first version text belongs to the node's class and the second to the base part; ReadAt
  // checks them in this order, each with its own error context.
  WriteVersion(blob);
  WriteVersion(blob);
  WriteInt32(blob, class_);
  WriteInt32(blob, code_);
  // The node's own type field is stored, not GetType(), so for a bound variable this is the type
  // last set on the node and not the one looked up in the list.
  WriteInt32(blob, type_);
  WriteByte(blob, flag_);
  WriteData(blob);
}

// Must consume exactly the records Write produces, in the same order, since nothing in the stream
// names a field. If a later record fails, the fields read before it are already overwritten, so a
// node whose reading threw should be discarded.
void CKnoten::ReadAt(CBlob& blob, int depth) {
  CheckVersion(blob, ReadContext());
  CheckVersion(blob, "CKnoten::Read");
  ReadInt32(blob);  // the class follows from the node's kind
  code_ = ReadInt32(blob);
  type_ = ReadInt32(blob);
  flag_ = ReadByte(blob);
  ReadData(blob, depth);
}

// Writes just the class code; the caller must write the child's records itself. The two are apart
// because a binary operator stores both codes before either child's records.
void CKnoten::WriteChild(CBlob& blob, const CKnoten* child) {
  WriteInt32(blob, child ? child->GetClass() : kClassNone);
}

std::unique_ptr<CKnoten> CKnoten::ReadChild(CBlob& blob, std::int32_t childClass,
                                            int depth) const {
  std::unique_ptr<CKnoten> child = CreateNode(childClass);
  // The root is level 1, so a parent at level 999 may still read a child at level 1000, and a
  // parent at level 1000 may not. Testing before the recursive call is what bounds the stack.
  if (!child || depth >= kMaxTreeDepth)
    ThrowWrongVersion(ReadContext());
  child->ReadAt(blob, depth + 1);
  return child;
}

// Children must be complete, as their heights are taken once and later changes below do not travel
// up. Null children count as height 0: children of heights 1 and 3 give 4, no children give 1.
void CKnoten::SetHeightAbove(std::initializer_list<const CKnoten*> children) {
  int highest = 0;
  for (const CKnoten* child : children) {
    if (child)
      highest = std::max(highest, child->Height());
  }
  height_ = highest + 1;
}

// Unlike the other overload, entries must not be null.
void CKnoten::SetHeightAbove(const std::vector<std::unique_ptr<CKnoten>>& children) {
  int highest = 0;
  for (const auto& child : children)
    highest = std::max(highest, child->Height());
  height_ = highest + 1;
}

// --- CKonstante ---

CKonstante::CKonstante(const CValue& value) : CKonstante() {
  value_ = value;
  // The type is taken from the stored copy, so the node reports what Calculate will return.
  SetType(value_.GetType());
}

void CKonstante::ReadData(CBlob& blob, int) { value_.Read(blob); }

// --- CVariable ---

CVariable::CVariable(std::string name) : CVariable() { name_ = std::move(name); }

// Once bound, the list entry decides, so a type changed there shows at once without resolving
// again.
std::int32_t CVariable::GetType() const {
  if (const CVar* entry = variables_ ? variables_->Get(index_) : nullptr)
    return entry->GetType();
  return CKnoten::GetType();
}

void CVariable::SetType(std::int32_t type) {
  // The node's own field is set as well, because it is what gets written and what GetType falls
  // back on without a list entry.
  CKnoten::SetType(type);
  if (CVar* entry = variables_ ? variables_->Get(index_) : nullptr)
    entry->SetType(type);
}

// The lookup goes by index alone; the name plays no part, so the index must be set before
// evaluation.
CValue CVariable::Calculate() const {
  return variables_ ? variables_->GetValue(index_) : CValue();
}

void CVariable::WriteData(CBlob& blob) const {
  // An empty name becomes an empty record, which ReadData turns back into an empty name.
  WriteText(blob, name_.empty() ? nullptr : name_.c_str());
  WriteInt32(blob, index_);
}

void CVariable::ReadData(CBlob& blob, int) {
  name_ = ReadText(blob).value_or("");
  index_ = ReadInt32(blob);
}

// --- CUnOperator ---

CUnOperator::CUnOperator(std::int32_t code, std::unique_ptr<CKnoten> operand)
    : CKnoten(kClassUnary, code), operand_(std::move(operand)) {
  SetHeightAbove({operand_.get()});
}

CValue CUnOperator::Calculate() const {
  // A missing operand counts as an empty value, which then goes through the operator like any
  // other.
  CValue value = operand_ ? operand_->Calculate() : CValue();
  switch (GetCode()) {
    case kTokenNot: return value.Not();
    case kTokenFactorial: return Factorial(value);
    case kTokenNegate: return value.Negate();
    // An unknown code, such as the 0 of a default-made node, passes the operand through unchanged.
    default: return value;
  }
}

void CUnOperator::SetVariables(CVarList* variables) {
  CKnoten::SetVariables(variables);
  if (operand_)
    operand_->SetVariables(variables);
}

// Negation has the type of its operand, so the operand is resolved first. Other codes return early
// and keep the type they have.
void CUnOperator::ResolveType() {
  if (GetCode() != kTokenNegate || !operand_)
    return;
  operand_->ResolveType();
  SetType(operand_->GetType());
}

void CUnOperator::WriteData(CBlob& blob) const {
  WriteChild(blob, operand_.get());
  if (operand_)
    operand_->Write(blob);
}

void CUnOperator::ReadData(CBlob& blob, int depth) {
  // The class code is an argument, so it is read before ReadChild starts on the child's records.
  operand_ = ReadChild(blob, ReadInt32(blob), depth);
  SetHeightAbove({operand_.get()});
}

// --- CBiOperator ---

CBiOperator::CBiOperator(std::int32_t code, std::unique_ptr<CKnoten> left,
                         std::unique_ptr<CKnoten> right)
    : CKnoten(kClassBinary, code), left_(std::move(left)), right_(std::move(right)) {
  SetHeightAbove({left_.get(), right_.get()});
}

// Both sides are evaluated before the operator is looked at. There is no short circuit: an error
// in the right side is thrown even where the left side alone would decide an or.
CValue CBiOperator::Calculate() const {
  const CValue left = left_ ? left_->Calculate() : CValue();
  const CValue right = right_ ? right_->Calculate() : CValue();
  switch (GetCode()) {
    case kTokenOr: return left.Or(right);
    case kTokenAnd: return left.And(right);
    // Built from and, or and not: True xor True is (True and False) or (False and True), which is
    // False.
    case kTokenXor: return left.And(right.Not()).Or(left.Not().And(right));
    case kTokenPlus: return left + right;
    case kTokenMinus: return left - right;
    case kTokenTimes: return left * right;
    case kTokenDivide: return left / right;
    case kTokenJoin: return left.Concat(right);
    case kTokenPower: return left.Power(right);
    case kTokenRemainder: return left % right;
    case kTokenEqual: return CValue(left.valueEqualTo(right));
    case kTokenNotEqual: return CValue(left.NotEqual(right));
    case kTokenLess: return CValue(left.Less(right));
    case kTokenLessEqual: return CValue(left.LessOrEqual(right));
    case kTokenGreater: return CValue(left.Greater(right));
    case kTokenGreaterEqual: return CValue(left.GreaterOrEqual(right));
    default: return CValue();
  }
}

void CBiOperator::SetVariables(CVarList* variables) {
  CKnoten::SetVariables(variables);
  if (left_)
    left_->SetVariables(variables);
  if (right_)
    right_->SetVariables(variables);
}

// Sum, difference, product and power are Integer for two Integers and Float otherwise, as CValue
// computes them: 2 + 3 is Integer, 2 + 3.5 is Float. Other codes keep their type.
void CBiOperator::ResolveType() {
  switch (GetCode()) {
    case kTokenPlus:
    case kTokenMinus:
    case kTokenTimes:
    case kTokenPower: break;
    default: return;
  }
  if (!left_ || !right_)
    return;
  left_->ResolveType();
  right_->ResolveType();
  const bool integers = left_->GetType() == kTypeInteger && right_->GetType() == kTypeInteger;
  SetType(integers ? kTypeInteger : kTypeFloat);
}

void CBiOperator::WriteData(CBlob& blob) const {
  WriteChild(blob, left_.get());
  WriteChild(blob, right_.get());
  if (left_)
    left_->Write(blob);
  if (right_)
    right_->Write(blob);
}

void CBiOperator::ReadData(CBlob& blob, int depth) {
  // Both class codes precede the children's records, so they must be read before either child.
  const std::int32_t leftClass = ReadInt32(blob);
  const std::int32_t rightClass = ReadInt32(blob);
  left_ = ReadChild(blob, leftClass, depth);
  right_ = ReadChild(blob, rightClass, depth);
  SetHeightAbove({left_.get(), right_.get()});
}

// --- CFunktion ---

void CFunktion::ParamAnzahl(std::vector<std::unique_ptr<CKnoten>> arguments) {
  // Entries must not be null, as evaluation, binding and writing call through them unchecked.
  arguments_ = std::move(arguments);
  SetHeightAbove(arguments_);
}

CValue CFunktion::Calculate() const {
  std::vector<CValue> values;
  try {
    // With the room reserved, push_back never reallocates, so this is the one place where the
    // vector itself can run out of memory.
    values.reserve(arguments_.size());
  } catch (const std::bad_alloc&) {
    throw CException(kErrorOutOfMemory, "CFunktion::Calculate()", "out of memory");
  }
  for (const auto& argument : arguments_)
    values.push_back(argument->Calculate());

  const std::int32_t code = GetCode();
  // Must come before the table lookup, which does not know these codes and would end in an empty
  // value.
  if (code == kFunctionMin || code == kFunctionMax)
    return MinMax(values);
  const UnaryFunction* function = FindUnaryFunction(code);
  if (!function)
    return CValue();
  // A stored tree may hold any argument count; only one argument can be evaluated.
  if (values.size() != 1)
    throw CException(kErrorArgumentCount, function->context, kWrongArgumentCount);
  const CValue& argument = values.front();
  // Must come before the call through compute, which is null for abs.
  if (code == kFunctionAbs)
    return Absolute(argument, function->context);
  if (!argument.IsNumeric())
    ThrowWrongType(function->context);
  // Arguments outside a function's domain are not refused; sqrt(-1), for example, gives a Float
  // holding NaN.
  return CValue(static_cast<double>(function->compute(argument.AsDouble())));
}

CValue CFunktion::MinMax(const std::vector<CValue>& values) const {
  const bool minimum = GetCode() == kFunctionMin;
  const char* context =
      minimum ? "CParameter::Calculate() - min" : "CParameter::Calculate() - max";
  if (values.empty())
    throw CException(kErrorArgumentCount, context, kWrongArgumentCount);
  // The types are checked in a pass of their own, so a wrong one is reported wherever it stands in
  // the list.
  for (const CValue& value : values) {
    if (!value.IsNumeric())
      ThrowWrongType(context);
  }
  // The result is a Float even for Integer arguments. For min(3, 1, 2) it starts at 3, drops to 1,
  // and 2 does not replace it.
  double result = values.front().AsDouble();
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double candidate = values[i].AsDouble();
    if (minimum ? result > candidate : result < candidate)
      result = candidate;
  }
  return CValue(result);
}

void CFunktion::SetVariables(CVarList* variables) {
  CKnoten::SetVariables(variables);
  for (auto& argument : arguments_)
    argument->SetVariables(variables);
}

void CFunktion::ResolveType() {
  const std::int32_t code = GetCode();
  if (code == kFunctionAbs) {
    if (arguments_.size() == 1) {
      arguments_.front()->ResolveType();
      SetType(arguments_.front()->GetType());
    }
    return;
  }
  if (code != kFunctionMin && code != kFunctionMax)
    return;
  bool integers = true;
  // The loop does not stop at the first Float, because every argument still needs its own type
  // resolved.
  for (auto& argument : arguments_) {
    argument->ResolveType();
    integers = integers && argument->GetType() == kTypeInteger;
  }
  SetType(integers ? kTypeInteger : kTypeFloat);
}

void CFunktion::WriteData(CBlob& blob) const {
  WriteInt32(blob, GetArgumentCount());
  for (const auto& argument : arguments_) {
    // Each class code stands directly before its argument's records, unlike in a binary operator.
    WriteChild(blob, argument.get());
    argument->Write(blob);
  }
}

void CFunktion::ReadData(CBlob& blob, int depth) {
  const std::int32_t count = ReadInt32(blob);
  if (count < 0)
    ThrowWrongVersion(ReadContext());
  std::vector<std::unique_ptr<CKnoten>> arguments;
  // Entry by entry: a stored count is never trusted for an allocation.
  for (std::int32_t i = 0; i < count; ++i)
    arguments.push_back(ReadChild(blob, ReadInt32(blob), depth));
  // Installed after all entries were read, so a failure midway leaves the previous arguments in
  // place.
  ParamAnzahl(std::move(arguments));
}

}  // namespace tolq::fgen2
