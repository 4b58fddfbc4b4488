/*
 * Shows message boxes with texts and captions from the string table and places windows so that
 * they stay on the screen. Every box function ends in Show, which asks ActiveBoxOwner anew at each
 * call, so a box belongs to the window active at that moment. The question functions turn the
 * box's result into their own answers or pass it on. PlaceWindowAt goes through
 * MoveKeepingOnScreen, where KeepOnScreen corrects the corner before the window moves.
 */
#include "ide/core/MessageBoxes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "base/WindowPlacement.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/core/WindowClasses.h"

namespace {

constexpr size_t kFormattedCapacity = 2048;

int Show(const std::string& text, UINT captionId, UINT style) {
  return tolq::ShowMessageBox(ActiveBoxOwner(), text.c_str(), tolq::LoadText(captionId).c_str(), style);
}

std::string WarningText(const char* text, UINT id) {
  // A null text counts as empty.
  return std::string(text ? text : "") + "\n\n" + tolq::LoadText(id);
}

SIZE ScreenSize() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void MoveKeepingOnScreen(HWND window, int x, int y) {
  RECT current;
  GetWindowRect(window, &current);
  // The rectangle keeps the window's present size, which KeepOnScreen needs; only the position
  // changes.
  RECT moved{x, y, x + current.right - current.left, y + current.bottom - current.top};
  const POINT corner = KeepOnScreen(moved, ScreenSize());
  SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

void ShowErrorById(UINT id) { Show(tolq::LoadText(id), IDS_CAPTION_ERROR, MB_ICONERROR | MB_OK); }

int ShowSystemErrorById(UINT id, bool withHint) {
  std::string text = tolq::LoadText(id) + "\n\n";
  if (withHint)
    text += tolq::LoadText(IDS_HINT_QUIT_WITHOUT_SAVING);
  return Show(text, IDS_CAPTION_SYSTEM_ERROR, MB_ICONERROR | MB_OK);
}

int AskErrorQuestion(UINT id) { return Show(tolq::LoadText(id), IDS_CAPTION_ERROR, MB_ICONERROR | MB_YESNO); }

int ConfirmWarning(const char* text, UINT id) {
  return Show(WarningText(text, id), IDS_CAPTION_WARNING, MB_ICONQUESTION | MB_YESNO) == IDYES ? 1 : 0;
}

int AskWarningYesNo(const char* text, UINT id) { return ConfirmWarning(text, id); }

int AskWarningYesNoCancel(const char* text, UINT id) {
  switch (Show(WarningText(text, id), IDS_CAPTION_WARNING, MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES: return 1;
    case IDNO: return 0;
    // Every result other than Yes and No counts as Cancel.
    default: return -1;
  }
}

int AskQuestionFormatted(UINT captionId, UINT textId, const char* argument) {
  std::vector<char> text(kFormattedCapacity);
  // The string may take one text argument at most. Results longer than 2047 characters are cut
  // off.
  snprintf(text.data(), text.size(), tolq::LoadText(textId).c_str(), argument ? argument : "");
  return Show(text.data(), captionId, MB_ICONQUESTION | MB_YESNO);
}

void ShowInfoById(UINT id) { Show(tolq::LoadText(id), IDS_CAPTION_INFORMATION, MB_ICONINFORMATION | MB_OK); }

HWND ActiveBoxOwner() {
  HWND active = GetActiveWindow();
  char className[32] = {};
  // Without an active window the frame is the owner too; a window whose class name cannot be read
  // stays the owner.
  if (!active || (GetClassNameA(active, className, sizeof className) && lstrcmpiA(className, kStartupPopupClass) == 0))
    return App().frame;
  return active;
}

HWND GetMessageBoxOwner() {
  // Runs once: if no window is active at the first call, later calls return null as well.
  static HWND owner = [] {
    HWND window = GetActiveWindow();
    while (window && GetParent(window))
      window = GetParent(window);
    return window;
  }();
  return owner;
}

POINT KeepOnScreen(const RECT& window, SIZE screen) {
  POINT corner{window.left, window.top};
  if (corner.x < 0)
    corner.x = 0;
  if (corner.y < 0)
    corner.y = 0;
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  // A left edge of 900 with a width of 300 on a 1024 pixel screen reaches 176 too far, so the
  // corner moves to 724.
  if (corner.x + width > screen.cx)
    corner.x -= corner.x + width - screen.cx;
  if (corner.y + height > screen.cy)
    corner.y -= corner.y + height - screen.cy;
  return corner;
}

void CenterWindowOn(HWND window, HWND reference) { tolq::CenterWindowOver(window, reference); }

void PlaceWindowAt(HWND window, HWND reference, int dx, int dy) {
  // A minimized window's rectangle is not its place on the desktop, so offsets from it would be
  // meaningless.
  if (!reference || IsIconic(reference)) {
    CenterWindowOn(window, nullptr);
    return;
  }
  RECT area;
  GetWindowRect(reference, &area);
  MoveKeepingOnScreen(window, area.left + dx, area.top + dy);
}
