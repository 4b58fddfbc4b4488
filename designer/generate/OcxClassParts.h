// The parts of a class on the ActiveX base (-5) that name the hosted control's members: the
// declarations in its header and the event handlers in its source.
#pragma once
#include <string>

#include "GenerationRun.h"
#include "OleWrapper.h"

namespace tolq::designer::generate {

// The descriptions of a hosted control's members, as the type-information service gives them
// (the program asks the service; tests hand in their own).
class OcxMembers {
 public:
  virtual ~OcxMembers() = default;
  // A method or event by member id and invoke kind; null when it cannot be described.
  virtual const OcxMemberDesc* Member(const COcxTypeInfo& control, const OcxMemberRef& ref) = 0;
  // A property by member id: its name and, as the result type, its type; null as above.
  virtual const OcxMemberDesc* Property(const COcxTypeInfo& control, std::int32_t memberId) = 0;
};

// The put and get accessors of a property: the put with one parameter "param" of the
// property's type and no result, the get with the property's type as result.
struct PropertyAccessors {
  explicit PropertyAccessors(const OcxMemberDesc& property);
  PropertyAccessors(const PropertyAccessors&) = delete;
  PropertyAccessors& operator=(const PropertyAccessors&) = delete;
  OcxParamDesc param;
  OcxMemberDesc put;
  OcxMemberDesc get;
};

// "private: BOOL SetEvents();" and the chosen events, methods and properties; -5 without the
// class's control record or when a chosen member cannot be described.
int WriteOcxDeclarations(const GenerationRun& run, const CElemDesc& cls, std::string& out);
// One handler per chosen event whose mark is clear; -5 as above.
int WriteOcxEventHandlers(const GenerationRun& run, const CElemDesc& cls, std::string& out);

}  // namespace tolq::designer::generate
