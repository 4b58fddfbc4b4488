// A container object: hosts one control in the caller's parent window and drives it by
// name, places it, shows its property frame, persists it through a property bag, switches
// its ambient user mode and delivers its events. The three versions differ in how
// properties and events reach the caller (handler functions, or the IOcxCallback).
#pragma once
#include <windows.h>
#include <ocidl.h>

#include <vector>

#include "base/ComObject.h"
#include "base/Handles.h"
#include "OcxInterfaces.h"
#include "PropertyBag.h"
#include "Sites.h"

namespace tolq::ax {

enum class ContainerVersion { kFirst = 1, kSecond = 2, kThird = 3 };

class OcxContainer final : public ComObject<IOcxContainer3> {
 public:
  explicit OcxContainer(ContainerVersion version);
  ~OcxContainer() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

  HRESULT STDMETHODCALLTYPE CreateControlByProgId(const char* progId, const RECT* rect, HWND parent,
                                                  OcxContext context) override;
  int STDMETHODCALLTYPE CreateControlByClsid(DWORD w0, DWORD w1, DWORD w2, DWORD w3, const RECT* rect, HWND parent,
                                             OcxContext context) override;
  HRESULT STDMETHODCALLTYPE InvokeMethodByName(const char* name, int count, VARIANT* args, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE GetPropertyByName(const char* name, int count, VARIANT* args, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE PutPropertyByName(const char* name, int count, VARIANT* args, VARIANT* result) override;
  int STDMETHODCALLTYPE SetEventHandlers(const OcxEventHandlerTable* table) override;
  int STDMETHODCALLTYPE SetControlRects(const RECT* position, const RECT* clip) override;
  int STDMETHODCALLTYPE ShowControlPropertyFrame(HWND owner, const char* caption) override;
  HWND STDMETHODCALLTYPE GetControlWindow() override { return window_; }
  IDispatch* STDMETHODCALLTYPE GetControlDispatch() override { return dispatch_.get(); }
  HRESULT STDMETHODCALLTYPE LoadControlProperties() override;
  HRESULT STDMETHODCALLTYPE SaveControlProperties() override;
  void STDMETHODCALLTYPE SetPropertyReadHandler(OcxPropertyHandler handler) override { bag_.SetReadFunction(handler); }
  void STDMETHODCALLTYPE SetPropertyWriteHandler(OcxPropertyHandler handler) override { bag_.SetWriteFunction(handler); }
  void STDMETHODCALLTYPE SetUserMode(BOOL userMode) override;
  void STDMETHODCALLTYPE DeleteThis(unsigned flags) override;
  int STDMETHODCALLTYPE ConnectEvents() override;
  int STDMETHODCALLTYPE SetCallback(IOcxCallback* callback) override;
  HRESULT STDMETHODCALLTYPE Reserved21(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved22(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved23(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }

 private:
  bool Later() const { return version_ != ContainerVersion::kFirst; }
  HRESULT CreateControl(const RECT* rect, HWND parent, OcxContext context);
  void Activate(HWND parent);
  HRESULT CallByName(const char* name, int count, VARIANT* args, VARIANT* result, WORD flags);
  // The control's default source interface: from its class information, or else from its
  // type library; false without one. fromClassInfo tells which.
  bool FindEventInterface(IID* iid, bool* fromClassInfo);
  // Ends the control and lets go of everything (the destructor's work).
  void Shutdown();

  ContainerVersion version_;
  CLSID clsid_ = {};
  RECT rect_ = {};
  bool created_ = false;
  ComPtr<IOleObject> object_;
  ComPtr<IDispatch> dispatch_;
  ComPtr<IOleInPlaceObject> inPlace_;
  ComPtr<IPersistPropertyBag> persist_;
  ComPtr<ISpecifyPropertyPages> pages_;
  HWND window_ = nullptr;
  ComPtr<ClientSite> site_;
  CPropertyBag bag_;    // first version
  CPropertyBag2 bag2_;  // later versions
  ComPtr<EventSink> sink_;
  ComPtr<IConnectionPoint> eventPoint_;
  DWORD cookie_ = 0;
  std::vector<OcxEventHandlerEntry> handlers_;
  OcxEventHandlerTable handlerTable_ = {};
  IOcxCallback* callback_ = nullptr;  // the caller's, without a reference of its own
};

}  // namespace tolq::ax
