// The palette of the staged program driven from another process: its register tabs read
// through the tab control (records passed in the program's memory), a register's page, a
// component dragged from it into a diagram's window; and what a diagram file holds (its
// components with their places and pins, its wires) as the engine reads the file, such as a
// standard register, to know where a component lies on its page.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/EngineServices.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/FileContents.h"
#include "testing/framework/ShownWindows.h"
#include "StagedProgram.h"
#include "StandardRegisters.h"
#include "engine/include/TolqEngine.h"
#include "testing/framework/UserInput.h"
#include "testing/framework/WindowPicture.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/shell/Palette.h"

namespace tolq::testing {

inline constexpr const char* kMenuClass = "#32768";
inline constexpr const char* kTabClass = "SysTabControl32";
inline constexpr DWORD kMenuWait = 60000;

// Memory in the program's process, for the control messages that pass a record by address.
class RemoteMemory {
 public:
  RemoteMemory(DWORD processId, size_t size)
      : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)),
        address_(process_ ? VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE) : nullptr) {}
  ~RemoteMemory() {
    if (address_)
      VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_)
      CloseHandle(process_);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  void* Address() const { return address_; }
  bool Write(const void* data, size_t size, size_t offset = 0) const {
    return address_ && WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr);
  }
  bool Read(void* data, size_t size, size_t offset = 0) const {
    return address_ && ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr);
  }

 private:
  HANDLE process_;
  void* address_;
};

// ---------------------------------------------------------------------------------------
// The program's tree controls, read through its memory
// ---------------------------------------------------------------------------------------

inline BOOL CALLBACK MatchShownTree(HWND window, LPARAM found) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (!IsWindowVisible(window) || std::string(name) != WC_TREEVIEWA)
    return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The tree control a tool window shows (the active document's), or null.
inline HWND ShownTreeIn(HWND toolWindow) {
  HWND found = nullptr;
  EnumChildWindows(toolWindow, MatchShownTree, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The item in `relation` (TVGN_ROOT, TVGN_CHILD, TVGN_NEXT, ...) to `item`; null when none.
inline HTREEITEM RemoteTreeItem(HWND tree, UINT relation, HTREEITEM item = nullptr) {
  DWORD_PTR next = 0;
  SendMessageTimeoutA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item), SMTO_ABORTIFHUNG, 30000,
                      &next);
  return reinterpret_cast<HTREEITEM>(next);
}

// The text of a control's item read through the program's memory: `item` is the control's
// item record with what it asks for set; `message` fills its text. "?" when it could not be read.
template <class Item>
std::string RemoteItemText(HWND control, UINT message, WPARAM wParam, Item item) {
  constexpr int kTextSize = 260;
  RemoteMemory remote(ProcessOf(control), sizeof item + kTextSize);
  item.pszText = static_cast<char*>(remote.Address()) + sizeof item;
  item.cchTextMax = kTextSize;
  char text[kTextSize] = {};
  DWORD_PTR ok = 0;
  if (!remote.Write(&item, sizeof item) || !remote.Write(text, sizeof text, sizeof item))
    return "?";
  SendMessageTimeoutA(control, message, wParam, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG, 30000,
                      &ok);
  remote.Read(text, sizeof text - 1, sizeof item);
  return ok ? text : "?";
}

// The tree item's text; "?" when it could not be read.
inline std::string RemoteTreeItemText(HWND tree, HTREEITEM handle) {
  TVITEMA item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = handle;
  return RemoteItemText(tree, TVM_GETITEMA, 0, item);
}

// The root's text, then the texts of its children, as the tree shows them.
inline std::vector<std::string> RemoteTreeTexts(HWND tree) {
  std::vector<std::string> texts;
  const HTREEITEM root = tree ? RemoteTreeItem(tree, TVGN_ROOT) : nullptr;
  if (!root)
    return texts;
  texts.push_back(RemoteTreeItemText(tree, root));
  for (HTREEITEM child = RemoteTreeItem(tree, TVGN_CHILD, root); child; child = RemoteTreeItem(tree, TVGN_NEXT, child))
    texts.push_back(RemoteTreeItemText(tree, child));
  return texts;
}

// The first top-level item whose text holds `part`, or null.
inline HTREEITEM RemoteTopItemHolding(HWND tree, const std::string& part) {
  for (HTREEITEM item = RemoteTreeItem(tree, TVGN_ROOT); item; item = RemoteTreeItem(tree, TVGN_NEXT, item))
    if (RemoteTreeItemText(tree, item).find(part) != std::string::npos)
      return item;
  return nullptr;
}

// The item's whole row in the tree's client area (empty when it is not shown).
inline RECT RemoteTreeItemRow(HWND tree, HTREEITEM item) {
  RemoteMemory remote(ProcessOf(tree), sizeof(RECT));
  RECT rect{};
  std::memcpy(&rect, &item, sizeof item);
  DWORD_PTR ok = 0;
  if (!remote.Write(&rect, sizeof rect))
    return RECT{};
  SendMessageTimeoutA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG,
                      30000, &ok);
  if (!ok || !remote.Read(&rect, sizeof rect))
    return RECT{};
  return rect;
}

