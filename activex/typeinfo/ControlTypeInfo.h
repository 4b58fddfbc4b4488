// A control's methods, events and properties read from its type library, as fixed-size
// records: the default and default source dispinterfaces of the control's coclass, each
// function with its resolved result and parameter types, the variables, and the list of the
// library's dispinterfaces. Needs the library only, not the control.
//
// Type resolution: a user-defined type that is an enumeration reads as VT_I4 (3), an alias
// as the type it stands for (at most kAliasDepthLimit aliases deep; deeper or circular
// chains read as 0), any other user-defined type stays 29. A pointer, safe array or C array
// reads as its element type with itself as the modifier. A user-defined type always carries
// its name. Names longer than their fields are cut and terminated.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tolq::ax {

inline constexpr int kAliasDepthLimit = 16;
// GetNames takes the member name and up to 99 parameter names.
inline constexpr int kNameLimit = 100;
// Functions with more parameters than this are not described.
inline constexpr int kParamLimit = 1024;
// Libraries with more type informations than this are listed up to it.
inline constexpr UINT kTypeInfoLimit = 4096;

struct ResolvedType {
  USHORT vt = 0;
  USHORT modifier = 0;
  char typeName[256] = {};
};
ResolvedType ResolveType(ITypeInfo* context, const TYPEDESC& desc);

// Where DescribeFunction takes a function's parameter entries from.
enum class ParamMemory { kTaskAllocator, kCHeap };

// The function at index of the type information. False (the record untouched) without it,
// or with more than kParamLimit parameters. At least one zeroed parameter entry is
// allocated; the caller frees them (CoTaskMemFree or free, by memory).
bool DescribeFunction(ITypeInfo* info, UINT index, OcxMemberDesc* out, ParamMemory memory);
bool DescribeVariable(ITypeInfo* info, UINT index, OcxPropertyDesc* out);

// Function and variable counts from the type attributes; false without them.
bool CountMembers(ITypeInfo* info, USHORT* functions, USHORT* variables);

// The default interface and the default event interface of a control, found among the
// coclasses of its library: the control's own coclass first, then the others.
struct ControlInterfaces {
  ComPtr<ITypeInfo> defaultInterface;
  ComPtr<ITypeInfo> eventInterface;
  IID defaultIid = {};
  IID eventIid = {};
};
ControlInterfaces CollectControlInterfaces(ITypeLib* library, REFCLSID control);

// One record per dispinterface of the library (index, GUID, name); the default source
// interfaces of its coclasses are flagged kEventInterface.
inline constexpr int kEventInterface = 0x1;
std::vector<OcxInterfaceRecord> ListDispInterfaces(ITypeLib* library);

}  // namespace tolq::ax
