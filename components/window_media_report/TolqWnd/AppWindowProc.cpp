// The window of the application window element: class, style, creation in the editing view
// and in run mode, placement, and the window procedure.
#include "AppWindowProc.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "AppWindow.h"
#include "framework/LibraryState.h"
#include "framework/Module.h"
#include "TolqWndRes.h"

namespace tolq::wnd {
namespace {

// The window side of the element: it turns the property table into styles, a brush and a title,
// creates and destroys the window as GUI messages arrive, and carries it between the editing host
// and its run-mode parent. CreateOnDisplay and CreateNested hand a new window to Adopt before
// using the methods that read Window(). From then on AppWindowProc finds the element by its window
// and passes messages back into it. Both modes use the same window, so leaving run mode has to
// undo the reparenting done on entering it. The press clock and double-click memory are shared by
// all windows.
constexpr int kWindowExtraBytes = 30;   // DLGWINDOWEXTRA: nested windows are dialogs
constexpr int kHostIcon = 176;
constexpr int kFallbackIcon = 101;
constexpr DWORD kSystemModalBits = 0xC4;
constexpr DWORD kTemplateSystemModalBits = kSystemModalBits & ~DWORD(DS_SETFONT);
constexpr const char* kInitialTitle = "AppWindow";
constexpr const char* kButtonClass = "SORVAButton";
constexpr const char* kHotKeyClass = "SORVALHotKeyWindow";
constexpr const char* kStatusBarClasses[] = {"msctls_statusbar32", "SORVAStatusbar", "ToolbarWindow32"};
constexpr int kListViewEndLabelEdit = -106;
constexpr int kEnterCommand = IDOK;
constexpr int kEscapeCommand = IDCANCEL;
constexpr int kTrackLimit = 32767;
constexpr int kTrackMinimum = 4;
const RECT kLogicalRect{0, 0, 200, 200};
constexpr int kNestedChildSize = 200;
constexpr int kAttachedObjectFlags = 7;

// Null means that PressTime takes the time of the current message; SetPressClock puts another time
// source in its place.
PressClock pressClock = nullptr;

// The double-click memory of the editing view: one for all windows of the library.
struct LastPress {
  // Position is in client coordinates of the window the press was passed to. While valid is false
  // the zero time and position are not compared with a new press.
  DWORD time = 0;
  POINT position{};
  bool valid = false;
};
LastPress lastPress;

// Compares without regard to case. A null window gives false, and a class name cut off by the
// 64-byte buffer cannot match, because the names asked for here are much shorter.
bool HasClass(HWND window, const char* name) {
  char text[64];
  return window && GetClassNameA(window, text, sizeof text) > 0 && lstrcmpiA(text, name) == 0;
}

bool IsAppWindow(HWND window) { return HasClass(window, APPWINDOW_CLASS); }

// The button types are numbers within the mask, not single bits, so callers compare the result for
// equality instead of testing a flag.
int ButtonType(HWND button) { return GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK; }

bool IsPlainSorvaButton(HWND window) { return HasClass(window, kButtonClass) && ButtonType(window) == BS_PUSHBUTTON; }

// The first default push button of the class among the descendants (nested application
// windows searched through their children in place), or null.
HWND FindDefaultButton(HWND window) {
  // Siblings are visited in z-order and a nested application window is searched to its end before
  // the next sibling. Other kinds of container are not entered.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (HasClass(child, kButtonClass) && ButtonType(child) == BS_DEFPUSHBUTTON)
      return child;
    if (IsAppWindow(child))
      if (HWND found = FindDefaultButton(child))
        return found;
  }
  return nullptr;
}

// Makes every default button below the window an ordinary one, nested application windows
// included. FocusFirstControl calls it first so that the button it then marks is the only default
// one left for the Enter key to find.
void ResetDefaultButtons(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (HasClass(child, kButtonClass) && ButtonType(child) == BS_DEFPUSHBUTTON)
      SendMessageA(child, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
    else if (IsAppWindow(child))
      ResetDefaultButtons(child);
  }
}

// The enumeration visits descendants at every depth, so no recursion is needed; returning TRUE
// keeps it going.
BOOL CALLBACK ForwardHotKeysTo(HWND child, LPARAM on) {
  if (HasClass(child, kButtonClass) || HasClass(child, kHotKeyClass))
    SendMessageA(child, AWM_HOTKEYS, on, 0);
  return TRUE;
}

// AWM_HOTKEYS to every button and hot-key window below the window, nested windows included.
void ForwardHotKeys(HWND window, WORD on) { EnumChildWindows(window, ForwardHotKeysTo, on); }

// Carries both parameters of WM_SIZE through the single LPARAM of the enumeration. It may live on
// the caller's stack because EnumChildWindows returns only after the last callback.
struct SizeNotice {
  WPARAM type;
  LPARAM size;
};

// Bars of these classes place themselves along their parent's edge when they get WM_SIZE, so the
// message is forwarded instead of computing a rectangle for them.
BOOL CALLBACK ResizeBar(HWND child, LPARAM data) {
  for (const char* name : kStatusBarClasses)
    if (HasClass(child, name)) {
      const auto* notice = reinterpret_cast<const SizeNotice*>(data);
      SendMessageA(child, WM_SIZE, notice->type, notice->size);
      break;
    }
  return TRUE;
}

// If the system call fails, the rectangle stays empty at 0,0 and callers centre around that point.
RECT WorkArea() {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

INT_PTR CALLBACK HiddenDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
  }
  return FALSE;
}

