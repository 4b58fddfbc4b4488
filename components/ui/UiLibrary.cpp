/*
 * Keeps two tables, superclass entries and hot-key entries, and routes window messages and key
 * strokes through them. AttachLibrary must run on the thread that owns the windows, because its
 * keyboard hook covers just the calling thread. A control's message enters SuperclassWindowProc,
 * which lets the component act on it or answer it, and PassOn then hands what is left to the base
 * procedure found through the superclass table. Keys reach HotKeyHookProc before any window sees
 * them and are matched against the hot-key table. Neither table is locked, so both belong to that
 * one thread.
 */
#include "UiLibrary.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "framework/WindowMap.h"
#include "base/WindowPlacement.h"

namespace tolq::ui {
namespace {

struct SuperclassEntry {
  std::string name;
  WNDPROC baseProc;
  bool registered;  // a superclass the library registered (else a class adopted per window)
};

// FindSuperclass hands out pointers into this vector, so such a pointer is good only until the
// next push_back or pop_back.
std::vector<SuperclassEntry> superclasses;
std::vector<HotKeyEntry> hotKeys;
HHOOK keyboardHook = nullptr;

constexpr int kClassNameSize = 128;

SuperclassEntry* FindSuperclass(const char* name) {
  for (SuperclassEntry& entry : superclasses)
    if (lstrcmpiA(entry.name.c_str(), name) == 0)
      return &entry;
  return nullptr;
}

// False for a null window or an unreadable name. The comparison ignores case, as Windows does for
// class names.
bool HasClass(HWND window, const char* name) {
  char className[kClassNameSize];
  return window && GetClassNameA(window, className, sizeof className) > 0 && lstrcmpiA(className, name) == 0;
}

// The library's own window classes, registered at attach.
struct OwnClass {
  const char* name;
  UINT style;
  WNDPROC procedure;
  LPCSTR cursor;
  HBRUSH background;
};

LRESULT CALLBACK DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Built afresh on each call, so attach and detach walk the same list. The brushes are stock
// objects or a system colour index plus one, the form Windows expects in a class, and none of them
// has to be deleted.
std::vector<OwnClass> OwnClasses() {
  return {
      {kStartScreenWindowClass, 0, DefaultProc, nullptr, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1)},
      {kPictureBoxWindowClass, CS_HREDRAW | CS_VREDRAW, DefaultProc, IDC_ARROW,
       static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))},
      {kTextDisplayWindowClass, CS_HREDRAW | CS_VREDRAW, TextDisplayWindowProc, IDC_ARROW,
       static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))},
      {kHotKeyWindowClass, CS_HREDRAW | CS_VREDRAW, DefaultProc, IDC_ARROW,
       static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))},
  };
}

