#include "view/TabOrder.h"

#include <algorithm>
#include <cstdlib>

namespace tolq::editor {
namespace {

// The n-th child window of `parent` from the top of its z-order (1 the topmost).
HWND NthChild(HWND parent, int n) {
  HWND child = n >= 1 ? GetWindow(parent, GW_CHILD) : nullptr;
  for (int i = 1; child && i < n; ++i)
    child = GetWindow(child, GW_HWNDNEXT);
  return child;
}

int ChildCount(HWND parent) {
  int count = 0;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    ++count;
  return count;
}

constexpr UINT kZOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
// The fixed words of a tab stop as the engine stores them beside the element id and place.
constexpr int kTabStopFirst = 1, kTabStopSecond = 1, kTabStopThird = 2;

}  // namespace

void TabOrder::Begin() {
  HWND container = host_.PanelContainer();
  if (!container || !IsWindow(container))
    return;
  host_.TabOrderStarting();
  windowCount_ = ChildCount(container);
  Apply();
  host_.ShowBadges();
  SetWindowPos(container, HWND_BOTTOM, 0, 0, 0, 0, kZOrderOnly);
  counter_ = 0;
  host_.TabOrderStarted();
}

bool TabOrder::Click(POINT p) {
  HWND container = host_.PanelContainer();
  HWND view1 = host_.InterfaceWindow();
  if (!container || !view1)
    return false;
  SetWindowPos(container, HWND_BOTTOM, 0, 0, 0, 0, kZOrderOnly);
  const POINT at{p.x - GetScrollPos(view1, SB_HORZ), p.y - GetScrollPos(view1, SB_VERT)};
  HWND clicked = ChildWindowFromPoint(view1, at);
  if (!clicked || clicked == container || clicked == view1)
    return false;
  // The badge over a window component shows its place among the container's children.
  char text[21] = {};
  GetWindowTextA(clicked, text, sizeof text);
  HWND component = NthChild(container, std::atoi(text));
  if (!component)
    return false;
  HWND after = counter_ == 0 ? HWND_TOP : NthChild(container, counter_);
  if (after != component)
    SetWindowPos(component, after ? after : HWND_TOP, 0, 0, 0, 0, kZOrderOnly);
  UpdateWindow(view1);
  host_.ShowBadges();
  RedrawWindow(view1, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  if (counter_ < windowCount_ - 1) {
    ++counter_;
    return false;
  }
  // The last window has its place: the mode ends and the engine learns the new order.
  host_.TabOrderEnded();
  Apply();
  RedrawWindow(view1, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  return true;
}

void TabOrder::Apply() {
  HWND panel = host_.PanelContainer();
  if (!panel || !IsWindow(panel))
    return;
  entries_.clear();
  host_.AskControlPlaces();   // every component with a control window reports at once
  EngineInstance* instance = host_.TabInstance();
  const int count = static_cast<int>(entries_.size());
  for (int i = 0; instance && i < count; ++i) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [i](const Entry& e) { return e.order == i; });
    if (it != entries_.end() && it->record)
      instance->SetTabPosition(kTabStopFirst, kTabStopSecond, *it->record, kTabStopThird, i);
  }
  entries_.clear();
}

}  // namespace tolq::editor
