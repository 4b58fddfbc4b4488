/*
 * Connects an element to the host windows of its views: GUI messages come in through one handler,
 * which updates placement, selection, zoom and display state and then, for most messages, calls
 * the OnGUIMessage hook. A view's base transform and its object transform are composed into the
 * current transform, which invalidation, point mapping and pick segments read, so Recompose has to
 * run before them. Device contexts are counted per view, and each GetViewDC needs its
 * ReleaseViewDC before the message ends. Pick segments need the graphics host that an attach
 * message delivers; until then those methods return 0. The placements are saved as one versioned
 * record ahead of the base class's data.
 */
#include "ElemObjectUI.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "FrameworkRes.h"
#include "base/Handles.h"
#include "LibraryState.h"
#include "base/MessageBox.h"
#include "Module.h"
#include "ViewTransform.h"

namespace {

// UnpackData expects scale factors in records marked 2 or 3 and none in those marked 1. PackData
// writes 3.
constexpr char kViewVersion0[] = "Version 01.0000";
constexpr char kViewVersion1[] = "Version 01.0001";
constexpr char kViewVersion2[] = "Version 01.0002";
constexpr char kViewVersion3[] = "Version 01.0003";
// Added to a view's DC count while Draw runs, so that a get and release pair inside OnDraw goes
// 100, 101, 100 and does not reach 0, where ReleaseViewDC would drop the painter's DC.
constexpr int kDrawBracket = 100;

// The saved part of a view's placement up to the transform type.
struct ViewBlockHead {
  int centreX;
  int centreY;
  RECT rect;
  int words7[7];
  int type;
};
// The struct is copied to and from the record byte for byte, so its layout is the stored format: 8
// bytes of centre, 16 of rectangle, 28 of words and 4 of type make 56.
static_assert(sizeof(ViewBlockHead) == 56);
static_assert(offsetof(ViewBlockHead, rect) == 8 && offsetof(ViewBlockHead, words7) == 24 &&
              offsetof(ViewBlockHead, type) == 52);

// Longest view-object record: version text and three blocks with every optional part.
constexpr int kMaxViewRecord = tolq::kVersionTextSize + kViewCount * (56 + 16 + 16 + 12);

// PackData and UnpackData both decide with these two tests which optional parts follow a block
// head. If the two sides disagreed, the reader would take the following bytes for the wrong
// fields.
bool HasTranslation(int type) { return type != TRANSFORM_IDENTITY; }
bool HasScale(int type) {
  return type != TRANSFORM_IDENTITY && type != TRANSFORM_TRANSLATE && type != TRANSFORM_ROTATE90 &&
         type != TRANSFORM_ROTATE180 && type != TRANSFORM_ROTATE270;
}

// The identity shared by views 0 and 2 of every element in run-time mode; never written.
ViewTransform& SharedIdentity() {
  static ViewTransform identity = [] {
    ViewTransform t;
    tolq::SetIdentityTransform(&t);
    return t;
  }();
  return identity;
}

void ShowError(const char* text, const char* caption) {
  tolq::ShowMessageBox(GetActiveWindow(), text, caption, MB_OK);
}

// Binary search, so the entries must be in ascending order of idWord. A null or empty list
// contains nothing.
bool FindIdInSortedList(const PickList* list, int id) {
  if (!list || !list->entries || list->count <= 0)
    return false;
  const PickListEntry* first = list->entries;
  const PickListEntry* last = list->entries + list->count;
  const PickListEntry* at = std::lower_bound(
      first, last, id, [](const PickListEntry& e, int v) { return e.idWord < v; });
  return at != last && at->idWord == id;
}

const LevelWindowRecord* LevelWindowOf(const GUIMESSAGE* msg) {
  return static_cast<const LevelWindowRecord*>(msg->vpParam);
}

const OBJ_PROC kViewInputs[] = {ToObjProc(&CElemObjectUI::IN_GUIMessage)};

}  // namespace

CElemObjectUI::CElemObjectUI() {
  for (int view = 0; view < kViewCount; ++view) {
    ViewData& v = views_[view];
    // With shared transforms, both pointers lead to the one identity object. SharesTransforms
    // recognises this by address, and code that writes a transform must ask it first, or the
    // change would show in other elements.
    if (tolq::IsRuntimeMode() && view != SHELL_VIEW) {
      v.placement.object = &SharedIdentity();
      v.placement.current = &SharedIdentity();
    } else {
      tolq::SetIdentityTransform(&v.ownObject);
      tolq::SetIdentityTransform(&v.ownCurrent);
      v.placement.object = &v.ownObject;
      v.placement.current = &v.ownCurrent;
    }
  }
  // The base constructors have registered inputs 0 and 1 by now, which makes this handler input 2.
  UESet(kViewInputs, 1);
}

CElemObjectUI::~CElemObjectUI() {
  for (int view = 0; view < kViewCount; ++view) {
    DeletePickSegment(view);
    ViewData& v = views_[view];
    // A DC lent by a painter has no dcWindow, so this releases just a DC that GetViewDC obtained,
    // and not after its window has gone.
    if (v.dc && v.dcWindow && IsWindow(v.dcWindow))
      ReleaseDC(v.dcWindow, v.dc);
  }
}

