// The texts of the main panel's tree rows: a data type with its comment and kind, a class with
// the name of its ActiveX control.
#pragma once
#include <string>

#include "DllDesc.h"

namespace tolq::designer {

// Name, " (" comment ")", then the first kind that applies: enumeration, array, tensor, union,
// a user type's " [Struktur]"; nothing for a standard format.
std::string TypeRowText(const CTypDesc& type);

// How a class row's control name is closed: right after the class was derived or edited the
// row keeps a blank before the bracket (" ]"); a rebuilt tree writes "]" directly.
enum class ControlBracket { kAfterEdit, kRebuilt };

// The class name, with " [" + the ActiveX control's name + "]" for a class with a control.
std::string ClassRowText(const CElemDesc& cls, ControlBracket bracket);

}  // namespace tolq::designer
