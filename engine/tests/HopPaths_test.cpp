// The routing of one hop in every situation the short path of the message engine must
// leave to the full one or must survive: outer contexts, routing for another element, the
// log switched on or the wiring changed in the middle of a fan-out, elements removed and the
// instance closed while a fan-out runs, the loop guard's counts, hops across levels and out
// of the top level, a COM-only library between framework elements, and context slots
// reused after their diagram died; the same again where a framework element routes on the
// direct path.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClassTable.h"
#include "Delivery.h"
#include "EngineFixture.h"
#include "EngineState.h"
#include "MessageEngineImpl.h"
#include "testing/framework/sample/TolqTestLib.h"

namespace tolq::engine::testing {
namespace {

constexpr int kSecondOutput = 4;    // a second output of the recorders
constexpr int kPlainValueInput = 2;   // the sample library's plain element: value in
constexpr int kPlainValueOutput = 1;  // and value + 1 out
constexpr int kStartValue = 7;

// One value delivery as a recorder saw it.
struct Seen {
  std::vector<int> path;  // context records, then the element's id
  int input;
  int value;
  int depth;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{path";
  for (int id : s.path)
    *os << ' ' << id;
  *os << ", input " << s.input << ", value " << s.value << ", depth " << s.depth << '}';
}

int loopAnswer = 0;
int __stdcall AnswerLoop() { return loopAnswer; }

// Top level: the editor, then recorders A, B, C, D. A sends on its trigger; every case wires
// and hooks the rest itself.
class HopTest : public EngineTest {
 public:
  // For the cases of the table, which act on the fixture from outside.
  using EngineTest::instance;
  using EngineTest::Object;

 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddEditor();
    a = AddRecorder();
    b = AddRecorder();
    c = AddRecorder();
    d = AddRecorder();
  }
  void TearDown() override {
    Process().loopWarning = nullptr;
    if (engineCookie) {
      CoRevokeClassObject(engineCookie);
      engineCookie = 0;
    }
    EngineTest::TearDown();
  }

