// The component palette with the registered engine and diagram editor: its width and
// registers read from the settings at start and written back at the end, registers that
// cannot be loaded dropped, the context menu's commands, and a component dragged from a
// register into a diagram.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/EngineServices.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/staged/PaletteSteps.h"
#include "PlacedComponent.h"
#include "ProgramFrame.h"
#include "testing/staged/SampleDiagram.h"
#include "ScopedAppState.h"
#include "testing/staged/StandardRegisters.h"
#include "engine/include/TolqMessages.h"
#include "testing/framework/WindowPicture.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/Documents.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/DockLayout.h"
#include "ide/shell/FrameSplitters.h"
#include "ide/shell/Palette.h"
#include "ide/core/ServiceSettings.h"
#include "ide/run/DebugWindow.h"
#include "ide/run/StructureTree.h"
#include "testing/framework/PointerHeld.h"

namespace {

using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::TempPath;

TEST(DockLayout, WidthsAtStartAndWhenTheFrameShrinks) {
  struct Case {
    int stored;
    bool present;
    int frameWidth;
    int expected;
  };
  for (const Case& c : {Case{0, false, 1000, 200}, Case{250, true, 1000, 250}, Case{2000, true, 1200, 400},
                        Case{400, true, 1200, 400}, Case{401, true, 1200, 400}, Case{-5, true, 1000, 200},
                        Case{0, true, 1000, 200}, Case{300, true, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.stored << " " << c.present << " " << c.frameWidth);
    EXPECT_EQ(RestoredDockWidth(c.stored, c.present, c.frameWidth), c.expected);
  }
  EXPECT_EQ(ClampDockWidth(500, 900), 300);
  EXPECT_EQ(ClampDockWidth(-1, 900), 0);
}

TEST(DockLayout, MdiClientLiesBetweenTheDockedWindows) {
  struct Case {
    const char* name;
    DockMetrics metrics;
    RECT expected;
  };
  const Case cases[] = {
      {"nothing docked", {800, 30, 570, 0, 800, 0}, {0, 30, 800, 570}},
      {"palette", {800, 30, 570, 160, 800, 0}, {163, 30, 800, 570}},
      {"palette and tree", {800, 30, 570, 160, 640, 0}, {163, 30, 637, 570}},
      {"debug window shown", {800, 30, 570, 160, 640, 100}, {163, 30, 637, 467}},
      {"no room left", {100, 30, 40, 90, 95, 200}, {93, 30, 93, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT area = MdiClientArea(c.metrics);
    EXPECT_TRUE(EqualRect(&area, &c.expected)) << area.left << "," << area.top << " " << area.right << ","
                                                << area.bottom;
  }
}

TEST(DockLayout, SplitterStripsBetweenTheDockedWindows) {
  const DockMetrics metrics{800, 30, 570, 160, 640, 100};
  struct Case {
    POINT at;
    SplitterKind kind;
  };
  for (const Case& c : {Case{{159, 100}, SplitterKind::kNone}, Case{{160, 100}, SplitterKind::kPalette},
                        Case{{163, 100}, SplitterKind::kPalette}, Case{{164, 100}, SplitterKind::kDebug},
                        Case{{400, 100}, SplitterKind::kDebug}, Case{{636, 100}, SplitterKind::kDebug},
                        Case{{637, 100}, SplitterKind::kTree}, Case{{639, 100}, SplitterKind::kTree},
                        Case{{640, 100}, SplitterKind::kNone}, Case{{161, 29}, SplitterKind::kNone},
                        Case{{161, 570}, SplitterKind::kNone}}) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
    EXPECT_EQ(SplitterAt(metrics, c.at), c.kind);
  }
  // Without a tree the right edge is no splitter.
  EXPECT_EQ(SplitterAt(DockMetrics{800, 30, 570, 160, 800, 0}, POINT{798, 100}), SplitterKind::kNone);
}

// A press on the frame starts the drag by the docked windows' widths; the drop tells one window
// the new position.
TEST(DockLayout, PressAndDropOfTheFrameSplitters) {
  const SplitterWidths widths{808, 160, 160};  // the palette's edge at 162, the tree's at 637
  struct Press {
    int x;
    bool debugShown;
    SplitterKind drag;
  };
  for (const Press& c : {Press{161, true, SplitterKind::kPalette}, Press{162, true, SplitterKind::kPalette},
                         Press{163, true, SplitterKind::kDebug}, Press{163, false, SplitterKind::kNone},
                         Press{636, true, SplitterKind::kDebug}, Press{636, false, SplitterKind::kNone},
                         Press{637, true, SplitterKind::kTree}, Press{639, false, SplitterKind::kTree}}) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.debugShown);
    EXPECT_EQ(PressedSplitter(widths, c.debugShown, POINT{c.x, 300}), c.drag);
  }
  constexpr int kClientWidth = 800;
  struct Drop {
    SplitterKind drag;
    POINT at;
    SplitterKind window;
    int low;
    int high;
  };
  for (const Drop& c : {Drop{SplitterKind::kDebug, {400, 450}, SplitterKind::kDebug, 400, 448},
                        Drop{SplitterKind::kPalette, {300, 100}, SplitterKind::kPalette, 299, 100},
                        Drop{SplitterKind::kPalette, {399, 100}, SplitterKind::kPalette, 398, 100},
                        Drop{SplitterKind::kTree, {400, 100}, SplitterKind::kTree, 402, 100},
                        Drop{SplitterKind::kTree, {250, 120}, SplitterKind::kPalette, 249, 120},
                        Drop{SplitterKind::kPalette, {650, 120}, SplitterKind::kTree, 652, 120},
                        Drop{SplitterKind::kNone, {650, 120}, SplitterKind::kNone, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
    const SplitterDrop drop = DropOf(c.drag, kClientWidth, c.at);
    EXPECT_EQ(drop.window, c.window);
    EXPECT_EQ(LOWORD(drop.position), c.low);
    EXPECT_EQ(HIWORD(drop.position), c.high);
  }
}

TEST(PaletteNames, TitlesAreBaseNamesWithoutExtension) {
  struct Case {
    const char* path;
    const char* title;
  };
  for (const Case& c : {Case{"C:\\Tolq\\Register\\Grundlagen.wvr", "Grundlagen"}, Case{"Z:/tmp/a.b.wvr", "a.b"},
                        Case{"Ohne", "Ohne"}, Case{"C:Laufwerk.wvr", "Laufwerk"}, Case{"", ""},
                        Case{"C:\\ordner.x\\datei", "datei"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RegisterTitle(c.path), c.title);
  }
  const std::string section = ComputerSettingsSection();
  EXPECT_GT(section.size(), std::string("\\Desktop").size());
  EXPECT_EQ(section.substr(section.size() - 8), "\\Desktop");
}

// The commands the palette's context menu offered last, in order (0 for a separator), and
// the one to choose.
std::vector<UINT> offered;
UINT chosen = 0;

UINT RecordMenu(HMENU menu, POINT, HWND) {
  offered.clear();
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    offered.push_back(GetMenuItemID(menu, i) == static_cast<UINT>(-1) ? 0 : GetMenuItemID(menu, i));
  return chosen;
}

class PaletteTest : public tolq::testing::ProgramFrameTest {
 protected:
  void SetUp() override {
    ProgramFrameTest::SetUp();
    InitServiceSettings(ModuleBaseName(App().instance), App().instance);
    ClearSettings();
    ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
    for (const std::string& path : files_)
      ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(path)) << path;
    SetPaletteMenuTracker(RecordMenu);
  }
  void TearDown() override {
    ClosePalette();
    SetPaletteMenuTracker(nullptr);
    ProgramFrameTest::TearDown();
    ClearSettings();
    for (const std::string& path : files_)
      DeleteFileA(path.c_str());
  }
  static void ClearSettings() {
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, SettingsRoot().c_str());
  }
  // The process ends and starts again: the settings service is set up anew.
  static void NextStart() {
    tolq::ReleaseSystemService();
    InitServiceSettings(ModuleBaseName(App().instance), App().instance);
  }

  HWND OpenPalette() {
    palette_ = CreatePaletteWindow(frame_.get(), App().instance);
    return palette_;
  }
  void ClosePalette() {
    if (palette_)
      DestroyWindow(palette_);
    palette_ = nullptr;
  }

  void StoreRegisters(const char* section, const std::vector<std::string>& paths) {
    WriteSectionNumber(section, "Register", static_cast<int>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
      WriteSectionText(section, ("Register" + std::to_string(i + 1)).c_str(), paths[i]);
  }
  std::vector<std::string> StoredRegisters() const {
    const std::string section = ComputerSettingsSection();
    std::vector<std::string> paths;
    const int count = ReadSectionNumber(section.c_str(), "Register", -1);
    for (int n = 1; n <= count; ++n)
      paths.push_back(ReadSectionText(section.c_str(), ("Register" + std::to_string(n)).c_str()));
    return paths;
  }

  std::vector<std::string> TabTexts() const {
    std::vector<std::string> texts;
    HWND tabs = PaletteTabs();
    const int count = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[300] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
      texts.push_back(text);
    }
    return texts;
  }
  int PaletteWidth() const { return WindowWidth(palette_); }
  // A right click on the register's tab, answered with `command` from its context menu.
  void RightClickTab(int index, UINT command) {
    HWND tabs = PaletteTabs();
    RECT tab{};
    SendMessageA(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&tab));
    POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ClientToScreen(tabs, &at);
    SetCursorPos(at.x, at.y);
    chosen = command;
    NMHDR click{tabs, 1, static_cast<UINT>(NM_RCLICK)};
    SendMessageA(palette_, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&click));
    chosen = 0;
  }
  // The register of files_[0] with one component placed from its element file, shown on
  // the palette's first page: that page, and the component's node (null when a step failed).
  const ComponentNode* RegisterWithComponent(const char* elementFile, POINT placed, HWND* page) {
    *page = nullptr;
    if (!tolq::testing::PlaceComponentInFile(client_, files_[0], elementFile, placed))
      return nullptr;
    StoreRegisters(ComputerSettingsSection().c_str(), {files_[0]});
    if (!OpenPalette() || !(*page = PalettePage(0)))
      return nullptr;
    const DocumentRecord* reg = FindDocumentRecord(*page);
    for (const ComponentNode* node = reg ? reg->instance->GetInfo()->firstNode : nullptr; node; node = node->next)
      if (PtInRect(&node->rect, placed))
        return node;
    return nullptr;
  }
  // The diagram file opened in its window, maximized: its document.
  DocumentRecord* OpenMaximized(const std::string& file) {
    if (OpenDocument(file.c_str(), OpenPlacement{}) != 0)
      return nullptr;
    DocumentRecord* record = FirstDocumentRecord();
    SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
    UpdateWindow(frame_.get());
    HostWindow::PumpPending();
    return record;
  }
  // A press on the page where it shows the component, a small move (the drag begins, the
  // page holds the mouse), and the release over an empty place of the view, at `*dropped`
  // in the view's client coordinates when given.
  void DragIntoView(HWND page, const ComponentNode* component, HWND view, POINT* dropped = nullptr) {
    const POINT press{(component->rect.left + component->rect.right) / 2,
                      (component->rect.top + component->rect.bottom) / 2};
    POINT screen = press;
    ClientToScreen(page, &screen);
    SetCursorPos(screen.x, screen.y);
    ASSERT_EQ(WindowFromPoint(screen), page);
    SendMessageA(page, WM_SETCURSOR, reinterpret_cast<WPARAM>(page), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 20, press.y + 10));
    EXPECT_EQ(GetCapture(), page) << "the drag holds the mouse";
    RECT client{};
    GetClientRect(view, &client);
    POINT drop{client.right - 40, client.bottom - 30};
    if (dropped)
      *dropped = drop;
    ClientToScreen(view, &drop);
    SetCursorPos(drop.x, drop.y);
    ASSERT_EQ(WindowFromPoint(drop), view);
    HostWindow::PumpPending();
    POINT inPage = drop;
    ScreenToClient(page, &inPage);
    SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inPage.x, inPage.y));
    SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(inPage.x, inPage.y));
    HostWindow::PumpPending();
  }
  static int DocumentCount() {
    int count = 0;
    for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
      ++count;
    return count;
  }

  tolq::testing::ScopedAppState appState_;
  HWND palette_ = nullptr;
  const std::vector<std::string> files_ = {TempPath("Grundlagen.wvr"), TempPath("Regelung.wvr"),
                                           TempPath("Anzeige.wvr")};
};

