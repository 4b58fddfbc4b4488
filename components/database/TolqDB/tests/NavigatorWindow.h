// The navigator's window as a user sees it: its push buttons by their numbers, also of a
// navigator in another process.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "NavButtonOrder.h"
#include "testing/framework/ShownWindows.h"

namespace tolq::db::testing {

inline constexpr const char* kPushButtonClass = "Button";

// The button of the number in a navigator window showing all eight (kNavOrder); null when the
// window does not show them all.
inline HWND NavigatorButton(HWND navigator, NavButton button) {
  const std::vector<HWND> buttons = tolq::testing::ControlsLeftToRight(navigator, kPushButtonClass);
  if (buttons.size() != kNavOrder.size())
    return nullptr;
  const auto place = std::find(kNavOrder.begin(), kNavOrder.end(), button) - kNavOrder.begin();
  return place < static_cast<ptrdiff_t>(buttons.size()) ? buttons[place] : nullptr;
}

}  // namespace tolq::db::testing
