// The one timer behind the drivers of modal loops (SheetDriver, DialogDriver, FileBoxDriver,
// MenuChooser): code under test that opens a dialog, a sheet, a file box or a popup menu
// blocks in a message loop of its own, and a thread timer is the way in, since its messages
// arrive in whatever loop the thread runs. Each tick runs the driver's step; a step may
// itself open a further modal loop (a button that shows a question), and the ticks go on
// inside it, so that the next step answers the question.
//
// Bounded: a driver whose window has not come within its give-up time closes every visible
// window of the thread, so that a dialog that cannot be driven fails the test instead of
// hanging it. Each timer finds its own driver by its id. Drivers of one group take turns: a
// driver made while an earlier one of its group still lives takes over, and the earlier one
// gets no further ticks (a test that answers a second box with a second driver does not have
// the first one's closing step answer it as well). Drivers of different groups run side by
// side.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <utility>

#include "ThreadWindows.h"

namespace tolq::testing {

// Which drivers take turns (see above).
enum class ModalGroup {
  kSheetsAndFileBoxes,  // SheetDriver, FileBoxDriver
  kDialogs,             // DialogDriver
  kMenus,               // MenuChooser
  kAlone,               // a driver that never gives way
};

class ModalTimer {
 public:
  // One tick of the driver; answers whether it still waits (for its window to come, or for
  // its steps to be done).
  using Tick = std::function<bool()>;
  static constexpr DWORD kGiveUpMs = 30000;

  ModalTimer(Tick tick, UINT intervalMs, ModalGroup group, DWORD giveUpMs = kGiveUpMs)
      : tick_(std::move(tick)), giveUpMs_(giveUpMs), group_(group) {
    if (group != ModalGroup::kAlone) {
      for (auto it = Running().begin(); it != Running().end();) {
        ModalTimer* earlier = (it++)->second;
        if (earlier->group_ == group)
          earlier->Stop();
      }
    }
    timer_ = SetTimer(nullptr, 0, intervalMs, OnTimer);
    Running()[timer_] = this;
  }
  ~ModalTimer() { Stop(); }
  ModalTimer(const ModalTimer&) = delete;
  ModalTimer& operator=(const ModalTimer&) = delete;

  // No further ticks (a driver that is done with its window).
  void Stop() {
    if (!timer_)
      return;
    KillTimer(nullptr, timer_);
    Running().erase(timer_);
    timer_ = 0;
  }

 private:
  static std::map<UINT_PTR, ModalTimer*>& Running() {
    static std::map<UINT_PTR, ModalTimer*> running;
    return running;
  }

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = Running().find(id);
    if (found == Running().end())
      return;
    ModalTimer* self = found->second;
    if (self->tick_() && GetTickCount() - self->start_ > self->giveUpMs_)
      CloseVisibleThreadWindows();
  }

  Tick tick_;
  DWORD giveUpMs_;
  ModalGroup group_;
  DWORD start_ = GetTickCount();
  UINT_PTR timer_ = 0;
};

}  // namespace tolq::testing
