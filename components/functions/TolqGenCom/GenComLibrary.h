// TolqGenCom, the typed generic elements: to-pulse converters, memories and if-else switches
// for the four basic formats. Its identifier and its catalogue.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

// {074BCDE1-7E69-4618-B2D5-64BFD8A61E48}
inline constexpr CLSID CLSID_TolqGenCom = {0x074BCDE1, 0x7E69, 0x4618, {0xB2, 0xD5, 0x64, 0xBF, 0xD8, 0xA6, 0x1E, 0x48}};

namespace tolq::gencom {

enum GenComType {
  kTypeIntToImpuls = 1,
  kTypeFloatToImpuls = 2,
  kTypeStringToImpuls = 3,
  kTypeBoolToImpuls = 4,
  // 5 is no type.
  kTypeMemoryBool = 6,
  kTypeMemoryFloat = 7,
  kTypeMemoryInt = 8,
  kTypeMemoryString = 9,
  kTypeBoolIfElse = 10,
  kTypeFloatIfElse = 11,
  kTypeIntIfElse = 12,
  kTypeStringIfElse = 13,
};
inline constexpr int kGenComClassCount = 12;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for 5 and for
// any number outside 1..13.
HRESULT CreateGenComElement(int type, CElemObjectUnknown** element);

}  // namespace tolq::gencom
