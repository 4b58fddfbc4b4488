// Context menus on the right button and their watch-point and breakpoint commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "DiagramPins.h"
#include "DiagramRenderer.h"
#include "EditingViewFixture.h"
#include "framework/ViewTransform.h"
#include "EditorRes.h"
#include "EditorTestSupport.h"
#include "ElemObjectUIEdit.h"
#include "framework/Module.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/SheetDriver.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

// ---------------------------------------------------------------------------------------
// Context menus and their watch-point commands
// ---------------------------------------------------------------------------------------
namespace {

// The items of the last menu handed to the tracker: id -> state flags (MF_CHECKED, MF_GRAYED).
std::map<UINT, UINT> g_shownItems;
int g_shownMenus = 0;

void CollectItems(HMENU menu) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectItems(sub);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id != 0 && id != UINT(-1))
      g_shownItems[id] = GetMenuState(menu, i, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED);
  }
}

BOOL RecordMenu(HMENU menu, UINT flags, int, int, HWND window) {
  ++g_shownMenus;
  g_shownItems.clear();
  EXPECT_EQ(flags & TPM_RIGHTBUTTON, UINT(TPM_RIGHTBUTTON));
  EXPECT_NE(window, nullptr);
  CollectItems(menu);
  return TRUE;
}

constexpr int kWatchId = 9;

class ContextMenus : public SelectingView {
 protected:
  void SetUp() override {
    SelectingView::SetUp();
    previousTracker_ = SetContextMenuTracker(&RecordMenu);
    g_shownItems.clear();
    g_shownMenus = 0;
    pins_ = {{1, 2048, RECT{0, 140, 6, 160}},
             {12, 3072, RECT{230, 60, 236, 66}},
             {14, 2049, RECT{230, 200, 236, 206}}};   // no component answers for segment 14
    ServeWatchComponent(&watchNode_, &watchRecord_);
    instance_.SetHandler(FakeEngineInstance::kLoadElementFile, [](const FakeCall& call) {
      *call.Arg<int*>(1) = kWatchId;
      return 0;
    });
    instance_.SetHandler(FakeEngineInstance::kSendToNode, [this](const FakeCall& call) {
      if (const auto* msg = call.Arg<const BSTMESSAGE*>(1)) {
        lastToNode_ = *msg;
        const int value = msg->Message == STDMSG_INSTANCEID && msg->vpParam ? *static_cast<const int*>(msg->vpParam)
                                                                            : msg->intParam;
        standardToNode_.push_back({call.Arg<int>(0), msg->Message, value});
      }
      return 0;
    });
    // The watch component answers the breakpoint query with its flag on input 3.
    instance_.SetHandler(FakeEngineInstance::kSendGuiToNode, [this](const FakeCall& call) {
      const auto* msg = call.Arg<const GUIMESSAGE*>(1);
      if (msg)
        guiToNode_.push_back({call.Arg<int>(0), msg->Message, msg->intParam});
      if (call.Arg<int>(0) == kWatchId && msg && msg->Message == GUIMSG_BREAKFLAG) {
        GUIMESSAGE answer{GUIMSG_BREAKFLAG, nullptr, breakpointSet_ ? 1 : 0, nullptr};
        element_.MessageToElObj(context_, 6, 3, &answer);
      }
      return 0;
    });
  }
  void TearDown() override {
    SetContextMenuTracker(previousTracker_);
    SelectingView::TearDown();
  }
  void Command(int id) {
    CommandRecord record{0, nullptr, 0, id};
    GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, 0, &record};
    element_.MessageToElObj(context_, 6, 2, &gui);
  }
  // The standard message of the last SendToNode call (kept: the caller's record is gone).
  BSTMESSAGE LastStandardToNode() const { return lastToNode_; }

  ContextMenuTracker previousTracker_ = nullptr;
  BSTMESSAGE lastToNode_{};
  std::vector<std::vector<int>> standardToNode_;   // {element id, message, id told or intParam}
  std::vector<std::vector<int>> guiToNode_;   // {element id, message, intParam} of SendGuiToNode
  ComponentNode watchNode_{}, watchRecord_{};
  bool breakpointSet_ = false;
  NameRecord names_{};
};

