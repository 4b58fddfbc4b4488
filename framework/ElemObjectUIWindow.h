// Elements that show a real control window (in practice in view 1, the user-interface
// view): the control is adopted with SetObjectWindow, kept placed over the element's
// logical rectangle as the view transforms change, moved into and out of container
// windows, kept at its position in the container's z-order, greyed where it sticks out
// of its container while editing, and subclassed so that while editing its mouse input
// goes to the view-1 host window (SubclassRegistry.h).
#pragma once
#include <windows.h>

#include "ElemObjectUI.h"
#include "base/Handles.h"

class CElemObjectUIWindow : public CElemObjectUI {
 public:
  CElemObjectUIWindow() = default;
  ~CElemObjectUIWindow() override;

  // The component adapts its control to editing (1) or running (2); nonzero lets the
  // framework place and show the view-1 window.
  virtual int OnRunMode(int runMode) { return 1; }
  // The component creates its control here and adopts it with SetObjectWindow.
  virtual void OnCreateWindow() {}
  // Destroys the view-1 object window and forgets it; returns 0.
  virtual int DestroyObjectWindow();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  // Adopts a window for a view; rect is its logical rectangle (right, bottom inclusive).
  void SetObjectWindow(HWND window, const RECT* rect, int view);
  HWND GetObjectWindow(int view) const;
  HWND GetContainerWindow() const { return GetContainerWindowHandle(); }
  void SetContainerWindow(HWND window) { SetContainerWindowHandle(window); }
  HWND GetHostWindow() const { return GetHwnd(SHELL_VIEW); }
  void PlaceObjectWindow(int view);
  void KeepObjectWindowPlaced(int view);

  WNDPROC PreviousProc() const { return previousProc_; }
  int GetZOrderPosition() const { return zOrder_; }
  HWND GetBadgeWindow() const { return badge_.get(); }

 protected:
  // The rectangle the view's object window should have, in the coordinates of its parent
  // (screen coordinates without parent), right and bottom inclusive. `keep` selects the
  // conversion of KeepObjectWindowPlaced.
  RECT TargetRect(int view, bool keep) const;

 private:
  void PutIntoZOrder(int position);
  void ToBottom();
  void Reparent(HWND container);
  void ShowBadge();

  int zOrder_ = 0;
  tolq::UniqueWindow badge_;
  WNDPROC previousProc_ = nullptr;
};

// The parts of a control window W that lie outside its container C (both in the same
// coordinates): W whole when they do not meet, nothing when W lies inside C, else the part
// left or right of C and the part above or below C, each when it is one rectangle.
// Returns the number of rectangles written to out.
int PartsOutsideContainer(const RECT& w, const RECT& c, RECT out[2]);

// The record of the z-order position saved in the window-object section.
struct WindowStateRecord {
  char version[tolq::kVersionTextSize];
  int zOrder;
};
static_assert(sizeof(WindowStateRecord) == 20 && offsetof(WindowStateRecord, zOrder) == 16);
