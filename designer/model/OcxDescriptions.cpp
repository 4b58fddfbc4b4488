/*
 * Fetches a control's event, method and property descriptions through the type-information service
 * and resolves the record's stored choice against them. Loading follows a fixed order: the control
 * by its CLSID, its type information, then the interface handles from which the helpers count and
 * describe members. The finished set hangs on the record, and the Resolve functions give null
 * until a load has succeeded. The functions that store a choice change only the record's lists and
 * need no descriptions.
 */
#include "OcxDescriptions.h"

#include <objbase.h>

#include <algorithm>
#include <new>

namespace tolq::designer {
namespace {

// Every description of one interface that `count` and `describe` give; false when memory
// fails. Descriptions that cannot be made stay zeroed.
template <class Desc, class Count, class Describe>
bool DescribeAll(std::vector<Desc>& out, Count count, Describe describe) {
  USHORT n = 0;
  // A failed count is taken as no members, so the list ends up empty and the load goes on; only
  // lack of memory gives false.
  if (FAILED(count(&n)))
    n = 0;
  try {
    out.assign(n, Desc{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Results are ignored on purpose of keeping positions: entry i stays member i of the interface
  // even when describing it fails.
  for (USHORT i = 0; i < n; ++i)
    describe(i, &out[i]);
  return true;
}

bool DescribeMembers(OcxTypeInfoService* service, int handle, std::vector<OcxMemberDesc>& members) {
  return DescribeAll(
      members, [&](USHORT* n) { return service->GetFunctionCount(handle, n); },
      [&](USHORT i, OcxMemberDesc* out) { service->DescribeFunction(handle, i, out); });
}

bool DescribeProperties(OcxTypeInfoService* service, int handle, std::vector<OcxPropertyDesc>& properties) {
  return DescribeAll(
      properties, [&](USHORT* n) { return service->GetVariableCount(handle, n); },
      [&](USHORT i, OcxPropertyDesc* out) { service->DescribeVariable(handle, i, out); });
}

// The id alone is not enough, since the get and put accessors of one property share it and differ
// in invoke kind. The reference's reserved value is not compared.
const OcxMemberDesc* FindMember(const std::vector<OcxMemberDesc>& members, const OcxMemberRef& ref) {
  const auto found = std::find_if(members.begin(), members.end(), [&](const OcxMemberDesc& member) {
    return member.memberId == ref.memberId && member.invokeKind == ref.invokeKind;
  });
  return found == members.end() ? nullptr : &*found;
}

void FreeParameters(std::vector<OcxMemberDesc>& members) {
  // The service hands out at least one entry, also for a member without parameters.
  for (OcxMemberDesc& member : members) {
    // The arrays come from the COM task allocator, so delete must not be used on them. A null
    // pointer is accepted, and clearing it afterwards keeps a second pass from freeing twice.
    CoTaskMemFree(member.params);
    member.params = nullptr;
  }
}

OcxMemberRef RefOf(const OcxMemberDesc& member) { return {-1, member.memberId, member.invokeKind}; }

}  // namespace

OcxDescriptions::~OcxDescriptions() {
  FreeParameters(events);
  FreeParameters(methods);
}

const OcxMemberDesc* OcxDescriptions::FindEvent(const OcxMemberRef& ref) const { return FindMember(events, ref); }

const OcxMemberDesc* OcxDescriptions::FindMethod(const OcxMemberRef& ref) const { return FindMember(methods, ref); }

const OcxPropertyDesc* OcxDescriptions::FindProperty(std::int32_t memberId) const {
  const auto found = std::find_if(properties.begin(), properties.end(),
                                  [&](const OcxPropertyDesc& property) { return property.memberId == memberId; });
  return found == properties.end() ? nullptr : &*found;
}

OcxLoadResult LoadOcxDescriptions(COcxTypeInfo& record, OcxTypeInfoService* service) {
  // Dropping the old set first leaves the record without descriptions on every early return.
  // Pointers obtained earlier from the Resolve functions end here.
  record.descriptions.reset();
  if (!service)
    return OcxLoadResult::kNoService;
  if (FAILED(service->LoadByClsid(record.clsid)))
    return OcxLoadResult::kNotInstalled;
  if (FAILED(service->CollectTypeInfo()))
    return OcxLoadResult::kNotDescribed;
  const int events = service->GetEventInterface();
  const int methods = service->GetDefaultInterface();
  // A missing event interface (handle 0) is allowed and leaves the events empty; a missing default
  // interface ends the load.
  if (!methods)
    return OcxLoadResult::kNotDescribed;
  auto descriptions = std::unique_ptr<OcxDescriptions>(new (std::nothrow) OcxDescriptions);
  if (!descriptions)
    return OcxLoadResult::kNoMemory;
  // The set is filled outside the record and moved in only when complete. If memory fails midway,
  // its destructor gives back the parameter arrays already fetched.
  if ((events && !DescribeMembers(service, events, descriptions->events)) ||
      !DescribeMembers(service, methods, descriptions->methods) ||
      !DescribeProperties(service, methods, descriptions->properties))
    return OcxLoadResult::kNoMemory;
  record.descriptions = std::move(descriptions);
  return OcxLoadResult::kLoaded;
}

const OcxMemberDesc* ResolveChosenMethod(const COcxTypeInfo& record, std::size_t index) {
  if (!record.descriptions || index >= record.chosenMethods.size())
    return nullptr;
  // The index counts the record's choice, not the described methods: entry 0 of the choice may
  // match the eighth description. The result belongs to the descriptions and lives only as long as
  // they do.
  return record.descriptions->FindMethod(record.chosenMethods[index]);
}

const OcxMemberDesc* ResolveChosenEvent(const COcxTypeInfo& record, std::size_t index) {
  if (!record.descriptions || index >= record.chosenEvents.size())
    return nullptr;
  return record.descriptions->FindEvent(record.chosenEvents[index].ref);
}

const OcxPropertyDesc* ResolveChosenProperty(const COcxTypeInfo& record, std::size_t index) {
  if (!record.descriptions || index >= record.chosenProperties.size())
    return nullptr;
  return record.descriptions->FindProperty(record.chosenProperties[index]);
}

void SetChosenMethod(COcxTypeInfo& record, std::size_t index, const OcxMemberDesc& member) {
  // An index past the end is ignored and the list does not grow, so the caller must size it first.
  if (index < record.chosenMethods.size())
    record.chosenMethods[index] = RefOf(member);
}

void SetChosenEvent(COcxTypeInfo& record, std::size_t index, const OcxMemberDesc& member) {
  // Only the reference is replaced; the event keeps its mark.
  if (index < record.chosenEvents.size())
    record.chosenEvents[index].ref = RefOf(member);
}

void SetChosenProperty(COcxTypeInfo& record, std::size_t index, const OcxPropertyDesc& property) {
  if (index < record.chosenProperties.size())
    record.chosenProperties[index] = property.memberId;
}

void SetAllEventMarks(COcxTypeInfo& record, std::int32_t mark) {
  for (ChosenEvent& event : record.chosenEvents)
    event.mark = mark;
}

}  // namespace tolq::designer
