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
// inside its own loop. One chooser at a time: a thread timer has no window that would tell
// two of them apart.
#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "ThreadWindows.h"

namespace tolq::testing {

class MenuChooser {
 public:
  static constexpr UINT kOnlyLook = 0;  // no item wanted: the menu is only looked at
  static constexpr UINT kDefaultIntervalMs = 50;

  MenuChooser(UINT wanted, HWND owner, UINT intervalMs = kDefaultIntervalMs) : wanted_(wanted), owner_(owner) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, intervalMs, Tick);
  }
  ~MenuChooser() {
    if (timer_)
      KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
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

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    MenuChooser* self = current_;
    if (!self || self->seen_)
      return;
    const std::vector<HWND> menus = VisibleThreadWindows(kThreadMenuClass);
    if (menus.empty())
      return;  // not open yet
    HWND menuWindow = menus.front();
    KillTimer(nullptr, self->timer_);
    self->timer_ = 0;
    self->seen_ = true;
    GetWindowRect(menuWindow, &self->place_);
    if (HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, kMenuOfWindow, 0, 0)))
      Collect(menu, &self->items_);
    EndMenu();
    if (self->wanted_ != kOnlyLook && self->Enabled(self->wanted_)) {
      self->chosen_ = true;
      PostMessageA(self->owner_, WM_COMMAND, MAKEWPARAM(self->wanted_, 0), 0);
    }
  }

  static inline MenuChooser* current_ = nullptr;
  UINT wanted_;
  HWND owner_;
  UINT_PTR timer_ = 0;
  bool seen_ = false;
  bool chosen_ = false;
  std::map<UINT, UINT> items_;
  RECT place_{};
};

}  // namespace tolq::testing
