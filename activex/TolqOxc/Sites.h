// The OLE site objects a container gives its one control: the client site with the objects
// hanging from it (in-place site and frame, control site, ambient dispatch, service
// provider, OLE container) and the event sink. Each lives while the container or the control
// still holds it; none outlives its last reference, none dies before it.
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "base/ComObject.h"
#include "base/Handles.h"
#include "OcxInterfaces.h"

namespace tolq::ax {

class InPlaceFrame final : public ComObject<IOleInPlaceFrame> {
 public:
  explicit InPlaceFrame(HWND window) : window_(window) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override;
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  // Every key counts as handled.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_OK; }

 private:
  HWND window_;
};

// Answers only IUnknown and IOleInPlaceSite: controls activate with a window of their own.
class InPlaceSite final : public ComObject<IOleInPlaceSite> {
 public:
  void Place(HWND parent, const RECT& rect);
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

 private:
  HWND parent_ = nullptr;
  RECT rect_ = {};
  ComPtr<InPlaceFrame> frame_;
};

class ControlSite final : public ComObject<IOleControlSite> {
 public:
  HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** out) override;
  // HIMETRIC to container units (tenths of a millimetre, y downward) and back.
  HRESULT STDMETHODCALLTYPE TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnFocus(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override { return E_NOTIMPL; }
};

// The ambient properties the container answers.
class AmbientDispatch final : public ComObject<IDispatch> {
 public:
  void SetUserMode(LONG mode) { userMode_ = mode; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

 private:
  LONG userMode_ = 0;
};

class ClientSite final : public ComObject<IOleClientSite> {
 public:
  ClientSite();
  void Place(HWND parent, const RECT& rect) { inPlace_->Place(parent, rect); }
  void SetUserMode(LONG mode) { ambient_->SetUserMode(mode); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override;
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override;
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return S_OK; }

 private:
  // The service provider and the OLE container live inside the client site and count on it.
  class Services final : public IServiceProvider {
   public:
    explicit Services(ClientSite* site) : site_(site) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return site_->QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return site_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return site_->Release(); }
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID, REFIID, void** out) override;

   private:
    ClientSite* site_;
  };
  class Container final : public IOleContainer {
   public:
    explicit Container(ClientSite* site) : site_(site) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return site_->QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return site_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return site_->Release(); }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumObjects(DWORD, IEnumUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockContainer(BOOL) override { return S_OK; }

   private:
    ClientSite* site_;
  };

  ComPtr<ControlSite> control_;
  ComPtr<InPlaceSite> inPlace_;
  ComPtr<AmbientDispatch> ambient_;
  Services services_{this};
  Container container_{this};
};

// The sink of the control's default source interface. The first version calls the caller's
// handler table; the later ones hand every event to the caller's callback.
class EventSink final : public ComObject<IDispatch> {
 public:
  EventSink(const IID& events, bool toCallback) : events_(events), toCallback_(toCallback) {}
  void SetHandlers(const OcxEventHandlerTable* table) { table_ = table; }
  void SetContext(OcxContext context) { context_ = context; }
  void SetCallback(IOcxCallback* callback) { callback_ = callback; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) override;

 private:
  IID events_;
  bool toCallback_;
  const OcxEventHandlerTable* table_ = nullptr;  // the container's copy
  OcxContext context_ = 0;
  IOcxCallback* callback_ = nullptr;  // the caller's, no reference of its own
};

}  // namespace tolq::ax
