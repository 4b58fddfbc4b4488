// The formula tree: constants, variables, unary and binary operators and functions over
// CValue. The parser builds it, the formula component binds it to its variable list and
// resolves its types, the calculator evaluates it and keeps it in its state.
//
// Stored form of a node (CBlob records): its class's version text, the base part (version
// text, class, code, type, flag), then its class data; children follow as {class code,
// records}. Reading refuses an unknown class code and a tree deeper than kMaxTreeDepth with
// -3 "Falsche Dateiversion", so that no stored tree can exhaust the stack.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormulaValue.h"

namespace tolq::fgen2 {

class CVarList;

enum NodeClass : std::int32_t {
  kClassNone = 0,
  kClassBase = 1,
  kClassConstant = 2,
  kClassVariable = 3,
  kClassUnary = 4,
  kClassBinary = 5,
  kClassFunction = 6,
};

// Token codes of the formula language; nodes carry the code of what they stand for.
enum TokenCode : std::int32_t {
  kTokenEnd = 1,
  kTokenComma = 2,
  kTokenOpen = 3,
  kTokenClose = 4,
  kTokenLiteral = 5,
  kTokenIdentifier = 6,
  kTokenOr = 7,
  kTokenAnd = 8,
  kTokenNot = 9,
  kTokenXor = 10,
  kTokenFactorial = 11,
  kTokenNegate = 12,
  kTokenPlus = 13,
  kTokenMinus = 14,
  kTokenTimes = 15,
  kTokenDivide = 16,
  kTokenJoin = 17,
  kTokenPower = 18,
  kTokenRemainder = 19,
  kTokenEqual = 20,
  kTokenNotEqual = 21,
  kTokenLess = 22,
  kTokenLessEqual = 23,
  kTokenGreater = 24,
  kTokenGreaterEqual = 25,
  kFunctionSin = 1002,
  kFunctionAsin = 1003,
  kFunctionCos = 1004,
  kFunctionAcos = 1005,
  kFunctionTan = 1006,
  kFunctionAtan = 1007,
  kFunctionCot = 1008,
  kFunctionAcot = 1009,
  kFunctionExp = 1010,
  kFunctionLn = 1011,
  kFunctionLg = 1012,
  kFunctionSqrt = 1013,
  kFunctionAbs = 1014,
  kFunctionLb = 1015,
  kFunctionSinh = 1016,
  kFunctionCosh = 1017,
  kFunctionTanh = 1018,
  kFunctionPot10 = 1019,
  kFunctionPot2 = 1020,
  kFunctionMin = 3002,
  kFunctionMax = 3003,
};

// The deepest tree the parser builds and reading accepts.
inline constexpr int kMaxTreeDepth = 1000;

class CKnoten : public IIOData {
 public:
  CKnoten(const CKnoten&) = delete;
  CKnoten& operator=(const CKnoten&) = delete;

  void Write(CBlob& blob) const final;
  void Read(CBlob& blob) final { ReadAt(blob, 1); }
  virtual void SetType(std::int32_t type) { type_ = type; }
  virtual std::int32_t GetType() const { return type_; }
  virtual CValue Calculate() const = 0;
  virtual void SetVariables(CVarList* variables) { variables_ = variables; }
  virtual void ResolveType() {}

  std::int32_t GetClass() const { return class_; }
  std::int32_t GetCode() const { return code_; }
  // Nodes on the longest path from this node down, this one included.
  int Height() const { return height_; }

  // Reads the node as the `depth`-th level of a tree.
  void ReadAt(CBlob& blob, int depth);

 protected:
  CKnoten(std::int32_t nodeClass, std::int32_t code) : class_(nodeClass), code_(code) {}

  virtual const char* ReadContext() const = 0;
  virtual void WriteData(CBlob& blob) const = 0;
  virtual void ReadData(CBlob& blob, int depth) = 0;
  // Writes {class code, records} of a child, {0} for none.
  static void WriteChild(CBlob& blob, const CKnoten* child);
  // Reads a child of the given class as the next level below `depth`; a class that makes
  // no node or a level beyond kMaxTreeDepth is refused with this node's context.
  std::unique_ptr<CKnoten> ReadChild(CBlob& blob, std::int32_t childClass, int depth) const;
  void SetHeightAbove(std::initializer_list<const CKnoten*> children);
  void SetHeightAbove(const std::vector<std::unique_ptr<CKnoten>>& children);