// An in-memory dialog template without controls, menu or font block.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, DWORD exStyle, short x, short y, short cx, short cy) {
    // The template is a run of 16-bit words: the header, the menu, the class name, the title. The
    // item count of 0 means no control entries follow, and the style passed in must not contain
    // DS_SETFONT, or the system would read font data after the title.
    DLGTEMPLATE head{style, exStyle, 0, x, y, cx, cy};
    words_.resize(sizeof head / sizeof(WORD));
    std::memcpy(words_.data(), &head, sizeof head);
    words_.push_back(0);  // no menu
    // Strings in a dialog template are 16-bit even for the A functions. The plain cast is enough
    // for a class name in ASCII.
    for (const char* c = APPWINDOW_CLASS; *c; ++c)
      words_.push_back(static_cast<WORD>(*c));
    words_.push_back(0);
    words_.push_back(0);  // empty title
  }
  // The pointer is into the vector, so the object has to live until the dialog has been created.
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<WORD> words_;
};
// The header is copied as 9 words and the menu word must follow directly at byte 18; padding in
// the structure would shift everything after it.
static_assert(sizeof(DLGTEMPLATE) == 18);

DWORD PressTime() { return pressClock ? pressClock() : static_cast<DWORD>(GetMessageTime()); }

// The keys held with the mouse message being handled: the thread's key state as its messages
// come in (GetKeyState), not the state of the moment (GetAsyncKeyState). A program slower than
// the hand reads the latter after the keys went up again: a Ctrl+click arrived as a plain click.
WPARAM MouseKeys() {
  // The high bit of the key state means held down. The low bit is the toggle state and must not
  // count.
  constexpr SHORT kHeld = static_cast<SHORT>(0x8000);
  WPARAM keys = 0;
  const struct {
    int key;
    WPARAM flag;
  } kKeys[] = {{VK_SHIFT, MK_SHIFT}, {VK_CONTROL, MK_CONTROL}, {VK_LBUTTON, MK_LBUTTON},
               {VK_MBUTTON, MK_MBUTTON}, {VK_RBUTTON, MK_RBUTTON}};
  for (const auto& k : kKeys)
    if (GetKeyState(k.key) & kHeld)
      keys |= k.flag;
  return keys;
}

// The editing view's window is disabled and gets no mouse messages of its own: the mouse
// message announced with WM_SETCURSOR goes on to the view-1 host window.
LRESULT PassMouseThrough(CWindow& element, HWND window, WPARAM wParam, LPARAM lParam) {
  const HWND target = element.HostWindow();
  // The high word of lParam names the mouse message that caused WM_SETCURSOR. The host is asked
  // first so that it can set its own cursor, as if the pointer were over its client area.
  SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, HIWORD(lParam)));
  const WPARAM keys = MouseKeys();
  POINT screen{};
  GetCursorPos(&screen);
  POINT client = screen;
  ScreenToClient(target, &client);
  const UINT mouse = HIWORD(lParam);
  if (mouse == WM_LBUTTONDOWN) {
    const DWORD time = PressTime();
    // The system gives the full size of the double-click rectangle, centred on the first press.
    // With a width of 4 the half is 2, so a shift of 1 pixel still counts and one of 2 does not.
    const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // The unsigned difference stays right when the tick count wraps: a press at 0xFFFFFFF0
    // followed by one at 0x10 gives 0x20, or 32 ms.
    const bool doubleClick = lastPress.valid && time - lastPress.time <= GetDoubleClickTime() &&
                             std::abs(client.x - lastPress.position.x) < halfWidth &&
                             std::abs(client.y - lastPress.position.y) < halfHeight;
    MSG waiting;
    if (!doubleClick)
      PostMessageA(target, WM_LBUTTONDOWN, keys, MAKELPARAM(client.x, client.y));
    else if (!PeekMessageA(&waiting, target, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_NOREMOVE))
      PostMessageA(target, WM_LBUTTONDBLCLK, keys, MAKELPARAM(client.x, client.y));
    lastPress = {time, client, true};
    return 0;
  }
  // WM_LBUTTONDOWN was dealt with above; this range covers the remaining left, right and middle
  // button messages. Client messages carry client coordinates of the target.
  if (mouse == WM_MOUSEMOVE || (mouse >= WM_LBUTTONUP && mouse <= WM_MBUTTONDBLCLK)) {
    PostMessageA(target, mouse, keys, MAKELPARAM(client.x, client.y));
    return 0;
  }
  // Non-client mouse messages carry screen coordinates, so the point is passed on unconverted.
  if (mouse >= WM_NCMOUSEMOVE && mouse <= WM_NCMBUTTONDBLCLK) {
    PostMessageA(target, mouse, keys, MAKELPARAM(screen.x, screen.y));
    return 0;
  }
  return DefWindowProcA(window, WM_SETCURSOR, wParam, lParam);
}

// A null brush stands for "no background" and leaves the area as it is.
void FillWith(HDC dc, const RECT& area, HBRUSH brush) {
  if (brush)
    FillRect(dc, &area, brush);
}

}  // namespace

// GA_PARENT gives the true parent and, unlike GetParent, never the owner. A top-level window has
// the desktop as its parent, which is turned into null so that callers can test for "no parent".
HWND ParentOf(HWND window) {
  const HWND parent = GetAncestor(window, GA_PARENT);
  return parent == GetDesktopWindow() ? nullptr : parent;
}

// The remembered press is dropped as well, because its time came from the former clock and cannot
// be compared with times of the new one.
void SetPressClock(PressClock clock) {
  pressClock = clock;
  lastPress = {};
}

// Must succeed before a window of the class is created. The icon is looked up in the running
// program, not in this library; if neither number exists, the class has no icon of its own.
// Registering the class again for the same instance returns false.
bool RegisterAppWindowClass(HINSTANCE instance) {
  InitCommonControls();
  const HINSTANCE host = GetModuleHandleA(nullptr);
  HICON icon = LoadIconA(host, MAKEINTRESOURCEA(kHostIcon));
  if (!icon)
    icon = LoadIconA(host, MAKEINTRESOURCEA(kFallbackIcon));
  WNDCLASSA wc{};
  wc.style = CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = AppWindowProc;
  wc.cbWndExtra = kWindowExtraBytes;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour index has to be passed plus one. This brush matters only while a window has no
  // element: afterwards the procedure answers WM_ERASEBKGND itself.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = APPWINDOW_CLASS;
  return RegisterClassA(&wc) != 0;
}

