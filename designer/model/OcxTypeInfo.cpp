/*
 * Reads, writes, copies and clears the record of a hosted control: its texts, its CLSID and the
 * chosen members. Read starts from an empty record and takes the parts the file's version has,
 * while Write puts out all of them in the same order. Descriptions are not stored and have to be
 * loaded separately.
 */
#include "OcxTypeInfo.h"

#include <objbase.h>

#include "FileVersion.h"
#include "OcxDescriptions.h"

namespace tolq::designer {
namespace {

constexpr std::size_t kStoredRefBytes = 3 * sizeof(std::int32_t);

std::wstring Wide(const std::string& text) {
  // The -1 makes the length include the terminating zero. If the conversion fails, a single zero
  // remains and c_str() is an empty text.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? length : 1, L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  return wide;
}

}  // namespace

void ReadOcxMemberRef(MddReader& in, OcxMemberRef& ref) {
  ref.reserved = in.I32();
  ref.invokeKind = in.I32();
  ref.memberId = in.I32();
}

void WriteOcxMemberRef(MddWriter& out, const OcxMemberRef& ref) {
  out.I32(ref.reserved);
  out.I32(ref.invokeKind);
  out.I32(ref.memberId);
}

// Defined here, where OcxDescriptions is a complete type, because the record owns one and must be
// able to delete it.
COcxTypeInfo::COcxTypeInfo() = default;
COcxTypeInfo::~COcxTypeInfo() = default;

void COcxTypeInfo::Clear() {
  descriptions.reset();
  progId.clear();
  name.clear();
  clsid = GUID{};
  chosenMethods.clear();
  chosenEvents.clear();
  chosenProperties.clear();
}

// The descriptions are left out: the target keeps whatever it had until its next load.
void COcxTypeInfo::CopyFrom(const COcxTypeInfo& other) {
  progId = other.progId;
  name = other.name;
  clsid = other.clsid;
  chosenMethods = other.chosenMethods;
  chosenEvents = other.chosenEvents;
  chosenProperties = other.chosenProperties;
}

int COcxTypeInfo::Read(MddReader& in) {
  Clear();
  progId = in.NonEmptyString(kOcxTextLimit);
  name = in.NonEmptyString(kOcxTextLimit);
  if (!in.Ok())
    return in.Status();
  // Files before version 6 hold no CLSID, so it is looked up from the ProgID on this machine.
  if (in.Version() >= kVersionOcxClsid) {
    clsid = in.Guid();
  } else if (FAILED(CLSIDFromProgID(Wide(progId).c_str(), &clsid))) {
    clsid = GUID{};  // a control that is not installed keeps its choice all the same
  }

  // Count gives 0 unless the bytes left can hold that many 12-byte references, so the resize stays
  // within the file's size.
  chosenMethods.resize(in.Count(in.U16(), kStoredRefBytes));
  for (OcxMemberRef& ref : chosenMethods)
    ReadOcxMemberRef(in, ref);
  chosenEvents.resize(in.Count(in.U16(), kStoredRefBytes));
  for (ChosenEvent& event : chosenEvents)
    ReadOcxMemberRef(in, event.ref);
  if (in.Version() >= kVersionOcxProperties) {
    chosenProperties.resize(in.Count(in.U16(), sizeof(std::int32_t)));
    for (std::int32_t& id : chosenProperties)
      id = in.I32();
  }
  return in.Status();
}

int COcxTypeInfo::Write(MddWriter& out) const {
  out.String(progId);
  out.String(name);
  out.Guid(clsid);
  out.U16(static_cast<std::uint16_t>(chosenMethods.size()));
  for (const OcxMemberRef& ref : chosenMethods)
    WriteOcxMemberRef(out, ref);
  // Event marks are not written; only the references are.
  out.U16(static_cast<std::uint16_t>(chosenEvents.size()));
  for (const ChosenEvent& event : chosenEvents)
    WriteOcxMemberRef(out, event.ref);
  out.U16(static_cast<std::uint16_t>(chosenProperties.size()));
  for (std::int32_t id : chosenProperties)
    out.I32(id);
  return kMddOk;
}

}  // namespace tolq::designer
