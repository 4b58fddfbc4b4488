// The tool bar component on the stand-in view host: button states, clicks, image lists,
// tool tips, the stored buttons and the button page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DialogComponentFixture.h"
#include "ImageList.h"
#include "ToolBar.h"
#include "UiRes.h"

namespace {
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

// Tests name buttons by small ids; the control knows them by command, which is the id plus the
// base. Id 1 is command 40001.
ToolbarButton Button(int id, const char* tooltip, BYTE style = TBSTYLE_BUTTON) {
  ToolbarButton button{};
  button.record.command = id + kToolbarCommandBase;
  button.record.state = TBSTATE_ENABLED;
  button.record.style = style;
  button.tooltip = tooltip;
  return button;
}

std::string Ids(const ToolbarButtons& buttons) {
  std::string ids;
  for (const ToolbarButton& button : buttons)
    ids += std::to_string(button.record.command - kToolbarCommandBase) + " ";
  // Each id is followed by a blank, the last one too, so expected strings end with one.
  return ids;
}

TEST(ToolbarButtons, StateBitsAndNewIds) {
  struct Case {
    BYTE current;
    int bits;
    BYTE state;
  };
  // Bit 1 means visible, 2 enabled and 4 checked. The first is stored inverted: 2 | 4 lacks it, so
  // the hidden flag is set beside enabled and checked.
  const Case cases[] = {
      {TBSTATE_ENABLED, 1 | 2, TBSTATE_ENABLED},
      {TBSTATE_ENABLED, 0, TBSTATE_HIDDEN},
      {0, 2 | 4, TBSTATE_HIDDEN | TBSTATE_ENABLED | TBSTATE_CHECKED},
      {TBSTATE_PRESSED | TBSTATE_CHECKED, 1, TBSTATE_PRESSED},  // other bits stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToolbarState(c.current, c.bits), c.state) << c.bits;
    // The way back must give the same three bits; flags such as pressed have no bit and drop out.
    EXPECT_EQ(ButtonStateBits(c.state), c.bits & 7) << c.bits;
  }
  ToolbarButtons buttons;
  for (int position : {0, 1, 2})
    InsertToolbarButton(&buttons, position);
  EXPECT_EQ(Ids(buttons), "0 1 2 ");
  // Ids 0 and 2 remain. The count of buttons, 2, would now repeat an id in use, so the next new
  // button has to get 3.
  buttons.erase(buttons.begin() + 1);
  InsertToolbarButton(&buttons, 0);
  EXPECT_EQ(Ids(buttons), "3 0 2 ");  // never the id of a button still there
}

class ToolBars : public DialogComponentFixture {
 protected:
  CSymbolleiste* Bar(ToolbarButtons buttons) {
    auto* bar = Place<CSymbolleiste>(2);
    bar->SetButtons(std::move(buttons));
    // Setting up may already send something; clearing here lets a test count only what its own
    // steps cause.
    outputs_.clear();
    return bar;
  }
  static HWND Control(CSymbolleiste* bar) { return bar->GetObjectWindow(SHELL_VIEW); }
  // TB_GETSTATE answers -1 for a command the bar does not have, which the tests use to recognise
  // an unknown id.
  static LRESULT State(CSymbolleiste* bar, int id) {
    return SendMessageA(Control(bar), TB_GETSTATE, id + kToolbarCommandBase, 0);
  }
};

TEST_F(ToolBars, ClickOnTheSecondButtonSendsItsId) {
  auto* bar = Bar({Button(0, "Neu"), Button(1, "Öffnen")});
  RECT rect{};
  // This message wants the zero-based position, not the command, so 1 is the second button.
  ASSERT_TRUE(SendMessageA(Control(bar), TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect)));
  const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  // A tool bar button reports its command on release over the same button, so press and release go
  // to the same point.
  SendMessageA(Control(bar), WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageA(Control(bar), WM_LBUTTONUP, 0, point);
  Pump();
  // Output 3 carries the id 1, with the command base already taken off.
  EXPECT_EQ(Sent(), "3=1");

  // Commands of other windows send nothing.
  outputs_.clear();
  // The command equals that of the first button. Only the sending window differs, so a check on
  // the number alone would wrongly send a click.
  ControlNotification foreign{0, host(), SHELL_VIEW, 40000, nullptr};
  GuiTo(bar, GUIMSG_COMMAND, SHELL_VIEW, &foreign);
  EXPECT_EQ(Sent(), "");
}

TEST_F(ToolBars, ButtonStateInputAndQuestion) {
  auto* bar = Bar({Button(0, ""), Button(1, "")});
  struct Case {
    int id;
    int bits;
    LRESULT state;  // TB_GETSTATE of the id afterwards
    const char* answer;
  };
  // The steps build on one another: 6 hides button 1 and checks it, then 1 shows it again,
  // unchecked and disabled, which is state 0. Id 99 changes nothing and gets no answer.
  const Case cases[] = {
      {1, 6, TBSTATE_HIDDEN | TBSTATE_ENABLED | TBSTATE_CHECKED, "4=6"},
      {1, 1, 0, "4=1"},
      {0, 3, TBSTATE_ENABLED, "4=3"},
      {99, 7, -1, ""},
  };
  for (const Case& c : cases) {
    outputs_.clear();
    ButtonStateInput input{c.id, c.bits};
    Input(bar, CSymbolleiste::kInputSetState, &input);
    EXPECT_EQ(State(bar, c.id), c.state) << c.id << " " << c.bits;
    // The recorded text holds just this answer, so setting the state above must send nothing
    // itself.
    Integer(bar, CSymbolleiste::kInputGetState, c.id);
    EXPECT_EQ(Sent(), c.answer) << c.id << " " << c.bits;
  }
}

TEST_F(ToolBars, OnlyIssuedImageListsAreTaken) {
  auto* bar = Bar({Button(0, ""), Button(1, "")});
  // A width of 24 differs from the 16 the bar starts with, so the button size tells whether the
  // list was taken.
  HIMAGELIST list = ImageList_Create(24, 24, ILC_COLOR, 1, 1);
  HBITMAP picture = CreateBitmap(24, 24, 1, 32, nullptr);
  ImageList_Add(list, picture, nullptr);
  // The image list has its own copy of the pixels, so the bitmap can go at once.
  DeleteObject(picture);
  Integer(bar, CSymbolleiste::kInputImageList, static_cast<int>(reinterpret_cast<INT_PTR>(list)));
  EXPECT_EQ(bar->ButtonWidth(), 16);  // not issued by an image list component: ignored
  Integer(bar, CSymbolleiste::kInputImageList, 12345);
  // From here the same handle is accepted; being registered is the only thing that changed since
  // the first attempt.
  AddIssuedImageList(list);
  Integer(bar, CSymbolleiste::kInputImageList, static_cast<int>(reinterpret_cast<INT_PTR>(list)));
  EXPECT_EQ(bar->ButtonWidth(), 24);
  EXPECT_EQ(bar->ButtonHeight(), 24);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(Control(bar), TB_GETIMAGELIST, 0, 0)), list);
  components_.clear();  // the bar lets the list go, it does not destroy it
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  // The handle leaves the register before the list dies, so that no bar can be given a destroyed
  // list.
  RemoveIssuedImageList(list);
  ImageList_Destroy(list);
}