// Finds the base procedure in two steps: the component's own first, then the class table, which
// also serves windows without a component. With neither, the message is answered with 0. A C++
// exception from the base procedure stops here, since it must not unwind through the system's
// message dispatch.
LRESULT PassOn(CUIComponent* component, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC base = component ? component->BaseWindowProc() : nullptr;
  if (!base)
    base = AdoptClassProcedure(window);
  if (!base)
    return 0;
  try {
    return CallWindowProcA(base, window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

// Erases a control's background with its component's brush; false leaves it to the control.
bool EraseBackground(CUIComponent* component, HWND window, HDC dc, LRESULT* result) {
  // Answering 0 while returning true tells Windows that nothing was erased and also keeps the
  // control from erasing.
  if (!component->ErasesBackground()) {
    *result = 0;
    return true;
  }
  // Two special answers differ here: kNoBrush falls back to the class brush, while a null brush
  // leaves the erasing to the control. The class value may be a colour index plus one, which
  // FillRect accepts as well.
  HBRUSH brush = component->GetBackgroundBrush(dc);
  if (brush == kNoBrush)
    brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
  if (!brush)
    return false;
  RECT client;
  GetClientRect(window, &client);
  // The low three style bits are 0 for a plain push button but not for the checkable kinds:
  // BS_AUTOCHECKBOX is 3, and BS_AUTORADIOBUTTON is 9, which leaves 1.
  const bool buttonType = HasClass(window, kButtonClass) && (GetWindowLongA(window, GWL_STYLE) & 7) != 0;
  if (buttonType && GetParent(window) != component->GetHwnd(SHELL_VIEW)) {
    // A check box or radio button in a container: the whole client area.
    tolq::UniqueRegion empty(CreateRectRgn(0, 0, 0, 0));
    // Excluding an empty region excludes nothing, so this context reaches the whole client area,
    // where the one from the message may be clipped to the part being repainted.
    if (HDC whole = GetDCEx(window, empty.release(), DCX_EXCLUDERGN | DCX_CLIPSIBLINGS)) {
      FillRect(whole, &client, brush);
      ReleaseDC(window, whole);
    }
  } else {
    FillRect(dc, &client, brush);
  }
  *result = 1;
  return true;
}

// Adjusts the style of a BM_SETSTYLE before the button sees it. If the focus is outside the
// library's buttons, a default button keeps its frame: BS_PUSHBUTTON (0) becomes BS_DEFPUSHBUTTON
// (1). Any other button then asks the whole top-level window to restore its default button. If
// another library button has the focus, the style passes unchanged, so the frame can move there.
void KeepDefaultButton(CUIComponent* component, HWND window, WPARAM* wParam) {
  HWND focus = GetFocus();
  if (!focus)
    return;
  const int isDefault = component->DefaultButtonState();
  if (!HasClass(focus, kButtonClass)) {
    if (isDefault)
      *wParam |= BS_DEFPUSHBUTTON;
    else
      EnumChildWindows(GetAncestor(window, GA_ROOT), ResetDefaultButtons, 0);
  } else if (focus == window && isDefault) {
    *wParam |= BS_DEFPUSHBUTTON;
  }
}

bool InClientArea(HWND window, LPARAM lParam) {
  RECT client;
  GetClientRect(window, &client);
  // The casts keep the sign: 0xFFFF reads as -1, a point left of or above the client area, as can
  // arrive while the mouse is captured.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&client, point) != 0;
}

bool IsReflectedColorRequest(UINT message) {
  return message == WM_CTLCOLOREDIT + AWM_REFLECT_CTLCOLOR_OFFSET ||
         message == WM_CTLCOLORLISTBOX + AWM_REFLECT_CTLCOLOR_OFFSET ||
         message == WM_CTLCOLORBTN + AWM_REFLECT_CTLCOLOR_OFFSET ||
         message == WM_CTLCOLORSTATIC + AWM_REFLECT_CTLCOLOR_OFFSET;
}

}  // namespace

// ---- Attach and detach ----------------------------------------------------------------
void AttachLibrary(HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  for (const OwnClass& own : OwnClasses()) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = own.style;
    wc.lpfnWndProc = own.procedure;
    wc.hInstance = instance;
    wc.hCursor = own.cursor ? LoadCursorA(nullptr, own.cursor) : nullptr;
    wc.hbrBackground = own.background;
    wc.lpszClassName = own.name;
    RegisterClassExA(&wc);
  }
  // No module handle is needed for a hook on a thread of the same process.
  keyboardHook = SetWindowsHookExA(WH_KEYBOARD, HotKeyHookProc, nullptr, GetCurrentThreadId());
}

void DetachLibrary() {
  // The hook goes first, so that no key stroke can reach the hot-key table while it is being
  // emptied.
  if (keyboardHook)
    UnhookWindowsHookEx(keyboardHook);
  keyboardHook = nullptr;
  UnregisterSuperclasses();
  for (const OwnClass& own : OwnClasses())
    UnregisterClassA(own.name, tolq::ModuleInstance());
  for (const HotKeyEntry& entry : hotKeys)
    if (entry.atom)
      GlobalDeleteAtom(entry.atom);
  hotKeys.clear();
}

// ---- Superclasses ---------------------------------------------------------------------
const char* RegisterSuperclass(const char* base, const char* name) {
  // Two checks keep this to one registration: the library's own table, then the classes Windows
  // already knows for this module. In the second case no table entry is made.
  if (FindSuperclass(name))
    return name;
  const HINSTANCE instance = tolq::ModuleInstance();
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, name, &existing))
    return name;
  WNDCLASSEXA baseClass{};
  baseClass.cbSize = sizeof baseClass;
  if (!GetClassInfoExA(nullptr, base, &baseClass) && !GetClassInfoExA(instance, base, &baseClass))
    return name;
  // The original procedure is recorded before lpfnWndProc is replaced; the entry is taken back if
  // the registration fails.
  superclasses.push_back({name, baseClass.lpfnWndProc, true});
  // Copying the whole class keeps its extra class and window bytes, where a base procedure may
  // store its state.
  WNDCLASSEXA superclass = baseClass;
  superclass.cbSize = sizeof superclass;
  // The copy is private to this module, and the menu name is dropped below because it would refer
  // to a resource of the base class's module.
  superclass.style &= ~CS_GLOBALCLASS;
  superclass.hInstance = instance;
  superclass.lpszClassName = name;
  superclass.lpfnWndProc = SuperclassWindowProc;
  superclass.lpszMenuName = nullptr;
  if (!RegisterClassExA(&superclass))
    superclasses.pop_back();
  return name;
}