TEST(ContextMenuTexts, DiagramCommandsCarryTheirHelpLines) {
  const std::pair<UINT, const char*> lines[] = {
      {IDC_ED_PREVENT_OPENING, "Verhindert das Öffnen des eingesetzten Bausteins"},
      {IDC_ED_EDIT_INFO, "Startet ein Textverarbeitungsprogramm zur Dokumentation des Bausteins"},
      {IDC_ED_EDIT_SYMBOL, "Startet ein Malprogramm zum Symboldesign"},
      {IDC_ED_IMPORT_SYMBOL, "Ermöglicht das Importieren einer Symbolgrafik"},
      {IDC_ED_DIAGRAM_DATA, "Zeigt die Bausteindaten an"},
      {IDC_ED_SYMBOL_TOOLTIP, "Eingabe einer Bausteininformation"},
      {IDC_ED_NEW_COMMENT, "Erzeugt einen neuen Kommentartext"},
      {IDC_ED_DEBUG_INFO, "Zeigt Debug-Informationen an"},
      {IDC_ED_RASTER, "Rastereinstellungen bearbeiten"},
  };
  for (const auto& [command, line] : lines)
    EXPECT_EQ(tolq::LoadText(command), line) << command;
}

TEST_F(ContextMenus, TheRightButtonChoosesAndFitsTheMenu) {
  constexpr UINT on = MF_CHECKED, fixed = MF_CHECKED | MF_GRAYED;
  struct Case {
    const char* what;
    POINT at;
    bool watched;        // a watch point at the pin under the point, its breakpoint set
    int componentFlags;  // type flags of the second component
    int diagramFlags;
    std::map<UINT, UINT> items;
    std::optional<std::pair<int, int>> pin;   // {owner element id, code} remembered
  };
  const Case cases[] = {
      {"a pin of the diagram", {3, 150}, false, 0, 0,
       {{IDC_ED_PIN_TOOLTIP, 0}, {IDC_ED_WATCH, 0}, {IDC_ED_BREAKPOINT, 0}}, std::pair{0, 2048}},
      {"a watched pin of the diagram with its breakpoint", {3, 150}, true, 0, 0,
       {{IDC_ED_PIN_TOOLTIP, 0}, {IDC_ED_WATCH, on}, {IDC_ED_BREAKPOINT, on}}, std::pair{0, 2048}},
      {"a pin of a component", {233, 63}, false, 0, 0,
       {{IDC_ED_PANEL, 0}, {IDC_ED_ARROW, 0}, {IDC_ED_LINE, fixed}, {IDC_ED_INVISIBLE, 0},
        {IDC_ED_RASTER, 0}, {IDC_ED_PREVENT_OPENING, 0}, {IDC_ED_NEW_COMMENT, 0}, {IDC_ED_EDIT_SYMBOL, 0},
        {IDC_ED_IMPORT_SYMBOL, 0}, {IDC_ED_EDIT_INFO, 0}, {IDC_ED_SYMBOL_TOOLTIP, 0},
        {IDC_ED_DIAGRAM_DATA, 0}, {IDC_ED_WATCH, 0}, {IDC_ED_BREAKPOINT, 0}},
       std::pair{3, 3072}},
      {"a pin whose owner does not answer", {233, 203}, false, 0, 0,
       {{IDC_ED_PANEL, 0}, {IDC_ED_ARROW, 0}, {IDC_ED_LINE, fixed}, {IDC_ED_INVISIBLE, 0},
        {IDC_ED_RASTER, 0}, {IDC_ED_PREVENT_OPENING, 0}, {IDC_ED_NEW_COMMENT, 0}, {IDC_ED_EDIT_SYMBOL, 0},
        {IDC_ED_IMPORT_SYMBOL, 0}, {IDC_ED_EDIT_INFO, 0}, {IDC_ED_SYMBOL_TOOLTIP, 0},
        {IDC_ED_DIAGRAM_DATA, 0}, {IDC_ED_WATCH, 0}, {IDC_ED_BREAKPOINT, 0}},
       std::nullopt},
      {"the background of a diagram that may not be opened", {300, 250}, false, 0, 1,
       {{IDC_ED_PANEL, 0}, {IDC_ED_ARROW, 0}, {IDC_ED_LINE, fixed}, {IDC_ED_INVISIBLE, 0},
        {IDC_ED_RASTER, 0}, {IDC_ED_PREVENT_OPENING, on}, {IDC_ED_NEW_COMMENT, 0}, {IDC_ED_EDIT_SYMBOL, 0},
        {IDC_ED_IMPORT_SYMBOL, 0}, {IDC_ED_EDIT_INFO, 0}, {IDC_ED_SYMBOL_TOOLTIP, 0},
        {IDC_ED_DIAGRAM_DATA, 0}, {IDC_ED_REMOVE_WATCHES, 0}},
       std::nullopt},
      {"a component", {160, 60}, false, 0, 0,
       {{IDC_ED_OPEN, 0}, {IDC_ED_OPEN_COPY, 0}, {IDC_ED_REPLACE, 0}, {IDC_ED_REPLACE_SUB, 0},
        {IDC_ED_REPLACE_MAIN, 0}, {IDC_ED_SAVE_AS, 0}, {IDC_ED_ROTATE_NORMAL, fixed}, {IDC_ED_ROTATE_RIGHT, 0},
        {IDC_ED_ROTATE_LEFT, 0}, {IDC_ED_ROTATE_UPSIDE_DOWN, 0}, {IDC_ED_SHOW_INFO, 0},
        {IDC_ED_COMPONENT_DATA, 0}, {IDC_ED_REMOVE_COMPONENT_WATCHES, 0}, {IDC_ED_WATCH_ALL_PINS, 0}},
       std::nullopt},
      {"a component that may not be opened", {160, 60}, false, 1, 0,
       {{IDC_ED_REPLACE, 0}, {IDC_ED_REPLACE_SUB, 0}, {IDC_ED_REPLACE_MAIN, 0}, {IDC_ED_SAVE_AS, 0},
        {IDC_ED_ROTATE_NORMAL, fixed}, {IDC_ED_ROTATE_RIGHT, 0}, {IDC_ED_ROTATE_LEFT, 0},
        {IDC_ED_ROTATE_UPSIDE_DOWN, 0}, {IDC_ED_SHOW_INFO, 0}, {IDC_ED_COMPONENT_DATA, 0},
        {IDC_ED_REMOVE_COMPONENT_WATCHES, 0}, {IDC_ED_WATCH_ALL_PINS, 0}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Click(POINT{300, 250});   // nothing selected
    element_.Watches().Clear();
    if (c.watched)
      element_.Watches().Set(WatchMap::Key(c.pin->first, c.pin->second), kWatchId);
    breakpointSet_ = c.watched;
    diagram_.components[1].type.flags = c.componentFlags;
    diagram_.boundaryType.flags = c.diagramFlags;
    const int shown = g_shownMenus;
    Mouse(GUIMOUSE_RIGHTDOWN, c.at);
    ASSERT_EQ(g_shownMenus, shown + 1);
    EXPECT_EQ(g_shownItems, c.items);
    const auto& pin = element_.LastContextPin();
    ASSERT_EQ(pin.has_value(), c.pin.has_value());
    if (pin) {
      EXPECT_EQ(std::pair(pin->elementId, pin->code), *c.pin);
    }
  }
  // A component chosen with the right button is the only one selected.
  EXPECT_EQ(SelectedIds(), std::vector<int>{3});

  // While a tracking operation runs, the right button only ends it.
  Mouse(GUIMOUSE_LEFTDOWN, POINT{20, 20});
  Mouse(GUIMOUSE_MOVE, POINT{30, 30});
  const int shown = g_shownMenus;
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{30, 30});
  EXPECT_EQ(g_shownMenus, shown);
  EXPECT_EQ(element_.Tracker().State(), TrackState::Idle);
}

TEST_F(ContextMenus, WatchAndBreakpointCommandsActOnThePinOfTheMenu) {
  const int64_t key = WatchMap::Key(3, 3072);
  // Without a menu on a pin the commands have nothing to act on.
  Command(IDC_ED_WATCH);
  Command(IDC_ED_BREAKPOINT);
  EXPECT_TRUE(element_.Watches().Entries().empty());

  Mouse(GUIMOUSE_RIGHTDOWN, POINT{233, 63});
  standardToNode_.clear();
  Command(IDC_ED_WATCH);
  ASSERT_EQ(element_.Watches().Entries().count(key), 1u);
  // The new watch component learns its level below this editor (its own editor passes the
  // watch point's answers up) and the diagram's instance id before it is configured: it
  // reports to the debug window under that id.
  ASSERT_GE(standardToNode_.size(), 3u);
  EXPECT_EQ(standardToNode_[0], (std::vector<int>{kWatchId, STDMSG_LEVELUP, 0}));
  EXPECT_EQ(standardToNode_[1], (std::vector<int>{kWatchId, STDMSG_INSTANCEID, instance_.GetId()}));
  EXPECT_EQ(standardToNode_[2][1], kStandardWatchConfig);
  EXPECT_EQ(element_.Watches().Entries().at(key), kWatchId);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kConnectWithInfo)->args,
            (std::vector<int32_t>{3, 0, kWatchId, 4, 0}));
  EXPECT_EQ(host_.Received().back().message, HM_CHANGED);

  // The breakpoint follows the flag the watch component reported when the menu opened.
  struct Switch {
    bool set;
    int active;
  };
  for (const Switch& s : {Switch{false, 1}, Switch{true, 0}}) {
    SCOPED_TRACE(s.set);
    breakpointSet_ = s.set;
    Mouse(GUIMOUSE_RIGHTDOWN, POINT{233, 63});
    Command(IDC_ED_BREAKPOINT);
    EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kSendToNode)->Arg<int>(0), kWatchId);
    const BSTMESSAGE sent = LastStandardToNode();
    EXPECT_EQ(sent.Message, kStandardWatchActive);
    EXPECT_EQ(sent.intParam, s.active);
  }
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kLoadElementFile), 1)
      << "the breakpoint uses the existing watch point";

  // Chosen again, the checked item takes the watch point away.
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{233, 63});
  Command(IDC_ED_WATCH);
  EXPECT_TRUE(element_.Watches().Entries().empty());
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kRemoveElement)->Arg<int>(0), kWatchId);

  // A pin without a watch point, its menu opened right after one that showed a set
  // breakpoint: the breakpoint is set there, not taken away.
  element_.Watches().Set(key, kWatchId);
  breakpointSet_ = true;
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{233, 63});
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{3, 150});
  Command(IDC_ED_BREAKPOINT);
  const BSTMESSAGE sent = LastStandardToNode();
  EXPECT_EQ(sent.Message, kStandardWatchActive);
  EXPECT_EQ(sent.intParam, 1);
}

