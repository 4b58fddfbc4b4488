// The records of a library description: component classes (CElemDesc), the I/O functions a
// class declares (CIODesc), a class's references to the I/O functions of itself and its bases
// (CFuncRef), data types and formats (CTypDesc) and their members or an I/O function's
// parameters (CTypMemberDesc).
//
// A record owns its texts, blocks and lists and every record in them. The setters of a class
// add the change marks that tell the next generation run what to write again (kClassSources,
// kClassComponentFile); the document adds the marks that reach other classes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DesignerInterfaces.h"
#include "MddStream.h"
#include "OcxTypeInfo.h"
#include "PtrList.h"

namespace tolq::designer {

// Format and type ids.
inline constexpr std::int32_t kFirstUserTypeId = 257;
inline constexpr std::int32_t kLastStandardFormatId = 255;  // below 256: standard and special formats

// CTypDesc::FormatFlags.
inline constexpr std::uint32_t kFormatVisible = 0x01;
inline constexpr std::uint32_t kFormatInput = 0x02;
inline constexpr std::uint32_t kFormatOutput = 0x04;
inline constexpr std::uint32_t kFormatMemberType = 0x08;
inline constexpr std::uint32_t kFormatValue = 0x10;
inline constexpr std::uint32_t kFormatReturnValue = 0x20;
inline constexpr std::uint32_t kFormatEnum = 0x1000;
inline constexpr std::uint32_t kFormatArray = 0x2000;
inline constexpr std::uint32_t kFormatTensor = 0x4000;
inline constexpr std::uint32_t kFormatUnion = 0x8000;
inline constexpr std::uint32_t kFormatInternal = 0x10000000;
inline constexpr std::uint32_t kNewUserTypeFormat = 0x3f;

// CTypDesc::StateFlags.
inline constexpr std::uint32_t kTypeStandard = 0x01;
inline constexpr std::uint32_t kTypeHeaderWritten = 0x20;
inline constexpr std::uint32_t kTypeMembersReadOnly = 0x100;

// CElemDesc::Flags.
inline constexpr std::uint32_t kClassStandardBase = 0x01;
inline constexpr std::uint32_t kClassSources = 0x04;
inline constexpr std::uint32_t kClassComponentFile = 0x08;
inline constexpr std::uint32_t kClassRegenerate = kClassSources | kClassComponentFile;
inline constexpr std::uint32_t kClassAbstract = 0x40;
inline constexpr std::uint32_t kClassPropertySheets = 0x200;
inline constexpr std::uint32_t kClassOnePerLevel = 0x10000000;
inline constexpr std::uint32_t kClassOnePerDiagram = 0x40000000;

// CFuncRef::Flags: kRefOverride and the kRefOn* bits (DesignerInterfaces.h).

// Results of CElemDesc::SetSymbol and SetInfoText.
enum class BlockChange { kNoMemory = 0, kChanged = 1, kUnchanged = 2 };

// Side kinds of BuildParamList.
enum class ParamSide {
  kInputOfInput = 0,     // input side of an input function
  kOutputOfOutput = 1,   // output side of an output function
  kInputOfCall = 2,      // input side of a client or server function
  kOutputOfCall = 3,     // output side of a client or server function
};

class CTypMemberDesc : public CPtr {
 public:
  CTypMemberDesc() = default;
  CTypMemberDesc(std::int32_t number, std::int32_t typeOrValue, std::string name, std::string comment)
      : number(number), typeOrValue(typeOrValue), name(std::move(name)), comment(std::move(comment)) {}

  bool Equals(const CTypMemberDesc& other) const {
    return number == other.number && typeOrValue == other.typeOrValue && name == other.name &&
           comment == other.comment;
  }
  int Read(MddReader& in) override;
  int Write(MddWriter& out) const override;

  std::int32_t number = 0;
  std::int32_t typeOrValue = 0;
  std::string name;
  std::string comment;
};

// Deep copies between member lists (the target is emptied first, deleting).
void CopyMemberList(const CPtrList& from, CPtrList& to);
bool SameMemberLists(const CPtrList& a, const CPtrList& b);
// Reads a count and that many members into the list (appended).
int ReadMemberList(MddReader& in, CPtrList& list);
void WriteMemberList(MddWriter& out, const CPtrList& list);

class CTypDesc : public CPtr {
 public:
  CTypDesc() = default;
  explicit CTypDesc(std::int32_t id) : id(id), storedId(id) {}
  ~CTypDesc() override { members.RemoveAll(ListItems::kDelete); }