TEST_F(ToolBars, ToolTipsAndAlignment) {
  auto* bar = Bar({Button(0, "Neu"), Button(1, "Öffnen")});
  struct Case {
    UINT_PTR idFrom;
    const char* text;  // null: none
  };
  // The command is looked up among the bar's buttons: 40002 is one past the last button and 1 lies
  // below the base, so both end without a text.
  for (const Case& c : {Case{40001, "Öffnen"}, Case{40000, "Neu"}, Case{40002, nullptr}, Case{1, nullptr}}) {
    TOOLTIPTEXTA tip{};
    tip.hdr.idFrom = c.idFrom;
    // With a text preset, a null pointer afterwards proves that the request was answered and not
    // just passed over.
    tip.lpszText = const_cast<char*>("alt");
    // The header is the first member of the tool tip record, so its address is enough for the bar
    // to reach the text pointer.
    ControlNotification record{static_cast<std::int32_t>(TTN_NEEDTEXTA), nullptr, SHELL_VIEW, 0, &tip.hdr};
    GuiTo(bar, GUIMSG_COMMAND, SHELL_VIEW, &record);
    if (c.text)
      EXPECT_STREQ(tip.lpszText, c.text);
    else
      EXPECT_EQ(tip.lpszText, nullptr) << c.idFrom;
  }
  SetProperty(bar, kPropBarAlign, "1");
  // CCS_BOTTOM is 3 and contains the bit of CCS_TOP, which is 1. The whole value has to be
  // compared, as a test for nonzero would also pass for a bar at the top.
  EXPECT_EQ(GetWindowLongA(Control(bar), GWL_STYLE) & CCS_BOTTOM, CCS_BOTTOM);
  SetProperty(bar, kPropBarAlign, "0");
  EXPECT_EQ(GetWindowLongA(Control(bar), GWL_STYLE) & (CCS_BOTTOM | CCS_TOP), CCS_TOP);
}