TEST_F(PaletteTest, FreshSettingsGiveAFifthOfTheFrameAndOneEmptyTab) {
  MessageBoxCapture boxes;
  ASSERT_NE(OpenPalette(), nullptr);
  EXPECT_EQ(App().paletteWindow, palette_);
  EXPECT_EQ(PaletteWidth(), FrameWidth() / 5);
  EXPECT_EQ(TabTexts(), std::vector<std::string>{""});
  EXPECT_TRUE(PaletteRegisterPaths().empty());
  // The MDI client starts right of the palette.
  RECT client{};
  GetWindowRect(client_, &client);
  MapWindowPoints(nullptr, frame_.get(), reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(client.left, PaletteWidth() + kDockGap);

  // Without registers the menu offers only a new register and the standard ones.
  RightClickTab(0, 0);
  EXPECT_EQ(offered, (std::vector<UINT>{IDC_PALETTE_NEW, 0, IDC_PALETTE_STANDARD}));
  ClosePalette();
  EXPECT_EQ(App().paletteWindow, nullptr);
  const std::string section = ComputerSettingsSection();
  EXPECT_EQ(ReadSectionNumber(section.c_str(), "RegisterSize", -1), FrameWidth() / 5);
  EXPECT_EQ(ReadSectionNumber(section.c_str(), "Register", -1), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PaletteTest, StoredWidthIsHeldToAThirdOfTheFrame) {
  const std::string section = ComputerSettingsSection();
  struct Case {
    int stored;
    int expected;
  };
  for (const Case& c : {Case{2000, FrameWidth() / 3}, Case{150, 150}, Case{-40, FrameWidth() / 5}}) {
    SCOPED_TRACE(c.stored);
    WriteSectionNumber(section.c_str(), "RegisterSize", c.stored);
    ASSERT_NE(OpenPalette(), nullptr);
    EXPECT_EQ(PaletteWidth(), c.expected);
    ClosePalette();
  }
  // A width of the wrong type counts as none.
  WriteSectionText(section.c_str(), "RegisterSize", "300");
  ASSERT_NE(OpenPalette(), nullptr);
  EXPECT_EQ(PaletteWidth(), FrameWidth() / 5);
}

// The strip right of the palette is dragged: the palette takes the new width, at most a
// third of the frame, and the MDI client follows.
TEST_F(PaletteTest, SplitterDragGivesThePaletteItsWidth) {
  ASSERT_NE(OpenPalette(), nullptr);
  struct Case {
    int releasedAt;
    int width;
  };
  // The palette's new right edge stands a pixel left of the drop.
  for (const Case& c : {Case{300, 299}, Case{FrameWidth() / 3 + 40, FrameWidth() / 3}, Case{120, 119}}) {
    SCOPED_TRACE(c.releasedAt);
    const int strip = PaletteWidth() + 1;
    SendMessageA(frame_.get(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(strip, 100));
    EXPECT_EQ(GetCapture(), frame_.get());
    SendMessageA(frame_.get(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.releasedAt, 100));
    SendMessageA(frame_.get(), WM_LBUTTONUP, 0, MAKELPARAM(c.releasedAt, 100));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(PaletteWidth(), c.width);
    RECT client{};
    GetWindowRect(client_, &client);
    MapWindowPoints(nullptr, frame_.get(), reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(client.left, c.width + kDockGap);
  }
  // A press elsewhere in the frame starts no drag.
  SendMessageA(frame_.get(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(PaletteWidth() + 50, 100));
  EXPECT_EQ(GetCapture(), nullptr);
  ClosePalette();
  EXPECT_EQ(ReadSectionNumber(ComputerSettingsSection().c_str(), "RegisterSize", -1), 119);
}

// The strips beside the structure tree and above the debug window are dragged as well: the
// tree's left edge comes to stand 2 pixels right of the drop, at most a third of the frame
// wide, and the debug window's top 2 pixels below it, at least 14 pixels high; the MDI client
// keeps 3 pixels from each.
TEST_F(PaletteTest, SplitterDropsPlaceTheTreeAndTheDebugWindow) {
  ASSERT_NE(OpenPalette(), nullptr);
  tolq::UniqueWindow tree(CreateStructureTree(frame_.get(), App().instance));
  ASSERT_TRUE(tree);
  tolq::UniqueWindow debug(CreateDebugWindow(frame_.get(), App().instance));
  ASSERT_TRUE(debug);
  ShowDebugWindow(true);
  ASSERT_GT(GetDebugWindowHeight(), 0);
  const auto inFrame = [this](HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, frame_.get(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  const auto drag = [this](POINT from, POINT to) {
    SendMessageA(frame_.get(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    EXPECT_EQ(GetCapture(), frame_.get()) << "no drag at " << from.x << "," << from.y;
    SendMessageA(frame_.get(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessageA(frame_.get(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    EXPECT_EQ(GetCapture(), nullptr);
  };
  tolq::testing::PointerHeld pointer;  // the drag confines the pointer of the display
  struct TreeCase {
    int releasedAt;
    int left;
  };
  const int third = FrameWidth() / 3;
  for (const TreeCase& c : {TreeCase{FrameWidth() - 250, FrameWidth() - 248},
                            TreeCase{FrameWidth() / 2 + 10, FrameWidth() - third},
                            TreeCase{FrameWidth() - 100, FrameWidth() - 98}}) {
    SCOPED_TRACE(c.releasedAt);
    drag(POINT{inFrame(tree.get()).left - 2, 100}, POINT{c.releasedAt, 100});
    EXPECT_EQ(inFrame(tree.get()).left, c.left);
    EXPECT_EQ(inFrame(tree.get()).right, FrameWidth());
    EXPECT_EQ(inFrame(client_).right, c.left - kDockGap);
  }
  const int statusTop = CurrentDockMetrics().bottom;
  struct DebugCase {
    int releasedAt;
    int top;
  };
  for (const DebugCase& c : {DebugCase{statusTop - 200, statusTop - 198}, DebugCase{statusTop - 3, statusTop - 14},
                             DebugCase{statusTop - 120, statusTop - 118}}) {
    SCOPED_TRACE(c.releasedAt);
    const RECT before = inFrame(debug.get());
    drag(POINT{(before.left + before.right) / 2, before.top - 2}, POINT{(before.left + before.right) / 2, c.releasedAt});
    const RECT after = inFrame(debug.get());
    EXPECT_EQ(after.top, c.top);
    EXPECT_EQ(after.bottom, statusTop);
    EXPECT_EQ(GetDebugWindowHeight(), statusTop - c.top);
    EXPECT_EQ(inFrame(client_).bottom, c.top - kDockGap);
  }
}

TEST_F(PaletteTest, RegistersComeBackAtTheNextStartAndMissingOnesAreDropped) {
  MessageBoxCapture boxes;
  const std::string missing = TempPath("tolq_palette_missing.wvr");
  const std::string damaged = TempPath("tolq_palette_damaged.wvr");
  {
    tolq::UniqueFile file(CreateFileA(damaged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), "kein Diagramm", 13, &written, nullptr);
  }
  const std::string tooLong = "C:\\" + std::string(300, 'x') + ".wvr";
  StoreRegisters(ComputerSettingsSection().c_str(), {files_[0], missing, tooLong, damaged, "", files_[1]});
  ASSERT_NE(OpenPalette(), nullptr);
  EXPECT_EQ(PaletteRegisterPaths(), (std::vector<std::string>{files_[0], files_[1]}));
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Grundlagen", "Regelung"}));
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;

  // Each register is a document of its own, shown in its page, after the user's documents,
  // with nothing selectable or movable and its pins not drawn.
  ASSERT_EQ(OpenDocument(files_[2].c_str(), OpenPlacement{}), 0);
  DocumentRecord* first = FirstDocumentRecord();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->fileName, files_[2].c_str());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    HWND page = PalettePage(i);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), PaletteTabs());
    EXPECT_EQ(IsWindowVisible(page) != FALSE, i == 0);
    DocumentRecord* record = FindDocumentRecord(page);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->views[kUserInterfaceView], nullptr);
    EXPECT_EQ(RootNodeOf(record->instance)->descriptor->pinStyle, PINSTYLE_INVISIBLE);
  }
  EXPECT_EQ(DocumentCount(), 3);
  CloseDocument(first);

  ClosePalette();
  EXPECT_EQ(FirstDocumentRecord(), nullptr) << "the registers' documents close with the palette";
  EXPECT_EQ(StoredRegisters(), (std::vector<std::string>{files_[0], files_[1]}));

  NextStart();
  ASSERT_NE(OpenPalette(), nullptr);
  EXPECT_EQ(PaletteRegisterPaths(), (std::vector<std::string>{files_[0], files_[1]}));
  DeleteFileA(damaged.c_str());
}

TEST_F(PaletteTest, WithoutOwnSettingsTheSharedSectionIsRead) {
  StoreRegisters("Desktop", {files_[1]});
  ASSERT_NE(OpenPalette(), nullptr);
  EXPECT_EQ(PaletteRegisterPaths(), std::vector<std::string>{files_[1]});
  ClosePalette();
  // From now on this computer has its own list.
  StoreRegisters("Desktop", {files_[0], files_[2]});
  ASSERT_NE(OpenPalette(), nullptr);
  EXPECT_EQ(PaletteRegisterPaths(), std::vector<std::string>{files_[1]});
}

TEST_F(PaletteTest, ContextMenuCommandsChangeTheRegisters) {
  MessageBoxCapture boxes;
  StoreRegisters(ComputerSettingsSection().c_str(), {files_[0], files_[1], files_[2]});
  ASSERT_NE(OpenPalette(), nullptr);
  ASSERT_EQ(TabTexts(), (std::vector<std::string>{"Grundlagen", "Regelung", "Anzeige"}));

  // The menu leaves out the moves that would leave the row.
  struct MenuCase {
    int tab;
    std::vector<UINT> items;
  };
  const std::vector<UINT> all = {IDC_PALETTE_CHOOSE, IDC_PALETTE_RELOAD,  0, IDC_PALETTE_NEW, IDC_PALETTE_REMOVE,
                                 IDC_PALETTE_LEFT,   IDC_PALETTE_RIGHT,   0, IDC_PALETTE_STANDARD};
  auto without = [&](UINT command) {
    std::vector<UINT> items = all;
    items.erase(std::find(items.begin(), items.end(), command));
    return items;
  };
  for (const MenuCase& c : {MenuCase{0, without(IDC_PALETTE_LEFT)}, MenuCase{1, all},
                            MenuCase{2, without(IDC_PALETTE_RIGHT)}}) {
    SCOPED_TRACE(c.tab);
    RightClickTab(c.tab, 0);
    EXPECT_EQ(offered, c.items);
  }

  // Moving the first register right and the last one left.
  RightClickTab(0, IDC_PALETTE_RIGHT);
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Regelung", "Grundlagen", "Anzeige"}));
  RightClickTab(2, IDC_PALETTE_LEFT);
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Regelung", "Anzeige", "Grundlagen"}));
  EXPECT_EQ(PaletteRegisterPaths(), (std::vector<std::string>{files_[1], files_[2], files_[0]}));
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(FindDocumentRecord(PalettePage(i))->fileName, PaletteRegisterPaths()[i].c_str());

  // Reloading keeps the count; the page and its document are new.
  const int documents = DocumentCount();
  HWND before = PalettePage(1);
  RightClickTab(1, IDC_PALETTE_RELOAD);
  EXPECT_EQ(PaletteRegisterPaths().size(), 3u);
  EXPECT_NE(PalettePage(1), before);
  EXPECT_EQ(DocumentCount(), documents);
  EXPECT_EQ(SendMessageA(PaletteTabs(), TCM_GETCURSEL, 0, 0), 1);

  // A reload that fails shows its message and removes the register.
  DeleteFileA(files_[2].c_str());
  RightClickTab(1, IDC_PALETTE_RELOAD);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Regelung", "Grundlagen"}));

  // Removing every register leaves one empty tab and no register documents.
  RightClickTab(0, IDC_PALETTE_REMOVE);
  RightClickTab(0, IDC_PALETTE_REMOVE);
  EXPECT_EQ(TabTexts(), std::vector<std::string>{""});
  EXPECT_TRUE(PaletteRegisterPaths().empty());
  EXPECT_EQ(DocumentCount(), 0);
  ClosePalette();
  EXPECT_TRUE(StoredRegisters().empty());
}

// "Neues Register ..." with a diagram file chosen in the file box: the register gets a tab of
// its own after the others, named after the file, and its page shows the file's component;
// a file that is no diagram gives one German message and no tab.
TEST_F(PaletteTest, RegisterAddedFromADiagramFileShowsItsComponents) {
  constexpr POINT kPlaced{80, 100};
  ASSERT_TRUE(tolq::testing::PlaceComponentInFile(client_, files_[0], "CommandButton.gec", kPlaced));
  const std::string damaged = TempPath("tolq_palette_kein.wvr");
  {
    tolq::UniqueFile file(CreateFileA(damaged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), "kein Diagramm", 13, &written, nullptr);
  }
  StoreRegisters(ComputerSettingsSection().c_str(), {files_[1]});
  ASSERT_NE(OpenPalette(), nullptr);
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> tabs;
    size_t boxes;
  };
  const Case cases[] = {
      {"no diagram", damaged, {"Regelung"}, 1},
      {"a diagram with a component", files_[0], {"Regelung", "Grundlagen"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxCapture boxes;
    {
      tolq::testing::FileBoxDriver box(c.file.c_str());
      RightClickTab(0, IDC_PALETTE_NEW);
      EXPECT_TRUE(box.Answered());
    }
    EXPECT_EQ(TabTexts(), c.tabs);
    ASSERT_EQ(boxes.Boxes().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
    }
  }
  EXPECT_EQ(PaletteRegisterPaths(), (std::vector<std::string>{files_[1], files_[0]}));
  EXPECT_EQ(SendMessageA(PaletteTabs(), TCM_GETCURSEL, 0, 0), 1);
  HWND page = PalettePage(1);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(IsWindowVisible(page));
  const DocumentRecord* reg = FindDocumentRecord(page);
  ASSERT_NE(reg, nullptr);
  const ComponentNode* shown = nullptr;
  for (const ComponentNode* node = reg->instance->GetInfo()->firstNode; node; node = node->next)
    if (PtInRect(&node->rect, kPlaced))
      shown = node;
  ASSERT_NE(shown, nullptr) << "the file's component is in the register";
  // Within what the page shows (the page is as wide as the palette).
  RECT client{};
  GetClientRect(page, &client);
  RECT inside{};
  IntersectRect(&inside, &client, &shown->rect);
  EXPECT_TRUE(EqualRect(&inside, &shown->rect) != FALSE);
  // Drawn there: its place in the page is not all background.
  UpdateWindow(page);
  const tolq::testing::WindowPicture picture(page);
  const uint32_t background = picture.At(client.right - 2, client.bottom - 2);
  const RECT& face = shown->rect;
  EXPECT_LT(picture.Count(background, face), (face.right - face.left) * (face.bottom - face.top));
  ClosePalette();
  EXPECT_EQ(StoredRegisters(), (std::vector<std::string>{files_[1], files_[0]}));
  DeleteFileA(damaged.c_str());
}

TEST_F(PaletteTest, StandardRegistersAreLoadedOnce) {
  MessageBoxCapture boxes;
  tolq::UniqueRegKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (SettingsRoot() + "\\Desktop").c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, key.put(), nullptr),
            ERROR_SUCCESS);
  const DWORD count = 3;
  RegSetValueExA(key.get(), "Register", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
  // The shared list names the same file twice (loaded once) and one that is missing.
  StoreRegisters("Desktop", {files_[0], TempPath("tolq_palette_missing.wvr"), files_[0]});
  StoreRegisters(ComputerSettingsSection().c_str(), {});
  ASSERT_NE(OpenPalette(), nullptr);
  ASSERT_TRUE(PaletteRegisterPaths().empty());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    RightClickTab(0, IDC_PALETTE_STANDARD);
    EXPECT_EQ(PaletteRegisterPaths(), std::vector<std::string>{files_[0]});
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"Grundlagen"});
    EXPECT_EQ(boxes.Boxes().size(), round + 1u) << "the missing one is reported each time it is tried";
  }
}

// A register's diagram chosen in "Datei" > "Öffnen" opens in document windows of its own,
// as any diagram does, while the palette keeps showing the page of its chosen tab.
TEST_F(PaletteTest, RegisterDiagramOpenedFromTheFileMenuGetsWindowsOfItsOwn) {
  MessageBoxCapture boxes;
  StoreRegisters(ComputerSettingsSection().c_str(), {files_[0], files_[1]});
  ASSERT_NE(OpenPalette(), nullptr);
  SendMessageA(PaletteTabs(), TCM_SETCURSEL, 0, 0);
  NMHDR change{PaletteTabs(), 1, static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageA(palette_, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&change));
  ASSERT_TRUE(IsWindowVisible(PalettePage(0)));
  ASSERT_FALSE(IsWindowVisible(PalettePage(1)));

  {
    tolq::testing::FileBoxDriver box(files_[1].c_str());
    GetDispatcher().OnCommand(0, IDC_FILE_OPEN, nullptr, 0, nullptr, kSourceFrame);
    ASSERT_TRUE(box.Answered());
  }
  HostWindow::PumpPending();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  HWND opened = FindDocumentWindowByFileName(files_[1].c_str());
  ASSERT_NE(opened, nullptr) << "the register's diagram has a document window";
  EXPECT_EQ(GetParent(opened), client_);
  EXPECT_TRUE(IsWindowVisible(opened));
  const DocumentRecord* document = FindDocumentRecord(opened);
  ASSERT_NE(document, nullptr);
  EXPECT_NE(document, FindDocumentRecord(PalettePage(1))) << "the palette keeps its own";

  EXPECT_EQ(SendMessageA(PaletteTabs(), TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowVisible(PalettePage(0))) << "the chosen tab's page";
  EXPECT_FALSE(IsWindowVisible(PalettePage(1))) << "another register's page under the chosen tab";
  SendMessageA(opened, WM_CLOSE, 0, 0);
  HostWindow::PumpPending();
  EXPECT_EQ(PaletteRegisterPaths(), (std::vector<std::string>{files_[0], files_[1]}));
}

// Over a placed push button the diagram's tooltip names the component as a user knows it, and
// over one of its pins the pin.
TEST_F(PaletteTest, TooltipOfAPlacedPushButtonNamesItAndItsPins) {
  MessageBoxCapture boxes;
  ASSERT_TRUE(tolq::testing::PlaceComponentInFile(client_, files_[2], "CommandButton.gec", POINT{160, 120}));
  const tolq::testing::PlacedDiagram placed = tolq::testing::ReadPlacedDiagram(files_[2]);
  const tolq::testing::PlacedComponent* button = tolq::testing::FindComponent(placed.components, "Schaltfl\xE4" "che");
  ASSERT_NE(button, nullptr) << "the button under its German name";

  DocumentRecord* record = OpenMaximized(files_[2]);
  ASSERT_NE(record, nullptr);
  HWND view = record->views[kDiagramView];
  App().toolTipsOn = true;
  tolq::UniqueWindow tooltip(CreateTooltipWindow(frame_.get(), true));
  App().tooltip = tooltip.get();
  AddTooltipTool(view);
  // As the mouse moving there: the cursor asked for, then the move.
  POINT screen = button->centre;
  ClientToScreen(view, &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageA(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(button->centre.x, button->centre.y));
  EXPECT_EQ(ShownTooltipText(), "Schaltfl\xE4" "che");
  // Over each of its pins the pin's name, then its format's names.
  for (const tolq::testing::PlacedPin& pin : button->pins) {
    SCOPED_TRACE(pin.name);
    POINT at = pin.at;
    ClientToScreen(view, &at);
    SetCursorPos(at.x, at.y);
    SendMessageA(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(pin.at.x, pin.at.y));
    EXPECT_THAT(ShownTooltipText(), ::testing::StartsWith(pin.name));
    if (pin.name == "Geklickt") {
      EXPECT_EQ(ShownTooltipText(), "Geklickt (Impuls)");
    }
  }
  SetTooltipText(nullptr);
  App().tooltip = nullptr;
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// The components a user placed in a diagram (not its editor): their names and rectangles.
struct PlacedComponents {
  std::vector<std::string> names;
  std::vector<RECT> rects;
};

PlacedComponents PlacedIn(const DocumentRecord* record) {
  constexpr int kFirstPlacedId = 2;  // 0 is the boundary, 1 the editor
  PlacedComponents placed;
  const InfoRecord* info = record && record->instance ? record->instance->GetInfo() : nullptr;
  for (const ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next) {
    if (node->elementId < kFirstPlacedId)
      continue;
    const NameRecord* names = node->descriptor ? node->descriptor->names : nullptr;
    placed.names.push_back(names && names->name ? names->name : "?");
    placed.rects.push_back(node->rect);
  }
  return placed;
}

// The registers the program directory ships, as the registration step lists them: "load
// standard registers" shows each as a tab named after its file, holding one component of
// every placeable type of its library, each where a press takes only it.
TEST_F(PaletteTest, ShippedStandardRegistersHoldEveryPlaceableComponentOfTheirLibrary) {
  struct Case {
    const char* title;
    std::vector<std::string> components;
  };
  const Case cases[] = {
      {"Textfunktionen", {"Funktionen zum Verarbeiten von Text"}},
      {"Bedienelemente",
       {"Schaltfl\xE4" "che", "Schaltfl\xE4" "che 2", "Ja/Nein-Schalter", "Ja/Nein-Schalter 2", "Auswahlschalter",
        "Gruppierungsrahmen", "Statischer Text", "Rahmen", "Textanzeige", "Textanzeige 2", "Eingabefeld",
        "Eingabefeld 2", "Kombinationsfeld", "Kombinationsfeld 2", "Listenfeld", "Listenfeld 2",
        "Fortschrittsanzeige", "Bildlaufleiste", "Schieberegler", "Stufenschalter", "Men\xFC", "Meldung", "Meldung 2",
        "Meldungsauswertung", "Dateiauswahl", "Farbauswahl", "Statuszeile", "Abbildungsliste", "Symbolleiste",
        "Mauszeiger", "Eingaben verwerfen", "Hotkey", "Hotkey 2", "Kalender", "Startbildschirm", "Bild", "Bild 2",
        "Bild 3", "Bild 4", "Bildreihe", "Listenanzeige", "Listenanzeige 2", "Baumansicht"}},
      {"Fenster", {"Fenster", "Fenster 2", "Fenster 3", "Fenster 4"}},
      {"Datum",
       {"Schaltjahr", "Tagesnummer", "Monat", "Monatsname zu Zahl", "Zahl zu Monatsname", "Wochentag zu Zahl",
        "Zahl zu Wochentag", "Wochentag", "Datum", "Tag im Monat", "Ostersonntag", "Datum splitten", "Heute", "Jetzt",
        "Jetzt mit Millisekunden", "Millisekunden seit Windows-Start"}},
      {"Arrays",
       {"Integer aus Array", "Float aus Array", "String aus Array", "Integer aus Array 2D", "Float aus Array 2D",
        "String aus Array 2D", "Integer aus Array 3D", "Float aus Array 3D", "String aus Array 3D"}},
      {"Dateizugriff",
       {"Dateizugriff", "Integer zu Bytestrom", "Float zu Bytestrom", "Bytestrom zu Integer", "Bytestrom zu Float",
        "Gr\xF6\xDF" "e einer Zahl"}},
      {"Formeln", {"Formelgenerator"}},
      {"Betriebssystem",
       {"Datei Operationen", "Verzeichnis Operationen", "Verzeichnis ermitteln", "Zugriff auf Registrierdatenbank",
        "Datei suchen", "Umgebungsvariable", "Datei-Eigenschaften", "Laufwerk-Eigenschaften",
        "Dateiattribute umwandeln", "Anwendung starten", "Dateiattribute zusammenstellen", "Logische Laufwerke",
        "Umgebung auflisten", "Hilfe aufrufen", "Kommandozeile"}},
      {"Datenbank",
       {"Navigationsbuttons", "Fehlerinformationen", "Tabelle anzeigen", "Datens\xE4" "tze anzeigen",
        "Datens\xE4" "tze anzeigen und pflegen"}},
      {"Multimedia", {"Sound", "Sound2", "Soundmischer", "Soundliste", "Movie"}},
      {"Rohrleitung", {"R\xF6hre"}},
      {"Bericht", {"Druckseite", "Bezeichnungsfeld", "Textfeld", "Berichtsrahmen", "Listenfeld", "Listenfeld 2"}},
      {"Prozessvisualisierung", {"F\xFCllstandsanzeiger", "Zeigerinstrument", "Torte", "LED - Anzeige"}},
      {"ActiveX", {"ActiveX-Container"}},
      {"Ablaufsteuerung",
       {"Verzweigung", "Fallverzweigung", "Fallsteuerung", "Format-Sammler", "Konvertierer", "Konvertierer nach Impuls",
        "Speicher", "Ermittelt Speicherbedarf", "Verteiler", "geordneter Verteiler", "Zustandspeicher",
        "Format-Splitter", "Enqueuer", "Sequencer", "Kreuzverteiler"}},
  };
  MessageBoxCapture boxes;
  const tolq::testing::StandardRegisterList list = tolq::testing::ReadStandardRegisterList();
  EXPECT_EQ(list.root, SettingsRoot()) << "listed under the program's own settings";
  ASSERT_TRUE(tolq::testing::InstallStandardRegisters(list));
  ASSERT_NE(OpenPalette(), nullptr);
  RightClickTab(0, IDC_PALETTE_STANDARD);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;

  // One tab per register, in the order the build made them; each is found by its caption.
  std::vector<std::string> titles;
  for (const Case& c : cases)
    titles.push_back(c.title);
  const std::vector<std::string> tabs = TabTexts();
  ASSERT_EQ(tabs, titles);
  EXPECT_EQ(PaletteRegisterPaths(), list.files);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].title);
    const auto tab = std::find(tabs.begin(), tabs.end(), cases[i].title);
    const PlacedComponents placed = PlacedIn(FindDocumentRecord(PalettePage(static_cast<int>(tab - tabs.begin()))));
    EXPECT_EQ(placed.names, cases[i].components);
    for (size_t a = 0; a < placed.rects.size(); ++a)
      for (size_t b = a + 1; b < placed.rects.size(); ++b) {
        RECT overlap{};
        EXPECT_FALSE(IntersectRect(&overlap, &placed.rects[a], &placed.rects[b]))
            << placed.names[a] << " lies on " << placed.names[b];
      }
  }
}

// The ids of the diagram's components.
std::vector<int> ComponentIds(const DocumentRecord* record) {
  std::vector<int> ids;
  const InfoRecord* info = record->instance ? record->instance->GetInfo() : nullptr;
  for (const ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next)
    ids.push_back(node->elementId);
  return ids;
}

// A press on a component of a register and a drag onto a diagram's window: the diagram
// gets a copy of the component where it was dropped and counts as changed, the register
// stays as it was.
TEST_F(PaletteTest, ComponentIsDraggedFromARegisterIntoADiagram) {
  MessageBoxCapture boxes;
  // The register: a diagram into which the user placed a component from its file.
  HWND page = nullptr;
  const ComponentNode* component = RegisterWithComponent("EditorTestAdder.gec", POINT{80, 260}, &page);
  ASSERT_NE(component, nullptr) << "the placed component is in the register";
  ASSERT_TRUE(component->descriptor && component->descriptor->names && component->descriptor->names->name);
  const std::string componentName = component->descriptor->names->name;
  DocumentRecord* reg = FindDocumentRecord(page);
  const std::vector<int> registerBefore = ComponentIds(reg);

  DocumentRecord* target = OpenMaximized(files_[2]);
  ASSERT_NE(target, nullptr);
  HWND view = target->views[kDiagramView];
  const std::vector<int> targetBefore = ComponentIds(target);
  ASSERT_EQ(target->instance->IsModified(), 0);

  POINT dropped{};
  SetFocus(palette_);  // where the user was last
  ASSERT_NO_FATAL_FAILURE(DragIntoView(page, component, view, &dropped));

  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), view) << "the keys go on in the view the component went into";
  const std::vector<int> targetAfter = ComponentIds(target);
  ASSERT_EQ(targetAfter.size(), targetBefore.size() + 1) << "dropped into the diagram";
  const ComponentNode* inserted = nullptr;
  for (const ComponentNode* node = target->instance->GetInfo()->firstNode; node; node = node->next)
    if (std::find(targetBefore.begin(), targetBefore.end(), node->elementId) == targetBefore.end())
      inserted = node;
  ASSERT_NE(inserted, nullptr);
  ASSERT_TRUE(inserted->descriptor && inserted->descriptor->names && inserted->descriptor->names->name);
  EXPECT_EQ(std::string(inserted->descriptor->names->name), componentName) << "a copy of the dragged component";
  EXPECT_TRUE(PtInRect(&inserted->rect, dropped))
      << "placed at " << inserted->rect.left << "," << inserted->rect.top << "-" << inserted->rect.right << ","
      << inserted->rect.bottom << ", dropped at " << dropped.x << "," << dropped.y;
  EXPECT_EQ(target->instance->IsModified(), 1);
  EXPECT_EQ(ComponentIds(reg), registerBefore) << "the register keeps its component";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  if (tolq::GetSystemService())
    reg->instance->SetCopyComponents(nullptr, 0);  // the copy buffer lets go before the engine
}

// A component file chosen as a register holds no component of its own at its top level
// (only the element, with the editor that placed it): its register shows the one component
// the file makes, within the page, and a drag takes a copy of it into a diagram. A file
// of a diagram without components stays an empty register.
TEST_F(PaletteTest, AComponentFileChosenAsARegisterShowsItsOneComponent) {
  constexpr int kEditorId = 1;
  MessageBoxCapture boxes;
  constexpr const char* kComponentFile = "gen/EditorTestAdder.gec";
  const std::string componentFile = tolq::testing::StagedPath(kComponentFile);
  StoreRegisters(ComputerSettingsSection().c_str(), {files_[1]});
  ASSERT_NE(OpenPalette(), nullptr);
  {
    tolq::testing::FileBoxDriver box(componentFile.c_str());
    RightClickTab(0, IDC_PALETTE_NEW);
    ASSERT_TRUE(box.Answered());
  }
  ASSERT_EQ(TabTexts(), (std::vector<std::string>{"Regelung", "EditorTestAdder"}));
  HWND page = PalettePage(1);
  ASSERT_NE(page, nullptr);
  DocumentRecord* reg = FindDocumentRecord(page);
  ASSERT_NE(reg, nullptr);
  std::vector<const ComponentNode*> components;
  for (const ComponentNode* node = reg->instance->GetInfo()->firstNode; node; node = node->next)
    if (node->kind == KIND_DIAGRAM)
      components.push_back(node);
  ASSERT_EQ(components.size(), 1u) << "one component, made from the file";
  const ComponentNode* component = components.front();
  ASSERT_TRUE(component->descriptor && component->descriptor->names && component->descriptor->names->name);
  RECT client{};
  GetClientRect(page, &client);
  RECT inside{};
  IntersectRect(&inside, &client, &component->rect);
  EXPECT_TRUE(EqualRect(&inside, &component->rect) != FALSE) << "within what the page shows";
  UpdateWindow(page);
  const tolq::testing::WindowPicture picture(page);
  const uint32_t background = picture.At(client.right - 2, client.bottom - 2);
  const RECT& face = component->rect;
  EXPECT_LT(picture.Count(background, face), (face.right - face.left) * (face.bottom - face.top)) << "drawn";

  const std::string componentName = component->descriptor->names->name;
  DocumentRecord* target = OpenMaximized(files_[2]);
  ASSERT_NE(target, nullptr);
  const std::vector<int> targetBefore = ComponentIds(target);
  ASSERT_NO_FATAL_FAILURE(DragIntoView(page, component, target->views[kDiagramView]));
  const std::vector<int> targetAfter = ComponentIds(target);
  ASSERT_EQ(targetAfter.size(), targetBefore.size() + 1) << "dropped into the diagram";
  for (const ComponentNode* node = target->instance->GetInfo()->firstNode; node; node = node->next)
    if (std::find(targetBefore.begin(), targetBefore.end(), node->elementId) == targetBefore.end()) {
      ASSERT_TRUE(node->descriptor && node->descriptor->names && node->descriptor->names->name);
      EXPECT_EQ(std::string(node->descriptor->names->name), componentName);
      EXPECT_EQ(node->kind, KIND_DIAGRAM) << "a component, not the bare element";
    }
  reg->instance->SetCopyComponents(nullptr, 0);  // the copy buffer lets go before the engine

  // A diagram without components is not taken for a component file.
  const std::string empty = tolq::testing::StagedPath("Tolqide/noname.wvr");
  {
    tolq::testing::FileBoxDriver box(empty.c_str());
    RightClickTab(1, IDC_PALETTE_NEW);
    ASSERT_TRUE(box.Answered());
  }
  ASSERT_EQ(TabTexts().size(), 3u);
  const DocumentRecord* emptyRegister = FindDocumentRecord(PalettePage(2));
  ASSERT_NE(emptyRegister, nullptr);
  const std::vector<int> emptyIds = ComponentIds(emptyRegister);
  EXPECT_EQ(std::count_if(emptyIds.begin(), emptyIds.end(), [](int id) { return id > kEditorId; }), 0)
      << "nothing but the editor";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

BOOL CALLBACK CollectButton(HWND child, LPARAM found) {
  char name[32] = {};
  GetClassNameA(child, name, sizeof name);
  if (std::string(name) == "SORVAButton")
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
  return TRUE;
}

// A push button dragged from a register into a diagram shows its control in the diagram's
// user-interface view, and in the run view a click on it leaves on its output 3 once.
TEST_F(PaletteTest, PushButtonFromARegisterClicksInTheRunView) {
  MessageBoxCapture boxes;
  HWND page = nullptr;
  const ComponentNode* component = RegisterWithComponent("CommandButton.gec", POINT{80, 260}, &page);
  ASSERT_NE(component, nullptr) << "the placed button is in the register";
  DocumentRecord* reg = FindDocumentRecord(page);
  DocumentRecord* target = OpenMaximized(files_[2]);
  ASSERT_NE(target, nullptr);
  HWND view = target->views[kDiagramView];
  ASSERT_NO_FATAL_FAILURE(DragIntoView(page, component, view));

  std::vector<HWND> buttons;
  EnumChildWindows(target->views[kUserInterfaceView], CollectButton, reinterpret_cast<LPARAM>(&buttons));
  ASSERT_EQ(buttons.size(), 1u) << "the dropped button's control";

  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view), 0);
  auto command = [](int id) { GetDispatcher().OnCommand(0, id, nullptr, 0, nullptr, kSourceFrame); };
  command(IDC_VIEW_RUN);
  HostWindow::PumpPending();
  ASSERT_EQ(target->running, 1);
  target->instance->SetLogOptions(LOGOPT_OUTPUTS);
  target->instance->ClearLog();
  SendMessageA(buttons[0], BM_CLICK, 0, 0);
  HostWindow::PumpPending();
  std::vector<int> outputs;  // the components' own outputs (0 and 1 carry messages)
  const LogRecord* log = target->instance->GetLog();
  for (int i = 0; log && i < log->count; ++i)
    if (log->entries[i].kind == LOGKIND_OUTPUT && log->entries[i].b >= 2)
      outputs.push_back(log->entries[i].b);
  EXPECT_EQ(outputs, std::vector<int>{3});
  command(IDC_TEST_STOP);
  command(IDC_VIEW_DIAGRAM);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  if (tolq::GetSystemService())
    reg->instance->SetCopyComponents(nullptr, 0);  // the copy buffer lets go before the engine
}

}  // namespace