void UnregisterAppWindowClass(HINSTANCE instance) { UnregisterClassA(APPWINDOW_CLASS, instance); }

// Returns 1 once a control has taken the focus and 0 if none could. Nested application windows are
// searched in place, and one without a suitable control does not end the search.
int FocusFirstControl(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsAppWindow(child)) {
      if (FocusFirstControl(child))
        return 1;
      continue;
    }
    // The control's own style bits are read instead of calling IsWindowVisible, which would also
    // ask the parents. CreateOnDisplay calls this while the window is still hidden, and its
    // controls must count even then.
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED) || !(style & WS_TABSTOP))
      continue;
    SetFocus(child);
    if (IsPlainSorvaButton(child)) {
      // The reset starts at the root, because the former default button may sit in another nested
      // window of the same top-level window.
      ResetDefaultButtons(GetAncestor(window, GA_ROOT));
      SendMessageA(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Style and look
// ---------------------------------------------------------------------------------------
bool CWindow::HasChildStyle() const {
  // Reads the style the window really has, which can differ from the style property: a level 1
  // window is created with WS_CHILD and gets the property's style in ApplyProperties.
  const HWND window = Window();
  return window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD);
}

bool CWindow::HostIsRuntimeView() const { return HasClass(GetHostWindow(), kRuntimeHostClass); }

DWORD CWindow::ComputeWindowStyle() const {
  const PropertyTable& p = Properties();
  DWORD style = 0;
  if (p.GetInt(kIdVisible) == 1)
    style |= WS_VISIBLE;
  // Either reason is enough. While the disable count is above 0, switching the Enabled property on
  // does not enable the window.
  if (disableCount_ > 0 || p.GetInt(kIdEnabled) == 0)
    style |= WS_DISABLED;
  // A modal dialog gets the same bits as a popup here. Any other value adds nothing, which gives
  // an overlapped window.
  switch (p.GetInt(kIdStyle)) {
    case kPopup:
    case kModalDialog:
      style |= WS_POPUP;
      break;
    case kChildWindow:
      style |= WS_CHILD;
      break;
    default:
      break;
  }
  switch (p.GetInt(kIdBorderStyle)) {
    case kThinBorder:
      style |= WS_BORDER;
      break;
    case kSizeableBorder:
      style |= WS_THICKFRAME;
      break;
    case kDialogFrame:
      style |= WS_DLGFRAME;
      break;
    default:
      break;
  }
  const int scrolling = p.GetInt(kIdScrolling);
  if (scrolling == kHorizontal || scrolling == kBothScrollBars)
    style |= WS_HSCROLL;
  if (scrolling == kVertical || scrolling == kBothScrollBars)
    style |= WS_VSCROLL;
  // Each flag counts only when its value is exactly 1. WS_CAPTION contains the bits of WS_BORDER
  // and WS_DLGFRAME, so a title bar brings a border even when the border property asks for none.
  const struct {
    int id;
    DWORD bits;
  } kFlags[] = {{kIdTitleBar, WS_CAPTION},    {kIdSystemMenu, WS_SYSMENU},        {kIdMinBox, WS_MINIMIZEBOX},
                {kIdMaxBox, WS_MAXIMIZEBOX},  {kIdClipChildren, WS_CLIPCHILDREN}, {kIdSystemModal, kSystemModalBits}};
  for (const auto& flag : kFlags)
    if (p.GetInt(flag.id) == 1)
      style |= flag.bits;
  return style;
}

DWORD CWindow::ComputeWindowExStyle() const {
  const struct {
    int id;
    DWORD bits;
  } kFlags[] = {{kIdClientEdge, WS_EX_CLIENTEDGE},   {kIdStaticEdge, WS_EX_STATICEDGE},
                {kIdTransparent, WS_EX_TRANSPARENT}, {kIdRightAligned, WS_EX_RIGHT},
                {kIdContextHelp, WS_EX_CONTEXTHELP}, {kIdControlParent, WS_EX_CONTROLPARENT}};
  DWORD style = 0;
  for (const auto& flag : kFlags)
    if (Properties().GetInt(flag.id) == 1)
      style |= flag.bits;
  return style;
}

void CWindow::ApplyProperties(int show) {
  // The brush is rebuilt before the window is looked at, so a colour set while no window exists is
  // ready when one is created. With show 0 everything is applied but the window stays hidden;
  // otherwise the Visible property decides.
  brush_.reset();
  // -1 is "no brush"; a system colour carries 0xFF in its high byte.
  const int stored = Properties().GetInt(kIdBackColor);
  // -1 has to be tested first: as 0xFFFFFFFF it also has 0xFF in its high byte and would turn into
  // white. A value such as 0xFF112233 becomes the plain colour 0x112233.
  if (stored != -1) {
    COLORREF color = static_cast<COLORREF>(stored);
    if ((color >> 24) == 0xFF)
      color &= 0x00FFFFFF;
    brush_.reset(CreateSolidBrush(color));
  }
  const HWND window = Window();
  if (!window || !IsWindow(window))
    return;
  if (const std::string* caption = Properties().GetText(kIdCaption))
    SetWindowTextA(window, caption->c_str());
  DWORD style = ComputeWindowStyle();
  if (!show)
    style &= ~WS_VISIBLE;
  // The editing view's window stays disabled: the editor takes its mouse input.
  if (IsEditing() && GetLevel() == 1)
    style |= WS_DISABLED;
  // Taken before the style changes, since the full redraw at the end is for a window that was not
  // visible until now.
  const bool wasVisible = IsWindowVisible(window) != 0;
  if (!(style & WS_VISIBLE))
    ShowWindow(window, SW_HIDE);
  // The whole style is replaced, not merged. Bits given at creation, such as the caption and
  // system menu of a level 1 window, survive only if the property table asks for them too.
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
  SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(ComputeWindowExStyle()));
  // SWP_FRAMECHANGED makes the system recompute the frame; without it the new style bits would not
  // take full effect. A window without child style also moves to the top of the z-order, while a
  // child keeps its place among its siblings.
  UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
  if (style & WS_CHILD)
    flags |= SWP_NOZORDER;
  flags |= (style & WS_VISIBLE) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPos(window, nullptr, 0, 0, 0, 0, flags);
  if (!(style & WS_VISIBLE)) {
    ShowWindow(window, SW_HIDE);
    return;
  }
  if (IsEditing()) {
    if (HWND host = GetHostWindow()) {
      InvalidateRect(host, nullptr, TRUE);
      UpdateWindow(host);
    }
  } else if (IsRunning() && !wasVisible) {
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

HBRUSH CWindow::GetControlBrush(HDC dc) {
  const HWND window = Window();
  const HWND parent = window ? ParentOf(window) : nullptr;
  // The parent answers with its own GetControlBrush when it is an application window, so the
  // question climbs through nested windows until one uses its own colour. The window that answers
  // also sets the colours of the device context. The host ends the climb.
  if (Properties().IsOn(kIdUseParentColor) && parent && parent != GetHostWindow())
    return reinterpret_cast<HBRUSH>(
        SendMessageA(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(parent)));
  if (!brush_)
    return nullptr;
  const int stored = Properties().GetInt(kIdBackColor);
  SetBkMode(dc, TRANSPARENT);
  // The high byte that marks a system colour is masked off, so the text background matches the
  // brush made in ApplyProperties.
  SetBkColor(dc, static_cast<COLORREF>(stored) & 0x00FFFFFF);
  SetTextColor(dc, static_cast<COLORREF>(Properties().GetInt(kIdForeColor)));
  return brush_.get();
}

// ---------------------------------------------------------------------------------------
// Creation and closing
// ---------------------------------------------------------------------------------------
void CWindow::Adopt(HWND window) {
  if (GetLevel() == 1) {
    RECT pick = kLogicalRect;
    SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &pick);
    SetMarkRect(SHELL_VIEW, &pick);
    hostCopy_ = GetHostWindow();
    // The property holds the address of the member, not the host's handle, so updating hostCopy_
    // is enough to change what readers see. The address is good only while the element lives; the
    // procedure removes the property on WM_DESTROY.
    SetPropA(window, APPWINDOW_RUNMODE_PROPERTY, &hostCopy_);
  }
  SetObjectWindow(window, &kLogicalRect, SHELL_VIEW);
}

void CWindow::PlaceThroughFramework() {
  // Hands this element a view change as if the framework had sent it, so that the usual handler
  // places the window and repaints the host.
  GUIMESSAGE place{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
  IN_GUIMessage(&place);
}

void CWindow::CreateOnDisplay() {
  // A repeated display message finds the window already there and changes nothing.
  if (Window() && IsWindow(Window()))
    return;
  if (HWND active = GetActiveWindow())
    UpdateWindow(active);
  const DWORD exStyle = ComputeWindowExStyle();
  const int level = GetLevel();
  HWND window = nullptr;
  const RECT mapped = MappedRect(SHELL_VIEW, kLogicalRect);
  if (level == 1) {
    // Created far outside the host and without size, so nothing flashes up before the window is
    // placed and has its real style.
    window = CreateWindowExA(exStyle, APPWINDOW_CLASS, kInitialTitle,
                             WS_CHILD | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, -10000, -10000, 0,
                             0, GetHostWindow(), nullptr, ModuleInstance(), nullptr);
  } else {
    owner_ = GetActiveWindow();
    // DS_SETFONT is taken out because the template carries no font block. Without WS_VISIBLE the
    // dialog stays hidden until its controls exist.
    const DWORD style = (ComputeWindowStyle() & ~(WS_VISIBLE | DS_SETFONT)) | DS_3DLOOK | DS_NOFAILCREATE;
    RECT frame = mapped;
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const LONG units = GetDialogBaseUnits();
    // Pixels become dialog units: 4 units are one base width and 8 one base height. With base
    // units of 8 by 16, a width of 300 gives 1204 / 8 = 150 and a height of 200 gives 1608 / 16 =
    // 100. Rounding does no harm, since MoveWindow sets the size in pixels afterwards.
    const short cx = static_cast<short>((Width(frame) * 4 + 4) / LOWORD(units));
    const short cy = static_cast<short>((Height(frame) * 8 + 8) / HIWORD(units));
    const DialogTemplate dialog(style, exStyle, static_cast<short>(GetSystemMetrics(SM_CXFULLSCREEN) + 1),
                                static_cast<short>(GetSystemMetrics(SM_CYFULLSCREEN) + 1), cx, cy);
    window = CreateDialogIndirectParamA(ModuleInstance(), dialog.get(), owner_, HiddenDialogProc, 0);
    if (window) {
      if (Properties().IsOn(kIdOpenMaximized)) {
        RECT screen{};
        GetWindowRect(GetDesktopWindow(), &screen);
        // The rectangle is grown by the frame so that the client area covers the screen and the
        // borders lie outside it.
        AdjustWindowRectEx(&screen, style | WS_MAXIMIZE, FALSE, exStyle);
        MoveWindow(window, screen.left, screen.top, Width(screen), Height(screen), FALSE);
      } else {
        RECT over{};
        if (owner_)
          GetWindowRect(owner_, &over);
        else
          over = WorkArea();
        // The window is kept one pixel larger than the mapped rectangle in both directions; OnDraw
        // allows for this when it compares the two. Over an owner at x 100 and 800 wide, a width
        // of 301 gives x = 100 + 499 / 2 = 349.
        const int width = Width(mapped) + 1, height = Height(mapped) + 1;
        MoveWindow(window, over.left + (Width(over) - width) / 2, over.top + (Height(over) - height) / 2, width,
                   height, FALSE);
      }
      if (owner_)
        UpdateWindow(owner_);
    }
  }
  // After a failed creation nothing is adopted or announced, so a later display message can try
  // again.
  if (!window)
    return;
  Adopt(window);
  if (level > 1)  // off-screen, keeping its size
    SetWindowPos(window, nullptr, GetSystemMetrics(SM_CXFULLSCREEN) + 1, GetSystemMetrics(SM_CYFULLSCREEN) + 1, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsEditing() && level == 1)
    EnableWindow(window, FALSE);
  if (level == 1 && !HostIsRuntimeView())
    PlaceThroughFramework();
  // The properties go in while the window is hidden, then it is announced so that controls can be
  // placed in it. The focus search follows the announcement, because it needs those controls.
  ApplyProperties(0);
  LevelWindowRecord created{static_cast<short>(level), window};
  GUIMESSAGE announce{GUIMSG_CONTAINER1, nullptr, SHELL_VIEW, &created};
  SendGUIMessage(&announce);
  // Draws the title bar as active without really activating the window.
  SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
  FocusFirstControl(window);
  const bool maximised = Properties().IsOn(kIdOpenMaximized);
  // A visible window that opens maximised stays hidden here. OnShowMessage shows it with
  // SW_SHOWMAXIMIZED; showing it now would bring it up at its normal state first.
  if (!(Properties().IsOn(kIdVisible) && maximised))
    ApplyProperties(1);
  if (level > 1 && !maximised)
    SetWindowPos(window, nullptr, 0, 0, Width(mapped) + 1, Height(mapped) + 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  AfterOpenWindow();
  if (level == 1)
    SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
}

void CWindow::CreateNested(const LevelWindowRecord& record) {
  const short level = GetLevel();
  // Only the level directly below the announcing window reacts: a record of level 1 is meant for
  // elements of level 2. These announce themselves in turn with GUIMSG_PANEL1, so nesting proceeds
  // one level at a time.
  if (level != record.level + 1)
    return;
  HWND window = Window();
  if (window && IsWindow(window)) {
    // An existing window moves into the new enclosing window with its controls, instead of being
    // created again.
    SetParent(window, record.window);
    return;
  }
  if (Properties().GetInt(kIdStyle) == kChildWindow) {
    window = CreateWindowExA(ComputeWindowExStyle(), APPWINDOW_CLASS, kInitialTitle, ComputeWindowStyle(), 0, 0,
                             kNestedChildSize, kNestedChildSize, record.window, nullptr, ModuleInstance(), nullptr);
    if (window) {
      Adopt(window);
      RECT pick = kLogicalRect;  // picked and marked as a window of the top level is
      SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &pick);
      SetMarkRect(SHELL_VIEW, &pick);
      // The order matters: apply while hidden, place, announce so that deeper levels can nest, and
      // show last.
      ApplyProperties(0);
      PlaceThroughFramework();
      LevelWindowRecord announced{level, window};
      GUIMESSAGE announce{GUIMSG_PANEL1, nullptr, SHELL_VIEW, &announced};
      SendGUIMessage(&announce);
      AfterOpenWindow();
      ApplyProperties(1);
    }
  }
  InvalidateView(SHELL_VIEW, nullptr, 1);
  MoveToRemembered(true);
}

void CWindow::MoveToRemembered(bool repaint) {
  const HWND window = Window();
  // Does nothing unless the program is running and a move was requested, so callers may call it
  // freely.
  if (!IsRunning() || !moved_ || !window || !IsWindow(window))
    return;
  // The right and bottom fields of moveTo_ are used as width and height, not as edges.
  MoveWindow(window, moveTo_.left, moveTo_.top, moveTo_.right, moveTo_.bottom, repaint);
}

void CWindow::CloseWindowObject(bool forgetSize) {
  const HWND window = Window();
  if (window && IsWindow(window)) {
    // Sent before the window is destroyed, while the handle in the record is still valid.
    LevelWindowRecord closing{GetLevel(), window};
    GUIMESSAGE notice{GUIMSG_CONTAINER1CLEAR, nullptr, SHELL_VIEW, &closing};
    SendGUIMessage(&notice);
    // The parent has to be read now, as it cannot be asked for once the window is gone.
    const HWND parent = ParentOf(window);
    // The base class is named on purpose: the override in CWindow returns 0 without destroying
    // anything.
    CElemObjectUIWindow::DestroyObjectWindow();
    // In run mode a level 1 child-style window sits in a carrier window made by OnEnterRunMode,
    // which has to go with it. The editing host is never destroyed here.
    if (parent && IsWindow(parent) && parent != GetHostWindow() && GetLevel() == 1)
      DestroyWindow(parent);
    RecreatePickSegment(SHELL_VIEW);
  }
  if (forgetSize) {
    // -1 cannot be a real client size, so no later size equals the forgotten one.
    lastWidth_ = -1;
    lastHeight_ = -1;
  }
}

// ---------------------------------------------------------------------------------------
// GUI messages, run mode, placement
// ---------------------------------------------------------------------------------------
void CWindow::OnGUIMessage(GUIMESSAGE* msg) {
  // The type fits only the messages that carry a level record. GUIMSG_MENUSELECT, for one, passes
  // an int, so the pointer must not be read before the message is known.
  const auto* record = static_cast<const LevelWindowRecord*>(msg->vpParam);
  switch (msg->Message) {
    case GUIMSG_DISPLAYON:
      if (msg->intParam == SHELL_VIEW)
        CreateOnDisplay();
      break;
    case GUIMSG_DISPLAYOFF:
      if (msg->intParam == SHELL_VIEW)
        CloseWindowObject(true);
      break;
    case GUIMSG_DELETING:
      if (IsSelected(SHELL_VIEW))
        CloseWindowObject(false);
      break;
    case GUIMSG_PANEL1:
      if (record)
        CreateNested(*record);
      break;
    case GUIMSG_PANEL1CLEAR:
      // The enclosing window is going away and would take its children with it. The window of
      // level 2 is moved to the host first and so survives.
      if (GetLevel() == 2 && Window() && IsWindow(Window())) {
        SetContainerWindow(nullptr);
        SetParent(Window(), GetHostWindow());
        PlaceThroughFramework();
      }
      break;
    case GUIMSG_VIEWCHANGED: {
      // The framework places the window first and the repaint follows at the new position. The
      // return at the end of this case keeps the message from reaching the base class twice.
      CElemObjectUIWindow::OnGUIMessage(msg);
      const HWND host = GetHostWindow();
      if (GetLevel() == 1 && Window() && host &&
          ((IsEditing() && msg->intParam == SHELL_VIEW) || HasChildStyle())) {
        InvalidateRect(host, nullptr, TRUE);
        UpdateWindow(host);
        InvalidateRect(host, nullptr, FALSE);
        // The view paints over its child windows: the window and the controls in it paint
        // themselves again, also where a larger window no longer cuts a control off.
        RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      }
      return;
    }
    case GUIMSG_ATTACHHOST:
      SetObjectFlags(kAttachedObjectFlags, 1);
      instanceId_ = msg->intParam;
      break;
    case GUIMSG_MARKSINGLEOBJ: {
      const int view = msg->intParam;
      // The menu is offered only for the element's own segment, and in views other than 0 only if
      // the element is marked there.
      if (IsOwnSegment(*msg) && GetPickSegmentId(view) != 0 && (view == 0 || IsMarked(view)))
        OfferMenu(view, IDM_APPWINDOW);
      break;
    }
    case GUIMSG_MENUSELECT:
      if (msg->vpParam && *static_cast<const int*>(msg->vpParam) == IDC_PROPERTIES_COMMAND)
        OpenPropertySheet(msg->intParam);
      break;
    default:
      break;
  }
  CElemObjectUIWindow::OnGUIMessage(msg);
}

int CWindow::OnRunMode(int runMode) {
  // Disable requests do not outlast a change of mode.
  disableCount_ = 0;
  // The run view finds the window through this copy (the window property points at it).
  if (hostCopy_)
    hostCopy_ = GetHostWindow();
  const HWND window = Window();
  if (!window || !IsWindow(window))
    return 0;
  if (runMode == kEditMode)
    OnLeaveRunMode();
  else if (runMode == kRunMode)
    OnEnterRunMode();
  return 0;
}

void CWindow::OnLeaveRunMode() {
  const HWND window = Window();
  // A position set while running is forgotten, so the next run starts from the placement of the
  // editing view.
  moved_ = false;
  shown_ = false;
  if (GetLevel() == 1) {
    EnableWindow(window, FALSE);
    const HWND parent = ParentOf(window);
    const HWND host = GetHostWindow();
    if (parent != host) {
      // The window goes back to the host before its former parent is destroyed; the other way
      // round it would be destroyed along with that parent.
      SetParent(window, host);
      if (parent && IsWindow(parent))
        DestroyWindow(parent);
    }
  } else if (!HasChildStyle()) {
    // A deeper window without child style is closed through the element's own display-off handler.
    // Child-style windows stay inside their enclosing window.
    short sublevel = static_cast<short>(GetLevel() - 1);
    GUIMESSAGE close{GUIMSG_DISPLAYOFF, nullptr, SHELL_VIEW, &sublevel};
    IN_GUIMessage(&close);
  }
}

void CWindow::OnEnterRunMode() {
  const HWND window = Window();
  const bool maximised = Properties().IsOn(kIdOpenMaximized);
  const bool childStyle = Properties().GetInt(kIdStyle) == kChildWindow;
  // A maximised window without child style is kept hidden at this point and shown later by
  // OnShowMessage.
  ApplyProperties(childStyle || !maximised ? 1 : 0);
  // The screen position is noted before the window changes its parent, since the moves below start
  // from it.
  RECT former{};
  GetWindowRect(window, &former);
  const RECT area = WorkArea();
  if (GetLevel() == 1) {
    // Shrunk and moved away so that the change of parent is not seen.
    MoveWindow(window, -100, -100, 1, 1, FALSE);
    HWND newParent = nullptr;
    if (HasChildStyle()) {
      // A window with WS_CHILD cannot stand alone on the screen, so an empty popup is made to
      // carry it.
      newParent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                                  ModuleInstance(), nullptr);
    } else {
      ShowWindow(window, SW_HIDE);
      newParent = GetContainerWindow();
    }
    SetParent(window, newParent);
  }
  const HWND parent = ParentOf(window);
  if (HasChildStyle() && parent) {
    // MoveWindow expects a child's position in client coordinates of its parent, so the screen
    // rectangle is converted as two points.
    RECT inParent = former;
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&inParent), 2);
    MoveWindow(window, inParent.left, inParent.top, Width(former), Height(former), TRUE);
    if (GetLevel() == 1) {
      // The carrier takes the size of the window and is centred: with a work area ending at 1920
      // and a width of 600, x is 660.
      MoveWindow(parent, (area.right - Width(former)) / 2, (area.bottom - Height(former)) / 2, Width(former),
                 Height(former), TRUE);
      InvalidateRect(parent, nullptr, TRUE);
      if (IsIconic(GetHostWindow()))
        RedrawWindow(parent, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    }
  } else {
    if (GetLevel() == 1) {
      const RECT mapped = MappedRect(SHELL_VIEW, kLogicalRect);
      // Parked just beyond the work area with its final size; OnDraw or OnShowMessage centres it
      // later.
      MoveWindow(window, area.right + 1, area.bottom + 1, Width(mapped) + 1, Height(mapped) + 1, FALSE);
      FocusFirstControl(window);
      SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
    } else {
      MoveWindow(window, former.left, former.top, Width(former), Height(former), TRUE);
      FocusFirstControl(window);
      PostMessageA(window, WM_NCACTIVATE, TRUE, 0);
    }
    DrawMenuBar(window);
  }
  // A position requested by a move wins over the placement above. The last size is cleared first,
  // so the size after this move counts as new.
  if (moved_) {
    lastWidth_ = -1;
    lastHeight_ = -1;
    MoveToRemembered(true);
  }
}

