// Diagrams of the registered engine in the designer's own windows, through its real frame and
// window procedures: a diagram whose counter counts the cycles of a run is started with F9,
// stepped with F8, stopped with F10 and reset with Ctrl+F2 as the frame's message loop takes
// these keys; its automatic copy is a real diagram file, which the save on close (and in the
// run mode any close) removes with its "!" twin; a pin removed from a real node leaves the
// engine's wires and the node memory alike.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/framework/HeldShift.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/MessagePump.h"
#include "testing/framework/recording/RecordersInDiagram.h"
#include "testing/framework/TempFolder.h"
#include "testing/framework/TestDiagram.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerDispatcher.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/SymbolPins.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/EventDispatcher.h"
#include "ide/core/WindowClasses.h"
#include "testing/staged/SampleDiagram.h"
#include "editor/ConnectionModel.h"

namespace {

using tolq::designer::Designer;
using tolq::designer::GetDesignerDispatcher;
using tolq::testing::PumpUntil;
using tolq::testlib::Heard;

// Cycles the frame's timer runs before the diagram is stopped.
constexpr size_t kCountedCycles = 3;
constexpr char kDiagramName[] = "Zaehler.wvr";
// The dispatcher's run modes: the normal one, and the one the command line's "/r" selects.
constexpr int32_t kNormalMode = 0;
constexpr int32_t kRunMode = 1;

// The nodes of the diagram's top level.
int NodeCount(EngineInstance& instance) {
  int count = 0;
  for (const ComponentNode* node = instance.GetInfo()->firstNode; node; node = node->next)
    ++count;
  return count;
}

class DesignerDiagramRunsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Designer().instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(tolq::designer::RegisterDesignerFrameClass(Designer().instance));
    ASSERT_TRUE(tolq::designer::RegisterDesignerDiagramClasses(Designer().instance));
    tolq::testlib::RegisterRecordingLibrary();
  }
  static void TearDownTestSuite() { UnregisterClassA(kFrameClass, Designer().instance); }

  // The designer as its start makes it: the dispatcher with the engine's settings and window
  // registry, then the frame.
  void SetUp() override {
    ASSERT_EQ(GetDesignerDispatcher().Init(Designer().instance, nullptr, "", SW_SHOWNORMAL), 1);
    frame_ = tolq::designer::CreateDesignerMainWindow(Designer().instance);
    ASSERT_NE(frame_, nullptr);
  }

  void TearDown() override {
    SetRunMode(kNormalMode);
    // A diagram changed by the test closes unsaved.
    tolq::testing::MessageBoxCapture boxes;
    boxes.Script({IDNO, IDNO, IDNO});
    EXPECT_TRUE(tolq::designer::CloseAllDiagramWindows()) << "a diagram window stayed open";
    Designer().document.reset();
    Designer().documentPath.clear();
    if (IsWindow(frame_))
      DestroyWindow(frame_);
    GetDesignerDispatcher().Exit();
    // The frame's end posts the quit message: it must not end a later test's modal loop.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // A diagram with its editor and a cycle counter, saved at `path`; the counter's id.
  static int WriteCounterDiagram(const std::string& path) {
    int editorId = 0;
    EngineInstance* instance = tolq::testing::NewDiagramWithEditor(path.c_str(), &editorId);
    if (!instance) {
      ADD_FAILURE() << "no new diagram";
      return 0;
    }
    const int counter = tolq::testlib::AddCycleCounterTo(instance);
    EXPECT_EQ(instance->Save(path.c_str()), ENGINE_OK) << path;
    instance->Release();
    return counter;
  }

  // The counter's diagram written in the test's folder and opened in a diagram window of the
  // frame, which becomes the active one; with `heard`, a recorder hears the counter. False
  // when a step fails.
  bool OpenCounterDiagram(Heard* heard) {
    path_ = folder_.Path(kDiagramName);
    const int counter = WriteCounterDiagram(path_);
    view0_ = OpenInDesigner(path_);
    record_ = view0_ ? FindDocumentRecord(view0_) : nullptr;
    if (!record_ || !record_->instance)
      return false;
    if (heard)
      tolq::testlib::SinkFrom(record_->instance, counter, tolq::testlib::kValueOutput, heard);
    return true;
  }

  // The file opened in a new diagram window of the frame, which becomes the active one.
  static HWND OpenInDesigner(const std::string& path) {
    tolq::designer::DiagramWindows windows;
    if (!tolq::designer::DesignerCreateDocumentWindows(nullptr, &windows))
      return nullptr;
    HWND view0 = windows.views[kDiagramView];
    EXPECT_EQ(tolq::designer::DesignerAttachDiagram(path.c_str(), windows), 0) << path;
    ShowWindow(view0, SW_SHOW);
    if (Designer().runMode == kNormalMode)
      SendMessageA(Designer().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view0), 0);
    return FindDocumentRecord(view0) ? view0 : nullptr;
  }

  static void SetRunMode(int32_t mode) {
    DispatcherParameter parameter{kParamRunMode, &mode};
    GetDesignerDispatcher().SetParameter(&parameter);
  }

  // A key pressed on the diagram window as the frame's message loop takes it: the designer's
  // accelerators first. `control`: Ctrl held in this thread's key state. F10 comes as a system
  // key, as the system delivers it.
  static void PressKey(HWND window, WORD key, bool control = false) {
    std::optional<tolq::testing::ThreadKeyState> held;
    if (control)
      held.emplace(VK_CONTROL, true);
    PostMessageA(window, key == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN, key, kKeyDownBits);
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
      if (tolq::designer::TranslateDesignerMessage(message))
        continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  // A diagram's automatic copy: the setting's value name, the copy and its "!" twin.
  struct AutomaticCopy {
    std::string value;
    std::string copy;
    std::string twin;
  };
  // The opened diagram window's copy timer fires once; a "!" twin is put beside the copy.
  AutomaticCopy TakeAutomaticCopy() const {
    AutomaticCopy taken;
    SendMessageA(view0_, WM_TIMER, reinterpret_cast<WPARAM>(view0_), 0);
    taken.value = tolq::designer::AutoSaveValueName(record_->fileName, view0_);
    EXPECT_TRUE(
        Designer().settings.ReadText(tolq::designer::kAutoSaveSection, taken.value.c_str(), MAX_PATH, &taken.copy))
        << "no setting names the copy";
    EXPECT_NE(GetFileAttributesA(taken.copy.c_str()), INVALID_FILE_ATTRIBUTES) << taken.copy;
    if (taken.copy.empty())
      return taken;
    taken.twin = taken.copy;
    taken.twin.back() = '!';
    HANDLE twin = CreateFileA(taken.twin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(twin, INVALID_HANDLE_VALUE) << taken.twin;
    if (twin != INVALID_HANDLE_VALUE)
      CloseHandle(twin);
    return taken;
  }
  // Neither the copy nor its twin nor the setting is left.
  static void ExpectRemoved(const AutomaticCopy& taken) {
    EXPECT_EQ(GetFileAttributesA(taken.copy.c_str()), INVALID_FILE_ATTRIBUTES) << taken.copy;
    EXPECT_EQ(GetFileAttributesA(taken.twin.c_str()), INVALID_FILE_ATTRIBUTES) << taken.twin;
    std::string left;
    EXPECT_FALSE(Designer().settings.ReadText(tolq::designer::kAutoSaveSection, taken.value.c_str(), MAX_PATH, &left))
        << left;
  }

  static constexpr LPARAM kKeyDownBits = 1;  // repeat count 1

  HWND frame_ = nullptr;
  tolq::testing::TempFolder folder_;
  std::string path_;
  HWND view0_ = nullptr;
  DocumentRecord* record_ = nullptr;
};

// The counter hears one pulse per cycle: F9 starts the frame's timer once (a second F9 leaves
// that one timer), which counts on until F10 ends the run and its timer; each F8 runs one
// cycle; Ctrl+F2 resets the counter to 0, from where F8 counts again.
TEST_F(DesignerDiagramRunsTest, CountingDiagramRunsStepsStopsAndResetsByItsKeys) {
  Heard heard;
  ASSERT_TRUE(OpenCounterDiagram(&heard));
  HWND view0 = view0_;
  ASSERT_EQ(tolq::designer::ActiveDiagramWindow(), view0);

  PressKey(view0, VK_F9);
  const UINT_PTR timer = GetDesignerDispatcher().RunTimer();
  EXPECT_NE(timer, 0u) << "F9 started no timer";
  PressKey(view0, VK_F9);
  EXPECT_EQ(GetDesignerDispatcher().RunTimer(), timer);
  ASSERT_TRUE(PumpUntil([&] { return heard.integers.size() >= kCountedCycles; }))
      << "the frame's timer ran " << heard.integers.size() << " cycles of the counter";
  PressKey(view0, VK_F10);
  ASSERT_TRUE(PumpUntil([] { return GetDesignerDispatcher().RunTimer() == 0; }))
      << "the run's timer kept running after F10";
  const std::vector<int> run = heard.integers;
  for (size_t cycle = 0; cycle < run.size(); ++cycle)
    EXPECT_EQ(run[cycle], static_cast<int>(cycle) + 1) << "cycle " << cycle;
  tolq::testing::HostWindow::PumpPending();
  EXPECT_EQ(heard.integers, run) << "the stopped diagram still counted";

  const int last = run.empty() ? 0 : run.back();
  PressKey(view0, VK_F8);
  PressKey(view0, VK_F8);
  EXPECT_EQ(GetDesignerDispatcher().StepWindow(), view0);
  std::vector<int> stepped(heard.integers.begin() + static_cast<std::ptrdiff_t>(run.size()), heard.integers.end());
  EXPECT_EQ(stepped, (std::vector<int>{last + 1, last + 2}));

  PressKey(view0, VK_F2, true);
  ASSERT_FALSE(heard.integers.empty());
  EXPECT_EQ(heard.integers.back(), 0) << "Ctrl+F2 did not reset the counter";
  PressKey(view0, VK_F8);
  EXPECT_EQ(heard.integers.back(), 1);
  EXPECT_EQ(GetDesignerDispatcher().RunTimer(), 0u);
}

// The diagram window's copy timer writes the diagram as it stands to a temporary file named in
// "AutoSaveFiles"; closing the changed diagram with "Ja" saves it and deletes that copy, its
// "!" twin and the setting.
TEST_F(DesignerDiagramRunsTest, AutomaticCopyIsTheDiagramAndTheSaveOnCloseRemovesIt) {
  Heard heard;
  ASSERT_TRUE(OpenCounterDiagram(&heard));  // the recorder added changes the diagram
  HWND view0 = view0_;
  DocumentRecord* record = record_;
  ASSERT_EQ(record->instance->IsModified(), 1);
  const int nodes = NodeCount(*record->instance);

  const AutomaticCopy taken = TakeAutomaticCopy();
  ASSERT_FALSE(taken.copy.empty());
  {
    tolq::testing::TestDiagram copied(tolq::testing::TestDiagram::FromFile{}, taken.copy.c_str());
    ASSERT_TRUE(copied.ok());
    EXPECT_EQ(NodeCount(*copied.get()), nodes);
  }
  EXPECT_EQ(record->instance->IsModified(), 1) << "the copy took the diagram as saved";

  // Closed with "Ja" to the question, the diagram is saved, and its copy goes.
  tolq::testing::MessageBoxCapture boxes;
  boxes.Script({IDYES});
  SendMessageA(view0, WM_CLOSE, 0, 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, path_ + "\n\nDiese Modan wurde verändert.\n\nSpeichern?");
  EXPECT_FALSE(IsWindow(view0));
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  ExpectRemoved(taken);
  tolq::testing::TestDiagram saved(tolq::testing::TestDiagram::FromFile{}, path_.c_str());
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(NodeCount(*saved.get()), nodes);
}

// In the run mode a diagram has its user-interface window too, and its close deletes the
// automatic copy, the "!" twin and the setting, whether the diagram was saved or not.
TEST_F(DesignerDiagramRunsTest, ClosingADiagramOfTheRunModeRemovesItsAutomaticCopy) {
  SetRunMode(kRunMode);
  ASSERT_TRUE(OpenCounterDiagram(nullptr));
  const HWND views[] = {record_->views[kDiagramView], record_->views[kUserInterfaceView]};
  ASSERT_NE(views[1], nullptr);
  const AutomaticCopy taken = TakeAutomaticCopy();
  ASSERT_FALSE(taken.copy.empty());

  EXPECT_EQ(tolq::designer::DesignerCloseIfUnused(record_), 0);
  EXPECT_EQ(FindDocumentRecord(view0_), nullptr);
  ExpectRemoved(taken);
  for (HWND view : views)
    DestroyWindow(view);
}

// Output 0 of a node whose three outputs all have a format (the table-A pins that a
// component of the symbol diagram shows as its outputs) leaves it: the survivors are numbered
// 0 and 1, the wire that left output 0 is gone and the one that left output 2 names 1, in the
// node memory the editor draws from as in the engine's delivery.
TEST_F(DesignerDiagramRunsTest, RemovingAnOutputOfARealNodeRenumbersItsPinsAndWires) {
  ASSERT_TRUE(OpenCounterDiagram(nullptr));
  DocumentRecord* record = record_;
  EngineInstance& instance = *record->instance;
  int symbolId = 0;
  ASSERT_NE(tolq::testlib::AddRecorderTo(&instance, &symbolId), nullptr);
  ComponentNode* symbol = tolq::testing::FindNode(instance, symbolId);
  ASSERT_TRUE(symbol && symbol->descriptor);
  constexpr int kPins = 3;
  // Formats that differ per pin, so that a moved entry shows where it went.
  constexpr int kFormats[kPins] = {FORMAT_INTEGER, FORMAT_FLOAT, FORMAT_STRING};
  PinTable& outputs = symbol->descriptor->tableA;
  ASSERT_GE(outputs.capacity, kPins);
  for (int pin = 0; pin < kPins; ++pin)
    outputs.pins[pin] = PinRecord{pin, 1, 1, PINSIDE_LEFT, 0.0, 0.5, kFormats[pin], 0};
  outputs.count = kPins;
  // A wire on output 0 and one on output 2, in the engine and drawn in the node memory.
  const int wiredPins[] = {0, 2};
  int sources[2] = {};
  const InfoRecord* info = instance.GetInfo();
  const ComponentRecord root{info->firstNode, info->root};
  const POINT route[] = {{10, 10}, {20, 10}, {20, 20}, {30, 20}};
  for (int i = 0; i < 2; ++i) {
    sources[i] = tolq::testlib::SourceInto(&instance, symbolId, wiredPins[i]);
    ASSERT_NE(tolq::editor::CreateConnection(&root, tolq::testing::FindNode(instance, sources[i]),
                                             tolq::testlib::kValueOutput, symbol, wiredPins[i], route, 4),
              nullptr);
  }

  tolq::designer::RemoveSymbolOutput(record, symbol, 0);

  ASSERT_EQ(outputs.count, kPins - 1);
  for (int pin = 0; pin < kPins - 1; ++pin) {
    EXPECT_EQ(outputs.pins[pin].index, pin);
    EXPECT_EQ(outputs.pins[pin].format, kFormats[pin + 1]) << "pin " << pin;
  }
  const ComponentNode* first = tolq::testing::FindNode(instance, sources[0]);
  const ComponentNode* last = tolq::testing::FindNode(instance, sources[1]);
  EXPECT_EQ(first->outputLists[tolq::testlib::kValueOutput], nullptr) << "the wire of output 0 stayed";
  const ConnectionNode* moved = last->outputLists[tolq::testlib::kValueOutput];
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->target, symbol);
  EXPECT_EQ(moved->targetPin, 1);
  EXPECT_EQ(moved->next, nullptr);

  struct Case {
    int source;
    int value;
    std::vector<int> inputs;  // where the value arrives at the node
  };
  const Case cases[] = {{sources[0], 7, {}}, {sources[1], 42, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    tolq::testlib::DeliveryLog().clear();
    tolq::testlib::SendNow(&instance, c.source, &c.value, sizeof c.value);
    std::vector<int> inputs;
    for (const tolq::testlib::Delivery& d : tolq::testlib::DeliveryLog())
      if (d.elementId == symbolId && d.firstWord == c.value)
        inputs.push_back(d.input);
    EXPECT_EQ(inputs, c.inputs);
  }
}

}  // namespace
