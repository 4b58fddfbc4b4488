// The sheet "OCX-Interface" behind the container's "Control-Interface": the user chooses the
// methods and events of the control that become pins, sets the value format and the kind of
// every parameter, and looks at the control's variables with their current values.
//
// Pages "Methoden" and "Ereignisse" (dialog 109) list the members on the left and the chosen
// ones on the right; each entry keeps the member's index in the description as item data, so
// that the right list maps back to its members whatever the sorted texts say. "Eigenschaften"
// (dialog 115) reads only.
//
// The sheet works on the description in place; the caller keeps a copy for Cancel.
#pragma once
#include <windows.h>

#include <string>

#include "ControlDescription.h"
#include "OcxInterfaces.h"

namespace tolq::axc {

// The data-type codes a parameter can be given.
inline constexpr int kFirstFormatCode = 1;
inline constexpr int kLastFormatCode = 17;
// The kinds of parameter: the two direction bits.
inline constexpr int kParameterKindMask = ax::kParamIn | ax::kParamOut;
inline constexpr int kParameterKindCount = 4;
// Bytes of a current value shown, with the terminator.
inline constexpr int kCurrentValueSize = 200;

// The name of a data-type code ("Float-Array (1 Dim)"); empty outside 1-17.
std::string FormatName(int code);
// "Unbekannt", "Eingangs-Parameter", "Ausgangs-Parameter", "Ein-/Ausgangs-Parameter" by the
// direction bits of `flags`.
std::string ParameterKindName(int flags);
// The names of the set flags ("IN OUT LCID RETVAL OPTIONAL DEFAULT") joined by one blank; a
// single blank without any.
std::string DirectionText(int flags);
// A member as the methods list shows it: its name, and " [GET]", " [PUT]" or " [PUTREF]" for
// an accessor.
std::string MemberListText(const OcxMemberEntry& member);
// A parameter as the syntax and the parameter list show it: direction text, modifier type,
// base type and name.
std::string ParameterText(const OcxParamEntry& parameter);
// "<result type> <name> (<parameter>, ...)".
std::string SyntaxText(const OcxMemberEntry& member);

// The modal sheet over `owner`: true when the user confirmed it with OK (under Wine the
// sheet's own result does not tell, the pages' apply notices do). `container` (may be null)
// reads the current values of variables.
bool ShowInterfaceSheet(HWND owner, OcxControlDescription& description, IOcxContainer3* container);

}  // namespace tolq::axc
