/*
 * Drives a window element on a fake message engine with real Win32 host windows and records what
 * it sends. SetUp installs a handler that stores each routed output as a SentOutput; Make then
 * builds the element, attaches it to two ViewWindow hosts and empties that record. Gui, Standard,
 * Input and SetProperty feed the element, while Count, Last and GuiSent read outputs_. A deferred
 * message comes back through the host's window procedure into the element's input 1.
 */
#include "WindowFixture.h"

#include <commctrl.h>

#include <cstring>

#include "AppWindowProc.h"
#include "framework/EngineServices.h"
#include "framework/SubclassRegistry.h"
#include "framework/WindowMap.h"

namespace tolq::wnd::testing {
namespace {

// Shared by the whole process and not reset between tests, so compare the count before and after
// an action.
int hotKeyMessages = 0;
WPARAM lastHotKeyState = 0;

LRESULT CALLBACK HotKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == AWM_HOTKEYS) {
    ++hotKeyMessages;
    lastHotKeyState = wParam;
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A class of the same behaviour as a system class, under another name.
void RegisterLike(const char* systemClass, const char* name) {
  WNDCLASSA wc{};
  // The copy keeps the system class's window procedure together with the extra window bytes that
  // procedure relies on; only owner and name change.
  GetClassInfoA(nullptr, systemClass, &wc);
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace

void RegisterStandInClasses() {
  // The static initialiser runs once per process, so SetUp and the ViewWindow constructor can both
  // call this without registering a class twice.
  static const bool registered = [] {
    // Must precede the copy of the status bar class, because it registers the class GetClassInfoA
    // looks up.
    InitCommonControls();
    RegisterLike("BUTTON", "SORVAButton");
    RegisterLike(STATUSCLASSNAMEA, "SORVAStatusbar");
    WNDCLASSA hotKey{};
    hotKey.lpfnWndProc = HotKeyProc;
    hotKey.hInstance = GetModuleHandleA(nullptr);
    hotKey.lpszClassName = "SORVALHotKeyWindow";
    RegisterClassA(&hotKey);
    for (const char* name : {kTestHostClass, kRuntimeHostClass}) {
      WNDCLASSA host{};
      host.lpfnWndProc = &ViewWindow::Proc;
      host.hInstance = GetModuleHandleA(nullptr);
      host.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      host.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      host.lpszClassName = name;
      RegisterClassA(&host);
    }
    return RegisterAppWindowClass(GetModuleHandleA(nullptr));
  }();
  (void)registered;
}

std::string WindowText(HWND window) {
  char text[128] = "";
  // A title of 128 or more characters is cut to 127; a failed call leaves the empty string.
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

int HotKeyMessages() { return hotKeyMessages; }
WPARAM LastHotKeyState() { return lastHotKeyState; }

ViewWindow::ViewWindow(const char* className) {
  RegisterStandInClasses();
  // Proc receives this object's raw address as the creation parameter, so the object must not move
  // while the window lives. window_ is the last member and is therefore destroyed first, while
  // received and deferred_ still exist for Proc.
  window_.reset(CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 500, 400, nullptr,
                                nullptr, GetModuleHandleA(nullptr), this));
}

int ViewWindow::Count(UINT message) const {
  int n = 0;
  for (UINT m : received)
    n += m == message;
  return n;
}

LRESULT CALLBACK ViewWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find a null pointer and get default handling.
  // WM_NCCREATE itself also goes on to DefWindowProcA, since creation fails if it returns FALSE.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ViewWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Registered messages (0xC000 and up) are left out, and the mouse range ends before the wheel
  // messages.
  const bool watched = (message >= WM_USER && message < 0xC000) || message == WM_CLOSE ||
                       (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK);
  if (self && watched) {
    self->received.push_back(message);
    if (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK)
      self->lastMouseKeys = wParam;
    if (message == HM_DEFERREDOUTPUT && self->deferred_)
      self->deferred_(reinterpret_cast<BSTMESSAGE*>(wParam));
    // Watched messages get no default handling, so WM_CLOSE is recorded but does not destroy the
    // window.
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void WindowTest::SetUp() {
  RegisterStandInClasses();
  CreateHwndMap();
  engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
    SentOutput sent{output, {}, {}, {}, {}};
    if (data && size > 0 && !IsImpuls(data, size))
      sent.data.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
    // The size has to match before the datum is read as a structure; the string is copied by its
    // length, not up to a terminator.
    if (output == kOutputProperty && size == int(sizeof(PinString)))
      sent.text.assign(static_cast<PinString*>(data)->text, static_cast<PinString*>(data)->length);
    if (output == 1 && size == int(sizeof(GUIMESSAGE))) {
      sent.gui = *static_cast<GUIMESSAGE*>(data);
      // sent.gui keeps only the sender's vpParam pointer, so the notification behind it is copied
      // here to stay readable after the call.
      if (sent.gui.Message == GUIMSG_COMMAND && sent.gui.vpParam)
        sent.command = *static_cast<ControlNotification*>(sent.gui.vpParam);
    }
    // Recorded before the callback runs, so onOutput_ can already find this output; outputs it
    // provokes in turn are stored after it.
    outputs_.push_back(sent);
    if (onOutput_)
      onOutput_(output);
  });
}

void WindowTest::TearDown() {
  // Cleared first so that outputs sent while the element is destroyed no longer run the test's
  // callback. host_ must go before Pump, because its deferred callback uses element_, which is
  // null by then.
  onOutput_ = nullptr;
  element_.reset();
  host_.reset();
  diagramView_.reset();
  Pump();
  FreeSubclassRegistry();
  FreeHwndMap();
  ReleaseMessageEngine();
  SetPressClock(nullptr);
}

namespace {

std::unique_ptr<CWindow> NewWindowElement(int type) {
  switch (type) {
    case 1:
      return std::make_unique<CWindow>();
    case 2:
      return std::make_unique<CWindow2>();
    case 3:
      return std::make_unique<CWindow3>();
    default:
      return std::make_unique<CWindow4>();
  }
}

}  // namespace

// Needs the hosts from an earlier Make. Outputs of the new element land in the same outputs_,
// which is not cleared here, and deferred messages arriving at host_ still go to element_, not to
// this one.
std::unique_ptr<CWindow> WindowTest::MakeAnother(int type, int level, int instanceId) {
  std::unique_ptr<CWindow> element = NewWindowElement(type);
  HWND views[] = {diagramView_->hwnd(), host_->hwnd()};
  for (int view : {0, SHELL_VIEW}) {
    // The view number doubles as the index into views: 0 is the diagram view, SHELL_VIEW the host.
    GUIMESSAGE host{GUIMSG_HOSTWINDOW, nullptr, view, &views[view]};
    element->MessageToElObj(context_, kElementId, 2, &host);
  }
  for (int i = 0; i < level; ++i)
    StandardTo(*element, STDMSG_LEVELUP);
  StandardTo(*element, STDMSG_DISPLAYMODE, kEditMode, diagramView_->hwnd());
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instanceId, nullptr};
  element->MessageToElObj(context_, kElementId, 2, &attach);
  return element;
}

void WindowTest::GuiTo(CWindow& element, int message, void* vpParam) {
  GUIMESSAGE msg{message, nullptr, SHELL_VIEW, vpParam};
  element.MessageToElObj(context_, kElementId, 2, &msg);
}

void WindowTest::StandardTo(CWindow& element, int message, int intParam, void* vpParam) {
  BSTMESSAGE msg{message, nullptr, intParam, vpParam};
  element.MessageToElObj(context_, kElementId, 1, &msg);
}

void WindowTest::InputTo(CWindow& element, int input, void* data) {
  element.MessageToElObj(context_, kElementId, input, data);
}

void WindowTest::SetPropertyOf(CWindow& element, int id, const char* text) {
  // The record points at the caller's text and counts no terminator: "abc" is passed with length
  // 3.
  PropertyAssignment record{id, {static_cast<std::int32_t>(std::strlen(text)), text}};
  InputTo(element, kInputSetProperty, &record);
}

void WindowTest::Make(int type, int level, const char* hostClass) {
  element_ = NewWindowElement(type);
  host_ = std::make_unique<ViewWindow>(hostClass);
  diagramView_ = std::make_unique<ViewWindow>();
  // element_ is looked up when the message arrives, so the callback follows a later replacement of
  // the element.
  host_->OnDeferred([this](BSTMESSAGE* msg) { element_->MessageToElObj(context_, kElementId, 1, msg); });
  ShowWindow(host_->hwnd(), SW_SHOWNOACTIVATE);
  HWND views[] = {diagramView_->hwnd(), host_->hwnd()};
  Gui(GUIMSG_HOSTWINDOW, 0, &views[0]);
  Gui(GUIMSG_HOSTWINDOW, SHELL_VIEW, &views[1]);
  for (int i = 0; i < level; ++i)
    Standard(STDMSG_LEVELUP);
  Standard(STDMSG_DISPLAYMODE, kEditMode, diagramView_->hwnd());
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, kInstanceId, nullptr};
  element_->MessageToElObj(context_, kElementId, 2, &attach);
  // Drops what the element sent while being set up, so a test counts from the attached state.
  outputs_.clear();
}

