/*
 * Registers a component's key combination in the hook's table while the application runs and turns
 * the hook's calls into pulses on the outputs. UnpackData or the capture dialog fills block_;
 * Activate copies it into registered_ and enters that in the table, after which HotKeyPressed ends
 * in Fire. Activation needs run mode 2 and the hidden window, so OnCreateWindow has to come first.
 * The dialog edits captured values of its own, which reach block_ on OK, and its static callbacks
 * find their component through dialogComponent.
 */
#include "HotKeys.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";

// The keys with a name of their own, in the order of their names in the string table.
constexpr int kNamedKeys[] = {
    VK_BACK,  VK_TAB,   VK_RETURN, VK_PAUSE, VK_ESCAPE, VK_SPACE,    VK_PRIOR,  VK_NEXT,     VK_END,     VK_HOME,   VK_LEFT, VK_UP,
    VK_RIGHT, VK_DOWN,  VK_PRINT,  VK_INSERT, VK_DELETE, VK_MULTIPLY, VK_ADD,   VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE, VK_SCROLL,
};

// The names of the keys above, loaded once.
const std::vector<std::string>& KeyNames() {
  // Loading waits for the first call. The vector then stays unchanged until the program ends, so
  // HotKeyName can return pointers into its strings.
  static const std::vector<std::string> names = ListTexts(IDS_HOTKEY_KEY_NAMES);
  return names;
}

LRESULT CALLBACK HotKeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The user data is zero once the component has been deleted, and the message then has no effect.
  // A low word other than zero switches the hot key on, zero switches it off.
  if (message == AWM_HOTKEYS)
    if (auto* component = reinterpret_cast<CHotKey*>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
      if (LOWORD(wParam))
        component->Activate();
      else
        component->Deactivate();
    }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool IsModifierKey(int key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

int ModifierOf(int key) {
  switch (key) {
    case VK_SHIFT: return kHotKeyShift;
    case VK_CONTROL: return kHotKeyControl;
    case VK_MENU: return kHotKeyAlt;
    default: return 0;
  }
}

// The dialog and field procedures are static and get no component of their own, so they look here;
// ShowKeyDialog sets it before the dialog opens.
CHotKey* dialogComponent = nullptr;  // the component whose dialog is open

}  // namespace

bool IsHotKeyCode(int key) {
  // The gaps matter: 16 to 18 are the modifier keys, which cannot be hot keys alone, and 41 and
  // 108 have no name here. The range 109 to 135 runs from the numeric minus to F24.
  return key == 8 || key == 9 || key == 13 || key == 19 || key == 27 || (key >= 32 && key <= 40) || key == 42 ||
         key == 45 || key == 46 || (key >= 48 && key <= 57) || (key >= 65 && key <= 90) || (key >= 96 && key <= 107) ||
         (key >= 109 && key <= 135) || key == 145;
}