// The text of pane `pane` of the program's status bar; "?" when it could not be read.
inline std::string RemoteStatusText(HWND bar, int pane) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(bar, SB_GETTEXTLENGTHA, static_cast<WPARAM>(pane), 0, SMTO_ABORTIFHUNG, 30000, &answer))
    return "?";
  // The text may change between the two questions: the buffer has room for more than was said.
  constexpr size_t kRoom = 4096;
  if (LOWORD(answer) >= kRoom / 2)
    return "?";
  RemoteMemory remote(ProcessOf(bar), kRoom);
  std::string text(kRoom, '\0');
  DWORD_PTR ok = 0;
  if (!remote.Write(text.data(), text.size()) ||
      !SendMessageTimeoutA(bar, SB_GETTEXTA, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(remote.Address()),
                           SMTO_ABORTIFHUNG, 30000, &ok) ||
      !remote.Read(text.data(), kRoom - 1))
    return "?";
  text.resize(std::strlen(text.c_str()));
  return text;
}

// A tab's rectangle in the tab control's client area (empty when there is no such tab).
inline RECT TabRect(HWND tabs, int index) {
  RemoteMemory remote(ProcessOf(tabs), sizeof(RECT));
  RECT rect{};
  DWORD_PTR ok = 0;
  SendMessageTimeoutA(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG,
                      30000, &ok);
  if (!ok || !remote.Read(&rect, sizeof rect))
    return RECT{};
  return rect;
}

inline std::string TabText(HWND tabs, int index) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  return RemoteItemText(tabs, TCM_GETITEMA, index, item);
}

inline int TabCount(HWND tabs) {
  DWORD_PTR count = 0;
  SendMessageTimeoutA(tabs, TCM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 30000, &count);
  return static_cast<int>(count);
}

// A tab of the palette by its caption; -1 when there is none.
inline int FindTab(HWND tabs, const std::string& caption) {
  for (int index = 0, count = TabCount(tabs); index < count; ++index)
    if (TabText(tabs, index) == caption)
      return index;
  return -1;
}

// The chosen tab's index; -1 when none is chosen or the program does not answer.
inline int TabSelected(HWND tabs) {
  DWORD_PTR index = static_cast<DWORD_PTR>(-1);
  if (!SendMessageTimeoutA(tabs, TCM_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 30000, &index))
    return -1;
  return static_cast<int>(index);
}