TEST_F(ToolBars, StoredButtonsRoundTripAndDamagedBlocks) {
  // The gaps between 0, 4 and 7 show whether loading keeps the stored ids or numbers the buttons
  // afresh.
  auto* bar = Bar({Button(0, "Neu"), Button(4, "", TBSTYLE_SEP), Button(7, "Speichern", TBSTYLE_CHECK)});
  const std::vector<BYTE> saved = SavedState(*bar);
  auto* loaded = Place<CSymbolleiste>(2);
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_EQ(Ids(loaded->Buttons()), "0 4 7 ");
  EXPECT_EQ(loaded->Buttons()[2].tooltip, "Speichern");
  EXPECT_EQ(SendMessageA(Control(loaded), TB_BUTTONCOUNT, 0, 0), 3);
  EXPECT_EQ(SavedState(*loaded), saved);

  std::vector<BYTE> damaged(4, 0xFF);
  AppendRecord(&damaged, "Version 01.0000", 16);
  // The first word announces 500 buttons although one complete record follows, so the loader has
  // to stop where the data ends.
  for (std::uint16_t word : {500, 1, 16, 16}) // a count far beyond the records
    AppendRecord(&damaged, &word, 2);
  ToolbarButtonRecord first = Button(3, "").record;
  first.data = 0xDEADBEEF;  // never handed to the bar
  AppendRecord(&damaged, &first, sizeof first);
  const std::uint16_t claimed = 9000;  // more than the tool tip record holds
  AppendRecord(&damaged, &claimed, 2);
  // With 9000 announced and four bytes present, the text must end with the record: exactly "Tipp".
  AppendRecord(&damaged, "Tipp", 4);  // no terminator
  AppendRecord(&damaged, &first, 12);  // a button record cut short
  auto* read = Place<CSymbolleiste>(2);
  read->LoadState(damaged.data(), static_cast<int>(damaged.size()));
  // The complete button stays although the one after it is broken, and the broken one leaves no
  // half-filled entry.
  ASSERT_EQ(read->Buttons().size(), 1u);
  EXPECT_EQ(read->Buttons()[0].tooltip, "Tipp");
  EXPECT_EQ(read->Buttons()[0].record.data, 0u);
}

TEST_F(ToolBars, ButtonPageAddsDeletesAndCancelRestores) {
  auto* bar = Bar({});
  {
    // The sheet is modal, so the command below returns only once it is closed. The driver must
    // therefore exist first; its function returns false to be called again for the next step and
    // true when it is done.
    DialogDriver driver([&](HWND sheet, int step) {
      HWND page = CurrentPage(sheet);
      if (step == 0) {
        Click(page, IDC_TB_BTN_ADD);
        Click(page, IDC_TB_BTN_ADD);
        Click(page, IDC_TB_BTN_ADD);
        // Delete the second, add again: the new button gets a fresh id.
        SendMessageA(GetDlgItem(page, IDC_TB_BTN_INDEX), UDM_SETPOS32, 0, 2);
        // The step is announced by hand with the old position and the change: 3 and -1 make button
        // 2 current.
        NMUPDOWN change{{GetDlgItem(page, IDC_TB_BTN_INDEX), IDC_TB_BTN_INDEX, static_cast<UINT>(UDN_DELTAPOS)},
                        3, -1};
        SendMessageA(page, WM_NOTIFY, IDC_TB_BTN_INDEX, reinterpret_cast<LPARAM>(&change));
        EXPECT_EQ(Text(GetDlgItem(page, IDC_TB_BTN_NUMBER)), "2");
        Click(page, IDC_TB_BTN_DELETE);
        // Ids 0 and 2 are left after the deletion, so this one becomes 3 and goes to the end of
        // the list.
        Click(page, IDC_TB_BTN_ADD);
        SetDlgItemTextA(page, IDC_TB_BTN_TOOLTIP, "Hilfe");
        // The tool tip was only typed into its field; it has to be stored when the page is left.
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        return false;
      }
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_TB_WIDTH)));
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(bar);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(Ids(bar->Buttons()), "0 2 3 ");
  EXPECT_EQ(bar->Buttons()[2].tooltip, "Hilfe");
  EXPECT_EQ(SendMessageA(Control(bar), TB_BUTTONCOUNT, 0, 0), 3);

  {
    DialogDriver driver([&](HWND sheet, int) {
      Click(CurrentPage(sheet), IDC_TB_BTN_FIRST);
      PressSheetButton(sheet, PSBTN_CANCEL);
      return true;
    });
    PropertiesCommand(bar);
  }
  // List and control are checked separately, since a cancelled change could be undone in one and
  // linger in the other.
  EXPECT_EQ(Ids(bar->Buttons()), "0 2 3 ");
  EXPECT_EQ(SendMessageA(Control(bar), TB_BUTTONCOUNT, 0, 0), 3);
}