const char* HotKeyName(int key) {
  static const char* const kNumbers[] = {"0 (NUM)", "1 (NUM)", "2 (NUM)", "3 (NUM)", "4 (NUM)",
                                         "5 (NUM)", "6 (NUM)", "7 (NUM)", "8 (NUM)", "9 (NUM)"};
  static const char* const kFunctions[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                           "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                           "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
  // The key's distance from the start of its range is the index: VK_NUMPAD3 is 99 and VK_NUMPAD0
  // is 96, so entry 3, "3 (NUM)", is returned.
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
    return kNumbers[key - VK_NUMPAD0];
  if (key >= VK_F1 && key <= VK_F24)
    return kFunctions[key - VK_F1];
  const std::vector<std::string>& names = KeyNames();
  // Both lengths bound the search, so a string table with fewer names than keys gives null instead
  // of a read past the end.
  for (std::size_t i = 0; i < std::size(kNamedKeys) && i < names.size(); ++i)
    if (kNamedKeys[i] == key)
      return names[i].c_str();
  return nullptr;
}

std::string HotKeyText(int modifiers, int key, bool withoutKey) {
  const bool accepted = IsHotKeyCode(key);
  if (!accepted && !withoutKey)
    return "";
  std::string text;
  // The order of this list fixes the order in the text, whatever the order of the bits: control
  // and shift with 'K' give "CTRL + SHIFT + K". With no accepted key and withoutKey set, the same
  // modifiers give "CTRL + SHIFT".
  for (auto [bit, name] : {std::pair{kHotKeyControl, "CTRL"}, std::pair{kHotKeyShift, "SHIFT"},
                           std::pair{kHotKeyAlt, "ALT"}})
    if (modifiers & bit)
      text += (text.empty() ? "" : " + ") + std::string(name);
  if (accepted) {
    if (!text.empty())
      text += " + ";
    // Virtual key codes of letters and digits equal their character codes, so the code is appended
    // as a character.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
      text += static_cast<char>(key);
    else if (const char* name = HotKeyName(key))
      text += name;
  }
  return text;
}

int HeldModifiers() {
  // The high bit means held down; the low bit is the toggle state and must not count. GetKeyState
  // reports the state as of the key message being handled, which is what the capture needs.
  return ((GetKeyState(VK_SHIFT) & 0x8000) ? kHotKeyShift : 0) |
         ((GetKeyState(VK_CONTROL) & 0x8000) ? kHotKeyControl : 0) |
         ((GetKeyState(VK_MENU) & 0x8000) ? kHotKeyAlt : 0);
}

// ---- CHotKey --------------------------------------------------------------------------
CHotKey::CHotKey() {
  UESet(nullptr, 0);
  // The text has 15 characters; with its zero it fills the 16-byte field exactly.
  std::memcpy(block_.version, kVersion, sizeof kVersion);
}

CHotKey::~CHotKey() {
  Deactivate();
  RemoveHotKeyTarget(this);
  // The window may outlive the component or be gone already. Clearing its pointer keeps a later
  // AWM_HOTKEYS from reaching a deleted object.
  if (HWND window = GetObjectWindow(SHELL_VIEW); window && IsWindow(window))
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

// Changes the stored combination alone. An active registration keeps the old one until the next
// Deactivate and Activate. A key that cannot be a hot key is stored as 0.
void CHotKey::SetCombination(int modifiers, int key) {
  block_.modifiers = modifiers;
  block_.key = IsHotKeyCode(key) ? key : 0;
}

void CHotKey::Activate() {
  // A second call while active does nothing, so a component has one entry in the table at a time.
  if (active_ || GetRunMode() != 2 || !GetObjectWindow(SHELL_VIEW))
    return;
  registered_ = {block_.modifiers, block_.key, this};
  AddHotKeyAtom(registered_);
  active_ = true;
}

void CHotKey::Deactivate() {
  if (!active_)
    return;
  // Uses the copy made at activation: if F5 was registered and the dialog has since stored F6, F5
  // is what has to leave the table.
  RemoveHotKeyAtom(registered_);
  active_ = false;
}

int CHotKey::Fire(int output) {
  if (!active_)
    return 0;
  // Sending may lead back here before it returns. The nested call reports success without sending,
  // which stops a loop; the flag is shared by the pressed and released outputs.
  if (firing_)
    return 1;
  firing_ = true;
  SetPostMode();
  // The pulse is the value 1 passed in the pointer itself; it is not an address.
  MessageFromElObj(output, reinterpret_cast<void*>(1), 4);
  firing_ = false;
  return 1;
}

int CHotKey::FirePressed() { return Fire(kOutputPressed); }

int CHotKey::OnRunMode(int runMode) {
  if (runMode == 2)
    Activate();
  else
    Deactivate();
  return 1;
}

void CHotKey::OnCreateWindow() {
  HWND window = CreateWindowExA(0, kHotKeyWindowClass, "HotKeyWindow", WS_CHILD, 0, 0, 0, 0, GetHwnd(SHELL_VIEW),
                                nullptr, tolq::ModuleInstance(), nullptr);
  if (!window)
    return;
  // The component is stored before the procedure that reads it takes over. HotKeyWindowProc passes
  // messages on to DefWindowProcA, not to the procedure of the window class.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HotKeyWindowProc));
  RECT empty{};
  SetObjectWindow(window, &empty, SHELL_VIEW);
}

int CHotKey::DestroyObjectWindow() {
  // The table entry goes before the window does, since an active hot key depends on having its
  // window.
  Deactivate();
  return CElemObjectUIWindow::DestroyObjectWindow();
}

void CHotKey::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_INIT)
    menu_.OnInit(this, msg);
  else if (ElementMenu::IsPropertiesCommand(msg))
    ShowKeyDialog();
  CElemObjectUIWindow::OnGUIMessage(msg);
}

HRESULT CHotKey::PackData() {
  // The block comes before the base sections, and UnpackData reads in the same order.
  WriteData(&block_, sizeof block_);
  return CElemObjectUIWindow::PackData();
}

HRESULT CHotKey::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  if (length == static_cast<int>(sizeof block_) && tolq::RecordReader(data, length).HasVersion(kVersion)) {
    std::memcpy(&block_, data, sizeof block_);
    block_.version[sizeof block_.version - 1] = 0;
  }
  return CElemObjectUIWindow::UnpackData();
}

HRESULT CHotKey2::PackData() {
  const tolq::VersionText version(kVersion);
  // The extra version record precedes the CHotKey block, so UnpackData has to step over it first.
  WriteData(version.text, sizeof version.text);
  return CHotKey::PackData();
}

