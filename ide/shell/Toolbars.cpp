// The frame's tool bars: a rebar with six bands (or one classic tool bar on old common
// controls), and the command state that menu items and buttons share.
#include "ide/shell/Toolbars.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "Handles.h"
#include "Module.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"

namespace {

using UniqueImageList = tolq::UniqueHandle<tolq::handle_traits::Simple<HIMAGELIST, ImageList_Destroy>>;

constexpr DWORD kToolbarStyle =
    WS_CHILD | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
constexpr DWORD kRebarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_DBLCLKTOGGLE |
                              RBS_BANDBORDERS | RBS_VARHEIGHT | CCS_NODIVIDER | CCS_NOPARENTALIGN;
constexpr int kSeparator = -1;
constexpr int kSwitchBandIndex = 5;

struct ButtonEntry {
  int command;      // kSeparator for a gap
  int stripImage;
  bool enabled = true;
};

struct BandEntry {
  UINT bandId;
  std::initializer_list<ButtonEntry> buttons;
};

const BandEntry kBands[] = {
    {IDW_BAND_FILE,
     {{IDC_FILE_NEW, 0}, {IDC_FILE_OPEN, 1}, {IDC_FILE_SAVE, 2}, {IDC_FILE_SAVE_ALL, 3}, {IDC_PRINT, 20}}},
    {IDW_BAND_EDIT,
     {{IDC_EDIT_DELETE, 5}, {kSeparator, 0}, {IDC_EDIT_CUT, 16}, {IDC_EDIT_COPY, 17}, {IDC_EDIT_PASTE, 18}}},
    {IDW_BAND_INSERT,
     {{IDC_EDIT_COPY_GRAPHIC, 4},
      {kSeparator, 0},
      {IDC_INSERT_COMPONENT, 6},
      {IDC_INSERT_INPUT, 7},
      {IDC_INSERT_OUTPUT, 8}}},
    {IDW_BAND_VIEW,
     {{IDC_VIEW_DIAGRAM, 9}, {IDC_VIEW_USER_INTERFACE, 10}, {IDC_VIEW_RUN, 19}, {IDC_DEBUG_CONTINUE, 11, false}}},
    {IDW_BAND_HELP, {{IDC_HELP_INDEX, 15}}},
};

// The commands greyed while no diagram is open, and those of them enabled again when one
// opens (122 stays as it is: the view switches decide it).
constexpr UINT kDocumentMenuCommands[] = {IDC_FILE_SAVE, IDC_FILE_SAVE_AS, IDC_FILE_SAVE_ALL, IDC_EXPORT,
                                          IDC_PRINT, IDC_SAVE_SYMBOL_GROUP, IDC_OPT_GRID, IDC_VIEW_REFRESH,
                                          IDC_VIEW_USER_INTERFACE, IDC_VIEW_DIAGRAM, IDC_VIEW_RUN,
                                          IDC_BUILD_WIN32, IDC_BUILD_ACTIVEX, IDC_BUILD_OS9, IDC_BUILD_DLM};
constexpr UINT kDocumentButtonsGreyed[] = {IDC_FILE_SAVE, IDC_FILE_SAVE_ALL, IDC_PRINT, IDC_EDIT_COPY_GRAPHIC,
                                           IDC_EDIT_CUT, IDC_EDIT_COPY, IDC_EDIT_PASTE, IDC_EDIT_DELETE,
                                           IDC_INSERT_COMPONENT, IDC_INSERT_INPUT, IDC_INSERT_OUTPUT,
                                           IDC_VIEW_DIAGRAM, IDC_VIEW_RUN, IDC_VIEW_USER_INTERFACE,
                                           IDC_TEST_START, IDC_TEST_STOP, IDC_TEST_STEP, IDC_TEST_RESET};
constexpr UINT kDocumentButtonsEnabled[] = {IDC_FILE_SAVE, IDC_FILE_SAVE_ALL, IDC_EDIT_COPY_GRAPHIC, IDC_PRINT,
                                            IDC_INSERT_COMPONENT, IDC_INSERT_INPUT, IDC_INSERT_OUTPUT,
                                            IDC_VIEW_USER_INTERFACE, IDC_VIEW_RUN, IDC_TEST_START,
                                            IDC_TEST_STEP, IDC_TEST_RESET};
// Top-level popups "&Bearbeiten", "&Einfügen", "Debu&g", "&Fenster", and "&Ein-/Ausgänge"
// at position 8 of "&Ansicht".
constexpr int kDocumentPopups[] = {1, 2, 4, 6};
constexpr int kViewMenuPosition = 3;
constexpr int kPinStylePopupPosition = 8;

// The image lists of the tool bars live as long as the frame's bars.
std::vector<UniqueImageList>& ImageLists() {
  static std::vector<UniqueImageList> lists;
  return lists;
}

// The strip with its mask as an image list without the images the bar does not use.
HIMAGELIST LoadStrip(HINSTANCE instance, HBITMAP strip, UINT maskId, const std::vector<int>& used) {
  tolq::UniqueBitmap picture(strip);
  tolq::UniqueBitmap mask(static_cast<HBITMAP>(
      LoadImageA(instance, MAKEINTRESOURCEA(maskId), IMAGE_BITMAP, 0, 0, LR_MONOCHROME)));
  UniqueImageList list(ImageList_Create(kButtonImageSize, kButtonImageSize, ILC_COLOR24 | ILC_MASK,
                                        kStripImageCount, 0));
  if (!list || !picture)
    return nullptr;
  ImageList_Add(list.get(), picture.get(), mask.get());
  for (int image = kStripImageCount - 1; image >= 0; --image)
    if (std::find(used.begin(), used.end(), image) == used.end())
      ImageList_Remove(list.get(), image);
  ImageLists().push_back(std::move(list));
  return ImageLists().back().get();
}

// The disabled strip: light grey becomes the 3-D light colour, black the grey text colour.
HBITMAP LoadDisabledStrip(HINSTANCE instance) {
  COLORMAP colours[] = {{RGB(192, 192, 192), GetSysColor(COLOR_3DLIGHT)}, {RGB(0, 0, 0), GetSysColor(COLOR_GRAYTEXT)}};
  return CreateMappedBitmap(instance, IDB_TOOLBAR_STRIP_DISABLED, 0, colours, 2);
}

HWND NewToolbar(HWND parent, HINSTANCE instance, DWORD extraStyle, UINT id) {
  HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "TB", kToolbarStyle | extraStyle, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (!toolbar)
    return nullptr;
  SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // The buttons' tips come from the frame's one tooltip control.
  if (App().tooltip)
    SendMessageA(toolbar, TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(App().tooltip), 0);
  return toolbar;
}

// A tool bar with the buttons of the bands: each button's image is its strip image's place
// among the images the bar keeps.
HWND CreateImageToolbar(HWND parent, HINSTANCE instance, UINT id, const std::vector<ButtonEntry>& buttons) {
  HWND toolbar = NewToolbar(parent, instance, 0, id);
  if (!toolbar)
    return nullptr;
  SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(kButtonImageSize, kButtonImageSize));
  std::vector<int> used;
  for (const ButtonEntry& button : buttons)
    if (button.command != kSeparator)
      used.push_back(button.stripImage);
  std::sort(used.begin(), used.end());
  HIMAGELIST normal = LoadStrip(
      instance,
      static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(IDB_TOOLBAR_STRIP), IMAGE_BITMAP, 0, 0, 0)),
      IDB_TOOLBAR_MASK, used);
  HIMAGELIST disabled = LoadStrip(instance, LoadDisabledStrip(instance), IDB_TOOLBAR_MASK_DISABLED, used);
  SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(normal));
  SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabled));
  std::vector<TBBUTTON> added;
  for (const ButtonEntry& button : buttons) {
    TBBUTTON entry{};
    if (button.command == kSeparator) {
      entry.fsStyle = BTNS_SEP;
    } else {
      entry.iBitmap = static_cast<int>(std::lower_bound(used.begin(), used.end(), button.stripImage) - used.begin());
      entry.idCommand = button.command;
      entry.fsState = button.enabled ? TBSTATE_ENABLED : 0;
      entry.fsStyle = BTNS_BUTTON;
    }
    added.push_back(entry);
  }
  SendMessageA(toolbar, TB_ADDBUTTONSA, added.size(), reinterpret_cast<LPARAM>(added.data()));
  SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
  return toolbar;
}

