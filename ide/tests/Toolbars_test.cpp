// The frame's tool bars on the real common controls: the rebar with its six bands and their
// buttons, the images each bar keeps, enabling a command's button through the rebar, the
// document commands greyed and enabled, the classic single tool bar with its buttons, and the
// buttons' tips.
#include "CommandFixture.h"

#include <string>
#include <vector>

#include "framework/Module.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ToolbarBands.h"
#include "testing/framework/WindowPicture.h"

namespace {

using tolq::testing::CommandFixture;
using tolq::testing::WindowPicture;

// The helpers read the bars back from the controls through window messages, so the tests compare
// what the controls really hold. Bands() and ToolbarOfBand() start at App().rebar and find
// something only after CreateToolbars(); Buttons() takes any tool bar, the classic one too.
class ToolbarsTest : public CommandFixture {
 protected:
  struct Band {
    UINT id;
    HWND toolbar;
  };
  // Lists the bands in the rebar's own order, which the first test compares position by position.
  // Without a rebar the count is 0 and the list is empty.
  static std::vector<Band> Bands() {
    std::vector<Band> bands;
    HWND rebar = App().rebar;
    const int count = static_cast<int>(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      REBARBANDINFOA band{};
      // The control tells the structure's layout by its size, so this must be set before the
      // message is sent.
      band.cbSize = REBARBANDINFOA_V6_SIZE;
      // The control fills in just the members named here; the rest of the band stays zero.
      band.fMask = RBBIM_CHILD | RBBIM_ID;
      SendMessageA(rebar, RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&band));
      bands.push_back({band.wID, band.hwndChild});
    }
    return bands;
  }
  // Reads the rebar afresh at each call, so no handle is kept from bars that have since been
  // removed. Null when no band has the id.
  static HWND ToolbarOfBand(UINT id) {
    for (const Band& band : Bands())
      if (band.id == id)
        return band.toolbar;
    return nullptr;
  }
  // Command and image of each button (separators as 0, -1).
  static std::vector<std::pair<int, int>> Buttons(HWND toolbar) {
    std::vector<std::pair<int, int>> buttons;
    const int count = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      TBBUTTON button{};
      SendMessageA(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
      // A separator's iBitmap holds its width, not a picture, so separators are recorded as a
      // fixed pair that the expected lists can name.
      if (button.fsStyle & BTNS_SEP)
        buttons.push_back({0, -1});
      else
        buttons.push_back({button.idCommand, button.iBitmap});
    }
    return buttons;
  }
};

TEST_F(ToolbarsTest, RebarCarriesSixBandsWithTheirButtonsAndOnlyTheImagesTheyUse) {
  CreateToolbars();
  HWND rebar = App().rebar;
  char className[32] = {};
  GetClassNameA(rebar, className, sizeof className);
  EXPECT_STREQ(className, "ReBarWindow32");
  EXPECT_EQ(GetDlgCtrlID(rebar), IDW_REBAR);

  using ButtonList = std::vector<std::pair<int, int>>;
  // The rows stand in the order of the bands in the rebar, since row i is held against band i.
  const struct {
    UINT band;
    ButtonList buttons;  // command, image in the bar's own list
  } expected[] = {
      {IDW_BAND_FILE,
       {{IDC_FILE_NEW, 0}, {IDC_FILE_OPEN, 1}, {IDC_FILE_SAVE, 2}, {IDC_FILE_SAVE_ALL, 3}, {IDC_PRINT, 4}}},
      {IDW_BAND_EDIT, {{IDC_EDIT_DELETE, 0}, {0, -1}, {IDC_EDIT_CUT, 1}, {IDC_EDIT_COPY, 2}, {IDC_EDIT_PASTE, 3}}},
      {IDW_BAND_INSERT,
       {{IDC_EDIT_COPY_GRAPHIC, 0}, {0, -1}, {IDC_INSERT_COMPONENT, 1}, {IDC_INSERT_INPUT, 2}, {IDC_INSERT_OUTPUT, 3}}},
      // Strip images 9, 10, 19 and 11: the bar keeps 9, 10, 11, 19 in that order.
      {IDW_BAND_VIEW,
       {{IDC_VIEW_DIAGRAM, 0}, {IDC_VIEW_USER_INTERFACE, 1}, {IDC_VIEW_RUN, 3}, {IDC_DEBUG_CONTINUE, 2}}},
      {IDW_BAND_HELP, {{IDC_HELP_INDEX, 0}}},
      {IDW_BAND_SWITCH, {{IDC_START_DESIGNER, I_IMAGENONE}}},
  };
  const std::vector<Band> bands = Bands();
  // Stops the test here on a wrong count, because the loop below uses the bands' index for the
  // expected rows as well.
  ASSERT_EQ(bands.size(), std::size(expected));
  for (size_t i = 0; i < bands.size(); ++i) {
    SCOPED_TRACE(expected[i].band);
    EXPECT_EQ(bands[i].id, expected[i].band);
    GetClassNameA(bands[i].toolbar, className, sizeof className);
    EXPECT_STREQ(className, "ToolbarWindow32");
    EXPECT_EQ(Buttons(bands[i].toolbar), expected[i].buttons);
    // Counts the buttons that have a picture: the edit band's five entries less its separator give
    // 4, the switch band's single text button gives 0. This equals the size of the bar's list
    // because no two buttons of a bar share a picture.
    int used = 0;
    for (const auto& button : expected[i].buttons)
      used += button.first != 0 && button.second != I_IMAGENONE;
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(bands[i].toolbar, TB_GETIMAGELIST, 0, 0));
    auto disabled = reinterpret_cast<HIMAGELIST>(SendMessageA(bands[i].toolbar, TB_GETDISABLEDIMAGELIST, 0, 0));
    // A bar without an image list answers null, which counts as 0 pictures, so the switch band
    // needs no case of its own.
    EXPECT_EQ(images ? ImageList_GetImageCount(images) : 0, used);
    EXPECT_EQ(disabled ? ImageList_GetImageCount(disabled) : 0, used);
  }
  // "Fortsetzen" waits for a halt; the switch shows its text.
  EXPECT_FALSE(SendMessageA(ToolbarOfBand(IDW_BAND_VIEW), TB_ISBUTTONENABLED, IDC_DEBUG_CONTINUE, 0));
  char text[64] = {};
  // The message carries no buffer length, so the buffer must have room for the whole caption.
  SendMessageA(ToolbarOfBand(IDW_BAND_SWITCH), TB_GETBUTTONTEXTA, IDC_START_DESIGNER, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Modan Designer");
}

