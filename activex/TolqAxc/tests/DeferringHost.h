// A stand-in view-1 host window for the library's tests in a real engine: what an element
// sends through the window route is delivered by the engine instance along the element's
// path, as the development environment's document windows do.
#pragma once
#include <windows.h>

#include "engine/src/Delivery.h"
#include "base/Handles.h"
#include "engine/src/Instance.h"
#include "engine/include/TolqMessages.h"

namespace tolq::axc::testing {

using tolq::engine::Dispatcher;
using tolq::engine::Instance;

// What an element sends through the window route, delivered along its path in `owner`;
// false for every other message.
inline bool DeliverDeferred(Instance* owner, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != HM_DEFERREDOUTPUT || !owner || !wParam || !lParam)
    return false;
  Dispatcher::Call call(Dispatcher::Get());
  owner->DeliverMessage(reinterpret_cast<const int*>(lParam), reinterpret_cast<BSTMESSAGE*>(wParam));
  return true;
}

class DeferringHost {
 public:
  explicit DeferringHost(Instance* instance) {
    static const ATOM atom = [] {
      WNDCLASSA c{};
      c.lpfnWndProc = Proc;
      c.hInstance = GetModuleHandleA(nullptr);
      c.lpszClassName = "AxcDeferringHost";
      return RegisterClassA(&c);
    }();
    (void)atom;
    window_.reset(CreateWindowExA(0, "AxcDeferringHost", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), instance));
  }
  HWND hwnd() const { return window_.get(); }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    if (DeliverDeferred(reinterpret_cast<Instance*>(GetWindowLongPtrA(window, GWLP_USERDATA)), message, wParam,
                        lParam))
      return 0;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  tolq::UniqueWindow window_;
};

// An existing host window (a test fixture's view-1 window) that delivers the window route
// while this object lives; everything else goes to the window's own procedure.
class DeferringWindow {
 public:
  DeferringWindow(HWND window, Instance* instance) : window_(window) {
    SetPropA(window_, kOwnerProp, instance);
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DeferringWindow::Proc)));
    SetPropA(window_, kPreviousProp, reinterpret_cast<HANDLE>(previous_));
  }
  ~DeferringWindow() {
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    RemovePropA(window_, kPreviousProp);
    RemovePropA(window_, kOwnerProp);
  }
  DeferringWindow(const DeferringWindow&) = delete;
  DeferringWindow& operator=(const DeferringWindow&) = delete;

 private:
  static constexpr char kOwnerProp[] = "AxcDeferringOwner";
  static constexpr char kPreviousProp[] = "AxcDeferringPrevious";
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (DeliverDeferred(static_cast<Instance*>(GetPropA(window, kOwnerProp)), message, wParam, lParam))
      return 0;
    return CallWindowProcA(reinterpret_cast<WNDPROC>(GetPropA(window, kPreviousProp)), window, message, wParam,
                           lParam);
  }
  HWND window_;
  WNDPROC previous_ = nullptr;
};


}  // namespace tolq::axc::testing