int CWindow2::OnRunMode(int runMode) {
  // The base class moves or closes the window first. When run mode ends, a deeper window may be
  // gone afterwards, hence the new check.
  CWindow::OnRunMode(runMode);
  const HWND window = Window();
  if (!window || !IsWindow(window))
    return 0;
  MSG queued;
  if (runMode == kRunMode && GetLevel() == 1) {
    // Posted rather than sent, so the window opens once the current handling is done. The look
    // into the queue keeps a second show message from joining one already waiting.
    if (!PeekMessageA(&queued, window, AWM_SHOW, AWM_SHOW, PM_NOREMOVE))
      PostMessageA(window, AWM_SHOW, 0, 0);
    PostMessageA(window, AWM_HOTKEYS, 1, 0);
  } else if (runMode == kRunMode) {
    // Deeper levels get no show message and count as shown at once. The posted WM_SIZE makes the
    // procedure report the client size although nothing was resized.
    shown_ = true;
    RECT client{};
    GetClientRect(window, &client);
    PostMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    PostMessageA(window, AWM_HOTKEYS, 1, 0);
  } else if (runMode == kEditMode) {
    PostMessageA(window, AWM_HOTKEYS, 0, 0);
  }
  return 0;
}

void CWindow::CentreOnWorkArea() {
  const HWND window = Window();
  RECT frame{};
  GetWindowRect(window, &frame);
  const RECT area = WorkArea();
  const int x = area.left + (Width(area) - Width(frame)) / 2;
  const int y = area.top + (Height(area) - Height(frame)) / 2;
  // Growing by one pixel and shrinking back causes size messages even if the size was already
  // right. In a work area from 0 to 1920 a frame of 600 lands at x 660.
  MoveWindow(window, x, y, Width(frame) + 1, Height(frame) + 1, FALSE);
  MoveWindow(window, x, y, Width(frame), Height(frame), TRUE);
}

