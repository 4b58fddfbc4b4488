/*
 * Creates the test window and routes its messages. The constructor hands the object's address to
 * CreateWindowExA, Proc stores it in the window's user data, and later messages find their way
 * back through it to received_.
 */
#include "HostWindow.h"

namespace tolq::testing {

namespace {
constexpr char kClassName[] = "TolqTestHostWindow";

void RegisterOnce(WNDPROC proc) {
  // The static initializer runs once per process, so further windows reuse the class.
  static const ATOM atom = [proc] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    return RegisterClassA(&wc);
  }();
  (void)atom;
}
}  // namespace

HostWindow::HostWindow() {
  RegisterOnce(&HostWindow::Proc);
  window_.reset(CreateWindowExA(0, kClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, GetModuleHandleA(nullptr), this));
}

void HostWindow::PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

LRESULT CALLBACK HostWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before this one find no object and take the default path.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Records 0x0400 through 0xBFFF; registered messages, from 0xC000 up, go to DefWindowProcA.
  if (self && message >= WM_USER && message < 0xC000) {
    self->received_.push_back({message, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace tolq::testing