// The switch to the component designer: one text button without a picture.
HWND CreateSwitchToolbar(HWND parent, HINSTANCE instance) {
  HWND toolbar = NewToolbar(parent, instance, TBSTYLE_LIST, IDW_BAND_SWITCH);
  if (!toolbar)
    return nullptr;
  SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
  std::string text = tolq::LoadText(IDS_DESIGNER_BUTTON);
  text.push_back('\0');  // the list of strings ends with an empty one
  TBBUTTON button{};
  button.iBitmap = I_IMAGENONE;
  button.idCommand = IDC_START_DESIGNER;
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
  button.iString = SendMessageA(toolbar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
  SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
  return toolbar;
}

std::vector<ButtonEntry> ButtonsOf(const BandEntry& band) { return {band.buttons.begin(), band.buttons.end()}; }

void SetMenuCommands(HMENU menu, const UINT* commands, size_t count, UINT state) {
  for (size_t i = 0; i < count; ++i)
    EnableMenuItem(menu, commands[i], MF_BYCOMMAND | state);
}

void SetDocumentPopups(HMENU menu, UINT state) {
  for (int position : kDocumentPopups)
    EnableMenuItem(menu, position, MF_BYPOSITION | state);
  if (HMENU view = GetSubMenu(menu, kViewMenuPosition))
    EnableMenuItem(view, kPinStylePopupPosition, MF_BYPOSITION | state);
}

bool HasToolbar() { return App().rebar || App().toolbar; }

}  // namespace