void CWindow::OnShowMessage() {
  const HWND window = Window();
  if (!window || !IsWindow(window))
    return;
  // A window that no view paint has centred yet would open off the screen.
  if (GetLevel() == 1 && !shown_ && !moved_ && !HasChildStyle())
    CentreOnWorkArea();
  // Set before the window appears, so that a paint caused by showing it does not centre it again
  // in OnDraw.
  shown_ = true;
  if (Properties().IsOn(kIdOpenMaximized))
    ShowWindow(window, SW_SHOWMAXIMIZED);
  else if (Properties().IsOn(kIdVisible))
    ShowWindow(window, SW_SHOW);
  NotifyShown();
  // Comes last so that a requested position replaces the centred or maximised one.
  MoveToRemembered(true);
}

void CWindow::OnDraw(int view, HDC hdc, RECT* drawRect) {
  const HWND window = Window();
  if (view != SHELL_VIEW || !window || !IsWindow(window)) {
    CElemObjectUIWindow::OnDraw(view, hdc, drawRect);
    return;
  }
  if (IsEditing()) {
    if (HasChildStyle()) {
      CElemObjectUIWindow::OnDraw(view, hdc, drawRect);
      return;
    }
    const HWND host = GetHostWindow();
    RECT target = MappedRect(SHELL_VIEW, kLogicalRect);
    // The mapped rectangle does not include scrolling, so the scroll position is taken off to get
    // the place in the host's client area.
    OffsetRect(&target, -GetScrollPos(host, SB_HORZ), -GetScrollPos(host, SB_VERT));
    RECT current{};
    GetWindowRect(window, &current);
    MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT*>(&current), 2);
    // Takes off the extra pixel: a target from 10 to 210 belongs to a window from 10 to 211, which
    // then compares as equal and is not moved. Moving it on each paint would cause needless
    // repainting.
    current.right -= 1;
    current.bottom -= 1;
    if (!EqualRect(&target, &current))
      MoveWindow(window, target.left, target.top, Width(target) + 1, Height(target) + 1, TRUE);
    return;
  }
  if (!IsRunning())
    return;
  if (HasChildStyle() && !moved_) {
    CElemObjectUIWindow::OnDraw(view, hdc, drawRect);
    return;
  }
  if (GetLevel() == 1) {
    // Until the window is shown each paint of the view centres it; afterwards its position is left
    // alone.
    if (!shown_)
      CentreOnWorkArea();
  } else {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  }
}