// Each button shows the strip's picture of its command, with the strip's mask: the bar's own
// list, which keeps only the pictures it uses, against a list of the whole strip.
TEST_F(ToolbarsTest, EachButtonShowsItsOwnPictureOfTheStrip) {
  CreateToolbars();
  using WholeStrip = tolq::UniqueHandle<tolq::handle_traits::Simple<HIMAGELIST, ImageList_Destroy>>;
  const tolq::UniqueBitmap strip(static_cast<HBITMAP>(
      LoadImageA(App().instance, MAKEINTRESOURCEA(IDB_TOOLBAR_STRIP), IMAGE_BITMAP, 0, 0, 0)));
  const tolq::UniqueBitmap mask(static_cast<HBITMAP>(
      LoadImageA(App().instance, MAKEINTRESOURCEA(IDB_TOOLBAR_MASK), IMAGE_BITMAP, 0, 0, LR_MONOCHROME)));
  // The list starts empty and needs ILC_MASK to take the mask bitmap along with the strip.
  const WholeStrip whole(ImageList_Create(kButtonImageSize, kButtonImageSize, ILC_COLOR24 | ILC_MASK, 0, 1));
  ASSERT_TRUE(strip && mask && whole);
  // One call cuts the strip into pictures of kButtonImageSize width, so an index in this list is
  // the picture's place in the strip.
  ASSERT_GE(ImageList_Add(whole.get(), strip.get(), mask.get()), 0);
  // The pictures are drawn over a colour of no picture, so that the mask shows too.
  constexpr COLORREF kGround = RGB(255, 0, 255);
  // Both lists are drawn by the same steps on the same ground, so a difference between two results
  // comes from the pictures or their masks.
  auto drawn = [&](HIMAGELIST list, int image) {
    return WindowPicture::OfDrawing(kButtonImageSize, kButtonImageSize, [&](HDC dc) {
      const tolq::UniqueGdiObject ground(CreateSolidBrush(kGround));
      const RECT all{0, 0, kButtonImageSize, kButtonImageSize};
      FillRect(dc, &all, static_cast<HBRUSH>(ground.get()));
      ImageList_Draw(list, image, dc, 0, 0, ILD_NORMAL);
    });
  };
  // The image here counts in the whole strip, not in the bar's list: the print button is picture
  // 20 of the strip but 4 in its bar. In the view bar run (19) and continue (11) sit at 3 and 2,
  // so a list filled in button order would show the wrong pictures.
  const struct {
    UINT band;
    int command;
    int stripImage;
  } cases[] = {
      {IDW_BAND_FILE, IDC_FILE_NEW, 0},          {IDW_BAND_FILE, IDC_PRINT, 20},
      {IDW_BAND_EDIT, IDC_EDIT_DELETE, 5},       {IDW_BAND_EDIT, IDC_EDIT_PASTE, 18},
      {IDW_BAND_INSERT, IDC_EDIT_COPY_GRAPHIC, 4}, {IDW_BAND_INSERT, IDC_INSERT_OUTPUT, 8},
      {IDW_BAND_VIEW, IDC_VIEW_RUN, 19},         {IDW_BAND_VIEW, IDC_DEBUG_CONTINUE, 11},
      {IDW_BAND_HELP, IDC_HELP_INDEX, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    HWND toolbar = ToolbarOfBand(c.band);
    ASSERT_NE(toolbar, nullptr);
    TBBUTTONINFOA button{};
    button.cbSize = sizeof button;
    button.dwMask = TBIF_IMAGE;
    // Without TBIF_BYINDEX the button is looked up by its command, and -1 means that the bar does
    // not have it.
    ASSERT_NE(SendMessageA(toolbar, TB_GETBUTTONINFOA, c.command, reinterpret_cast<LPARAM>(&button)), -1);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, TB_GETIMAGELIST, 0, 0));
    ASSERT_NE(images, nullptr);
    const WindowPicture expected = drawn(whole.get(), c.stripImage);
    const WindowPicture shown = drawn(images, button.iImage);
    EXPECT_EQ(shown.Differences(expected), 0);
    // Guards the comparison above: if the next picture looked the same, an index wrong by one
    // would go unnoticed.
    EXPECT_NE(expected.Differences(drawn(whole.get(), c.stripImage + 1)), 0) << "neighbouring pictures alike";
  }
}

