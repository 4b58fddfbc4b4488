// The test control's property page driven in the OLE property frame: once the frame shows the
// page, a text is typed into its Caption field (edit 100) and the frame confirmed with OK; a
// frame whose page does not come is cancelled. Used as the final step of a SheetDriver.
#pragma once
#include <windows.h>
#include <prsht.h>

#include "testing/framework/SheetDriver.h"

namespace tolq::testing {

class CaptionPageTyping {
 public:
  static constexpr int kCaptionEditId = 100;
  static constexpr int kMaxTicks = 300;  // about nine seconds of driver ticks for the page to show

  explicit CaptionPageTyping(const wchar_t* text) : text_(text) {}

  // One driver tick: finds the page's field in the active window, types, then confirms.
  void Step(SheetDriver& driver) {
    if (!edit_) {
      driver.sheet = GetActiveWindow();
      edit_ = driver.sheet ? FindCaptionEdit(driver.sheet) : nullptr;
      if (edit_) {
        SetWindowTextW(edit_, text_);
        return;
      }
      if (++ticks_ > kMaxTicks && driver.sheet)
        PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      return;
    }
    if (driver.sheet && IsWindow(driver.sheet))
      PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  }
  // The page's field once it was found (the page was shown), else null.
  HWND Edit() const { return edit_; }

 private:
  static BOOL CALLBACK MatchCaptionEdit(HWND child, LPARAM data) {
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (GetDlgCtrlID(child) == kCaptionEditId && lstrcmpiA(className, "Edit") == 0) {
      *reinterpret_cast<HWND*>(data) = child;
      return FALSE;
    }
    return TRUE;
  }
  static HWND FindCaptionEdit(HWND top) {
    HWND found = nullptr;
    EnumChildWindows(top, MatchCaptionEdit, reinterpret_cast<LPARAM>(&found));
    return found;
  }

  const wchar_t* text_;
  HWND edit_ = nullptr;
  int ticks_ = 0;
};

}  // namespace tolq::testing