// A registered superclass answers straight from the table. For another class, the first call swaps
// the window's procedure and records the old one under the class name; on later calls the window
// already runs SuperclassWindowProc, so the answer has to come from the entry.
WNDPROC AdoptClassProcedure(HWND window) {
  char name[kClassNameSize];
  if (!window || GetClassNameA(window, name, sizeof name) <= 0)
    return nullptr;
  SuperclassEntry* entry = FindSuperclass(name);
  if (entry && entry->registered)
    return entry->baseProc;
  // A class of someone else: each of its windows is taken over on its own, never the class.
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  if (current != SuperclassWindowProc)
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SuperclassWindowProc));
  if (!entry) {
    superclasses.push_back({name, current, false});
    entry = &superclasses.back();
  }
  return entry->baseProc;
}

void UnregisterSuperclasses() {
  const HINSTANCE instance = tolq::ModuleInstance();
  // Adopted classes are skipped because they were registered by someone else.
  for (const SuperclassEntry& entry : superclasses)
    if (entry.registered)
      UnregisterClassA(entry.name.c_str(), instance);
  superclasses.clear();
  superclasses.shrink_to_fit();
}

int SuperclassCount() { return static_cast<int>(superclasses.size()); }

// ---- The window procedure -------------------------------------------------------------
LRESULT CALLBACK SuperclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* component = dynamic_cast<CUIComponent*>(HwndMapLookup(window));
  if (!component)
    return PassOn(nullptr, window, message, wParam, lParam);
  // Captured before the switch, so the tool tip gets the message with its original parameters.
  const MSG relay{window, message, wParam, lParam, 0, {0, 0}};
  bool setText = false;
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      component->OnControlFocus(message, wParam);
      break;
    case WM_SETTEXT:
      // A WM_SETTEXT that arrives while the same control is still handling one is answered as
      // done, which ends the recursion when a component's reaction sets the text again.
      if (GetPropA(window, kSetTextGuardProperty))
        return 1;
      SetPropA(window, kSetTextGuardProperty, reinterpret_cast<HANDLE>(1));
      setText = true;
      break;
    case WM_ERASEBKGND: {
      LRESULT result = 0;
      if (EraseBackground(component, window, reinterpret_cast<HDC>(wParam), &result))
        return result;
      break;
    }
    case BM_SETSTYLE:
      if (component->DefaultButtonState() >= 0)
        KeepDefaultButton(component, window, &wParam);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      // Here 0 from the component means the key is used up; other values let the control have it.
      if (component->OnControlKey(message, wParam, lParam) == 0)
        return 0;
      break;
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      component->RelayToolTipEvent(relay);
      break;
    case WM_LBUTTONDOWN:
      component->RelayToolTipEvent(relay);
      if (InClientArea(window, lParam) && component->OnControlLeftButton(message))
        return 0;
      break;
    case WM_LBUTTONUP:
      component->RelayToolTipEvent(relay);
      // Unlike the press, the release is passed on whatever the component answers, because a
      // standard button has to see it to give up the mouse capture.
      if (InClientArea(window, lParam))
        component->OnControlLeftButton(message);
      break;
    case WM_CTLCOLORLISTBOX:
      // The drop-down list asks its combo box; without a brush of the component the request
      // goes on to the control, which asks its parent.
      if (component->ColorsDropDownList()) {
        HBRUSH brush = component->GetBackgroundBrush(reinterpret_cast<HDC>(wParam));
        if (brush != kNoBrush)
          return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_HOTKEY:
      // A zero wParam carries the notification code BN_CLICKED, so the parent sees an ordinary
      // click from this control.
      SendMessageA(GetParent(window), WM_COMMAND, 0, reinterpret_cast<LPARAM>(window));
      break;
    case AWM_HOTKEYS:
      if (component->DefaultButtonState() >= 0)
        component->OnHotKeysSwitched(LOWORD(wParam) != 0);
      break;
    case HM_RESETDEFBUTTON:
      // Posted rather than sent, so the style changes after the BM_SETSTYLE that started the
      // search has finished.
      if (component->DefaultButtonState() > 0)
        PostMessageA(window, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      break;
    default:
      if (IsReflectedColorRequest(message)) {
        HBRUSH brush = component->GetBackgroundBrush(reinterpret_cast<HDC>(wParam));
        if (brush != kNoBrush)
          return reinterpret_cast<LRESULT>(brush);
        // The offset is taken off again so that the system recognises the request and supplies its
        // default brush.
        return DefWindowProcA(window, message - AWM_REFLECT_CTLCOLOR_OFFSET, wParam, lParam);
      }
      break;
  }
  if (setText)
    component->OnControlSetText();
  const LRESULT result = PassOn(component, window, message, wParam, lParam);
  // Handling the text may have destroyed the window, so it is checked before the guard is removed.
  if (setText && IsWindow(window))
    RemovePropA(window, kSetTextGuardProperty);
  return result;
}

