// A stand-in view-1 host window for the library's tests in a real engine: what an element
// sends through the window route is delivered by the engine instance along the element's
// path, as the development environment's document windows do.
#pragma once
#include <windows.h>

#include "Delivery.h"
#include "Handles.h"
#include "Instance.h"
#include "TolqMessages.h"

namespace tolq::axc::testing {

using tolq::engine::Dispatcher;
using tolq::engine::Instance;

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
    if (message == HM_DEFERREDOUTPUT && wParam && lParam) {
      auto* owner = reinterpret_cast<Instance*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      Dispatcher::Call call(Dispatcher::Get());
      owner->DeliverMessage(reinterpret_cast<const int*>(lParam), reinterpret_cast<BSTMESSAGE*>(wParam));
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  tolq::UniqueWindow window_;
};


}  // namespace tolq::axc::testing
