// The navigator's window as a user sees it: its push buttons from left to right, also of a
// navigator in another process.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "NavButtonOrder.h"

namespace tolq::db::testing {

inline constexpr const char* kPushButtonClass = "Button";

inline BOOL CALLBACK CollectPushButton(HWND child, LPARAM data) {
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, kPushButtonClass) == 0)
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
  return TRUE;
}

// The push buttons of a navigator window from left to right.
inline std::vector<HWND> ButtonsLeftToRight(HWND navigator) {
  std::vector<HWND> buttons;
  EnumChildWindows(navigator, CollectPushButton, reinterpret_cast<LPARAM>(&buttons));
  const auto left = [](HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    return area.left;
  };
  std::stable_sort(buttons.begin(), buttons.end(), [&](HWND a, HWND b) { return left(a) < left(b); });
  return buttons;
}

// The button of the number in a navigator window showing all eight (kNavOrder); null when the
// window does not show them all.
inline HWND NavigatorButton(HWND navigator, NavButton button) {
  const std::vector<HWND> buttons = ButtonsLeftToRight(navigator);
  if (buttons.size() != kNavOrder.size())
    return nullptr;
  const auto place = std::find(kNavOrder.begin(), kNavOrder.end(), button) - kNavOrder.begin();
  return place < static_cast<ptrdiff_t>(buttons.size()) ? buttons[place] : nullptr;
}

}  // namespace tolq::db::testing
