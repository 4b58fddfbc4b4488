/*
 * Moves the records of a library description between memory and the byte stream, and holds the
 * copying, searching and editing of types, classes and their functions. A class reads its own
 * fields, then lets each I/O function and reference read itself; types and I/O functions share the
 * member list helpers. Errors collect in the reader: results of nested reads are dropped, loops
 * stop on in.Ok(), and the outer Read returns in.Status(). Reading branches on the file's version
 * while writing knows one layout, so each Write must match its Read at the current version field
 * by field. Edits to a class also raise marks in its flags.
 */
#include "ElementRecords.h"

#include <algorithm>
#include <cstring>

#include "FileVersion.h"

namespace tolq::designer {
namespace {

// Least bytes of each record in a file (strings of n <= 0, empty lists): what a count of
// records must leave room for.
constexpr std::size_t kMinMemberBytes = 4 * 4;
constexpr std::size_t kMinIoDescBytes = 10 * 4;
// Four int32 and two pins of an int32 and two doubles each: 16 + 2 * 20 = 56 bytes. The names and
// spare lists do not count, because older versions lack them and a larger minimum could refuse
// valid files.
constexpr std::size_t kMinFuncRefBytes = 4 * 4 + 2 * (4 + 2 * 8);
constexpr std::size_t kPackedHeaderBytes = 6;

// Entries travel as raw memory, so the size and member order of SpareEntry are part of the file
// format and cannot change without breaking existing files.
std::vector<SpareEntry> ReadSpareList(MddReader& in) {
  std::vector<SpareEntry> entries(in.Count(in.I32(), sizeof(SpareEntry)));
  for (SpareEntry& entry : entries)
    in.Raw(&entry, sizeof entry);
  return entries;
}

void WriteSpareList(MddWriter& out, const std::vector<SpareEntry>& entries) {
  out.I32(static_cast<std::int32_t>(entries.size()));
  if (!entries.empty())
    out.Raw(entries.data(), entries.size() * sizeof(SpareEntry));
}

void ReadPin(MddReader& in, PinPlacement& pin) {
  pin.side = in.I32();
  pin.x = in.F64();
  pin.y = in.F64();
}

void WritePin(MddWriter& out, const PinPlacement& pin) {
  out.I32(pin.side);
  out.F64(pin.x);
  out.F64(pin.y);
}

// Needs one readable byte, and a second only after a 'P': an empty text, a lone zero, is settled
// by the first comparison.
bool IsPackedBlock(const std::uint8_t* bytes) { return bytes[0] == 'P' && bytes[1] == 'K'; }

// An info block read from a file must say its own length: a packed block exactly its bytes,
// a text a zero within them. Anything else would make later readers run past the block.
bool IsSoundInfoBlock(const std::vector<std::uint8_t>& block) {
  if (block.empty())
    return true;
  // A single byte cannot hold the two-letter mark, so it is judged as a text.
  if (block.size() >= 2 && IsPackedBlock(block.data())) {
    if (block.size() < kPackedHeaderBytes)
      return false;
    // The stored length leaves out the six header bytes: a block of 16 bytes must carry 10 here.
    // It starts at offset 2, where a direct int32 access could be misaligned, hence memcpy.
    std::uint32_t length;
    std::memcpy(&length, block.data() + 2, sizeof length);
    return length == block.size() - kPackedHeaderBytes;
  }
  return std::memchr(block.data(), 0, block.size()) != nullptr;
}

}  // namespace

// --- members ---------------------------------------------------------------------------------

int CTypMemberDesc::Read(MddReader& in) {
  number = in.I32();
  typeOrValue = in.I32();
  name = in.String();
  comment = in.String();
  return in.Status();
}

int CTypMemberDesc::Write(MddWriter& out) const {
  out.I32(number);
  out.I32(typeOrValue);
  out.String(name);
  out.String(comment);
  return kMddOk;
}

void CopyMemberList(const CPtrList& from, CPtrList& to) {
  // Without this, copying a list onto itself would delete the very members it is about to copy.
  if (&from == &to)
    return;
  to.RemoveAll(ListItems::kDelete);
  for (const CTypMemberDesc* member : from.As<CTypMemberDesc>())
    to.Append(new CTypMemberDesc(*member));
}

bool SameMemberLists(const CPtrList& a, const CPtrList& b) {
  if (a.Count() != b.Count())
    return false;
  // The equal counts checked above let this iterator advance without an end test. Members are
  // compared pairwise, so the same members in another order make different lists.
  auto other = b.As<CTypMemberDesc>().begin();
  for (const CTypMemberDesc* member : a.As<CTypMemberDesc>()) {
    if (!member->Equals(**other))
      return false;
    ++other;
  }
  return true;
}

int ReadMemberList(MddReader& in, CPtrList& list) {
  const std::int32_t count = in.Count(in.I32(), kMinMemberBytes);
  for (std::int32_t i = 0; i < count && in.Ok(); ++i) {
    auto* member = new CTypMemberDesc;
    // Appended before it is read, so a member cut short by an error still belongs to the list
    // instead of being lost.
    list.Append(member);
    member->Read(in);
  }
  return in.Status();
}

void WriteMemberList(MddWriter& out, const CPtrList& list) {
  out.I32(list.Count());
  for (const CTypMemberDesc* member : list.As<CTypMemberDesc>())
    member->Write(out);
}

// --- types -----------------------------------------------------------------------------------

void CTypDesc::CopyFrom(const CTypDesc& other) {
  id = other.id;
  storedId = other.storedId;
  dimensions = other.dimensions;
  stateFlags = other.stateFlags;
  formatFlags = other.formatFlags;
  typeName = other.typeName;
  comment = other.comment;
  CopyMemberList(other.members, members);
}

// Fills the list with the parameters that a pin of this type gives a function. Old entries are
// deleted first and the new ones are fresh copies, so the list must not be the type's own member
// list. An empty result is possible, for a standard format without the needed flag or a structure
// without members.
void CTypDesc::BuildParamList(ParamSide side, CPtrList& list) const {
  list.RemoveAll(ListItems::kDelete);
  const bool input = side == ParamSide::kInputOfInput || side == ParamSide::kInputOfCall;
  auto addDefault = [&] { list.Append(new CTypMemberDesc(1, id, input ? "iparam" : "oparam", "???")); };

  // A standard format yields at most one parameter: the output of a call asks for the return value
  // flag, the three other sides for the value flag.
  if (id <= kLastStandardFormatId) {
    const std::uint32_t needed = side == ParamSide::kOutputOfCall ? kFormatReturnValue : kFormatValue;
    if (formatFlags & needed)
      addDefault();
    return;
  }
  if (!IsStruct()) {
    addDefault();
    return;
  }
  // The prefix keeps input and output parameters of one call apart: member x becomes ipx on the
  // input side and opx on the output side. On the other sides it stays x.
  const char* prefix = side == ParamSide::kInputOfCall ? "ip" : side == ParamSide::kOutputOfCall ? "op" : "";
  for (const CTypMemberDesc* member : members.As<CTypMemberDesc>()) {
    auto* copy = new CTypMemberDesc(*member);
    copy->name = prefix + copy->name;
    list.Append(copy);
  }
}

int CTypDesc::Read(MddReader& in) {
  // Both ids start out equal. Write stores id alone, so a later change of id leaves the number
  // from the file in storedId.
  id = storedId = in.I32();
  typeName = in.String();
  comment = in.String();
  formatFlags = static_cast<std::uint32_t>(in.I32());
  stateFlags = static_cast<std::uint32_t>(in.I32());
  dimensions = in.I32();
  return ReadMemberList(in, members);
}

int CTypDesc::Write(MddWriter& out) const {
  out.I32(id);
  out.String(typeName);
  out.String(comment);
  out.I32(static_cast<std::int32_t>(formatFlags));
  out.I32(static_cast<std::int32_t>(stateFlags));
  out.I32(dimensions);
  WriteMemberList(out, members);
  return kMddOk;
}

// --- I/O functions ---------------------------------------------------------------------------

void CIODesc::CopyFrom(const CIODesc& other) {
  // ocxMember is not copied here; CElemDesc::CopyFrom adds it itself, and any other caller that
  // needs it must do the same.
  classId = other.classId;
  functionId = other.functionId;
  kind = other.kind;
  functionName = other.functionName;
  comment = other.comment;
  inputFormat = other.inputFormat;
  legacyInputName = other.legacyInputName;
  outputFormat = other.outputFormat;
  legacyOutputName = other.legacyOutputName;
  CopyMemberList(other.inputParams, inputParams);
  CopyMemberList(other.outputParams, outputParams);
}

int CIODesc::Read(MddReader& in) {
  classId = in.I32();
  functionId = in.I32();
  kind = in.I32();
  functionName = in.String();
  comment = in.String();
  inputFormat = in.I32();
  // In old files each pin name stands directly behind its format, so the two version checks cannot
  // be merged into one. Write never stores these names.
  if (in.Version() <= kVersionLegacyPinNames)
    legacyInputName = in.String();
  outputFormat = in.I32();
  if (in.Version() <= kVersionLegacyPinNames)
    legacyOutputName = in.String();
  ReadMemberList(in, inputParams);
  ReadMemberList(in, outputParams);
  if (in.Version() >= kVersionOcxRecord)
    ReadOcxMemberRef(in, ocxMember);
  return in.Status();
}

int CIODesc::Write(MddWriter& out) const {
  out.I32(classId);
  out.I32(functionId);
  out.I32(kind);
  out.String(functionName);
  out.String(comment);
  out.I32(inputFormat);
  out.I32(outputFormat);
  WriteMemberList(out, inputParams);
  WriteMemberList(out, outputParams);
  WriteOcxMemberRef(out, ocxMember);
  return kMddOk;
}

// --- references ------------------------------------------------------------------------------

void CFuncRef::CopyFrom(const CFuncRef& other) {
  // The two spare lists are not copied here; CElemDesc::CopyFrom carries them over separately.
  classId = other.classId;
  functionId = other.functionId;
  reserved = other.reserved;
  flags = other.flags;
  inputPin = other.inputPin;
  outputPin = other.outputPin;
  inputName = other.inputName;
  outputName = other.outputName;
  inputConnector = other.inputConnector;
  outputConnector = other.outputConnector;
}

int CFuncRef::Read(MddReader& in) {
  classId = in.I32();
  functionId = in.I32();
  reserved = in.I32();
  flags = in.I32();
  ReadPin(in, inputPin);
  // Newer files keep each pin's name behind its placement. This is the exact opposite of the
  // condition in CIODesc::Read, so a file holds pin names in one of the two records, never in
  // both.
  if (in.Version() > kVersionLegacyPinNames)
    inputName = in.String();
  ReadPin(in, outputPin);
  if (in.Version() > kVersionLegacyPinNames)
    outputName = in.String();
  if (in.Version() >= kVersionSpareLists) {
    firstSpare = ReadSpareList(in);
    secondSpare = ReadSpareList(in);
  }
  return in.Status();
}

int CFuncRef::Write(MddWriter& out) const {
  out.I32(classId);
  out.I32(functionId);
  out.I32(reserved);
  out.I32(flags);
  WritePin(out, inputPin);
  out.String(inputName);
  WritePin(out, outputPin);
  out.String(outputName);
  WriteSpareList(out, firstSpare);
  WriteSpareList(out, secondSpare);
  return kMddOk;
}

// --- classes ---------------------------------------------------------------------------------

void CElemDesc::CopyFrom(const CElemDesc& other) {
  // The flags come first because the setters below add marks for each text or block that differs.
  // The copy can therefore end up with more marks than its source, and assigning the flags last
  // would wipe them.
  flags = other.flags;
  id = other.id;
  baseId = other.baseId;
  SetComponentName(other.componentName);
  SetClassName(other.className);
  SetCodeFileName(other.codeFileName);
  SetComponentFileName(other.componentFileName);
  SetBlock(symbol, other.symbol.data(), other.symbol.size());
  SetBlock(infoText, other.infoText.data(), other.infoText.size());
  // Copies are appended to what the lists already hold; nothing is removed first.
  for (const CIODesc* desc : other.ioDescs.As<CIODesc>()) {
    auto* copy = new CIODesc;
    copy->CopyFrom(*desc);
    copy->ocxMember = desc->ocxMember;
    ioDescs.Append(copy);
  }
  for (const CFuncRef* ref : other.funcRefs.As<CFuncRef>()) {
    auto* copy = new CFuncRef;
    copy->CopyFrom(*ref);
    copy->firstSpare = ref->firstSpare;
    copy->secondSpare = ref->secondSpare;
    funcRefs.Append(copy);
  }
  if (other.ocxControl) {
    ocxControl = std::make_unique<COcxTypeInfo>();
    ocxControl->CopyFrom(*other.ocxControl);
  }
}

// Shared by the four name setters. Marks are raised only on a real change, so setting the same
// text again causes no new generation; the result is 0 either way.
int CElemDesc::SetName(std::string& field, const std::string& text, std::uint32_t marks) {
  if (field == text)
    return 0;
  field = text;
  flags |= marks;
  return 0;
}

// A new component name marks only the component file, while the three other names mark the class
// with kClassRegenerate.
int CElemDesc::SetComponentName(const std::string& text) { return SetName(componentName, text, kClassComponentFile); }
int CElemDesc::SetClassName(const std::string& text) { return SetName(className, text, kClassRegenerate); }
int CElemDesc::SetCodeFileName(const std::string& text) { return SetName(codeFileName, text, kClassRegenerate); }
int CElemDesc::SetComponentFileName(const std::string& text) {
  return SetName(componentFileName, text, kClassRegenerate);
}

// Replaces a block and marks the component file, but only if length or content differ. The bytes
// must not point into the block itself, since assign would overwrite its own source.
BlockChange CElemDesc::SetBlock(std::vector<std::uint8_t>& block, const std::uint8_t* bytes, std::size_t length) {
  // Length 0 means "remove the block" and returns before bytes is touched, so a null pointer is
  // fine here. SetInfoText relies on this when it is given null.
  if (length == 0) {
    if (block.empty())
      return BlockChange::kUnchanged;
    block.clear();
    flags |= kClassComponentFile;
    return BlockChange::kChanged;
  }
  if (block.size() == length && std::memcmp(block.data(), bytes, length) == 0)
    return BlockChange::kUnchanged;
  block.assign(bytes, bytes + length);
  flags |= kClassComponentFile;
  return BlockChange::kChanged;
}

BlockChange CElemDesc::SetSymbol(const std::uint8_t* bytes, std::size_t length) {
  return SetBlock(symbol, bytes, length);
}

// Finds the length from the content alone: a packed block storing 10 takes 10 + 6 = 16 bytes, the
// text "abc" takes 4 with its zero, and null takes 0. The caller must pass a complete block,
// because nothing limits the scan; Read checks blocks from a file with IsSoundInfoBlock for this
// reason.
std::size_t CElemDesc::InfoBlockLength(const void* block) {
  if (!block)
    return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  if (IsPackedBlock(bytes)) {
    std::uint32_t length;
    std::memcpy(&length, bytes + 2, sizeof length);
    return length + kPackedHeaderBytes;
  }
  return std::strlen(static_cast<const char*>(block)) + 1;
}

BlockChange CElemDesc::SetInfoText(const void* block) {
  return SetBlock(infoText, static_cast<const std::uint8_t*>(block), InfoBlockLength(block));
}

// The new function carries this class's id as it is now; the class keeps ownership of the returned
// object.
CIODesc* CElemDesc::AddIODesc(std::int32_t functionId) {
  auto* desc = new CIODesc(id, functionId);
  ioDescs.Append(desc);
  flags |= kClassRegenerate;
  return desc;
}

bool CElemDesc::RemoveIODesc(CIODesc* desc) {
  // Only an entry found in this list is deleted, so a function of another class is left alone.
  // After success the caller's pointer is dead.
  if (!ioDescs.Remove(desc))
    return false;
  delete desc;
  flags |= kClassRegenerate;
  return true;
}

CIODesc* CElemDesc::FindIODesc(std::int32_t functionId) const {
  for (CIODesc* desc : ioDescs.As<CIODesc>()) {
    if (desc->functionId == functionId)
      return desc;
  }
  return nullptr;
}

// Ids 1 and 4 give 5: gaps are not filled, and an empty list gives 1. Removing the function with
// the highest id frees that id for the next one.
std::int32_t CElemDesc::NextFunctionId() const {
  std::int32_t highest = 0;
  for (const CIODesc* desc : ioDescs.As<CIODesc>())
    highest = std::max(highest, desc->functionId);
  return highest + 1;
}

// Adds a reference without looking for an existing one with the same ids; a caller that wants them
// unique must ask FindFuncRef first.
CFuncRef* CElemDesc::AddFuncRef(std::int32_t classId, std::int32_t functionId) {
  auto* ref = new CFuncRef(classId, functionId);
  if (classId <= 0) {
    funcRefs.Append(ref);
  } else {
    // Keeps references grouped by rising class id: with classes 1, 3, 3, 5 a new 3 goes behind the
    // second 3, after its equals. If the first entry is already greater, last stays null.
    const CFuncRef* last = nullptr;
    for (const CFuncRef* at : funcRefs.As<CFuncRef>()) {
      if (at->classId > classId)
        break;
      last = at;
    }
    funcRefs.InsertAfter(last, ref);
  }
  flags |= kClassRegenerate;
  return ref;
}

bool CElemDesc::RemoveFuncRef(std::int32_t classId, std::int32_t functionId) {
  // FindFuncRef takes the function id first, the reverse of this method's order. Both are int32,
  // so the compiler will not notice a swap.
  CFuncRef* ref = FindFuncRef(functionId, classId);
  if (!ref)
    return false;
  funcRefs.Remove(ref);
  delete ref;
  flags |= kClassRegenerate;
  return true;
}

CFuncRef* CElemDesc::FindFuncRef(std::int32_t functionId, std::int32_t classId) const {
  for (CFuncRef* ref : funcRefs.As<CFuncRef>()) {
    if (ref->functionId == functionId && ref->classId == classId)
      return ref;
  }
  return nullptr;
}

CFuncRef* CElemDesc::FuncRefAt(std::int32_t index) const {
  if (index < 0)
    return nullptr;
  // The list has no direct access, so the index counts down while walking: 2 passes two entries
  // and returns the third. An index past the end gives null.
  for (CFuncRef* ref : funcRefs.As<CFuncRef>()) {
    if (index-- == 0)
      return ref;
  }
  return nullptr;
}

std::int32_t CElemDesc::OverrideCount() const {
  std::int32_t count = 0;
  // Adds 1 for a reference to another class with any flag set. In class 7, references (7, flags
  // 1), (2, flags 0) and (2, flags 3) count as 1.
  for (const CFuncRef* ref : funcRefs.As<CFuncRef>())
    count += ref->classId != id && ref->flags != 0;
  return count;
}

void CElemDesc::ResetConnectorIndices() {
  for (CFuncRef* ref : funcRefs.As<CFuncRef>())
    ref->ResetConnectorIndices();
}

void CElemDesc::SetGenerationMark(std::int32_t value) {
  for (CFuncRef* ref : funcRefs.As<CFuncRef>())
    ref->generationMark = value;
  if (ocxControl)
    ocxControl->generationMark = value;
}

// Expects a newly made object, as list entries are appended. Fields are assigned directly instead
// of through the setters, which would raise marks that the file does not hold.
int CElemDesc::Read(MddReader& in) {
  id = in.I32();
  baseId = in.I32();
  flags = static_cast<std::uint32_t>(in.I32());
  componentName = in.String();
  className = in.String();
  codeFileName = in.String();
  componentFileName = in.String();
  infoText = in.Block();
  // Checked only while the reader is still good, so a block left incomplete by an earlier error is
  // not judged as well.
  if (in.Ok() && !IsSoundInfoBlock(infoText))
    in.Fail(kMddShortRead);
  symbol = in.Block();

  const std::int32_t descCount = in.Count(in.I32(), kMinIoDescBytes);
  for (std::int32_t i = 0; i < descCount && in.Ok(); ++i) {
    auto* desc = new CIODesc;
    ioDescs.Append(desc);
    desc->Read(in);
  }
  const std::int32_t refCount = in.Count(in.I32(), kMinFuncRefBytes);
  for (std::int32_t i = 0; i < refCount && in.Ok(); ++i) {
    auto* ref = new CFuncRef;
    funcRefs.Append(ref);
    ref->Read(in);
  }
  // The order of the conditions matters: in older files the presence number does not exist, and
  // reading it would shift everything behind it. The last test keeps a failed read from creating a
  // control.
  if (in.Version() >= kVersionOcxRecord && in.I32() != 0 && in.Ok()) {
    ocxControl = std::make_unique<COcxTypeInfo>();
    ocxControl->Read(in);
  }
  if (in.Version() >= kVersionPinRaster)
    pinRaster = in.I16();
  return in.Status();
}

int CElemDesc::Write(MddWriter& out) const {
  out.I32(id);
  out.I32(baseId);
  out.I32(static_cast<std::int32_t>(flags));
  out.String(componentName);
  out.String(className);
  out.String(codeFileName);
  out.String(componentFileName);
  out.Block(infoText);
  out.Block(symbol);
  out.I32(ioDescs.Count());
  for (const CIODesc* desc : ioDescs.As<CIODesc>())
    desc->Write(out);
  out.I32(funcRefs.Count());
  for (const CFuncRef* ref : funcRefs.As<CFuncRef>())
    ref->Write(out);
  // The presence number is written even without a control, because Read expects it in every file
  // of this version.
  out.I32(ocxControl ? 1 : 0);
  if (ocxControl)
    ocxControl->Write(out);
  out.I16(pinRaster);
  return kMddOk;
}

}  // namespace tolq::designer