// ---------------------------------------------------------------------------------------
// Focus and control commands
// ---------------------------------------------------------------------------------------
void CWindow::TrackFocus(WPARAM state) {
  const HWND window = Window();
  // A low word of 0 means deactivation, the moment to remember which control has the focus.
  // WM_SETFOCUS comes in with state 1 and so takes the restoring path.
  if (LOWORD(state) == 0) {
    lastFocus_ = GetFocus();
    return;
  }
  // The window itself is left out, because it passes the focus on here when it gets it. The
  // control may also have been destroyed in the meantime.
  if (lastFocus_ && lastFocus_ != window && IsWindow(lastFocus_))
    SetFocus(lastFocus_);
}

LRESULT CWindow::OnControlCommand(int code, HWND control, int id, const NMHDR* notify) {
  const HWND window = Window();
  // Without a control handle this is the Enter key as the dialog handling reports it, not a
  // button. A focused plain button is clicked; otherwise the first default button is used,
  // provided it is enabled.
  if (!control && id == kEnterCommand) {
    const HWND focused = GetFocus();
    if (IsPlainSorvaButton(focused)) {
      SendMessageA(focused, BM_CLICK, 0, 0);
    } else if (HWND button = FindDefaultButton(window); button && IsWindowEnabled(button)) {
      // The code 0 in the high word is BN_CLICKED. The id is 0 as well, so the receiver has to
      // recognise the button by its handle.
      SendMessageA(GetParent(button), WM_COMMAND, 0, reinterpret_cast<LPARAM>(button));
    }
    return 0;
  }
  if (!control && id == kEscapeCommand) {
    if (Properties().IsOn(kIdCloseOnEsc))
      PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  ControlNotification record{code, control, SHELL_VIEW, id, const_cast<NMHDR*>(notify)};
  GUIMESSAGE command{GUIMSG_COMMAND, nullptr, SHELL_VIEW, &record};
  // The control gets the command first, and a nonzero answer means it has dealt with it.
  // Otherwise, or if there is no control, the command is sent on as a GUI message. The record is
  // on the stack and good only for these calls.
  if (control && IsWindow(control) &&
      SendMessageA(control, HM_GUIMESSAGE, 0, reinterpret_cast<LPARAM>(&command)) != 0)
    return 0;
  SetPostMode();
  SendGUIMessage(&command);
  return 0;
}

int CWindow::RequestCloseFromWindow() {
  closed_ = false;
  // Virtual: CWindow closes at once, while the later versions bring their own handling.
  OnCloseRequest();
  return 0;
}

// ---------------------------------------------------------------------------------------
// The window procedure
// ---------------------------------------------------------------------------------------
LRESULT CALLBACK AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindow* element = WindowElementOf(window);
  // While a window is being created its element does not know it yet, so those early messages get
  // the default handling. The window property is removed on this path too.
  if (!element || element->Window() != window) {
    if (message == WM_DESTROY)
      RemovePropA(window, APPWINDOW_RUNMODE_PROPERTY);
    return IsWindow(window) ? DefWindowProcA(window, message, wParam, lParam) : 0;
  }
  switch (message) {
    case WM_DESTROY:
      RemovePropA(window, APPWINDOW_RUNMODE_PROPERTY);
      break;
    case WM_SIZE: {
      SizeNotice notice{wParam, lParam};
      EnumChildWindows(window, ResizeBar, reinterpret_cast<LPARAM>(&notice));
      // A minimised window is not reported, as its size says nothing about the room for controls.
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
        element->ReportClientSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    }
    case WM_ACTIVATE:
      element->TrackFocus(wParam);
      SendMessageA(window, AWM_HOTKEYS, LOWORD(wParam) != WA_INACTIVE, 0);
      return 0;
    case WM_SETFOCUS:
      element->TrackFocus(1);
      return 0;
    case WM_PAINT: {
      PaintDc paint(window);
      if (paint.paint().fErase)
        FillWith(paint.get(), paint.area(), element->GetControlBrush(paint.get()));
      // The children paint directly after their parent instead of waiting for their own turn in
      // the queue.
      for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        UpdateWindow(child);
      return 0;
    }
    case WM_CLOSE:
      // The default handling, which would destroy the window, is not reached; the element decides
      // what a close means.
      return element->RequestCloseFromWindow();
    case WM_QUERYENDSESSION:
      return element->OnQueryEndSession();
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      FillWith(dc, client, element->GetControlBrush(dc));
      // Reports the background as erased even without a brush, which keeps the class brush from
      // being used.
      return 1;
    }
    case WM_SETCURSOR:
      if (element->GetRunMode() == kEditMode && !IsWindowEnabled(window) &&
          !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
        return PassMouseThrough(*element, window, wParam, lParam);
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // Replaces the system's limits, so that a window may be made as small as 4 by 4 pixels or
      // larger than the screen.
      info->ptMinTrackSize = {kTrackMinimum, kTrackMinimum};
      info->ptMaxTrackSize = {kTrackLimit, kTrackLimit};
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header)
        return 0;
      element->OnControlCommand(static_cast<int>(header->code), header->hwndFrom,
                                static_cast<int>(header->idFrom), header);
      // A nonzero answer makes the list view keep the edited label; for other notifications 0 is
      // returned.
      return static_cast<int>(header->code) == kListViewEndLabelEdit ? 1 : 0;
    }
    case WM_COMMAND:
      return element->OnControlCommand(HIWORD(wParam), reinterpret_cast<HWND>(lParam), LOWORD(wParam), nullptr);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // A request about the window itself, as nested windows send it from GetControlBrush, is
      // answered here. One about a control goes back to that control under a shifted message
      // number, so that it chooses its own colours.
      if (reinterpret_cast<HWND>(lParam) == window || !lParam)
        return reinterpret_cast<LRESULT>(element->GetControlBrush(reinterpret_cast<HDC>(wParam)));
      return SendMessageA(reinterpret_cast<HWND>(lParam), message + AWM_REFLECT_CTLCOLOR_OFFSET, wParam, lParam);
    case AWM_HOTKEYS:
      // Hot keys are switched on only in run mode, but always off: the message that leaves
      // run mode arrives when the mode has already changed.
      if (element->GetRunMode() == kRunMode || LOWORD(wParam) == 0)
        ForwardHotKeys(window, LOWORD(wParam));
      return 0;
    case HM_SCROLLTO:
      SendMessageA(element->HostWindow(), HM_SCROLLTO, wParam, lParam);
      return 1;
    case AWM_SHOW:
      element->OnShowMessage();
      return 0;
    case AWM_ENABLE:
      EnableWindow(window, element->AdjustDisableCount(static_cast<int>(wParam), static_cast<int>(lParam)));
      return 0;
    default:
      break;
  }
  // A handler or the framework may have destroyed the window by now, so the handle is checked
  // before the default handling.
  return IsWindow(window) ? DefWindowProcA(window, message, wParam, lParam) : 0;
}

}  // namespace tolq::wnd
