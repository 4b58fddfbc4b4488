// The symbol of an ActiveX container on its diagram: the control's toolbox picture when its
// class registers one ("ToolboxBitmap32": module path, comma, resource id), stretched to a
// square, else the control's name centred in a framed white box.
#pragma once
#include <windows.h>

#include <string>

namespace tolq::axc {

// The toolbox picture's module and resource id as the registration writes them; false for
// a value without a comma or without a number behind it.
bool ParseToolboxBitmap(const std::string& value, std::string* module, int* resourceId);

// The symbol for the control, compatible with `reference`; `pins` is the larger of the
// component's pin counts. Null when no bitmap could be made. The caller deletes it.
HBITMAP DrawContainerSymbol(HDC reference, const CLSID& clsid, const char* name, int pins);

}  // namespace tolq::axc
