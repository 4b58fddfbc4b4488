// The frame's status bar and the tooltip control shared by the view windows.
#include "ide/core/FrameBars.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "framework/Module.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"

namespace {

constexpr int kPaneCount = 4;
constexpr size_t kTooltipCapacity = 1024;  // texts from components come without a length

// Two copies keep setting apart from showing: SetTooltipText only writes buffer, and
// ShowTooltipIfChanged hands it to the control and then copies it to shown.
struct TooltipState {
  std::string buffer;
  std::string shown;
};

TooltipState& Tooltip() {
  static TooltipState state;
  return state;
}

// The window serves as its own tool id, so adding a tool and later updating its text address the
// same entry as long as both go through here. `text` is not copied here and must outlive the
// message that uses the result.
TTTOOLINFOA ToolOf(HWND window, char* text) {
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  GetClientRect(window, &tool.rect);
  tool.lpszText = text;
  return tool;
}

}  // namespace

HWND CreateStatusBar(HWND frame) {
  HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, frame,
                             nullptr, App().instance, nullptr);
  if (!bar)
    return nullptr;
  RECT client{};
  GetClientRect(frame, &client);
  SizeStatusBar(bar, client.right);
  const std::string ready = tolq::LoadText(IDS_READY);
  SendMessageA(bar, SB_SETTEXTA, kStatusPaneMessage, reinterpret_cast<LPARAM>(ready.c_str()));
  return bar;
}

void SizeStatusBar(HWND statusBar, int frameWidth) {
  if (!statusBar)
    return;
  // The values are right edges in client pixels; a width of 900 gives 300, 450 and 600, and -1
  // runs the last pane to the bar's right border.
  const int ends[kPaneCount] = {frameWidth / 3, frameWidth / 2, frameWidth * 2 / 3, -1};
  SendMessageA(statusBar, SB_SETPARTS, kPaneCount, reinterpret_cast<LPARAM>(ends));
  // On WM_SIZE a status bar places itself along its parent's bottom edge, so the zero sizes do no
  // harm.
  SendMessageA(statusBar, WM_SIZE, 0, 0);
}

std::string StatusPaneText(int pane) {
  HWND bar = App().statusBar;
  if (!bar)
    return {};
  // The low word is the length; the high word holds the drawing style and must be dropped.
  const int length = LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, pane, 0));
  std::vector<char> text(length + 1);
  SendMessageA(bar, SB_GETTEXTA, pane, reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

RECT StatusPaneRect(int pane) {
  RECT rect{};
  if (HWND bar = App().statusBar)
    SendMessageA(bar, SB_GETRECT, pane, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

bool SetStatusPaneText(int pane, const std::string& text) {
  HWND bar = App().statusBar;
  if (!bar || StatusPaneText(pane) == text)
    return false;
  SendMessageA(bar, SB_SETTEXTA, pane, reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

void ShowStatusText(UINT id) {
  SetStatusPaneText(kStatusPaneMessage, tolq::LoadText(id));
  // Paints at once, so the text shows even if the caller then works on without returning to the
  // message loop.
  if (App().statusBar)
    UpdateWindow(App().statusBar);
}

HWND CreateTooltipWindow(HWND frame, bool active) {
  HWND tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame, nullptr,
                                 App().instance, nullptr);
  if (tooltip)
    SendMessageA(tooltip, TTM_ACTIVATE, active, 0);
  return tooltip;
}

void AddTooltipTool(HWND window) {
  HWND tooltip = App().tooltip;
  if (!tooltip || !window)
    return;
  TTTOOLINFOA tool = ToolOf(window, const_cast<char*>(""));
  // Lets the control watch the window's mouse messages itself; no relaying is needed.
  tool.uFlags |= TTF_SUBCLASS;
  SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void SetTooltipText(const char* text) {
  TooltipState& state = Tooltip();
  // Stops at 1023 characters if no terminator turns up earlier; a null text clears the buffer.
  if (App().toolTipsOn && text)
    state.buffer.assign(text, strnlen(text, kTooltipCapacity - 1));
  else
    state.buffer.clear();
}

void ShowTooltipIfChanged(HWND window) {
  TooltipState& state = Tooltip();
  if (state.buffer == state.shown)
    return;
  if (App().tooltip) {
    TTTOOLINFOA tool = ToolOf(window, state.buffer.data());
    SendMessageA(App().tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Recorded even when there is no tooltip control, so ShownTooltipText still follows the buffer.
  state.shown = state.buffer;
}

const std::string& ShownTooltipText() { return Tooltip().shown; }
