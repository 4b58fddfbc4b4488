// A hidden top-level window that stands in for a host's view or frame window in tests.
// It records every message at or above WM_USER that it receives, sent or posted.
#pragma once
#include <windows.h>

#include <vector>

#include "base/Handles.h"

namespace tolq::testing {

struct ReceivedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class HostWindow {
 public:
  HostWindow();
  HWND hwnd() const { return window_.get(); }

  const std::vector<ReceivedMessage>& Received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  // Dispatches what is waiting in this thread's queue (posted messages, timers).
  static void PumpPending();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  std::vector<ReceivedMessage> received_;
  UniqueWindow window_;
};

}  // namespace tolq::testing
