// TolqStrOp, the text-operation library: its identifier and its catalogue by type number.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

// {00D7C7D2-D24F-416C-9B29-8F835381918F}
inline constexpr CLSID CLSID_TolqStrOp = {0x00D7C7D2, 0xD24F, 0x416C, {0x9B, 0x29, 0x8F, 0x83, 0x53, 0x81, 0x91, 0x8F}};

namespace tolq::strop {

enum StrOpType { kTypeStringOp = 1, kTypeStringOpInternal = 2 };
inline constexpr int kStrOpClassCount = 2;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for another number.
HRESULT CreateStrOpElement(int type, CElemObjectUnknown** element);

}  // namespace tolq::strop
