// What both hosts share of their windows: the messages the frame and every view window hand to
// the dispatcher in the same way, and showing a view.
#pragma once
#include <windows.h>

#include "ide/core/EventDispatcher.h"
#include "ide/core/HostRequestPacking.h"

// Handles `message` for a view window and returns its result; messages it does not know are
// forwarded as host requests and end in `defaultProc`. The host handles before it what differs
// between hosts: the control colours, the wheel, the halt query and the conditions of a close.
LRESULT DispatchViewWindowMessage(CEventDispatcher& dispatcher, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam, WindowDefaultProc defaultProc);

// The same for the frame: its creation, end, close, commands, timer and mouse; other messages
// are forwarded as host requests and end in `defaultProc`. The host handles before it the
// layout, notifications, menus and the cancel of a running action.
LRESULT DispatchFrameWindowMessage(CEventDispatcher& dispatcher, HWND window, UINT message, WPARAM wParam,
                                   LPARAM lParam, WindowDefaultProc defaultProc);

// A wheel turn over a view window goes to the dispatcher as a vertical scroll when the view is
// taller than its page, else as a horizontal one when it is wider (1); outside the window it
// gets the default handling.
LRESULT ForwardMouseWheel(CEventDispatcher& dispatcher, HWND window, WPARAM wParam, LPARAM lParam, int source);
// Sizes `window` once more to its present client area, shows it with `showCommand` and paints
// it at once; false when it is no window or was hidden, so there is nothing to activate.
bool ShowSizedWindow(HWND window, int showCommand);
// True when an application window (a running diagram's own window) is among the window's
// children.
bool HasApplicationWindowChild(HWND window);
// Dispatches every WM_PAINT that waits in the thread's queue.
void DispatchWaitingPaints();
// True while the user sizes `window` himself: he drags its border or picks minimise, maximise
// or restore on its caption or window menu. The program's own moves and sizes are not his.
bool IsSizedByUser(HWND window);