// Scrolls the tab strip until the tab lies whole within it, as a user does with the strip's
// arrows (the tabs beyond the strip's width are not shown); false when it does not come.
inline bool ScrollTabIntoStrip(HWND tabs, int index) {
  constexpr int kMaxScrolls = 40;
  for (int scroll = 0; scroll <= kMaxScrolls; ++scroll) {
    RECT strip{};
    GetClientRect(tabs, &strip);
    HWND arrows = FindWindowExA(tabs, nullptr, "msctls_updown32", nullptr);
    RECT covered{};
    if (arrows && IsWindowVisible(arrows)) {
      GetWindowRect(arrows, &covered);
      MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&covered), 2);
      strip.right = covered.left;
    }
    const RECT tab = TabRect(tabs, index);
    if (!IsRectEmpty(&tab) && tab.left >= strip.left && tab.right <= strip.right)
      return true;
    if (!arrows || !IsWindowVisible(arrows))
      return false;
    // The arrow towards the tab: the right half of the arrows scrolls the later tabs in.
    POINT arrow{tab.left < strip.left ? covered.left + (covered.right - covered.left) / 4
                                      : covered.right - (covered.right - covered.left) / 4,
                (covered.top + covered.bottom) / 2};
    ClientToScreen(tabs, &arrow);
    Click(arrow);
  }
  return false;
}

// A pin of a placed component as the diagram shows it: its name and the middle of the area
// a click picks it by, in view-0 coordinates.
struct PlacedPin {
  std::string name;
  bool input;
  int format;
  POINT at;
};

// A component of a diagram file (not its editor) as the engine reads the file.
struct PlacedComponent {
  std::string name;
  POINT centre;
  std::vector<PlacedPin> pins;

  // The pin of the direction with the name (and the format, unless 0); null when there is none.
  const PlacedPin* Pin(const std::string& pinName, bool input, int format = 0) const {
    for (const PlacedPin& pin : pins)
      if (pin.input == input && pin.name == pinName && (!format || pin.format == format))
        return &pin;
    return nullptr;
  }
};

// The pins of one table of a placed node, each at the middle of its pick area, which lies
// outside the symbol on the pin's side.
inline void AddPins(const ComponentNode& node, const PinTable& table, char** names, bool input,
             std::vector<PlacedPin>& pins) {
  constexpr int kPickDepth = 6;  // half the pick area's depth
  const int width = node.rect.right - node.rect.left;
  const int height = node.rect.bottom - node.rect.top;
  for (int i = 0; table.pins && i < table.count; ++i) {
    const PinRecord& pin = table.pins[i];
    if (!pin.present)
      continue;
    POINT at{node.rect.left + std::min(static_cast<int>(width * pin.x), width - 1),
             node.rect.top + std::min(static_cast<int>(height * pin.y), height - 1)};
    switch (pin.side & 3) {
      case PINSIDE_RIGHT: at.x += kPickDepth; break;
      case PINSIDE_BOTTOM: at.y += kPickDepth; break;
      case PINSIDE_LEFT: at.x -= kPickDepth; break;
      default: at.y -= kPickDepth; break;
    }
    pins.push_back(PlacedPin{names && names[i] ? names[i] : "", input, pin.format, at});
  }
}