void WindowTest::Gui(int message, int view, void* vpParam) {
  GUIMESSAGE msg{message, nullptr, view, vpParam};
  element_->MessageToElObj(context_, kElementId, 2, &msg);
}

void WindowTest::Standard(int message, int intParam, void* vpParam) {
  BSTMESSAGE msg{message, nullptr, intParam, vpParam};
  element_->MessageToElObj(context_, kElementId, 1, &msg);
}

void WindowTest::Input(int input, void* data) { element_->MessageToElObj(context_, kElementId, input, data); }

void WindowTest::SetProperty(int id, const char* text) { SetPropertyOf(*element_, id, text); }

void WindowTest::RunMode(int mode) { Standard(STDMSG_DISPLAYMODE, mode, diagramView_->hwnd()); }

void PumpMessages() {
  MSG msg;
  // Returns as soon as the queue is empty instead of waiting; messages posted during a dispatch
  // are handled in the same call.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

int WindowTest::Count(int output) const {
  int n = 0;
  for (const SentOutput& sent : outputs_)
    n += sent.output == output;
  return n;
}

// Searches from the newest output back. The pointer leads into outputs_, so recording another
// output can invalidate it.
const SentOutput* WindowTest::Last(int output) const {
  for (auto it = outputs_.rbegin(); it != outputs_.rend(); ++it)
    if (it->output == output)
      return &*it;
  return nullptr;
}

std::vector<GUIMESSAGE> WindowTest::GuiSent(int message) const {
  std::vector<GUIMESSAGE> found;
  for (const SentOutput& sent : outputs_)
    if (sent.output == 1 && sent.gui.Message == message)
      found.push_back(sent.gui);
  return found;
}

}  // namespace tolq::wnd::testing
