// A user's hands for tests that drive a program in another process: the mouse moved and
// pressed and keys typed through the system's input queue (SendInput), as the display would
// deliver them, so that the program also sees the cursor position and key states it asks for.
// Each move and click holds the pointer (PointerHeld.h) while it stands where the input puts it.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "testing/framework/PointerHeld.h"

namespace tolq::testing {

// Time for the program to take an input before the next one (the emulated program is slow
// to pick up input; a press and release too close together may be merged).
inline constexpr DWORD kInputPause = 150;

inline void SendOne(INPUT input) {
  SendInput(1, &input, sizeof input);
  Sleep(kInputPause);
}

inline INPUT MouseInput(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}

// An absolute move to the screen point, as one input.
inline INPUT MoveInput(POINT screen, DWORD flags = 0) {
  INPUT input = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags);
  input.mi.dx = MulDiv(screen.x, 65536, GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = MulDiv(screen.y, 65536, GetSystemMetrics(SM_CYSCREEN));
  return input;
}

// Moves the cursor to the screen point; the move reaches the window below it.
inline void MoveMouse(POINT screen) {
  const PointerHeld pointer;
  SetCursorPos(screen.x, screen.y);
  SendOne(MoveInput(screen));
}

enum class MouseButton { kLeft, kRight };

inline DWORD DownFlag(MouseButton button) {
  return button == MouseButton::kLeft ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
}
inline DWORD UpFlag(MouseButton button) { return button == MouseButton::kLeft ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP; }

// Pressed or released where the cursor is.
inline void PressButton(MouseButton button) { SendOne(MouseInput(DownFlag(button))); }
inline void ReleaseButton(MouseButton button) { SendOne(MouseInput(UpFlag(button))); }

// Pressed or released at the screen point: the position goes with the button in one input, so
// that a late pointer event of the display (the program's window system reports where the
// pointer was warped to, and under load it may report an earlier place after the test's move)
// cannot put the press or the release somewhere else.
inline void PressButtonAt(POINT screen, MouseButton button) {
  const PointerHeld pointer;
  SendOne(MoveInput(screen, DownFlag(button)));
}
inline void ReleaseButtonAt(POINT screen, MouseButton button) {
  const PointerHeld pointer;
  SendOne(MoveInput(screen, UpFlag(button)));
}

inline void Click(POINT screen, MouseButton button = MouseButton::kLeft) {
  const PointerHeld pointer;
  MoveMouse(screen);
  PressButtonAt(screen, button);
  ReleaseButtonAt(screen, button);
}

// Pressed at `from`, moved in steps to `to`, released there.
inline void Drag(POINT from, POINT to, int steps = 6) {
  const PointerHeld pointer;
  MoveMouse(from);
  PressButtonAt(from, MouseButton::kLeft);
  for (int step = 1; step <= steps; ++step)
    MoveMouse(POINT{from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps});
  ReleaseButtonAt(to, MouseButton::kLeft);
}

inline INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// A key pressed and released, with the modifier (VK_MENU, VK_CONTROL, VK_SHIFT) held if given.
// The modifier and the key go down in one input: the system then queues the key with the
// modifier held. (The test display's X server never sees these keys, and Wine sets its key
// state to the server's at every KeymapNotify, as after a window was mapped under the pointer:
// a modifier pressed on its own may be released again before the key comes.)
inline void PressKey(WORD key, WORD modifier = 0) {
  if (modifier) {
    INPUT down[] = {KeyInput(modifier, false), KeyInput(key, false)};
    SendInput(2, down, sizeof(INPUT));
    Sleep(kInputPause);
  } else {
    SendOne(KeyInput(key, false));
  }
  SendOne(KeyInput(key, true));
  if (modifier)
    SendOne(KeyInput(modifier, true));
}

// A left click with modifiers held (VK_CONTROL, VK_SHIFT), as Ctrl+click: the modifiers go
// down in the same input as the press and up in the same input as the release, so that the
// press is queued with them held and its message carries them (a modifier pressed on its own
// can be lost before the click comes, as PressKey says).
inline void ClickWith(POINT screen, std::initializer_list<WORD> modifiers) {
  const PointerHeld pointer;
  MoveMouse(screen);
  std::vector<INPUT> down;
  for (WORD modifier : modifiers)
    down.push_back(KeyInput(modifier, false));
  down.push_back(MouseInput(MOUSEEVENTF_LEFTDOWN));
  std::vector<INPUT> up{MouseInput(MOUSEEVENTF_LEFTUP)};
  for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
    up.push_back(KeyInput(*modifier, true));
  for (std::vector<INPUT>* inputs : {&down, &up}) {
    SendInput(static_cast<UINT>(inputs->size()), inputs->data(), sizeof(INPUT));
    Sleep(kInputPause);
  }
}

// Types the text key by key (letters, digits, space and what the keyboard layout has).
inline void TypeText(const std::string& text) {
  for (char c : text) {
    const SHORT scan = VkKeyScanA(c);
    const WORD key = LOBYTE(scan);
    PressKey(key, (HIBYTE(scan) & 1) ? VK_SHIFT : 0);
  }
}

inline POINT CentreOnScreen(HWND window, const RECT& client) {
  POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ClientToScreen(window, &centre);
  return centre;
}

inline POINT CentreOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return CentreOnScreen(window, client);
}

}  // namespace tolq::testing
