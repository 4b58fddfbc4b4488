#include "view/ScreenDrag.h"

#include <cstring>
#include <utility>

#include "base/Handles.h"
#include "engine/include/TolqMessages.h"

namespace tolq::editor {
namespace {

bool ClassBegins(HWND window, const char* prefix) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

RECT CentredRect(LONG w, LONG h) { return RECT{-(w / 2), -(h / 2), w - w / 2, h - h / 2}; }

}  // namespace

void ScreenDrag::Begin(int view, SIZE size) {
  rect_ = CentredRect(size.cx, size.cy);
  active_ = true;
  target_ = nullptr;
  unscaled_ = rect_;
  GetCursorPos(&cursor_);
  DrawRect();
  if (HWND window = host_.DragViewWindow(view))
    SetCapture(window);
  host_.RepostCursor(view);
}

RECT ScreenDrag::RectFor(HWND window) {
  // Sizes as the window under the cursor shows them: times its zoom multiplier, divided by its
  // divisor; without a zoom stored for it they stay.
  POINT zoom{};   // x the divisor, y the multiplier
  const RECT r = unscaled_;
  if (!window || !host_.StoredZoom(window, &zoom) || zoom.x <= 0 || zoom.y <= 0)
    return r;
  return CentredRect((r.right - r.left) * zoom.y / zoom.x, (r.bottom - r.top) * zoom.y / zoom.x);
}

void ScreenDrag::DrawRect() {
  tolq::WindowDc screen(nullptr);
  if (!screen.get())
    return;
  RECT r = rect_;
  OffsetRect(&r, cursor_.x, cursor_.y);
  DrawFocusRect(screen.get(), &r);
}

void ScreenDrag::Track() {
  DrawRect();
  GetCursorPos(&cursor_);
  // The window under the cursor, or the first of its parents that takes drops.
  target_ = nullptr;
  const POINT at = cursor_;
  for (HWND window = WindowFromPoint(at); window; window = GetParent(window)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId())
      break;   // windows of other programs take no drops
    if (ClassBegins(window, kDiagramWindowClassPrefix)) {
      RECT client{};
      GetClientRect(window, &client);
      POINT inside = at;
      ScreenToClient(window, &inside);
      if (PtInRect(&client, inside) && SendMessageA(window, HM_ISHALTED, 0, 0) == 0)
        target_ = window;
      break;
    }
    if (ClassBegins(window, kApplicationWindowClassPrefix)) {
      RECT bounds{};
      GetWindowRect(window, &bounds);
      if (PtInRect(&bounds, at))
        target_ = window;
      break;
    }
  }
  rect_ = RectFor(target_ ? target_ : WindowFromPoint(at));
  DrawRect();
}

void ScreenDrag::End(int view) {
  DrawRect();
  active_ = false;
  ReleaseCapture();
  ClipCursor(nullptr);
  host_.ScreenDragEnded(view);
  if (HWND window = host_.DragViewWindow(view))
    UpdateWindow(window);
  HWND target = std::exchange(target_, nullptr);
  if (target && IsWindow(target)) {
    POINT at = cursor_;
    SendMessageA(target, HM_DROPREQUEST, 1, reinterpret_cast<LPARAM>(&at));
  } else {
    MessageBeep(static_cast<UINT>(-1));
  }
}

void ScreenDrag::Cancel() {
  if (!active_)
    return;
  DrawRect();
  active_ = false;
  rect_ = unscaled_ = RECT{};
  cursor_ = POINT{};
  target_ = nullptr;
}

}  // namespace tolq::editor