TEST_F(ContextMenus, WatchingAllPinsOfAComponentWatchesThePresentOnesWithProgress) {
  Diagram::Component& c = diagram_.components[1];
  c.inputs[0].present = 1;
  c.outputs[1].present = 1;
  Click(POINT{160, 60});
  ASSERT_EQ(SelectedIds(), std::vector<int>{3});
  host_.ClearReceived();
  Command(IDC_ED_WATCH_ALL_PINS);
  std::vector<int64_t> keys;
  for (const auto& [key, watchId] : element_.Watches().Entries())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int64_t>{WatchMap::Key(3, 2048), WatchMap::Key(3, 3073)}));
  std::vector<std::pair<UINT, WPARAM>> progress;
  for (const auto& m : host_.Received())
    if (m.message == HM_PROGRESSBEGIN || m.message == HM_PROGRESS || m.message == HM_PROGRESSEND)
      progress.push_back({m.message, m.wParam});
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {HM_PROGRESSBEGIN, 12}, {HM_PROGRESS, 0},  {HM_PROGRESS, 0},   {HM_PROGRESS, 25},
      {HM_PROGRESS, 50},      {HM_PROGRESS, 75}, {HM_PROGRESS, 100}, {HM_PROGRESSEND, 12}};
  EXPECT_EQ(progress, expected);
}

