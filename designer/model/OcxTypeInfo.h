// The ActiveX control record of a component class that hosts a control: which control (ProgID,
// name, CLSID) and which of its methods, events and properties the generated class wraps.
// This is the stored form; the descriptions of the control's members are fetched from the
// type-information service (OcxDescriptions.h) and are not part of the document.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MddStream.h"

namespace tolq::designer {

// Ties an I/O function or a choice to a method or event of the control. In memory: reserved,
// member id, invoke kind; in the file: reserved, invoke kind, member id.
struct OcxMemberRef {
  std::int32_t reserved = -1;
  std::int32_t memberId = 0;
  std::int32_t invokeKind = 1;

  bool operator==(const OcxMemberRef&) const = default;
};
static_assert(sizeof(OcxMemberRef) == 12);

void ReadOcxMemberRef(MddReader& in, OcxMemberRef& ref);
void WriteOcxMemberRef(MddWriter& out, const OcxMemberRef& ref);

// A chosen event: the reference and the mark the source writers use to note which handlers
// exist (not stored).
struct ChosenEvent {
  OcxMemberRef ref;
  std::int32_t mark = 0;
};

// The control's members as the type-information service describes them (OcxDescriptions.h).
class OcxDescriptions;

// Longest ProgID and control name, with the zero.
inline constexpr std::size_t kOcxTextLimit = 256;

class COcxTypeInfo {
 public:
  COcxTypeInfo();
  ~COcxTypeInfo();
  COcxTypeInfo(const COcxTypeInfo&) = delete;
  COcxTypeInfo& operator=(const COcxTypeInfo&) = delete;

  // Frees the descriptions too.
  void Clear();
  void CopyFrom(const COcxTypeInfo& other);
  int Read(MddReader& in);
  int Write(MddWriter& out) const;

  std::string progId;
  std::string name;
  GUID clsid{};
  std::vector<OcxMemberRef> chosenMethods;
  std::vector<ChosenEvent> chosenEvents;
  std::vector<std::int32_t> chosenProperties;
  std::int32_t generationMark = 0;  // not stored
  // Null until the control was described (LoadOcxDescriptions).
  std::unique_ptr<OcxDescriptions> descriptions;
};

}  // namespace tolq::designer
