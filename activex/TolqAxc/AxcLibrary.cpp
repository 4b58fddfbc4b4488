/*
 * Creates the library's elements by their type number and shows its message boxes with a common
 * caption.
 */
#include "AxcLibrary.h"

#include <new>
#include <string>

#include "ActiveXContainer.h"
#include "AxcRes.h"
#include "ControlHandler.h"
#include "IDMapper.h"
#include "base/MessageBox.h"
#include "framework/Module.h"

CElemObjectUnknown* Create_CIDMapper() { return new (std::nothrow) tolq::axc::CIDMapper; }
CElemObjectUnknown* Create_CActiveXContainer() { return new (std::nothrow) tolq::axc::CActiveXContainer; }
CElemObjectUnknown* Create_CControlHandler() { return new (std::nothrow) tolq::axc::CControlHandler; }

namespace tolq::axc {

// Memory shortage shows as S_OK with a null element, because the creators use the non-throwing
// new; callers must test both. An unknown type leaves *element untouched.
HRESULT CreateAxcElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeIDMapper: *element = Create_CIDMapper(); return S_OK;
    case kTypeContainer: *element = Create_CActiveXContainer(); return S_OK;
    case kTypeControlHandler: *element = Create_CControlHandler(); return S_OK;
    default: return E_FAIL;
  }
}

void ShowAxcMessage(UINT textId, const char* argument) {
  std::string text = LoadText(textId);
  if (argument) {
    // Just the first "%s" is replaced, as plain text and not by a format function, so percent
    // signs within a control's name stay as they are.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
      text.replace(at, 2, argument);
  }
  ShowMessageBox(GetActiveWindow(), text.c_str(), LoadText(IDS_AXC_CAPTION).c_str(), MB_OK);
}

}  // namespace tolq::axc
