// Library-wide parts of TolqUiEx around control windows: the superclasses of the standard
// controls, the one window procedure every control of the library runs under, the hot-key
// table with its thread keyboard hook, and window centring.
//
// Every control of a component is created from a superclass ("SORVAButton", "SORVAEdit",
// ...) registered on first use with SuperclassWindowProc as its procedure; the procedure
// looks up the control's component (HwndMapLookup) and lets it colour the control, route
// keys, relay mouse messages to its tool tip and keep the default push button right, then
// passes the message to the base class's procedure. Used on the user-interface thread only.
#pragma once
#include <windows.h>

#include <vector>

namespace tolq::ui {

// Superclass names (the application window looks for the first two among its children).
inline constexpr char kButtonClass[] = "SORVAButton";
inline constexpr char kStatusbarClass[] = "SORVAStatusbar";
inline constexpr char kEditClass[] = "SORVAEdit";
inline constexpr char kStaticClass[] = "SORVAStatic";
inline constexpr char kTextDisplayClass[] = "SORVATextAnzeige";
inline constexpr char kPictureBoxClass[] = "SORVAPictureBox";
// The library's own classes, registered at attach.
inline constexpr char kStartScreenWindowClass[] = "SORVALStartScreen";
inline constexpr char kPictureBoxWindowClass[] = "PictureBox";
inline constexpr char kTextDisplayWindowClass[] = "TextAnzeige";
inline constexpr char kHotKeyWindowClass[] = "SORVALHotKeyWindow";
// The application window's class.
inline constexpr char kApplicationWindowClass[] = "SORWindowClass";

// Window property set on a control while its procedure handles a WM_SETTEXT.
inline constexpr char kSetTextGuardProperty[] = "WM_SETTEXT";

// Attach and detach work of the library (common controls, own classes, keyboard hook).
void AttachLibrary(HINSTANCE instance);
void DetachLibrary();

// Procedure of the library's "TextAnzeige" class (the text displays).
LRESULT CALLBACK TextDisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers `name` as a superclass of `base` (a system class first, else one of the
// library's own) once; returns `name` for CreateWindowEx. Nothing is registered when the
// base class does not exist, so that the creation of the control fails.
const char* RegisterSuperclass(const char* base, const char* name);
// The base procedure of the window's class. A class the library did not register is taken
// over for this window only (never for the whole class); 0 when the class name cannot be read.
WNDPROC AdoptClassProcedure(HWND window);
void UnregisterSuperclasses();
// Number of entries of the superclass table (tests).
int SuperclassCount();

LRESULT CALLBACK SuperclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ResetDefaultButtons(HWND child, LPARAM);

// Something a hot key fires: a push button or a hot-key component.
class HotKeyTarget {
 public:
  // The key went down (first press or auto-repeat).
  virtual void HotKeyPressed() = 0;
  // The key went up.
  virtual void HotKeyReleased() {}

 protected:
  ~HotKeyTarget() = default;
};

// Hot-key modifiers as the hot-key components register them (added).
inline constexpr int kHotKeyAlt = 1, kHotKeyControl = 2, kHotKeyShift = 4;

struct HotKeyRecord {
  int modifiers;
  int virtualKey;
  HotKeyTarget* target;
};

struct HotKeyEntry {
  int modifiers;
  int virtualKey;
  ATOM atom;
  std::vector<HotKeyTarget*> targets;
};

// Adds the target to the entry of its key (made when new, with a global atom that is
// returned; 0 when the entry existed).
ATOM AddHotKeyAtom(const HotKeyRecord& record);
// Removes the target from its key's entry; an entry left empty goes with its atom.
void RemoveHotKeyAtom(const HotKeyRecord& record);
// Removes the target from every entry (a component that is going away).
void RemoveHotKeyTarget(HotKeyTarget* target);
const std::vector<HotKeyEntry>& HotKeyTable();
// The thread keyboard hook: a key with an entry fires that entry's targets and is swallowed
// (modifiers are not compared; of several entries with one key only the first is served).
LRESULT CALLBACK HotKeyHookProc(int code, WPARAM wParam, LPARAM lParam);

// Centres a window on another (or on the screen) and keeps it on the screen.
void CenterWindow(HWND window, HWND relative);

}  // namespace tolq::ui