TEST_F(ContextMenus, RemovingTheWatchPointsOfAComponentLeavesTheOthers) {
  element_.Watches().Set(WatchMap::Key(3, 2048), 21);
  element_.Watches().Set(WatchMap::Key(3, 3073), 22);
  element_.Watches().Set(WatchMap::Key(4, 2048), 23);
  GUIMESSAGE hovered{GUIMSG_MARKED, nullptr, 0, &diagram_.Node(1)};
  element_.MessageToElObj(context_, 6, 3, &hovered);
  Command(IDC_ED_REMOVE_COMPONENT_WATCHES);
  EXPECT_EQ(element_.Watches().Entries().size(), 1u);
  EXPECT_EQ(element_.Watches().Entries().count(WatchMap::Key(4, 2048)), 1u);
  std::vector<int> removed;
  for (const auto& call : instance_.Calls())
    if (call.slot == FakeEngineInstance::kRemoveElement)
      removed.push_back(call.Arg<int>(0));
  EXPECT_EQ(removed, (std::vector<int>{21, 22}));
  EXPECT_EQ(guiToNode_, (std::vector<std::vector<int>>{{3, 73, 2048}, {3, 73, 3073}, {3, 71, 0}}));
}

TEST_F(ContextMenus, RemovingAllWatchPointsAsksFirst) {
  element_.Watches().Set(WatchMap::Key(0, 2049), 21);
  element_.Watches().Set(WatchMap::Key(3, 3072), 22);
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    tolq::testing::MessageBoxCapture boxes;
    boxes.Script({answer});
    instance_.ClearCalls();
    Command(IDC_ED_REMOVE_WATCHES);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Wollen Sie alle Überwachungspunkte entfernen?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq");
    EXPECT_EQ(boxes.Boxes()[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
    std::vector<int> removed, told;
    for (const auto& call : instance_.Calls()) {
      if (call.slot == FakeEngineInstance::kRemoveElement)
        removed.push_back(call.Arg<int>(0));
      if (call.slot == FakeEngineInstance::kSendGuiToNode)
        told.push_back(call.Arg<int>(0));
    }
    if (answer == IDNO) {
      EXPECT_EQ(element_.Watches().Entries().size(), 2u);
      EXPECT_TRUE(removed.empty());
    } else {
      EXPECT_TRUE(element_.Watches().Entries().empty());
      EXPECT_EQ(removed, (std::vector<int>{21, 22}));
      EXPECT_EQ(told, std::vector<int>{3}) << "the watched component hears of it, the diagram has no node";
    }
  }
}

TEST_F(ContextMenus, AFiredBreakpointIsShownAtItsPin) {
  // Watch 21 at output 0 of component 3, watch 22 at the diagram's input 0.
  element_.Watches().Set(WatchMap::Key(3, 3072), 21);
  element_.Watches().Set(WatchMap::Key(0, 2048), 22);
  struct Step {
    const char* what;
    int watchId;
    std::vector<std::vector<int>> told;   // {element id, message, pin code} in order
    POINT location;                       // {pin code, element id}
  };
  const Step steps[] = {
      {"a component's pin", 21, {{3, 74, 3072}}, {3072, 3}},
      {"the diagram's pin: the component hears its breakpoint is gone", 22, {{3, 74, -1}}, {2048, 0}},
      {"a watch that no entry names only clears", 99, {}, {2048, 0}},
      {"the component's pin again", 21, {{3, 74, 3072}}, {3072, 3}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    guiToNode_.clear();
    GUIMESSAGE fired{GUIMSG_BREAKLOCATION, nullptr, step.watchId, nullptr};
    element_.MessageToElObj(context_, 6, 2, &fired);
    EXPECT_EQ(guiToNode_, step.told);
    EXPECT_EQ(element_.WatchPointsPart().BreakpointPinCode(), step.location.x);
    EXPECT_EQ(element_.WatchPointsPart().BreakpointElementId(), step.location.y);
  }
}

TEST_F(ContextMenus, RemovingEveryWatchPointAsksFirst) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    element_.Watches().Set(WatchMap::Key(3, 3072), 21);
    element_.Watches().Set(WatchMap::Key(0, 2048), 22);
    tolq::testing::MessageBoxCapture boxes;
    boxes.Script({answer});
    instance_.ClearCalls();
    GUIMESSAGE removeAll{GUIMSG_REMOVEWATCHES, nullptr, 0, nullptr};
    element_.MessageToElObj(context_, 6, 2, &removeAll);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Wollen Sie alle Überwachungspunkte entfernen?");
    EXPECT_EQ(boxes.Boxes()[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
    std::vector<int> removed;
    for (const auto& call : instance_.Calls())
      if (call.slot == FakeEngineInstance::kRemoveElement)
        removed.push_back(call.Arg<int>(0));
    EXPECT_EQ(removed, answer == IDYES ? (std::vector<int>{22, 21}) : std::vector<int>{});   // in key order
    EXPECT_EQ(element_.Watches().Entries().size(), answer == IDYES ? 0u : 2u);
  }
}

TEST_F(ContextMenus, DeletedComponentsTakeTheirWatchPointsAlong) {
  Click(POINT{160, 60});   // component 3
  ASSERT_EQ(SelectedIds(), std::vector<int>{3});
  element_.Watches().Set(WatchMap::Key(3, 3072), 21);
  element_.Watches().Set(WatchMap::Key(3, 2048), 22);
  element_.Watches().Set(WatchMap::Key(2, 3072), 23);
  instance_.ClearCalls();
  forwarded_.clear();
  GUIMESSAGE deleting{GUIMSG_DELETING, nullptr, 0, nullptr};
  element_.MessageToElObj(context_, 6, 2, &deleting);
  std::vector<int> removed;
  for (const auto& call : instance_.Calls())
    if (call.slot == FakeEngineInstance::kRemoveElement)
      removed.push_back(call.Arg<int>(0));
  EXPECT_EQ(removed, (std::vector<int>{22, 21}));   // in key order
  ASSERT_EQ(element_.Watches().Entries().size(), 1u);
  EXPECT_EQ(element_.Watches().Entries().begin()->second, 23);
  EXPECT_EQ(forwarded_, std::vector<int>{GUIMSG_DELETING});
}

BOOL CALLBACK CancelIfDialog(HWND window, LPARAM) {
  char cls[16] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (lstrcmpA(cls, "#32770") == 0 && IsWindowEnabled(window) && IsWindowVisible(window))
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// Presses Cancel in every enabled dialog window of this thread.
void CancelDialogsOfThisThread() { EnumThreadWindows(GetCurrentThreadId(), CancelIfDialog, 0); }

TEST_F(ContextMenus, CommandsWhoseDialogIsCancelledChangeNothing) {
  Click(POINT{160, 60});   // component 3 selected
  diagram_.boundaryType.names = &names_;
  // Each of these opens a dialog or a sheet first; cancelled, nothing reaches the diagram or host
  // and no setting is written.
  const int commands[] = {IDC_ED_COMPONENT_DATA, IDC_ED_DIAGRAM_DATA, IDC_ED_PIN_TOOLTIP, IDC_ED_SYMBOL_TOOLTIP,
                          IDC_ED_REPLACE,        IDC_ED_SAVE_AS,      IDC_ED_DEBUG_INFO,  IDC_ED_RASTER,
                          IDC_ED_ALIGN_LEFT,     IDC_ED_ALIGN_RIGHT,  IDC_ED_ALIGN_CENTRE, IDC_ED_BOLD,
                          IDC_ED_ITALIC,         IDC_ED_CAPITALS,     IDC_ED_SIZE_6,      IDC_ED_SIZE_20,
                          IDC_ED_FONT_SIZE,      IDC_ED_FONT,         IDC_ED_REPLACE_SUB, IDC_ED_REPLACE_MAIN};
  const Raster symbol = element_.Rasters().StoredSymbol();
  for (int id : commands) {
    SCOPED_TRACE(id);
    instance_.ClearCalls();
    system_.ClearCalls();
    host_.ClearReceived();
    forwarded_.clear();
    {
      // Whatever dialog, file box or sheet the command opens is cancelled.
      tolq::testing::SheetDriver cancel({}, [] { CancelDialogsOfThisThread(); });
      Command(id);
    }
    if (HWND debugLog = element_.DebugWindow())
      DestroyWindow(debugLog);
    // The data sheets and the debug window read the diagram to fill themselves.
    const bool readsDiagram = id == IDC_ED_COMPONENT_DATA || id == IDC_ED_DIAGRAM_DATA || id == IDC_ED_DEBUG_INFO;
    if (!readsDiagram) {
      EXPECT_TRUE(Slots().empty());
    }
    // Reading settings to seed a dialog is fine; nothing is written.
    for (int writing : {FakeSystemService::kWriteSetting, FakeSystemService::kDeleteSetting,
                        FakeSystemService::kSetNamedValue, FakeSystemService::kSetTableAPinName,
                        FakeSystemService::kSetTableBPinName, FakeSystemService::kSetSymbolName})
      EXPECT_EQ(system_.CallCount(writing), 0) << "system service slot " << writing;
    EXPECT_TRUE(host_.Received().empty());
    EXPECT_TRUE(forwarded_.empty()) << "the editor's own command is not passed on";
    EXPECT_EQ(element_.Rasters().StoredSymbol().x, symbol.x);
  }
}

// A command of a component's own menu (40000 and above) goes to the component that handed the
// menu over, as a menu selection, once; with no such component the command is passed on.
TEST_F(ContextMenus, AComponentsOwnCommandReachesTheComponentThatGaveTheMenuOnce) {
  constexpr int kOwnCommand = 40001;
  struct Selection {
    void* owner;
    int view;
    int command;
  };
  std::vector<Selection> selections;
  std::vector<int> passedOn;
  engine_.OnRouteOutput([&](SCPU* context, int, int output, void* data, int size) {
    if (output != 1 || size != int(sizeof(GUIMESSAGE)))
      return;
    const auto& msg = *static_cast<GUIMESSAGE*>(data);
    if (msg.Message == GUIMSG_MENUSELECT)
      selections.push_back({msg.pSender, msg.intParam, *static_cast<const int*>(msg.vpParam)});
    else if (msg.Message == GUIMSG_COMMAND)
      passedOn.push_back(static_cast<const CommandRecord*>(msg.vpParam)->commandId);
    Answer(context, msg);
  });
  HMENU own = CreatePopupMenu();
  HMENU bar = CreateMenu();
  AppendMenuA(own, MF_STRING, kOwnCommand, "Eigenschaften");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(own), "Sorvsteinmenü");
  int owner = 0;  // stands for the component's element object
  GUIMESSAGE handOver{GUIMSG_OBJECTMENU, &owner, 0, bar};
  element_.MessageToElObj(context_, 6, 3, &handOver);

  Command(kOwnCommand);
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].owner, &owner);
  EXPECT_EQ(selections[0].view, 0);
  EXPECT_EQ(selections[0].command, kOwnCommand);
  EXPECT_TRUE(passedOn.empty());

  Command(kOwnCommand);  // the owner is forgotten after its command
  EXPECT_EQ(selections.size(), 1u);
  EXPECT_EQ(passedOn, std::vector<int>{kOwnCommand});
}