HRESULT CHotKey2::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  // Fetched just to move past the version record; its content is not examined. Without this call
  // the base class would take that record for its block.
  GetDataPtr(&data, &length);
  return CHotKey::UnpackData();
}

// ---- Capture dialog -------------------------------------------------------------------
void CHotKey::OnCaptureKeyDown(int key, int held) {
  if (IsModifierKey(key)) {
    const int bit = ModifierOf(key);
    capturedKey_ = 0;
    // `held` includes the key just pressed, so its own bit is masked out. If another modifier is
    // down, the new one is added; otherwise the capture starts over. Ctrl, then Shift, then K
    // gives control, control and shift, then "CTRL + SHIFT + K"; pressing Alt alone afterwards
    // leaves just "ALT".
    capturedModifiers_ = (held & ~bit) ? (capturedModifiers_ | bit) : bit;
  } else {
    // Modifiers from an earlier combination stay in the captured value after their release, so an
    // ordinary key pressed alone has to clear them.
    if (!held)
      capturedModifiers_ = 0;
    capturedKey_ = IsHotKeyCode(key) ? key : 0;
  }
  if (captureField_)
    SetWindowTextA(captureField_, CapturedText().c_str());
}

void CHotKey::OnCaptureKeyUp(int key) {
  if (IsModifierKey(key)) {
    // Letting go of a modifier before a key was captured drops the unfinished combination. Once a
    // key is captured, the modifiers stay, so the user can release the keys and press OK.
    if (!capturedKey_) {
      capturedModifiers_ = 0;
      if (captureField_)
        SetWindowTextA(captureField_, "");
    }
    return;
  }
  capturedKey_ = IsHotKeyCode(key) ? key : 0;
}

LRESULT CALLBACK CHotKey::CaptureProc(HWND field, UINT msg, WPARAM wParam, LPARAM lParam) {
  CHotKey* self = dialogComponent;
  if (!self || !self->captureProc_)
    return DefWindowProcA(field, msg, wParam, lParam);
  switch (msg) {
    case WM_GETDLGCODE:
      // Without this the dialog would use Tab, Enter and Escape for itself, and they could not be
      // captured as hot keys.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    // Combinations with Alt, and F10, arrive as system keys. Returning 0 keeps Windows from acting
    // on them, such as closing the dialog on Alt+F4.
    case WM_SYSKEYDOWN:
      self->OnCaptureKeyDown(static_cast<int>(wParam), HeldModifiers());
      return 0;
    // Characters are swallowed because OnCaptureKeyDown writes the field's text; the edit control
    // would add the typed letter to it.
    case WM_CHAR:
    case WM_SYSCHAR:
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      self->OnCaptureKeyUp(static_cast<int>(wParam));
      return 0;
    default:
      return CallWindowProcA(self->captureProc_, field, msg, wParam, lParam);
  }
}

INT_PTR CALLBACK CHotKey::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  CHotKey* self = dialogComponent;
  if (!self)
    return FALSE;
  auto close = [&](INT_PTR result) {
    // The field gets its own procedure back before the saved pointer is cleared and the dialog
    // ends.
    if (self->captureField_ && self->captureProc_)
      SetWindowLongPtrA(self->captureField_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->captureProc_));
    self->captureProc_ = nullptr;
    self->captureField_ = nullptr;
    EndDialog(dialog, result);
  };
  switch (msg) {
    case WM_INITDIALOG:
      // Capturing starts from the stored combination, so OK without a key press keeps it.
      self->capturedModifiers_ = self->block_.modifiers;
      self->capturedKey_ = self->block_.key;
      self->captureField_ = GetDlgItem(dialog, IDC_HK_FIELD);
      self->captureProc_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(self->captureField_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CaptureProc)));
      SetWindowTextA(self->captureField_, HotKeyText(self->block_.modifiers, self->block_.key, false).c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_HK_OK || LOWORD(wParam) == IDOK) {
        self->SetCombination(self->capturedModifiers_, self->capturedKey_);
        close(IDOK);
      } else if (LOWORD(wParam) == IDC_HK_CANCEL || LOWORD(wParam) == IDCANCEL) {
        close(0);
      }
      return TRUE;
    case WM_CLOSE:
      close(0);
      return TRUE;
    default:
      return FALSE;
  }
}

int CHotKey::ShowKeyDialog() {
  if (dialogComponent)
    return 0;  // one dialog at a time
  // Has to be set before the dialog is created, as DialogProc needs it for WM_INITDIALOG.
  // DialogBoxParamA returns after the dialog has ended, so clearing it below is in time.
  dialogComponent = this;
  const INT_PTR result = DialogBoxParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_HOTKEY), GetActiveWindow(),
                                         DialogProc, reinterpret_cast<LPARAM>(this));
  dialogComponent = nullptr;
  return static_cast<int>(result);
}

}  // namespace tolq::ui
