#include "ide/core/Progress.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "framework/Module.h"
#include "base/NumberText.h"
#include "ide/core/AppState.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"

namespace {

constexpr UINT kRemovalDelayMs = 250;
constexpr int kBarInset = 3;  // the bar leaves this margin inside its status-bar part

struct Progress {
  HWND bar = nullptr;         // child of the status bar while shown
  bool active = false;        // an operation runs
  UINT textId = 0;            // the running (or last) operation's text
  int percent = 0;            // the bar's position
  UINT_PTR removalTimer = 0;  // pending removal of the bar, 0 when none
  bool suppressed = false;    // ProgressCallback ignores the engine while set
};

Progress& State() {
  static Progress state;
  return state;
}

// The bar, when it still lives in the current status bar; a bar that went with its status
// bar is forgotten.
HWND LiveBar() {
  Progress& state = State();
  if (state.bar && (!IsWindow(state.bar) || !App().statusBar || GetParent(state.bar) != App().statusBar))
    state.bar = nullptr;
  return state.bar;
}

void ShowProgressText() {
  const Progress& state = State();
  SetStatusPaneText(kStatusPaneMessage, tolq::LoadText(state.textId) + " - " + tolq::FormatInteger(state.percent) +
                                            " % " + tolq::LoadText(IDS_PROGRESS_DONE));
}

// Makes `textId` the running operation at position 0 and shows it.
void Restart(UINT textId) {
  Progress& state = State();
  state.active = true;
  state.textId = textId;
  state.percent = 0;
  if (HWND bar = LiveBar())
    SendMessageA(bar, PBM_SETPOS, 0, 0);
  ShowProgressText();
}

HWND CreateBar() {
  HWND statusBar = App().statusBar;
  if (!statusBar)
    return nullptr;
  RECT part = StatusPaneRect(kStatusPanePoint);
  InflateRect(&part, -kBarInset, -kBarInset);
  HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, nullptr, WS_CHILD | WS_VISIBLE, part.left, part.top,
                             part.right - part.left, part.bottom - part.top, statusBar, nullptr, App().instance,
                             nullptr);
  if (bar)
    SendMessageA(bar, PBM_SETRANGE32, 0, 100);
  return bar;
}

void CancelRemoval() {
  Progress& state = State();
  if (state.removalTimer)
    KillTimer(nullptr, state.removalTimer);
  state.removalTimer = 0;
}

void CALLBACK RemoveBar(HWND, UINT, UINT_PTR timer, DWORD) {
  Progress& state = State();
  KillTimer(nullptr, timer);
  if (timer != state.removalTimer)
    return;  // cancelled by an operation that began in between
  state.removalTimer = 0;
  if (HWND bar = LiveBar())
    DestroyWindow(bar);
  state.bar = nullptr;
  SetStatusPaneText(kStatusPaneMessage, tolq::LoadText(IDS_READY));
  if (App().statusBar)
    UpdateWindow(App().statusBar);
}

}  // namespace

void BeginProgress(UINT textId) {
  Progress& state = State();
  if (textId == IDS_PROGRESS_WATCHES)
    state.suppressed = true;
  if (state.removalTimer)
    CancelRemoval();  // the ended operation's bar serves this one
  else if (state.active)
    return;  // another operation runs: its bar and text stay
  if (!LiveBar())
    state.bar = CreateBar();
  Restart(textId);
}

void SetProgressPercent(int percent) {
  Progress& state = State();
  if (!state.active || (percent == state.percent && percent != 0))
    return;
  state.percent = percent;
  ShowProgressText();
  if (HWND bar = LiveBar())
    SendMessageA(bar, PBM_SETPOS, percent, 0);
  if (App().statusBar)
    UpdateWindow(App().statusBar);
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

int __stdcall ProgressCallback(int percent) {
  if (State().suppressed)
    return 1;
  SetProgressPercent(percent);
  return 0;
}

void EndProgress(UINT textId) {
  Progress& state = State();
  if (!state.active || state.textId != textId)
    return;
  state.active = false;
  state.suppressed = false;
  CancelRemoval();
  state.removalTimer = SetTimer(nullptr, 0, kRemovalDelayMs, RemoveBar);
}

ProgressState CurrentProgress() {
  const Progress& state = State();
  return state.active ? ProgressState{state.textId, state.percent} : ProgressState{};
}
