// The frame's tool bars: a rebar with six bands (or one classic tool bar on old common
// controls), and the command state that menu items and buttons share.
#include "ide/shell/Toolbars.h"

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"

namespace {

// Rebar bands count from 0: the five rows of kBands take 0 to 4 when each was added, which leaves
// 5 for the switch band. A new row in kBands needs a new value here, or CreateRebar sizes the
// wrong band.
constexpr int kSwitchBandIndex = 5;
constexpr int kSeparator = kToolSeparator;
constexpr ToolStrip kStrip{IDB_TOOLBAR_STRIP, IDB_TOOLBAR_MASK, IDB_TOOLBAR_STRIP_DISABLED, IDB_TOOLBAR_MASK_DISABLED,
                           kStripImageCount};

// Must stay an aggregate: the button array behind an initializer_list then lives as long as the
// entry itself. Given a constructor that takes the list, the array would be gone once kBands is
// initialised.
struct BandEntry {
  UINT bandId;
  std::initializer_list<ToolButton> buttons;
};

// Row order is band order in the rebar, left to right. The number beside a command is its
// picture's index in the strip, so it must stay below kStripImageCount (0 to 20); on a separator
// it means nothing. The false on the continue button makes it start greyed.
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

// The single tool bar of old common controls: the bands' buttons in a row, without the
// continue button of the view band, every one enabled.
const ToolButton kClassicButtons[] = {
    {IDC_FILE_NEW, 0},         {IDC_FILE_OPEN, 1},     {IDC_FILE_SAVE, 2},         {IDC_FILE_SAVE_ALL, 3},
    {IDC_PRINT, 20},           {kSeparator, 0},        {IDC_EDIT_DELETE, 5},       {kSeparator, 0},
    {IDC_EDIT_CUT, 16},        {IDC_EDIT_COPY, 17},    {IDC_EDIT_PASTE, 18},       {kSeparator, 0},
    {IDC_EDIT_COPY_GRAPHIC, 4}, {kSeparator, 0},       {IDC_INSERT_COMPONENT, 6},  {IDC_INSERT_INPUT, 7},
    {IDC_INSERT_OUTPUT, 8},    {kSeparator, 0},        {IDC_VIEW_DIAGRAM, 9},      {IDC_VIEW_USER_INTERFACE, 10},
    {IDC_VIEW_RUN, 19},        {kSeparator, 0},        {IDC_HELP_INDEX, 15},
};

// The commands greyed while no diagram is open, and those of them enabled again when one
// opens (122 stays as it is: the view switches decide it).
constexpr UINT kDocumentMenuCommands[] = {IDC_FILE_SAVE, IDC_FILE_SAVE_AS, IDC_FILE_SAVE_ALL, IDC_EXPORT,
                                          IDC_PRINT, IDC_SAVE_SYMBOL_GROUP, IDC_OPT_GRID, IDC_VIEW_REFRESH,
                                          IDC_VIEW_USER_INTERFACE, IDC_VIEW_DIAGRAM, IDC_VIEW_RUN,
                                          IDC_BUILD_WIN32, IDC_BUILD_ACTIVEX, IDC_BUILD_OS9, IDC_BUILD_DLM};
// Must cover whatever kDocumentButtonsEnabled switches on, or a button would stay enabled after
// the last diagram closes.
constexpr UINT kDocumentButtonsGreyed[] = {IDC_FILE_SAVE, IDC_FILE_SAVE_ALL, IDC_PRINT, IDC_EDIT_COPY_GRAPHIC,
                                           IDC_EDIT_CUT, IDC_EDIT_COPY, IDC_EDIT_PASTE, IDC_EDIT_DELETE,
                                           IDC_INSERT_COMPONENT, IDC_INSERT_INPUT, IDC_INSERT_OUTPUT,
                                           IDC_VIEW_DIAGRAM, IDC_VIEW_RUN, IDC_VIEW_USER_INTERFACE,
                                           IDC_TEST_START, IDC_TEST_STOP, IDC_TEST_STEP, IDC_TEST_RESET};
// Six commands of the greyed list are left out: cut, copy, paste, delete, the diagram view and
// test stop. Opening a diagram leaves them as they are, and other code has to enable them through
// EnableCommand or SendToToolbars.
constexpr UINT kDocumentButtonsEnabled[] = {IDC_FILE_SAVE, IDC_FILE_SAVE_ALL, IDC_EDIT_COPY_GRAPHIC, IDC_PRINT,
                                            IDC_INSERT_COMPONENT, IDC_INSERT_INPUT, IDC_INSERT_OUTPUT,
                                            IDC_VIEW_USER_INTERFACE, IDC_VIEW_RUN, IDC_TEST_START,
                                            IDC_TEST_STEP, IDC_TEST_RESET};
// Top-level popups "&Bearbeiten", "&Einfügen", "Debu&g", "&Fenster", and "&Ein-/Ausgänge"
// at position 8 of "&Ansicht".
constexpr int kDocumentPopups[] = {1, 2, 4, 6};
// Menu positions count from 0 and include separators, so 3 is the fourth top-level entry and 8 the
// ninth line inside it. Adding or moving a menu ahead of them means changing these numbers and
// kDocumentPopups.
constexpr int kViewMenuPosition = 3;
constexpr int kPinStylePopupPosition = 8;

std::vector<ToolButton> ButtonsOf(const BandEntry& band) { return {band.buttons.begin(), band.buttons.end()}; }

// MF_BYCOMMAND also searches the submenus, so the top-level menu handle is enough. A command the
// menu lacks is passed over without effect.
void SetMenuCommands(HMENU menu, const UINT* commands, size_t count, UINT state) {
  for (size_t i = 0; i < count; ++i)
    EnableMenuItem(menu, commands[i], MF_BYCOMMAND | state);
}

// Popups have no command id and can be reached by position alone, which is why they are kept apart
// from SetMenuCommands.
void SetDocumentPopups(HMENU menu, UINT state) {
  for (int position : kDocumentPopups)
    EnableMenuItem(menu, position, MF_BYPOSITION | state);
  // GetSubMenu gives null when that position holds no popup; the pin popup is then skipped.
  if (HMENU view = GetSubMenu(menu, kViewMenuPosition))
    EnableMenuItem(view, kPinStylePopupPosition, MF_BYPOSITION | state);
}

bool HasToolbar() { return App().rebar || App().toolbar; }

}  // namespace

