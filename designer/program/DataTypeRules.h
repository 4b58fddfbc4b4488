// The rules of the data-type and function dialogs without windows: the names a type, a member,
// an enumerator, an array's three members, a function and a parameter may have, the list
// entries of the member and parameter lists and their split, and the types a member may have
// (no type contains itself).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DllDesc.h"

namespace tolq::designer {

// The first rule the type name breaks, as its message id; 0 when valid. `edited` (null for a
// new type) may keep its own name.
UINT ValidateTypeName(const CDllDesc& doc, const std::string& name, const CTypDesc* edited);

// A structure or union member: `members` is the editor's list, `selected` the member being
// changed (null for a new one), `ownName` the type's name.
UINT ValidateMember(const CPtrList& members, const std::string& ownName, bool isUnion, std::int32_t typeId,
                    const std::string& name, const CTypMemberDesc* selected);
UINT ValidateEnumerator(const CPtrList& enumerators, const std::string& ownName, const std::string& name,
                        const CTypMemberDesc* selected);

// The array editor's fields.
struct ArrayFields {
  std::int32_t dimensionCount = 0;
  bool tensor = false;
  std::string countName = "dimcount";
  std::string dimensionsName = "dim";
  std::string elementsName = "pArray";
};
UINT ValidateArrayNames(const ArrayFields& fields, const std::string& ownName);

// "T name; //comment" and its split (type up to the first blank, name up to the first ";",
// comment from the fourth character after it).
struct StructEntry {
  std::string typeName, name, comment;
};
std::string StructEntryText(const std::string& typeName, const std::string& name, const std::string& comment);
StructEntry SplitStructEntry(const std::string& entry);

// A function's parameter entry "T name;  //comment": split as a structure's member, with the
// comment from the fifth character after the ";".
std::string ParamEntryText(const std::string& typeName, const std::string& name, const std::string& comment);
StructEntry SplitParamEntry(const std::string& entry);

// The first rule a function's name breaks (560, 555, 594, 554); 0 when valid. The name must be
// unique in the class's whole derivation chain; `edited` (null for a new function) names the
// function that may keep it, by its class and number.
UINT ValidateFunctionName(const CDllDesc& doc, const CElemDesc& cls, const std::string& name, const CFuncRef* edited);
// A parameter's name: not empty, an identifier, in no member of the other list (null: none),
// in no member of its own list with another number.
UINT ValidateParamName(std::int32_t number, const std::string& name, const CPtrList& own, const CPtrList* other);

// "name=value,  //comment" and its split (name up to the first "=", value up to the first ",",
// comment from the fifth character after it).
struct EnumEntry {
  std::string name;
  std::int32_t value = 0;
  std::string comment;
};
std::string EnumEntryText(const std::string& name, std::int32_t value, const std::string& comment);
EnumEntry SplitEnumEntry(const std::string& entry);

// Whether a member of `type` would make `edited` contain itself (a user type that is `edited`
// or reaches it through its members), or is an internal format outside the internal mode.
bool ContainsType(const CDllDesc& doc, const CTypDesc& type, const CTypDesc* edited, bool internalUse);
// The types a member or array element of `edited` may have, in document order.
std::vector<const CTypDesc*> MemberTypeChoices(const CDllDesc& doc, const CTypDesc* edited, bool internalUse);

// The highest member number of a list, 0 for an empty one: a new member or enumerator is
// numbered one more, and an enumerator typed without a value gets this number as its value
// (so values typed without one count 0, 1, 2, ...).
std::int32_t HighestMemberNumber(const CPtrList& members);

}  // namespace tolq::designer
