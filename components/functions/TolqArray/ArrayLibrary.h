// TolqArray, the library of array element components: its identifier and its catalogue.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

// {1F4C7A53-64E8-4B57-B924-4FF7DA91F9C0}
inline constexpr CLSID CLSID_TolqArray = {0x1F4C7A53, 0x64E8, 0x4B57, {0xB9, 0x24, 0x4F, 0xF7, 0xDA, 0x91, 0xF9, 0xC0}};

namespace tolq::array {

enum ArrayType {
  kTypeIntegerAusArray = 1,
  kTypeFloatAusArray = 5,
  kTypeStringAusArray = 6,
  kTypeIntegerAusArray2Dim = 8,
  kTypeFloatAusArray2Dim = 9,
  kTypeStringAusArray2Dim = 10,
  kTypeIntegerAusArray3Dim = 12,
  kTypeFloatAusArray3Dim = 13,
  kTypeStringAusArray3Dim = 14,
};
inline constexpr int kArrayClassCount = 9;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for another number.
HRESULT CreateArrayElement(int type, CElemObjectUnknown** element);

}  // namespace tolq::array