bool CElemObjectUI::SharesTransforms(int view) const {
  return views_[view].placement.object == &SharedIdentity();
}

// ---------------------------------------------------------------------------------------
// GUI messages
// ---------------------------------------------------------------------------------------
void CElemObjectUI::IN_GUIMessage(void* data) {
  auto* msg = static_cast<GUIMESSAGE*>(data);
  if (!msg)
    return;
  // The counts on entry are the reference: a message may arrive while a DC is held further out, so
  // a balanced handler returns to the old count, not necessarily to 0.
  int atEntry[kViewCount];
  for (int view = 0; view < kViewCount; ++view)
    atEntry[view] = views_[view].dcCount;
  HandleGuiMessage(msg);
  for (int view = 0; view < kViewCount; ++view) {
    if (views_[view].dcCount == atEntry[view])
      continue;
    char text[256];
    std::snprintf(text, sizeof text, tolq::LoadText(IDS_FW_VIEWDC_UNBALANCED).c_str(), view,
                  views_[view].dcCount, atEntry[view]);
    ShowError(text, "IN_GUIMessage");
  }
}

void CElemObjectUI::HandleGuiMessage(GUIMESSAGE* msg) {
  const int view = msg->intParam;
  // Not every message carries a view number in intParam, so an invalid one is no error here; the
  // cases that index views_ test this flag themselves.
  const bool valid = ValidView(view);
  const short level = GetLevel();
  switch (msg->Message) {
    case GUIMSG_HOSTWINDOW:
      if (valid && msg->vpParam)
        views_[view].host = *static_cast<HWND*>(msg->vpParam);
      SendGUIMessage(msg);
      return;
    case GUIMSG_PAINT:
      // View 0 of an element at level 0 or 1 is drawn even while display is off. When the test
      // fails, the message still reaches the hook below.
      if (valid && msg->vpParam && (display_ || (view == 0 && level <= 1))) {
        // Without an object window the hook runs inside the bracket.
        const bool hookInside = !views_[view].objectWindow;
        Draw(view, static_cast<const DrawRecord*>(msg->vpParam), hookInside ? msg : nullptr);
        // Draw has already called the hook, so falling through would run it a second time.
        if (hookInside)
          return;
      }
      break;
    case GUIMSG_RESETTRANSFORM:
      if (level <= 1) {
        // This resets the object transforms; the composed ones keep their values until the next
        // Recompose. Views on the shared identity have nothing to reset.
        for (int v = 0; v < kViewCount; ++v) {
          if (!SharesTransforms(v))
            tolq::SetIdentityTransform(views_[v].placement.object);
        }
        SendGUIMessage(msg);
      }
      return;
    case GUIMSG_SIZE:
      if (valid && level <= 1 && msg->vpParam) {
        const int* size = static_cast<const int*>(msg->vpParam);
        ViewPlacement& p = views_[view].placement;
        // Resizes around the fixed centre. Right and bottom are derived from left and top so that
        // odd sizes stay exact: centre 50 and width 101 give left 0 and right 101.
        p.rect.left = p.centreX - size[0] / 2;
        p.rect.top = p.centreY - size[1] / 2;
        p.rect.right = p.rect.left + size[0];
        p.rect.bottom = p.rect.top + size[1];
        if (view == 0)
          views_[0].markRect = p.rect;
      }
      break;
    case GUIMSG_MOUSE:
      OnMouseMessage(static_cast<MOUSEMESSAGE*>(msg->vpParam));
      break;
    case GUIMSG_KEY:
      OnKeyMessage(static_cast<KEYMESSAGE*>(msg->vpParam));
      break;
    case GUIMSG_BASETRANSFORM:
      if (valid && !msg->pSender) {
        // The pointer is kept, not the transform behind it, so the sender's object must stay alive
        // until another base is set. A null pointer means no base, and the object transform then
        // applies alone.
        views_[view].placement.base = static_cast<const ViewTransform*>(msg->vpParam);
        Recompose(view);
      }
      break;
    case GUIMSG_VIEWCHANGED:
      if (valid && level >= 1) {
        // Recomposed first, because both the invalidation and the segment transform below read the
        // current transform.
        Recompose(view);
        InvalidateView(view, nullptr, 0);
        if (graphicsHost_ && views_[view].segmentId)
          UpdateSegmentTransform(view);
      }
      break;
    case GUIMSG_ATTACHHOST:
      graphicsHost_ = static_cast<WindowRegistry*>(msg->vpParam);
      if (level == 1) {
        // The pick outline follows the full rectangle, while the mark rectangle ends one unit
        // earlier at the right and bottom. SetPickRect creates the segment if there is none yet,
        // which needs graphicsHost_ set above.
        RECT r = views_[0].placement.rect;
        SetPickRect(0, 1, FM_OUTLINE, &r);
        r.right -= 1;
        r.bottom -= 1;
        SetMarkRect(0, &r);
        GUIMESSAGE attached{GUIMSG_INNERFACE, nullptr, 0, nullptr};
        SendGUIMessage(&attached);
      }
      break;
    case GUIMSG_PICKLIST:
      if (valid) {
        const auto* list = static_cast<const PickList*>(msg->vpParam);
        const int segment = views_[view].segmentId;
        // The element counts as marked when its segment is in the list; id 0 means it has no
        // segment. With OBJFLAG_SINGLEMARK, a shell view segment must also be the list's sole
        // entry. The list is not null there, since the search has found something in it.
        marked_ = segment != 0 && FindIdInSortedList(list, segment);
        if (marked_ && view == SHELL_VIEW && (objectFlags_ & OBJFLAG_SINGLEMARK))
          marked_ = list->count == 1;
        if (marked_) {
          GUIMESSAGE report{GUIMSG_MARKED, nullptr, segment, nullptr};
          SendGUIMessage(&report);
        }
      }
      break;
    case GUIMSG_SELECT:
      // Selecting requires a mark, and a repeated request sends no second report.
      // GUIMSG_SELECTONLY below does without the mark.
      if (marked_ && !selected_)
        Select(view);
      break;
    case GUIMSG_UNSELECT:
      if (selected_)
        Unselect(view);
      break;
    case GUIMSG_TOGGLE:
      if (marked_) {
        if (selected_)
          Unselect(view);
        else
          Select(view);
      }
      break;
    case GUIMSG_INIT:
      if (valid && msg->vpParam && views_[view].segmentId != 0 &&
          *static_cast<const unsigned short*>(msg->vpParam) == views_[view].segmentId &&
          marked_ && !selected_)
        Select(view);
      break;
    case GUIMSG_DIAGRAMRECORD:
    case GUIMSG_NODERECORD:
      diagramRecord_ = static_cast<const int*>(msg->vpParam);
      break;
    case GUIMSG_MENUSELECT:
      // A choice from the element's own menu is recognised by its sender. Clearing pSender
      // afterwards means that an element receiving the same message later neither matches it nor
      // sends it on.
      if (msg->pSender == Self()) {
        OnGUIMessage(msg);
        msg->pSender = nullptr;
      } else if (level <= 2 && msg->pSender) {
        SendGUIMessage(msg);
      }
      return;
    case GUIMSG_DISPLAYON:
      display_ = 1;
      break;
    case GUIMSG_DISPLAYOFF:
      display_ = 0;
      break;
    case GUIMSG_CONTAINER1:
      // Level messages concern elements of exactly that level. The container window is left alone
      // while the shell view has an object window of its own.
      if (const LevelWindowRecord* r = LevelWindowOf(msg); r && r->level == level) {
        display_ = 1;
        if (!views_[SHELL_VIEW].objectWindow)
          containerWindow_ = r->window;
      }
      break;
    case GUIMSG_CONTAINER1CLEAR:
      if (const LevelWindowRecord* r = LevelWindowOf(msg); r && r->level == level) {
        // Levels 0 and 1 stay displayed when their container is cleared.
        if (level > 1)
          display_ = 0;
        if (!views_[SHELL_VIEW].objectWindow)
          containerWindow_ = nullptr;
      }
      break;
    case GUIMSG_DRAWOBJECT:
      // The counterpart of GUIMSG_PAINT for views with an object window. No hook is passed to
      // Draw, because the hook runs after the switch.
      if (valid && msg->vpParam && (display_ || (view == 0 && level <= 1)) &&
          views_[view].objectWindow)
        Draw(view, static_cast<const DrawRecord*>(msg->vpParam), nullptr);
      break;
    case GUIMSG_SELECTONLY:
      if (!selected_)
        Select(view);
      break;
    case GUIMSG_CONTAINER2:
      if (const LevelWindowRecord* r = LevelWindowOf(msg); r && r->level == level)
        display_ = 1;
      break;
    case GUIMSG_CONTAINER2CLEAR:
      if (const LevelWindowRecord* r = LevelWindowOf(msg); r && r->level == level && level > 1)
        display_ = 0;
      break;
    case GUIMSG_DRAWVIEW1:
      if (msg->vpParam)
        Draw(SHELL_VIEW, static_cast<const DrawRecord*>(msg->vpParam), nullptr);
      break;
    case GUIMSG_ZOOM:
      // The zoom pair travels in pSender, divisor first: {100, 50} means half size.
      if (const int* zoom = static_cast<const int*>(msg->pSender)) {
        zoomMultiplier_ = zoom[1];
        zoomDivisor_ = zoom[0];
      }
      break;
    default:
      break;
  }
  // Cases that break arrive here with the element's state already updated; those that return have
  // dealt with the hook themselves or leave it out.
  OnGUIMessage(msg);
}

