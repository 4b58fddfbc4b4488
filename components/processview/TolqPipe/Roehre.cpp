/*
 * Lets a user shape a pipe whose course is a list of points in percent, and stores and reloads it.
 * Mouse and menu edits first save an undo snapshot, then change points_, after which Layout
 * derives sections_ from them and pulls selected_ back into range. Redraw only invalidates the
 * window; its paint then reads the sections and the result of Look. The mouse code is a state
 * machine in state_: a move finds what lies under the pointer, a press turns that hover into a
 * drag, and a release ends it. PackData and UnpackData have to keep their records in the same
 * order.
 */
#include "Roehre.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/ColorPage.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "base/NumberText.h"
#include "engine/include/TolqMessages.h"
#include "TolqPipeRes.h"

namespace tolq::pipe {
namespace {

void MessageBeepWarning() { MessageBeep(MB_ICONWARNING); }
// Never null, because SetWarningBeep puts MessageBeepWarning back when it is given null.
// WarningBeep can therefore call it without a test.
WarningBeepFunction warningBeep = MessageBeepWarning;
void WarningBeep() { warningBeep(); }

// Flags are held as 32-bit integers, so a stored 2 is refused instead of counting as true.
bool OneOrZero(std::int32_t v) { return v == 0 || v == 1; }

// UnpackData uses this to refuse stored points holding NaN or infinity before they reach the
// layout.
bool Finite(const PipePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// States other than the three hovers come back unchanged; OnMousePress calls this only after
// IsHovering.
MouseState DragOf(MouseState hover) {
  switch (hover) {
    case MouseState::kOverHorizontal: return MouseState::kDragHorizontal;
    case MouseState::kOverVertical: return MouseState::kDragVertical;
    case MouseState::kOverEndPoint: return MouseState::kDragEndPoint;
    default: return hover;
  }
}

bool IsHovering(MouseState s) {
  return s == MouseState::kOverHorizontal || s == MouseState::kOverVertical || s == MouseState::kOverEndPoint;
}

bool IsDragging(MouseState s) {
  return s == MouseState::kDragHorizontal || s == MouseState::kDragVertical || s == MouseState::kDragEndPoint;
}

// A horizontal section can only be moved up and down, hence the north-south cursor, and a vertical
// one only sideways. Hover and drag share a cursor, so it does not change at the press.
const char* CursorOf(MouseState s) {
  switch (s) {
    case MouseState::kOverHorizontal:
    case MouseState::kDragHorizontal: return IDC_SIZENS;
    case MouseState::kOverVertical:
    case MouseState::kDragVertical: return IDC_SIZEWE;
    case MouseState::kOverEndPoint:
    case MouseState::kDragEndPoint: return IDC_SIZEALL;
    default: return IDC_ARROW;
  }
}

void SetCursorOf(MouseState s) { SetCursor(LoadCursorA(nullptr, CursorOf(s))); }

// Adds a page to the array that ShowPropertyPage frees.
PROPSHEETPAGE* GrowPages(PROPSHEETPAGE** pages, int* count) {
  // The result goes into a separate pointer: when realloc fails, the old array and its count stay
  // valid and still belong to the caller.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*pages, sizeof(PROPSHEETPAGE) * (*count + 1)));
  if (!grown)
    return nullptr;
  *pages = grown;
  // The old count is the index of the new last page. The next call may move the whole array, so a
  // returned pointer must be filled in before another page is added.
  PROPSHEETPAGE* page = &grown[*count];
  *page = PROPSHEETPAGE{};
  ++*count;
  return page;
}

}  // namespace

void SetWarningBeep(WarningBeepFunction beep) { warningBeep = beep ? beep : MessageBeepWarning; }

// Both frames are limited by half the width in integer division: width 50 allows 0 to 25, width 5
// allows 0 to 2. OnApplyDialog applies the same limits to typed values, so a change here has to be
// made there too.
bool SettingsValid(const PipeSettings& s) {
  return OneOrZero(s.animation) && OneOrZero(s.gradient) && OneOrZero(s.direction) && s.interval >= kMinInterval &&
         s.interval <= kMaxInterval && s.width >= kMinWidth && s.width <= kMaxWidth && s.outerFrame >= 0 &&
         s.outerFrame <= s.width / 2 && s.innerFrame >= 0 && s.innerFrame <= s.width / 2;
}

// ---------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------
CRoehre::CRoehre() : points_(DefaultPoints()) {
  static const OBJ_PROC inputs[] = {ToObjProc(&CRoehre::In_3), ToObjProc(&CRoehre::In_4), ToObjProc(&CRoehre::In_5),
                                    ToObjProc(&CRoehre::In_6), ToObjProc(&CRoehre::In_7)};
  UESet(inputs, 5);
  // namePointers points into these strings, so they have to live at least until InitEntries
  // returns.
  const std::string names[kColorCount] = {LoadText(IDS_ROEHRE_COLOR_FILL), LoadText(IDS_ROEHRE_COLOR_OUTER),
                                          LoadText(IDS_ROEHRE_COLOR_INNER)};
  const char* const namePointers[kColorCount] = {names[0].c_str(), names[1].c_str(), names[2].c_str()};
  colors_.InitEntries(kColorCount, namePointers);
  colors_.SetEntryColor(kColorFill, RGB(255, 255, 255));
  colors_.SetEntryColor(kColorOuter, RGB(0, 0, 0));
  colors_.SetEntryColor(kColorInner, RGB(0, 0, 0));
  // The gradient is computed from the fill colour and so has to follow the colour setup. The
  // snapshot comes last, so that an undo before the first edit restores the default pipe and not
  // an empty point list.
  RebuildGradient();
  Layout();
  CopyProperties();
}

CRoehre::~CRoehre() {
  // Timer 1 is the flow timer that the window procedure sets. The window may already be gone,
  // hence the IsWindow test.
  if (HWND window = Window(); window && IsWindow(window))
    KillTimer(window, 1);
}

// gradient_ is a cached table, so this has to run after each change of the fill colour. White
// stands in when the entry is missing.
void CRoehre::RebuildGradient() {
  const ColorEntry* fill = colors_.GetEntry(kColorFill);
  gradient_ = BuildGradient(fill ? fill->Color : RGB(255, 255, 255));
}

PipeLook CRoehre::Look() const {
  // The mask clears the top byte and keeps the three colour bytes: 0x02FF8040 becomes 0x00FF8040.
  // A missing entry gives black.
  auto color = [&](int index) {
    const ColorEntry* entry = colors_.GetEntry(index);
    return entry ? entry->Color & 0x00FFFFFF : RGB(0, 0, 0);
  };
  PipeLook look;
  look.pipeWidth = settings_.width;
  look.innerFrame = settings_.innerFrame;
  look.outerFrame = settings_.outerFrame;
  look.gradient = settings_.gradient != 0;
  look.animation = settings_.animation != 0;
  look.forward = settings_.direction != 0;
  look.fill = color(kColorFill);
  look.outer = color(kColorOuter);
  look.inner = color(kColorInner);
  look.table = gradient_;
  return look;
}

SIZE CRoehre::ClientSize() const {
  // The logical 300 by 150 stands in until there is a window, which lets the constructor call
  // Layout.
  RECT client{0, 0, kLogicalRect.right - kLogicalRect.left, kLogicalRect.bottom - kLogicalRect.top};
  if (HWND window = Window(); window && IsWindow(window))
    GetClientRect(window, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

void CRoehre::Layout() {
  // The order matters: the sections are built from the normalised points, and the selection is
  // checked against the final point count. Run this after any change to the points, the width, the
  // outer frame or the window size, or sections_ goes stale.
  NormalisePoints(points_);
  sections_ = LayoutSections(points_, ClientSize(), PipeWidths{settings_.width, settings_.outerFrame});
  selected_ = KeepSectionInRange(selected_, points_.size());
}

void CRoehre::Redraw() {
  if (HWND window = Window(); window && IsWindow(window))
    InvalidateRect(window, nullptr, TRUE);
}

void CRoehre::InvalidateWithParent() {
  HWND window = Window();
  if (!window || !IsWindow(window))
    return;
  // The pipe is painted over a copy of the parent's pixels, so the parent has to refresh that area
  // as well.
  if (HWND parent = GetParent(window)) {
    RECT r{};
    GetWindowRect(window, &r);
    // GetWindowRect gives screen coordinates, and a null source window means the screen. The count
    // is 2 because a RECT is converted as two points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(parent, &r, TRUE);
  }
  InvalidateRect(window, nullptr, TRUE);
}

// ---------------------------------------------------------------------------------------
// Window and GUI messages
// ---------------------------------------------------------------------------------------
void CRoehre::OnCreateWindow() {
  HWND host = GetHwnd(SHELL_VIEW);
  // A second call while the window still exists does nothing, so the object does not get two
  // windows.
  if (!host || (Window() && IsWindow(Window())))
    return;
  const int width = kLogicalRect.right - kLogicalRect.left;
  const int height = kLogicalRect.bottom - kLogicalRect.top;
  HWND window = CreateWindowExA(WS_EX_TRANSPARENT, kRoehreWindowClass, "", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP,
                                kLogicalRect.left, kLogicalRect.top, width, height, host, nullptr,
                                ModuleInstance(), nullptr);
  if (!window)
    return;
  // The pick area makes the view-1 pick segment; the window's control id names it.
  SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &kLogicalRect);
  SetWindowLongA(window, GWL_ID, GetPickSegmentId(SHELL_VIEW));
  SetMarkRect(SHELL_VIEW, &kLogicalRect);
  SetObjectWindow(window, &kLogicalRect, SHELL_VIEW);
  ShowWindow(window, SW_SHOW);
  // Laid out again now that the object has a window, so that ClientSize can use the real client
  // area.
  Layout();
}

void CRoehre::OnStandardMessage(BSTMESSAGE* msg) { CElemObjectUIWindow::OnStandardMessage(msg); }

void CRoehre::OnGUIMessage(GUIMESSAGE* msg) {
  switch (msg->Message) {
    case GUIMSG_ATTACHHOST:
      SetObjectFlags(4, 1);
      break;
    case GUIMSG_INIT:
      if (IsOwnSegment(*msg))
        OfferMenu(msg->intParam, IDM_ROEHRE);
      break;
    case GUIMSG_MENUSELECT:
      // The command id arrives through a pointer to int; a null pointer is ignored.
      if (msg->vpParam)
        OnMenuCommand(*static_cast<const int*>(msg->vpParam));
      break;
    default:
      break;
  }
  // The base class gets every message, including those handled above.
  CElemObjectUIWindow::OnGUIMessage(msg);
}

// ---------------------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------------------
void CRoehre::OnMenuCommand(int command) {
  // This first switch sorts out what is not an edit. Unknown commands return before CopyProperties
  // and so leave the undo snapshot alone.
  switch (command) {
    case IDC_ROEHRE_PROPERTIES:
      OpenPropertySheet();
      return;
    case IDC_ROEHRE_UNDO:
      // Undo takes no snapshot of its own, so repeating it restores the same state again.
      Restore(undo_);
      return;
    case IDC_ROEHRE_SPLIT:
    case IDC_ROEHRE_REMOVE:
    case IDC_ROEHRE_LEFT_BEND_FIRST:
    case IDC_ROEHRE_RIGHT_BEND_FIRST:
    case IDC_ROEHRE_LEFT_BEND_LAST:
    case IDC_ROEHRE_RIGHT_BEND_LAST:
      break;
    default:
      return;
  }
  CopyProperties();
  // Brings sections_ and selected_ into line with the points before the commands below use them as
  // indices.
  Layout();
  switch (command) {
    case IDC_ROEHRE_SPLIT:
      if (!SplitSection(points_, selected_))
        WarningBeep();
      break;
    case IDC_ROEHRE_REMOVE:
      // Section n runs from point n to point n + 1, so this removes the end of the selected
      // section: with section 0 selected, point 1 goes.
      if (!RemovePoint(points_, selected_ + 1))
        WarningBeep();
      break;
    case IDC_ROEHRE_LEFT_BEND_FIRST: AddBend(Bend::kLeftBeforeFirst); break;
    case IDC_ROEHRE_RIGHT_BEND_FIRST: AddBend(Bend::kRightBeforeFirst); break;
    case IDC_ROEHRE_LEFT_BEND_LAST: AddBend(Bend::kLeftAfterLast); break;
    case IDC_ROEHRE_RIGHT_BEND_LAST: AddBend(Bend::kRightAfterLast); break;
    default: break;
  }
  Layout();
  Redraw();
}

// Adds a new end point before the first or after the last one. BendPoint works out its place from
// the direction of the outermost section, so without sections there is nothing to bend from.
void CRoehre::AddBend(Bend bend) {
  if (sections_.empty())
    return;
  const bool first = bend == Bend::kLeftBeforeFirst || bend == Bend::kRightBeforeFirst;
  if (first) {
    if (InsertPoint(points_, 0, BendPoint(bend, sections_.front().direction, points_.front())))
      selected_ = 0;
    else
      WarningBeep();
    return;
  }
  const int end = static_cast<int>(points_.size());
  // The new last section becomes the selected one: three points grow to four, and section 4 - 2 =
  // 2 joins points 2 and 3. After a refused insertion the selection stays.
  if (InsertPoint(points_, end, BendPoint(bend, sections_.back().direction, points_.back())))
    selected_ = static_cast<int>(points_.size()) - 2;
  else
    WarningBeep();
}

// ---------------------------------------------------------------------------------------
// Undo
// ---------------------------------------------------------------------------------------
void CRoehre::CopyProperties() { undo_ = Snapshot{settings_, points_}; }

// The gradient and the sections are not in the snapshot; both are derived again from what is
// restored.
void CRoehre::Restore(const Snapshot& snapshot) {
  settings_ = snapshot.settings;
  points_ = snapshot.points;
  RebuildGradient();
  Layout();
  Redraw();
}

void CRoehre::RestoreProperties() { Restore(undo_); }

// ---------------------------------------------------------------------------------------
// Mouse editing
// ---------------------------------------------------------------------------------------
bool CRoehre::PointerInside(const MOUSEMESSAGE& msg, int inset, POINT* relative) const {
  const auto* pointer = static_cast<const POINT*>(msg.pSender);
  if (!pointer)
    return false;
  const POINT corners[2] = {{kLogicalRect.left, kLogicalRect.top}, {kLogicalRect.right, kLogicalRect.bottom}};
  POINT mapped[2]{};
  MapViewPoints(SHELL_VIEW, 2, corners, mapped);
  // The mapping may swap the corners, for instance when an axis is flipped, so the smaller and
  // larger values are picked for each axis.
  const RECT r{std::min(mapped[0].x, mapped[1].x), std::min(mapped[0].y, mapped[1].y),
               std::max(mapped[0].x, mapped[1].x), std::max(mapped[0].y, mapped[1].y)};
  // The edges themselves count as inside: with a left edge at 100 and an inset of 6, x = 106 is
  // accepted and 105 is not. On failure *relative is left untouched.
  if (pointer->x < r.left + inset || pointer->x > r.right - inset || pointer->y < r.top + inset ||
      pointer->y > r.bottom - inset)
    return false;
  *relative = POINT{pointer->x - r.left, pointer->y - r.top};
  return true;
}

void CRoehre::OnMouseMessage(MOUSEMESSAGE* msg) {
  // Points can be edited only in view 1 and in the editing mode; the base class receives the
  // message in any case.
  if (msg && msg->intParam == SHELL_VIEW && Editing()) {
    POINT p{};
    switch (msg->Message) {
      case GUIMOUSE_MOVE:
        // Strictly more than five units inside.
        if (PointerInside(*msg, 6, &p))
          OnMouseMove(p);
        break;
      case GUIMOUSE_LEFTDOWN:
        // vpParam carries the key state as a plain value, not as an address. The position is only
        // tested here, since the press acts on the section found by the last move.
        if (PointerInside(*msg, 0, &p))
          OnMousePress(static_cast<int>(reinterpret_cast<INT_PTR>(msg->vpParam)));
        break;
      case GUIMOUSE_LEFTUP:
        // No position test here, so a drag also ends when the button is released outside the
        // rectangle.
        OnMouseRelease();
        break;
      default:
        break;
    }
  }
  CElemObjectUIWindow::OnMouseMessage(msg);
}

void CRoehre::SetState(MouseState state) { state_ = state; }

void CRoehre::OnMouseMove(POINT p) {
  // No hover test runs during a drag, so the grabbed section stays selected even when the pointer
  // crosses another one.
  if (IsDragging(state_)) {
    DragTo(p);
  } else {
    const HoverResult hover = HoverAt(sections_, p);
    // Reset first, so that leaving the pipe drops an earlier hover and a press there does nothing.
    SetState(MouseState::kIdle);
    if (hover.what != Hover::kNothing) {
      // Repaints only when the marked section changes, not on each move.
      if (hover.section != selected_) {
        selected_ = hover.section;
        Redraw();
      }
      SetState(hover.what == Hover::kEndPoint   ? MouseState::kOverEndPoint
               : hover.what == Hover::kVertical ? MouseState::kOverVertical
                                                : MouseState::kOverHorizontal);
    }
  }
  SetCursorOf(state_);
}

// Frees the selected section from neighbours that run in the same direction and would otherwise be
// pulled askew by their shared points. It doubles the shared point, and the drag opens the pair
// into a crosswise jog. With points A, B, C, D in one line and section 1 selected, the list
// becomes A, B, B, C, C, D and selected_ becomes 2, which is still the piece from B to C.
void CRoehre::InsertJogs() {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= sections_.size())
    return;
  const std::int32_t own = sections_[selected_].direction;
  if (own == kNoLength)
    return;
  // Both neighbours are tested before anything is inserted, because sections_ still follows the
  // old numbering and selected_ may move on.
  const bool before = selected_ > 0 && sections_[selected_ - 1].direction == own;
  const bool after = static_cast<std::size_t>(selected_) + 1 < sections_.size() && sections_[selected_ + 1].direction == own;
  if (before && InsertPoint(points_, selected_, points_[selected_]))
    ++selected_;
  if (after)
    InsertPoint(points_, selected_ + 2, points_[selected_ + 1]);
}

void CRoehre::DragTo(POINT p) {
  // The pointer is turned into percent of the same drawing area that the widths and client size
  // define for the layout, since points are stored in percent.
  const DrawingArea area = AreaOf(ClientSize(), PipeWidths{settings_.width, settings_.outerFrame});
  float x = 0, y = 0;
  // A window inset to nothing has no percentages to give.
  if (!PercentOf(p.x, area.left, area.width, &x) || !PercentOf(p.y, area.top, area.height, &y))
    return;
  InsertJogs();
  // Read only after InsertJogs, which may have raised selected_ by one.
  const std::size_t start = static_cast<std::size_t>(selected_);
  if (start + 1 >= points_.size())
    return;
  // sections_ still describes the points before the jogs, so start can lie one past its end. With
  // the last of three sections selected, a jog turns 2 into 3, and the limit leads back to section
  // 2.
  const bool vertical = IsVertical(sections_[std::min(start, sections_.size() - 1)].direction);
  switch (state_) {
    case MouseState::kDragHorizontal:
      // Both ends get the same y, which keeps the section horizontal; their x values stay.
      points_[start].y = points_[start + 1].y = y;
      break;
    case MouseState::kDragVertical:
      points_[start].x = points_[start + 1].x = x;
      break;
    case MouseState::kDragEndPoint: {
      // The end point follows the pointer; its neighbour keeps the section straight.
      const std::size_t moved = start == 0 ? 0 : start + 1;
      // In section 0 the start moves, in a later section its far end: for section 3 that is point
      // 4, with point 3 as the neighbour.
      const std::size_t other = start == 0 ? 1 : start;
      points_[moved] = PipePoint{x, y};
      (vertical ? points_[other].x : points_[other].y) = vertical ? x : y;
      break;
    }
    default:
      return;
  }
  Layout();
  InvalidateWithParent();
}

void CRoehre::OnMousePress(int keys) {
  // selected_ is set by hovering, so a press counts only when the last move found a part of the
  // pipe.
  if (!IsHovering(state_))
    return;
  // Taken once at the press and not during the moves, so one undo takes back the whole drag.
  CopyProperties();
  // The object is unselected for the edit, and tookSelection_ makes OnMouseRelease select it again
  // when a drag ends.
  if (IsSelected(SHELL_VIEW)) {
    GUIMESSAGE unselect{GUIMSG_UNSELECT, nullptr, SHELL_VIEW, nullptr};
    SendGUIMessage(&unselect);
    tookSelection_ = true;
  }
  // Without keys the press starts a drag, and points change only with the next move. The key
  // combinations below edit at once and start no drag.
  if (keys == 0) {
    SetState(DragOf(state_));
    return;
  }
  if (keys == kKeyCtrl) {
    const std::int32_t direction = sections_.empty() ? kNoLength : sections_[selected_].direction;
    if (!SplitSectionAlong(points_, selected_, direction))
      WarningBeep();
  } else if (keys == kKeyCtrlShift) {
    if (!RemovePoint(points_, selected_ + 1))
      WarningBeep();
  } else {
    WarningBeep();
  }
  Layout();
  Redraw();
}

void CRoehre::OnMouseRelease() {
  if (!IsDragging(state_))
    return;
  if (tookSelection_) {
    GUIMESSAGE select{GUIMSG_SELECT, nullptr, SHELL_VIEW, nullptr};
    SendGUIMessage(&select);
    tookSelection_ = false;
  }
  SetState(MouseState::kIdle);
  SetCursorOf(state_);
  // Points are thinned out only once the drag is over, as doing so between moves could shift the
  // indices the drag works with. Layout then brings selected_ back into range.
  RemoveRedundantPoints(points_);
  Layout();
  Redraw();
}

// ---------------------------------------------------------------------------------------
// Property sheet
// ---------------------------------------------------------------------------------------
void CRoehre::OpenPropertySheet() { ShowPropertyPage(GetHwnd(0), LoadText(IDS_ROEHRE_SHEET_CAPTION).c_str()); }

void CRoehre::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  CPropertySheets::InsertPropertySheets(sheets, cPages);
  // Kept in a member because the page holds only a pointer to its title; local strings would be
  // gone once this method returns.
  pageTitles_ = {LoadText(IDS_ROEHRE_PAGE_GENERAL), LoadText(IDS_ROEHRE_PAGE_COLORS)};
  // When memory runs out this page is left out, and the array and count remain usable.
  if (PROPSHEETPAGE* page = GrowPages(sheets, cPages)) {
    page->dwSize = sizeof *page;
    page->dwFlags = PSP_USETITLE;
    page->hInstance = ModuleInstance();
    page->pszTemplate = MAKEINTRESOURCEA(IDD_ROEHRE_GENERAL);
    page->pszTitle = pageTitles_[0].c_str();
    page->lParam = reinterpret_cast<LPARAM>(this);
  }
  if (PROPSHEETPAGE* page = GrowPages(sheets, cPages))
    MakeColorPage(page, &colors_, pageTitles_[1].c_str());
}

// Fills the controls from settings_; OnApplyDialog reads the same controls back.
void CRoehre::OnInitDialog(HWND page) {
  CheckRadioButton(page, IDC_ROEHRE_FORWARD, IDC_ROEHRE_BACKWARD,
                   settings_.direction == 1 ? IDC_ROEHRE_FORWARD : IDC_ROEHRE_BACKWARD);
  CheckDlgButton(page, IDC_ROEHRE_GRADIENT, settings_.gradient ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IDC_ROEHRE_ANIMATION, settings_.animation ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(page, IDC_ROEHRE_INTERVAL, static_cast<UINT>(settings_.interval), FALSE);
  SetDlgItemInt(page, IDC_ROEHRE_WIDTH, static_cast<UINT>(settings_.width), FALSE);
  SetDlgItemInt(page, IDC_ROEHRE_OUTER, static_cast<UINT>(settings_.outerFrame), FALSE);
  SetDlgItemInt(page, IDC_ROEHRE_INNER, static_cast<UINT>(settings_.innerFrame), FALSE);
}

// Returns 1 when the values are taken over and 0 when one is refused. All the checks come before
// the first assignment to settings_, so a refused entry leaves the settings as they were.
int CRoehre::OnApplyDialog(HWND page) {
  SetChanged();
  const std::string caption = LoadText(IDS_ROEHRE_PAGE_GENERAL);
  auto refuse = [&](UINT text, const std::string& range) {
    ShowMessageBox(nullptr, (LoadText(text) + range).c_str(), caption.c_str(), MB_OK);
    return 0;
  };
  auto empty = [&](int id) { return GetWindowTextLengthA(GetDlgItem(page, id)) == 0; };
  // Text that gives no number, or one too large for UINT, becomes the largest 64-bit value. It
  // then fails the range checks below and needs no message of its own.
  auto number = [&](int id) {
    BOOL ok = FALSE;
    const UINT value = GetDlgItemInt(page, id, &ok, FALSE);
    return ok ? static_cast<unsigned long long>(value) : ~0ull;   // beyond every range
  };
  // Empty fields are looked for first, because number() would report them as out of range instead
  // of missing.
  if (empty(IDC_ROEHRE_INTERVAL))
    return refuse(IDS_ROEHRE_NO_INTERVAL, "");
  if (empty(IDC_ROEHRE_WIDTH))
    return refuse(IDS_ROEHRE_NO_WIDTH, "");
  if (empty(IDC_ROEHRE_OUTER))
    return refuse(IDS_ROEHRE_NO_OUTER, "");
  if (empty(IDC_ROEHRE_INNER))
    return refuse(IDS_ROEHRE_NO_INNER, "");
  const unsigned long long interval = number(IDC_ROEHRE_INTERVAL);
  const unsigned long long width = number(IDC_ROEHRE_WIDTH);
  const unsigned long long outer = number(IDC_ROEHRE_OUTER);
  const unsigned long long inner = number(IDC_ROEHRE_INNER);
  auto range = [](long long low, long long high) { return " " + FormatInteger(low) + " - " + FormatInteger(high); };
  if (interval < kMinInterval || interval > kMaxInterval)
    return refuse(IDS_ROEHRE_INTERVAL_RANGE, range(kMinInterval, kMaxInterval));
  if (width < kMinWidth || width > kMaxWidth)
    return refuse(IDS_ROEHRE_WIDTH_RANGE, range(kMinWidth, kMaxWidth));
  // The frame limits follow the width just typed, not the stored one: a width of 25 gives 12, so a
  // frame of 12 passes and 13 is refused. No lower check is needed, as the values are unsigned.
  const long long half = static_cast<long long>(width / 2);
  if (outer > width / 2)
    return refuse(IDS_ROEHRE_OUTER_RANGE, range(0, half));
  if (inner > width / 2)
    return refuse(IDS_ROEHRE_INNER_RANGE, range(0, half));

  settings_.width = static_cast<std::int32_t>(width);
  settings_.interval = static_cast<std::int32_t>(interval);
  settings_.outerFrame = static_cast<std::int32_t>(outer);
  settings_.innerFrame = static_cast<std::int32_t>(inner);
  // Whatever is not forward is stored as 0, backward.
  settings_.direction = IsDlgButtonChecked(page, IDC_ROEHRE_FORWARD) == BST_CHECKED ? 1 : 0;
  settings_.animation = IsDlgButtonChecked(page, IDC_ROEHRE_ANIMATION) == BST_CHECKED ? 1 : 0;
  settings_.gradient = IsDlgButtonChecked(page, IDC_ROEHRE_GRADIENT) == BST_CHECKED ? 1 : 0;
  RebuildGradient();
  Layout();
  Redraw();
  return 1;
}

// ---------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------
HRESULT CRoehre::PackData() {
  RoehreSettings block{};
  std::memcpy(block.version, kRoehreVersion, sizeof kRoehreVersion);
  block.window = 0;
  block.settings = settings_;
  // Only tells whether a point record follows; UnpackData refuses a block that has 0 here.
  block.points = points_.empty() ? 0 : 1;
  block.count = static_cast<std::int32_t>(points_.size());
  WriteData(&block, sizeof block);
  if (!points_.empty())
    WriteData(points_.data(), static_cast<int>(points_.size() * sizeof(PipePoint)));
  // The call with a null buffer gives the size for the vector, and the second call fills it.
  std::vector<BYTE> image(colors_.Pack(0, nullptr));
  if (!image.empty())
    colors_.Pack(0, image.data());
  WriteData(image.data(), static_cast<int>(image.size()));
  return CElemObjectUIWindow::PackData();
}

// Everything is read into local copies and checked, and the members change only after the last
// check. A damaged state thus returns E_FAIL and leaves the pipe's own data as it was.
HRESULT CRoehre::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // A block of another version is ignored (with whatever records follow it): the defaults stay.
  if (!RecordReader(data, length).HasVersion(kRoehreVersion))
    return CElemObjectUIWindow::UnpackData();
  if (length != static_cast<int>(sizeof(RoehreSettings)))
    return E_FAIL;
  RoehreSettings block;
  std::memcpy(&block, data, sizeof block);
  // The count has to be within its limits before it is multiplied or used as a vector size below.
  if (!SettingsValid(block.settings) || block.count < kMinPoints || block.count > kMaxPoints || block.points == 0)
    return E_FAIL;

  const void* pointData = nullptr;
  int pointLength = 0;
  GetDataPtr(&pointData, &pointLength);
  // The record has to match the count exactly: at 8 bytes a point, 4 points need 32 bytes.
  if (!pointData || pointLength != block.count * static_cast<int>(sizeof(PipePoint)))
    return E_FAIL;
  std::vector<PipePoint> points(static_cast<std::size_t>(block.count));
  std::memcpy(points.data(), pointData, static_cast<std::size_t>(pointLength));
  if (!std::all_of(points.begin(), points.end(), Finite))
    return E_FAIL;

  // The colours: absent in states written before they were stored (the defaults stay).
  CColorTable colors = colors_;
  const void* image = nullptr;
  int imageLength = 0;
  // Passing false looks at the record without moving past it. It is consumed by the second call
  // only when it has content.
  GetDataPtr(&image, &imageLength, false);
  if (image && imageLength > 0) {
    GetDataPtr(&image, &imageLength);
    // Unpacks into the copy, so a failure halfway leaves colors_ whole.
    if (!colors.Unpack(0, image, static_cast<std::size_t>(imageLength)))
      return E_FAIL;
  }

  settings_ = block.settings;
  points_ = std::move(points);
  colors_ = colors;
  RebuildGradient();
  Layout();
  Redraw();
  // Undo after loading leads back to the loaded pipe, not to the one before it.
  CopyProperties();
  return CElemObjectUIWindow::UnpackData();
}

}  // namespace tolq::pipe