// A 16 x 16 picture in one colour.
tolq::UniqueBitmap SolidPicture(COLORREF colour) {
  tolq::WindowDc screen(nullptr);
  // The screen's device context sets the colour depth. A new memory context holds a monochrome
  // bitmap, and a picture made to match it would lose its colour.
  tolq::UniqueBitmap picture(CreateCompatibleBitmap(screen.get(), 16, 16));
  HDC memory = CreateCompatibleDC(screen.get());
  HGDIOBJ old = SelectObject(memory, picture.get());
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, 16, 16};
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  // The picture must be out of the context before it is handed on, because a bitmap can be
  // selected into just one context at a time.
  SelectObject(memory, old);
  DeleteDC(memory);
  return picture;
}

// The colour at the centre of the preview button's image; none without an image.
std::optional<COLORREF> PreviewColour(HWND page) {
  // The button keeps the image it returns; it is only looked at here and must not be deleted.
  auto image = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(page, IDC_TB_BTN_PREVIEW, BM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP info{};
  if (!image || !GetObjectA(image, sizeof info, &info))
    return std::nullopt;
  tolq::WindowDc screen(nullptr);
  HDC memory = CreateCompatibleDC(screen.get());
  HGDIOBJ old = SelectObject(memory, image);
  const COLORREF colour = GetPixel(memory, info.bmWidth / 2, info.bmHeight / 2);
  SelectObject(memory, old);
  DeleteDC(memory);
  return colour;
}

// Plays one click on an up-down control. The notification carries the position before the step and
// the change, so the page arrives at their sum: 4 and -3 lead to 1.
void MoveUpDown(HWND page, int control, int position, int delta) {
  SendMessageA(GetDlgItem(page, control), UDM_SETPOS32, 0, position);
  NMUPDOWN change{{GetDlgItem(page, control), static_cast<UINT_PTR>(control), static_cast<UINT>(UDN_DELTAPOS)},
                  position, delta};
  SendMessageA(page, WM_NOTIFY, control, reinterpret_cast<LPARAM>(&change));
}

// The button page's preview shows the current button's picture from the image list, and
// nothing for a separator, a picture the list does not have or a bar without a list.
TEST_F(ToolBars, ButtonPagePreviewShowsTheCurrentButtonsPicture) {
  constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
  // With 24 bits per pixel, pure red and blue come back unchanged, which the exact comparison of
  // colours needs.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 2, 1);
  for (COLORREF colour : {kRed, kBlue}) {
    tolq::UniqueBitmap picture = SolidPicture(colour);
    ImageList_Add(list, picture.get(), nullptr);
  }
  AddIssuedImageList(list);
  auto buttons = ToolbarButtons{Button(0, ""), Button(1, ""), Button(2, "", TBSTYLE_SEP), Button(3, "")};
  buttons[1].record.image = 1;
  // The list has the pictures 0 and 1 only, so 7 stands for a picture that is not there.
  buttons[3].record.image = 7;
  struct Case {
    int position;  // of the button made current, 1-based
    std::optional<COLORREF> shown;
  };
  // Returning to button 1 at the end shows that the preview recovers after two buttons without a
  // picture.
  const Case cases[] = {{1, kRed}, {2, kBlue}, {3, std::nullopt}, {4, std::nullopt}, {1, kRed}};
  for (bool withList : {true, false}) {
    SCOPED_TRACE(withList ? "with the list" : "without a list");
    auto* bar = Bar(buttons);
    if (withList)
      Integer(bar, CSymbolleiste::kInputImageList, static_cast<int>(reinterpret_cast<INT_PTR>(list)));
    std::vector<std::optional<COLORREF>> seen;
    std::optional<COLORREF> afterImageChange;
    {
      DialogDriver driver([&](HWND sheet, int) {
        HWND page = CurrentPage(sheet);
        int current = 1;
        for (const Case& c : cases) {
          MoveUpDown(page, IDC_TB_BTN_INDEX, current, c.position - current);
          current = c.position;
          seen.push_back(PreviewColour(page));
        }
        MoveUpDown(page, IDC_TB_BTN_IMAGE, 1, 1);  // the first button takes the second picture
        // The control counts pictures from 1: its new position 2 is index 1 in the list, the blue
        // one.
        afterImageChange = PreviewColour(page);
        PressSheetButton(sheet, PSBTN_CANCEL);
        return true;
      });
      PropertiesCommand(bar);
      EXPECT_TRUE(driver.Found());
    }
    for (size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(seen[i], withList ? cases[i].shown : std::nullopt) << "button " << cases[i].position;
    EXPECT_EQ(afterImageChange, withList ? std::optional<COLORREF>(kBlue) : std::nullopt);
    // The bars go in each round, so none still holds the list when it is destroyed after the loop.
    components_.clear();
  }
  RemoveIssuedImageList(list);
  ImageList_Destroy(list);
}

}  // namespace