void CElemObjectUI::Select(int view) {
  // The flag changes before the report goes out, so code that reacts to the report finds the new
  // state.
  selected_ = 1;
  GUIMESSAGE report{GUIMSG_SELECT, nullptr, view, nullptr};
  SendGUIMessage(&report);
}

void CElemObjectUI::Unselect(int view) {
  selected_ = 0;
  GUIMESSAGE report{GUIMSG_UNSELECT, nullptr, view, nullptr};
  SendGUIMessage(&report);
}

void CElemObjectUI::Draw(int view, const DrawRecord* record, GUIMESSAGE* hookInside) {
  ViewData& v = views_[view];
  const HDC savedDc = v.dc;
  const HWND savedWindow = v.dcWindow;
  const int savedCount = v.dcCount;
  v.dc = record->hdc;
  // Null marks the DC as borrowed: neither ReleaseViewDC nor the destructor will hand it to
  // ReleaseDC.
  v.dcWindow = nullptr;
  v.dcCount += kDrawBracket;
  RECT rect = record->rect;
  OnDraw(view, record->hdc, &rect);
  if (hookInside) {
    if (view == SHELL_VIEW && containerWindow_ && IsWindow(containerWindow_)) {
      // Pending painting is carried out first; a WM_PAINT arriving later could cover what is drawn
      // straight into the window here. During this second OnDraw, GetViewDC still yields the
      // record's DC, not containerDc.
      UpdateWindow(containerWindow_);
      tolq::WindowDc containerDc(containerWindow_);
      OnDraw(SHELL_VIEW, containerDc.get(), &rect);
    }
    OnGUIMessage(hookInside);
  }
  // What remains is the imbalance of the hooks: entered at 0, one missing release leaves 101,
  // hence 1 here. The old count is restored below, so IN_GUIMessage does not report the same
  // imbalance again.
  v.dcCount -= kDrawBracket;
  if (v.dcCount > savedCount)
    ShowError(tolq::LoadText(IDS_FW_VIEWDC_NOT_RELEASED).c_str(), "OnDraw");
  else if (v.dcCount < savedCount)
    ShowError(tolq::LoadText(IDS_FW_VIEWDC_RELEASED_TOO_OFTEN).c_str(), "OnDraw");
  v.dc = savedDc;
  v.dcWindow = savedWindow;
  v.dcCount = savedCount;
}

