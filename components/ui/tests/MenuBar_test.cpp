// The menu component: the item-list rules and editing operations, the menu it builds on its
// container window, the commands it answers, its stored list and its editor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogComponentFixture.h"
#include "MenuBar.h"
#include "testing/framework/MessageBoxCapture.h"
#include "UiRes.h"

namespace {
using tolq::testing::MessageBoxCapture;
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

// Leaves out kItemEnabled: a separator needs only to be visible, and it carries neither a text nor
// an id of its own.
constexpr std::int32_t kSeparator = kItemVisible | kItemSeparator;

// Datei (1) { Öffnen (2), ---, Ende (3) }, Hilfe (4) { Info (5) }
MenuItems SampleItems() {
  // The arguments are text, level and id. Level 0 stands on the bar, and a deeper item belongs to
  // the popup opened by the nearest item before it with a lower level. Tests below reach into this
  // list by index (1 Öffnen, 3 Ende, 5 Info), so its order must stay as it is.
  return {MakeMenuItem("Datei", 0, 1),  MakeMenuItem("Öffnen", 1, 2), MakeMenuItem("", 1, 0, kSeparator),
          MakeMenuItem("Ende", 1, 3),   MakeMenuItem("Hilfe", 0, 4), MakeMenuItem("Info", 1, 5)};
}

// Turns a list into one comparable string. MenuDisplayLine puts "..." in front for a level and
// shows a separator as TRENNLINIE. Each entry ends in "#id" and a space, so expected strings need
// the trailing space too.
std::string Lines(const MenuItems& items) {
  std::string lines;
  for (const MenuItem& item : items)
    lines += MenuDisplayLine(item) + "#" + std::to_string(item.id) + " ";
  return lines;
}

// ValidateItems stops at the first item that breaks a rule and gives its index. A valid list, the
// empty one included, gives an empty message and position -1.
TEST(MenuItemRules, FirstBrokenRuleAndItsPosition) {
  struct Case {
    const char* name;
    MenuItems items;
    const char* message;
    int position;
  };
  // A separator followed by an item of another level is itself reported, not the item after it:
  // with levels 0, 1, 0 the position is 1. Ids of separators count as taken, so B with id 7 at
  // index 2 clashes with the separator at index 1.
  const Case cases[] = {
      {"empty", {}, "", -1},
      {"sample", SampleItems(), "", -1},
      {"first item deeper", {MakeMenuItem("A", 1, 1)}, "Hierarchie übersprungen", 0},
      {"separator on the bar", {MakeMenuItem("A", 0, 1), MakeMenuItem("", 0, 0, kSeparator)}, "Hierarchie übersprungen", 1},
      {"jump of two levels", {MakeMenuItem("A", 0, 1), MakeMenuItem("B", 2, 2)}, "Hierarchie übersprungen", 1},
      {"separator before another level",
       {MakeMenuItem("A", 0, 1), MakeMenuItem("", 1, 0, kSeparator), MakeMenuItem("B", 0, 2)},
       "Hierarchie übersprungen", 1},
      {"separator last in its submenu is fine",
       {MakeMenuItem("A", 0, 1), MakeMenuItem("B", 1, 2), MakeMenuItem("", 1, 0, kSeparator)}, "", -1},
      {"same id twice", {MakeMenuItem("A", 0, 3), MakeMenuItem("B", 0, 3)}, "ID <3> existiert bereits", 1},
      {"id of a separator before",
       {MakeMenuItem("A", 0, 1), MakeMenuItem("", 1, 7, kSeparator), MakeMenuItem("B", 1, 7)},
       "ID <7> existiert bereits", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MenuCheck check = ValidateItems(c.items);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.position, c.position);
  }
}

// InsertMenuItem returns the index of the new item, the other operations whether they changed the
// list. The lambdas bring both to one bool. A refused operation must also leave the list as it
// was, which the comparison of the lines proves.
TEST(MenuItemEditing, InsertIndentOutdentMove) {
  struct Case {
    const char* name;
    MenuItems items;
    std::function<bool(MenuItems*)> operation;
    bool changed;
    const char* lines;
  };
  // The gap between ids 1 and 9 matters where an item is inserted: a new item after id 9 gets 10,
  // not 3. In an empty list the first id is 1.
  const MenuItems two = {MakeMenuItem("A", 0, 1), MakeMenuItem("B", 0, 9)};
  const Case cases[] = {
      {"insert into empty", {}, [](MenuItems* items) { return InsertMenuItem(items, 0) == 0; }, true, "#1 "},
      {"insert takes the level before", {MakeMenuItem("A", 0, 1), MakeMenuItem("B", 1, 9)},
       [](MenuItems* items) { return InsertMenuItem(items, 2) == 2; }, true, "A#1 ...B#9 ...#10 "},
      {"indent the first", two, [](MenuItems* items) { return IndentMenuItem(items, 0); }, false, "A#1 B#9 "},
      {"indent one deeper", two, [](MenuItems* items) { return IndentMenuItem(items, 1); }, true, "A#1 ...B#9 "},
      {"indent two deeper",
       {MakeMenuItem("A", 0, 1), MakeMenuItem("B", 1, 9)},
       [](MenuItems* items) { return IndentMenuItem(items, 1); }, false, "A#1 ...B#9 "},
      {"outdent at the top", two, [](MenuItems* items) { return OutdentMenuItem(items, 1); }, false, "A#1 B#9 "},
      {"outdent", {MakeMenuItem("A", 0, 1), MakeMenuItem("B", 1, 9)},
       [](MenuItems* items) { return OutdentMenuItem(items, 1); }, true, "A#1 B#9 "},
      {"move down", two, [](MenuItems* items) { return MoveMenuItem(items, 0, 1); }, true, "B#9 A#1 "},
      {"move past the end", two, [](MenuItems* items) { return MoveMenuItem(items, 1, 1); }, false, "A#1 B#9 "},
      {"move past the start", two, [](MenuItems* items) { return MoveMenuItem(items, 0, -1); }, false, "A#1 B#9 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The operation edits its argument in place, so it works on a copy of the constant case.
    MenuItems items = c.items;
    EXPECT_EQ(c.operation(&items), c.changed);
    EXPECT_EQ(Lines(items), c.lines);
  }
}

// "text(id)" of a menu's items, popups with their items in braces.
std::string Describe(HMENU menu) {
  std::string text;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Zeroed, so an item without text reads as an empty string. GetMenuStringA copies at most 63
    // characters and the terminator, which is also as much as a menu item's text field holds.
    char name[64] = {};
    GetMenuStringA(menu, i, name, sizeof name, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    // Popups must be tested before the separator flag. For a popup, GetMenuState returns the
    // number of its items in the high byte, so one with eight items gives 0x0800, the same bit as
    // MF_SEPARATOR.
    if (HMENU sub = GetSubMenu(menu, i)) {
      text += std::string(name) + "{" + Describe(sub) + "}";
    } else if (state & MF_SEPARATOR) {
      text += "-";
    } else {
      // The number shown is the command id in the Windows menu, which is the item's id plus 40000:
      // Öffnen with id 2 appears as 40002.
      text += std::string(name) + "(" + std::to_string(GetMenuItemID(menu, i)) + ")";
      if (state & MF_CHECKED)
        text += "c";
      if (state & MF_GRAYED)
        text += "g";
      if (state & MF_DISABLED)
        text += "d";
    }
    text += " ";
  }
  return text;
}

TEST(MenuBuilding, TreeOfTheItems) {
  MenuItems flagged = SampleItems();
  flagged[1].flags |= kItemChecked;
  flagged[3].flags = kItemVisible;                 // not enabled
  flagged[5].flags |= kItemGrayed;
  MenuItems hidden = SampleItems();
  hidden[0].flags = kItemEnabled;  // the popup and its items go
  struct Case {
    const char* name;
    MenuItems items;
    const char* menu;
  };
  // The last case is a list that ValidateItems would refuse because it starts at level 1.
  // BuildMenu still accepts it and puts X on the bar beside Y.
  const Case cases[] = {
      {"sample", SampleItems(), "Datei{Öffnen(40002) - Ende(40003) } Hilfe{Info(40005) } "},
      {"flags", flagged, "Datei{Öffnen(40002)c - Ende(40003)d } Hilfe{Info(40005)g } "},
      {"hidden popup", hidden, "Hilfe{Info(40005) } "},
      {"list starting deeper", {MakeMenuItem("X", 1, 1), MakeMenuItem("Y", 0, 2)}, "X(40001) Y(40002) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The menu is attached to no window here, so Windows would not destroy it; the wrapper does at
    // the end of each case.
    tolq::UniqueMenu menu(BuildMenu(c.items));
    ASSERT_TRUE(menu);
    EXPECT_EQ(Describe(menu.get()), c.menu);
  }
  // An empty list gives no menu handle at all instead of a menu without items.
  EXPECT_EQ(BuildMenu({}), nullptr);
}

class Menus : public DialogComponentFixture {
 protected:
  void SetUp() override {
    DialogComponentFixture::SetUp();
    // A child window on purpose: SetMenu does not accept child windows, so the component has to
    // get its menu onto one and leave the style as it found it.
    container_.reset(CreateWindowExA(0, "STATIC", "Fenster", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, host(), nullptr,
                                     nullptr, nullptr));
  }
  // The items are set before the container is announced, because the menu is built from the list
  // when GUIMSG_CONTAINER1 arrives. A later SetItems needs AttachMenu to show.
  CMenu* Placed(MenuItems items) {
    auto* menu = Make<CMenu>(2);
    menu->SetItems(std::move(items));
    LevelWindowRecord record{1, container_.get()};
    GuiTo(menu, GUIMSG_CONTAINER1, SHELL_VIEW, &record);
    return menu;
  }
  // Hands the command to one given component, so a test can also deliver commands that belong to
  // another menu.
  void Command(CMenu* menu, int command) {
    ControlNotification record{0, nullptr, SHELL_VIEW, command, nullptr};
    GuiTo(menu, GUIMSG_COMMAND, SHELL_VIEW, &record);
  }
  HMENU ContainerMenu() const { return GetMenu(container_.get()); }

  tolq::UniqueWindow container_;
};

TEST_F(Menus, PlacedMenuGoesOnTheChildContainerAndAnEmptyListRemovesIt) {
  auto* menu = Placed(SampleItems());
  HMENU shown = ContainerMenu();
  // Windows leaves the result of GetMenu undefined for a child window, so the handle has to prove
  // itself a menu before Describe walks it.
  ASSERT_TRUE(IsMenu(shown));
  EXPECT_EQ(Describe(shown), "Datei{Öffnen(40002) - Ende(40003) } Hilfe{Info(40005) } ");
  EXPECT_TRUE(GetWindowLongA(container_.get(), GWL_STYLE) & WS_CHILD);

  menu->SetItems({});
  menu->AttachMenu();
  // Asks about the old handle, not the window. Windows destroys a menu together with its window
  // only while it is attached, so the component must destroy the one it takes off.
  EXPECT_FALSE(IsMenu(shown));
}

// A command is answered when its number less 40000 is the id of an item in the component's own
// list. 40005 gives id 5, which the sample has and the other menu lacks, so there is one output
// "2=5" and not two.
TEST_F(Menus, OnlyCommandsOfItsOwnItemsAreAnswered) {
  auto* menu = Placed(SampleItems());
  auto* other = Placed({MakeMenuItem("Andere", 0, 7)});
  Command(menu, 40005);
  Command(other, 40005);
  EXPECT_EQ(Sent(), "2=5");
  outputs_.clear();
  // In order: the bare id 7 without the offset, 40000 for id 0, 41004 for id 1004, and a number
  // below the range. The sample's real items have the ids 1 to 5.
  for (int foreign : {40007 - 40000, 40000, 40004 + 1000, 0})
    Command(menu, foreign);
  Command(menu, 40000 + 0);  // the separator's id
  EXPECT_EQ(Sent(), "");
  Command(other, 40007);
  EXPECT_EQ(Sent(), "2=7");
}

TEST_F(Menus, ItemStateInput) {
  struct Case {
    const char* name;
    int id;
    int state;
    const char* text;
    const char* menu;
  };
  // The cases keep only the pointer from c_str(), so this string must outlive them. Its 100
  // characters are cut to the 63 that fit the field.
  const std::string longText(100, 'x');
  // The state word decides what is taken over. 0x4003 brings the new text, while 0x0001 leaves
  // "nicht" unused and disables the item. 0x000A checks Öffnen, which stays visible although the
  // lowest bit is not set.
  const Case cases[] = {
      {"visible, enabled, new text", 5, 0x4003, "Über", "Datei{Öffnen(40002) - Ende(40003) } Hilfe{Über(40005) } "},
      {"disabled, text kept", 5, 0x0001, "nicht", "Datei{Öffnen(40002) - Ende(40003) } Hilfe{Info(40005)d } "},
      {"checked, always visible", 2, 0x000A, nullptr,
       "Datei{Öffnen(40002)c - Ende(40003) } Hilfe{Info(40005) } "},
      {"unknown id", 99, 0x4003, "x", "Datei{Öffnen(40002) - Ende(40003) } Hilfe{Info(40005) } "},
      {"text cut to its field", 3, 0x4003, longText.c_str(),
       "Datei{Öffnen(40002) - xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx(40003) } Hilfe{Info(40005) } "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh component for each case, so no text or flag carries over. Each replaces the menu on
    // the shared container, and the input alone must refresh it, without a call of AttachMenu.
    auto* menu = Placed(SampleItems());
    MenuItemInput input{c.id, c.state, c.text ? static_cast<int>(std::strlen(c.text)) : 0, c.text};
    Deliver(menu, CMenu::kInputSetItem, &input);
    EXPECT_EQ(Describe(ContainerMenu()), c.menu);
  }
}

TEST_F(Menus, StoredListRoundTripAndDamagedBlocks) {
  auto* menu = Make<CMenu>();
  MenuItems items = SampleItems();
  std::memset(items[0].text, 'a', sizeof items[0].text);  // unterminated in memory
  menu->SetItems(items);
  const std::vector<BYTE> saved = SavedState(*menu);
  auto* loaded = Make<CMenu>();
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  ASSERT_EQ(loaded->Items().size(), items.size());
  EXPECT_EQ(std::strlen(loaded->Items()[0].text), sizeof items[0].text - 1u);
  // The first text is now 63 times "a" and the sample's is "Datei" with 5 letters. Skipping 63 and
  // 5 characters makes both strings begin at "#1 ", so all the rest must match.
  EXPECT_EQ(Lines(loaded->Items()).substr(63), Lines(SampleItems()).substr(5));
  EXPECT_EQ(SavedState(*loaded), saved);

  // Records written by hand: the count claims more items than follow, short fields.
  std::vector<BYTE> damaged(4, 0xFF);
  AppendRecord(&damaged, "Version 01.0000", 16);
  // Only one item follows, so reading has to end with the data and not with the count.
  const std::int32_t count = 1000;
  AppendRecord(&damaged, &count, 4);
  AppendRecord(&damaged, "Kurz", 4);  // text without terminator, shorter than its field
  const std::int16_t shortLevel = 1;
  AppendRecord(&damaged, &shortLevel, 2);  // shorter than its four bytes
  const std::int32_t id = 12;
  AppendRecord(&damaged, &id, 4);
  auto* read = Make<CMenu>();
  // Filled beforehand to show that loading replaces the list: one item remains, not seven. Its
  // level is 0 because the two-byte record is not used, and its id still arrives since each record
  // carries its own length.
  read->SetItems(SampleItems());
  read->LoadState(damaged.data(), static_cast<int>(damaged.size()));
  ASSERT_EQ(read->Items().size(), 1u);
  EXPECT_STREQ(read->Items()[0].text, "Kurz");
  EXPECT_EQ(read->Items()[0].level, 0);
  EXPECT_EQ(read->Items()[0].id, 12);

  std::vector<BYTE> otherVersion(4, 0xFF);
  AppendRecord(&otherVersion, "Version 02.0000", 16);
  AppendRecord(&otherVersion, &count, 4);
  // With an unknown version the list is not touched, not even emptied.
  auto* kept = Make<CMenu>();
  kept->SetItems(SampleItems());
  kept->LoadState(otherVersion.data(), static_cast<int>(otherVersion.size()));
  EXPECT_EQ(Lines(kept->Items()), Lines(SampleItems()));
}

TEST_F(Menus, EditorRefusesAnInvalidListAndCancelRestoresIt) {
  MessageBoxCapture capture;
  auto* menu = Placed({MakeMenuItem("A", 0, 3), MakeMenuItem("B", 0, 4)});
  HMENU before = ContainerMenu();
  {
    // The driver calls this again with the next step while it returns false, and true ends it. It
    // has to exist before PropertiesCommand, which comes back only when the sheet is closed.
    DialogDriver driver([&](HWND sheet, int step) {
      HWND page = CurrentPage(sheet);
      if (step == 0) {
        // Select B, give it A's id, press OK: refused, B selected.
        SendDlgItemMessageA(page, IDC_MENU_LIST, LB_SETCURSEL, 1, 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the page would not learn of the selection
        // without this message.
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_MENU_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_MENU_LIST)));
        SetDlgItemTextA(page, IDC_MENU_ID, "3");
        // Moves the list's mark back to A without telling the page. When step 1 finds index 1
        // selected, the refusal itself must have put it there.
        SendDlgItemMessageA(page, IDC_MENU_LIST, LB_SETCURSEL, 0, 0);
        PressSheetButton(sheet, PSBTN_OK);
        return false;
      }
      EXPECT_EQ(capture.Boxes().size(), 1u);
      EXPECT_EQ(SendDlgItemMessageA(page, IDC_MENU_LIST, LB_GETCURSEL, 0, 0), 1);
      PressSheetButton(sheet, PSBTN_CANCEL);
      return true;
    });
    PropertiesCommand(menu);
    EXPECT_TRUE(driver.Found());
  }
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].text, "ID <3> existiert bereits");
  EXPECT_EQ(capture.Boxes()[0].caption, "SORVA-Menu-Baustein");
  EXPECT_EQ(Lines(menu->Items()), "A#3 B#4 ");
  EXPECT_FALSE(IsMenu(before));  // rebuilt after the cancel
  EXPECT_EQ(Describe(ContainerMenu()), "A(40003) B(40004) ");
  EXPECT_EQ(changedReports_, 0);
}

