/*
 * Makes the start-up picture, shows it in a centred popup and closes the popup on input once it is
 * armed. The window owns its picture through GWLP_USERDATA: the take-bitmap command replaces it
 * and destruction deletes it. Arming and handing over travel as WM_COMMAND messages, so they work
 * only if the popup's window procedure passes its messages to DispatchStartupPopupMessage. The
 * armed window and the mouse hook are shared statics, so one popup is armed at a time. Closing
 * input becomes a posted WM_CLOSE, which destroys the window.
 */
#include "ide/core/StartupPopup.h"

#include "base/Handles.h"
#include "ide/core/IdeRes.h"
#include "ide/core/StartPicture.h"
#include "ide/core/WindowClasses.h"

namespace {

constexpr int kFullColourDepth = 8;
constexpr int kSplashWidth = 523;
constexpr int kSplashHeight = 410;
// The part of the standard picture below y 226, 184 pixels high; the version text starts at its
// top.
constexpr RECT kVersionArea{0, 226, kSplashWidth, kSplashHeight};
// Negative, so that the font is matched by character height and not by cell height.
constexpr int kVersionFontHeight = -16;

// Closes the armed popup at the first key, mouse button or loss of focus. Mouse presses
// anywhere in the thread reach it through a thread-local hook.
class ArmedPopup {
 public:
  // Arming another popup moves the armed state to it and keeps the hook already set.
  static void Arm(HWND popup) {
    armedPopup_ = popup;
    if (!hook_)
      hook_ = SetWindowsHookExA(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
  }
  static bool IsArmed(HWND popup) { return popup && popup == armedPopup_; }
  static void Forget(HWND popup) {
    // The end of a popup that is not armed must leave the armed one and its hook alone.
    if (popup != armedPopup_)
      return;
    armedPopup_ = nullptr;
    if (hook_)
      UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
  }

 private:
  static LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    // For this hook wParam is the mouse message. The close is posted, so the window is not
    // destroyed from within the hook.
    if (code == HC_ACTION && armedPopup_ && IsButtonPress(static_cast<UINT>(wParam)))
      PostMessageA(armedPopup_, WM_CLOSE, 0, 0);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static bool IsButtonPress(UINT message) {
    switch (message) {
      case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
        return true;
      default:
        return false;
    }
  }

  static inline HWND armedPopup_ = nullptr;
  static inline HHOOK hook_ = nullptr;
};

void PaintStartupPopup(HWND popup, std::string (*textWithoutPicture)()) {
  tolq::PaintDc paint(popup);
  const HDC dc = paint.get();
  // The picture is only borrowed here; the window keeps it for later paints.
  if (auto picture = reinterpret_cast<HBITMAP>(GetWindowLongPtrA(popup, GWLP_USERDATA))) {
    DrawBitmapAt(dc, picture);
    return;
  }
  if (!textWithoutPicture)
    return;
  RECT client;
  GetClientRect(popup, &client);
  const std::string text = textWithoutPicture();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOW));
  RECT box = client;
  // DT_CALCRECT draws nothing and only sets `box` to the size of the wrapped text. With a client
  // height of 200 and a text height of 40, the real drawing below starts at 80.
  DrawTextA(dc, text.c_str(), -1, &box, DT_CENTER | DT_CALCRECT | DT_WORDBREAK);
  const int height = box.bottom - box.top;
  box = client;
  box.top = (client.bottom - height) / 2;
  DrawTextA(dc, text.c_str(), -1, &box, DT_CENTER | DT_WORDBREAK);
}

}  // namespace

