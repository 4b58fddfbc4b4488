/*
 * Turns a catalogue number into a new element on the heap, which the caller then owns. The numbers
 * 1 to 13 without 5 have a class of their own; another number gives no element.
 */
#include "GenComLibrary.h"

#include <new>

#include "GenComElements.h"

namespace tolq::gencom {

HRESULT CreateGenComElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeIntToImpuls: *element = new (std::nothrow) CIntToImpuls; return S_OK;
    case kTypeFloatToImpuls: *element = new (std::nothrow) CFloatToImpuls; return S_OK;
    case kTypeStringToImpuls: *element = new (std::nothrow) CStringToImpuls; return S_OK;
    case kTypeBoolToImpuls: *element = new (std::nothrow) CBoolToImpuls; return S_OK;
    case kTypeMemoryBool: *element = new (std::nothrow) CMemoryBool; return S_OK;
    case kTypeMemoryFloat: *element = new (std::nothrow) CMemoryFloat; return S_OK;
    case kTypeMemoryInt: *element = new (std::nothrow) CMemoryInt; return S_OK;
    case kTypeMemoryString: *element = new (std::nothrow) CMemoryString; return S_OK;
    case kTypeBoolIfElse: *element = new (std::nothrow) Cbool_ifelse; return S_OK;
    case kTypeFloatIfElse: *element = new (std::nothrow) Cfloat_ifelse; return S_OK;
    case kTypeIntIfElse: *element = new (std::nothrow) Cint_ifelse; return S_OK;
    case kTypeStringIfElse: *element = new (std::nothrow) Cstring_ifelse; return S_OK;
    // The caller's pointer is not written here, so code that looks at it after E_FAIL must have
    // set it beforehand.
    default: return E_FAIL;
  }
}

}  // namespace tolq::gencom