  void CopyFrom(const CTypDesc& other);
  void SetMembers(const CPtrList& list) { CopyMemberList(list, members); }
  void CopyMembersTo(CPtrList& list) const { CopyMemberList(members, list); }
  // The default parameters of one side of an I/O function that has this type as its format.
  void BuildParamList(ParamSide side, CPtrList& list) const;

  bool IsEnum() const { return formatFlags & kFormatEnum; }
  bool IsArray() const { return formatFlags & kFormatArray; }
  bool IsUnion() const { return formatFlags & kFormatUnion; }
  bool IsStruct() const { return !(formatFlags & (kFormatEnum | kFormatArray | kFormatUnion)); }

  int Read(MddReader& in) override;
  int Write(MddWriter& out) const override;

  std::int32_t id = 0;
  std::string typeName;
  std::string comment;
  CPtrList members;  // CTypMemberDesc
  std::uint32_t stateFlags = 0;
  std::uint32_t formatFlags = 0;
  std::int32_t dimensions = 0;
  // The pin format the symbol view hands to the engine; not stored (the id is taken).
  std::int32_t storedId = 0;
};

class CIODesc : public IIODesc, public CPtr {
 public:
  CIODesc() = default;
  CIODesc(std::int32_t classId, std::int32_t functionId) : classId(classId), functionId(functionId) {}
  ~CIODesc() override {
    inputParams.RemoveAll(ListItems::kDelete);
    outputParams.RemoveAll(ListItems::kDelete);
  }

  const char* STDMETHODCALLTYPE GetFunctionName() const override { return functionName.c_str(); }
  std::int32_t STDMETHODCALLTYPE GetClassId() const override { return classId; }
  std::int32_t STDMETHODCALLTYPE GetKind() const override { return kind; }

  // Every field but the ActiveX member reference, which keeps its own values.
  void CopyFrom(const CIODesc& other);
  bool SameInputParams(const CIODesc& other) const { return SameMemberLists(inputParams, other.inputParams); }
  bool SameOutputParams(const CIODesc& other) const { return SameMemberLists(outputParams, other.outputParams); }

  int Read(MddReader& in) override;
  int Write(MddWriter& out) const override;

  OcxMemberRef ocxMember;
  std::int32_t classId = 0;
  std::int32_t functionId = 0;
  std::int32_t kind = 0;
  std::string functionName;
  std::string comment;
  std::int32_t inputFormat = 0;
  std::string legacyInputName;
  std::int32_t outputFormat = 0;
  std::string legacyOutputName;
  CPtrList inputParams;   // CTypMemberDesc
  CPtrList outputParams;  // CTypMemberDesc
};

struct PinPlacement {
  std::int32_t side = -1;  // -1: not placed
  double x = 0.0;
  double y = 0.0;
};

// An 8-byte entry of a reference's spare lists: kept as read, never made or changed.
using SpareEntry = std::uint64_t;

class CFuncRef : public IFuncRef, public CPtr {
 public:
  CFuncRef() = default;
  CFuncRef(std::int32_t classId, std::int32_t functionId) : classId(classId), functionId(functionId) {}

  std::int32_t STDMETHODCALLTYPE GetClassId() const override { return classId; }
  std::int32_t STDMETHODCALLTYPE GetFlags() const override { return flags; }
  std::int32_t STDMETHODCALLTYPE GetFunctionId() const override { return functionId; }

  // Ids, reserved value, flags, placements, names and connector indices; not the spare lists
  // and not the generation mark.
  void CopyFrom(const CFuncRef& other);
  void ResetConnectorIndices() { inputConnector = {-1, -1}, outputConnector = {-1, -1}; }

  int Read(MddReader& in) override;
  int Write(MddWriter& out) const override;

