/*
 * Answers what a hosted control asks of its host and carries its events back out. The control
 * starts from ClientSite, whose QueryInterface hands out the separate site objects. Place has to
 * run before the control receives the site, since it supplies the window and rectangle and creates
 * the frame. The user mode set through ClientSite is read back by the control from
 * AmbientDispatch. Events take the opposite way, entering EventSink::Invoke and leaving through
 * the caller's handler table or callback.
 */
#include "Sites.h"

#include <cmath>

namespace tolq::ax {

// --- in-place frame --------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE InPlaceFrame::QueryInterface(REFIID iid, void** out) {
  // These are the base interfaces of IOleInPlaceFrame, so one pointer serves all three.
  if (out && (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceUIWindow))) {
    *out = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
  }
  return ComObject::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE InPlaceFrame::GetWindow(HWND* out) {
  if (!out)
    return E_POINTER;
  *out = window_;
  return S_OK;
}

// The control's menu is not installed; only the menu bar is redrawn. DrawMenuBar needs the window
// that owns the bar, and window_ may be a child, hence the climb to its root.
HRESULT STDMETHODCALLTYPE InPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) {
  if (window_)
    DrawMenuBar(GetAncestor(window_, GA_ROOT));
  return S_OK;
}

// --- in-place site ---------------------------------------------------------------------

void InPlaceSite::Place(HWND parent, const RECT& rect) {
  parent_ = parent;
  rect_ = rect;
  frame_ = ComPtr<InPlaceFrame>::Adopt(new (std::nothrow) InPlaceFrame(parent));
}

HRESULT STDMETHODCALLTYPE InPlaceSite::GetWindow(HWND* out) {
  if (!out)
    return E_POINTER;
  *out = parent_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE InPlaceSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                        LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (!frame || !document || !position || !clip)
    return E_POINTER;
  *frame = frame_.get();
  *document = frame_.get();
  if (frame_) {
    // The same object goes out as frame and as document window, and the control releases each
    // separately, so two references are taken.
    frame_->AddRef();
    frame_->AddRef();
  }
  *position = rect_;
  *clip = rect_;
  // The info structure is optional. It names no frame window and no accelerator table.
  if (info) {
    info->cb = sizeof(OLEINPLACEFRAMEINFO);
    info->fMDIApp = TRUE;
    info->hwndFrame = nullptr;
    info->haccel = nullptr;
  }
  return S_OK;
}

// --- control site ----------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE ControlSite::GetExtendedControl(IDispatch** out) {
  if (out)
    *out = nullptr;
  return E_NOTIMPL;
}

// A HIMETRIC unit is 0.01 mm and a container unit 0.1 mm, with y reversed. Integer division drops
// the last digit: (1234, 567) becomes (123, -56). Without the HIMETRICTOCONTAINER flag the call
// converts back, so (12.7, -3) gives (127, 30). Null pointers leave everything untouched and still
// succeed.
HRESULT STDMETHODCALLTYPE ControlSite::TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) {
  if (!himetric || !container)
    return S_OK;
  if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
    container->x = static_cast<float>(himetric->x / 10);
    container->y = static_cast<float>(himetric->y / -10);
  } else {
    himetric->x = static_cast<LONG>(std::trunc(container->x * 10.0));
    himetric->y = static_cast<LONG>(std::trunc(-(container->y * 10.0)));
  }
  return S_OK;
}

// --- ambient dispatch ------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AmbientDispatch::GetTypeInfoCount(UINT* count) {
  if (count)
    *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE AmbientDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
  if (out)
    *out = nullptr;
  return E_NOTIMPL;
}