TEST_F(ToolbarsTest, EnablingAButtonReachesTheBandThatHasItAndAnUnknownCommandNone) {
  CreateToolbars();
  HWND insertBar = ToolbarOfBand(IDW_BAND_INSERT);
  ASSERT_NE(insertBar, nullptr);
  // Disabling comes first, so that the second round has to bring about a change and the button
  // ends enabled.
  for (BOOL enabled : {FALSE, TRUE}) {
    // A result other than 0 says that a bar took the message; the unknown command below gets 0.
    EXPECT_NE(SendToToolbars(TB_ENABLEBUTTON, IDC_INSERT_COMPONENT, MAKELPARAM(enabled, 0)), 0);
    EXPECT_EQ(SendMessageA(insertBar, TB_ISBUTTONENABLED, IDC_INSERT_COMPONENT, 0) != 0, enabled != FALSE);
  }
  constexpr UINT kNoSuchCommand = 4711;
  EXPECT_EQ(SendToToolbars(TB_ENABLEBUTTON, kNoSuchCommand, FALSE), 0);

  // Without a rebar the classic tool bar takes every button message.
  RemoveToolbars();
  // The bar is stored in App().toolbar because SendToToolbars() is given no window and has to find
  // it there.
  App().toolbar = CreateClassicToolbar(frame_.hwnd(), App().instance);
  ASSERT_NE(App().toolbar, nullptr);
  EXPECT_NE(SendToToolbars(TB_ENABLEBUTTON, IDC_INSERT_COMPONENT, FALSE), 0);
  EXPECT_FALSE(SendMessageA(App().toolbar, TB_ISBUTTONENABLED, IDC_INSERT_COMPONENT, 0));
  // Help has a band of its own in the rebar; here it is found in the same bar as the insert
  // button.
  EXPECT_NE(SendMessageA(App().toolbar, TB_COMMANDTOINDEX, IDC_HELP_INDEX, 0), -1);
}

// On old common controls one tool bar carries the bands' buttons in a row, without the
// continue button, all of them enabled, with one picture per button.
TEST_F(ToolbarsTest, ClassicToolbarCarriesTheBandsButtonsWithoutContinue) {
  App().toolbar = CreateClassicToolbar(frame_.hwnd(), App().instance);
  ASSERT_NE(App().toolbar, nullptr);
  // The same 0 that Buttons() gives for a separator, so both lists can be compared directly.
  constexpr int kGap = 0;
  // The switch band's button is missing from the row as well as continue. The 23 entries contain 6
  // gaps, which leaves 17 buttons and as many pictures.
  const std::vector<int> expected = {IDC_FILE_NEW, IDC_FILE_OPEN, IDC_FILE_SAVE, IDC_FILE_SAVE_ALL, IDC_PRINT, kGap,
                                     IDC_EDIT_DELETE, kGap, IDC_EDIT_CUT, IDC_EDIT_COPY, IDC_EDIT_PASTE, kGap,
                                     IDC_EDIT_COPY_GRAPHIC, kGap, IDC_INSERT_COMPONENT, IDC_INSERT_INPUT,
                                     IDC_INSERT_OUTPUT, kGap, IDC_VIEW_DIAGRAM, IDC_VIEW_USER_INTERFACE, IDC_VIEW_RUN,
                                     kGap, IDC_HELP_INDEX};
  std::vector<int> commands;
  int pictures = 0;
  for (const auto& [command, image] : Buttons(App().toolbar)) {
    commands.push_back(command);
    // A separator has no command to ask about and no picture to count.
    if (command == kGap)
      continue;
    ++pictures;
    EXPECT_NE(SendMessageA(App().toolbar, TB_ISBUTTONENABLED, command, 0), 0) << command;
  }
  EXPECT_EQ(commands, expected);
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(App().toolbar, TB_GETIMAGELIST, 0, 0));
  EXPECT_EQ(images ? ImageList_GetImageCount(images) : 0, pictures);
}

