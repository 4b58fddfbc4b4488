// Information windows: a component's info text (rich text) shown read-only in a small
// modeless dialog titled with the component's name. Any number may be open; the rich-edit
// library is loaded with the first and unloaded with the last.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <richedit.h>
#include <richole.h>

#include "base/ComObject.h"

inline constexpr IID kRichEditOleCallbackIid = {0x00020D03, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
TOLQ_INTERFACE_ID(IRichEditOleCallback, kRichEditOleCallbackIid);

// The rich edit's OLE callback: new storages for embedded objects come from a temporary
// compound file; everything else is refused or accepted by a fixed answer. The creator's
// reference is the window's.
class CShowInfoRichEditOleCallback final : public tolq::ComObject<IRichEditOleCallback> {
 public:
  // Creates the temporary compound file; false when it cannot be made.
  bool CreateRootStorage();

  HRESULT STDMETHODCALLTYPE GetNewStorage(LPSTORAGE* storage) override;
  HRESULT STDMETHODCALLTYPE GetInPlaceContext(LPOLEINPLACEFRAME*, LPOLEINPLACEUIWINDOW*,
                                              LPOLEINPLACEFRAMEINFO) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ShowContainerUI(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryInsertObject(LPCLSID, LPSTORAGE, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteObject(LPOLEOBJECT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE QueryAcceptData(LPDATAOBJECT, CLIPFORMAT*, DWORD, BOOL, HGLOBAL) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDragDropEffect(BOOL, DWORD, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetContextMenu(WORD, LPOLEOBJECT, CHARRANGE*, HMENU*) override { return E_NOTIMPL; }

 private:
  ~CShowInfoRichEditOleCallback() override;

  IStorage* root_ = nullptr;
  int storages_ = 0;
};

// Opens an information window titled "Modan Info - " and the name, with the text (copied)
// streamed in as rich text; returns the window, or null when no rich-edit library loads or
// the window cannot be made.
HWND ShowInfoWindow(const char* componentName, const char* text);
// Closes one information window (its close button and close box do the same).
void CloseInfoWindow(HWND window);
// Closes every information window still open.
void CloseAllInfoWindows();
int OpenInfoWindowCount();
// The rich edit of an information window, or null.
HWND InfoWindowText(HWND window);
INT_PTR CALLBACK InfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
