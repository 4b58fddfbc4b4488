// Routing of outputs through the fan-out tables: wire order, boundary crossing into and out
// of components, instance paths in the contexts, and every host-started delivery target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Delivery.h"
#include "EngineFixture.h"

namespace tolq::engine::testing {
namespace {

using Path = std::vector<int>;

// --- Wire order -------------------------------------------------------------------------

struct OrderCase {
  const char* name;
  // Both lists count receivers from 0 in the order they are wired. They are not element ids, which
  // exist only once the recorders have been added.
  std::vector<int> infos;        // order value of the wire to receiver i (-1: plain Connect)
  std::vector<int> expected;     // receivers (0-based) in delivery order
};

// Wires of one output are served by ascending order value, and equal values keep the order of
// wiring. For {5, 1, 5} receiver 1 comes first, then 0 and 2.
TEST_F(EngineTest, FanOutFollowsTheWiresOrderValues) {
  const OrderCase cases[] = {
      {"appended in wiring order", {-1, -1, -1}, {0, 1, 2}},
      {"order values reverse it", {3, 2, 1}, {2, 1, 0}},
      {"equal values keep wiring order", {5, 1, 5}, {1, 0, 2}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts on a fresh instance; otherwise the wires and log entries of the case before
    // would still be there.
    TearDown();
    SetUp();
    AddEditor();
    const int sender = AddRecorder();
    std::vector<int> receivers;
    for (int info : c.infos) {
      const int r = AddRecorder();
      receivers.push_back(r);
      const int result = info < 0 ? instance->Connect(sender, 2, r, 3)
                                  : instance->ConnectWithInfo(sender, 2, r, 3, info);
      ASSERT_EQ(result, ENGINE_OK);
    }
    for (size_t i = 0; i < receivers.size(); ++i) {
      int info = 0;
      ASSERT_EQ(instance->GetConnectionInfo(sender, 2, receivers[i], 3, &info), ENGINE_OK);
      // A plain Connect takes the highest value so far plus one, so three of them get 1, 2 and 3.
      // The formula i + 1 holds only while a case does not mix plain and explicit wires.
      EXPECT_EQ(info, c.infos[i] >= 0 ? c.infos[i] : static_cast<int>(i) + 1);  // Connect appends max + 1
    }
    // Arms the sender to answer the trigger on its standard input by sending 42 on output 2.
    // Nothing is routed until SendToNode delivers that trigger.
    SendOnStandard(Object(sender), kTrigger, 2, 42);
    BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
    instance->SendToNode(sender, &m);
    std::vector<Path> expected;
    for (int i : c.expected)
      expected.push_back({receivers[i]});
    EXPECT_EQ(Paths(3), expected);
  }
}

// A wire is identified by both elements and both pins. A.2 to B.3 and A.2 to B.4 are therefore two
// wires, while repeating the first reports success and adds nothing.
TEST_F(EngineTest, SameOutputWiredTwiceDeliversTwiceButAnIdenticalWireIsKeptOnce) {
  AddEditor();
  const int a = AddRecorder(), b = AddRecorder();
  ASSERT_EQ(instance->Connect(a, 2, b, 3), ENGINE_OK);
  ASSERT_EQ(instance->Connect(a, 2, b, 4), ENGINE_OK);
  ASSERT_EQ(instance->Connect(a, 2, b, 3), ENGINE_OK);  // identical: not duplicated
  SendOnStandard(Object(a), kTrigger, 2, 7);
  BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
  instance->SendToNode(a, &m);
  std::vector<int> inputs;
  // The log also holds the trigger that reached a itself, so only deliveries to b are counted.
  for (const auto& d : Log())
    if (d.elementId == b)
      inputs.push_back(d.input);
  EXPECT_EQ(inputs, (std::vector<int>{3, 4}));
  EXPECT_EQ(instance->Disconnect(a, 2, b, 4), ENGINE_OK);
  // The second removal must fail, which shows that the first one really took the wire out.
  EXPECT_NE(instance->Disconnect(a, 2, b, 4), ENGINE_OK);
}

// Output 2 is wired back to input 3 of the same element, so each Send runs the next delivery
// inside the current one. The trigger is at depth 1; the values 0, 1, 2 and 3 then arrive at
// depths 2 to 5, and 3 is not sent on.
TEST_F(EngineTest, AnElementReachingItselfIsDeliveredNestedAndSynchronously) {
  AddEditor();
  const int a = AddRecorder();
  ASSERT_EQ(instance->Connect(a, 2, a, 3), ENGINE_OK);
  auto& self = Object(a);
  int returned = 0;
  self.hook = [&](testlib::RecordingElement& e, SCPU* ctx, int input, void* data, int) {
    if (input == 1 && static_cast<BSTMESSAGE*>(data)->Message == kTrigger) {
      int v = 0;
      e.Send(ctx, 2, &v, sizeof v);
      // Five entries are in the log by now: the trigger and the four values. Were deliveries
      // queued, Send would come back while only the trigger was logged.
      returned = static_cast<int>(Log().size());  // the whole chain ran before Send returned
    } else if (input == 3 && *static_cast<int*>(data) < 3) {
      // The payload is a local variable. That works because the receiver has finished with it
      // before Send returns.
      int v = *static_cast<int*>(data) + 1;
      e.Send(ctx, 2, &v, sizeof v);
    }
  };
  BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
  instance->SendToNode(a, &m);
  std::vector<std::pair<int, int>> seen;  // {value, depth}
  for (const auto& d : Log())
    if (d.input == 3)
      seen.emplace_back(d.firstWord, d.depth);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 4}, {3, 5}}));
  EXPECT_EQ(returned, 5);
}