// The key the staged program writes into the files it saves, read from its resources.
inline std::string StagedProgramKey() {
  char key[64] = {};
  if (HMODULE ide = LoadLibraryExA((StageFolder() + "\\Tolqide.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    LoadStringA(ide, IDS_PROGRAM_KEY, key, sizeof key);
    FreeLibrary(ide);
  }
  return key;
}

// Lets the engine open the files the staged program saved (they carry its key).
inline void AcceptStagedProgramFiles(SystemService& service) {
  const std::string key = StagedProgramKey();
  const char* keys[] = {key.c_str()};
  service.SetProgramKeyList(keys, kProgramKeyFlags);
}

// A wire of a diagram file: the components by their place in PlacedDiagram::components,
// the pins by name.
struct PlacedWire {
  size_t source;
  std::string output;
  size_t target;
  std::string input;

  bool operator==(const PlacedWire& other) const {
    return source == other.source && output == other.output && target == other.target && input == other.input;
  }
};

inline std::ostream& operator<<(std::ostream& out, const PlacedWire& wire) {
  return out << wire.source << "." << wire.output << " -> " << wire.target << "." << wire.input;
}

// What a user placed in a diagram file (not its editor) and the wires between, in order, as
// the engine reads the file; empty when the file cannot be opened.
struct PlacedDiagram {
  std::vector<PlacedComponent> components;
  std::vector<PlacedWire> wires;
};

inline PlacedDiagram ReadPlacedDiagram(const std::string& path) {
  constexpr int kFirstPlacedId = 2;  // 0 is the boundary, 1 the editor
  PlacedDiagram diagram;
  SystemService* service = tolq::GetSystemService();
  EngineInstance* instance = nullptr;
  if (!service)
    return diagram;
  AcceptStagedProgramFiles(*service);
  if (service->OpenDiagram(path.c_str(), &instance) == ENGINE_OK && instance) {
    const InfoRecord* info = instance->GetInfo();
    std::vector<const ComponentNode*> nodes;
    for (const ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next)
      if (node->elementId >= kFirstPlacedId)
        nodes.push_back(node);
    auto indexOf = [&](const ComponentNode* node) {
      return static_cast<size_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
    };
    auto pinName = [](char** names, const PinTable& table, int pin) {
      return names && pin >= 0 && pin < table.count && names[pin] ? std::string(names[pin]) : std::string("?");
    };
    for (const ComponentNode* node : nodes) {
      const TypeDescriptor* type = node->descriptor;
      const NameRecord* names = type ? type->names : nullptr;
      PlacedComponent component{names && names->name ? names->name : "?", POINT{node->x, node->y}, {}};
      if (type) {
        AddPins(*node, type->tableA, names ? names->tableANames : nullptr, true, component.pins);
        AddPins(*node, type->tableB, names ? names->tableBNames : nullptr, false, component.pins);
      }
      diagram.components.push_back(component);
      for (int output = 0; type && node->outputLists && output < node->outputListCount; ++output)
        for (const ConnectionNode* wire = node->outputLists[output]; wire; wire = wire->next) {
          const TypeDescriptor* targetType = wire->target ? wire->target->descriptor : nullptr;
          diagram.wires.push_back(PlacedWire{
              indexOf(node), pinName(names ? names->tableBNames : nullptr, type->tableB, output),
              indexOf(wire->target),
              targetType ? pinName(targetType->names ? targetType->names->tableANames : nullptr, targetType->tableA,
                                   wire->targetPin)
                         : "?"});
        }
    }
    instance->Release();
  }
  tolq::ReleaseSystemService();
  return diagram;
}

// The pins of the components with their places, for a message.
inline std::string PinPlaces(const PlacedDiagram& diagram) {
  std::ostringstream out;
  for (const PlacedComponent& component : diagram.components) {
    out << component.name << " at " << component.centre.x << "," << component.centre.y << ":";
    for (const PlacedPin& pin : component.pins)
      out << " [" << (pin.input ? "in " : "out ") << pin.name << " " << pin.format << " " << pin.at.x << ","
          << pin.at.y << "]";
    out << "\n";
  }
  return out.str();
}

// The component with the name in a diagram file: the `occurrence`th of that name; null when
// there is none.
inline const PlacedComponent* FindComponent(const std::vector<PlacedComponent>& components, const std::string& name,
                                     int occurrence = 0) {
  for (const PlacedComponent& component : components)
    if (component.name == name && occurrence-- == 0)
      return &component;
  return nullptr;
}

// The file of the standard register shown under the caption (the file's name), as the
// program directory lists it; empty when there is none.
inline std::string RegisterFile(const std::string& caption) {
  const std::string ending = "\\" + caption + ".wvr";
  for (const std::string& file : ReadStandardRegisterList().files)
    if (file.size() >= ending.size() && file.compare(file.size() - ending.size(), ending.size(), ending) == 0)
      return file;
  return {};
}

// A register of the palette: the caption of its tab and the diagram file it shows. The
// components of a standard register draw a picture on its page; a generated component's plain
// symbol is an outline around the page's background, which shows nothing at its centre.
struct PaletteRegister {
  std::string caption;
  std::string file;
  bool drawsPictures = true;
  bool componentFile = false;  // a component file: its one component where the palette places it
};

// The standard register shown under the caption.
inline PaletteRegister StandardRegister(const std::string& caption) { return {caption, RegisterFile(caption), true}; }

// The page of the register shown: the window over the tab control's display area.
inline HWND RegisterPage(HWND tabs) {
  RECT area{};
  GetClientRect(tabs, &area);
  POINT inside{area.left + 20, area.top + 20};
  ClientToScreen(tabs, &inside);
  HWND page = WindowFromPoint(inside);
  return page != tabs ? page : nullptr;
}

// A point of a register's page brought into the page's client area with its scroll bars, as a
// user drags their thumbs (the page scrolls by even steps of its logical units, which are
// its pixels), only so far that it shows a margin inside the far edge: the page scrolls no
// further than its content reaches, and a component reaches at least that far beyond its
// centre. Where the point shows then.
inline POINT ScrollPageToShow(HWND page, POINT at) {
  constexpr LONG kMargin = 24;
  RECT client{};
  GetClientRect(page, &client);
  POINT shown = at;
  const struct {
    UINT message;
    LONG* coordinate;
    LONG extent;
  } axes[] = {{WM_HSCROLL, &shown.x, client.right}, {WM_VSCROLL, &shown.y, client.bottom}};
  for (const auto& axis : axes) {
    if (*axis.coordinate < axis.extent)
      continue;
    const LONG offset = (*axis.coordinate - axis.extent + kMargin + 1) & ~1L;
    SendMessageTimeoutA(page, axis.message, MAKEWPARAM(SB_THUMBPOSITION, offset), 0, SMTO_ABORTIFHUNG, 30000,
                        nullptr);
    *axis.coordinate -= offset;
  }
  return shown;
}

// A component dragged from a register's page into a diagram's window.
inline void DragComponent(HWND page, POINT from, HWND diagram, POINT to) {
  ClientToScreen(page, &from);
  ClientToScreen(diagram, &to);
  Drag(from, to, 10);
}

// Opens a menu of the program (`open` does what opens it) once the program answers, and chooses the item
// by its key, until `done` gives a window: a key pressed while the menu was still being
// made goes astray, as a user's would, who then tries again.
template <class Open, class Done>
HWND ChooseFromMenu(const StagedProgram& program, HWND frame, Open open, WORD key, Done done) {
  constexpr int kAttempts = 3;
  constexpr DWORD kChoiceWait = 45000;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    program.WaitFor([&] { return FindProcessWindow(program.Id(), kMenuClass) ? nullptr : frame; }, kMenuWait);
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kMenuWait, nullptr);
    open();
    if (!program.WaitFor([&] { return FindProcessWindow(program.Id(), kMenuClass); }, kMenuWait))
      continue;
    Sleep(kInputPause);
    PressKey(key);
    if (HWND result = program.WaitFor(done, kChoiceWait))
      return result;
    PressKey(VK_ESCAPE);
  }
  return nullptr;
}

