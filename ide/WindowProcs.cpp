/*
 * Window procedures that pass messages to the shared dispatcher together with a constant for the
 * kind of window they came from. For the frame, the dispatcher's answer decides whether default
 * processing follows; MDI children get default processing in any case. The start-up popup has its
 * own state, one armed window and one mouse hook, which must be dropped when that window is
 * destroyed.
 */
#include "WindowProcs.h"

#include <string>

#include "AppEventDispatcher.h"
#include "AppState.h"
#include "Handles.h"
#include "TolqMessages.h"
#include "resource.h"

namespace {

// An MDI frame needs DefFrameProc with the client window; DefWindowProc would leave out the MDI
// handling of menus, focus and sizing.
LRESULT DefaultFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProcA(window, App().mdiClient, message, wParam, lParam);
}

// The start-up popup: closes itself at the first key, mouse button or loss of focus once
// it is armed. Mouse presses anywhere in the thread reach it through a thread-local hook.
class StartupPopup {
 public:
  // The hook is installed once. Arming again while it is in place only changes which popup gets
  // closed.
  static void Arm(HWND popup) {
    armedPopup_ = popup;
    if (!hook_)
      hook_ = SetWindowsHookExA(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
  }
  static bool IsArmed(HWND popup) { return popup && popup == armedPopup_; }
  // Called for each popup destroyed, but only the armed one takes the hook down, so another
  // popup's end does not disarm it.
  static void Forget(HWND popup) {
    if (popup != armedPopup_)
      return;
    armedPopup_ = nullptr;
    if (hook_)
      UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
  }

 private:
  // In a WH_MOUSE hook `wParam` is the mouse message. The close is posted, so the click still
  // travels on to its own window.
  static LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && armedPopup_ && IsButtonPress(static_cast<UINT>(wParam)))
      PostMessageA(armedPopup_, WM_CLOSE, 0, 0);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // Presses on title bars and borders arrive as separate non-client messages and count too.
  static bool IsButtonPress(UINT message) {
    switch (message) {
      case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
        return true;
      default:
        return false;
    }
  }

  static inline HWND armedPopup_ = nullptr;
  static inline HHOOK hook_ = nullptr;
};

void PaintStartupPopup(HWND popup) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(popup, &paint);
  RECT client;
  GetClientRect(popup, &client);
  std::string text = LoadProgramKey() + "\n\n" + LoadVersionText();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOW));
  RECT box = client;
  // DT_CALCRECT draws nothing and only fits the box to the wrapped text. The height then centres
  // it: 60 in a client height of 200 puts the top at 70.
  DrawTextA(dc, text.c_str(), -1, &box, DT_CENTER | DT_CALCRECT | DT_WORDBREAK);
  int height = box.bottom - box.top;
  box = client;
  box.top = (client.bottom - height) / 2;
  DrawTextA(dc, text.c_str(), -1, &box, DT_CENTER | DT_WORDBREAK);
  EndPaint(popup, &paint);
}

}  // namespace

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CAppEventDispatcher& dispatcher = GetDispatcher();
  // kDefaultProcessing stands for "not handled": a message whose case leaves it so goes on to
  // DefFrameProc after the switch.
  LRESULT result = kDefaultProcessing;
  switch (message) {
    case WM_CREATE:
      result = dispatcher.OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam), window, kSourceFrame);
      break;
    case WM_DESTROY:
      dispatcher.OnDestroy(window, kSourceFrame);
      return 0;
    case WM_CLOSE:
      // Any other answer swallows the message and the window stays open; with kDefaultProcessing
      // the default procedure destroys it.
      if (dispatcher.OnClose(0, 0, window, kSourceFrame) != kDefaultProcessing)
        return 0;
      break;
    case WM_COMMAND:
      result = dispatcher.OnCommand(0, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam),
                                    window, kSourceFrame);
      break;
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
      dispatcher.OnInitMenu(message == WM_INITMENUPOPUP ? 1 : 0, reinterpret_cast<HMENU>(wParam), window,
                            kSourceFrame);
      break;
    case WM_TIMER:
      dispatcher.OnTimer(wParam, window, kSourceFrame);
      break;
    case HM_STARTUP:
    case HM_RESTORE:
    case HM_SYMBOLWINDOW: {
      // The message number itself serves as the request's code, so the three messages share one
      // path.
      HostRequest request{static_cast<int32_t>(message), 0, 0};
      dispatcher.OnHostRequest(window, &request);
      break;
    }
    default:
      break;
  }
  if (result != kDefaultProcessing)
    return result;
  return DefaultFrame(window, message, wParam, lParam);
}

LRESULT CALLBACK MdiChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CAppEventDispatcher& dispatcher = GetDispatcher();
  switch (message) {
    case WM_CREATE:
      dispatcher.OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam), window, kSourceDiagram);
      break;
    case WM_DESTROY:
      dispatcher.OnDestroy(window, kSourceDiagram);
      break;
    default:
      break;
  }
  // Reached after the dispatcher's calls too, since DefMDIChildProc must see the messages that
  // keep the MDI client's state in order. The result of OnCreate is not used.
  return DefMDIChildProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TabCtrlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK RuntimeInitWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK StartupPopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CAppEventDispatcher& dispatcher = GetDispatcher();
  switch (message) {
    case WM_CREATE:
      dispatcher.OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam), window, kSourcePopup);
      return 0;
    case WM_DESTROY:
      // Takes the hook down first, so that no later click posts to a window that is gone.
      StartupPopup::Forget(window);
      dispatcher.OnDestroy(window, kSourcePopup);
      return 0;
    case WM_PAINT:
      PaintStartupPopup(window);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_SPLASH_ARM)
        StartupPopup::Arm(window);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KILLFOCUS:
      // Focus changes and keys before arming are ignored, otherwise the popup could vanish while
      // starting up. Posting keeps the window alive until the current message is finished.
      if (StartupPopup::IsArmed(window))
        PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