TEST_F(Menus, EditorBuildsNewItemsAndShownSeparatorsTakeTheirFields) {
  auto* menu = Placed({});
  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_MENU_DELETE)));
      Click(page, IDC_MENU_NEW);
      Click(page, IDC_MENU_NEW);
      // Acts on the second item, since New selects what it adds. The third item then takes level 1
      // from the one before it.
      Click(page, IDC_MENU_RIGHT);
      Click(page, IDC_MENU_NEW);
      SetDlgItemTextA(page, IDC_MENU_TEXT, "");
      SetDlgItemTextA(page, IDC_MENU_ID, "9");
      // Comes after the text and id were typed: becoming a separator drops the typed 9, and the
      // stored item ends up with id 0.
      Click(page, IDC_MENU_SEPARATOR);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_MENU_TEXT)));
      char line[80] = {};
      SendDlgItemMessageA(page, IDC_MENU_LIST, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
      EXPECT_STREQ(line, "...Neuer Eintrag 2");
      SendDlgItemMessageA(page, IDC_MENU_LIST, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(line));
      EXPECT_STREQ(line, "...TRENNLINIE");
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(menu);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(Lines(menu->Items()), "Neuer Eintrag 1#1 ...Neuer Eintrag 2#2 ...TRENNLINIE#0 ");
  EXPECT_EQ(Describe(ContainerMenu()), "Neuer Eintrag 1{Neuer Eintrag 2(40002) - } ");
  EXPECT_EQ(changedReports_, 1);
}

}  // namespace
