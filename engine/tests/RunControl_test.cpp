// Run control: the flags the engine keeps from the standard messages it delivers, cycles
// and reset pulses, the end request, and the loop guard (callback 0, 1, none, re-entrant
// stop, the depth cap that protects the stack).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CycleResult.h"
#include "Delivery.h"
#include "EngineFixture.h"
#include "EngineState.h"

namespace tolq::engine::testing {
namespace {

// Plain globals, because the engine takes the callback as a bare function pointer that can carry
// no state. SetUp resets the counter and g_stopFrom but not the answer, so a test that installs
// LoopCallback sets g_callbackAnswer itself.
int g_callbackCalls = 0;
int g_callbackAnswer = 0;
Instance* g_stopFrom = nullptr;  // when set, the callback stops that instance's run first

// With g_stopFrom set, the stop is sent while the looping delivery is still on the stack, so the
// engine is re-entered before it has its answer.
int __stdcall LoopCallback() {
  ++g_callbackCalls;
  if (g_stopFrom) {
    BSTMESSAGE stop{STDMSG_STOP, nullptr, 0, nullptr};
    g_stopFrom->SendToRoot(&stop);
  }
  return g_callbackAnswer;
}

// Works on whatever the log holds since the last Clear; an empty log gives 0.
int MaxDepth() {
  int depth = 0;
  for (const auto& d : testlib::DeliveryLog())
    depth = std::max(depth, d.depth);
  return depth;
}

// firstWord is compared with the message number, so for a BSTMESSAGE on input 1 this counts how
// many elements received it.
int CountOf(int input, int message) {
  return static_cast<int>(std::count_if(testlib::DeliveryLog().begin(), testlib::DeliveryLog().end(),
                                        [&](const testlib::Delivery& d) {
                                          return d.input == input && d.firstWord == message;
                                        }));
}

// Entry text b is tested for null before a std::string is built from it. The comparison with 0
// demands that the text begins with the word, not merely contains it.
bool LogHasError(Instance& instance) {
  const LogRecord* log = instance.GetLog();
  for (int i = 0; i < log->count; ++i)
    if (log->entries[i].kind == LOGKIND_ERROR && log->entries[i].b &&
        std::string(reinterpret_cast<const char*>(log->entries[i].b)).find("Endlosschleife") == 0)
      return true;
  return false;
}

// Wires two recorders into a ring: output 2 of each feeds input 3 of the other. A value sent once
// on a's output 2 therefore circulates, one level deeper per hop, until the engine cuts it off.
class LoopTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_callbackCalls = 0;
    g_stopFrom = nullptr;
    AddEditor();
    a = AddRecorder();
    b = AddRecorder();
    ASSERT_EQ(instance->Connect(a, 2, b, 3), ENGINE_OK);
    ASSERT_EQ(instance->Connect(b, 2, a, 3), ENGINE_OK);
    PassOn(Object(a));
    PassOn(Object(b));
    // Keeps the hook PassOn installed and wraps it, so a still forwards what reaches it after the
    // trigger has injected the first value.
    auto pass = Object(a).hook;
    Object(a).hook = [pass](testlib::RecordingElement& self, SCPU* ctx, int input, void* data, int size) {
      // The input is checked before the cast: only input 1 carries a BSTMESSAGE here, while the
      // ring delivers a 4-byte int on input 3.
      if (input == 1 && static_cast<BSTMESSAGE*>(data)->Message == kTrigger) {
        int v = 0;
        self.Send(ctx, 2, &v, 4);
      }
      pass(self, ctx, input, data, size);
    };
  }
  // The callback goes first, so nothing the base teardown does can still reach LoopCallback.
  void TearDown() override {
    Process().loopWarning = nullptr;
    EngineTest::TearDown();
  }
  // Clears the log afterwards so that the deliveries of the start message do not enter MaxDepth or
  // CountOf.
  void Start() {
    BSTMESSAGE start{STDMSG_START, nullptr, 0, nullptr};
    instance->SendToRoot(&start);
    Log().clear();
  }
  void Kick() {
    BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
    instance->SendToNode(a, &m);
  }
  int a = 0, b = 0;
};

