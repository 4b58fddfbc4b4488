// Hot-key components: CHotKey (type 49) sends a pulse on output 2 when its key goes down while
// the application runs; CHotKey2 (type 52) also sends output 3 when the key goes up. The
// library's keyboard hook fires them (it matches the key alone: the modifiers only tell
// registrations apart). A hidden child "SORVALHotKeyWindow" lets the application window
// switch them on and off (AWM_HOTKEYS). The combination is captured in dialog 178.
//
// A component removes exactly the combination it registered (also after the dialog changed
// the stored one) and goes out of the hook's table when it is deleted.
//
// Stored records: [CHotKey2: "Version 01.0000"] | 24-byte block {"Version 01.0000",
// modifiers, key} (taken only whole) | the window object's sections.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "DialogSupport.h"
#include "framework/ElemObjectUIWindow.h"
#include "UiLibrary.h"

namespace tolq::ui {

// Whether a virtual key can be a hot key.
bool IsHotKeyCode(int key);
// The German name of a key (null for keys without one).
const char* HotKeyName(int key);
// The text of a combination: "CTRL", "SHIFT", "ALT" joined by " + ", then the key (letters
// and digits as themselves). `withoutKey` shows the modifiers even when the key is none.
std::string HotKeyText(int modifiers, int key, bool withoutKey);

struct HotKeyBlock {
  char version[16];
  std::int32_t modifiers;
  std::int32_t key;
};
static_assert(sizeof(HotKeyBlock) == 24);

class CHotKey : public CElemObjectUIWindow, public HotKeyTarget {
 public:
  CHotKey();
  ~CHotKey() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  int OnRunMode(int runMode) override;
  void OnCreateWindow() override;
  int DestroyObjectWindow() override;

  void Activate();
  void Deactivate();
  bool Active() const { return active_; }
  int FirePressed();
  virtual int FireReleased() { return 0; }
  void HotKeyPressed() override { FirePressed(); }
  void HotKeyReleased() override { FireReleased(); }

  int Modifiers() const { return block_.modifiers; }
  int Key() const { return block_.key; }
  void SetCombination(int modifiers, int key);

  // The capture dialog: OK stores the captured combination; its result.
  int ShowKeyDialog();
  // The capture field's keys (dialog 178); `held` gives the modifier keys held down.
  void OnCaptureKeyDown(int key, int held);
  void OnCaptureKeyUp(int key);
  std::string CapturedText() const { return HotKeyText(capturedModifiers_, capturedKey_, true); }
  int CapturedModifiers() const { return capturedModifiers_; }
  int CapturedKey() const { return capturedKey_; }

  static constexpr int kOutputPressed = 2;

 protected:
  int Fire(int output);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CaptureProc(HWND field, UINT msg, WPARAM wParam, LPARAM lParam);

  HotKeyBlock block_{};
  HotKeyRecord registered_{};  // what the hook's table holds for this component
  bool active_ = false;
  bool firing_ = false;
  int capturedModifiers_ = 0;
  int capturedKey_ = 0;
  HWND captureField_ = nullptr;
  WNDPROC captureProc_ = nullptr;
  ElementMenu menu_;
};

class CHotKey2 : public CHotKey {
 public:
  CHotKey2() = default;
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  int FireReleased() override { return Fire(kOutputReleased); }
  static constexpr int kOutputReleased = 3;
};

// The held modifier keys as hot-key modifier bits (GetKeyState).
int HeldModifiers();

}  // namespace tolq::ui
