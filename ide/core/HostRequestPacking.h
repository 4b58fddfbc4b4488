// How the window procedures turn private window messages into the HostRequest records of
// the dispatcher, and the small translations of mouse keys and scroll codes.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ide/core/EventDispatcher.h"

enum class HostWindowKind { kFrame, kView, kPaletteTabs };

// A packed request with the storage its data may point to. Not copyable: the request can
// point into the object itself.
class PackedHostRequest {
 public:
  PackedHostRequest() = default;
  PackedHostRequest(const PackedHostRequest&) = delete;
  PackedHostRequest& operator=(const PackedHostRequest&) = delete;

  // False when windows of this kind do not hand the message to the dispatcher.
  bool Pack(HostWindowKind kind, UINT message, WPARAM wParam, LPARAM lParam);
  const HostRequest* Request() const { return &request_; }

 private:
  HostRequest request_{};
  int32_t words_[2] = {};
};

// Bit 0 Ctrl, bit 1 Shift.
int MouseKeys(WPARAM mouseKeys);
// SB_* to the dispatcher's scroll codes; other codes pass unchanged.
int MapScrollCode(int scrollBarCode);
// The flags of a session-end query: 1, +1 when it may end, +4 at log-off.
int SessionEndFlags(WPARAM wParam, LPARAM lParam);

// Hands a packed private message to the dispatcher's host-request operation; false when
// windows of this kind do not hand it on.
bool ForwardHostRequest(CEventDispatcher& dispatcher, HostWindowKind kind, HWND window, UINT message,
                        WPARAM wParam, LPARAM lParam);
// The dispatcher's mouse kind of a mouse message (a move for all but the button messages).
int MouseKindOf(UINT message);
// The scroll position of a view's bar or of the scrolling control (lParam); the thumb's track
// position while it is dragged; the high word of wParam when the bar says 0.
int ScrollPositionOf(HWND window, WPARAM wParam, LPARAM lParam, bool horizontal);
// Close of a view window: a result of kCloseThenAskAgain lets `defaultProc` close it and asks
// the dispatcher once more with kind 2.
using WindowDefaultProc = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CloseViewWindow(CEventDispatcher& dispatcher, HWND window, int kind, int flags, WindowDefaultProc defaultProc,
                        UINT message, WPARAM wParam, LPARAM lParam);
