// The watch point in a real diagram: the registered engine (TolqEngine.dll), the registered
// watch library (TolqWatch.dll) and the sample library (TolqTestLib.dll) as the value source,
// reached through COM only. A frame window with a debug window ("#32770", "Debug-Info") as
// the development environment has records what the watch point sends it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/TestDiagram.h"
#include "engine/include/TolqEngine.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "TolqWatch.h"

namespace {

using tolq::testing::MessageBoxCapture;

constexpr int kIndex = 5;               // the index the debug window hands out
constexpr int kPlainValueOutput = 1;    // the sample library's plain element: its own output
constexpr int kPlainValueInput = 2;     // ... and its own input
// The format a watch point that watches GUI messages is configured with in these tests: the
// debug window then records {number, intParam} of the message as number * 10 + intParam.
constexpr int kGuiRecordFormat = FORMAT_MEMBLOCK;

// One message the debug window received, with what its record held while it was sent.
struct Seen {
  UINT message = 0;
  int index = -1;
  int format = 0;
  int value = 0;
  int halt = -1;
  int instanceId = 0;
  std::string name;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << '{' << s.message << " index " << s.index << " format " << s.format << " value " << s.value
             << " halt " << s.halt << " instance " << s.instanceId << " name '" << s.name << "'}";
}

// A frame with a view window and the debug window as its children.
class DebugDisplay {
 public:
  DebugDisplay() {
    frame_.reset(CreateWindowExA(0, "STATIC", "Tolqide", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr));
    view_.reset(CreateWindowExA(0, "STATIC", "view", WS_CHILD, 0, 0, 300, 200, frame_.get(), nullptr,
                                GetModuleHandleA(nullptr), nullptr));
    debug_.reset(CreateWindowExA(0, "#32770", "Debug-Info", WS_CHILD, 0, 200, 300, 100, frame_.get(), nullptr,
                                 GetModuleHandleA(nullptr), nullptr));
    SetPropA(debug_.get(), "DebugDisplay", this);
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(debug_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DebugDisplay::Proc)));
  }
  ~DebugDisplay() {
    if (debug_)
      RemovePropA(debug_.get(), "DebugDisplay");
  }
  DebugDisplay(const DebugDisplay&) = delete;
  DebugDisplay& operator=(const DebugDisplay&) = delete;

  HWND view() const { return view_.get(); }
  const std::vector<Seen>& seen() const { return seen_; }
  // Runs inside HM_WATCHVALUE when it carries a halt request (the development environment's
  // nested message loop).
  std::function<void()> onHalt;
  // The tree block HM_WATCHSAVE hands out.
  std::string tree = std::string("tree\0block", 10);
  void Forget() { seen_.clear(); }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<DebugDisplay*>(GetPropA(window, "DebugDisplay"));
    if (!self || message < HM_WATCHADD || message > HM_WATCHSTOPMARK)
      return self ? CallWindowProcA(self->previous_, window, message, wParam, lParam)
                  : DefWindowProcA(window, message, wParam, lParam);
    Seen s;
    s.message = message;
    switch (message) {
      case HM_WATCHADD: {
        auto* add = reinterpret_cast<WatchAddRecord*>(lParam);
        s.format = static_cast<int>(wParam);
        s.instanceId = add->instanceId;
        s.halt = add->halt;
        s.name = add->name ? add->name : "";
        add->index = kIndex;
        s.index = kIndex;
        break;
      }
      case HM_WATCHVALUE: {
        const auto* value = reinterpret_cast<const WatchValueRecord*>(wParam);
        s.index = value->index;
        s.format = value->format;
        if (value->format == kGuiRecordFormat && value->value) {  // a GUI message: its number and intParam
          const auto* gui = static_cast<const GUIMESSAGE*>(value->value);
          s.value = gui->Message * 10 + gui->intParam;
        } else {
          s.value = value->value ? *static_cast<const int*>(value->value) : 0;
        }
        s.halt = value->halt;
        s.instanceId = static_cast<int>(lParam);
        break;
      }
      case HM_WATCHREMOVE:
        s.index = static_cast<int>(wParam);
        s.instanceId = static_cast<int>(lParam);
        break;
      case HM_WATCHSTOPMARK: {
        const auto* mark = reinterpret_cast<const WatchStopMark*>(lParam);
        s.index = mark->index;
        s.halt = mark->halt;
        s.instanceId = static_cast<int>(wParam);
        break;
      }
      case HM_WATCHSAVE: {
        auto* save = reinterpret_cast<WatchBlockRequest*>(lParam);
        s.index = save->index;
        s.instanceId = static_cast<int>(wParam);
        save->block->size = static_cast<int>(self->tree.size());
        save->block->block = self->tree.data();
        break;
      }
      case HM_WATCHRESTORE: {
        const auto* restore = reinterpret_cast<const WatchBlockRequest*>(lParam);
        s.index = restore->index;
        s.instanceId = static_cast<int>(wParam);
        const char* bytes = static_cast<const char*>(restore->block->block);
        s.name.assign(bytes, bytes + restore->block->size);
        break;
      }
      case HM_WATCHFREE: {
        const auto* release = reinterpret_cast<const WatchBlockRequest*>(lParam);
        s.instanceId = static_cast<int>(wParam);
        s.value = release->block && release->block->block == self->tree.data();  // the block it made
        break;
      }
      default:
        break;
    }
    self->seen_.push_back(s);
    if (message == HM_WATCHVALUE && s.halt == 1 && self->onHalt) {
      // A local message loop, as the development environment runs it while halted.
      PostMessageA(window, WM_NULL, 0, 0);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
      self->onHalt();
    }
    return 0;
  }

  tolq::UniqueWindow frame_;
  tolq::UniqueWindow view_;
  tolq::UniqueWindow debug_;
  WNDPROC previous_ = nullptr;
  std::vector<Seen> seen_;
};

