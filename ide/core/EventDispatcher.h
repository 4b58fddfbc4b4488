// The one object that every window procedure of the program hands its messages to.
//
// The window procedures only translate window-message parameters into these operations and
// add the source of the message (WindowSource). An operation that returns kDefaultProcessing
// leaves the message to the window's default procedure.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Which kind of window a message came from.
enum WindowSource : int32_t {
  kSourceFrame = 0,
  kSourceDiagram = 1,  // a view window, a run-view popup or the palette's page area
  kSourcePopup = 2,    // the start-up popup
};

inline constexpr LRESULT kDefaultProcessing = -1;
// OnClose of a view: let the default close run, then call OnClose again with kCloseAgain.
inline constexpr LRESULT kCloseThenAskAgain = -999;
inline constexpr int kCloseAgain = 2;

// Mouse kinds of OnMouse.
enum MouseKind : int {
  kMouseLeftDown = 0,
  kMouseLeftUp = 1,
  kMouseDoubleClick = 2,
  kMouseRightDown = 3,
  kMouseMove = 6,
};

// A child control asked for its colours gets the request again with this offset added.
inline constexpr UINT kReflectedMessageOffset = 1024;

// A private window message packed for OnHostRequest. `data` holds, by `size`: 0 nothing;
// 4 a value or a pointer (per message); 8 a pointer to a pair; 16 as the message fixes.
struct HostRequest {
  int32_t message;
  int32_t size;
  intptr_t data;
};
static_assert(sizeof(HostRequest) == 12);
static_assert(offsetof(HostRequest, size) == 4);
static_assert(offsetof(HostRequest, data) == 8);

// Start-up parameters handed to SetParameter between Init and the frame's creation.
enum DispatcherParameterType : int32_t {
  kParamRunMode = 1,     // value: int32 run mode
  kParamFileName = 2,    // value: zero-terminated path
  kParamStartArg = 3,    // value: int32 start argument for run mode 2
  kParamStubMarker = 4,  // value: zero-terminated 24-character marker
  kParamIgnored = 5,
};

struct DispatcherParameter {
  int32_t type;
  const void* value;
};
static_assert(sizeof(DispatcherParameter) == 8);
static_assert(offsetof(DispatcherParameter, value) == 4);

// The 20 operations, in their fixed slot order.
class CEventDispatcher {
 public:
  virtual int Init(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) = 0;  // 0
  virtual void Exit() = 0;                                                                            // 1
  virtual LRESULT OnMouse(int kind, int keys, int x, int y, HWND window, int source) = 0;            // 2
  virtual LRESULT OnInitMenu(int popup, HMENU menu, HWND window, int source) = 0;                    // 3
  virtual LRESULT OnReserved(int a, int b, int c, int d, int e) = 0;                                 // 4
  virtual LRESULT OnCommand(int zero, int id, HWND control, int code, HWND window, int source) = 0;  // 5
  virtual LRESULT OnPaint(WPARAM wParam, HWND window, int source) = 0;                               // 6
  virtual LRESULT OnMdiActivate(int zero, HWND deactivated, HWND activated, int source) = 0;         // 7
  virtual LRESULT OnClose(int kind, int flags, HWND window, int source) = 0;                         // 8
  virtual LRESULT OnCreate(const CREATESTRUCTA* create, HWND window, int source) = 0;                // 9
  virtual LRESULT OnScroll(int horizontal, int code, int position, HWND control, HWND window,
                           int source) = 0;                                                          // 10
  virtual LRESULT OnMouseWheel(int horizontal, int position, int delta, HWND window, int source) = 0;  // 11
  virtual LRESULT OnTimer(UINT_PTR id, HWND window, int source) = 0;                                 // 12
  virtual LRESULT OnDestroy(HWND window, int source) = 0;                                            // 13
  virtual LRESULT OnSize(int type, int width, int height, HWND window, int source) = 0;              // 14
  virtual LRESULT OnNcHitTest(LRESULT hit, int x, int y, HWND window, int source) = 0;               // 15
  virtual LRESULT OnSetCursor(int hit, int mouseMessage, HWND under, HWND window, int source) = 0;   // 16
  virtual LRESULT OnHostRequest(HWND window, const HostRequest* request) = 0;                        // 17
  virtual LRESULT OnNotify(HWND sender, int controlId, int code, NMHDR* data, HWND window, int source) = 0;  // 18
  virtual int SetParameter(const DispatcherParameter* parameter) = 0;                                // 19
};
