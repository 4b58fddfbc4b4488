// A container object for the library's tests: it records the calls by name (kind, name,
// argument types and their values as text) and answers each from its script.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "OcxInterfaces.h"

namespace tolq::axc::testing {

// A container object that records the calls by name and answers from its script.
class RecordingContainer final : public IOcxContainer3 {
 public:
  // One by-name call. `types` and `values` run in parallel, so values[i] is the text of the
  // argument whose type is types[i].
  struct Call {
    std::string kind;  // "invoke", "get", "put"
    std::string name;
    std::vector<VARTYPE> types;  // in DISPPARAMS order
    std::vector<std::string> values;
  };
  std::vector<Call> calls;
  // Returned by the three by-name calls only. A test may change it between calls, as each call
  // reads it anew.
  HRESULT answer = S_OK;
  // Owned by this object and cleared in the destructor, so a test may put a BSTR or an interface
  // pointer here.
  VARIANT result{};  // copied into every result

  ~RecordingContainer() { VariantClear(&result); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed and Release frees nothing: the test owns the object, usually as a local
  // variable, and it must outlive its users.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateControlByProgId(const char*, const RECT*, HWND, OcxContext) override {
    return E_NOTIMPL;
  }
  int STDMETHODCALLTYPE CreateControlByClsid(DWORD, DWORD, DWORD, DWORD, const RECT*, HWND, OcxContext) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE InvokeMethodByName(const char* name, int count, VARIANT* args, VARIANT* out) override {
    return Record("invoke", name, count, args, out);
  }
  HRESULT STDMETHODCALLTYPE GetPropertyByName(const char* name, int count, VARIANT* args, VARIANT* out) override {
    return Record("get", name, count, args, out);
  }
  HRESULT STDMETHODCALLTYPE PutPropertyByName(const char* name, int count, VARIANT* args, VARIANT* out) override {
    return Record("put", name, count, args, out);
  }
  int STDMETHODCALLTYPE SetEventHandlers(const OcxEventHandlerTable*) override { return 0; }
  int STDMETHODCALLTYPE SetControlRects(const RECT*, const RECT*) override { return 0; }
  int STDMETHODCALLTYPE ShowControlPropertyFrame(HWND, const char*) override { return 0; }
  HWND STDMETHODCALLTYPE GetControlWindow() override { return nullptr; }
  IDispatch* STDMETHODCALLTYPE GetControlDispatch() override { return nullptr; }
  HRESULT STDMETHODCALLTYPE LoadControlProperties() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveControlProperties() override { return E_NOTIMPL; }
  void STDMETHODCALLTYPE SetPropertyReadHandler(OcxPropertyHandler) override {}
  void STDMETHODCALLTYPE SetPropertyWriteHandler(OcxPropertyHandler) override {}
  void STDMETHODCALLTYPE SetUserMode(BOOL) override {}
  // Does nothing for the same reason: deleting an object that a test holds as a local would
  // corrupt memory.
  void STDMETHODCALLTYPE DeleteThis(unsigned) override {}
  int STDMETHODCALLTYPE ConnectEvents() override { return 0; }
  int STDMETHODCALLTYPE SetCallback(IOcxCallback*) override { return 0; }
  HRESULT STDMETHODCALLTYPE Reserved21(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved22(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved23(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }

 private:
  // Notes the call first and answers afterwards, so failed calls are recorded too.
  HRESULT Record(const char* kind, const char* name, int count, VARIANT* args, VARIANT* out) {
    // A std::string must not be built from a null pointer, so a null name is recorded as a visible
    // marker.
    Call call{kind, name ? name : "(null)", {}, {}};
    for (int i = 0; i < count && args; ++i) {
      call.types.push_back(args[i].vt);
      // The argument is converted into a separate VARIANT and stays unchanged; a VT_I4 of 7 is
      // recorded as "7". An argument with no text form, or a null BSTR, gives an empty string,
      // which keeps both vectors the same length. Each wide character is narrowed to one char,
      // which preserves ASCII text.
      VARIANT text;
      VariantInit(&text);
      call.values.push_back(VariantChangeType(&text, &args[i], 0, VT_BSTR) == S_OK && text.bstrVal
                                ? std::string(text.bstrVal, text.bstrVal + SysStringLen(text.bstrVal))
                                : std::string());
      VariantClear(&text);
    }
    calls.push_back(call);
    // On a failure `out` is not touched. VariantCopy clears the target before copying, so the
    // caller has to pass an initialised VARIANT.
    if (SUCCEEDED(answer) && out)
      VariantCopy(out, &result);
    return answer;
  }
};

}  // namespace tolq::axc::testing
