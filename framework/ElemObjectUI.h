// Elements with a visible face: three views (0 diagram, 1 user interface / run view,
// 2 print view), GUI messages on input 2 and output 1, counted view device contexts and
// one pick segment per view on the graphics host (the outside WindowRegistry).
//
// GUI message 12 carries the record {12, &frame window or 0, instance id, WindowRegistry*}:
// the element takes the graphics host from vpParam.
#pragma once
#include <windows.h>

#include "ElemObject.h"

// The record that GUI messages 3, 49 and 63 point to.
struct DrawRecord {
  RECT rect;
  HDC hdc;
};
static_assert(sizeof(DrawRecord) == 20);

// Mouse and key records of GUI messages 8 and 9: handed on untouched.
typedef BSTMESSAGE MOUSEMESSAGE;
typedef BSTMESSAGE KEYMESSAGE;

// GUI message 14 points to a PickList (TolqEngine.h): pairs {segment id, value} sorted by id.

// A 16-bit level followed by a window handle (GUI messages 33, 34, 55, 58, 59).
struct LevelWindowRecord {
  short level;
  HWND window;
};
static_assert(sizeof(LevelWindowRecord) == 8 && offsetof(LevelWindowRecord, window) == 4);

// Position, rectangle and transforms of the element in one view.
struct ViewPlacement {
  int centreX;
  int centreY;
  RECT rect;
  int words7[7];              // stored and restored unchanged
  const ViewTransform* base;  // the host's (GUI message 10), or null
  ViewTransform* object;      // the element's own placement
  ViewTransform* current;     // base composed with object
  int words3[3];              // stored and restored unchanged
};

inline constexpr int kViewCount = 3;
inline constexpr int SHELL_VIEW = 1;
inline constexpr int FM_OUTLINE = 0;
inline constexpr int FM_FILLED = 1;
inline constexpr int OBJFLAG_SINGLEMARK = 0x01;    // view 1: marked only as the single one
inline constexpr int OBJFLAG_INVALIDATEDEEP = 0x20; // invalidate also below the top level

class CElemObjectUI : public CElemObject {
 public:
  CElemObjectUI();
  ~CElemObjectUI() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  virtual void OnDraw(int view, HDC hdc, RECT* drawRect) {}
  virtual void OnMouseMessage(MOUSEMESSAGE* msg) {}
  virtual void OnKeyMessage(KEYMESSAGE* msg) {}
  virtual void OnGUIMessage(GUIMESSAGE* msg) {}
  // Whether an output outside a delivery may take the window route; flag 0 asks.
  virtual int MayPostOutput(int flag) { return !flag; }

  void IN_GUIMessage(void* data);
  int SendGUIMessage(GUIMESSAGE* msg, int size = sizeof(GUIMESSAGE)) {
    return MessageFromElObj(1, msg, size);
  }
  // Switches the next output to the window route (host window of view 1) when allowed.
  int SetPostMode();

  HWND GetHwnd(int view) const;
  int GetPickSegmentId(int view) const;
  void GetObjectRect(RECT* rect) const;
  const ViewPlacement* GetPlacement(int view) const;
  void SetMarkRect(int view, const RECT* rect);
  void SetObjectMenu(int view, HMENU menu);
  // Whether a GUI message's 16-bit segment id names this element's own pick segment in the
  // message's view (how a host asks for a component's context menu).
  bool IsOwnSegment(const GUIMESSAGE& msg) const;
  // Hands the host menu resource `menuResource` of this module, loaded anew, as the context
  // menu for the view: the host destroys it once it has shown it.
  void OfferMenu(int view, int menuResource);
  void SetObjectFlags(int bits, int set);
  int GetObjectFlags() const { return objectFlags_; }
  void InvalidateView(int view, const RECT* rect, int erase);
  void MapViewPoints(int view, int count, const POINT* in, POINT* out) const;
  int IsMarked(int view) const { return marked_; }
  int IsSelected(int view) const { return selected_; }
  int IsDisplayed() const { return display_; }
  WindowRegistry* GetGraphicsHost() const { return graphicsHost_; }

  // Pick geometry on the graphics host; each returns 1, or 0 at the first failure.
  int SetPickRect(int view, int pickId, int fillMode, const RECT* rect);
  int SetPickPolygon(int view, int pickId, int fillMode, int count, const POINT* points);
  int SetPickArea(int view, int pickId, int count, const POINT* points);
  int CreatePickSegment(int view);
  int RecreatePickSegment(int view);
  int DeletePickSegment(int view);
  int ShowPickSegment(int view, int flag);
  int UpdateSegmentTransform(int view);
  int PickPoint(int view, const POINT* point, int* result, int parameter);
  int PickRect(int view, const RECT* rect, int* result, int parameter);

  // Counted device context of a view (null for a view without host window, still counted).
  HDC GetViewDC(int view);
  void ReleaseViewDC(int view);

  int GetDiagramId();
  COLORREF GetViewBackColor(int view) const;

 protected:
  struct ViewData {
    HWND host = nullptr;
    ViewPlacement placement{};
    RECT markRect{};
    int segmentId = 0;
    HDC dc = nullptr;
    HWND dcWindow = nullptr;   // the window `dc` was taken from (null: handed in)
    int dcCount = 0;
    HWND objectWindow = nullptr;
    RECT objectRect{};
    ViewTransform ownObject{};
    ViewTransform ownCurrent{};
  };
  static bool ValidView(int view) { return view >= 0 && view < kViewCount; }
  ViewData& View(int view) { return views_[view]; }
  const ViewData& View(int view) const { return views_[view]; }
  HWND GetContainerWindowHandle() const { return containerWindow_; }
  void SetContainerWindowHandle(HWND window) { containerWindow_ = window; }
  // The zoom of view 0 (GUI message 65): logical units are multiplied, then divided.
  int ZoomMultiplier() const { return zoomMultiplier_; }
  int ZoomDivisor() const { return zoomDivisor_; }
  // Takes over flags reported by another element, without reporting them again.
  void AdoptObjectFlags(int flags) { objectFlags_ = flags; }
  // Sets the selected flag without reporting it (an element that stands for its own
  // components follows their selection).
  void SetSelectedFlag(int selected) { selected_ = selected; }
  // Draw bracket around OnDraw (GUI messages 3, 49, 63). With hookInside (GUI message 3
  // of a view without object window) the container window is drawn too and the hook runs
  // inside the bracket.
  void Draw(int view, const DrawRecord* record, GUIMESSAGE* hookInside);
  // Maps the view's mark rectangle through its current transform, normalised.
  RECT MappedRect(int view, const RECT& logical) const;

 private:
  void Recompose(int view);
  bool SharesTransforms(int view) const;
  bool HostCallSucceeded() const;   // asks the graphics host about its last operation
  int StartSegment(int view);
  void ApplyDcMapping(int view, HDC dc);
  void HandleGuiMessage(GUIMESSAGE* msg);
  void Select(int view);
  void Unselect(int view);

  ViewData views_[kViewCount];
  WindowRegistry* graphicsHost_ = nullptr;
  int objectFlags_ = 0;
  int selected_ = 0;
  int marked_ = 0;
  HWND containerWindow_ = nullptr;
  int display_ = 0;
  int zoomMultiplier_ = 1;
  int zoomDivisor_ = 1;
  const int* diagramRecord_ = nullptr;
};
