/*
 * Checks the names typed for types, members, enumerators, arrays, functions and parameters, turns
 * list rows into text and back, and finds the types a member may have. A validator tests its rules
 * in a fixed order and returns the message id of the first one broken, so the order decides what
 * the user is told. Nothing here keeps state between calls or changes the document. The entry
 * builders and splitters share the separator constants, and MemberTypeChoices filters the
 * document's types through ContainsType.
 */
#include "designer/program/DataTypeRules.h"

#include <algorithm>
#include <cstdlib>

#include "DesignerServices.h"
#include "designer/DesignerRes.h"

namespace tolq::designer {
namespace {

// A separator and its offset belong together: the offset is the separator's length, counted from
// its ";" or ",". Changing one alone would cut the comment short or leave slashes in it.
constexpr const char* kStructSeparator = "; //";
constexpr std::size_t kStructCommentOffset = 4;  // characters after the ";"
constexpr const char* kParamSeparator = ";  //";
constexpr std::size_t kParamCommentOffset = 5;  // characters after the ";"
constexpr const char* kEnumSeparator = ",  //";
constexpr std::size_t kEnumCommentOffset = 5;  // characters after the ","

// substr throws when the start lies beyond the end, so an entry that stops right after its ";"
// gives an empty comment instead.
std::string From(const std::string& text, std::size_t at) { return at < text.size() ? text.substr(at) : std::string(); }

// Type up to the first blank, name up to the first ";", comment from `commentOffset` after it.
StructEntry SplitTypedEntry(const std::string& entry, std::size_t commentOffset) {
  // "int a; //x" splits at the blank (3) into "int" and the rest "a; //x"; the ";" is at 1, so the
  // name is "a" and the comment starts at 1 + 4 = 5, "x". Without a blank the whole entry becomes
  // the type name, and name and comment stay empty.
  StructEntry split;
  const std::size_t blank = entry.find(' ');
  split.typeName = entry.substr(0, blank);
  const std::string rest = blank == std::string::npos ? std::string() : entry.substr(blank + 1);
  const std::size_t semicolon = rest.find(';');
  split.name = rest.substr(0, semicolon);
  if (semicolon != std::string::npos)
    split.comment = From(rest, semicolon + commentOffset);
  return split;
}

}  // namespace

UINT ValidateTypeName(const CDllDesc& doc, const std::string& name, const CTypDesc* edited) {
  if (name.empty())
    return IDS_DSG_NO_TYPE_NAME;
  if (!IsCppIdentifier(name.c_str()))
    return IDS_DSG_TYPE_NOT_IDENTIFIER;
  if (const CTypDesc* existing = doc.FindTypeByName(name); existing && existing != edited)
    return IDS_DSG_TYPE_EXISTS;
  // Types and classes share one set of names, so a class name is refused even when no type has it.
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>())
    if (cls->className == name)
      return IDS_DSG_TYPE_NAME_IS_CLASS;
  return 0;
}

UINT ValidateMember(const CPtrList& members, const std::string& ownName, bool isUnion, std::int32_t typeId,
                    const std::string& name, const CTypMemberDesc* selected) {
  if (name == ownName)
    return IDS_DSG_MEMBER_IS_TYPE_NAME;
  if (name.empty())
    return IDS_DSG_NO_MEMBER_NAME;
  if (!IsCppIdentifier(name.c_str()))
    return IDS_DSG_MEMBER_NOT_IDENTIFIER;
  for (const CTypMemberDesc* member : members.As<CTypMemberDesc>()) {
    // The member being changed is skipped for both tests below, so it may keep its name and, in a
    // union, its type.
    if (member == selected)
      continue;
    if (member->name == name)
      return IDS_DSG_MEMBER_TAKEN;
    // A union holds a type once: with a member of type 7 in the list, a second one of type 7 is
    // refused whatever its name.
    if (isUnion && member->typeOrValue == typeId)
      return IDS_DSG_UNION_TYPE_TWICE;
  }
  return 0;
}

UINT ValidateEnumerator(const CPtrList& enumerators, const std::string& ownName, const std::string& name,
                        const CTypMemberDesc* selected) {
  if (name == ownName)
    return IDS_DSG_MEMBER_IS_TYPE_NAME;
  if (name.empty())
    return IDS_DSG_NO_ENUMERATOR;
  if (!IsCppIdentifier(name.c_str()))
    return IDS_DSG_ENUMERATOR_NOT_IDENTIFIER;
  for (const CTypMemberDesc* member : enumerators.As<CTypMemberDesc>())
    if (member != selected && member->name == name)
      return IDS_DSG_ENUMERATOR_TAKEN;
  return 0;
}

UINT ValidateArrayNames(const ArrayFields& fields, const std::string& ownName) {
  // A tensor passes without a dimension count; an array needs at least one dimension.
  if (!fields.tensor && fields.dimensionCount < 1)
    return IDS_DSG_NO_DIMENSIONS;
  const std::string* names[] = {&fields.countName, &fields.dimensionsName, &fields.elementsName};
  // One loop per rule, so an empty third name is reported before a first name that is no
  // identifier.
  for (const std::string* name : names)
    if (name->empty())
      return IDS_DSG_NO_ARRAY_NAME;
  for (const std::string* name : names)
    if (*name == ownName)
      return IDS_DSG_MEMBER_IS_TYPE_NAME;
  for (const std::string* name : names)
    if (!IsCppIdentifier(name->c_str()))
      return IDS_DSG_ARRAY_NOT_IDENTIFIER;
  // Two equal names get the same message as a name that is no identifier.
  if (fields.countName == fields.dimensionsName || fields.countName == fields.elementsName ||
      fields.dimensionsName == fields.elementsName)
    return IDS_DSG_ARRAY_NOT_IDENTIFIER;
  return 0;
}