 public:
  void Wire(int from, int output, int to, int input) { ASSERT_EQ(instance->Connect(from, output, to, input), ENGINE_OK); }
  void Trigger() {
    BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
    instance->SendToNode(a, &m);
  }
  // A sends `values` on output 2 when triggered, `before` running first with its context.
  void SendFromA(std::vector<int> values, std::function<void(SCPU*)> before = nullptr) {
    Object(a).hook = [values, before](testlib::RecordingElement& self, SCPU* ctx, int input, void* data, int) {
      if (input != 1 || static_cast<BSTMESSAGE*>(data)->Message != kTrigger)
        return;
      if (before)
        before(ctx);
      for (int v : values)
        self.Send(ctx, testlib::kValueOutput, &v, sizeof v);
    };
  }
  // A's output 2 wired to B, C and D; A sends the start value.
  void FanOutFromA() {
    for (int to : {b, c, d})
      Wire(a, testlib::kValueOutput, to, testlib::kValueInput);
    SendFromA({kStartValue});
  }
  // Runs `once` the first time B receives a value.
  void OnFirstValueAtB(std::function<void(SCPU*)> once) {
    auto done = std::make_shared<bool>(false);  // the hook may be run from a copy
    Object(b).hook = [once, done](testlib::RecordingElement&, SCPU* ctx, int input, void*, int) {
      if (input == testlib::kValueInput && !*done) {
        *done = true;
        once(ctx);
      }
    };
  }
  // A's output 2 wired to B, its second output to C; A sends the start value, leaving its
  // context in `context` when one is given.
  void TwoOutputsFromA(SCPU** context = nullptr) {
    Wire(a, testlib::kValueOutput, b, testlib::kValueInput);
    Wire(a, kSecondOutput, c, testlib::kValueInput);
    SendFromA({kStartValue}, [context](SCPU* ctx) {
      if (context)
        *context = ctx;
    });
  }
  void CloseOnFirstValueAtB() {
    Instance* closing = instance;
    OnFirstValueAtB([closing](SCPU*) {
      BSTMESSAGE close{STDMSG_CLOSE, nullptr, 0, nullptr};
      closing->SendToRoot(&close);
    });
  }
  void RemoveOnFirstValueAtB(int id) {
    Instance* removing = instance;
    OnFirstValueAtB([removing, id](SCPU*) { EXPECT_EQ(removing->RemoveElement(id), ENGINE_OK); });
  }
  // 0, 1, ..., n - 1.
  static std::vector<int> Counting(int n) {
    std::vector<int> values(n);
    for (int i = 0; i < n; ++i)
      values[i] = i;
    return values;
  }
  // A component in the top level with one recorder (or the sample library's plain element)
  // inside, fed from A's output 2 and passing its value + 1 on to the component's output;
  // its id and the inner one.
  std::pair<int, int> ComponentFedByA(bool plainInside = false) {
    const int k = AddComponent();
    EXPECT_EQ(instance->EnterElement(k), ENGINE_OK);
    Diagram& inner = instance->cursor();
    AddEditor();
    const int e = plainInside ? AddPlain() : AddRecorder();
    const int in = instance->AddBoundaryPin(inner, false, FORMAT_INTEGER);
    const int out = instance->AddBoundaryPin(inner, true, FORMAT_INTEGER);
    EXPECT_EQ(instance->Connect(0, in, e, plainInside ? kPlainValueInput : testlib::kValueInput), ENGINE_OK);
    EXPECT_EQ(instance->Connect(e, plainInside ? kPlainValueOutput : testlib::kValueOutput, 0, out), ENGINE_OK);
    if (!plainInside)
      PassOn(Object(e, &inner));
    EXPECT_EQ(instance->LeaveElement(), ENGINE_OK);
    EXPECT_EQ(instance->Connect(a, testlib::kValueOutput, k, in), ENGINE_OK);
    componentOutput = out;
    return {k, e};
  }
  // The framework's elements reach this process's message engine.
  void RegisterMessageEngine() {
    IClassFactory* factory = NewClassFactory(&CreateMessageEngine);
    ASSERT_EQ(CoRegisterClassObject(CLSID_MessageEngine, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &engineCookie), S_OK);
    factory->Release();
  }
  int AddPlain() {
    int id = -1, identity = -1;
    EXPECT_EQ(CreateElementOf(*instance, CLSID_TolqTestLib, TESTLIB_PLAIN, &id, &identity), ENGINE_OK)
        << "TolqTestLib.dll not registered?";
    return id;
  }
  // A plain element P fed from A's output 2, wired on to `targets`; A sends `values`.
  int PlainFedByA(std::vector<int> targets, std::vector<int> values = {kStartValue}) {
    const int p = AddPlain();
    Wire(a, testlib::kValueOutput, p, kPlainValueInput);
    for (int to : targets)
      Wire(p, kPlainValueOutput, to, testlib::kValueInput);
    SendFromA(values);
    return p;
  }
  // The element took the direct path when it was created (its handlers are the engine's to call).
  bool TakesDirectPath(int id, const Diagram* level = nullptr) {
    const Element* e = (level ? *level : instance->top()).Find(id);
    return e && e->direct.handlers;
  }

  std::vector<Seen> Values() const {
    std::vector<Seen> seen;
    for (const auto& delivery : Log())
      if (delivery.input == testlib::kValueInput)
        seen.push_back({delivery.path, delivery.input, delivery.firstWord, delivery.depth});
    return seen;
  }
  // The instance running, the loop guard at these thresholds, its question answered with stop.
  void RunWithLoopGuard(int maxDepth, int maxDeliveries) {
    Dispatcher::Get().SetThresholds(maxDepth, maxDeliveries);
    Process().loopWarning = &AnswerLoop;
    loopAnswer = 0;
    BSTMESSAGE start{STDMSG_START, nullptr, 0, nullptr};
    instance->SendToRoot(&start);
  }
  int LogEntriesOf(int kind) {
    const LogRecord* log = instance->GetLog();
    int n = 0;
    for (int i = 0; i < log->count; ++i)
      n += log->entries[i].kind == kind;
    return n;
  }

