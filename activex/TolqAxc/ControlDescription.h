// The description of an ActiveX control as the container component uses it: name, ProgID
// and CLSID, the events of its default event interface, the methods and property accessors
// of its default interface (member entries with their parameters, the user's choice and the
// pin formats) and its variables. Filled through the control-information server, saved whole
// with the container's state.
//
// Saved form: {ProgID length incl. terminator, ProgID, name length, name, CLSID (16),
// 16-bit event count, per event the 804-byte entry and its 524-byte parameter entries,
// methods likewise, 16-bit property count, 776-byte property entries}. A stored parameter
// pointer means nothing; loading checks the whole record before it builds anything.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ControlRecords.h"
#include "engine/include/TolqEngine.h"

namespace tolq::axc {

using ax::OcxMemberEntry;
using ax::OcxParamEntry;
using OcxPropertyEntry = OcxPropertyDesc;

// Members of one interface: counts are saved in 16 bits.
inline constexpr int kMaxMembers = 0xFFFF;
// Parameters of one member (as the type-information reader describes them).
inline constexpr int kMaxParams = 1024;

class OcxControlDescription {
 public:
  OcxControlDescription() = default;
  OcxControlDescription(const OcxControlDescription&) = delete;
  OcxControlDescription& operator=(const OcxControlDescription&) = delete;

  // Describes the control through the control-information server: 1 when described. 0 when
  // the server cannot be created (the old description stays) or the control cannot be
  // loaded ("Das Control %s ist nicht installiert."; the description then holds only name,
  // ProgID and CLSID).
  int DescribeControl(const char* name, const char* progId, const CLSID& clsid);

  // The saved form; empty without name or ProgID.
  std::vector<BYTE> SaveDescription() const;
  // 1 when the record was whole and is taken; a damaged record empties the description.
  // A null record or length 0 leaves it unchanged (1).
  int LoadDescription(const void* record, int length);
  // A deep copy; a source without name or ProgID leaves this description empty.
  void CopyDescription(const OcxControlDescription& other);
  void ClearDescription();

  const char* GetName() const { return name_.c_str(); }
  const char* GetProgId() const { return progId_.c_str(); }
  const CLSID& GetClsid() const { return clsid_; }
  int GetEventCount() const { return static_cast<int>(events_.size()); }
  int GetMethodCount() const { return static_cast<int>(methods_.size()); }
  int GetPropertyCount() const { return static_cast<int>(properties_.size()); }
  // Entries by index; null at or past the count.
  OcxMemberEntry* GetEvent(int index);
  OcxMemberEntry* GetMethod(int index);
  OcxPropertyEntry* GetProperty(int index);
  // The first entry with both equal, or null.
  OcxMemberEntry* FindEvent(int memberId, int invokeKind);
  OcxMemberEntry* FindMethod(int memberId, int invokeKind);
  // The first property of that name, or null.
  OcxPropertyEntry* FindProperty(const char* name);

 private:
  // One entry with its own parameters; entry.params points at them (null without any).
  struct Member {
    OcxMemberEntry entry{};
    std::vector<OcxParamEntry> params;
    Member() = default;
    Member(const Member& other);
    Member& operator=(const Member&) = delete;
    Member(Member&&) = default;
    void Attach() { entry.params = params.empty() ? nullptr : params.data(); }
  };

  static void SaveMembers(const std::vector<Member>& members, std::vector<BYTE>& out);
  static OcxMemberEntry* Find(std::vector<Member>& members, int memberId, int invokeKind);

  std::string progId_;
  std::string name_;
  CLSID clsid_{};
  std::vector<Member> events_;
  std::vector<Member> methods_;
  std::vector<OcxPropertyEntry> properties_;
};

}  // namespace tolq::axc
