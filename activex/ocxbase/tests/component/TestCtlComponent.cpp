/*
 * Connects one hosted control to the element's numbered inputs and outputs. The constructor passes
 * the input table to the base, and the GUI message handler creates the control once a host window
 * exists. Inputs then reach the control by member name through InvokeMethod and PropertyPut, while
 * a result of Foo or the argument of a Changed event leaves as a 32-bit integer through
 * MessageFromElObj.
 */
#include "TestCtlComponent.h"

#include <oleauto.h>

#include <string>

namespace {

constexpr DISPID kChangedEvent = 1;

// A String item of the wire: {length, text}.
struct StringItem {
  int32_t length;
  const char* text;
};
// Holds only with 4-byte pointers, 4 + 4; a 64-bit build would stop here.
static_assert(sizeof(StringItem) == 8);

}  // namespace

// The order must follow enum Input: entry 0 serves IN_FOO, entry 2 IN_FIRE.
const OBJ_PROC CTolqTestCtlComponent::kInputs[3] = {ToObjProc(&CTolqTestCtlComponent::IN_Foo),
                                                     ToObjProc(&CTolqTestCtlComponent::IN_Caption),
                                                     ToObjProc(&CTolqTestCtlComponent::IN_Fire)};

CTolqTestCtlComponent::CTolqTestCtlComponent(const CLSID& control) : control_(control) { UESet(kInputs, 3); }

int CTolqTestCtlComponent::InstallEventHandlers() {
  // Static, so the addresses handed to SetNotifications stay valid after the return.
  static EvtCallb_t handlers[] = {{kChangedEvent, &CTolqTestCtlComponent::TOLQ_evt_Changed}};
  static const EvtCallbInfo_t table = {1, handlers};
  SetNotifications(&table);
  return 1;
}

void CTolqTestCtlComponent::OnGUIMessage(GUIMESSAGE* msg) {
  // The control is made when the element meets its host window in view 1.
  if (msg->Message == GUIMSG_ATTACHHOST && GetLevel() <= 1 && !GetControlWnd() && GetHostWindow()) {
    RECT rect{};
    GetObjectRect(&rect);
    if (SUCCEEDED(Create(control_, &rect, GetHostWindow())) && GetControlWnd())
      SetObjectWindow(GetControlWnd(), &rect, SHELL_VIEW);
  }
  CElemObjectUIOcx::OnGUIMessage(msg);
}

void CTolqTestCtlComponent::IN_Foo(void* data) {
  if (!data)
    return;
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_BSTR;  // the last argument first
  args[0].bstrVal = SysAllocString(L"ab");
  // With an input of 7 the call is Foo(7, "ab"), since DISPPARAMS order is reversed.
  args[1].vt = VT_I4;
  args[1].lVal = *static_cast<const int32_t*>(data);
  VARIANT result;
  VariantInit(&result);
  if (SUCCEEDED(InvokeMethod("Foo", 2, args, &result)) && result.vt == VT_I4) {
    int32_t value = result.lVal;
    MessageFromElObj(OUT_FOO, &value, sizeof value);
  }
  // args[1] holds a plain integer and owns nothing, so it needs no clearing.
  VariantClear(&args[0]);
  VariantClear(&result);
}

void CTolqTestCtlComponent::IN_Caption(void* data) {
  const auto* item = static_cast<const StringItem*>(data);
  if (!item || !item->text || item->length < 0)
    return;
  const std::string text(item->text, static_cast<size_t>(item->length));
  // The count includes the closing zero: "ab" gives 3, so a BSTR of 2 is allocated, which brings
  // room for its own zero.
  const int wide = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>(wide > 0 ? wide - 1 : 0));
  if (value.bstrVal && wide > 0)
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, value.bstrVal, wide);
  PropertyPut("Caption", 1, &value, nullptr);
  VariantClear(&value);
}

void CTolqTestCtlComponent::IN_Fire(void*) {
  VARIANT result;
  VariantInit(&result);
  InvokeMethod("Fire", 0, nullptr, &result);
  VariantClear(&result);
}

HRESULT STDMETHODCALLTYPE CTolqTestCtlComponent::TOLQ_evt_Changed(OcxContext self, DISPPARAMS* params, VARIANT*,
                                                                   EXCEPINFO*, UINT*) {
  // Goes back through the base pointer type first, so that static_cast can adjust the address to
  // the derived class.
  auto* element = static_cast<CTolqTestCtlComponent*>(reinterpret_cast<CElemObjectUIOcx*>(self));
  if (!element || !params || params->cArgs < 1 || params->rgvarg[0].vt != VT_I4)
    return S_OK;
  int32_t value = params->rgvarg[0].lVal;
  element->MessageFromElObj(OUT_CHANGED, &value, sizeof value);
  return S_OK;
}