// Sends the next output through the host window of the shell view. Returns 0 and leaves the route
// as it was when posting is not allowed.
int CElemObjectUI::SetPostMode() {
  if (!MayPostOutput(0))
    return 0;
  SetWindowRoute(GetHwnd(SHELL_VIEW));
  return 1;
}

// ---------------------------------------------------------------------------------------
// Views, transforms and invalidation
// ---------------------------------------------------------------------------------------
HWND CElemObjectUI::GetHwnd(int view) const { return ValidView(view) ? views_[view].host : nullptr; }

int CElemObjectUI::GetPickSegmentId(int view) const {
  return ValidView(view) ? views_[view].segmentId : 0;
}

void CElemObjectUI::GetObjectRect(RECT* rect) const { *rect = views_[0].placement.rect; }

const ViewPlacement* CElemObjectUI::GetPlacement(int view) const {
  return ValidView(view) ? &views_[view].placement : nullptr;
}

void CElemObjectUI::Recompose(int view) {
  ViewPlacement& p = views_[view].placement;
  // Writing here would alter the identity that other elements share.
  if (SharesTransforms(view))
    return;
  if (p.base)
    tolq::ComposeTransform(p.current, p.base, p.object);
  else
    *p.current = *p.object;
}

void CElemObjectUI::SetMarkRect(int view, const RECT* rect) {
  if (!ValidView(view) || !rect)
    return;
  views_[view].markRect = *rect;
  GUIMESSAGE report{GUIMSG_MARKRECT, nullptr, view, const_cast<RECT*>(rect)};
  SendGUIMessage(&report);
}

void CElemObjectUI::SetObjectMenu(int view, HMENU menu) {
  if (GetLevel() != 1)
    return;
  // Self() as sender is what the GUIMSG_MENUSELECT case later compares with to recognise the
  // element's own menu.
  GUIMESSAGE request{GUIMSG_OBJECTMENU, Self(), view, menu};
  SendGUIMessage(&request);
  InvalidateView(view, nullptr, 0);
}

bool CElemObjectUI::IsOwnSegment(const GUIMESSAGE& msg) const {
  if (!msg.vpParam || !ValidView(msg.intParam))
    return false;
  uint16_t segment = 0;
  // Copied bytewise, so the parameter may point to a 16-bit word at an odd address.
  std::memcpy(&segment, msg.vpParam, sizeof segment);
  return segment == static_cast<uint16_t>(GetPickSegmentId(msg.intParam));
}

void CElemObjectUI::OfferMenu(int view, int menuResource) {
  // Tested before loading, since SetObjectMenu would ignore the menu at another level and the
  // loaded handle would have no taker.
  if (GetLevel() != 1)
    return;
  if (HMENU menu = LoadMenuA(tolq::ModuleInstance(), MAKEINTRESOURCEA(menuResource)))
    SetObjectMenu(view, menu);
}

