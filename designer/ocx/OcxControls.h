// The ActiveX controls of component classes on the program's side: describing a class's
// control through the type-information server (with the message for a control that is not
// installed), and the chooser of the controls registered on the machine (dialog 197).
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "DllDesc.h"
#include "OcxClassParts.h"
#include "OcxTypeInfo.h"
#include "PtrList.h"

namespace tolq::designer {

// Describes the record's own control (its CLSID), keeping its texts and choice; a control that
// is not installed gets the message "Das OCX-Control ... befindet sich nicht auf Ihrem
// Rechner". False without descriptions.
bool DescribeOcxControl(COcxTypeInfo& record);
// The record for another control: its choice and descriptions are given up, then the new
// control is described.
bool LoadOcxControl(COcxTypeInfo& record, const std::string& name, const std::string& progId, const CLSID& clsid);
// Describes the controls of every class of a document that was read.
void DescribeOcxControls(CDllDesc& doc);

// The members a generation run writes for the chosen methods, events and properties of a class's
// control, taken from the descriptions its record holds: an event from the event interface, a
// method from the default interface (a reference of the record's chosen events is an event),
// a property as a member named after it with its type as the result. Null for a record that
// was not described or a member its control no longer has.
class RecordOcxMembers : public generate::OcxMembers {
 public:
  const OcxMemberDesc* Member(const COcxTypeInfo& control, const OcxMemberRef& ref) override;
  const OcxMemberDesc* Property(const COcxTypeInfo& control, std::int32_t memberId) override;

 private:
  // The properties handed out as members, kept while the run lasts.
  std::map<std::pair<const COcxTypeInfo*, std::int32_t>, OcxMemberDesc> properties_;
};

// One registered control of the chooser.
class COCXControl : public CPtr {
 public:
  COCXControl(std::string name, std::string progId, const CLSID& clsid)
      : name(std::move(name)), progId(std::move(progId)), clsid(clsid) {}
  std::string name;
  std::string progId;
  CLSID clsid;
};

// Appends a COCXControl for every class below HKEY_CLASSES_ROOT "CLSID" with a "Control" key,
// a name, an "InprocServer32" key and a ProgID; false when "CLSID" cannot be opened.
bool EnumOcxControls(CPtrList& list);
// Dialog 197 over the parent; true when a control was chosen (the outputs are then filled).
bool ChooseOcxControl(HWND parent, std::string* name, std::string* progId, CLSID* clsid);
INT_PTR CALLBACK OcxControlsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
