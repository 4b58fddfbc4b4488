// Drives a modal loop of this thread (a property sheet, a dialog, a file box) from a thread
// timer, for the tests of user interfaces that block in a message loop of their own:
//
//   SheetDriver driver({
//       [&] { driver.sheet = GetActiveWindow(); /* look, type, click */ },
//       [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); },
//   });
//   component.ShowPropertyPage(nullptr, "Eigenschaften");  // returns once the steps closed it
//
// Each tick runs the next step. Once they are used up, every further tick runs the final
// step; the default final step cancels `sheet` (a sheet or a plain dialog) while it is open
// (or, when no step found it, the thread's visible sheet), so that a test whose steps did
// not close it ends instead of hanging. Find the sheet with `FindThreadSheet()`: the active window is not
// always the sheet yet when the first step runs. Timer messages only arrive while a message
// loop of the thread runs, so the first step runs inside the modal loop (the timer is
// ModalTimer's).
#pragma once
#include <windows.h>
#include <prsht.h>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "ModalTimer.h"
#include "ThreadWindows.h"

namespace tolq::testing {

// The control id of a property sheet's Apply button.
inline constexpr int kSheetApplyButton = 0x3021;

// The visible property sheet of this thread (the window that answers with a current page).
inline HWND FindThreadSheet() {
  struct Search {
    static BOOL CALLBACK Match(HWND window, LPARAM out) {
      if (IsWindowVisible(window) && SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0)) {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      }
      return TRUE;
    }
  };
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), Search::Match, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The visible property sheet of this thread when it has the caption, or null. (A search of
// the whole display could find another program's sheet of the same caption.)
inline HWND FindThreadSheetTitled(const char* caption) {
  HWND sheet = FindThreadSheet();
  char text[256] = {};
  if (sheet)
    GetWindowTextA(sheet, text, sizeof text);
  return sheet && lstrcmpA(text, caption) == 0 ? sheet : nullptr;
}

class SheetDriver {
 public:
  using Step = std::function<void()>;
  static constexpr UINT kDefaultIntervalMs = 30;

  explicit SheetDriver(std::deque<Step> steps, Step finalStep = {}, UINT intervalMs = kDefaultIntervalMs)
      : steps_(std::move(steps)), finalStep_(std::move(finalStep)), timer_([this] { return Tick(); }, intervalMs, ModalGroup::kSheetsAndFileBoxes) {}
  SheetDriver(const SheetDriver&) = delete;
  SheetDriver& operator=(const SheetDriver&) = delete;

  // The sheet the steps work on (set by a step); the default final step cancels it.
  HWND sheet = nullptr;

 private:
  // The steps never wait: once used up, the final step closes what is open.
  bool Tick() {
    if (steps_.empty()) {
      if (finalStep_)
        finalStep_();
      else
        CancelOpenWindow(sheet && IsWindow(sheet) ? sheet : FindThreadSheet());
      return false;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step();
    return false;
  }

  // A property sheet is cancelled by its button, a plain dialog by IDCANCEL.
  static void CancelOpenWindow(HWND window) {
    if (!window)
      return;
    if (SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0))
      PostMessageA(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    else
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  }

  std::deque<Step> steps_;
  Step finalStep_;
  ModalTimer timer_;  // last: starts ticking
};


// A final step for a driver whose window may show only after its first ticks (under load):
// `act` runs once, on the first tick at which `find` gives a window.
inline SheetDriver::Step OnceShown(std::function<HWND()> find, std::function<void(HWND)> act) {
  auto done = std::make_shared<bool>(false);
  return [done, find = std::move(find), act = std::move(act)] {
    if (*done)
      return;
    if (HWND window = find()) {
      *done = true;
      act(window);
    }
  };
}

}  // namespace tolq::testing
