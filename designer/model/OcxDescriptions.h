// The descriptions of a hosted control's members that belong to its ActiveX control record:
// the members of its event interface, of its default interface (methods and property
// accessors) and its properties, as the type-information service of the binding header fills
// them; and the record's choice resolved against them.
//
// Includes the engine's binding header: a test that includes this and names the model's
// records through "using namespace tolq::designer" compiles alone.
#pragma once
#include <windows.h>

#include <cstddef>
#include <vector>

#include "OcxTypeInfo.h"
#include "engine/include/TolqEngine.h"

namespace tolq::designer {

// Invoke kinds of a member description.
enum OcxInvokeKind : int {
  kOcxMethod = INVOKE_FUNC,
  kOcxPropertyGet = INVOKE_PROPERTYGET,
  kOcxPropertyPut = INVOKE_PROPERTYPUT,
  kOcxPropertyPutRef = INVOKE_PROPERTYPUTREF,
};

class OcxDescriptions {
 public:
  OcxDescriptions() = default;
  // Gives every parameter array back to the task allocator.
  ~OcxDescriptions();
  OcxDescriptions(const OcxDescriptions&) = delete;
  OcxDescriptions& operator=(const OcxDescriptions&) = delete;

  // Null beyond the counts.
  const OcxMemberDesc* Event(std::size_t index) const { return index < events.size() ? &events[index] : nullptr; }
  const OcxMemberDesc* Method(std::size_t index) const { return index < methods.size() ? &methods[index] : nullptr; }
  const OcxPropertyDesc* Property(std::size_t index) const {
    return index < properties.size() ? &properties[index] : nullptr;
  }

  // By member id and invoke kind; by member id alone for a property. Null when missing.
  const OcxMemberDesc* FindEvent(const OcxMemberRef& ref) const;
  const OcxMemberDesc* FindMethod(const OcxMemberRef& ref) const;
  const OcxPropertyDesc* FindProperty(std::int32_t memberId) const;

  std::vector<OcxMemberDesc> events;
  std::vector<OcxMemberDesc> methods;
  std::vector<OcxPropertyDesc> properties;
};

// How describing a control ended.
enum class OcxLoadResult {
  kLoaded,
  kNoService,     // no type-information service
  kNotInstalled,  // the service does not know the control
  kNotDescribed,  // its type information cannot be prepared, or it has no default interface
  kNoMemory,
};

// Describes the record's control (its CLSID) through the service and replaces the record's
// descriptions; the texts and the choice stay. Without success the record has no descriptions.
OcxLoadResult LoadOcxDescriptions(COcxTypeInfo& record, OcxTypeInfoService* service);

// The record's choice resolved to the descriptions: null beyond the counts, without
// descriptions or when the described control no longer has the member.
const OcxMemberDesc* ResolveChosenMethod(const COcxTypeInfo& record, std::size_t index);
const OcxMemberDesc* ResolveChosenEvent(const COcxTypeInfo& record, std::size_t index);
const OcxPropertyDesc* ResolveChosenProperty(const COcxTypeInfo& record, std::size_t index);

// Store one choice: member id and invoke kind with the reserved value -1; a property's id.
void SetChosenMethod(COcxTypeInfo& record, std::size_t index, const OcxMemberDesc& member);
void SetChosenEvent(COcxTypeInfo& record, std::size_t index, const OcxMemberDesc& member);
void SetChosenProperty(COcxTypeInfo& record, std::size_t index, const OcxPropertyDesc& property);
// The marks the source writers set on chosen events.
void SetAllEventMarks(COcxTypeInfo& record, std::int32_t mark);

}  // namespace tolq::designer