  CVarList* variables_ = nullptr;

 private:
  std::int32_t class_;
  std::int32_t code_;
  std::int32_t type_ = kTypeUnknown;
  bool flag_ = true;
  int height_ = 1;
};

// A new empty node of the class, or null for any other class code.
std::unique_ptr<CKnoten> CreateNode(std::int32_t nodeClass);
// A tree stored by its owner as {root class} and one record of the root's records: the
// root made from the class and read from the record's bytes. Throws like Read; a class
// that makes no node is a wrong version.
std::unique_ptr<CKnoten> ReadStoredTree(std::int32_t rootClass, const void* data, int length);
// A deep copy through the stored form (unbound). Throws like Write and Read.
std::unique_ptr<CKnoten> CopyTree(const CKnoten& root);

class CKonstante : public CKnoten {
 public:
  CKonstante() : CKnoten(kClassConstant, kTokenLiteral) {}
  explicit CKonstante(const CValue& value);
  CValue Calculate() const override { return value_; }
  const CValue& GetValue() const { return value_; }

 private:
  const char* ReadContext() const override { return "CKonstante::Read"; }
  void WriteData(CBlob& blob) const override { value_.Write(blob); }
  void ReadData(CBlob& blob, int depth) override;

  CValue value_;
};

class CVariable : public CKnoten {
 public:
  CVariable() : CKnoten(kClassVariable, kTokenIdentifier) {}
  explicit CVariable(std::string name);
  // Through the bound list when the index lies in it, else the node's own type.
  std::int32_t GetType() const override;
  void SetType(std::int32_t type) override;
  CValue Calculate() const override;

  const std::string& GetName() const { return name_; }
  int GetIndex() const { return index_; }
  void SetIndex(int index) { index_ = index; }

 private:
  const char* ReadContext() const override { return "CVariable::Read"; }
  void WriteData(CBlob& blob) const override;
  void ReadData(CBlob& blob, int depth) override;

  std::string name_;
  std::int32_t index_ = 0;
};

class CUnOperator : public CKnoten {
 public:
  CUnOperator() : CKnoten(kClassUnary, 0) {}
  CUnOperator(std::int32_t code, std::unique_ptr<CKnoten> operand);
  CValue Calculate() const override;
  void SetVariables(CVarList* variables) override;
  void ResolveType() override;
  const CKnoten* GetOperand() const { return operand_.get(); }

 private:
  const char* ReadContext() const override { return "CUnOperator::Read"; }
  void WriteData(CBlob& blob) const override;
  void ReadData(CBlob& blob, int depth) override;

  std::unique_ptr<CKnoten> operand_;
};

class CBiOperator : public CKnoten {
 public:
  CBiOperator() : CKnoten(kClassBinary, 0) {}
  CBiOperator(std::int32_t code, std::unique_ptr<CKnoten> left, std::unique_ptr<CKnoten> right);
  CValue Calculate() const override;
  void SetVariables(CVarList* variables) override;
  void ResolveType() override;
  const CKnoten* GetLeft() const { return left_.get(); }
  const CKnoten* GetRight() const { return right_.get(); }

 private:
  const char* ReadContext() const override { return "CBiOperator::Funktion"; }
  void WriteData(CBlob& blob) const override;
  void ReadData(CBlob& blob, int depth) override;

  std::unique_ptr<CKnoten> left_;
  std::unique_ptr<CKnoten> right_;
};

class CFunktion : public CKnoten {
 public:
  CFunktion() : CKnoten(kClassFunction, 0) {}
  explicit CFunktion(std::int32_t code) : CKnoten(kClassFunction, code) {}
  CValue Calculate() const override;
  void SetVariables(CVarList* variables) override;
  void ResolveType() override;
  // Replaces the arguments.
  void ParamAnzahl(std::vector<std::unique_ptr<CKnoten>> arguments);
  int GetArgumentCount() const { return static_cast<int>(arguments_.size()); }
  const CKnoten* GetArgument(int i) const { return arguments_[i].get(); }

 private:
  const char* ReadContext() const override { return "CFunktion::Read"; }
  void WriteData(CBlob& blob) const override;
  void ReadData(CBlob& blob, int depth) override;
  CValue MinMax(const std::vector<CValue>& values) const;

  std::vector<std::unique_ptr<CKnoten>> arguments_;
};

}  // namespace tolq::fgen2
