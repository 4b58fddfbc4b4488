// Reading a list box's items as the user sees them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tolq::testing {

// The texts of all items in the list's order; whole, however long.
inline std::vector<std::string> ListBoxTexts(HWND list) {
  std::vector<std::string> texts;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, i, 0);
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0)
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    texts.emplace_back(text.data());
  }
  return texts;
}

}  // namespace tolq::testing
