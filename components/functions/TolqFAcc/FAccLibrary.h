// TolqFAcc, the library of file access and byte-stream components: its identifier and its
// catalogue.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

// {DF4A068D-0091-4C5B-8E54-071BA73651DD}
inline constexpr CLSID CLSID_TolqFAcc = {0xDF4A068D, 0x0091, 0x4C5B, {0x8E, 0x54, 0x07, 0x1B, 0xA7, 0x36, 0x51, 0xDD}};

namespace tolq::facc {

enum FAccType {
  kTypeFileAccess = 1,
  kTypeConvertIntToByteStream = 2,
  kTypeConvertFloatToByteStream = 3,
  kTypeConvertByteStreamToInt = 4,
  kTypeConvertByteStreamToFloat = 5,
  kTypeSizeOfNumber = 6,
};
inline constexpr int kFAccClassCount = 6;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for another number.
HRESULT CreateFAccElement(int type, CElemObjectUnknown** element);

}  // namespace tolq::facc
