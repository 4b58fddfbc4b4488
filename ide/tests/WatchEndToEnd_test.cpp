// Watch points in the program's own windows: placed on the pins of real components through
// the diagram editor's context menu, their values shown by the debug window while the diagram
// runs, a breakpoint that halts one diagram while another one runs on, and the debug commands
// of the frame's menu.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/ComponentNodes.h"
#include "editor/ConnectionModel.h"
#include "editor/EditorRes.h"
#include "testing/framework/MenuChooser.h"
#include "testing/framework/MessageBoxCapture.h"
#include "editor/PickGeometry.h"
#include "PinnedDiagram.h"
#include "WiredComponents.h"
#include "ide/run/DebugWindow.h"
#include "ide/run/WatchTree.h"

namespace tolq::testing {
namespace {

constexpr UINT kHaltWait = 50;  // ms until the halted diagram is worked on
constexpr UINT kOnlyLook = MenuChooser::kOnlyLook;

// The field for numbers: its pins as the user sees them, its element's inputs and outputs.
constexpr const char* kFieldFile = "Textbox2.gec";
constexpr const char* kFieldText = "Text";
constexpr const char* kFieldInteger = "Ganzzahl";
constexpr const char* kFieldSetInteger = "Ganzzahl setzen";
constexpr int kFieldSendInput = 8;
constexpr int kFieldIntegerOutput = 5;
constexpr const char* kButtonFile = "CommandButton.gec";
constexpr const char* kButtonClicked = "Geklickt";
constexpr const char* kEditClass = "SORVAEdit";

// ---------------------------------------------------------------------------------------
// The frame's menu, as the menu bar offers it
// ---------------------------------------------------------------------------------------

// The popup of the menu bar holding the item, or null.
HMENU PopupHolding(HMENU bar, UINT id) {
  for (int i = 0; i < GetMenuItemCount(bar); ++i)
    if (HMENU popup = GetSubMenu(bar, i))
      if (GetMenuState(popup, id, MF_BYCOMMAND) != UINT(-1))
        return popup;
  return nullptr;
}

struct FrameMenuItem {
  std::string text;  // "" when the menu has no such item
  bool enabled = false;
  bool checked = false;
};

// The item as the menu bar shows it once opened (the frame brings its items up to date).
FrameMenuItem OpenFrameMenuAt(HWND frame, UINT id) {
  HMENU bar = GetMenu(frame);
  SendMessageA(frame, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  HMENU popup = PopupHolding(bar, id);
  if (!popup)
    return {};
  SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  char text[128] = {};
  GetMenuStringA(popup, id, text, sizeof text, MF_BYCOMMAND);
  const UINT state = GetMenuState(popup, id, MF_BYCOMMAND);
  return {text, !(state & (MF_GRAYED | MF_DISABLED)), (state & MF_CHECKED) != 0};
}

// Chooses the item from the frame's menu: what a click on an enabled item sends the frame.
bool ChooseFromFrameMenu(HWND frame, UINT id) {
  if (!OpenFrameMenuAt(frame, id).enabled)
    return false;
  SendMessageA(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return true;
}

// What runs while a diagram stands at a breakpoint (from a timer of the halt's own loop).
std::function<void()> g_whileHalted;
void CALLBACK RunWhileHalted(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (g_whileHalted)
    g_whileHalted();
}

// The same from a timer that goes on until it is killed: for as many halts as may come.
void CALLBACK WhileHaltedEachTime(HWND, UINT, UINT_PTR, DWORD) {
  if (g_whileHalted)
    g_whileHalted();
}

// ---------------------------------------------------------------------------------------
// Fixture: the program's frame with its menu and debug window, diagrams with real components
// ---------------------------------------------------------------------------------------

class WatchEndToEnd : public WiredComponents {
 protected:
  void SetUp() override {
    App().mainMenu.reset(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_MAINMENU)));
    WiredComponents::SetUp();
    ASSERT_NE(App().frameMenu, nullptr) << "the frame took the program's menu";
    // The program's folder, as the program sets it at its start: the editor takes the watch
    // component's element file from there.
    std::string folder = StagedPath("");
    for (char& c : folder)
      if (c == '/')
        c = '\\';
    tolq::GetSystemService()->SetProgramDirectory(folder.c_str());
    debug_ = CreateDebugWindow(frame_.get(), App().instance);
    ASSERT_NE(debug_, nullptr);
    ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  }
  void TearDown() override {
    WiredComponents::TearDown();
    App().mainMenu.reset();
  }

  // The pick code of the component's pin named `name` (inputs first), or 0.
  static int PinCode(const ComponentNode* node, const char* name) {
    for (int first : {tolq::editor::kCodeInputFirst, tolq::editor::kCodeOutputFirst}) {
      const PinTable& table = first == tolq::editor::kCodeInputFirst ? node->descriptor->tableA : node->descriptor->tableB;
      for (int i = 0; i < table.count; ++i) {
        const char* pinName = tolq::editor::PinNameOf(node, first + i);
        if (pinName && std::strcmp(pinName, name) == 0)
          return first + i;
      }
    }
    return 0;
  }

  // A point of the view window within the pick area beside the pin (logical and client
  // units are the same in an unscrolled view at zoom 1).
  static POINT BesidePin(DocumentRecord* record, int component, const char* name) {
    const ComponentNode* node = FindNode(*record->instance, component);
    EXPECT_NE(node, nullptr) << name;
    if (!node)
      return {};
    const int code = PinCode(node, name);
    const PinRecord* pin = code ? tolq::editor::PinOf(node, code) : nullptr;
    EXPECT_NE(pin, nullptr) << name;
    if (!pin)
      return {};
    const RECT& rect = node->rect;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    POINT at{rect.left + std::min(static_cast<int>(width * pin->x), width - 1),
             rect.top + std::min(static_cast<int>(height * pin->y), height - 1)};
    constexpr int kOutward = 6;
    switch (pin->side) {
      case PINSIDE_LEFT: at.x -= kOutward; break;
      case PINSIDE_RIGHT: at.x += kOutward; break;
      case PINSIDE_TOP: at.y -= kOutward; break;
      default: at.y += kOutward; break;
    }
    return at;
  }

  // The right button on the pin opens the editor's menu; `command` is chosen from it. What
  // the menu offered; `chosen` false when the menu did not open or lacked the command.
  std::map<UINT, UINT> ChooseOnPin(DocumentRecord* record, int component, const char* pin, UINT command,
                                   bool* chosen) {
    HWND view = record->views[kDiagramView];
    const POINT at = BesidePin(record, component, pin);
    MenuChooser chooser(command, view);
    SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    SendMessageA(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(view, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    HostWindow::PumpPending();
    *chosen = chooser.Chosen();
    EXPECT_TRUE(chooser.Seen()) << "no menu opened on the pin " << pin << " at " << at.x << "," << at.y;
    return chooser.Items();
  }

  // Places a watch point on the pin through the editor's menu.
  void Watch(DocumentRecord* record, int component, const char* pin) {
    bool chosen = false;
    const auto items = ChooseOnPin(record, component, pin, IDC_ED_WATCH, &chosen);
    EXPECT_TRUE(chosen) << pin;
    EXPECT_EQ(items.count(IDC_ED_BREAKPOINT), 1u) << pin;
  }

  // A new document with a field for numbers and a button, wired to a recorder that makes
  // the field send; the document is shown maximised.
  struct Diagram {
    DocumentRecord* record = nullptr;
    int field = 0;
    int button = 0;
    int send = 0;
  };
  Diagram NewDiagram() {
    Diagram made;
    made.record = NewMaximisedDocument();
    EXPECT_NE(made.record, nullptr);
    if (!made.record)
      return made;
    made.field = Place(made.record, kFieldFile, POINT{120, 100});
    made.button = Place(made.record, kButtonFile, POINT{120, 220});
    made.send = Source(made.record->instance, made.field, kFieldSendInput);
    return made;
  }
  HWND FieldControl(DocumentRecord* record) {
    const std::vector<HWND> edits = ControlsOf(record->views[kUserInterfaceView], kEditClass);
    EXPECT_EQ(edits.size(), 1u);
    return edits.empty() ? nullptr : edits.front();
  }
  // The field's text, sent on its outputs.
  void SendText(const Diagram& diagram, const std::string& text) {
    SetWindowTextA(FieldControl(diagram.record), text.c_str());
    SendNow(diagram.record->instance, diagram.send, reinterpret_cast<void*>(1), 4);
  }

  static std::vector<HTREEITEM> Children(WatchTree* tree, HTREEITEM item) {
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = TreeView_GetChild(tree->control(), item); child;
         child = TreeView_GetNextSibling(tree->control(), child))
      children.push_back(child);
    return children;
  }
  // The watch whose name holds `part`, or null.
  static HTREEITEM WatchNamed(WatchTree* tree, const char* part) {
    for (HTREEITEM item = TreeView_GetRoot(tree->control()); item;
         item = TreeView_GetNextSibling(tree->control(), item))
      if (tree->ItemName(item).find(part) != std::string::npos)
        return item;
    return nullptr;
  }

  // A wire from the output of one component to the input of another: drawn with two clicks as
  // the user draws it, or made in the engine alone, as a diagram wired elsewhere brings it
  // along (nothing is drawn for it). The number of drawn connections into the input.
  static int Wire(DocumentRecord* record, int from, const char* output, int to, const char* input, bool drawn) {
    const ComponentNode* source = FindNode(*record->instance, from);
    const ComponentNode* target = FindNode(*record->instance, to);
    EXPECT_TRUE(source && target) << from << " to " << to;
    if (!source || !target)
      return -1;
    const int outputIndex = PinCode(source, output) - tolq::editor::kCodeOutputFirst;
    const int inputIndex = PinCode(target, input) - tolq::editor::kCodeInputFirst;
    if (drawn) {
      for (const POINT at : {BesidePin(record, from, output), BesidePin(record, to, input)})
        EXPECT_TRUE(GestureAt(record, at, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}))
            << at.x << "," << at.y << " is not on the screen";
    } else {
      EXPECT_EQ(record->instance->Connect(from, outputIndex, to, inputIndex), ENGINE_OK)
          << outputIndex << " to " << inputIndex;
    }
    int drawnInto = 0;
    tolq::editor::ForEachConnection(record->instance->GetComponent(1), [&](ConnectionNode* c, int) {
      drawnInto += c->target && c->target->elementId == to && c->targetPin == inputIndex;
      return true;
    });
    return drawnInto;
  }

  // The field's text typed into every field of the diagram and sent by the first one.
  void SendTyped(const Diagram& diagram, const char* text) {
    for (HWND edit : ControlsOf(diagram.record->views[kUserInterfaceView], kEditClass))
      SetWindowTextA(edit, text);
    SendNow(diagram.record->instance, diagram.send, reinterpret_cast<void*>(1), 4);
  }

  MessageBoxCapture boxes_;
  HWND debug_ = nullptr;
};

TEST_F(WatchEndToEnd, WatchPointsPlacedFromTheEditorsMenuShowTheirValuesWhileTheDiagramRuns) {
  const Diagram diagram = NewDiagram();
  ASSERT_GT(diagram.field, 0);
  ASSERT_GT(diagram.button, 0);
  for (const char* pin : {kFieldInteger, kFieldText})
    Watch(diagram.record, diagram.field, pin);
  Watch(diagram.record, diagram.button, kButtonClicked);
  ASSERT_TRUE(Run(diagram.record));

  WatchTree* tree = WatchTreeOf(diagram.record);
  ASSERT_NE(tree, nullptr);
  const HTREEITEM integer = WatchNamed(tree, kFieldInteger);
  const HTREEITEM text = WatchNamed(tree, kFieldText);
  const HTREEITEM pulse = WatchNamed(tree, kButtonClicked);
  ASSERT_NE(integer, nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(tree->FormatWatchValue(pulse), "Anzahl: 0");

  SendText(diagram, "255");
  const struct {
    int command;
    const char* shown;
  } integerModes[] = {{IDC_WATCH_INT_HEX, "0x000000FF"},
                      {IDC_WATCH_INT_BOTH, "0x000000FF = 255"},
                      {IDC_WATCH_INT_DECIMAL, "255"}};
  for (const auto& mode : integerModes) {
    tree->OnMenuCommand(mode.command);
    EXPECT_EQ(tree->FormatWatchValue(integer), mode.shown) << mode.command;
  }
  EXPECT_EQ(tree->FormatWatchValue(text), "\"255\"");

  // A long text: its beginning in text mode, a dump of twelve bytes a line in byte mode.
  const std::string long301(301, 'x');
  SendText(diagram, long301);
  EXPECT_EQ(tree->FormatWatchValue(text).substr(0, 4), "\"xxx");
  EXPECT_TRUE(Children(tree, text).empty());
  tree->OnMenuCommand(IDC_WATCH_STRING_BYTES);
  SendText(diagram, long301);
  EXPECT_NE(tree->FormatWatchValue(text).find("301"), std::string::npos) << tree->FormatWatchValue(text);
  EXPECT_EQ(Children(tree, text).size(), 26u);
  tree->OnMenuCommand(IDC_WATCH_STRING_TEXT);
  EXPECT_TRUE(Children(tree, text).empty());

  // A click on the button is one pulse; command 186 counts from 0 again.
  const std::vector<HWND> buttons = ControlsOf(diagram.record->views[kUserInterfaceView], kButtonClass);
  ASSERT_EQ(buttons.size(), 1u);
  SendMessageA(buttons[0], BM_CLICK, 0, 0);
  HostWindow::PumpPending();
  EXPECT_EQ(tree->FormatWatchValue(pulse), "Anzahl: 1");
  tree->OnMenuCommand(IDC_WATCH_RESET_PULSES);
  EXPECT_EQ(tree->FormatWatchValue(pulse), "Anzahl: 0");
  Stop();
  EXPECT_TRUE(boxes_.Boxes().empty());
}


// A watch point on an input shows the value that arrives there, on an element placed from its
// element file and on a component with a diagram of its own whose input is wired inside
// (written as a file and placed from it), whether the wire into the input was drawn before
// the watch point was placed, drawn after it, or came without a drawing.
TEST_F(WatchEndToEnd, AWatchPointOnAnInputShowsTheValueArrivingThere) {
  constexpr POINT kWatchedPlace{320, 100};
  constexpr const char* kTyped = "255";
  // The counter: its input wired inside to its output.
  constexpr const char* kCounterInput = "IN_Wert";
  const std::string counterFile = TempPath("WatchedCounter.wvr");
  {
    ComPtr<EngineInstance> counter =
        MakePinnedDiagram("WatchedCounter.wvr", {{kCounterInput, FORMAT_INTEGER}}, {{"OUT_Summe", FORMAT_INTEGER}});
    ASSERT_TRUE(counter);
    const int input = counter->GetInputCount(1, 2) - 1, output = counter->GetOutputCount(1, 2) - 1;
    ASSERT_EQ(counter->Connect(0, input, 0, output), ENGINE_OK);
    DeleteFileA(counterFile.c_str());
    ASSERT_EQ(counter->Save(counterFile.c_str()), ENGINE_OK);
  }
  const struct {
    const char* name;
    std::string file;
    const char* input;
  } watched[] = {{"field", StagedElementFile(kFieldFile), kFieldSetInteger},
                 {"counter", counterFile, kCounterInput}};
  enum class Wiring { kDrawnFirst, kDrawnAfterTheWatch, kWithoutDrawing };
  const struct {
    Wiring wiring;
    const char* name;
  } wirings[] = {{Wiring::kDrawnFirst, "drawn before the watch point"},
                 {Wiring::kDrawnAfterTheWatch, "drawn after the watch point"},
                 {Wiring::kWithoutDrawing, "wired without a drawing"}};
  for (const auto& component : watched) {
    for (const auto& [wiring, wiringName] : wirings) {
      SCOPED_TRACE(std::string(component.name) + ", " + wiringName);
      const Diagram diagram = NewDiagram();
      ASSERT_GT(diagram.field, 0);
      const int target = PlaceFromFile(diagram.record, component.file, kWatchedPlace);
      ASSERT_GT(target, 0);
      const bool drawn = wiring != Wiring::kWithoutDrawing;
      if (wiring == Wiring::kDrawnAfterTheWatch)
        Watch(diagram.record, target, component.input);
      EXPECT_EQ(Wire(diagram.record, diagram.field, kFieldInteger, target, component.input, drawn), drawn ? 1 : 0);
      if (wiring != Wiring::kDrawnAfterTheWatch)
        Watch(diagram.record, target, component.input);
      ASSERT_TRUE(Run(diagram.record));
      WatchTree* tree = WatchTreeOf(diagram.record);
      ASSERT_NE(tree, nullptr);
      const HTREEITEM watch = WatchNamed(tree, component.input);
      ASSERT_NE(watch, nullptr);
      SendTyped(diagram, kTyped);
      EXPECT_EQ(tree->FormatWatchValue(watch), kTyped);
      Stop();
      EXPECT_TRUE(CloseDocumentWindows(client_, diagram.record));
    }
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// A breakpoint set from the editor's menu halts its diagram when the value arrives; another
// diagram runs on and its watches keep showing values; "Fortsetzen" of the frame's menu,
// enabled only while halted, lets the halted diagram go on from where it stood.
TEST_F(WatchEndToEnd, ABreakpointHaltsOneDiagramWhileAnotherRunsOnUntilTheMenuContinues) {
  const Diagram halting = NewDiagram();
  ASSERT_GT(halting.field, 0);
  bool chosen = false;
  auto items = ChooseOnPin(halting.record, halting.field, kFieldText, IDC_ED_BREAKPOINT, &chosen);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(items[IDC_ED_WATCH], 0u) << "no watch point yet";
  items = ChooseOnPin(halting.record, halting.field, kFieldText, kOnlyLook, &chosen);
  EXPECT_EQ(items[IDC_ED_WATCH], UINT(MF_CHECKED)) << "the breakpoint came with its watch point";
  Heard integer;
  Sink(halting.record->instance, halting.field, kFieldIntegerOutput, &integer, false);

  const Diagram other = NewDiagram();
  ASSERT_GT(other.field, 0);
  Watch(other.record, other.field, kFieldInteger);
  ASSERT_TRUE(Run(other.record));
  // One diagram at a time shows the run view: the other one leaves it and runs on.
  boxes_.Script({IDYES});
  ASSERT_TRUE(Run(halting.record));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].text.find("Laufzeitansicht"), std::string::npos) << boxes_.Boxes()[0].text;
  ASSERT_EQ(other.record->running, 1) << "both diagrams run";
  WatchTree* haltingTree = WatchTreeOf(halting.record);
  WatchTree* otherTree = WatchTreeOf(other.record);
  ASSERT_NE(haltingTree, nullptr);
  ASSERT_NE(otherTree, nullptr);
  EXPECT_FALSE(OpenFrameMenuAt(frame_.get(), IDC_DEBUG_CONTINUE).enabled) << "nothing to continue";

  struct SeenWhileHalted {
    bool ran = false;
    int halted = 0;
    size_t integersHeard = 0;
    FrameMenuItem item;
    std::string otherValue;
    bool continued = false;
  } seen;
  g_whileHalted = [&] {
    seen.ran = true;
    seen.halted = halting.record->halted;
    seen.integersHeard = integer.integers.size();
    SendText(other, "7");
    seen.otherValue = otherTree->FormatWatchValue(WatchNamed(otherTree, kFieldInteger));
    seen.item = OpenFrameMenuAt(frame_.get(), IDC_DEBUG_CONTINUE);
    seen.continued = ChooseFromFrameMenu(frame_.get(), IDC_DEBUG_CONTINUE);
  };
  SetTimer(nullptr, 0, kHaltWait, RunWhileHalted);
  SendText(halting, "42");
  g_whileHalted = nullptr;

  EXPECT_TRUE(seen.ran) << "the run halted";
  EXPECT_EQ(seen.halted, 1);
  EXPECT_EQ(seen.integersHeard, 0u) << "the halted diagram sent nothing on while it stood";
  EXPECT_EQ(seen.otherValue, "7") << "the other diagram ran on";
  EXPECT_EQ(seen.item.text, "Fortsetzen\tStrg+G");
  EXPECT_TRUE(seen.item.enabled);
  EXPECT_TRUE(seen.continued);
  EXPECT_EQ(halting.record->halted, 0);
  EXPECT_EQ(integer.integers, std::vector<int>{42}) << "after the halt the diagram went on";
  EXPECT_EQ(haltingTree->FormatWatchValue(WatchNamed(haltingTree, kFieldText)), "\"42\"");
  EXPECT_FALSE(OpenFrameMenuAt(frame_.get(), IDC_DEBUG_CONTINUE).enabled);
  Stop();
  EXPECT_EQ(boxes_.Boxes().size(), 1u) << "no message beside the run view's";
}

// The breakpoint item of the pin's menu shows whether the watch component halts there: chosen
// once it sets the breakpoint and shows its check mark, chosen again it takes the breakpoint
// away (the watch point stays), and the value then passes without a halt.
TEST_F(WatchEndToEnd, TheBreakpointItemShowsTheWatchComponentsFlagAndASecondChoiceClearsIt) {
  const Diagram diagram = NewDiagram();
  ASSERT_GT(diagram.field, 0);
  bool chosen = false;
  // The second pin's menu opens right after one that showed a set breakpoint.
  const struct {
    const char* pin;
    UINT shownBefore;  // the breakpoint item's check mark when the menu opens
  } steps[] = {{kFieldText, 0}, {kFieldInteger, 0}, {kFieldText, MF_CHECKED}, {kFieldInteger, MF_CHECKED}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.pin) + (step.shownBefore ? " cleared" : " set"));
    auto items = ChooseOnPin(diagram.record, diagram.field, step.pin, IDC_ED_BREAKPOINT, &chosen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(items[IDC_ED_BREAKPOINT], step.shownBefore);
    items = ChooseOnPin(diagram.record, diagram.field, step.pin, kOnlyLook, &chosen);
    EXPECT_EQ(items[IDC_ED_BREAKPOINT], step.shownBefore ? 0u : UINT(MF_CHECKED));
    EXPECT_EQ(items[IDC_ED_WATCH], UINT(MF_CHECKED)) << "the watch point stays";
  }
  Heard integer;
  Sink(diagram.record->instance, diagram.field, kFieldIntegerOutput, &integer, false);
  ASSERT_TRUE(Run(diagram.record));

  // Should the diagram halt after all, each halt's own loop counts it and lets it go on.
  int halts = 0;
  g_whileHalted = [&] {
    if (diagram.record->halted) {
      ++halts;
      ChooseFromFrameMenu(frame_.get(), IDC_DEBUG_CONTINUE);
    }
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, MenuChooser::kDefaultIntervalMs, WhileHaltedEachTime);
  SendText(diagram, "42");
  KillTimer(nullptr, timer);
  g_whileHalted = nullptr;
  EXPECT_EQ(halts, 0) << "no halt at a cleared breakpoint";
  EXPECT_EQ(integer.integers, std::vector<int>{42});
  WatchTree* tree = WatchTreeOf(diagram.record);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->FormatWatchValue(WatchNamed(tree, kFieldText)), "\"42\"");
  Stop();
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// "Debugfenster anzeigen" hides and shows the debug window with its check mark, the MDI client
// taking and giving back its room; "Alle Werte zurücksetzen" drops the values of the active
// diagram's watches.
TEST_F(WatchEndToEnd, TheDebugMenuShowsTheWindowAndResetsTheValues) {
  const Diagram diagram = NewDiagram();
  ASSERT_GT(diagram.field, 0);
  Watch(diagram.record, diagram.field, kFieldInteger);
  ASSERT_TRUE(Run(diagram.record));
  WatchTree* tree = WatchTreeOf(diagram.record);
  ASSERT_NE(tree, nullptr);
  const HTREEITEM integer = WatchNamed(tree, kFieldInteger);
  ASSERT_NE(integer, nullptr);
  SendText(diagram, "255");
  ASSERT_EQ(tree->FormatWatchValue(integer), "255");

  const FrameMenuItem reset = OpenFrameMenuAt(frame_.get(), IDC_DEBUG_RESET_VALUES);
  EXPECT_EQ(reset.text, "Alle Werte &zurücksetzen");
  ASSERT_TRUE(ChooseFromFrameMenu(frame_.get(), IDC_DEBUG_RESET_VALUES));
  EXPECT_EQ(tree->ItemKind(integer), WatchKind::kNone) << tree->FormatWatchValue(integer);
  SendText(diagram, "3");
  EXPECT_EQ(tree->FormatWatchValue(integer), "3") << "the watch stays and takes new values";

  auto clientHeight = [&] {
    RECT rect{};
    GetWindowRect(client_, &rect);
    return rect.bottom - rect.top;
  };
  if (!DebugWindowShown())
    ShowDebugWindow(true);
  int heights[2] = {};
  for (const bool shownAfter : {false, true}) {
    SCOPED_TRACE(shownAfter);
    const FrameMenuItem before = OpenFrameMenuAt(frame_.get(), IDC_DEBUG_SHOW_WINDOW);
    EXPECT_EQ(before.text, "Debug&fenster anzeigen");
    EXPECT_EQ(before.checked, !shownAfter);
    ASSERT_TRUE(ChooseFromFrameMenu(frame_.get(), IDC_DEBUG_SHOW_WINDOW));
    EXPECT_EQ(IsWindowVisible(debug_) != FALSE, shownAfter);
    EXPECT_EQ(OpenFrameMenuAt(frame_.get(), IDC_DEBUG_SHOW_WINDOW).checked, shownAfter);
    heights[shownAfter] = clientHeight();
  }
  EXPECT_GT(heights[false], heights[true]) << "the MDI client gives the shown window its room";
  Stop();
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
}  // namespace tolq::testing