// Returns null, with App().rebar untouched, when the rebar itself cannot be made. A tool bar that
// fails is left out and the remaining bands are still added.
HWND CreateRebar(HWND frame, HINSTANCE instance) {
  HWND rebar = CreateRebarWindow(frame, instance, IDW_REBAR);
  if (!rebar)
    return nullptr;
  // Loaded once and shared by the picture bands, instead of once for each tool bar.
  const LoadedStrip strip(instance, kStrip);
  for (const BandEntry& band : kBands)
    if (HWND toolbar = CreateImageToolbar(rebar, instance, band.bandId, strip, ButtonsOf(band), App().tooltip))
      AddToolbarBand(rebar, toolbar, band.bandId);
  if (HWND toolbar =
          CreateSwitchToolbar(rebar, instance, IDW_BAND_SWITCH, IDS_DESIGNER_BUTTON, IDC_START_DESIGNER, App().tooltip))
    AddToolbarBand(rebar, toolbar, IDW_BAND_SWITCH);
  // Has to be stored before SizeRebar, which takes the rebar from App() and not from a parameter.
  App().rebar = rebar;
  SizeRebar(frame);
  for (int band = 0; band < kSwitchBandIndex; ++band)
    SendMessageA(rebar, RB_MINIMIZEBAND, band, 0);
  // Comes after the others are minimised, because sizing one band shifts its neighbours: the
  // picture bands shrink first, then the switch band takes the width they gave up.
  SendMessageA(rebar, RB_MAXIMIZEBAND, kSwitchBandIndex, 0);
  return rebar;
}

// Unlike CreateRebar, this does not store the window in App(); the caller has to put the result in
// App().toolbar before SendToToolbars can reach it.
HWND CreateClassicToolbar(HWND frame, HINSTANCE instance) {
  const std::vector<ToolButton> buttons(std::begin(kClassicButtons), std::end(kClassicButtons));
  HWND toolbar = CreateImageToolbar(frame, instance, IDW_BAND_FILE, kStrip, buttons, App().tooltip);
  if (toolbar) {
    // With CCS_NOPARENTALIGN cleared, the control places itself along the frame's edge and takes
    // the frame's width by itself, work that SizeRebar does for the rebar.
    SetWindowLongPtrA(toolbar, GWL_STYLE, GetWindowLongPtrA(toolbar, GWL_STYLE) & ~CCS_NOPARENTALIGN);
    ShowWindow(toolbar, SW_SHOW);
  }
  return toolbar;
}

void SizeRebar(HWND frame) { FitRebarToFrame(App().rebar, frame); }

// The rebar goes before the single tool bar. IsWindowVisible also looks at the parents, so the
// answer is 0 while the frame is hidden, even if the bar's own style says visible.
int ToolbarAreaHeight() {
  HWND bar = App().rebar ? App().rebar : App().toolbar;
  RECT rect{};
  if (!bar || !IsWindowVisible(bar) || !GetWindowRect(bar, &rect))
    return 0;
  // GetWindowRect gives screen coordinates, but the difference is a plain height: top 100 and
  // bottom 128 make 28.
  return rect.bottom - rect.top;
}

LRESULT SendToToolbars(UINT message, UINT command, LPARAM value) {
  HWND rebar = App().rebar;
  if (rebar && message == TB_ENABLEBUTTON)
    return SendToBandButton(rebar, message, command, value);
  return App().toolbar ? SendMessageA(App().toolbar, message, command, value) : 0;
}

// Works on App().frameMenu, while the two document functions below take the menu as a parameter.
// Without a menu the button is still switched.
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
  // Changed top-level popups keep their old look on the menu bar until it is drawn again.
  if (frame)
    DrawMenuBar(frame);
}

void EnableDocumentCommands(HMENU menu, HWND frame) {
  if (menu) {
    // Runs over the same table that DisableDocumentCommands greys, minus the diagram view, so a
    // command added to the table is handled in both directions.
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
