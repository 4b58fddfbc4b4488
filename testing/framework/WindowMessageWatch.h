// Sees the messages a window is sent while it is alive, each before the window's own procedure
// handles it (a record a message points to may live only that long). The window's procedure is
// put back when the watch goes. One watch per window at a time.
#pragma once
#include <windows.h>

#include <functional>
#include <utility>

namespace tolq::testing {

class WindowMessageWatch {
 public:
  using Watcher = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

  WindowMessageWatch(HWND window, Watcher watcher) : window_(window), watcher_(std::move(watcher)) {
    SetPropA(window_, kSelf, this);
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowMessageWatch::Proc)));
  }
  ~WindowMessageWatch() {
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    RemovePropA(window_, kSelf);
  }
  WindowMessageWatch(const WindowMessageWatch&) = delete;
  WindowMessageWatch& operator=(const WindowMessageWatch&) = delete;

 private:
  static constexpr const char* kSelf = "WindowMessageWatch";
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<WindowMessageWatch*>(GetPropA(window, kSelf));
    if (self && self->watcher_)
      self->watcher_(message, wParam, lParam);
    return CallWindowProcA(self ? self->previous_ : DefWindowProcA, window, message, wParam, lParam);
  }

  HWND window_;
  Watcher watcher_;
  WNDPROC previous_ = nullptr;
};

}  // namespace tolq::testing
