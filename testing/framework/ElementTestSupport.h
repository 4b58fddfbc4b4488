// Shared pieces of the element-object tests: a window that answers private messages
// through a callback while they are being sent, and a message-engine fixture.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "framework/EngineServices.h"
#include "FakeEngine.h"
#include "base/Handles.h"

namespace tolq::testing {

// A hidden window that hands every message at or above WM_USER, every client mouse
// message and WM_COMMAND to a callback while it is sent, so that a test can look at
// records that live only during the SendMessage.
class CallbackWindow {
 public:
  using Callback = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

  explicit CallbackWindow(HWND parent = nullptr, DWORD style = WS_OVERLAPPEDWINDOW) {
    static const ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &CallbackWindow::Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "TolqTestCallbackWindow";
      wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      return RegisterClassA(&wc);
    }();
    (void)atom;
    window_.reset(CreateWindowExA(0, "TolqTestCallbackWindow", "", style, 0, 0, 400, 300, parent,
                                  nullptr, GetModuleHandleA(nullptr), this));
  }
  HWND hwnd() const { return window_.get(); }
  void OnMessage(Callback callback) { callback_ = std::move(callback); }
  // lParam of the latest message of that number (0 when none came).
  LPARAM LastLParam(UINT message) const {
    auto it = last_.find(message);
    return it == last_.end() ? 0 : it->second;
  }
  int Count(UINT message) const {
    int n = 0;
    for (UINT m : received_)
      n += m == message;
    return n;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CallbackWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    const bool watched = (message >= WM_USER && message < 0xC000) || message == WM_COMMAND ||
                         (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK);
    if (self && watched) {
      self->last_[message] = lParam;
      self->received_.push_back(message);
      return self->callback_ ? self->callback_(message, wParam, lParam) : 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  Callback callback_;
  std::vector<UINT> received_;
  std::map<UINT, LPARAM> last_;
  UniqueWindow window_;
};

// A fake message engine registered for the library's first output; the process-wide
// holder is emptied after every test.
class WithMessageEngine : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseMessageEngine(); }

  FakeMessageEngine engine_;
  ScopedClassRegistration registration_{CLSID_MessageEngine, &engine_};
};

}  // namespace tolq::testing