void CElemObjectUI::SetObjectFlags(int bits, int set) {
  if (set)
    objectFlags_ |= bits;
  else
    objectFlags_ &= ~bits;
  // The report points at the member itself, so the receiver gets the complete flag word and not
  // just the changed bits.
  GUIMESSAGE report{GUIMSG_OBJECTFLAGS, nullptr, 0, &objectFlags_};
  SendGUIMessage(&report);
}

void CElemObjectUI::MapViewPoints(int view, int count, const POINT* in, POINT* out) const {
  if (ValidView(view))
    tolq::TransformPoints(views_[view].placement.current, count, in, out);
}

RECT CElemObjectUI::MappedRect(int view, const RECT& logical) const {
  // Two opposite corners suffice for moves, scales and quarter turns. A turn can swap them, so the
  // result is normalised: (0,0)-(10,20) turned by 180 degrees becomes (-10,-20)-(0,0). The view
  // number is not checked here; callers must have done so.
  POINT corners[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
  tolq::TransformPoints(views_[view].placement.current, 2, corners, corners);
  RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  tolq::NormalizeRect(&r);
  return r;
}

void CElemObjectUI::InvalidateView(int view, const RECT* rect, int erase) {
  if (!ValidView(view) || (GetLevel() > 1 && !(objectFlags_ & OBJFLAG_INVALIDATEDEEP)))
    return;
  const ViewData& v = views_[view];
  // A given rectangle is taken as client coordinates of the host window: no transform, scroll
  // offset or zoom is applied.
  if (rect) {
    RECT r = *rect;
    tolq::NormalizeRect(&r);
    if (v.host)
      InvalidateRect(v.host, &r, erase);
    return;
  }
  if (GetRunMode() != 1 && view != 0) {
    if (!containerWindow_)
      return;
    // The mapped rectangle counts from the window's outer corner, but InvalidateRect wants client
    // coordinates. With the window at (100,100) and its client area at (108,130), the point
    // (20,50) becomes (12,20).
    RECT r = MappedRect(view, v.markRect);
    POINT clientOrigin{0, 0};
    RECT windowRect{};
    ClientToScreen(containerWindow_, &clientOrigin);
    GetWindowRect(containerWindow_, &windowRect);
    OffsetRect(&r, -(clientOrigin.x - windowRect.left), -(clientOrigin.y - windowRect.top));
    InvalidateRect(containerWindow_, &r, erase);
    if (v.objectWindow)
      InvalidateRect(v.objectWindow, nullptr, erase);
    return;
  }
  RECT r = MappedRect(view, v.markRect);
  InflateRect(&r, 1, 1);
  if (!v.host)
    return;
  // Scroll offset first, then zoom, the same order in which ApplyDcMapping maps drawing. Logical
  // 300 with scroll position 100 and zoom 50/100 lands at pixel 100; in the other order it would
  // be 50.
  OffsetRect(&r, -GetScrollPos(v.host, SB_HORZ), -GetScrollPos(v.host, SB_VERT));
  if (view == 0 && zoomDivisor_ != 0) {
    const double factor = double(zoomMultiplier_) / double(zoomDivisor_);
    r.left = LONG(r.left * factor);
    r.top = LONG(r.top * factor);
    r.right = LONG(r.right * factor);
    r.bottom = LONG(r.bottom * factor);
    // The conversions above cut off fractions, so the area is widened to keep edge pixels inside.
    InflateRect(&r, 2, 2);
  }
  InvalidateRect(v.host, &r, erase);
}

// ---------------------------------------------------------------------------------------
// View device contexts
// ---------------------------------------------------------------------------------------
HDC CElemObjectUI::GetViewDC(int view) {
  if (!ValidView(view))
    return nullptr;
  ViewData& v = views_[view];
  if (!v.host) {
    // Counted even though no DC is returned, so callers release in the same way whether or not
    // they got one.
    ++v.dcCount;
    return nullptr;
  }
  // Nested calls share the DC already held, including the one Draw has put in place.
  if (!v.dc) {
    HWND source = v.host;
    DWORD flags = DCX_EXCLUDERGN | DCX_PARENTCLIP | DCX_CLIPSIBLINGS;
    if (view == SHELL_VIEW) {
      if (containerWindow_ && IsWindow(containerWindow_) && GetRunMode() == 1)
        source = containerWindow_;
    } else {
      flags |= DCX_CLIPCHILDREN;
    }
    // The system owns the exclusion region once GetDCEx has taken it.
    tolq::UniqueRegion empty(CreateRectRgn(0, 0, 0, 0));
    // DCX_EXCLUDERGN with an empty region excludes nothing. If the call fails, the region is still
    // owned here and is freed by its wrapper.
    v.dc = GetDCEx(source, empty.get(), flags);
    if (v.dc) {
      empty.release();
      v.dcWindow = source;
    }
  }
  // Applied on every successful call, also for a DC already held, because scroll position or zoom
  // may have changed since.
  if (v.dc)
    ApplyDcMapping(view, v.dc);
  ++v.dcCount;
  return v.dc;
}

void CElemObjectUI::ApplyDcMapping(int view, HDC dc) {
  // In an enhanced metafile these calls would be recorded along with the drawing, so its mapping
  // is left alone.
  if (GetObjectType(dc) == OBJ_ENHMETADC)
    return;
  const HWND host = views_[view].host;
  SetWindowOrgEx(dc, GetScrollPos(host, SB_HORZ), GetScrollPos(host, SB_VERT), nullptr);
  if (view == 0) {
    // The mode must come before the extents, as GDI ignores extent calls in fixed-scale modes.
    // With divisor 100 and multiplier 50, 200 logical units cover 100 pixels.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, zoomDivisor_, zoomDivisor_, nullptr);
    SetViewportExtEx(dc, zoomMultiplier_, zoomMultiplier_, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
  }
}

void CElemObjectUI::ReleaseViewDC(int view) {
  if (!ValidView(view))
    return;
  ViewData& v = views_[view];
  // Refused with a message instead of going below zero, which would upset later get and release
  // pairs.
  if (v.dcCount == 0) {
    ShowError(tolq::LoadText(IDS_FW_VIEWDC_INVALID).c_str(), "ReleaseViewDC");
    return;
  }
  if (--v.dcCount == 0 && v.dc) {
    if (v.dcWindow && IsWindow(v.dcWindow))
      ReleaseDC(v.dcWindow, v.dc);
    v.dc = nullptr;
    v.dcWindow = nullptr;
  }
}

int CElemObjectUI::GetDiagramId() {
  // An answer delivered while the request is being sent sets diagramRecord_ through
  // HandleGuiMessage. Without an answer the id is 0, and the next call asks again.
  if (!diagramRecord_) {
    GUIMESSAGE request{GUIMSG_DIAGRAMREQUEST, nullptr, 0, nullptr};
    SendGUIMessage(&request);
  }
  return diagramRecord_ ? diagramRecord_[1] : 0;
}

COLORREF CElemObjectUI::GetViewBackColor(int view) const {
  const HWND host = GetHwnd(view);
  const auto brush = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(GetClassLongA(host, GCL_HBRBACKGROUND)));
  if (!brush)
    return 0;
  // A class brush may be given as a system colour index + 1.
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  // For example, 6 stands for index 5, COLOR_WINDOW. Larger values are real brush handles, whose
  // colour is read from the brush below.
  if (value <= COLOR_MENUBAR + 1)
    return GetSysColor(int(value) - 1);
  LOGBRUSH logBrush{};
  return GetObjectA(brush, sizeof logBrush, &logBrush) ? logBrush.lbColor : 0;
}

// ---------------------------------------------------------------------------------------
// Pick segments
// ---------------------------------------------------------------------------------------
bool CElemObjectUI::HostCallSucceeded() const { return graphicsHost_->GetLastError() == 0; }

int CElemObjectUI::CreatePickSegment(int view) {
  if (!ValidView(view) || (tolq::IsRuntimeMode() && view != SHELL_VIEW) || !graphicsHost_)
    return 0;
  // An existing segment is deleted first and a new id obtained, whereas RecreatePickSegment keeps
  // the id. If the host refuses the deletion, the old id stays in place.
  if (views_[view].segmentId && !DeletePickSegment(view))
    return 0;
  int id = 0;
  graphicsHost_->CreateSegment(&id, views_[view].host);
  if (!HostCallSucceeded())
    return 0;
  // Cut to 16 bits because messages compare segments as words. It is stored before StartSegment,
  // whose SetPickArea would otherwise find no segment and call this method again.
  views_[view].segmentId = id & 0xFFFF;
  return StartSegment(view);
}

int CElemObjectUI::RecreatePickSegment(int view) {
  if (!ValidView(view) || (tolq::IsRuntimeMode() && view != SHELL_VIEW) || !graphicsHost_)
    return 0;
  ViewData& v = views_[view];
  if (v.segmentId) {
    graphicsHost_->DeleteSegment(v.segmentId, v.host);
    if (!HostCallSucceeded())
      return 0;
  } else {
    int id = 0;
    graphicsHost_->CreateSegment(&id, v.host);
    if (!HostCallSucceeded())
      return 0;
    v.segmentId = id & 0xFFFF;
  }
  return StartSegment(view);
}

// From BeginSegment on: an open, empty, shown segment with a pick area far outside.
int CElemObjectUI::StartSegment(int view) {
  const ViewData& v = views_[view];
  graphicsHost_->BeginSegment(v.segmentId, v.host);
  if (!HostCallSucceeded())
    return 0;
  graphicsHost_->CloseSegment(v.host);
  if (!HostCallSucceeded())
    return 0;
  graphicsHost_->SetSegmentMode(v.segmentId, 0, v.host);
  if (!HostCallSucceeded())
    return 0;
  graphicsHost_->SetSegmentFlag(v.segmentId, 1, v.host);
  if (!HostCallSucceeded())
    return 0;
  const POINT farAway[2] = {{-32768, -32768}, {-32768, -32768}};
  return SetPickArea(view, 32767, 2, farAway);
}

int CElemObjectUI::DeletePickSegment(int view) {
  if (!ValidView(view) || !graphicsHost_)
    return 0;
  ViewData& v = views_[view];
  // Having nothing to delete counts as success. After a failed host call the id is kept, so the
  // deletion can be tried again.
  if (!v.segmentId)
    return 1;
  graphicsHost_->DeleteSegment(v.segmentId, v.host);
  if (!HostCallSucceeded())
    return 0;
  v.segmentId = 0;
  return 1;
}

int CElemObjectUI::ShowPickSegment(int view, int flag) {
  if (!ValidView(view) || !graphicsHost_ || !views_[view].segmentId)
    return 0;
  graphicsHost_->SetSegmentFlag(views_[view].segmentId, flag ? 1 : 0, views_[view].host);
  return HostCallSucceeded() ? 1 : 0;
}

int CElemObjectUI::UpdateSegmentTransform(int view) {
  if (!ValidView(view) || !graphicsHost_ || !views_[view].segmentId)
    return 0;
  const ViewData& v = views_[view];
  // The host gets the matrix by the address of its first element, and the composed transform
  // rather than the object transform.
  graphicsHost_->SetSegmentTransform(v.segmentId, &v.placement.current->m[0][0], v.host);
  return HostCallSucceeded() ? 1 : 0;
}

int CElemObjectUI::SetPickRect(int view, int pickId, int fillMode, const RECT* rect) {
  if (!rect)
    return 0;
  // The first corner is repeated as fifth point, because a polyline does not close itself.
  const POINT outline[5] = {{rect->left, rect->top},
                            {rect->right, rect->top},
                            {rect->right, rect->bottom},
                            {rect->left, rect->bottom},
                            {rect->left, rect->top}};
  return SetPickPolygon(view, pickId, fillMode, 5, outline);
}

int CElemObjectUI::SetPickArea(int view, int pickId, int count, const POINT* points) {
  return SetPickPolygon(view, pickId, FM_FILLED, count, points);
}

int CElemObjectUI::SetPickPolygon(int view, int pickId, int fillMode, int count,
                                  const POINT* points) {
  if (!ValidView(view) || !graphicsHost_ || count < 0 || (count > 0 && !points))
    return 0;
  // A missing segment is created on demand, so callers need not create one first.
  if (!views_[view].segmentId && !CreatePickSegment(view))
    return 0;
  const ViewData& v = views_[view];
  graphicsHost_->OpenSegment(v.segmentId, v.host);
  if (!HostCallSucceeded())
    return 0;
  graphicsHost_->SetPickId(pickId, v.host);
  if (!HostCallSucceeded())
    return 0;
  // With another fill mode, just the pick id is set and no shape is added.
  if (fillMode == FM_OUTLINE || fillMode == FM_FILLED) {
    // The host takes x, y, z triples of floats: the point (3,4) becomes 3, 4, 0.
    std::vector<float> triples(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
      triples[3 * i] = float(points[i].x);
      triples[3 * i + 1] = float(points[i].y);
      triples[3 * i + 2] = 0.0f;
    }
    if (fillMode == FM_OUTLINE)
      graphicsHost_->Polyline(&count, triples.data(), v.host);
    else
      graphicsHost_->Polygon(&count, triples.data(), v.host);
    if (!HostCallSucceeded())
      return 0;
  }
  graphicsHost_->CloseSegment(v.host);
  if (!HostCallSucceeded())
    return 0;
  // Segments of elements deeper than level 1 are hidden again, since StartSegment leaves them
  // shown.
  if (GetLevel() > 1)
    ShowPickSegment(view, 0);
  return 1;
}

int CElemObjectUI::PickPoint(int view, const POINT* point, int* result, int parameter) {
  *result = 0;
  if (!ValidView(view) || !graphicsHost_ || !point)
    return 0;
  // A zero aperture asks for the exact point; PickRect uses the same call with a real extent.
  const float aperture[3] = {0.0f, 0.0f, 0.0f};
  const float at[3] = {float(point->x), float(point->y), 0.0f};
  graphicsHost_->SetPickAperture(aperture, views_[view].host);
  if (!HostCallSucceeded())
    return 0;
  graphicsHost_->Pick(at, views_[view].host, result, parameter);
  return HostCallSucceeded() && *result > 0 ? 1 : 0;
}

int CElemObjectUI::PickRect(int view, const RECT* rect, int* result, int parameter) {
  *result = 0;
  if (!ValidView(view) || !graphicsHost_ || !rect)
    return 0;
  RECT r = *rect;
  tolq::NormalizeRect(&r);
  // A rectangle is passed as half extents around its centre: 10..30 by 0..10 gives aperture (10,5)
  // at (20,5). Dividing as float keeps the halves of odd sizes.
  const float aperture[3] = {float(r.right - r.left) / 2, float(r.bottom - r.top) / 2, 0.0f};
  const float at[3] = {float(r.left + r.right) / 2, float(r.top + r.bottom) / 2, 0.0f};
  graphicsHost_->SetPickAperture(aperture, views_[view].host);
  if (!HostCallSucceeded())
    return 0;
  graphicsHost_->Pick(at, views_[view].host, result, parameter);
  return HostCallSucceeded() && *result > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// State: the view-object record
// ---------------------------------------------------------------------------------------
HRESULT CElemObjectUI::PackData() {
  BYTE record[kMaxViewRecord];
  int size = 0;
  // Copies without a bounds check, relying on kMaxViewRecord. A view takes at most 56 + 16 + 16 +
  // 12 = 100 bytes, so a further part in the record must be added to that constant too.
  auto put = [&](const void* data, int bytes) {
    std::memcpy(record + size, data, bytes);
    size += bytes;
  };
  put(tolq::VersionText(kViewVersion3).text, tolq::kVersionTextSize);
  for (const ViewData& v : views_) {
    const ViewPlacement& p = v.placement;
    const ViewTransform& t = *p.object;
    ViewBlockHead head{p.centreX, p.centreY, p.rect, {}, t.type};
    std::memcpy(head.words7, p.words7, sizeof head.words7);
    put(&head, sizeof head);
    // Block length depends on the type: 68 bytes for identity, 84 with a translation, 100 with a
    // scale as well. The base and composed transforms are not saved.
    if (HasTranslation(t.type)) {
      const double translation[2] = {t.m[0][3], t.m[1][3]};
      put(translation, sizeof translation);
    }
    if (HasScale(t.type)) {
      const double scale[2] = {t.m[0][0], t.m[1][1]};
      put(scale, sizeof scale);
    }
    put(p.words3, sizeof p.words3);
  }
  // The marker must precede the record, as UnpackData finds the record by seeking this section.
  BeginSection(tolq::kSectionViewObject);
  WriteData(record, size);
  return CElemObject::PackData();
}

HRESULT CElemObjectUI::UnpackData() {
  SeekOwnSection(tolq::kSectionViewObject);
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  if (!data)
    return E_FAIL;
  tolq::RecordReader record(data, length);
  const bool withScale = record.HasVersion(kViewVersion2) || record.HasVersion(kViewVersion3);
  // A record with another version text leaves the placements untouched, but the base class still
  // reads its part below.
  if ((withScale || record.HasVersion(kViewVersion1)) && record.Skip(tolq::kVersionTextSize)) {
    // A view block is taken only when the record holds all of it; the views it lacks keep
    // their placement.
    for (int view = 0; view < kViewCount; ++view) {
      // Each block is read into locals first, so a record that ends in the middle of a block
      // leaves that view's placement unchanged.
      ViewBlockHead head{};
      double translation[2] = {0, 0};
      double scale[2] = {1, 1};
      int words3[3] = {};
      if (!record.Read(&head) || (HasTranslation(head.type) && !record.Read(&translation)) ||
          (withScale && HasScale(head.type) && !record.Read(&scale)) || !record.Read(&words3))
        break;
      ViewPlacement& p = views_[view].placement;
      p.centreX = head.centreX;
      p.centreY = head.centreY;
      p.rect = head.rect;
      std::memcpy(p.words7, head.words7, sizeof p.words7);
      std::memcpy(p.words3, words3, sizeof p.words3);
      // A shared identity is never written: the loaded transform goes to a scratch copy.
      ViewTransform scratch;
      ViewTransform& t = SharesTransforms(view) ? scratch : *p.object;
      switch (head.type) {
        case TRANSFORM_IDENTITY:
          tolq::SetIdentityTransform(&t);
          break;
        case TRANSFORM_TRANSLATE:
          tolq::SetTranslateTransform(&t, translation[0], translation[1]);
          break;
        case TRANSFORM_ROTATE90:
        case TRANSFORM_ROTATE180:
        case TRANSFORM_ROTATE270:
          if (head.type == TRANSFORM_ROTATE90)
            tolq::SetRotate90Transform(&t, 0, 0);
          else if (head.type == TRANSFORM_ROTATE180)
            tolq::SetRotate180Transform(&t, 0, 0);
          else
            tolq::SetRotate270Transform(&t, 0, 0);
          // The record holds the finished matrix's translation column, so it is put back directly
          // instead of being passed as the rotation's arguments.
          t.m[0][3] = translation[0];
          t.m[1][3] = translation[1];
          break;
        default:
          tolq::SetIdentityTransform(&t);
          // The stored type is kept, so saving again writes the same parts. For records without
          // scale factors, the scale stays at its default of 1.
          t.type = head.type;
          t.m[0][3] = translation[0];
          t.m[1][3] = translation[1];
          t.m[0][0] = scale[0];
          t.m[1][1] = scale[1];
          break;
      }
    }
  }
  return CElemObject::UnpackData();
}