DWORD CommonControlsVersion() {
  tolq::UniqueModule library(LoadLibraryA("comctl32.dll"));
  if (!library)
    return MAKELONG(0, 4);
  auto getVersion = reinterpret_cast<HRESULT(CALLBACK*)(DLLVERSIONINFO*)>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), "DllGetVersion")));
  DLLVERSIONINFO info{};
  info.cbSize = sizeof info;
  if (!getVersion || FAILED(getVersion(&info)))
    return MAKELONG(0, 4);
  return MAKELONG(info.dwMinorVersion, info.dwMajorVersion);
}

HWND CreateRebar(HWND frame, HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HWND rebar = CreateWindowExA(WS_EX_TOOLWINDOW, REBARCLASSNAMEA, nullptr, kRebarStyle, 0, 0, 500, 100, frame,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDW_REBAR)), instance, nullptr);
  if (!rebar)
    return nullptr;
  REBARINFO info{};
  info.cbSize = sizeof info;
  if (!SendMessageA(rebar, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info))) {
    DestroyWindow(rebar);
    return nullptr;
  }
  for (const BandEntry& band : kBands)
    if (HWND toolbar = CreateImageToolbar(rebar, instance, band.bandId, ButtonsOf(band)))
      AddToolbarBand(rebar, toolbar, band.bandId);
  if (HWND toolbar = CreateSwitchToolbar(rebar, instance))
    AddToolbarBand(rebar, toolbar, IDW_BAND_SWITCH);
  App().rebar = rebar;
  SizeRebar(frame);
  for (int band = 0; band < kSwitchBandIndex; ++band)
    SendMessageA(rebar, RB_MINIMIZEBAND, band, 0);
  SendMessageA(rebar, RB_MAXIMIZEBAND, kSwitchBandIndex, 0);
  return rebar;
}