std::string StructEntryText(const std::string& typeName, const std::string& name, const std::string& comment) {
  return typeName + " " + name + kStructSeparator + comment;
}

StructEntry SplitStructEntry(const std::string& entry) { return SplitTypedEntry(entry, kStructCommentOffset); }

std::string ParamEntryText(const std::string& typeName, const std::string& name, const std::string& comment) {
  return typeName + " " + name + kParamSeparator + comment;
}

StructEntry SplitParamEntry(const std::string& entry) { return SplitTypedEntry(entry, kParamCommentOffset); }

UINT ValidateFunctionName(const CDllDesc& doc, const CElemDesc& cls, const std::string& name, const CFuncRef* edited) {
  if (name.empty())
    return IDS_DSG_NO_FUNCTION_NAME;
  if (!IsCppIdentifier(name.c_str()))
    return IDS_DSG_FUNCTION_NOT_IDENTIFIER;
  if (name == cls.className)
    return IDS_DSG_FUNCTION_IS_CLASS_NAME;
  std::vector<CElemDesc*> chain;
  doc.CollectClassChain(cls.id, chain);
  for (const CElemDesc* member : chain)
    for (const CIODesc* function : member->ioDescs.As<CIODesc>()) {
      // The edited function is recognised by class and number together, since a function of
      // another class in the chain can have the same number.
      const bool same = edited && function->classId == edited->classId && function->functionId == edited->functionId;
      if (function->functionName == name && !same)
        return IDS_DSG_FUNCTION_IN_CHAIN;
    }
  return 0;
}

UINT ValidateParamName(std::int32_t number, const std::string& name, const CPtrList& own, const CPtrList* other) {
  if (name.empty())
    return IDS_DSG_NO_PARAM_NAME;
  if (!IsCppIdentifier(name.c_str()))
    return IDS_DSG_PARAM_NOT_IDENTIFIER;
  // The other list is compared without regard to numbers; the number exempts a parameter only
  // within its own list.
  if (other)
    for (const CTypMemberDesc* member : other->As<CTypMemberDesc>())
      if (member->name == name)
        return IDS_DSG_PARAM_TAKEN;
  for (const CTypMemberDesc* member : own.As<CTypMemberDesc>())
    if (member->number != number && member->name == name)
      return IDS_DSG_PARAM_TAKEN;
  return 0;
}

std::string EnumEntryText(const std::string& name, std::int32_t value, const std::string& comment) {
  return name + "=" + std::to_string(value) + kEnumSeparator + comment;
}

EnumEntry SplitEnumEntry(const std::string& entry) {
  EnumEntry split;
  const std::size_t equals = entry.find('=');
  split.name = entry.substr(0, equals);
  const std::string rest = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
  const std::size_t comma = rest.find(',');
  // strtol stops at the first character that is no digit and gives 0 when there is none, so "Red=,
  // //x" has the value 0 and no error is raised.
  split.value = static_cast<std::int32_t>(std::strtol(rest.substr(0, comma).c_str(), nullptr, 10));
  if (comma != std::string::npos)
    split.comment = From(rest, comma + kEnumCommentOffset);
  return split;
}

bool ContainsType(const CDllDesc& doc, const CTypDesc& type, const CTypDesc* edited, bool internalUse) {
  // Through the members with a list of types still to look at; each type looked at once.
  std::vector<const CTypDesc*> pending{&type};
  std::vector<const CTypDesc*> seen;
  while (!pending.empty()) {
    const CTypDesc* next = pending.back();
    pending.pop_back();
    // Types can share members, and without this test a ring of types would keep the loop running
    // for ever.
    if (std::find(seen.begin(), seen.end(), next) != seen.end())
      continue;
    seen.push_back(next);
    // Standard formats end the walk: only their internal flag matters, and their members are not
    // followed.
    if (next->id <= kLastStandardFormatId) {
      if ((next->formatFlags & kFormatInternal) && !internalUse)
        return true;
      continue;
    }
    // This must come before the member loop: an enumerator keeps its value in typeOrValue, which
    // would otherwise be looked up as a type id.
    if (next->IsEnum())
      continue;
    // If A is edited and B has a member C that has a member A, the walk from B reaches A here and
    // B is refused. A null `edited` matches nothing.
    if (next == edited)
      return true;
    for (const CTypMemberDesc* member : next->members.As<CTypMemberDesc>())
      if (const CTypDesc* memberType = doc.FindType(member->typeOrValue))
        pending.push_back(memberType);
  }
  return false;
}

std::vector<const CTypDesc*> MemberTypeChoices(const CDllDesc& doc, const CTypDesc* edited, bool internalUse) {
  std::vector<const CTypDesc*> choices;
  // The separate test against `edited` is needed for an enumeration, which ContainsType passes
  // over before it compares.
  for (const CTypDesc* type : doc.types.As<CTypDesc>())
    if ((type->formatFlags & kFormatMemberType) && type != edited && !ContainsType(doc, *type, edited, internalUse))
      choices.push_back(type);
  return choices;
}

std::int32_t HighestMemberNumber(const CPtrList& members) {
  // The numbers need not be in order or free of gaps: 1, 4, 2 gives 4.
  std::int32_t highest = 0;
  for (const CTypMemberDesc* member : members.As<CTypMemberDesc>())
    highest = std::max(highest, member->number);
  return highest;
}

}  // namespace tolq::designer