  int a = 0, b = 0, c = 0, d = 0;
  int componentOutput = 0;
  DWORD engineCookie = 0;
};

constexpr int kIn = testlib::kValueInput;
constexpr int kOut = testlib::kValueOutput;

struct Case {
  const char* name;
  // Wires and hooks; may run triggers of its own. Then A is triggered once.
  std::function<void(HopTest&)> arrange;
  std::function<std::vector<Seen>(const HopTest&)> expected;
  std::function<void(HopTest&)> check;  // more to check afterwards, or null
};

TEST_F(HopTest, EveryHopReachesWhatTheFullRoutingWouldReach) {
  int components[4] = {};  // ids made by a case's arrangement, for its expectation
  const Case cases[] = {
      {"the receiving element of the innermost delivery routes, in wire order",
       [](HopTest& t) {
         t.Wire(t.a, kOut, t.b, kIn);
         t.Wire(t.a, kOut, t.c, kIn);
         t.SendFromA({kStartValue});
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 7, 2}, {{t.c}, kIn, 7, 2}}; }, nullptr},
      {"an element routes with the context of an outer delivery",
       [](HopTest& t) {
         static SCPU* outer = nullptr;
         t.TwoOutputsFromA(&outer);
         const int a = t.a;
         t.OnFirstValueAtB([a](SCPU*) {
           int v = 8;
           EXPECT_EQ(Dispatcher::Get().RouteOutput(outer, a, kSecondOutput, &v, sizeof v), S_OK);
         });
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 7, 2}, {{t.c}, kIn, 8, 3}}; }, nullptr},
      {"an element routes another element's output with its own context",
       [](HopTest& t) {
         t.TwoOutputsFromA();
         const int a = t.a;
         t.OnFirstValueAtB([a](SCPU* own) {
           int v = 9;
           EXPECT_EQ(Dispatcher::Get().RouteOutput(own, a, kSecondOutput, &v, sizeof v), S_OK);
         });
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 7, 2}, {{t.c}, kIn, 9, 3}}; }, nullptr},
      {"logging switched on by an element in the middle of a fan-out",
       [](HopTest& t) {
         t.FanOutFromA();
         Instance* instance = t.instance;
         t.OnFirstValueAtB([instance](SCPU*) { instance->SetLogOptions(LOGOPT_INPUTS | LOGOPT_OUTPUTS); });
       },
       [](const HopTest& t) {
         return std::vector<Seen>{{{t.b}, kIn, 7, 2}, {{t.c}, kIn, 7, 2}, {{t.d}, kIn, 7, 2}};
       },
       [](HopTest& t) {
         EXPECT_EQ(t.LogEntriesOf(LOGKIND_INPUT), 2);   // C and D, after B switched it on
         EXPECT_EQ(t.LogEntriesOf(LOGKIND_OUTPUT), 0);  // A's output was routed before
       }},
      {"a delivery rewires the diagram during a fan-out: the next output takes the new wires",
       [](HopTest& t) {
         t.Wire(t.a, kOut, t.b, kIn);
         t.Wire(t.a, kOut, t.c, kIn);
         t.SendFromA({7, 8});
         HopTest* test = &t;
         t.OnFirstValueAtB([test](SCPU*) {
           EXPECT_EQ(test->instance->Disconnect(test->a, kOut, test->c, kIn), ENGINE_OK);
           EXPECT_EQ(test->instance->Connect(test->a, kOut, test->d, kIn), ENGINE_OK);
         });
       },
       [](const HopTest& t) {
         return std::vector<Seen>{{{t.b}, kIn, 7, 2}, {{t.c}, kIn, 7, 2}, {{t.b}, kIn, 8, 2}, {{t.d}, kIn, 8, 2}};
       },
       nullptr},
      {"an element removed during a fan-out gets nothing more",
       [](HopTest& t) {
         t.FanOutFromA();
         t.RemoveOnFirstValueAtB(t.c);
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 7, 2}, {{t.d}, kIn, 7, 2}}; }, nullptr},
      {"the instance closed in the middle of a fan-out",
       [](HopTest& t) {
         t.FanOutFromA();
         t.CloseOnFirstValueAtB();
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 7, 2}}; }, nullptr},
      {"the loop guard counts deliveries as before: the 51st of the call asks and stops",
       [](HopTest& t) {
         t.RunWithLoopGuard(0, 50);
         t.Wire(t.a, kOut, t.b, kIn);
         t.SendFromA(Counting(200));
       },
       [](const HopTest& t) {
         std::vector<Seen> seen;
         for (int i = 0; i < 49; ++i)  // the trigger is delivery 1
           seen.push_back({{t.b}, kIn, i, 2});
         return seen;
       },
       [](HopTest& t) { EXPECT_EQ(t.LogEntriesOf(LOGKIND_ERROR), 1); }},
      {"the loop guard stops a ping-pong at the depth threshold",
       [](HopTest& t) {
         t.RunWithLoopGuard(16, 0);
         t.Wire(t.a, kOut, t.b, kIn);
         t.Wire(t.b, kOut, t.a, kIn);
         PassOn(t.Object(t.b));
         auto pass = [](testlib::RecordingElement& self, SCPU* ctx, int input, void* data, int) {
           int v = input == kIn ? *static_cast<int*>(data) + 1 : 0;
           if (input == kIn || (input == 1 && static_cast<BSTMESSAGE*>(data)->Message == kTrigger))
             self.Send(ctx, kOut, &v, sizeof v);
         };
         t.Object(t.a).hook = pass;
       },
       [](const HopTest& t) {
         std::vector<Seen> seen;
         for (int depth = 2; depth <= 16; ++depth)
           seen.push_back({{depth % 2 ? t.a : t.b}, kIn, depth - 2, depth});
         return seen;
       },
       [](HopTest& t) { EXPECT_EQ(t.LogEntriesOf(LOGKIND_ERROR), 1); }},
      {"hops into a component, out of it, and out of the top level",
       [&components](HopTest& t) {
         auto [k, e] = t.ComponentFedByA();
         components[0] = k;
         components[1] = e;
         const int topOut = t.instance->AddBoundaryPin(t.instance->top(), true, FORMAT_INTEGER);
         t.Wire(k, t.componentOutput, t.b, kIn);
         t.Wire(t.b, kOut, 0, topOut);
         PassOn(t.Object(t.b));
         t.instance->SetLogOptions(LOGOPT_HIERARCHY);
         t.SendFromA({kStartValue});
       },
       [&components](const HopTest& t) {
         return std::vector<Seen>{{{components[0], components[1]}, kIn, 7, 2}, {{t.b}, kIn, 8, 3}};
       },
       [](HopTest& t) { EXPECT_EQ(t.LogEntriesOf(LOGKIND_HIERARCHY), 2); }},
      {"a COM-only library between framework elements",
       [&components](HopTest& t) {
         t.RegisterMessageEngine();
         const int first = t.AddPlain(), second = t.AddPlain();
         components[0] = first;
         t.Wire(t.a, kOut, first, kPlainValueInput);
         t.Wire(first, kPlainValueOutput, t.b, kIn);
         t.Wire(t.b, kOut, second, kPlainValueInput);
         t.Wire(second, kPlainValueOutput, t.c, kIn);
         PassOn(t.Object(t.b));
         t.SendFromA({kStartValue});
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 8, 3}, {{t.c}, kIn, 10, 5}}; }, nullptr},
      {"a context slot used again after its diagram died",
       [&components](HopTest& t) {
         auto [k1, e1] = t.ComponentFedByA();
         t.SendFromA({kStartValue});
         t.Trigger();
         ASSERT_EQ(t.instance->RemoveElement(k1), ENGINE_OK);
         auto [k2, e2] = t.ComponentFedByA();
         components[0] = k1;
         components[1] = e1;
         components[2] = k2;
         components[3] = e2;
       },
       [&components](const HopTest&) {
         return std::vector<Seen>{{{components[0], components[1]}, kIn, 7, 2},
                                  {{components[2], components[3]}, kIn, 7, 2}};
       },
       nullptr},
  };
  // The same situations where a framework element routes (the direct path), 8 being the
  // start value + 1 from P.
  const Case directCases[] = {
      {"a framework element fans out on the direct path, in wire order",
       [&components](HopTest& t) { components[0] = t.PlainFedByA({t.b, t.c, t.d}); },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 8, 3}, {{t.c}, kIn, 8, 3}, {{t.d}, kIn, 8, 3}}; },
       [&components](HopTest& t) { EXPECT_TRUE(t.TakesDirectPath(components[0])); }},
      {"logging switched on in the middle of a framework element's fan-out",
       [](HopTest& t) {
         t.PlainFedByA({t.b, t.c, t.d});
         Instance* instance = t.instance;
         t.OnFirstValueAtB([instance](SCPU*) { instance->SetLogOptions(LOGOPT_INPUTS | LOGOPT_OUTPUTS); });
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 8, 3}, {{t.c}, kIn, 8, 3}, {{t.d}, kIn, 8, 3}}; },
       [](HopTest& t) {
         EXPECT_EQ(t.LogEntriesOf(LOGKIND_INPUT), 2);
         EXPECT_EQ(t.LogEntriesOf(LOGKIND_OUTPUT), 0);
       }},
      {"a delivery rewires a framework element's fan-out: its next output takes the new wires",
       [](HopTest& t) {
         const int p = t.PlainFedByA({t.b, t.c}, {7, 8});
         HopTest* test = &t;
         t.OnFirstValueAtB([test, p](SCPU*) {
           EXPECT_EQ(test->instance->Disconnect(p, kPlainValueOutput, test->c, kIn), ENGINE_OK);
           EXPECT_EQ(test->instance->Connect(p, kPlainValueOutput, test->d, kIn), ENGINE_OK);
         });
       },
       [](const HopTest& t) {
         return std::vector<Seen>{{{t.b}, kIn, 8, 3}, {{t.c}, kIn, 8, 3}, {{t.b}, kIn, 9, 3}, {{t.d}, kIn, 9, 3}};
       },
       nullptr},
      {"an element removed during a framework element's fan-out gets nothing more",
       [](HopTest& t) {
         t.PlainFedByA({t.b, t.c, t.d});
         t.RemoveOnFirstValueAtB(t.c);
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 8, 3}, {{t.d}, kIn, 8, 3}}; }, nullptr},
      {"the instance closed in the middle of a framework element's fan-out",
       [](HopTest& t) {
         t.PlainFedByA({t.b, t.c, t.d});
         t.CloseOnFirstValueAtB();
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 8, 3}}; }, nullptr},
      {"the loop guard counts deliveries to framework elements: the 51st of the call asks and stops",
       [](HopTest& t) {
         t.RunWithLoopGuard(0, 50);
         t.PlainFedByA({t.b}, Counting(200));
       },
       [](const HopTest& t) {
         std::vector<Seen> seen;
         for (int i = 0; i < 24; ++i)  // the trigger is delivery 1, then P and B in turn
           seen.push_back({{t.b}, kIn, i + 1, 3});
         return seen;
       },
       [](HopTest& t) { EXPECT_EQ(t.LogEntriesOf(LOGKIND_ERROR), 1); }},
      {"the loop guard stops a ping-pong through a framework element at the depth threshold, call after call",
       [](HopTest& t) {
         t.RunWithLoopGuard(16, 0);
         const int p = t.PlainFedByA({t.b});
         t.Wire(t.b, kOut, p, kPlainValueInput);
         PassOn(t.Object(t.b));
         t.Trigger();  // and once more below: no slot beyond the threshold may be left for the short path
       },
       [](const HopTest& t) {
         std::vector<Seen> seen;
         for (int call = 0; call < 2; ++call)
           for (int depth = 3; depth <= 15; depth += 2)
             seen.push_back({{t.b}, kIn, kStartValue + depth - 2, depth});
         return seen;
       },
       [](HopTest& t) { EXPECT_EQ(t.LogEntriesOf(LOGKIND_ERROR), 2); }},
      {"a framework element inside a component routes out of it",
       [&components](HopTest& t) {
         auto [k, p] = t.ComponentFedByA(true);
         components[0] = k;
         components[1] = p;
         t.Wire(k, t.componentOutput, t.b, kIn);
         t.SendFromA({kStartValue});
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 8, 3}}; },
       [&components](HopTest& t) {
         EXPECT_TRUE(t.TakesDirectPath(components[1], t.instance->top().Find(components[0])->inner.get()));
       }},
      {"a context slot used again after the diagram of a framework element died",
       [](HopTest& t) {
         auto [k1, p1] = t.ComponentFedByA(true);
         t.Wire(k1, t.componentOutput, t.b, kIn);
         t.SendFromA({kStartValue});
         t.Trigger();
         ASSERT_EQ(t.instance->RemoveElement(k1), ENGINE_OK);
         auto [k2, p2] = t.ComponentFedByA(true);
         t.Wire(k2, t.componentOutput, t.b, kIn);
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.b}, kIn, 8, 3}, {{t.b}, kIn, 8, 3}}; }, nullptr},
      {"a framework element's delivery is marked while it routes; its slot used again through ITolqDll is no "
       "framework element's",
       [](HopTest& t) {
         t.PlainFedByA({t.c});          // A -> P -> C first,
         t.Wire(t.a, kOut, t.b, kIn);  // then A -> B in the slot P had
         t.Object(t.c).hook = [](testlib::RecordingElement&, SCPU* own, int input, void*, int) {
           if (input != kIn)
             return;
           const std::uintptr_t routing = Dispatcher::Get().ContextAt(own->depth - 1)->receiver;
           EXPECT_EQ(routing & kDirectMarks, kDirectRouting) << "P's delivery while P routes";
           EXPECT_NE(routing & ~kDirectMarks, 0u) << "names P";
         };
         t.OnFirstValueAtB([](SCPU* own) { EXPECT_EQ(Dispatcher::Get().ContextAt(own->depth)->receiver, 0u); });
       },
       [](const HopTest& t) { return std::vector<Seen>{{{t.c}, kIn, 8, 3}, {{t.b}, kIn, 7, 2}}; }, nullptr},
  };
  auto run = [this](const Case& c) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.arrange(*this);
    Trigger();
    EXPECT_EQ(Values(), c.expected(*this));
    if (c.check)
      c.check(*this);
  };
  for (const Case& c : cases)
    run(c);
  for (const Case& c : directCases)
    run(c);
}