BOOL CALLBACK ResetDefaultButtons(HWND child, LPARAM) {
  // Asks just the buttons that now have the plain push style; each one's component decides in
  // SuperclassWindowProc whether it is the default.
  if (HasClass(child, kButtonClass) && (GetWindowLongA(child, GWL_STYLE) & 0xF) == BS_PUSHBUTTON)
    SendMessageA(child, HM_RESETDEFBUTTON, 0, 0);
  else if (HasClass(child, kApplicationWindowClass) && (GetWindowLongA(child, GWL_STYLE) & WS_CHILD))
    EnumChildWindows(child, ResetDefaultButtons, 0);
  return TRUE;
}

// ---- Hot keys -------------------------------------------------------------------------
ATOM AddHotKeyAtom(const HotKeyRecord& record) {
  for (HotKeyEntry& entry : hotKeys) {
    if (entry.modifiers != record.modifiers || entry.virtualKey != record.virtualKey)
      continue;
    // Adding the same target twice has no effect, so one key stroke calls it once.
    if (std::find(entry.targets.begin(), entry.targets.end(), record.target) == entry.targets.end())
      entry.targets.push_back(record.target);
    return 0;
  }
  // Three ints need at most 33 characters plus the terminator. Modifiers 2 with key 116 (F5) give
  // a name starting with "2116".
  char name[64];
  std::snprintf(name, sizeof name, "%d%d%d", record.modifiers, record.virtualKey,
                static_cast<int>(reinterpret_cast<INT_PTR>(record.target)));
  const ATOM atom = GlobalAddAtomA(name);
  hotKeys.push_back({record.modifiers, record.virtualKey, atom, {record.target}});
  return atom;
}

void RemoveHotKeyAtom(const HotKeyRecord& record) {
  for (auto entry = hotKeys.begin(); entry != hotKeys.end(); ++entry) {
    if (entry->modifiers != record.modifiers || entry->virtualKey != record.virtualKey)
      continue;
    entry->targets.erase(std::remove(entry->targets.begin(), entry->targets.end(), record.target),
                         entry->targets.end());
    if (entry->targets.empty()) {
      if (entry->atom)
        GlobalDeleteAtom(entry->atom);
      hotKeys.erase(entry);
    }
    // Leaving at once matters, as the erase has made the iterator invalid; AddHotKeyAtom keeps one
    // entry per combination, so there is no second match.
    return;
  }
}

void RemoveHotKeyTarget(HotKeyTarget* target) {
  // Runs backwards because RemoveHotKeyAtom may erase entry i; the entries that then move down
  // have been visited already.
  for (std::size_t i = hotKeys.size(); i-- > 0;) {
    const HotKeyEntry& entry = hotKeys[i];
    if (std::find(entry.targets.begin(), entry.targets.end(), target) != entry.targets.end())
      RemoveHotKeyAtom({entry.modifiers, entry.virtualKey, target});
  }
}

const std::vector<HotKeyEntry>& HotKeyTable() { return hotKeys; }

LRESULT CALLBACK HotKeyHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto entry = std::find_if(hotKeys.begin(), hotKeys.end(), [wParam](const HotKeyEntry& e) {
    return e.virtualKey == static_cast<int>(wParam);
  });
  if (code < 0 || entry == hotKeys.end())
    return CallNextHookEx(keyboardHook, code, wParam, lParam);
  // A look without removal (PM_NOREMOVE) is swallowed too but fires nothing: the same key
  // comes again when it is taken from the queue.
  if (code != HC_ACTION)
    return 1;
  const std::vector<HotKeyTarget*> targets = entry->targets;  // the handlers may change the table
  // Bit 31 of lParam is set when the key goes up. A held key repeats with the bit clear and so
  // calls HotKeyPressed again each time.
  const bool released = (static_cast<DWORD>(lParam) & 0x80000000u) != 0;
  for (HotKeyTarget* target : targets) {
    if (released)
      target->HotKeyReleased();
    else
      target->HotKeyPressed();
  }
  return 1;
}

// ---- Centring -------------------------------------------------------------------------
void CenterWindow(HWND window, HWND relative) { tolq::CenterWindowOver(window, relative); }

}  // namespace tolq::ui