LRESULT DispatchStartupPopupMessage(CEventDispatcher& dispatcher, HWND popup, UINT message, WPARAM wParam,
                                    LPARAM lParam, std::string (*textWithoutPicture)()) {
  switch (message) {
    case WM_CREATE:
      dispatcher.OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam), popup, kSourcePopup);
      return 0;
    case WM_DESTROY:
      // Disarmed first, so that no later click posts to a window that is gone.
      ArmedPopup::Forget(popup);
      // The unnamed owner deletes the picture at the end of the statement.
      tolq::UniqueBitmap(reinterpret_cast<HBITMAP>(SetWindowLongPtrA(popup, GWLP_USERDATA, 0)));
      dispatcher.OnDestroy(popup, kSourcePopup);
      return 0;
    case WM_PAINT:
      PaintStartupPopup(popup, textWithoutPicture);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_SPLASH_ARM)
        ArmedPopup::Arm(popup);
      if (LOWORD(wParam) == IDC_SPLASH_TAKE_BITMAP)  // the picture to paint from now on
        tolq::UniqueBitmap(reinterpret_cast<HBITMAP>(SetWindowLongPtrA(popup, GWLP_USERDATA, lParam)));
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KILLFOCUS:
      if (ArmedPopup::IsArmed(popup))
        PostMessageA(popup, WM_CLOSE, 0, 0);
      // No return here: DefWindowProcA still gets the key or focus message.
      break;
    case WM_CLOSE:
      DestroyWindow(popup);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(popup, message, wParam, lParam);
}

HWND CreateStartupPopup(HINSTANCE instance, const char* title, DWORD exStyle, HWND owner) {
  return CreateWindowExA(exStyle, kStartupPopupClass, title, WS_POPUP | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr);
}

void RaiseStartupPopup(HWND popup) {
  SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(popup, SW_SHOW);
  UpdateWindow(popup);
}

void ArmStartupPopup(HWND popup) { SendMessageA(popup, WM_COMMAND, IDC_SPLASH_ARM, 0); }

UINT SplashPictureFor(const SplashPictures& pictures, int bitsPerPixel) {
  return bitsPerPixel >= kFullColourDepth ? pictures.fullColour : pictures.lowColour;
}

HBITMAP DrawSplashBitmap(HINSTANCE instance, const SplashPictures& pictures, const std::string& versionText) {
  int depth = 0;
  {
    tolq::WindowDc screen(nullptr);
    // Neither factor is enough alone: 1 bit on 4 planes is a depth of 4, which selects the
    // low-colour picture.
    depth = GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES);
  }
  const UINT id = SplashPictureFor(pictures, depth);
  // A DIB section keeps its colour table readable, and CreatePaletteFromDc builds the palette from
  // that table.
  tolq::UniqueBitmap bitmap(static_cast<HBITMAP>(LoadImageA(
      instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, id == pictures.fullColour ? LR_CREATEDIBSECTION : 0)));
  if (!bitmap)
    return nullptr;
  tolq::WindowDc screen(nullptr);
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  // The picture is still usable, only without the version text.
  if (!memory)
    return bitmap.release();
  tolq::SelectedObject picture(memory.get(), bitmap.get());
  tolq::UniqueFont font(CreateFontA(kVersionFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_SWISS, "ARIAL"));
  // Locals end in reverse order, so this selection ends before the font and the memory context do;
  // keep the declarations in this order.
  tolq::SelectedObject selectedFont(memory.get(), font.get());
  SetBkMode(memory.get(), TRANSPARENT);
  SetTextColor(memory.get(), RGB(0, 0, 0));
  RECT area = kVersionArea;
  DrawTextA(memory.get(), versionText.c_str(), -1, &area, DT_RIGHT | DT_WORDBREAK);
  return bitmap.release();
}

void ShowSplashPicture(HWND popup, HBITMAP picture) {
  BITMAP size{};
  if (!picture || !GetObjectA(picture, sizeof size, &size)) {
    size.bmWidth = kSplashWidth;
    size.bmHeight = kSplashHeight;
  }
  // A picture 523 wide on a screen 1920 wide starts at (1920 - 523) / 2 = 698.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - size.bmWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - size.bmHeight) / 2;
  SetWindowPos(popup, nullptr, left, top, size.bmWidth, size.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // From here on the popup owns the picture, and the caller must not delete it.
  if (picture)
    SendMessageA(popup, WM_COMMAND, IDC_SPLASH_TAKE_BITMAP, reinterpret_cast<LPARAM>(picture));
}
