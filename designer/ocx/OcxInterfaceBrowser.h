// The interface browser of a class's ActiveX control: a property sheet with the pages
// "Methoden" (dialog 198), "Events" (200) and "Eigenschaften" (200 relabelled); each page
// lists what the control offers on the left and what the class wraps on the right, and the
// sheet's OK stores the right lists as the record's choice. The texts it shows are built by
// the functions below.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "OcxDescriptions.h"

namespace tolq::designer {

// Display name of a VARIANT type in signatures ("Long", "String", "USERDEFINED", ...); empty
// for types without one.
std::string ComTypeDisplayName(unsigned vt);
// Direction of a parameter by its flags: " ", "IN", "OUT", "IN OUT", else "error".
std::string ComDirectionName(unsigned flags);

// The methods page's left list: the default interface's own members (not those of IUnknown
// and IDispatch), without a property put whose member also has a put by reference.
std::vector<const OcxMemberDesc*> OfferedMethods(const OcxDescriptions& descriptions);
// A method's list text: its name with " [GET]", " [PUT]" or " [PUTREF]" for an accessor.
std::string MethodListText(const OcxMemberDesc& member);

// The call texts shown under the lists; in internal mode every parameter (and a property)
// is followed by "[vt,modifier]".
std::string MethodCallText(const OcxMemberDesc& member, bool internalMode);
std::string EventCallText(const OcxMemberDesc& member, bool internalMode);
std::string PropertyCallText(const OcxPropertyDesc& property, bool internalMode);

// The modal sheet over the parent; 1 when its OK stored the choice, 0 when it was cancelled.
// ">>" and "<<" are shown in internal mode only.
int ShowOcxInterfaceBrowser(HWND parent, COcxTypeInfo& record, bool internalMode);
INT_PTR CALLBACK OcxMethodsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OcxEventsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OcxPropertiesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
