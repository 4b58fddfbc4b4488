/*
 * Turns a catalogue number from 1 to 6 into a newly allocated component.
 */
#include "FAccLibrary.h"

#include <new>

#include "FAccElements.h"

namespace tolq::facc {

HRESULT CreateFAccElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    // The caller owns the new object; nothrow makes a failed allocation a null pointer instead of
    // an exception.
    case kTypeFileAccess: *element = new (std::nothrow) CFileAccess; return S_OK;
    case kTypeConvertIntToByteStream: *element = new (std::nothrow) CConvertIntToByteStream; return S_OK;
    case kTypeConvertFloatToByteStream: *element = new (std::nothrow) CConvertFloatToByteStream; return S_OK;
    case kTypeConvertByteStreamToInt: *element = new (std::nothrow) CConvertByteStreamToInt; return S_OK;
    case kTypeConvertByteStreamToFloat: *element = new (std::nothrow) CConvertByteStreamToFloat; return S_OK;
    case kTypeSizeOfNumber: *element = new (std::nothrow) CSizeOfNumber; return S_OK;
    // *element is not written here, so the caller's pointer keeps its value.
    default: return E_FAIL;
  }
}

}  // namespace tolq::facc