// --- Components: boundaries and paths -------------------------------------------------

// Top: editor 1, A 2, component K 3, B 4. In K: editor 1, E 2, component K2 3. In K2:
// editor 1, F 2. Integer wires: A.2 -> K.in -> {E.3, K2.in -> F.3}; F.2 -> K2.out -> K.out
// -> B.3.
class NestedTest : public EngineTest {
 protected:
  // Builds from the inside out: boundary pins must exist before a wire can name them, so K2 is
  // wired first, then K, then the top. Connect works on the level the cursor is in, where element
  // 0 means that level's own boundary.
  void SetUp() override {
    EngineTest::SetUp();
    AddEditor();
    a = AddRecorder();
    k = AddComponent();
    b = AddRecorder();
    ASSERT_EQ(instance->EnterElement(k), ENGINE_OK);
    // The address is kept after the cursor moves on, so later tests can reach this level without
    // entering it. It is valid only as long as K exists.
    kLevel = &instance->cursor();
    AddEditor();
    e = AddRecorder();
    k2 = AddComponent();
    // The flag tells an output pin (true) from an input pin (false). The call takes the level
    // explicitly and returns the pin number that wires use on both sides of the boundary.
    kIn = instance->AddBoundaryPin(*kLevel, false, FORMAT_INTEGER);
    kOut = instance->AddBoundaryPin(*kLevel, true, FORMAT_INTEGER);
    ASSERT_EQ(instance->EnterElement(k2), ENGINE_OK);
    k2Level = &instance->cursor();
    AddEditor();
    f = AddRecorder();
    k2In = instance->AddBoundaryPin(*k2Level, false, FORMAT_INTEGER);
    k2Out = instance->AddBoundaryPin(*k2Level, true, FORMAT_INTEGER);
    // Seen from inside, the roles are swapped: the component's input pin is the source of a wire
    // and its output pin the target.
    ASSERT_EQ(instance->Connect(0, k2In, f, 3), ENGINE_OK);
    ASSERT_EQ(instance->Connect(f, 2, 0, k2Out), ENGINE_OK);
    ASSERT_EQ(instance->LeaveElement(), ENGINE_OK);
    ASSERT_EQ(instance->Connect(0, kIn, e, 3), ENGINE_OK);
    // This wire needs k2In, which is known only after K2 has been entered and given its pins.
    // Since kIn already feeds E, E is served before K2.
    ASSERT_EQ(instance->Connect(0, kIn, k2, k2In), ENGINE_OK);
    ASSERT_EQ(instance->Connect(k2, k2Out, 0, kOut), ENGINE_OK);
    ASSERT_EQ(instance->LeaveElement(), ENGINE_OK);
    ASSERT_EQ(instance->Connect(a, 2, k, kIn), ENGINE_OK);
    ASSERT_EQ(instance->Connect(k, kOut, b, 3), ENGINE_OK);
    // Each test starts with an empty log, whatever was delivered while the levels were built.
    Log().clear();
  }

  // Ids are unique only within a level: a, e and f are all 2, and k and k2 are both 3. F is
  // therefore told apart by its path {3, 3, 2}, not by its id.
  int a = 0, k = 0, b = 0, e = 0, k2 = 0, f = 0;
  int kIn = 0, kOut = 0, k2In = 0, k2Out = 0;
  Diagram* kLevel = nullptr;
  Diagram* k2Level = nullptr;
};

