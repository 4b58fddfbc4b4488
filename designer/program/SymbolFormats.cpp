// The document's data types as pin formats of a symbol diagram.
#include "designer/program/SymbolFormats.h"

#include <algorithm>
#include <cstring>

namespace tolq::designer {

namespace {

void ClearRegisteredMarks(CDllDesc& doc) {
  for (CTypDesc* type : doc.types.As<CTypDesc>())
    type->stateFlags &= ~kTypeRegistered;
}

}  // namespace

bool BuildFormatDescriptor(const CDllDesc& doc, const CTypDesc& type, FormatDescB* descriptor,
                           std::vector<int>* members) {
  *descriptor = FormatDescB{};
  const std::string& name = type.comment.empty() ? type.typeName : type.comment;
  const std::size_t length = std::min(name.size(), sizeof descriptor->name - 1);
  std::memcpy(descriptor->name, name.data(), length);
  descriptor->flags = static_cast<int>((type.formatFlags & ~kDescriptorClearedFlags) | kDescriptorSetFlags);
  descriptor->dims = type.dimensions;
  members->clear();
  for (const CTypMemberDesc* member : type.members.As<CTypMemberDesc>()) {
    if (type.IsEnum()) {
      members->push_back(member->typeOrValue);
      continue;
    }
    const CTypDesc* memberType = doc.FindType(member->typeOrValue);
    if (!memberType)
      return false;
    members->push_back(memberType->storedId);
  }
  descriptor->memberCount = static_cast<int>(members->size());
  descriptor->members = members->empty() ? nullptr : members->data();
  return true;
}

namespace {

// `path` holds the types whose members are being registered: a type among its own members
// (a damaged document) fails instead of recursing without end.
bool RegisterType(EngineInstance& instance, CDllDesc& doc, CTypDesc& type, std::vector<const CTypDesc*>& path) {
  if (type.id <= kLastStandardFormatId || (type.stateFlags & kTypeRegistered))
    return true;
  if (std::find(path.begin(), path.end(), &type) != path.end())
    return false;
  if (!type.IsEnum()) {
    path.push_back(&type);
    for (const CTypMemberDesc* member : type.members.As<CTypMemberDesc>()) {
      CTypDesc* memberType = doc.FindType(member->typeOrValue);
      if (!memberType || !RegisterType(instance, doc, *memberType, path))
        return false;
    }
    path.pop_back();
  }
  FormatDescB descriptor{};
  std::vector<int> members;
  if (!BuildFormatDescriptor(doc, type, &descriptor, &members))
    return false;
  type.storedId = instance.RegisterFormat(&descriptor);
  type.stateFlags |= kTypeRegistered;
  return true;
}

}  // namespace

bool RegisterUserType(EngineInstance& instance, CDllDesc& doc, CTypDesc& type) {
  std::vector<const CTypDesc*> path;
  return RegisterType(instance, doc, type, path);
}

bool RegisterDocumentFormats(EngineInstance& instance, CDllDesc& doc) {
  ClearRegisteredMarks(doc);
  for (CTypDesc* type : doc.types.As<CTypDesc>()) {
    if (!RegisterUserType(instance, doc, *type)) {
      ClearRegisteredMarks(doc);
      return false;
    }
  }
  ClearRegisteredMarks(doc);
  return true;
}

}  // namespace tolq::designer
