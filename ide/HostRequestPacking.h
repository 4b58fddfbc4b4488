// How the window procedures turn private window messages into the HostRequest records of
// the dispatcher, and the small translations of mouse keys and scroll codes.
#pragma once
#include <windows.h>

#include <cstdint>

#include "EventDispatcher.h"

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