// A diagram with the sample library's plain element P feeding the watch point W.
class WatchedDiagram : public tolq::testing::TestDiagram {
 public:
  WatchedDiagram() : TestDiagram("watch.wvr") {}

  void Standard(int id, int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE m{message, nullptr, intParam, vpParam};
    if (id == 0)
      get()->SendToRoot(&m);
    else
      get()->SendToNode(id, &m);
  }
};

// P's own input takes a GUI message's first word n and sends n + 1 on to W.
void Feed(WatchedDiagram& diagram, int source, int n) {
  GUIMESSAGE value{n - 1, nullptr, 0, nullptr};
  diagram->SendGuiToNode(source, &value);
}

TEST(WatchPoint, ReportsItsValuesToTheDebugWindowAndLeavesItWhenRemoved) {
  MessageBoxCapture boxes;
  DebugDisplay display;
  {
    WatchedDiagram diagram;
    ASSERT_TRUE(diagram.ok());
    const int source = diagram.Add(CLSID_TolqTestLib, TESTLIB_PLAIN);
    const int watch = diagram.Add(CLSID_TolqWatch, TOLQWATCH_WATCHPOINT);
    diagram.LabelGuiPins(source);
    diagram.LabelGuiPins(watch);
    ASSERT_EQ(diagram->Connect(source, kPlainValueOutput, watch, TOLQWATCH_VALUE_INPUT), ENGINE_OK);
    const int id = diagram->GetId();

    // Attach as the development environment does, configure as the diagram editor does.
    int instanceId = id;
    diagram.Standard(0, STDMSG_LEVELUP);
    diagram.Standard(0, STDMSG_INSTANCEID, 0, &instanceId);
    diagram.Standard(0, STDMSG_DISPLAYMODE, DISPLAYMODE_RUN, display.view());
    char name[] = "Zähler (Integer)";
    diagram.Standard(watch, STDMSG_WATCHCONFIG, FORMAT_INTEGER, name);
    Feed(diagram, source, 10);  // not shown yet: not reported
    EXPECT_TRUE(display.seen().empty());

    diagram.Standard(0, STDMSG_START);
    Feed(diagram, source, 41);
    diagram.Standard(watch, STDMSG_WATCHACTIVE, 1);
    // At the breakpoint the development environment halts in a nested loop; a value that
    // arrives meanwhile is reported without a second halt.
    display.onHalt = [&] { Feed(diagram, source, 7); };
    Feed(diagram, source, 42);
    display.onHalt = nullptr;
    diagram.Standard(0, STDMSG_STOP);
    diagram.Standard(0, STDMSG_START);  // shown already: not added twice
    Feed(diagram, source, 43);
    EXPECT_EQ(diagram->RemoveElement(watch), ENGINE_OK);
    Feed(diagram, source, 44);

    const std::vector<Seen> expected = {
        {HM_WATCHADD, kIndex, FORMAT_INTEGER, 0, 0, id, name},
        {HM_WATCHVALUE, kIndex, FORMAT_INTEGER, 41, 0, id, ""},
        {HM_WATCHSTOPMARK, kIndex, 0, 0, 1, id, ""},
        {HM_WATCHVALUE, kIndex, FORMAT_INTEGER, 42, 1, id, ""},
        {HM_WATCHVALUE, kIndex, FORMAT_INTEGER, 7, 0, id, ""},
        {HM_WATCHVALUE, kIndex, FORMAT_INTEGER, 43, 1, id, ""},
        {HM_WATCHREMOVE, kIndex, 0, 0, -1, id, ""},
    };
    EXPECT_EQ(display.seen(), expected);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Without a debug window (run time, component designer) a watch point sends nothing; a
// closed one takes its leave at once.
TEST(WatchPoint, SendsNothingWithoutADebugWindowAndLeavesOnClose) {
  MessageBoxCapture boxes;
  struct Case {
    const char* name;
    bool withDebugWindow;
    std::vector<UINT> expected;
  } cases[] = {
      {"no debug window", false, {}},
      {"closed by the host", true, {HM_WATCHADD, HM_WATCHREMOVE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DebugDisplay display;
    tolq::UniqueWindow lonelyView(CreateWindowExA(0, "STATIC", "alone", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    WatchedDiagram diagram;
    ASSERT_TRUE(diagram.ok());
    const int watch = diagram.Add(CLSID_TolqWatch, TOLQWATCH_WATCHPOINT);
    int instanceId = diagram->GetId();
    diagram.Standard(0, STDMSG_LEVELUP);
    diagram.Standard(0, STDMSG_INSTANCEID, 0, &instanceId);
    diagram.Standard(0, STDMSG_DISPLAYMODE, DISPLAYMODE_RUN, c.withDebugWindow ? display.view() : lonelyView.get());
    char name[] = "x";
    diagram.Standard(watch, STDMSG_WATCHCONFIG, FORMAT_INTEGER, name);
    diagram.Standard(0, STDMSG_START);
    diagram.Standard(0, STDMSG_CLOSE, 4);
    std::vector<UINT> seen;
    for (const Seen& s : display.seen())
      seen.push_back(s.message);
    EXPECT_EQ(seen, c.expected);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

// GUI message 77 asks a watch point for its breakpoint; it answers {77, 0, on, 0} on its GUI
// output (here wired to a second watch point that reports what it gets).
TEST(WatchPoint, AnswersTheBreakpointQueryOnItsGuiOutput) {
  MessageBoxCapture boxes;
  for (const int breakpoint : {0, 1}) {
    SCOPED_TRACE(breakpoint);
    DebugDisplay display;
    WatchedDiagram diagram;
    ASSERT_TRUE(diagram.ok());
    const int asked = diagram.Add(CLSID_TolqWatch, TOLQWATCH_WATCHPOINT);
    const int reporter = diagram.Add(CLSID_TolqWatch, TOLQWATCH_WATCHPOINT);
    diagram.LabelGuiPins(asked);
    ASSERT_EQ(diagram->Connect(asked, 1, reporter, TOLQWATCH_VALUE_INPUT), ENGINE_OK);
    int instanceId = diagram->GetId();
    diagram.Standard(0, STDMSG_LEVELUP);
    diagram.Standard(0, STDMSG_INSTANCEID, 0, &instanceId);
    diagram.Standard(0, STDMSG_DISPLAYMODE, DISPLAYMODE_RUN, display.view());
    char name[] = "GUI";
    diagram.Standard(reporter, STDMSG_WATCHCONFIG, kGuiRecordFormat, name);
    diagram.Standard(0, STDMSG_START);
    diagram.Standard(asked, STDMSG_WATCHACTIVE, breakpoint);
    display.Forget();
    GUIMESSAGE query{GUIMSG_BREAKFLAG, nullptr, 0, nullptr};
    diagram->SendGuiToNode(asked, &query);
    const std::vector<Seen> expected = {
        {HM_WATCHVALUE, kIndex, kGuiRecordFormat, GUIMSG_BREAKFLAG * 10 + breakpoint, 0, instanceId, ""}};
    EXPECT_EQ(display.seen(), expected);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The debug window's tree block of a shown watch point goes into the diagram's file and
// comes back to the debug window when the loaded diagram runs, with its configuration.
TEST(WatchPoint, KeepsItsConfigurationAndTheDebugWindowsTreeInTheFile) {
  MessageBoxCapture boxes;
  DebugDisplay display;
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "tolq_watch_state.wvr";
  char name[] = "Zähler";
  auto attach = [&](WatchedDiagram& diagram, int* instanceId) {
    *instanceId = diagram->GetId();
    diagram.Standard(0, STDMSG_LEVELUP);
    diagram.Standard(0, STDMSG_INSTANCEID, 0, instanceId);
    diagram.Standard(0, STDMSG_DISPLAYMODE, DISPLAYMODE_RUN, display.view());
  };
  int first = 0;
  {
    WatchedDiagram diagram;
    ASSERT_TRUE(diagram.ok());
    const int watch = diagram.Add(CLSID_TolqWatch, TOLQWATCH_WATCHPOINT);
    attach(diagram, &first);
    diagram.Standard(watch, STDMSG_WATCHCONFIG, FORMAT_FLOAT, name);
    diagram.Standard(0, STDMSG_START);
    ASSERT_EQ(diagram->Save(path.c_str()), ENGINE_OK);
    const std::vector<UINT> expected = {HM_WATCHADD, HM_WATCHSAVE, HM_WATCHFREE};
    std::vector<UINT> seen;
    for (const Seen& s : display.seen())
      seen.push_back(s.message);
    ASSERT_EQ(seen, expected);
    EXPECT_EQ(display.seen()[1].index, kIndex);
    EXPECT_EQ(display.seen()[2].value, 1) << "HM_WATCHFREE names the block HM_WATCHSAVE made";
  }
  display.Forget();
  {
    WatchedDiagram diagram;
    ASSERT_TRUE(diagram.ok());
    EngineInstance* loaded = nullptr;
    ASSERT_EQ(diagram.service()->LoadDiagram(path.c_str(), &loaded), ENGINE_OK);
    int instanceId = loaded->GetId();
    BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
    BSTMESSAGE notice{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
    BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_RUN, display.view()};
    BSTMESSAGE start{STDMSG_START, nullptr, 0, nullptr};
    for (BSTMESSAGE* m : {&levelUp, &notice, &mode, &start})
      loaded->SendToRoot(m);
    const std::vector<Seen> expected = {
        {HM_WATCHADD, kIndex, FORMAT_FLOAT, 0, 0, instanceId, name},
        {HM_WATCHRESTORE, kIndex, 0, 0, -1, instanceId, display.tree},
    };
    EXPECT_EQ(display.seen(), expected);
    loaded->Release();
  }
  std::remove(path.c_str());
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The staged element file: the watch component as the editor inserts it, its library found.
TEST(WatchPoint, ElementFileHoldsTheEditorAndAWorkingWatchPoint) {
  MessageBoxCapture boxes;
  const char* stage = std::getenv("TOLQ_STAGE_DIR");
  ASSERT_NE(stage, nullptr);
  const std::string path = std::string("Z:") + stage + "/gen/Debuginfo.gec";
  WatchedDiagram diagram;
  ASSERT_TRUE(diagram.ok());
  EngineInstance* loaded = nullptr;
  ASSERT_EQ(diagram.service()->LoadDiagram(path.c_str(), &loaded), ENGINE_OK) << path;
  ASSERT_NE(loaded, nullptr);
  const InfoRecord* info = loaded->GetInfo();
  ASSERT_NE(info->firstNode, nullptr);
  ASSERT_NE(info->firstNode->next, nullptr);
  const ComponentNode* element = info->firstNode->next;
  DWORD clsid[4] = {};
  loaded->GetComponentClsid(clsid, element->identity, KIND_ELEMENTARY);
  EXPECT_EQ(std::memcmp(clsid, &CLSID_TolqWatch, sizeof clsid), 0);
  EXPECT_EQ(loaded->GetComponentNumber(element->identity), TOLQWATCH_WATCHPOINT);
  EXPECT_STREQ(info->root->descriptor->names->name, "__Debug__Info__");
  EXPECT_EQ(info->root->descriptor->flags & TYPEFLAG_SINGLEELEMENT, TYPEFLAG_SINGLEELEMENT);
  EXPECT_EQ(loaded->GetInputCount(1, KIND_DIAGRAM), 5);  // reset, std, GUI, set-up, the value
  EXPECT_EQ(loaded->GetOutputCount(1, KIND_DIAGRAM), 2);
  int info4 = 0;
  EXPECT_EQ(loaded->GetConnectionInfo(0, 4, element->elementId, TOLQWATCH_VALUE_INPUT, &info4), ENGINE_OK);
  loaded->Release();
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
