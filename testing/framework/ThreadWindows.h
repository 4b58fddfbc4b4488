// The windows of the test's own thread that the drivers of modal loops look for: visible
// windows of a class (dialogs, menus), a dialog by a condition, its caption or its owner, and
// the last resort of a driver whose window never came. Only this thread's windows count: a
// search of the whole display could find another program's window of the same caption.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

namespace tolq::testing {

inline constexpr const char* kThreadDialogClass = "#32770";  // dialogs, sheets, common boxes
inline constexpr const char* kThreadMenuClass = "#32768";    // a shown popup menu

// Every visible window of this thread with the class, in the order the system lists them.
inline std::vector<HWND> VisibleThreadWindows(const char* className) {
  struct Search {
    const char* className;
    std::vector<HWND> found;
    static BOOL CALLBACK Collect(HWND window, LPARAM data) {
      auto* search = reinterpret_cast<Search*>(data);
      char name[16] = {};
      GetClassNameA(window, name, sizeof name);
      if (IsWindowVisible(window) && lstrcmpA(name, search->className) == 0)
        search->found.push_back(window);
      return TRUE;
    }
  } search{className, {}};
  EnumThreadWindows(GetCurrentThreadId(), Search::Collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline std::vector<HWND> VisibleThreadDialogs() { return VisibleThreadWindows(kThreadDialogClass); }

// The first visible dialog of this thread for which `match` holds, or null.
inline HWND FindThreadDialogWhere(const std::function<bool(HWND)>& match) {
  for (HWND dialog : VisibleThreadDialogs())
    if (match(dialog))
      return dialog;
  return nullptr;
}

// The first visible dialog of this thread, or null.
inline HWND FindAnyThreadDialog() {
  return FindThreadDialogWhere([](HWND) { return true; });
}

// The visible dialog of this thread with the caption (a modal box or chooser that a page
// opened, a component's sheet), or null.
inline HWND FindThreadDialog(const char* caption) {
  return FindThreadDialogWhere([caption](HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return lstrcmpA(text, caption) == 0;
  });
}

// The visible dialog of this thread that `owner` owns, or null: for a sheet whose caption the
// test does not know. Found by ownership, not activation: another program on the display may
// hold the focus.
inline HWND FindThreadDialogOwnedBy(HWND owner) {
  return FindThreadDialogWhere([owner](HWND window) { return GetWindow(window, GW_OWNER) == owner; });
}

// Asks every visible window of this thread to close: what a driver does when the window it
// waits for did not come in time, so that the test fails instead of hanging in the loop.
inline void CloseVisibleThreadWindows() {
  struct Close {
    static BOOL CALLBACK Visible(HWND window, LPARAM) {
      if (IsWindowVisible(window))
        PostMessageA(window, WM_CLOSE, 0, 0);
      return TRUE;
    }
  };
  EnumThreadWindows(GetCurrentThreadId(), Close::Visible, 0);
}

}  // namespace tolq::testing
