// Information windows that show a component's info text in a read-only rich edit.
#include "InfoWindows.h"

#include <richedit.h>

#include <string>
#include <vector>

#include "AppState.h"
#include "Handles.h"
#include "IdeRes.h"
#include "Module.h"

namespace {

constexpr int kInfoWidth = 420;
constexpr int kInfoHeight = 300;

// Handles stay in this list after the user closes a window. The next ShowComponentInfo weeds them
// out, so an entry need not be a living window.
std::vector<HWND>& OpenInfoWindows() {
  static std::vector<HWND> windows;
  return windows;
}

constexpr const char* kInfoWindowClass = "TolqInfoWindow";

// The frame of an information window: its only child, the rich edit, fills it.
LRESULT CALLBACK InfoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_SIZE can arrive before the edit exists, hence the test for a child. The message still goes
  // on to the default procedure.
  if (message == WM_SIZE)
    if (HWND text = GetWindow(window, GW_CHILD))
      MoveWindow(text, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterInfoWindowClass() {
  // The static runs the registration once, and its outcome is kept: after a failure later calls
  // return false without another try.
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = InfoWindowProc;
    windowClass.hInstance = App().instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kInfoWindowClass;
    return RegisterClassA(&windowClass) != 0;
  }();
  return registered;
}

// The rich-edit library stays loaded while the program runs.
bool LoadRichEdit() {
  // Loading the library registers the window class RICHEDIT_CLASSA, so this must succeed before
  // the edit is created.
  static tolq::UniqueModule library(LoadLibraryA("riched20.dll"));
  return library.get() != nullptr;
}

}  // namespace

HWND ShowComponentInfo(const char* typeName, const char* text) {
  if (!text || !LoadRichEdit() || !RegisterInfoWindowClass())
    return nullptr;
  std::vector<HWND>& windows = OpenInfoWindows();
  std::erase_if(windows, [](HWND window) { return !IsWindow(window); });
  const std::string title = tolq::LoadText(IDS_COMPONENT_INFO_TITLE) + (typeName ? typeName : "");
  HWND window = CreateWindowExA(0, kInfoWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, kInfoWidth, kInfoHeight, App().frame, nullptr, App().instance, nullptr);
  if (!window)
    return nullptr;
  RECT client{};
  GetClientRect(window, &client);
  // The edit gets the client size here because the frame's first sizing happened before it
  // existed; later sizes come through InfoWindowProc.
  HWND edit = CreateWindowExA(0, RICHEDIT_CLASSA, nullptr,
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                              client.right, client.bottom, window, nullptr, App().instance, nullptr);
  if (!edit) {
    // The frame is not in the list yet, so CloseAllInfoWindows would not find it.
    DestroyWindow(window);
    return nullptr;
  }
  // ST_DEFAULT replaces the whole content. Plain text is read in the ANSI code page, and text
  // starting as RTF is taken as formatted.
  SETTEXTEX replace{ST_DEFAULT, CP_ACP};
  SendMessageA(edit, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&replace), reinterpret_cast<LPARAM>(text));
  windows.push_back(window);
  ShowWindow(window, SW_SHOW);
  return window;
}

void CloseAllInfoWindows() {
  for (HWND window : OpenInfoWindows())
    if (IsWindow(window))
      DestroyWindow(window);
  OpenInfoWindows().clear();
}