TEST_F(LoopTest, TheCallbackDecidesWhetherAnEndlessFlowGoesOn) {
  struct Case {
    const char* name;
    bool running;
    bool callback;
    int answer;
    int expectedCalls;
    int expectedMaxDepth;  // thresholds (16, 0): loop at 16, cap at 32
    bool logged;
  };
  // In the third row the callback is asked once at depth 16 and not again on the way to 32, hence
  // one call. In the last row its answer plays no part, since an instance that is not running
  // never asks.
  const Case cases[] = {
      {"callback 0 stops the flow", true, true, 0, 1, 16, true},
      {"no callback counts as 0", true, false, 0, 0, 16, true},
      {"callback 1 goes on up to the depth cap", true, true, 1, 1, 32, true},
      {"not running: only the depth cap", false, true, 0, 0, 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One TEST_F gets one fixture, so each row rebuilds it by hand to start with a stopped
    // instance, an empty log and a zero counter. The framework's own TearDown then matches the
    // last SetUp.
    TearDown();
    SetUp();
    Dispatcher::Get().SetThresholds(16, 0);
    Process().loopWarning = c.callback ? &LoopCallback : nullptr;
    g_callbackAnswer = c.answer;
    if (c.running)
      Start();
    Kick();
    EXPECT_EQ(g_callbackCalls, c.expectedCalls);
    EXPECT_EQ(MaxDepth(), c.expectedMaxDepth);
    EXPECT_EQ(LogHasError(*instance), c.logged);
    // The next outermost call starts afresh.
    Log().clear();
    BSTMESSAGE probe{5, nullptr, 0, nullptr};
    instance->SendToNode(b, &probe);
    EXPECT_EQ(CountOf(1, 5), 1);
  }
}

TEST_F(LoopTest, TheCallbackMayStopTheRunReentrantly) {
  Dispatcher::Get().SetThresholds(16, 0);
  Process().loopWarning = &LoopCallback;
  g_callbackAnswer = 0;
  g_stopFrom = instance;
  Start();
  ASSERT_TRUE(instance->running());
  Kick();
  // One call only: delivering the stop from inside the callback must not raise a second warning.
  EXPECT_EQ(g_callbackCalls, 1);
  EXPECT_FALSE(instance->running());
  EXPECT_EQ(CountOf(1, STDMSG_STOP), 3);  // the editor and both elements got the stop
  // Leaves one level above the threshold of 16 for the stop, which is delivered from within the
  // flow.
  EXPECT_LE(MaxDepth(), 17);
}

TEST_F(LoopTest, TooManyDeliveriesInOneCallAlsoCountAsALoop) {
  Dispatcher::Get().SetThresholds(0, 50);  // depth 256 is never reached by a flat flood
  Process().loopWarning = &LoopCallback;
  g_callbackAnswer = 0;
  Object(a).hook = [](testlib::RecordingElement& self, SCPU* ctx, int input, void* data, int) {
    if (input == 1 && static_cast<BSTMESSAGE*>(data)->Message == kTrigger)
      for (int i = 0; i < 200; ++i)
        self.Send(ctx, 2, &i, 4);
  };
  // Without a hook b does not return the values to a, so the flood stays flat and only the
  // delivery count can trip the guard.
  Object(b).hook = nullptr;
  Start();
  Kick();
  EXPECT_EQ(g_callbackCalls, 1);
  const int received = static_cast<int>(Paths(3).size());
  EXPECT_GT(received, 0);
  // The hook still calls Send 200 times; the bound shows that the later sends deliver nothing. It
  // is looser than 50 because the count need not consist of b's deliveries alone.
  EXPECT_LT(received, 60);  // the flood of 200 was cut off after about 50 deliveries
}

TEST_F(LoopTest, TheDepthCapHoldsWhateverTheThresholdsSay) {
  Dispatcher::Get().SetThresholds(100000, 0);
  EXPECT_LE(Dispatcher::Get().hardDepthCap(), Dispatcher::kDepthLimit);
  Kick();  // not running: runs until the cap
  // Equality shows that the flow really reached the cap and did not end earlier for another
  // reason.
  EXPECT_EQ(MaxDepth(), Dispatcher::Get().hardDepthCap());
  EXPECT_TRUE(LogHasError(*instance));
}

// --- Cycles, reset, flags ---------------------------------------------------------------

TEST_F(EngineTest, ResetPulsesInputZeroOfEveryElementAndCyclesPulseComputePins) {
  AddEditor();
  const int a = AddRecorder();
  const int k = AddComponent();
  // What is added until LeaveElement lands inside component k, where ids start again: the inner
  // editor is 1 as well, hence the path {k, 1} below. The component itself gets no pulse, only its
  // contents.
  ASSERT_EQ(instance->EnterElement(k), ENGINE_OK);
  AddEditor();
  const int e = AddRecorder();
  instance->LeaveElement();
  EXPECT_EQ(instance->Reset(), ENGINE_OK);
  EXPECT_EQ(Paths(0), (std::vector<std::vector<int>>{{1}, {a}, {k, 1}, {k, e}}));
  Log().clear();
  // No element has a COMPUTE input: the cycle pulses nothing and says that none is needed.
  EXPECT_EQ(instance->ProcessCycle(), ENGINE_S_NOCYCLEWORK);
  EXPECT_TRUE(Log().empty());
  // With one, the cycle pulses it and asks for the next.
  ComponentNode* node = instance->GetInfo()->firstNode;
  while (node && node->elementId != a)
    node = node->next;
  ASSERT_TRUE(node && node->descriptor && node->descriptor->tableA.count > 0);
  // Writes the pin format straight into the node's descriptor, which is enough for the next cycle
  // to pick the element up.
  node->descriptor->tableA.pins[0].format = FORMAT_COMPUTE;
  EXPECT_EQ(instance->ProcessCycle(), ENGINE_OK);
  EXPECT_EQ(Paths(0), (std::vector<std::vector<int>>{{a}}));
}

TEST_F(EngineTest, StandardMessagesSetTheRunFlagsAndCloseStopsTheFlows) {
  AddEditor();
  const int a = AddRecorder();
  struct Step {
    int message;
    bool running;
  };
  // Ends on a start so that the close below arrives during a run.
  const Step steps[] = {{STDMSG_PREPARESTEP, false}, {STDMSG_START, true}, {STDMSG_STOP, false}, {STDMSG_START, true}};
  for (const Step& s : steps) {
    BSTMESSAGE m{s.message, nullptr, 0, nullptr};
    instance->SendToRoot(&m);
    EXPECT_EQ(instance->running(), s.running) << "after " << s.message;
  }
  BSTMESSAGE close{STDMSG_CLOSE, nullptr, 4, nullptr};
  instance->SendToRoot(&close);
  EXPECT_EQ(CountOf(1, STDMSG_CLOSE), 2);
  Log().clear();
  BSTMESSAGE after{5, nullptr, 0, nullptr};
  instance->SendToNode(a, &after);
  EXPECT_TRUE(Log().empty());
}

TEST_F(EngineTest, EndRequestLeavingTheTopLevelPostsEndInstanceToTheFrame) {
  HWND frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  HWND view = CreateWindowExA(0, "STATIC", "view", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
  const int editor = AddEditor();
  // The message names only the child view, yet the end request is expected at its parent, the
  // frame.
  BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_RUN, view};
  instance->SendToRoot(&mode);
  Object(editor).hook = [](testlib::RecordingElement& self, SCPU* ctx, int input, void* data, int) {
    if (input == 1 && static_cast<BSTMESSAGE*>(data)->Message == kTrigger) {
      BSTMESSAGE end{STDMSG_ENDREQUEST, nullptr, 0, nullptr};
      self.Send(ctx, 0, &end, sizeof end);  // standard output -> diagram standard output
    }
  };
  BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
  instance->SendToNode(editor, &m);
  MSG msg{};
  // The request is posted, not sent, so it waits in this thread's queue; the filter takes that one
  // message for the frame and ignores other window traffic.
  ASSERT_TRUE(PeekMessageA(&msg, frame, HM_ENDINSTANCE, HM_ENDINSTANCE, PM_REMOVE));
  EXPECT_EQ(static_cast<int>(msg.wParam), instance->GetId());
  EXPECT_EQ(msg.lParam, 0);
  DestroyWindow(frame);
}

TEST_F(EngineTest, IsModifiedIsExactlyZeroOrOneAndEditsMarkIt) {
  EXPECT_EQ(instance->IsModified(), 0);
  // No EndModification follows: opening a modification already sets the mark.
  instance->BeginModification();
  EXPECT_EQ(instance->IsModified(), 1);
}

}  // namespace
}  // namespace tolq::engine::testing