// While the user-interface view runs, its commands are the running application's (its menu
// bar, its tool bars): a component's menu handed over before does not take them; the
// diagram view's commands still reach the component that gave the menu.
TEST_F(ContextMenus, CommandsOfTheRunningUserInterfaceViewAreNotTakenByAComponentsMenu) {
  constexpr int kOwnCommand = 40001;
  struct Case {
    const char* what;
    int runMode;
    int view;
    bool selection;  // the command reached the owner as a menu selection, else it was passed on
  };
  const Case cases[] = {
      {"user-interface view while running", DISPLAYMODE_RUN, 1, false},
      {"diagram view while running", DISPLAYMODE_RUN, 0, true},
      {"user-interface view while editing", DISPLAYMODE_EDIT, 1, true},
      {"diagram view while editing", DISPLAYMODE_EDIT, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int selections = 0;
    std::vector<int> passedOn;
    engine_.OnRouteOutput([&](SCPU* context, int, int output, void* data, int size) {
      if (output != 1 || size != int(sizeof(GUIMESSAGE)))
        return;
      const auto& msg = *static_cast<GUIMESSAGE*>(data);
      if (msg.Message == GUIMSG_MENUSELECT)
        ++selections;
      else if (msg.Message == GUIMSG_COMMAND)
        passedOn.push_back(static_cast<const CommandRecord*>(msg.vpParam)->commandId);
      Answer(context, msg);
    });
    BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, c.runMode, host_.hwnd()};
    element_.MessageToElObj(context_, 6, 1, &mode);
    HMENU own = CreatePopupMenu();
    HMENU bar = CreateMenu();
    AppendMenuA(own, MF_STRING, kOwnCommand, "Eigenschaften");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(own), "Modan");
    int owner = 0;
    GUIMESSAGE handOver{GUIMSG_OBJECTMENU, &owner, c.view, bar};
    element_.MessageToElObj(context_, 6, 3, &handOver);

    CommandRecord record{0, nullptr, c.view, kOwnCommand};
    GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, c.view, &record};
    element_.MessageToElObj(context_, 6, 2, &gui);
    EXPECT_EQ(selections, c.selection ? 1 : 0);
    EXPECT_EQ(passedOn, c.selection ? std::vector<int>{} : std::vector<int>{kOwnCommand});
    // A menu not taken is taken by a command of the diagram view, before the next case.
    CommandRecord after{0, nullptr, 0, kOwnCommand};
    GUIMESSAGE again{GUIMSG_COMMAND, nullptr, 0, &after};
    element_.MessageToElObj(context_, 6, 2, &again);
  }
}