HWND CreateClassicToolbar(HWND frame, HINSTANCE instance) {
  std::vector<ButtonEntry> buttons;
  for (const BandEntry& band : kBands) {
    if (!buttons.empty())
      buttons.push_back({kSeparator, 0});
    buttons.insert(buttons.end(), band.buttons.begin(), band.buttons.end());
  }
  HWND toolbar = CreateImageToolbar(frame, instance, IDW_BAND_FILE, buttons);
  if (toolbar) {
    SetWindowLongPtrA(toolbar, GWL_STYLE, GetWindowLongPtrA(toolbar, GWL_STYLE) & ~CCS_NOPARENTALIGN);
    ShowWindow(toolbar, SW_SHOW);
  }
  return toolbar;
}

void ReleaseToolbarImages() { ImageLists().clear(); }

void AddToolbarBand(HWND rebar, HWND toolbar, UINT bandId) {
  SIZE size{};
  SendMessageA(toolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  REBARBANDINFOA band{};
  band.cbSize = REBARBANDINFOA_V6_SIZE;
  band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_ID;
  band.fStyle = RBBS_CHILDEDGE;
  band.hwndChild = toolbar;
  band.cxMinChild = size.cx;
  band.cx = size.cx;
  band.cxIdeal = size.cx;
  band.cyChild = size.cy;
  band.cyMaxChild = size.cy;
  band.cyMinChild = size.cy;
  band.cyIntegral = 1;
  band.wID = bandId;
  SendMessageA(rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
}

void SizeRebar(HWND frame) {
  HWND rebar = App().rebar;
  if (!rebar || !frame)
    return;
  RECT client{};
  RECT bar{};
  GetClientRect(frame, &client);
  GetWindowRect(rebar, &bar);
  SetWindowPos(rebar, nullptr, 0, 0, client.right, bar.bottom - bar.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

int ToolbarAreaHeight() {
  HWND bar = App().rebar ? App().rebar : App().toolbar;
  RECT rect{};
  if (!bar || !IsWindowVisible(bar) || !GetWindowRect(bar, &rect))
    return 0;
  return rect.bottom - rect.top;
}

LRESULT SendToToolbars(UINT message, UINT command, LPARAM value) {
  HWND rebar = App().rebar;
  if (rebar && message == TB_ENABLEBUTTON) {
    const int bands = static_cast<int>(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0));
    for (int index = 0; index < bands; ++index) {
      REBARBANDINFOA band{};
      band.cbSize = REBARBANDINFOA_V6_SIZE;
      band.fMask = RBBIM_CHILD;
      if (!SendMessageA(rebar, RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&band)) || !band.hwndChild)
        continue;
      if (SendMessageA(band.hwndChild, TB_COMMANDTOINDEX, command, 0) != -1)
        return SendMessageA(band.hwndChild, message, command, value);
    }
    return 0;
  }
  return App().toolbar ? SendMessageA(App().toolbar, message, command, value) : 0;
}

void EnableCommand(UINT command, bool enabled) {
  if (App().frameMenu)
    EnableMenuItem(App().frameMenu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  SendToToolbars(TB_ENABLEBUTTON, command, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

void DisableDocumentCommands(HMENU menu, HWND frame) {
  if (menu) {
    SetMenuCommands(menu, kDocumentMenuCommands, std::size(kDocumentMenuCommands), MF_GRAYED);
    SetDocumentPopups(menu, MF_GRAYED);
  }
  if (HasToolbar())
    for (UINT command : kDocumentButtonsGreyed)
      SendToToolbars(TB_ENABLEBUTTON, command, FALSE);
  if (frame)
    DrawMenuBar(frame);
}

void EnableDocumentCommands(HMENU menu, HWND frame) {
  if (menu) {
    for (UINT command : kDocumentMenuCommands)
      if (command != IDC_VIEW_DIAGRAM)
        EnableMenuItem(menu, command, MF_BYCOMMAND | MF_ENABLED);
    SetDocumentPopups(menu, MF_ENABLED);
  }
  if (HasToolbar())
    for (UINT command : kDocumentButtonsEnabled)
      SendToToolbars(TB_ENABLEBUTTON, command, TRUE);
  if (frame)
    DrawMenuBar(frame);
}
