/*
 * Runs the palette at the left of the frame: a dialog with a tab control in which a tab stands for
 * one diagram file, shown on a page window of its own. The routines share one state object whose
 * register list and tabs keep the same order. PaletteDlgProc drives them: creation loads the
 * stored list, a resize lays out tabs, pages and MDI client, a right click picks the register for
 * the menu commands, and destruction writes width, count and paths back. SetUpPage and
 * TearDownPage make and undo a page with its document; their callers keep list and tabs in step.
 */
#include "ide/shell/Palette.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/FileDialogs.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/Documents.h"
#include "ide/shell/DockLayout.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Toolbars.h"

namespace {

constexpr const char* kPageClass = "TabCtrlSorvagramm";
constexpr const char* kWidthName = "RegisterSize";
constexpr const char* kCountName = "Register";
constexpr int kTabControlId = 1;
constexpr int kTabInset = 4;
// Pages reach 2 pixels further down than the tab control's display area.
constexpr int kPageOverhang = 2;
// The standard-register count comes from the machine's registry; more entries than this
// are not looked at.
constexpr int kMaxStandardEntries = 256;
// Stands for a missing setting, so that a stored 0 still counts as a value: a computer whose own
// count is 0 starts with no registers instead of taking the list of kDesktopSection.
constexpr int kMissingCount = INT_MIN;

// One tab of the palette. After a successful SetUpPage both page and record are set, after a
// failed one or TearDownPage both are null; the path and title stay in either case.
struct PaletteRegister {
  std::string path;
  std::string title;
  HWND page = nullptr;
  DocumentRecord* record = nullptr;
};

// registers[i] belongs to tab i. The one exception is an empty list, for which a single tab
// without text stays in the control.
struct PaletteState {
  HWND frame = nullptr;
  HWND dialog = nullptr;
  HWND tabs = nullptr;
  RECT display{};
  std::vector<PaletteRegister> registers;
  // Index of the tab last right-clicked, -1 before that. It can outlive the register it named, so
  // the commands check it with ValidSubject first.
  int subject = -1;
  bool sizing = false;
  PaletteMenuTracker tracker = nullptr;
};

PaletteState& State() {
  static PaletteState state;
  return state;
}

std::string CountedName(int n) { return std::string(kCountName) + std::to_string(n); }

UINT AttachErrorText(int result) {
  switch (result) {
    case kAttachDamagedFile: return IDS_FILE_DAMAGED;
    case kAttachInsertOnly: return IDS_INSERT_ONLY;
    default: return IDS_LOAD_FAILED;
  }
}

// The count of standard registers the installation lists, 0 when there is none.
int StandardRegisterCount() {
  tolq::UniqueRegKey key;
  const std::string path = SettingsRoot() + "\\" + kDesktopSection;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  if (RegQueryValueExA(key.get(), kCountName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return 0;
  // The limit is applied while the value is unsigned: 0xFFFFFFFF becomes 256 and not -1.
  return static_cast<int>(std::min<DWORD>(value, kMaxStandardEntries));
}

// A register path from the settings; "" when it is missing or too long for a register.
std::string ReadRegisterPath(const char* section, int n) {
  std::string path = ReadSectionText(section, CountedName(n).c_str());
  return path.size() <= kMaxRegisterPath ? path : std::string();
}

std::vector<PaletteRegister> ReadStartRegisters() {
  const std::string own = ComputerSettingsSection();
  const char* section = own.c_str();
  int count = ReadSectionNumber(section, kCountName, kMissingCount);
  if (count == kMissingCount) {
    section = kDesktopSection;
    count = ReadSectionNumber(section, kCountName, 0);
  }
  count = std::clamp(count, 0, kMaxRegisters);
  std::vector<PaletteRegister> registers;
  for (int n = 1; n <= count; ++n) {
    PaletteRegister entry;
    // An unusable path comes back empty and still makes an entry here; SetUpPage then fails for it
    // and InitPalette drops it.
    entry.path = ReadRegisterPath(section, n);
    entry.title = RegisterTitle(entry.path);
    registers.push_back(std::move(entry));
  }
  return registers;
}

int TabCount() { return static_cast<int>(SendMessageA(State().tabs, TCM_GETITEMCOUNT, 0, 0)); }
int CurrentTab() { return static_cast<int>(SendMessageA(State().tabs, TCM_GETCURSEL, 0, 0)); }

void InsertTab(int index, const std::string& text) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(text.c_str());
  item.iImage = -1;
  SendMessageA(State().tabs, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
}

void SetTabText(int index, const std::string& text) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(State().tabs, TCM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
}

RECT PageArea() {
  RECT area = State().display;
  area.bottom += kPageOverhang;
  return area;
}

// Whether the diagram's top level holds a component.
bool HoldsComponent(EngineInstance* instance) {
  const ComponentRecord* root = instance ? instance->GetComponent(1) : nullptr;
  for (const ComponentNode* node = root ? root->firstNode : nullptr; node; node = node->next)
    if (node->kind == KIND_DIAGRAM)
      return true;
  return false;
}

// A file that stands for one element (the element with the editor that placed it, the way a
// component file holds its component's inside) shows no component at its top level.
bool IsElementFile(EngineInstance* instance) {
  const ComponentNode* boundary = RootNodeOf(instance);
  return boundary && boundary->descriptor && (boundary->descriptor->flags & TYPEFLAG_SINGLEELEMENT) &&
         !HoldsComponent(instance);
}

// The register of a component file: a new diagram named after the file, holding the one
// component the file makes, placed as a user places a file in a diagram (the placement armed
// with the file, the mouse moved into the page, a click). The record, or null.
DocumentRecord* PlaceComponentFileOnPage(const PaletteRegister& entry) {
  if (NewDiagram(entry.title.c_str(), entry.page, nullptr, nullptr) != kAttachOk)
    return nullptr;
  DocumentRecord* record = FindDocumentRecordSlow(entry.page);
  if (!record || !record->instance)
    return nullptr;
  ViewCommand arm{EDMSG_VIEWCOMMAND, kDiagramView, EDVIEW_PLACECOMPONENT, const_cast<char*>(entry.path.c_str())};
  record->instance->ViewCommand(&arm);
  const LPARAM at = MAKELPARAM(kComponentFilePlace.x, kComponentFilePlace.y);
  // SendMessageA returns only after the page has handled the event, so the result can be judged
  // right after the button goes up. The move comes before the press, the order a real mouse would
  // give.
  SendMessageA(entry.page, WM_MOUSEMOVE, 0, at);
  SendMessageA(entry.page, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(entry.page, WM_LBUTTONUP, 0, at);
  if (HoldsComponent(record->instance))
    return record;
  // The placement made nothing, so the diagram that NewDiagram attached is closed again; the page
  // window is left for SetUpPage to destroy.
  CloseDocumentIfHidden(entry.page);
  return nullptr;
}

// Makes the register's page and attaches its diagram to it; the attach result.
int SetUpPage(PaletteRegister& entry) {
  PaletteState& state = State();
  const RECT area = PageArea();
  entry.record = nullptr;
  // Created without WS_VISIBLE: ShowOnlyPage brings it up once its register is selected. As a
  // child of the tab control it uses the coordinates of the display rectangle.
  entry.page = CreateWindowExA(WS_EX_CLIENTEDGE, kPageClass, "", WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL,
                               area.left, area.top, area.right - area.left, area.bottom - area.top, state.tabs,
                               nullptr, App().instance, nullptr);
  if (!entry.page)
    return kAttachNoMemory;
  const int result = entry.path.empty() ? kAttachFailed : AttachDiagram(entry.path.c_str(), entry.page, nullptr, nullptr);
  DocumentRecord* record = result == kAttachOk ? FindDocumentRecordSlow(entry.page) : nullptr;
  if (record && IsElementFile(record->instance)) {
    CloseDocumentIfHidden(entry.page);
    record = PlaceComponentFileOnPage(entry);
  }
  if (!record || !record->instance) {
    DestroyWindow(entry.page);
    entry.page = nullptr;
    // The attach may have succeeded while the record is missing or the placement failed; that is
    // turned into kAttachFailed, so kAttachOk always comes with a page and a record.
    return result == kAttachOk ? kAttachFailed : result;
  }
  entry.record = record;
  MoveDocumentRecordToEnd(record);
  int everyBit = -1;
  struct ViewCommand restriction{EDMSG_RESTRICT, 0, kRegisterRestrictions, &everyBit};
  record->instance->ViewCommand(&restriction);
  if (ComponentNode* root = RootNodeOf(record->instance); root && root->descriptor)
    root->descriptor->pinStyle = PINSTYLE_INVISIBLE;
  return kAttachOk;
}

// Closes the register's document and destroys its page.
void TearDownPage(PaletteRegister& entry) {
  if (!entry.page)
    return;
  // The page is hidden ahead of CloseDocumentIfHidden, and the document is closed while its window
  // still exists.
  ShowWindow(entry.page, SW_HIDE);
  CloseDocumentIfHidden(entry.page);
  DestroyWindow(entry.page);
  entry.page = nullptr;
  entry.record = nullptr;
}

// An index without a register or page only hides the others, which is what the lone blank tab of
// an empty palette needs.
void ShowOnlyPage(int index) {
  PaletteState& state = State();
  for (int i = 0; i < static_cast<int>(state.registers.size()); ++i)
    if (i != index && state.registers[i].page)
      ShowWindow(state.registers[i].page, SW_HIDE);
  if (index < 0 || index >= static_cast<int>(state.registers.size()) || !state.registers[index].page)
    return;
  HWND page = state.registers[index].page;
  ShowWindow(page, SW_SHOW);
  InvalidateRect(page, nullptr, FALSE);
  UpdateWindow(page);
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so the page has to be switched here by hand.
void SelectRegister(int index) {
  SendMessageA(State().tabs, TCM_SETCURSEL, index, 0);
  ShowOnlyPage(index);
}

bool ValidSubject() {
  const PaletteState& state = State();
  return state.subject >= 0 && state.subject < static_cast<int>(state.registers.size());
}

// Places the palette at the left between tool bars and status bar with `width`.
void PlacePalette(int width) {
  const RECT area = PaletteArea(CurrentDockMetrics(), width);
  MoveWindow(State().dialog, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

// Works from the outside in: the palette's own rectangle for a splitter drop, the tab control
// inside it, the MDI client beside it, and last the pages, whose area can be asked of the tab
// control only when it has its new size. With a type other than kSplitterSizeType the width is
// ignored and the palette keeps its rectangle.
void LayOut(HWND dialog, int type, int width) {
  PaletteState& state = State();
  // PlacePalette moves the dialog, which sends WM_SIZE back here; without the flag the layout
  // would start again inside itself.
  if (state.sizing)
    return;
  state.sizing = true;
  ShowWindow(dialog, SW_HIDE);
  if (type == kSplitterSizeType)
    PlacePalette(ClampDockWidth(width, CurrentDockMetrics().frameWidth));
  RECT client{};
  GetClientRect(dialog, &client);
  MoveWindow(state.tabs, kTabInset, kTabInset, std::max(0L, client.right - 2 * kTabInset),
             std::max(0L, client.bottom - 2 * kTabInset), TRUE);
  PlaceMdiClient();
  ShowWindow(dialog, SW_SHOWNA);
  GetClientRect(state.tabs, &state.display);
  SendMessageA(state.tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&state.display));
  const RECT area = PageArea();
  for (const PaletteRegister& entry : state.registers)
    if (entry.page)
      MoveWindow(entry.page, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  state.sizing = false;
}

void FitToFrame(HWND dialog) {
  RECT own{};
  GetWindowRect(dialog, &own);
  PlacePalette(ClampDockWidth(own.right - own.left, CurrentDockMetrics().frameWidth));
  // Sent by hand because MoveWindow raises no WM_SIZE when the size stays the same, and the tabs
  // and the MDI client have to be placed in that case too.
  SendMessageA(dialog, WM_SIZE, SIZE_RESTORED, 0);
  if (HWND bar = App().statusBar) {
    SendMessageA(bar, WM_SIZE, 0, 0);
    SizeStatusBar(bar, CurrentDockMetrics().frameWidth);
  }
}

void RemoveRegister(int index) {
  PaletteState& state = State();
  if (index < 0 || index >= static_cast<int>(state.registers.size()))
    return;
  // With tabs A B C D and C selected, removing A turns the selection from 2 to 1, which is still
  // C; removing C itself selects tab 0.
  int select = CurrentTab();
  if (select == index)
    select = 0;
  else if (select > index)
    --select;  // the same register, one place further left
  // The last tab is blanked and kept: the context menu opens only on a tab, so without one its
  // command for a new register could not be reached.
  if (state.registers.size() > 1)
    SendMessageA(state.tabs, TCM_DELETEITEM, index, 0);
  else
    SetTabText(index, "");
  TearDownPage(state.registers[index]);
  state.registers.erase(state.registers.begin() + index);
  SelectRegister(std::clamp(select, 0, std::max(0, TabCount() - 1)));
}

// 129 (another file for the clicked register), 131 (a new register) and 132 (reload).
void LoadRegisterFile(HWND dialog, UINT command) {
  PaletteState& state = State();
  const bool adding = command == IDC_PALETTE_NEW;
  if (adding ? state.registers.size() >= kMaxRegisters : !ValidSubject())
    return;
  // Reload takes a copy of the path before the page is torn down; an empty answer from the file
  // choice ends the command with nothing changed.
  std::string path = command == IDC_PALETTE_RELOAD ? state.registers[state.subject].path : ChooseDiagramFile();
  if (path.empty())
    return;
  if (path.size() > kMaxRegisterPath) {
    ShowErrorById(IDS_LOAD_FAILED);
    return;
  }
  const bool hadRegisters = !state.registers.empty();
  int index = state.subject;
  if (adding) {
    // With three registers the new one gets index 3 and a tab of its own; with none it gets index
    // 0 and takes over the blank tab.
    index = hadRegisters ? TabCount() : 0;
    state.registers.insert(state.registers.begin() + index, PaletteRegister{});
    if (hadRegisters)
      InsertTab(index, "");
  } else {
    // The old document is closed before the new file is tried, so a failed load cannot bring it
    // back and the register is removed further down.
    TearDownPage(state.registers[index]);
  }
  PaletteRegister& entry = state.registers[index];
  entry.path = path;
  entry.title = RegisterTitle(path);
  const int result = SetUpPage(entry);
  if (result != kAttachOk) {
    ShowErrorById(AttachErrorText(result));
    if (!adding) {
      RemoveRegister(index);
      return;
    }
    // SetUpPage has already destroyed its page, so dropping the entry and the tab added for it
    // restores the former list.
    state.registers.erase(state.registers.begin() + index);
    if (hadRegisters)
      SendMessageA(state.tabs, TCM_DELETEITEM, index, 0);
    return;
  }
  SetTabText(index, entry.title);
  SendMessageA(state.tabs, TCM_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_SIZE, SIZE_RESTORED, 0);
  ShowOnlyPage(index);
}

// 169 and 170: the clicked register changes places with its left or right neighbour.
void MoveRegister(int step) {
  PaletteState& state = State();
  if (!ValidSubject())
    return;
  const int index = state.subject;
  const int other = index + step;
  if (other < 0 || other >= static_cast<int>(state.registers.size()))
    return;
  // The pages move with their entries while the control's selected index stays. If that index is
  // one of the pair, it now names the other page, which has to be shown; otherwise nothing visible
  // changes but the texts.
  std::swap(state.registers[index], state.registers[other]);
  SetTabText(index, state.registers[index].title);
  SetTabText(other, state.registers[other].title);
  const int current = CurrentTab();
  if (current == index || current == other)
    ShowOnlyPage(current);
}

// 174: the registers the installation lists, each once (paths compared exactly).
void LoadStandardRegisters(HWND dialog) {
  PaletteState& state = State();
  const int count = StandardRegisterCount();
  int first = -1;
  for (int n = 1; n <= count && state.registers.size() < kMaxRegisters; ++n) {
    std::string path = ReadRegisterPath(kDesktopSection, n);
    if (path.empty())
      continue;
    // Entries added earlier in this loop are compared too, so a path listed twice gets one
    // register.
    if (std::any_of(state.registers.begin(), state.registers.end(),
                    [&](const PaletteRegister& entry) { return entry.path == path; }))
      continue;
    const int index = static_cast<int>(state.registers.size());
    state.registers.push_back(PaletteRegister{path, RegisterTitle(path)});
    if (index > 0)
      InsertTab(index, "");
    const int result = SetUpPage(state.registers[index]);
    if (result != kAttachOk) {
      ShowErrorById(AttachErrorText(result));
      state.registers.pop_back();
      if (index > 0)
        SendMessageA(state.tabs, TCM_DELETEITEM, index, 0);
      continue;
    }
    SetTabText(index, state.registers[index].title);
    if (first < 0)
      first = index;
  }
  if (first >= 0)
    SelectRegister(first);
  SendMessageA(dialog, HM_TOOLLAYOUT, 0, 0);
}

UINT TrackWithPopup(HMENU menu, POINT screen, HWND owner) {
  // TPM_RETURNCMD makes the call return the chosen id, 0 when the menu is dismissed, so
  // OpenContextMenu sends the command itself.
  return static_cast<UINT>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x,
                                          screen.y, 0, owner, nullptr));
}

void OpenContextMenu(HWND dialog) {
  PaletteState& state = State();
  POINT cursor{};
  GetCursorPos(&cursor);
  TCHITTESTINFO hit{};
  hit.pt = cursor;
  ScreenToClient(state.tabs, &hit.pt);
  const int index = static_cast<int>(SendMessageA(state.tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (index < 0)
    return;
  state.subject = index;
  tolq::UniqueMenu menus(LoadMenuA(App().instance, MAKEINTRESOURCEA(IDM_PALETTE)));
  HMENU popup = menus ? GetSubMenu(menus.get(), 0) : nullptr;
  if (!popup)
    return;
  const int count = static_cast<int>(state.registers.size());
  if (count == 0) {
    for (UINT command : {IDC_PALETTE_REMOVE, IDC_PALETTE_CHOOSE, IDC_PALETTE_RELOAD, IDC_PALETTE_LEFT,
                         IDC_PALETTE_RIGHT})
      DeleteMenu(popup, command, MF_BYCOMMAND);
    DeleteMenu(popup, 0, MF_BYPOSITION);
  }
  if (count >= kMaxRegisters)
    DeleteMenu(popup, IDC_PALETTE_NEW, MF_BYCOMMAND);
  // A single register is first and last at once and loses both move commands. With an empty list
  // this test fails for index 0, but the command is already gone.
  if (index == count - 1)
    DeleteMenu(popup, IDC_PALETTE_RIGHT, MF_BYCOMMAND);
  if (index == 0)
    DeleteMenu(popup, IDC_PALETTE_LEFT, MF_BYCOMMAND);
  const UINT command = (state.tracker ? state.tracker : TrackWithPopup)(popup, cursor, dialog);
  // Sent and not posted, so the command runs while state.subject still names the clicked tab.
  if (command)
    SendMessageA(dialog, WM_COMMAND, command, 0);
}

void InitPalette(HWND dialog) {
  PaletteState& state = State();
  // Set ahead of PlacePalette, which moves State().dialog. The WM_SIZE from that move is ignored
  // by PaletteDlgProc, as there is no tab control yet.
  state.dialog = dialog;
  App().paletteWindow = dialog;
  state.registers = ReadStartRegisters();

  const std::string section = ComputerSettingsSection();
  const int stored = ReadSectionNumber(section.c_str(), kWidthName, kMissingCount);
  PlacePalette(RestoredDockWidth(stored, stored != kMissingCount, CurrentDockMetrics().frameWidth));

  RECT client{};
  GetClientRect(dialog, &client);
  state.tabs = CreateWindowExA(0, WC_TABCONTROLA, "",
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | TCS_FOCUSNEVER | TCS_BOTTOM, kTabInset,
                               kTabInset, std::max(0L, client.right - 2 * kTabInset),
                               std::max(0L, client.bottom - 2 * kTabInset), dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabControlId)), App().instance, nullptr);
  SendMessageA(state.tabs, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  SendMessageA(state.tabs, TCM_DELETEALLITEMS, 0, 0);
  // SetUpPage takes the page rectangle from this display area, so it has to be known before the
  // loop below.
  GetClientRect(state.tabs, &state.display);
  SendMessageA(state.tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&state.display));

  // Paired with RemoveWindow(nullptr) in DestroyPalette.
  if (WindowRegistry* registry = GetWindowRegistry())
    registry->AddWindow(nullptr);
  // The index advances only on success, because erasing pulls the next entry into the same place.
  // Tabs are inserted for loaded registers alone, which keeps both numberings equal. A failed file
  // is dropped here without a message, unlike in the menu commands.
  for (size_t i = 0; i < state.registers.size();) {
    if (SetUpPage(state.registers[i]) != kAttachOk) {
      state.registers.erase(state.registers.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    InsertTab(static_cast<int>(i), state.registers[i].title);
    ++i;
  }
  if (state.registers.empty())
    InsertTab(0, "");
  SendMessageA(dialog, WM_SIZE, SIZE_RESTORED, 0);
  SelectRegister(0);
}

void DestroyPalette() {
  PaletteState& state = State();
  const std::string section = ComputerSettingsSection();
  RECT own{};
  GetWindowRect(state.dialog, &own);
  WriteSectionNumber(section.c_str(), kWidthName, own.right - own.left);
  WriteSectionNumber(section.c_str(), kCountName, static_cast<int>(state.registers.size()));
  for (size_t i = 0; i < state.registers.size(); ++i) {
    TearDownPage(state.registers[i]);
    // Names count from 1 as ReadStartRegisters expects: two registers are stored as Register = 2,
    // Register1 and Register2. Names left over from a longer list are not read, because the count
    // limits the reading.
    WriteSectionText(section.c_str(), CountedName(static_cast<int>(i) + 1).c_str(), state.registers[i].path);
  }
  if (WindowRegistry* registry = GetWindowRegistry())
    registry->RemoveWindow(nullptr);
  if (state.tabs)
    DestroyWindow(state.tabs);
  if (App().paletteWindow == state.dialog)
    App().paletteWindow = nullptr;
  // The tracker outlives the reset, so one set by SetPaletteMenuTracker also serves a palette
  // created later.
  const PaletteMenuTracker tracker = state.tracker;
  state = PaletteState{};
  state.tracker = tracker;
}

}  // namespace

std::string RegisterTitle(const std::string& path) {
  // The path C:\lib\gates.new.dat gives "gates.new": the folder goes at the last separator, then
  // the last dot and what follows it. Without a separator the name starts at 0.
  const size_t folderEnd = path.find_last_of("\\/:");
  std::string title = path.substr(folderEnd == std::string::npos ? 0 : folderEnd + 1);
  if (const size_t dot = title.rfind('.'); dot != std::string::npos)
    title.erase(dot);
  return title.substr(0, kMaxRegisterPath);
}

std::vector<std::string> PaletteRegisterPaths() {
  std::vector<std::string> paths;
  for (const PaletteRegister& entry : State().registers)
    paths.push_back(entry.path);
  return paths;
}

HWND PaletteTabs() { return State().tabs; }

HWND PalettePage(int index) {
  const PaletteState& state = State();
  return index >= 0 && index < static_cast<int>(state.registers.size()) ? state.registers[index].page : nullptr;
}

void SetPaletteMenuTracker(PaletteMenuTracker tracker) { State().tracker = tracker; }

HWND CreatePaletteWindow(HWND frame, HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
  if (CommonControlsVersion() < kRebarControlsVersion)
    controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  State().frame = frame;
  // CreateDialogParamA delivers WM_INITDIALOG before it returns, so the registers are loaded by
  // the time the handle comes back.
  return ShowDockedDialog(instance, IDD_PALETTE, frame, PaletteDlgProc);
}

INT_PTR CALLBACK PaletteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PaletteState& state = State();
  switch (message) {
    case WM_INITDIALOG:
      InitPalette(dialog);
      return TRUE;
    case WM_SIZE:
      // Sizes arriving before InitPalette has made the tab control, or after DestroyPalette has
      // reset the state, have nothing to lay out.
      if (state.dialog == dialog && state.tabs)
        LayOut(dialog, static_cast<int>(wParam), LOWORD(lParam));
      return TRUE;
    case HM_TOOLLAYOUT:
      FitToFrame(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->hwndFrom != state.tabs)
        return FALSE;
      if (header->code == static_cast<UINT>(TCN_SELCHANGE))
        ShowOnlyPage(CurrentTab());
      else if (header->code == static_cast<UINT>(NM_RCLICK))
        OpenContextMenu(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PALETTE_CHOOSE:
        case IDC_PALETTE_NEW:
        case IDC_PALETTE_RELOAD:
          LoadRegisterFile(dialog, LOWORD(wParam));
          return TRUE;
        case IDC_PALETTE_REMOVE:
          if (ValidSubject())
            RemoveRegister(state.subject);
          return TRUE;
        case IDC_PALETTE_LEFT:
          MoveRegister(-1);
          return TRUE;
        case IDC_PALETTE_RIGHT:
          MoveRegister(1);
          return TRUE;
        case IDC_PALETTE_STANDARD:
          LoadStandardRegisters(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      if (state.dialog == dialog)
        DestroyPalette();
      return FALSE;
    default:
      return FALSE;
  }
}