  std::int32_t classId = 0;
  std::int32_t functionId = 0;
  std::int32_t reserved = 0;
  std::int32_t flags = 0;
  PinPlacement inputPin;
  PinPlacement outputPin;
  std::string inputName;
  std::string outputName;
  std::vector<SpareEntry> firstSpare;
  std::vector<SpareEntry> secondSpare;
  // Positions in the symbol's connector tables while the symbol is edited; not stored.
  struct ConnectorPair {
    std::int32_t first = -1;
    std::int32_t second = -1;
  } inputConnector, outputConnector;
  std::int32_t generationMark = 0;  // set and tested by the code generator; not stored
};

class CElemDesc : public IElemDesc, public CPtr {
 public:
  CElemDesc() = default;
  // A class the document creates: marked for sources and component file.
  CElemDesc(std::int32_t baseId, std::int32_t id) : id(id), baseId(baseId), flags(kClassRegenerate) {}
  ~CElemDesc() override {
    ioDescs.RemoveAll(ListItems::kDelete);
    funcRefs.RemoveAll(ListItems::kDelete);
  }

  std::int32_t STDMETHODCALLTYPE GetFuncRefCount() const override { return funcRefs.Count(); }
  std::int32_t STDMETHODCALLTYPE GetId() const override { return id; }
  BOOL STDMETHODCALLTYPE HasOcxControl() const override { return ocxControl != nullptr; }
  IFuncRef* STDMETHODCALLTYPE GetFuncRef(std::int32_t index) const override { return FuncRefAt(index); }

  // For a freshly made class: flags and ids, the names, symbol and info through their setters,
  // deep copies of the I/O functions and references, and the ActiveX record. Not the raster.
  void CopyFrom(const CElemDesc& other);

  // Name setters: 0 when unchanged; otherwise the name is taken and the mark added
  // (component name: kClassComponentFile; the others: kClassRegenerate).
  int SetComponentName(const std::string& text);
  int SetClassName(const std::string& text);
  int SetCodeFileName(const std::string& text);
  int SetComponentFileName(const std::string& text);

  BlockChange SetSymbol(const std::uint8_t* bytes, std::size_t length);
  // A zero-terminated text or a packed block ("PK", 32-bit length L, L bytes); null clears.
  BlockChange SetInfoText(const void* block);
  // Bytes of an info block: L + 6 for a packed block, else the text with its zero.
  static std::size_t InfoBlockLength(const void* block);

  CIODesc* AddIODesc(std::int32_t functionId);
  bool RemoveIODesc(CIODesc* desc);
  CIODesc* FindIODesc(std::int32_t functionId) const;
  // One more than the highest own function id, counting from 0.
  std::int32_t NextFunctionId() const;

  CFuncRef* AddFuncRef(std::int32_t classId, std::int32_t functionId);
  bool RemoveFuncRef(std::int32_t classId, std::int32_t functionId);
  CFuncRef* FindFuncRef(std::int32_t functionId, std::int32_t classId) const;
  CFuncRef* FuncRefAt(std::int32_t index) const;
  std::int32_t OverrideCount() const;
  void ResetConnectorIndices();
  void SetGenerationMark(std::int32_t value);

  void AddFlags(std::uint32_t bits) { flags |= bits; }
  void ClearFlags(std::uint32_t bits) { flags &= ~bits; }

  int Read(MddReader& in) override;
  int Write(MddWriter& out) const override;

  std::unique_ptr<COcxTypeInfo> ocxControl;
  std::int32_t id = 0;
  std::int32_t baseId = 0;
  std::uint32_t flags = 0;
  std::string componentName;
  std::string className;
  std::string codeFileName;
  std::string componentFileName;
  std::vector<std::uint8_t> infoText;  // the whole block; empty: none
  std::vector<std::uint8_t> symbol;    // empty: none
  std::int16_t pinRaster = 1;          // above 0: raster on with that step; below 0: off
  CPtrList ioDescs;                    // CIODesc
  CPtrList funcRefs;                   // CFuncRef

 private:
  BlockChange SetBlock(std::vector<std::uint8_t>& block, const std::uint8_t* bytes, std::size_t length);
  int SetName(std::string& field, const std::string& text, std::uint32_t marks);
};

}  // namespace tolq::designer