TEST_F(ToolbarsTest, DocumentCommandsAreGreyedWithoutADiagramAndEnabledWithOne) {
  CreateToolbars();
  // Enabled beforehand, so that finding it greyed below is the work of DisableDocumentCommands().
  EnableMenuItem(menu_, IDC_VIEW_DIAGRAM, MF_BYCOMMAND | MF_ENABLED);
  DisableDocumentCommands(menu_, frame_.hwnd());
  for (UINT command :
       {IDC_FILE_SAVE, IDC_FILE_SAVE_AS, IDC_BUILD_WIN32, IDC_EXPORT, IDC_VIEW_DIAGRAM, IDC_VIEW_REFRESH})
    EXPECT_FALSE(MenuEnabled(command)) << command;
  for (UINT popup : {1u, 2u, 4u, 6u})
    EXPECT_FALSE(PopupEnabled(popup)) << popup;
  constexpr UINT kViewPopup = 3;
  // A position within the view popup, counted from 0 with separators included.
  constexpr UINT kPinStylePopup = 8;
  auto pinStylesEnabled = [&] {
    // For an entry that opens a popup the state also carries its number of items in the high byte,
    // so the grey bit is masked out. A missing entry answers -1, which has that bit set and reads
    // as greyed.
    return (GetMenuState(GetSubMenu(menu_, kViewPopup), kPinStylePopup, MF_BYPOSITION) & MF_GRAYED) == 0;
  };
  EXPECT_FALSE(pinStylesEnabled());
  // Greying is not total: this popup and the command for a new file stay usable without a diagram.
  EXPECT_TRUE(PopupEnabled(0));
  EXPECT_TRUE(MenuEnabled(IDC_FILE_NEW));
  for (UINT command : {IDC_FILE_SAVE, IDC_EDIT_PASTE, IDC_INSERT_COMPONENT, IDC_VIEW_RUN})
    EXPECT_FALSE(ButtonEnabled(command)) << command;

  // Runs on the state left by the greying above, so each entry found enabled from here on was
  // switched back by this call.
  EnableDocumentCommands(menu_, frame_.hwnd());
  for (UINT command : {IDC_FILE_SAVE, IDC_FILE_SAVE_AS, IDC_BUILD_WIN32, IDC_VIEW_REFRESH, IDC_VIEW_RUN})
    EXPECT_TRUE(MenuEnabled(command)) << command;
  EXPECT_FALSE(MenuEnabled(IDC_VIEW_DIAGRAM));  // left to the view switches
  for (UINT popup : {1u, 2u, 4u, 6u})
    EXPECT_TRUE(PopupEnabled(popup)) << popup;
  EXPECT_TRUE(pinStylesEnabled());
  for (UINT command : {IDC_FILE_SAVE, IDC_INSERT_COMPONENT, IDC_VIEW_RUN})
    EXPECT_TRUE(ButtonEnabled(command)) << command;
  // The edit buttons follow the selection, not the open document.
  EXPECT_FALSE(ButtonEnabled(IDC_EDIT_PASTE));
}

TEST_F(ToolbarsTest, ButtonTipsAreTheStringsOfTheirCommands) {
  // The test plays the tool tip's part: it fills in the request by hand, with the command as the
  // sender's id, and passes it to the dispatcher, so no mouse has to rest on a button.
  NMTTDISPINFOA tip{};
  tip.hdr.code = TTN_GETDISPINFOA;
  tip.hdr.idFrom = IDC_INSERT_COMPONENT;
  EXPECT_EQ(GetDispatcher().OnNotify(nullptr, 0, TTN_GETDISPINFOA, &tip.hdr, frame_.hwnd(), kSourceFrame), 0);
  // With a module in hinst, lpszText is a string's resource number and not a pointer. This has to
  // hold before the number is read out of it below.
  ASSERT_EQ(tip.hinst, App().instance);
  char text[128] = {};
  LoadStringA(tip.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(tip.lpszText)), text, sizeof text);
  EXPECT_STREQ(text, "Modan einfügen");
  EXPECT_EQ(tolq::LoadText(IDC_INSERT_SYMBOL_GROUP), "Symbolgruppe einfügen (Strg+G)");
}

}  // namespace