inline constexpr POINT kFirstMenuItem{40, 11};  // a point of a menu's first item from its corner
inline constexpr int kAwayFromMenu = -30;       // above a context menu opened at the cursor

// A visible menu of the program other than `menu` (its submenu); null when there is none.
inline HWND FindOtherMenu(DWORD processId, HWND menu) {
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (window != menu && IsWindowVisible(window) && ProcessOf(window) == processId &&
        std::string(name) == kMenuClass)
      return window;
  }
  return nullptr;
}

// A click on the first item of a shown menu.
inline void ClickFirstMenuItem(HWND menu) {
  RECT area{};
  GetWindowRect(menu, &area);
  Sleep(kInputPause);
  Click(POINT{area.left + kFirstMenuItem.x, area.top + kFirstMenuItem.y});
}

// The first command of a placed component's own menu (such as "Eigenschaften"), chosen with
// the mouse from the context menu of the diagram's window opened at `at` (client point): the
// component's menu is the context menu's first item. Tried again until `done` gives a window
// (the sheet the command opens), which is returned; null when it did not come. The context
// menu belongs to the diagram's view, whose thread has not the keyboard: it is driven by the
// mouse.
template <class Done>
HWND ChooseComponentCommand(const StagedProgram& program, HWND diagram, POINT at, Done done) {
  constexpr int kAttempts = 3;
  constexpr DWORD kChoiceWait = 45000;
  ClientToScreen(diagram, &at);
  HWND frame = GetAncestor(diagram, GA_ROOT);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    program.WaitFor([&] { return FindProcessWindow(program.Id(), kMenuClass) ? nullptr : frame; }, kMenuWait);
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kMenuWait, nullptr);
    Click(at, MouseButton::kRight);
    HWND menu = program.WaitFor([&] { return FindProcessWindow(program.Id(), kMenuClass); }, kMenuWait);
    if (!menu)
      continue;
    ClickFirstMenuItem(menu);
    if (HWND own = program.WaitFor([&] { return FindOtherMenu(program.Id(), menu); }, kMenuWait))
      ClickFirstMenuItem(own);
    if (HWND result = program.WaitFor(done, kChoiceWait))
      return result;
    if (FindProcessWindow(program.Id(), kMenuClass))
      Click(POINT{at.x, at.y + kAwayFromMenu});  // a click beside the menu closes it
  }
  return nullptr;
}

