/*
 * Maps a catalogue number to a newly allocated array component, which is handed to the caller as a
 * CElemObjectUnknown pointer.
 */
#include "ArrayLibrary.h"

#include <new>

#include "ArrayElements.h"

namespace tolq::array {

// The catalogue numbers have gaps, such as 2 to 4, 7 and 11, which end in the default case. There
// *element is not written, so a caller must check the result before it reads the pointer.
HRESULT CreateArrayElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeIntegerAusArray: *element = new (std::nothrow) CIntegerAusArray; return S_OK;
    case kTypeFloatAusArray: *element = new (std::nothrow) CFloatAusArray; return S_OK;
    case kTypeStringAusArray: *element = new (std::nothrow) CStringAusArray; return S_OK;
    case kTypeIntegerAusArray2Dim: *element = new (std::nothrow) CIntegerAusArray_2Dim; return S_OK;
    case kTypeFloatAusArray2Dim: *element = new (std::nothrow) CFloatAusArray_2Dim; return S_OK;
    case kTypeStringAusArray2Dim: *element = new (std::nothrow) CStringAusArray_2Dim; return S_OK;
    case kTypeIntegerAusArray3Dim: *element = new (std::nothrow) CIntegerAusArray_3Dim; return S_OK;
    case kTypeFloatAusArray3Dim: *element = new (std::nothrow) CFloatAusArray_3Dim; return S_OK;
    case kTypeStringAusArray3Dim: *element = new (std::nothrow) CStringAusArray_3Dim; return S_OK;
    default: return E_FAIL;
  }
}

}  // namespace tolq::array