// A route finds its table current again without building it anew while only another
// instance changed; a change of its own instance is seen at the next route.
TEST_F(HopTest, ATableStaysWhileOnlyAnotherInstanceChanges) {
  Wire(a, kOut, b, kIn);
  SendFromA({kStartValue});
  Trigger();
  const FanOutSet* table = instance->top().Find(a)->fanOut;

  Instance* other = Instance::Create("other");
  int ids[2] = {}, identity = 0;
  for (int& id : ids)
    ASSERT_EQ(CreateElementOf(*other, testlib::CLSID_RecordingLibrary, testlib::kRecorder, &id, &identity), ENGINE_OK);
  ASSERT_EQ(other->Connect(ids[0], kOut, ids[1], kIn), ENGINE_OK);
  Trigger();
  EXPECT_EQ(instance->top().Find(a)->fanOut, table) << "another instance's wiring changed";
  other->Release();

  Wire(a, kOut, c, kIn);
  Trigger();
  EXPECT_NE(instance->top().Find(a)->fanOut, table) << "the own wiring changed";
  const std::vector<Seen> expected{{{b}, kIn, kStartValue, 2}, {{b}, kIn, kStartValue, 2},
                                   {{b}, kIn, kStartValue, 2}, {{c}, kIn, kStartValue, 2}};
  EXPECT_EQ(Values(), expected);
}

}  // namespace
}  // namespace tolq::engine::testing