// A sheet or dialog of the program closed by a click on its button (IDOK, IDCANCEL); true
// once it has gone. Under load a sheet may still be placed or activated when it is first
// found, so the click is repeated where the button is now while the sheet stays: a click on
// the button of a sheet that is already closing does nothing more.
inline bool CloseSheetWith(const StagedProgram& program, HWND sheet, int button) {
  constexpr DWORD kClickAgainAfter = 10000;
  const DWORD start = GetTickCount();
  while (IsWindow(sheet) && GetTickCount() - start < kMenuWait) {
    Click(CentreOnScreen(GetDlgItem(sheet, button)));
    program.WaitFor([&] { return IsWindow(sheet) ? nullptr : GetDesktopWindow(); }, kClickAgainAfter);
  }
  return !IsWindow(sheet);
}

// "&Standardregister laden" from the palette's context menu (opened on its first tab), until
// the register with the caption has its tab; false when it did not come.
inline bool LoadStandardRegisters(const StagedProgram& program, HWND frame, HWND tabs, const std::string& caption) {
  const POINT firstTab = CentreOnScreen(tabs, TabRect(tabs, 0));
  return ChooseFromMenu(
             program, frame, [&] { Click(firstTab, MouseButton::kRight); }, 'S',
             [&] { return FindTab(tabs, caption) >= 0 ? tabs : nullptr; }) != nullptr;
}

// "&Neues Register ..." from the palette's context menu (opened on its first tab), the
// register's file chosen in the file box it shows, until the register has its tab; false when
// it did not come.
inline bool AddRegisterFromFile(const StagedProgram& program, HWND frame, HWND tabs, const PaletteRegister& added,
                                DWORD milliseconds) {
  const POINT firstTab = CentreOnScreen(tabs, TabRect(tabs, 0));
  HWND box = ChooseFromMenu(program, frame, [&] { Click(firstTab, MouseButton::kRight); }, 'N', [&] {
    HWND found = FindProcessWindow(program.Id(), kDialogClass, IsFileBox);
    return found && !WindowTextOf(GetDlgItem(found, IDCANCEL)).empty() ? found : nullptr;
  });
  if (!box)
    return false;
  ChooseFile(box, added.file);
  return program.WaitFor([&] { return FindTab(tabs, added.caption) >= 0 ? tabs : nullptr; }, milliseconds) != nullptr;
}

// The register's tab brought into the strip and clicked; the register's page once it shows,
// or null.
inline HWND ChooseRegister(const StagedProgram& program, HWND tabs, const std::string& caption, DWORD milliseconds) {
  const int tab = FindTab(tabs, caption);
  if (tab < 0 || !ScrollTabIntoStrip(tabs, tab))
    return nullptr;
  Click(CentreOnScreen(tabs, TabRect(tabs, tab)));
  if (!program.WaitFor([&] { return TabSelected(tabs) == tab ? tabs : nullptr; }, milliseconds))
    return nullptr;
  return program.WaitFor([&] { return RegisterPage(tabs); }, milliseconds);
}

