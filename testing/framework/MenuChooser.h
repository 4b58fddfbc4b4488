// Chooses from the popup menu that the code under test opens next. A popup menu runs a menu
// loop of this thread until an item is chosen, so a thread timer looks for the shown menu
// window, reads what the menu offers and where it stands, closes it and, when the wanted item
// is offered and enabled, posts its command to the menu's owner as a click on the item does:
//
//   MenuChooser chooser(IDC_SOME_COMMAND, owner);
//   SendMessageA(window, WM_RBUTTONUP, 0, at);   // returns once the chooser closed the menu
//   HostWindow::PumpPending();                    // the posted command arrives
//   EXPECT_TRUE(chooser.Chosen());
//
// Timer messages only arrive while a message loop of the thread runs, so the menu is found
// inside its own loop (the timer is ModalTimer's; a menu that never comes is only waited for).
#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "ModalTimer.h"
#include "ThreadWindows.h"

namespace tolq::testing {

class MenuChooser {
 public:
  static constexpr UINT kOnlyLook = 0;  // no item wanted: the menu is only looked at
  static constexpr UINT kDefaultIntervalMs = 50;

  MenuChooser(UINT wanted, HWND owner, UINT intervalMs = kDefaultIntervalMs)
      : wanted_(wanted), owner_(owner), timer_([this] { return Tick(); }, intervalMs, ModalGroup::kMenus) {}
  MenuChooser(const MenuChooser&) = delete;
  MenuChooser& operator=(const MenuChooser&) = delete;

  // A menu opened and was closed by the chooser.
  bool Seen() const { return seen_; }
  // The wanted item was offered, enabled, and its command posted to the owner.
  bool Chosen() const { return chosen_; }
  // What the menu offered, its submenus' items included: command id -> MF_CHECKED | MF_GRAYED.
  const std::map<UINT, UINT>& Items() const { return items_; }
  bool Offered(UINT id) const { return items_.count(id) != 0; }
  bool Enabled(UINT id) const { return Offered(id) && !(items_.at(id) & MF_GRAYED); }
  // The menu window's place on the screen.
  const RECT& Place() const { return place_; }

 private:
  static constexpr UINT kMenuOfWindow = 0x01E1;  // MN_GETHMENU: the menu a menu window shows

  static void Collect(HMENU menu, std::map<UINT, UINT>* items) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (HMENU sub = GetSubMenu(menu, i)) {
        Collect(sub, items);
        continue;
      }
      const UINT id = GetMenuItemID(menu, i);
      if (id != 0 && id != UINT(-1))
        (*items)[id] = GetMenuState(menu, i, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED);
    }
  }

  // Never gives up: a menu that does not come leaves no modal loop to end.
  bool Tick() {
    if (seen_)
      return false;
    const std::vector<HWND> menus = VisibleThreadWindows(kThreadMenuClass);
    if (menus.empty())
      return false;  // not open yet
    HWND menuWindow = menus.front();
    timer_.Stop();
    seen_ = true;
    GetWindowRect(menuWindow, &place_);
    if (HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, kMenuOfWindow, 0, 0)))
      Collect(menu, &items_);
    EndMenu();
    if (wanted_ != kOnlyLook && Enabled(wanted_)) {
      chosen_ = true;
      PostMessageA(owner_, WM_COMMAND, MAKEWPARAM(wanted_, 0), 0);
    }
    return false;
  }

  UINT wanted_;
  HWND owner_;
  bool seen_ = false;
  bool chosen_ = false;
  std::map<UINT, UINT> items_;
  RECT place_{};
  ModalTimer timer_;  // last: starts ticking
};

}  // namespace tolq::testing
