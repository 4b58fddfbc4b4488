// The document's data types as pin formats of a symbol diagram.
#include "designer/program/SymbolFormats.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace tolq::designer {

namespace {

void ClearRegisteredMarks(CDllDesc& doc) {
  for (CTypDesc* type : doc.types.As<CTypDesc>())
    type->stateFlags &= ~kTypeRegistered;
}

}  // namespace

namespace {

// The document's types by id (the first of an id, as FindType finds it).
class TypeIndex {
 public:
  explicit TypeIndex(const CDllDesc& doc) {
    for (CTypDesc* type : doc.types.As<CTypDesc>())
      byId_.emplace(type->id, type);
  }
  CTypDesc* Find(std::int32_t id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<std::int32_t, CTypDesc*> byId_;
};

template <class FindType>
bool BuildDescriptor(FindType findType, const CTypDesc& type, FormatDescB* descriptor, std::vector<int>* members) {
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
    const CTypDesc* memberType = findType(member->typeOrValue);
    if (!memberType)
      return false;
    members->push_back(memberType->storedId);
  }
  descriptor->memberCount = static_cast<int>(members->size());
  descriptor->members = members->empty() ? nullptr : members->data();
  return true;
}

bool NeedsRegistration(const CTypDesc& type) {
  return type.id > kLastStandardFormatId && !(type.stateFlags & kTypeRegistered);
}

// Registers the type after the types among its members, depth first without recursion: the
// path holds the types whose members are being registered, each with the member to look at
// next. A type met again on its own path (a damaged document) fails instead of going round.
bool RegisterType(EngineInstance& instance, const TypeIndex& index, CTypDesc& type) {
  if (!NeedsRegistration(type))
    return true;
  struct Step {
    CTypDesc* type;
    CPtr* next;
  };
  std::unordered_set<const CTypDesc*> onPath{&type};
  std::vector<Step> path{{&type, type.IsEnum() ? nullptr : type.members.First()}};
  auto findType = [&](std::int32_t id) { return index.Find(id); };
  while (!path.empty()) {
    Step& step = path.back();
    if (step.next) {
      const auto* member = static_cast<const CTypMemberDesc*>(step.next);
      step.next = step.type->members.Next(step.next);
      CTypDesc* memberType = index.Find(member->typeOrValue);
      if (!memberType)
        return false;
      if (!NeedsRegistration(*memberType))
        continue;
      if (!onPath.insert(memberType).second)
        return false;
      path.push_back({memberType, memberType->IsEnum() ? nullptr : memberType->members.First()});
      continue;
    }
    CTypDesc& done = *step.type;
    FormatDescB descriptor{};
    std::vector<int> members;
    if (!BuildDescriptor(findType, done, &descriptor, &members))
      return false;
    done.storedId = instance.RegisterFormat(&descriptor);
    // The engine refuses a format it cannot hold (nested too deep): the types that have it
    // among their members cannot be registered either.
    if (done.storedId == FORMAT_NONE)
      return false;
    done.stateFlags |= kTypeRegistered;
    onPath.erase(&done);
    path.pop_back();
  }
  return true;
}

}  // namespace

bool BuildFormatDescriptor(const CDllDesc& doc, const CTypDesc& type, FormatDescB* descriptor,
                           std::vector<int>* members) {
  return BuildDescriptor([&](std::int32_t id) { return doc.FindType(id); }, type, descriptor, members);
}

bool RegisterUserType(EngineInstance& instance, CDllDesc& doc, CTypDesc& type) {
  ClearRegisteredMarks(doc);
  const bool registered = RegisterType(instance, TypeIndex(doc), type);
  ClearRegisteredMarks(doc);
  return registered;
}

bool RegisterDocumentFormats(EngineInstance& instance, CDllDesc& doc) {
  ClearRegisteredMarks(doc);
  const TypeIndex index(doc);
  for (CTypDesc* type : doc.types.As<CTypDesc>()) {
    if (!RegisterType(instance, index, *type)) {
      ClearRegisteredMarks(doc);
      return false;
    }
  }
  ClearRegisteredMarks(doc);
  return true;
}

}  // namespace tolq::designer
