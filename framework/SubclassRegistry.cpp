/*
 * Puts a forwarding window procedure in front of adopted control windows and remembers, per window
 * class, the procedure it replaced. SubclassWindowClass fills the registry. SubclassForwardProc
 * finds a window's element in the window map, sends mouse, cursor and scroll input to the
 * element's host window depending on the run mode, and hands on what it does not keep. A window
 * without an element gets its previous procedure from the registry, so FreeSubclassRegistry
 * restores the class procedures before it empties the list.
 */
#include "SubclassRegistry.h"

#include <string>
#include <vector>

#include "ElemObjectUIWindow.h"
#include "WindowMap.h"

namespace {

struct SubclassEntry {
  std::string className;
  WNDPROC previous;
  bool perClass;
  HWND window;        // a window of the class (for putting the class procedure back)
  HINSTANCE module;   // the module that registered the class
};

std::vector<SubclassEntry> registry;

// Windows compares class names without regard to case, and so does this. The pointer leads into
// the vector and is stale after the next push_back.
SubclassEntry* Find(const char* className) {
  for (SubclassEntry& entry : registry)
    if (lstrcmpiA(entry.className.c_str(), className) == 0)
      return &entry;
  return nullptr;
}

// Null means that the window already runs SubclassForwardProc; recorded as the previous procedure,
// it would call itself without end.
WNDPROC Subclass(HWND window) {
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  if (previous == &SubclassForwardProc)
    return nullptr;
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassForwardProc));
  return previous;
}

bool SameClass(HWND window, const std::string& className) {
  char name[129];
  return IsWindow(window) && GetClassNameA(window, name, sizeof name) > 0 &&
         lstrcmpiA(name, className.c_str()) == 0;
}

void RestoreClassProcedure(const SubclassEntry& entry) {
  // Handles are reused, so the remembered one counts only while it names a window of this class.
  // Otherwise a message-only window is created, because a class procedure is changed through a
  // window of the class.
  HWND window = SameClass(entry.window, entry.className) ? entry.window : nullptr;
  HWND temporary = nullptr;
  if (!window) {
    temporary = CreateWindowExA(0, entry.className.c_str(), "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, entry.module, nullptr);
    window = temporary;
  }
  if (window)
    SetClassLongPtrA(window, GCLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.previous));
  if (temporary)
    DestroyWindow(temporary);
}

LRESULT PassOn(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = previous ? CallWindowProcA(previous, window, message, wParam, lParam) : 1;
  // The previous procedure handles this last message while the map still knows the window.
  // Afterwards the handle may be reused, so the entry has to go.
  if (message == WM_NCDESTROY)
    HwndMapRemove(window);
  return result;
}

bool IsClientMouse(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK; }
bool IsNonClientMouse(UINT message) {
  return message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK;
}

}  // namespace

WNDPROC SubclassWindowClass(HWND window, int subclass) {
  char name[129];
  if (GetClassNameA(window, name, sizeof name) <= 0)
    return nullptr;
  if (SubclassEntry* entry = Find(name)) {
    if (entry->perClass || !subclass)
      return entry->previous;
    WNDPROC previous = Subclass(window);
    return previous ? previous : entry->previous;
  }
  if (!subclass)
    return nullptr;
  WNDCLASSEXA systemClass{};
  systemClass.cbSize = sizeof systemClass;
  const bool isSystemClass = GetClassInfoExA(nullptr, name, &systemClass) != 0;
  const auto classProc = reinterpret_cast<WNDPROC>(GetClassLongPtrA(window, GCLP_WNDPROC));
  const auto windowProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  SubclassEntry entry{name, nullptr, false, window,
                      reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE))};
  if (isSystemClass || windowProc != classProc) {
    entry.previous = Subclass(window);
  } else {
    entry.previous = reinterpret_cast<WNDPROC>(
        SetClassLongPtrA(window, GCLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassForwardProc)));
    entry.perClass = true;
    // A new class procedure reaches only windows created later, so this one is subclassed on its
    // own. Its procedure equalled the class's, so entry.previous fits it too.
    Subclass(window);
  }
  registry.push_back(entry);
  return entry.previous;
}

void FreeSubclassRegistry(bool restoreClassProcedures) {
  if (restoreClassProcedures) {
    for (const SubclassEntry& entry : registry)
      if (entry.perClass)
        RestoreClassProcedure(entry);
  }
  registry.clear();
  registry.shrink_to_fit();
}

LRESULT CALLBACK SubclassForwardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* element = dynamic_cast<CElemObjectUIWindow*>(HwndMapLookup(window));
  if (!element || !element->PreviousProc())
    return PassOn(SubclassWindowClass(window, 0), window, message, wParam, lParam);
  if (message == HM_GUIMESSAGE) {
    element->IN_GUIMessage(reinterpret_cast<void*>(lParam));
    return 1;
  }
  const int runMode = element->GetRunMode();
  const HWND host = element->GetHwnd(SHELL_VIEW);
  if (runMode != 0) {
    if (message == WM_SETCURSOR) {
      if (runMode == 2 && !GetParent(window)) {
        POINT cursor{};
        RECT frame{};
        GetCursorPos(&cursor);
        GetWindowRect(window, &frame);
        SendMessageA(host, HM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(cursor.x - frame.left, cursor.y - frame.top));
      }
    } else if (IsClientMouse(message) || IsNonClientMouse(message)) {
      // Coordinates are signed: left of the primary monitor a low word of 0xFFF6 means x = -10,
      // not 65526.
      POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
      UINT forwarded = message;
      // Both message ranges run in the same order: WM_NCLBUTTONDOWN (0xA1) becomes WM_LBUTTONDOWN
      // (0x201). Non-client positions are screen coordinates already.
      if (IsNonClientMouse(message))
        forwarded = message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
      else
        ClientToScreen(window, &point);
      ScreenToClient(host, &point);
      SendMessageA(host, forwarded, wParam, MAKELPARAM(point.x, point.y));
      // In run mode 1 the control does not see the mouse message; in other nonzero modes it gets
      // it as well.
      if (runMode == 1)
        return 0;
    } else if ((message == WM_VSCROLL || message == WM_HSCROLL) && runMode == 2 &&
               !GetParent(window)) {
      SendMessageA(host, message == WM_VSCROLL ? HM_VSCROLLCHILD : HM_HSCROLLCHILD, wParam, lParam);
    }
  }
  return PassOn(element->PreviousProc(), window, message, wParam, lParam);
}
