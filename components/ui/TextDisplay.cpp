#include "UiLibrary.h"

namespace tolq::ui {

LRESULT CALLBACK TextDisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace tolq::ui
