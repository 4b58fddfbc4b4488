// Dragging a component out of its view to another window (when it may not move inside the
// view): a rectangle of the component's size follows the cursor over the screen, scaled by
// the zoom of the window under it, and the window it is released over gets a drop request
// when it takes drops.
#pragma once
#include <windows.h>

namespace tolq::editor {

// Class names of the windows a component may be dropped on: a diagram's view window (when its
// document is not halted) and an application window.
inline constexpr const char* kDiagramWindowClassPrefix = "SorvaMdiChild";
inline constexpr const char* kApplicationWindowClassPrefix = "SORWindowClass";

// What the screen drag needs from the editing view it serves.
class ScreenDragHost {
 public:
  virtual HWND DragViewWindow(int view) = 0;
  // The zoom {divisor, multiplier} stored for `window`; false when none is.
  virtual bool StoredZoom(HWND window, POINT* divisorAndMultiplier) = 0;
  // Posts the cursor's position to the view window as a mouse move.
  virtual void RepostCursor(int view) = 0;
  // The drag ended over `view`: the view's selection goes.
  virtual void ScreenDragEnded(int view) = 0;

 protected:
  ~ScreenDragHost() = default;
};

class ScreenDrag {
 public:
  explicit ScreenDrag(ScreenDragHost& host) : host_(host) {}
  ScreenDrag(const ScreenDrag&) = delete;
  ScreenDrag& operator=(const ScreenDrag&) = delete;

  bool Active() const { return active_; }
  // The window that takes the drop where the cursor is now (null: none).
  HWND Target() const { return target_; }
  // Starts the drag from `view` with a rectangle of `size` (the component's, in the view's
  // units) centred on the cursor; the view captures the mouse.
  void Begin(int view, SIZE size);
  // The cursor moved: the rectangle follows it and the drop target is found again.
  void Track();
  // The button was let go over `view`: the target gets a drop request at the cursor, no
  // target a beep.
  void End(int view);
  // The drag is given up: the rectangle is taken away.
  void Cancel();

 private:
  void DrawRect();
  // The dragged rectangle scaled by the zoom stored for `window`.
  RECT RectFor(HWND window);

  ScreenDragHost& host_;
  bool active_ = false;
  RECT rect_{};       // about the origin, as drawn
  RECT unscaled_{};   // about the origin, in the dragged view's units
  POINT cursor_{};    // screen position of the drawn rectangle
  HWND target_ = nullptr;
};

}  // namespace tolq::editor
