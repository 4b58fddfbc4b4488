/*
 * Creates the two text-operation elements by number; the caller owns the result, and another
 * number leaves its pointer unwritten.
 */
#include "StrOpLibrary.h"

#include <new>

#include "StringOp.h"

namespace tolq::strop {

HRESULT CreateStrOpElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeStringOp: *element = new (std::nothrow) CStringOp; return S_OK;
    case kTypeStringOpInternal: *element = new (std::nothrow) CStringOpInternal; return S_OK;
    default: return E_FAIL;
  }
}

}  // namespace tolq::strop