// One integer leaves A, F or E, and the paths logged at input 3 tell where it arrived. From F it
// passes k2Out and kOut and ends at B without stopping in K, as nothing else is wired to those
// pins.
TEST_F(NestedTest, OutputsCrossComponentBoundariesInAndOut) {
  struct Case {
    const char* name;
    int sender;
    Diagram* level;
    std::vector<Path> expected;  // paths of the receivers of input 3
  };
  const Case cases[] = {
      {"into K and on into K2", a, nullptr, {{k, e}, {k, k2, f}}},
      {"out of K2 and K to the top", f, k2Level, {{b}}},
      {"an unwired output reaches nobody", e, kLevel, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    SendOnStandard(Object(c.sender, c.level ? c.level : &instance->top()), kTrigger, 2, 5);
    // Paths for DeliverMessage run from the top level down and end with 0. The sender has to be
    // reached by its full path, because the way out of K2 and K depends on the components it was
    // entered through.
    std::vector<int> path;
    if (c.level == kLevel)
      path = {k, c.sender, 0};
    else if (c.level == k2Level)
      path = {k, k2, c.sender, 0};
    else
      path = {c.sender, 0};
    BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
    instance->DeliverMessage(path.data(), &m);
    EXPECT_EQ(Paths(3), c.expected);
  }
}

// The log options pick what a flow leaves in the log: messages to inputs (sub-centre, input,
// its format), messages from outputs, and each arrival in another level than the sender's
// (from and to nesting depth, the component it arrives in, its name).
TEST_F(NestedTest, LogOptionsSelectWhatAFlowAcrossBoundariesLeaves) {
  // K gets a name and K2 keeps none, so the expected entries cover both a name and an empty text.
  // The two bytes hold the letter and its terminator.
  kLevel->boundaryRecords.names()->name = static_cast<char*>(std::malloc(2));
  std::strcpy(kLevel->boundaryRecords.names()->name, "K");
  struct Entry {
    int kind, a, b, c;
    std::string text1;
    bool operator==(const Entry&) const = default;
  };
  // The full log of one flow, in order; each case expects the part of it that its options select.
  // A hierarchy entry starts from the sender's depth, so the arrival in K2 reads 0 to 2 and not 1
  // to 2, although the wire runs through K.
  const std::vector<Entry> everything = {
      {LOGKIND_INPUT, 0, 1, FORMAT_BSTMESSAGE, ""},  // the trigger reaching A
      {LOGKIND_OUTPUT, 0, 2, FORMAT_NONE, ""},       // A's output 2 (no pin in its table)
      {LOGKIND_HIERARCHY, 0, 1, k, "K"},
      {LOGKIND_INPUT, k, 3, FORMAT_NONE, ""},
      {LOGKIND_HIERARCHY, 0, 2, k2, ""},
      {LOGKIND_INPUT, k2, 3, FORMAT_NONE, ""},
  };
  struct Case {
    const char* name;
    int options;
  } cases[] = {
      {"nothing", 0},
      {"errors only (the default)", LOGOPT_ERRORS},
      {"inputs", LOGOPT_INPUTS},
      {"outputs", LOGOPT_OUTPUTS},
      {"hierarchy changes", LOGOPT_HIERARCHY},
      {"all, as the dialog writes them", LOGOPT_HIERARCHY | LOGOPT_INPUTS | LOGOPT_OUTPUTS | LOGOPT_ERRORS | LOGOPT_DIALOG},
  };
  // Must come before the loop, which overwrites the default that is tested here.
  EXPECT_EQ(instance->GetLogOptions(), LOGOPT_ERRORS);
  SendOnStandard(Object(a, &instance->top()), kTrigger, 2, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    instance->SetLogOptions(c.options);
    // Without clearing, the entries of the previous case would be counted again.
    instance->ClearLog();
    const int path[] = {a, 0};
    BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
    instance->DeliverMessage(path, &m);

    std::vector<Entry> expected;
    // Filtering keeps the order, so a case checks both which entries appear and how they follow
    // one another. The errors-only case expects none, since this flow causes no error.
    for (const Entry& e : everything)
      if ((e.kind == LOGKIND_INPUT && (c.options & LOGOPT_INPUTS)) ||
          (e.kind == LOGKIND_OUTPUT && (c.options & LOGOPT_OUTPUTS)) ||
          (e.kind == LOGKIND_HIERARCHY && (c.options & LOGOPT_HIERARCHY)))
        expected.push_back(e);
    std::vector<Entry> logged;
    const LogRecord* log = instance->GetLog();
    for (int i = 0; i < log->count; ++i) {
      const LogEntry& e = log->entries[i];
      logged.push_back({e.kind, e.a, e.b, e.c, e.text1 ? e.text1 : ""});
      // Only the step between neighbours is fixed; the number of the first entry is left open, as
      // the log is cleared between cases.
      if (i > 0) {
        EXPECT_EQ(e.sequence, log->entries[i - 1].sequence + 1);
      }
    }
    EXPECT_TRUE(logged == expected) << logged.size() << " entries logged, " << expected.size() << " expected";
  }
}

// The editor is element 1 in every level here, so a path ending in 1 reaches the editor of the
// component named before it.
TEST_F(NestedTest, PathsNameTheEnclosingComponentsAndReachEditors) {
  struct Case {
    const char* name;
    std::vector<int> path;
    Path reached;
  };
  const Case cases[] = {
      {"element two levels down", {k, k2, f, 0}, {k, k2, f}},
      {"element of the top level", {b, 0}, {b}},
      {"the editor of K", {k, 1, 0}, {k, 1}},
      {"the editor of K2", {k, k2, 1, 0}, {k, k2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    BSTMESSAGE m{77, nullptr, 0, nullptr};
    instance->DeliverMessage(c.path.data(), &m);
    ASSERT_EQ(Paths(1), std::vector<Path>{c.reached});
    const Path& p = Log().front().path;
    // Recorded paths have no closing 0. For {k, k2, f} the id before the last is k2, the component
    // that directly holds the element; a path of one id has no container.
    if (p.size() >= 2) {  // the framework's container id: the id before the last
      EXPECT_EQ(p[p.size() - 2], c.reached[c.reached.size() - 2]);
    }
  }
}

// The cursor stands in K, yet {b, 0} still finds B, because paths are counted from the top level.
TEST_F(NestedTest, DeliverMessageIgnoresTheCursorAndRejectsBadPaths) {
  ASSERT_EQ(instance->EnterElement(k), ENGINE_OK);
  BSTMESSAGE m{77, nullptr, 0, nullptr};
  const int fromTop[] = {b, 0};
  instance->DeliverMessage(fromTop, &m);
  EXPECT_EQ(Paths(1), std::vector<Path>{{b}});
  Log().clear();
  // In turn: an empty path, an unknown element at the top, a step through the elementary A, an
  // unknown element in K, and a step beyond the elementary F. None may deliver anything, not even
  // to the part of the path that exists.
  const std::vector<std::vector<int>> bad = {{0}, {99, 0}, {a, f, 0}, {k, 99, 0}, {k, k2, f, 5, 0}};
  for (const auto& path : bad)
    instance->DeliverMessage(path.data(), &m);
  instance->DeliverMessage(nullptr, &m);
  instance->DeliverMessage(fromTop, nullptr);
  EXPECT_TRUE(Log().empty());
}

// Each entry point of the host is called once, and the complete list of deliveries is compared, so
// an extra or misplaced one fails as well. Input 1 takes standard messages, 2 GUI messages and 4
// set-up and view commands.
TEST_F(NestedTest, HostStartedDeliveriesReachTheirTargets) {
  struct Hit {
    Path path;
    int input;
    // The first int of the payload. The message structs and the setup array all begin with their
    // message number, so one field serves for every kind.
    int message;
  };
  ViewTransform t{};
  t.type = TRANSFORM_TRANSLATE;
  struct ViewCommand command{EDMSG_VIEWCOMMAND, 1, 4, nullptr};
  int setup[4] = {EDMSG_SETUP, 0, 1, 0};
  struct Case {
    const char* name;
    std::function<void()> send;
    std::vector<Hit> expected;
  };
  BSTMESSAGE std5{5, nullptr, 0, nullptr};
  GUIMESSAGE gui9{9, nullptr, 0, nullptr};
  const Case cases[] = {
      {"SendToRoot: per level the editor first, components when reached",
       [&] { instance->SendToRoot(&std5); },
       {{{1}, 1, 5}, {{a}, 1, 5}, {{k, 1}, 1, 5}, {{k, e}, 1, 5}, {{k, k2, 1}, 1, 5}, {{k, k2, f}, 1, 5}, {{b}, 1, 5}}},
      {"SendToNode elementary: its standard input", [&] { instance->SendToNode(a, &std5); }, {{{a}, 1, 5}}},
      {"SendToNode component: every element inside",
       [&] { instance->SendToNode(k, &std5); },
       {{{k, 1}, 1, 5}, {{k, e}, 1, 5}, {{k, k2, 1}, 1, 5}, {{k, k2, f}, 1, 5}}},
      {"SendGuiMessage: the top editor's GUI input", [&] { instance->SendGuiMessage(&gui9); }, {{{1}, 2, 9}}},
      {"SendGuiToNode 0: the cursor level's editor", [&] { instance->SendGuiToNode(0, &gui9); }, {{{1}, 2, 9}}},
      {"SendGuiToNode component: its editor", [&] { instance->SendGuiToNode(k, &gui9); }, {{{k, 1}, 2, 9}}},
      {"SendGuiToNode elementary: its GUI input", [&] { instance->SendGuiToNode(b, &gui9); }, {{{b}, 2, 9}}},
      {"SendToElement component: its editor's set-up input",
       [&] { instance->SendToElement(k, setup); }, {{{k, 1}, 4, EDMSG_SETUP}}},
      {"SendToElement elementary: itself", [&] { instance->SendToElement(a, setup); }, {{{a}, 4, EDMSG_SETUP}}},
      {"SendToElement 0: the cursor level's editor", [&] { instance->SendToElement(0, setup); }, {{{1}, 4, EDMSG_SETUP}}},
      {"ViewCommand: the cursor level's editor", [&] { instance->ViewCommand(&command); }, {{{1}, 4, EDMSG_VIEWCOMMAND}}},
      {"ViewCommand after entering K: K's editor",
       [&] {
         // The cursor belongs to the shared instance. Leaving K again puts it back at the top,
         // where the cases that follow expect it.
         instance->EnterElement(k);
         instance->ViewCommand(&command);
         instance->LeaveElement();
       },
       {{{k, 1}, 4, EDMSG_VIEWCOMMAND}}},
      {"SendToNode 0 after entering K2: K2's level",
       [&] {
         // Element 0 means the level under the cursor, so two levels have to be entered to address
         // K2 and two left afterwards.
         instance->EnterElement(k);
         instance->EnterElement(k2);
         instance->SendToNode(0, &std5);
         instance->LeaveElement();
         instance->LeaveElement();
       },
       {{{k, k2, 1}, 1, 5}, {{k, k2, f}, 1, 5}}},
      {"SetTransform: base transform of the three views to the top editor",
       [&] { instance->SetTransform(&t); },
       {{{1}, 2, GUIMSG_BASETRANSFORM}, {{1}, 2, GUIMSG_BASETRANSFORM}, {{1}, 2, GUIMSG_BASETRANSFORM}}},
      {"SetElementTransform: GUI 4 to the element", [&] { instance->SetElementTransform(b, 1, &t); },
       {{{b}, 2, GUIMSG_TRANSFORM}}},
      {"SetElementTransform on a component: its editor", [&] { instance->SetElementTransform(k, 0, &t); },
       {{{k, 1}, 2, GUIMSG_TRANSFORM}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    c.send();
    std::vector<Hit> seen;
    for (const auto& d : Log())
      seen.push_back({d.path, d.input, d.firstWord});
    // The sizes must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(seen.size(), c.expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].path, c.expected[i].path) << "delivery " << i;
      EXPECT_EQ(seen[i].input, c.expected[i].input) << "delivery " << i;
      EXPECT_EQ(seen[i].message, c.expected[i].message) << "delivery " << i;
    }
  }
}

// An element may keep the pointer it gets with a transform message after the delivery has ended.
// The hook does so for each of the three views, with intParam as the index, and the values are
// read after the caller has changed its record.
TEST_F(NestedTest, TransformsHandedToElementsStayValidCopies) {
  ViewTransform t{};
  t.type = TRANSFORM_SCALE;
  t.m[0][0] = 2.0;
  const ViewTransform* seen[3] = {};
  // The level is named explicitly because element 1 exists in each level and only the top editor
  // receives base transforms.
  Object(1, &instance->top()).hook = [&](testlib::RecordingElement&, SCPU*, int input, void* data, int) {
    auto* g = static_cast<GUIMESSAGE*>(data);
    if (input == 2 && g->Message == GUIMSG_BASETRANSFORM)
      seen[g->intParam] = static_cast<const ViewTransform*>(g->vpParam);
  };
  instance->SetTransform(&t);
  t.m[0][0] = 9.0;  // the caller's record changes; the elements keep the engine's copies
  for (const ViewTransform* kept : seen) {
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &t);
    EXPECT_EQ(kept->m[0][0], 2.0);
  }
}

TEST_F(NestedTest, RemovingAComponentDropsItsWiresAndIdentities) {
  // Saved first, because removing K also destroys K2 and k2Level must not be read after that.
  const int k2Number = k2Level->number;
  ASSERT_NE(instance->GetComponent(k2Number), nullptr);
  ASSERT_EQ(instance->RemoveElement(k), ENGINE_OK);
  EXPECT_EQ(instance->GetComponent(k2Number), nullptr);
  EXPECT_EQ(instance->GetComponentAt(k2Number, KIND_DIAGRAM), nullptr);
  EXPECT_NE(instance->GetConnectionInfo(a, 2, k, kIn, nullptr), ENGINE_OK);
  EXPECT_NE(instance->EnterElement(k), ENGINE_OK);
  // A can still send, but its only wire led to K. The value must vanish quietly and not run into a
  // removed level.
  SendOnStandard(Object(a), kTrigger, 2, 1);
  BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
  instance->SendToNode(a, &m);
  EXPECT_TRUE(Paths(3).empty());
}

// --- The message engine's own checks ---------------------------------------------------

TEST_F(EngineTest, RouteOutputRejectsContextsThatAreNotRunningDeliveries) {
  AddEditor();
  const int a = AddRecorder(), b = AddRecorder();
  ASSERT_EQ(instance->Connect(a, 2, b, 3), ENGINE_OK);
  // Carries the right magic and nothing else, to show that the mark alone does not make a context
  // valid.
  SCPU forged{};
  forged.magic = SCPU_MAGIC;
  int v = 1;
  Dispatcher& d = Dispatcher::Get();
  EXPECT_EQ(d.RouteOutput(nullptr, a, 2, &v, 4), E_INVALIDARG);
  EXPECT_EQ(d.RouteOutput(&forged, a, 2, &v, 4), E_INVALIDARG);
  SCPU* kept = nullptr;
  Object(a).hook = [&](testlib::RecordingElement&, SCPU* ctx, int input, void*, int) {
    if (input == 1) {
      // The context is kept beyond its delivery on purpose. It works inside the hook, and the same
      // pointer must be refused once SendToNode has returned.
      kept = ctx;
      EXPECT_EQ(Dispatcher::Get().RouteOutput(ctx, 99, 2, &v, 4), E_INVALIDARG);  // unknown element
      // An output without wires is a normal state and succeeds with no receiver, unlike an unknown
      // element, which is an error.
      EXPECT_EQ(Dispatcher::Get().RouteOutput(ctx, a, 55, &v, 4), S_OK);        // unwired output
    }
  };
  BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
  instance->SendToNode(a, &m);
  EXPECT_EQ(d.RouteOutput(kept, a, 2, &v, 4), E_INVALIDARG);  // that delivery has returned
  EXPECT_TRUE(Paths(3).empty());
}

// The first value reaches b, which removes itself while handling it. The sender then wires its
// output to c within the same delivery, and the second value must follow the new wire.
TEST_F(EngineTest, RewiringDuringADeliveryTakesEffectForTheNextOutput) {
  AddEditor();
  const int a = AddRecorder(), b = AddRecorder(), c = AddRecorder();
  ASSERT_EQ(instance->Connect(a, 2, b, 3), ENGINE_OK);
  Object(a).hook = [&](testlib::RecordingElement& self, SCPU* ctx, int input, void*, int) {
    if (input != 1)
      return;
    int v = 1;
    self.Send(ctx, 2, &v, 4);
    // The result is not checked: b may already be gone by now, and its wire with it.
    instance->Disconnect(a, 2, b, 3);
    instance->Connect(a, 2, c, 3);
    self.Send(ctx, 2, &v, 4);
  };
  Object(b).hook = [&](testlib::RecordingElement&, SCPU*, int input, void*, int) {
    // The call returns into the hook of the element just removed, so its object has to outlast the
    // delivery that is still running.
    if (input == 3)
      instance->RemoveElement(b);  // removed while its own delivery runs
  };
  BSTMESSAGE m{kTrigger, nullptr, 0, nullptr};
  instance->SendToNode(a, &m);
  EXPECT_EQ(Paths(3), (std::vector<Path>{{b}, {c}}));
}

}  // namespace
}  // namespace tolq::engine::testing