// Ambient properties are reached by their fixed DISPIDs, so no lookup by name is offered.
HRESULT STDMETHODCALLTYPE AmbientDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  if (ids && count)
    ids[0] = 0;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AmbientDispatch::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS*,
                                                  VARIANT* result, EXCEPINFO*, UINT*) {
  // Only property reads of the ambient properties.
  if (!IsEqualIID(iid, IID_NULL) || !(flags & DISPATCH_PROPERTYGET))
    return DISP_E_MEMBERNOTFOUND;
  // The local variant stands in when the caller passes no result, so the switch can write without
  // testing.
  VARIANT local;
  VARIANT* answer = result ? result : &local;
  VariantInit(answer);
  answer->vt = VT_BOOL;
  switch (id) {
    case DISPID_AMBIENT_BACKCOLOR:
      answer->vt = VT_I4;
      // The system colour is read on each request, so a control that asks again after a colour
      // change gets the current one.
      answer->lVal = static_cast<LONG>(GetSysColor(COLOR_BTNFACE));
      return S_OK;
    case DISPID_AMBIENT_USERMODE:
      // The stored mode's low 16 bits: 1 in user mode, not VARIANT_TRUE.
      answer->boolVal = static_cast<VARIANT_BOOL>(userMode_ & 0xFFFF);
      return S_OK;
    // The control is told that its interface is live and that it should draw neither grab handles
    // nor hatching.
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
      answer->boolVal = 0;
      return S_OK;
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
      answer->boolVal = 1;
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// --- client site -----------------------------------------------------------------------

ClientSite::ClientSite()
    : control_(ComPtr<ControlSite>::Adopt(new (std::nothrow) ControlSite)),
      inPlace_(ComPtr<InPlaceSite>::Adopt(new (std::nothrow) InPlaceSite)),
      ambient_(ComPtr<AmbientDispatch>::Adopt(new (std::nothrow) AmbientDispatch)) {}

// The in-place site, control site and ambient dispatch count their own references, so holding one
// does not hold the client site. services_ forwards its counting to the client site instead.
HRESULT STDMETHODCALLTYPE ClientSite::QueryInterface(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  IUnknown* answer = nullptr;
  if (IsEqualIID(iid, IID_IOleInPlaceSite))
    answer = inPlace_.get();
  else if (IsEqualIID(iid, IID_IOleControlSite))
    answer = control_.get();
  else if (IsEqualIID(iid, IID_IDispatch))
    answer = ambient_.get();
  else if (IsEqualIID(iid, IID_IServiceProvider))
    answer = &services_;
  else
    return ComObject::QueryInterface(iid, out);
  *out = answer;
  // A part is null here when its allocation in the constructor failed.
  if (!answer)
    return E_NOINTERFACE;
  answer->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ClientSite::GetMoniker(DWORD, DWORD, IMoniker** out) {
  if (out)
    *out = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ClientSite::GetContainer(IOleContainer** out) {
  if (!out)
    return E_POINTER;
  *out = &container_;
  // container_ is embedded, so this reference counts on the client site and keeps the whole object
  // alive.
  container_.AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ClientSite::Services::QueryService(REFGUID, REFIID, void** out) {
  if (out)
    *out = nullptr;
  return E_NOINTERFACE;
}

// --- event sink ------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE EventSink::QueryInterface(REFIID iid, void** out) {
  // A connection point commonly asks the sink for the event interface itself during Advise and
  // refuses it otherwise. The IDispatch pointer serves because a dispinterface is called through
  // IDispatch.
  if (out && IsEqualIID(iid, events_)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return ComObject::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE EventSink::GetTypeInfoCount(UINT* count) {
  if (count)
    *count = 0;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
  if (out)
    *out = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  if (ids && count)
    ids[0] = 0;
  return E_NOTIMPL;
}

// In handler mode S_OK means that a handler ran; an event without a match is answered with "not
// found".
HRESULT STDMETHODCALLTYPE EventSink::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                            VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  if (!IsEqualIID(iid, IID_NULL))
    return E_INVALIDARG;
  // Handlers and callback thus receive a valid variant even when the control wants no result.
  VARIANT local;
  VARIANT* answer = result ? result : &local;
  VariantInit(answer);
  if (toCallback_) {
    // The later versions hand every event on and answer "not found" in every case.
    if ((flags & DISPATCH_METHOD) && callback_)
      callback_->FireEvent(id, params, answer, exception, argError);
    return DISP_E_MEMBERNOTFOUND;
  }
  // A context of 0 counts as not set and holds back all events, even those with a matching
  // handler.
  if (!(flags & DISPATCH_METHOD) || !table_ || table_->count <= 0 || !table_->entries || !context_)
    return DISP_E_MEMBERNOTFOUND;
  for (int i = 0; i < table_->count; ++i) {
    const OcxEventHandlerEntry& entry = table_->entries[i];
    // The first entry with both the id and a handler wins. For event 5 and the entries (5, null),
    // (5, A), (5, B), A runs and B is never reached.
    if (entry.id == id && entry.handler) {
      entry.handler(context_, params, answer, exception, argError);
      // Returning at once also means the table is not read again after the handler, which may
      // itself have replaced it through SetEventHandlers.
      return S_OK;
    }
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace tolq::ax