// A component hands over a new menu with every offer; the editor keeps the newest and destroys
// the one it replaces (and the kept one once it is done with it).
TEST_F(ContextMenus, ALaterOfferedComponentMenuReplacesAndDestroysTheEarlierOne) {
  int owner = 0;
  HMENU offers[2] = {CreateMenu(), CreateMenu()};
  for (HMENU menu : offers) {
    GUIMESSAGE handOver{GUIMSG_OBJECTMENU, &owner, 0, menu};
    element_.MessageToElObj(context_, 6, 3, &handOver);
  }
  EXPECT_FALSE(IsMenu(offers[0]));
  EXPECT_TRUE(IsMenu(offers[1]));
  GUIMESSAGE again{GUIMSG_OBJECTMENU, &owner, 0, offers[1]};
  element_.MessageToElObj(context_, 6, 3, &again);
  EXPECT_TRUE(IsMenu(offers[1])) << "the same menu offered twice is kept";
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{300, 250});  // a context menu on empty ground forgets it
  EXPECT_FALSE(IsMenu(offers[1]));
}

// A double click on a component carries out the first command of the menu the component
// hands over when it is chosen, whether it was selected before or not: alone, after a click
// on it (what a user's double click is: press, release, double click), after a click on
// another component. Each gesture runs the command of the component under the point once.
TEST_F(ContextMenus, ADoubleClickRunsTheFirstCommandOfTheComponentUnderThePoint) {
  constexpr int kFirstCommand = 40001, kSecondCommand = 40002;
  constexpr POINT kOnFirst{70, 70}, kOnSecond{170, 70};
  struct Case {
    const char* what;
    std::vector<POINT> clicksBefore;
    POINT doubleClicked;
    int16_t expectedSegment;
  };
  const Case cases[] = {
      {"nothing selected", {}, kOnFirst, 11},
      {"a click on it first", {kOnFirst}, kOnFirst, 11},
      {"two clicks on it first", {kOnFirst, kOnFirst}, kOnFirst, 11},
      {"a click on the other one first", {kOnSecond}, kOnFirst, 11},
      {"the second one after a click on it", {kOnSecond}, kOnSecond, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each stand-in hands over a menu of its own when it is chosen (GUI message 21 with its
    // segment), as the components do; a menu selection names the one that gave the menu.
    std::vector<std::pair<int16_t, int>> ran;  // {segment of the owner, command}
    int owners[2] = {};                        // stand for the components' element objects
    engine_.OnRouteOutput([&](SCPU* context, int, int output, void* data, int size) {
      if (output != 1 || size != int(sizeof(GUIMESSAGE)))
        return;
      const auto& msg = *static_cast<GUIMESSAGE*>(data);
      Answer(context, msg);
      if (msg.Message == GUIMSG_MENUSELECT && msg.pSender && msg.vpParam)
        ran.emplace_back(static_cast<int16_t>(*static_cast<const int*>(msg.pSender)),
                         *static_cast<const int*>(msg.vpParam));
      if (msg.Message != GUIMSG_INIT || !msg.vpParam)
        return;
      for (StandInComponent& component : components_) {
        if (*static_cast<const uint16_t*>(msg.vpParam) != uint16_t(component.segment))
          continue;
        HMENU own = CreatePopupMenu();
        HMENU bar = CreateMenu();
        AppendMenuA(own, MF_STRING, kFirstCommand, "Eigenschaften");
        AppendMenuA(own, MF_STRING, kSecondCommand, "Alle Einträge löschen");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(own), "Modan");
        int* owner = &owners[&component - components_.data()];
        *owner = component.segment;
        GUIMESSAGE handOver{GUIMSG_OBJECTMENU, owner, msg.intParam, bar};
        element_.MessageToElObj(context, 6, 3, &handOver);
      }
    });
    for (POINT at : c.clicksBefore)
      Click(at);
    Mouse(GUIMOUSE_DOUBLE, c.doubleClicked);
    Mouse(GUIMOUSE_LEFTUP, c.doubleClicked);
    EXPECT_EQ(ran, (std::vector<std::pair<int16_t, int>>{{c.expectedSegment, kFirstCommand}}));
    EXPECT_EQ(std::count_if(components_.begin(), components_.end(),
                            [](const StandInComponent& s) { return s.selected; }),
              1)
        << "the double-clicked component is the selection";
    Mouse(GUIMOUSE_LEFTDOWN, POINT{300, 250});  // empty ground: nothing selected for the next case
    Mouse(GUIMOUSE_LEFTUP, POINT{300, 250});
  }
}


// In the user-interface view the rotation commands turn from the component's orientation in
// that view, as its view records said when the menu was opened.
TEST_F(ContextMenus, RotationInThePanelTurnsFromTheStoredOrientation) {
  tolq::testing::HostWindow view1;
  HWND window = view1.hwnd();
  GUIMESSAGE attach{GUIMSG_HOSTWINDOW, nullptr, 1, &window};
  element_.MessageToElObj(context_, 6, 2, &attach);
  const RECT rect{40, 40, 100, 100};
  SelectionRecord selected{1, 11, 0, rect, &diagram_.Node(0), 0, 0};
  GUIMESSAGE report{GUIMSG_SELECT, nullptr, 1, &selected};
  element_.MessageToElObj(context_, 6, 3, &report);
  ViewTransform quarter{};
  tolq::SetRotationForRect(&quarter, 12, &rect);
  ViewTransform transforms[3]{};
  ViewPlacement records[3]{};
  transforms[1] = quarter;
  for (int v = 0; v < 3; ++v)
    records[v].object = &transforms[v];
  GUIMESSAGE stored{GUIMSG_VIEWRECORDS2, nullptr, 0, records};
  element_.MessageToElObj(context_, 6, 3, &stored);
  // The panel's menu checks and fixes the item of that orientation.
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{60, 60}, 1);
  EXPECT_EQ(g_shownItems[IDC_ED_ROTATE_RIGHT], UINT(MF_CHECKED | MF_GRAYED));
  EXPECT_EQ(g_shownItems[IDC_ED_ROTATE_NORMAL], 0u);

  std::vector<ViewTransform> turns;
  instance_.SetHandler(FakeEngineInstance::kSetElementTransform, [&turns](const FakeCall& call) {
    turns.push_back(*call.Arg<const ViewTransform*>(2));
    return 0;
  });
  struct Case {
    int command;
    int turnKind;   // 0: no turn
  };
  const Case cases[] = {{IDC_ED_ROTATE_RIGHT, 0}, {IDC_ED_ROTATE_UPSIDE_DOWN, 12}, {IDC_ED_ROTATE_NORMAL, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    turns.clear();
    CommandRecord record{0, nullptr, 1, c.command};
    GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, 1, &record};
    element_.MessageToElObj(context_, 6, 2, &gui);
    if (c.turnKind == 0) {
      EXPECT_TRUE(turns.empty());
      continue;
    }
    ASSERT_EQ(turns.size(), 1u);
    ViewTransform expected{};
    tolq::SetRotationForRect(&expected, c.turnKind, &rect);
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(turns[0].m[r][k], expected.m[r][k]) << r << "," << k;
  }
}

}  // namespace