// The names of the standard register's components, in the order of its file.
inline std::vector<std::string> RegisterComponentNames(const std::string& caption) {
  std::vector<std::string> names;
  for (const PlacedComponent& component : ReadPlacedDiagram(RegisterFile(caption)).components)
    names.push_back(component.name);
  return names;
}

// Whether the page shows a symbol at the point of its client area: the display's square
// around it holds more than one colour (the page's background).
inline bool PageShowsSymbolAt(HWND page, POINT centre) {
  constexpr int kHalfSquare = 8;
  const WindowPicture display = WindowPicture::OfDisplay();
  ClientToScreen(page, &centre);
  const uint32_t first = display.At(centre.x - kHalfSquare, centre.y - kHalfSquare) & 0xFFFFFF;
  for (int y = -kHalfSquare; y <= kHalfSquare; ++y)
    for (int x = -kHalfSquare; x <= kHalfSquare; ++x)
      if ((display.At(centre.x + x, centre.y + y) & 0xFFFFFF) != first)
        return true;
  return false;
}

// Whether the register's page shows a symbol at each of its components' places; `missing`
// gets the names of those it does not show.
inline bool PageShowsComponents(HWND page, const std::string& caption, std::string* missing) {
  missing->clear();
  for (const PlacedComponent& component : ReadPlacedDiagram(RegisterFile(caption)).components)
    if (!PageShowsSymbolAt(page, component.centre))
      *missing += " " + component.name;
  return missing->empty();
}

// "&Standardregister laden" from the frame's palette, then the register with the caption
// chosen: it must hold exactly `names` (in its file's order) and its page must show a symbol
// for each of them.
inline ::testing::AssertionResult ShowsStandardRegister(const StagedProgram& program, HWND frame,
                                                        const std::string& caption,
                                                        const std::vector<std::string>& names, DWORD milliseconds) {
  HWND tabs = FindChild(frame, kTabClass);
  if (!tabs)
    return ::testing::AssertionFailure() << "no palette tabs";
  if (!LoadStandardRegisters(program, frame, tabs, caption))
    return ::testing::AssertionFailure() << "no register \"" << caption << "\" among " << TabCount(tabs) << " tabs";
  std::string problems;
  const std::vector<std::string> held = RegisterComponentNames(caption);
  if (held != names) {
    problems += "the register holds";
    for (const std::string& name : held)
      problems += " \"" + name + "\"";
    problems += "; ";
  }
  HWND page = ChooseRegister(program, tabs, caption, milliseconds);
  if (!page)
    return ::testing::AssertionFailure() << problems << "the register \"" << caption << "\" was not shown";
  std::string missing;
  if (!program.WaitFor([&] { return PageShowsComponents(page, caption, &missing) ? page : nullptr; }, milliseconds))
    problems += "the register's page shows no symbol of" + missing;
  if (!problems.empty())
    return ::testing::AssertionFailure() << problems;
  return ::testing::AssertionSuccess();
}

// The component with the name dragged from the register (its tab chosen first, and its page
// drawn: a press on a page whose symbols are not drawn yet finds nothing to drag) into the
// diagram's window at `to`, in the window's client area.
inline ::testing::AssertionResult DragFromRegister(const StagedProgram& program, HWND tabs,
                                                   const PaletteRegister& source, const std::string& name,
                                                   HWND diagram, POINT to, DWORD milliseconds) {
  POINT centre = kComponentFilePlace;
  if (!source.componentFile) {
    const PlacedDiagram shown = ReadPlacedDiagram(source.file);
    const PlacedComponent* component = FindComponent(shown.components, name);
    if (!component)
      return ::testing::AssertionFailure() << "no \"" << name << "\" in the register \"" << source.caption
                                           << "\"; it holds:\n"
                                           << PinPlaces(shown);
    centre = component->centre;
  }
  HWND page = ChooseRegister(program, tabs, source.caption, milliseconds);
  if (!page)
    return ::testing::AssertionFailure() << "the register \"" << source.caption << "\" was not shown";
  const POINT shownAt = ScrollPageToShow(page, centre);
  // A page without pictures is ready once it has taken what it was sent.
  const auto ready = [&] {
    if (!source.drawsPictures)
      return SendMessageTimeoutA(page, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, milliseconds, nullptr) ? page : nullptr;
    return PageShowsSymbolAt(page, shownAt) ? page : nullptr;
  };
  if (!program.WaitFor(ready, milliseconds))
    return ::testing::AssertionFailure() << "the register's page shows no symbol of \"" << name << "\" at "
                                         << centre.x << "," << centre.y << " (shown at "
                                         << shownAt.x << "," << shownAt.y << ")";
  DragComponent(page, shownAt, diagram, to);
  return ::testing::AssertionSuccess();
}

