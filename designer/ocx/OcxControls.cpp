/*
 * Lets the user choose a registered ActiveX control and fills a control record with the
 * descriptions of its members. ChooseOcxControl lists the controls in a dialog and copies the
 * choice out; LoadOcxControl puts a control into a record, and DescribeOcxControl has the
 * type-information service describe it. RecordOcxMembers looks members up in the descriptions the
 * record holds, so it answers null for a record without them.
 */
#include "designer/ocx/OcxControls.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "base/Handles.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "OcxDescriptions.h"
#include "activex/serverbase/ServerRegistration.h"
#include "designer/DesignerRes.h"
#include "ide/core/MessageBoxes.h"

namespace tolq::designer {
namespace {

using ax::ClassesRootKeyExists;
using ax::kClassesRootTextLimit;
using ax::ReadClassesRootDefault;

ComPtr<OcxTypeInfoService> CreateService() {
  ComPtr<OcxTypeInfoService> service;
  if (FAILED(CoCreateInstance(CLSID_OcxTypeInfoService, nullptr, CLSCTX_INPROC_SERVER, IID_OcxTypeInfoService,
                              service.put_void())))
    service.reset();
  return service;
}

// The resource text must hold one %s and no other placeholder, as the buffer is sized for both
// texts and a zero. For "%s missing" and "Calendar" that is 10 + 8 + 1 = 19 bytes, of which 16 are
// kept.
void ShowNotInstalled(const std::string& name) {
  const std::string format = LoadText(IDS_DSG_OCX_NOT_INSTALLED);
  std::string text(format.size() + name.size() + 1, '\0');
  const int length = std::snprintf(text.data(), text.size(), format.c_str(), name.c_str());
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  ShowMessageBox(ActiveBoxOwner(), text.c_str(), LoadText(IDS_DSG_OCX_CAPTION).c_str(), MB_OK);
}

// The chooser's list while dialog 197 is open, and the control chosen with "OK".
struct ChooserState {
  CPtrList* controls;
  COCXControl* chosen = nullptr;
};

}  // namespace

// Only a control that is not installed brings up a message; other failures just return false.
bool DescribeOcxControl(COcxTypeInfo& record) {
  const ComPtr<OcxTypeInfoService> service = CreateService();
  const OcxLoadResult result = LoadOcxDescriptions(record, service.get());
  if (result == OcxLoadResult::kNotInstalled)
    ShowNotInstalled(record.name);
  return result == OcxLoadResult::kLoaded;
}

bool LoadOcxControl(COcxTypeInfo& record, const std::string& name, const std::string& progId, const CLSID& clsid) {
  record.Clear();
  // The limit of 256 counts the closing zero, so longer texts are cut to 255 characters.
  record.name = name.substr(0, kOcxTextLimit - 1);
  record.progId = progId.substr(0, kOcxTextLimit - 1);
  record.clsid = clsid;
  return DescribeOcxControl(record);
}

// Compares addresses, not values: ref must be the very element of chosenEvents to be taken as an
// event. An equal copy of it would be looked up among the methods.
const OcxMemberDesc* RecordOcxMembers::Member(const COcxTypeInfo& control, const OcxMemberRef& ref) {
  const OcxDescriptions* descriptions = control.descriptions.get();
  if (!descriptions)
    return nullptr;
  for (const ChosenEvent& event : control.chosenEvents)
    if (&event.ref == &ref)
      return descriptions->FindEvent(ref);
  return descriptions->FindMethod(ref);
}

// Gives a property the shape of a member, read as a property get. The result points into
// properties_, and a later call for the same control and id refills that same record.
const OcxMemberDesc* RecordOcxMembers::Property(const COcxTypeInfo& control, std::int32_t memberId) {
  const OcxPropertyDesc* property = control.descriptions ? control.descriptions->FindProperty(memberId) : nullptr;
  if (!property)
    return nullptr;
  OcxMemberDesc& member = properties_[{&control, memberId}];
  member = OcxMemberDesc{};
  member.vt = property->vt;
  member.modifier = property->modifier;
  std::memcpy(member.typeName, property->typeName, sizeof member.typeName);
  std::memcpy(member.name, property->name, sizeof member.name);
  std::memcpy(member.doc, property->doc, sizeof member.doc);
  member.memberId = property->memberId;
  member.invokeKind = kOcxPropertyGet;
  return &member;
}

// Results are ignored, so a control that cannot be described does not keep the following classes
// from their turn.
void DescribeOcxControls(CDllDesc& doc) {
  for (CElemDesc* cls : doc.classes.As<CElemDesc>())
    if (cls->ocxControl)
      DescribeOcxControl(*cls->ocxControl);
}

// A class must have a Control key, a name, an in-process server and a ProgID; one registered with
// LocalServer32 alone is passed over.
bool EnumOcxControls(CPtrList& list) {
  return ax::ForEachRegisteredClass([&](const std::string& key, REFCLSID clsid) {
    std::string name;
    std::string progId;
    if (!ClassesRootKeyExists(key + "\\Control") || !ReadClassesRootDefault(key, &name) ||
        !ClassesRootKeyExists(key + "\\InprocServer32") || !ReadClassesRootDefault(key + "\\ProgID", &progId))
      return true;
    auto* control = new (std::nothrow) COCXControl(name, progId, clsid);
    if (!control || !list.Append(control)) {
      delete control;
      return false;
    }
    return true;
  });
}

INT_PTR CALLBACK OcxControlsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<ChooserState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<ChooserState*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      CenterWindowOn(dialog, GetParent(dialog));
      HWND list = GetDlgItem(dialog, IDC_DSG_OCX_CONTROLS);
      for (COCXControl* control : state->controls->As<COCXControl>()) {
        const LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(control->name.c_str()));
        // LB_ADDSTRING returns the index where the string went, or a negative error. Using that
        // index ties the record to its own entry in a sorted list too.
        if (item >= 0)
          SendMessageA(list, LB_SETITEMDATA, item, reinterpret_cast<LPARAM>(control));
      }
      SendMessageA(list, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const bool doubleClick = id == IDC_DSG_OCX_CONTROLS && HIWORD(wParam) == LBN_DBLCLK;
      if ((id == IDOK || doubleClick) && state) {
        HWND list = GetDlgItem(dialog, IDC_DSG_OCX_CONTROLS);
        const LRESULT item = SendMessageA(list, LB_GETCURSEL, 0, 0);
        // With nothing selected the dialog still ends with IDOK but leaves chosen null, which is
        // why ChooseOcxControl tests both.
        if (item != LB_ERR)
          state->chosen = reinterpret_cast<COCXControl*>(SendMessageA(list, LB_GETITEMDATA, item, 0));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// The choice points into controls, so its values are copied out before RemoveAll deletes the
// records. On false the three outputs stay untouched.
bool ChooseOcxControl(HWND parent, std::string* name, std::string* progId, CLSID* clsid) {
  CPtrList controls;
  EnumOcxControls(controls);
  ChooserState state{&controls};
  const INT_PTR result = DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_DSG_OCX_CONTROLS), parent,
                                         OcxControlsDlgProc, reinterpret_cast<LPARAM>(&state));
  const bool chosen = result == IDOK && state.chosen;
  if (chosen) {
    *name = state.chosen->name;
    *progId = state.chosen->progId;
    *clsid = state.chosen->clsid;
  }
  controls.RemoveAll(ListItems::kDelete);
  return chosen;
}

}  // namespace tolq::designer
