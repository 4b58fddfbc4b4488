// Windows of a program started as its own process, as a user sees them on the screen: their
// texts, the focus of their thread, whether one is shown, where its client area lies on the
// screen, its visible children by class, and its place once it has settled; and the windows a
// process shows, for messages.
#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tolq::testing {

// The text of a window, also of another process's control (asked by WM_GETTEXT).
inline std::string WindowTextOf(HWND window) {
  char text[MAX_PATH] = {};
  if (window)
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 30000,
                        nullptr);
  return text;
}

inline std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

inline DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

// The window of `window`'s thread that has the keyboard focus (null when none has it).
inline HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// A window for a message: its class, text, process, and whether it is shown and enabled.
inline std::string DescribeWindow(HWND window) {
  if (!window)
    return "(none)";
  return "[" + ClassOf(window) + " \"" + WindowTextOf(window) + "\" process " + std::to_string(ProcessOf(window)) +
         (IsWindowVisible(window) ? "" : " hidden") + (IsWindowEnabled(window) ? "" : " disabled") + "]";
}

// The visible top-level windows of a process (class and text), for a message.
inline std::string ShownWindows(DWORD processId) {
  std::string shown;
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (IsWindowVisible(window) && ProcessOf(window) == processId)
      shown += std::string(" [") + name + " \"" + WindowTextOf(window) + "\"]";
  }
  return shown;
}

// Whether the window is visible on the screen: a run opens the application window out of
// sight and shows it once it has started.
inline bool ShownOnScreen(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  return IsWindowVisible(window) && area.left < GetSystemMetrics(SM_CXSCREEN) &&
         area.top < GetSystemMetrics(SM_CYSCREEN) && area.right > 0 && area.bottom > 0;
}

// A rectangle of the window's client area on the screen.
inline RECT ScreenRect(HWND window, const RECT& client) {
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  ClientToScreen(window, &corners[0]);
  ClientToScreen(window, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

struct ShownChildSearch {
  const char* className;
  HWND found;
};

inline BOOL CALLBACK MatchShownChild(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ShownChildSearch*>(data);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != search->className || !IsWindowVisible(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

// The first visible descendant of `parent` with the class, or null.
inline HWND FindChild(HWND parent, const char* className) {
  ShownChildSearch search{className, nullptr};
  EnumChildWindows(parent, MatchShownChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct ControlSearch {
  const char* className;
  std::vector<HWND> found;
};

struct TextSearch {
  const std::string& text;
  HWND found;
};

inline BOOL CALLBACK MatchText(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TextSearch*>(data);
  if (!IsWindowVisible(window) || WindowTextOf(window) != search->text)
    return TRUE;
  search->found = window;
  return FALSE;
}

// The first visible descendant of `parent` showing the text, or null.
inline HWND FindChildShowing(HWND parent, const std::string& text) {
  TextSearch search{text, nullptr};
  EnumChildWindows(parent, MatchText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ControlSearch*>(data);
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, search->className) == 0)
    search->found.push_back(child);
  return TRUE;
}

// The controls of the class below the window, shown or not, in creation order.
inline std::vector<HWND> ControlsOf(HWND window, const char* className) {
  ControlSearch search{className, {}};
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The controls of the class below the window, shown or not, from left to right on the
// screen (those with the same left edge in creation order).
inline std::vector<HWND> ControlsLeftToRight(HWND window, const char* className) {
  std::vector<HWND> found = ControlsOf(window, className);
  const auto left = [](HWND control) {
    RECT area{};
    GetWindowRect(control, &area);
    return area.left;
  };
  std::stable_sort(found.begin(), found.end(), [&](HWND a, HWND b) { return left(a) < left(b); });
  return found;
}

// Adds the class, visibility and place of a child window to a text.
inline BOOL CALLBACK AddChildClass(HWND child, LPARAM data) {
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  RECT area{};
  GetWindowRect(child, &area);
  *reinterpret_cast<std::string*>(data) += std::string(" [") + name + (IsWindowVisible(child) ? "" : " hidden") +
                                           " " + std::to_string(area.left) + "," + std::to_string(area.top) + "]";
  return TRUE;
}

// The classes of the window's descendants, their visibility and places, for a message.
inline std::string ChildClasses(HWND window) {
  std::string classes;
  EnumChildWindows(window, AddChildClass, reinterpret_cast<LPARAM>(&classes));
  return classes;
}

// Whether a click at the control's centre would reach it as a user's click does: the control's
// top-level window is the foreground window and the active one of its thread, its activation
// done (the focus inside it: a window still being activated moves the focus to its saved
// control, which takes the capture from a button pressed before and the click is lost), and
// nothing lies over the control at that point.
inline bool ClickWouldReach(HWND control) {
  const HWND window = GetAncestor(control, GA_ROOT);
  RECT area{};
  GetWindowRect(control, &area);
  const HWND under = WindowFromPoint(POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  const bool active = GetForegroundWindow() == window &&
                      GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread) &&
                      thread.hwndActive == window && thread.hwndFocus &&
                      (thread.hwndFocus == window || IsChild(window, thread.hwndFocus));
  return active && (under == control || IsChild(control, under));
}

// Where input aimed at the control's centre goes, for a message: the window under that point,
// the foreground window, the active, focus and capture windows of the control's thread, and
// the place of its top-level window.
inline std::string InputStateAt(HWND control) {
  RECT area{};
  GetWindowRect(control, &area);
  const POINT centre{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(control, nullptr), &thread);
  RECT window{};
  GetWindowRect(GetAncestor(control, GA_ROOT), &window);
  return "under " + std::to_string(centre.x) + "," + std::to_string(centre.y) + " " +
         DescribeWindow(WindowFromPoint(centre)) + ", foreground " + DescribeWindow(GetForegroundWindow()) +
         ", active " + DescribeWindow(thread.hwndActive) + ", focus " + DescribeWindow(thread.hwndFocus) +
         ", capture " + DescribeWindow(thread.hwndCapture) + ", its window at " + std::to_string(window.left) + "," +
         std::to_string(window.top) + "-" + std::to_string(window.right) + "," + std::to_string(window.bottom);
}

// A program's top-level window of the class once it is shown on the screen and has kept its
// place for a few polls in a row (a click aimed, or a picture taken, while it is still being
// placed could go beside it); null after `milliseconds`. `Program` is a started program with
// `Id()` and `WaitFor(find, milliseconds)`.
template <class Program, class FindWindowOf>
HWND WaitForSettledWindow(const Program& program, FindWindowOf findWindow, DWORD milliseconds) {
  constexpr int kStablePolls = 3;
  RECT last{};
  int stable = 0;
  return program.WaitFor(
      [&]() -> HWND {
        HWND window = findWindow();
        RECT now{};
        if (!window || !ShownOnScreen(window) || !GetWindowRect(window, &now)) {
          stable = 0;
          return nullptr;
        }
        stable = EqualRect(&now, &last) ? stable + 1 : 0;
        last = now;
        return stable >= kStablePolls ? window : nullptr;
      },
      milliseconds);
}

// A control of a program's window once a click at its centre would reach it (ClickWouldReach)
// and its window has kept its place (WaitForSettledWindow); null after `milliseconds`.
template <class Program>
HWND WaitForClickable(const Program& program, HWND control, DWORD milliseconds) {
  const HWND window = GetAncestor(control, GA_ROOT);
  return WaitForSettledWindow(program, [&] { return ClickWouldReach(control) ? window : nullptr; }, milliseconds)
             ? control
             : nullptr;
}

}  // namespace tolq::testing