// The same from the standard register with the caption.
inline ::testing::AssertionResult DragFromRegister(const StagedProgram& program, HWND tabs, const std::string& caption,
                                                   const std::string& name, HWND diagram, POINT to,
                                                   DWORD milliseconds) {
  return DragFromRegister(program, tabs, StandardRegister(caption), name, diagram, to, milliseconds);
}

// The component with the name dragged from the register (its tab chosen first) into the
// diagram's window at `to`, in the window's client area; then "Speichern" until the diagram's
// file changed. The file must hold one more component of the name than before; `saved` gets
// what it holds then.
inline ::testing::AssertionResult DragFromRegisterAndSave(const StagedProgram& program, HWND frame,
                                                          const PaletteRegister& source, const std::string& name,
                                                          const std::string& diagramFile, POINT to,
                                                          DWORD milliseconds, PlacedDiagram* saved) {
  HWND tabs = FindChild(frame, kTabClass);
  HWND diagram = FindViewTitled(GetDlgItem(frame, kMdiClientId), diagramFile);
  if (!tabs || !diagram)
    return ::testing::AssertionFailure() << "no palette tabs or no window of " << diagramFile;
  // The program opens a diagram's window at the diagram's extent: a point beyond it would
  // fall on the frame's background, which takes no drops.
  RECT client{};
  GetClientRect(diagram, &client);
  if (!PtInRect(&client, to))
    return ::testing::AssertionFailure() << "the drop point " << to.x << "," << to.y << " lies outside the "
                                         << client.right << " x " << client.bottom << " window of " << diagramFile;
  auto count = [&](const PlacedDiagram& placed) {
    return std::count_if(placed.components.begin(), placed.components.end(),
                         [&](const PlacedComponent& c) { return c.name == name; });
  };
  const auto before = count(ReadPlacedDiagram(diagramFile));
  const std::string bytes = ReadText(diagramFile);
  if (auto dragged = DragFromRegister(program, tabs, source, name, diagram, to, milliseconds); !dragged)
    return dragged;
  if (!SaveUntil(program, frame, [&] { return ReadText(diagramFile) != bytes; }, milliseconds))
    return ::testing::AssertionFailure() << "the diagram was not saved changed after \"" << name
                                         << "\" was dragged into it at " << to.x << "," << to.y;
  *saved = ReadPlacedDiagram(diagramFile);
  if (count(*saved) != before + 1)
    return ::testing::AssertionFailure() << "the saved diagram holds " << count(*saved) << " \"" << name
                                         << "\" instead of " << before + 1 << ":\n"
                                         << PinPlaces(*saved);
  return ::testing::AssertionSuccess();
}

// The same from the standard register with the caption.
inline ::testing::AssertionResult DragFromRegisterAndSave(const StagedProgram& program, HWND frame,
                                                          const std::string& caption, const std::string& name,
                                                          const std::string& diagramFile, POINT to,
                                                          DWORD milliseconds, PlacedDiagram* saved) {
  return DragFromRegisterAndSave(program, frame, StandardRegister(caption), name, diagramFile, to, milliseconds,
                                 saved);
}

}  // namespace tolq::testing
