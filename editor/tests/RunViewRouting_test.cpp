// Level routing of the run view: what reaches output 1 (down to the components) and
// output 2 (up to the enclosing editor) for each message, input and message level.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EditorTestSupport.h"
#include "ElemObjectUIEditRun.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;
using tolq::testing::FakeEngineInstance;

namespace {

// Feeds messages into an element raised to level 2 and compares, in order, what it routes to its
// outputs. SetUp installs the recorder and raises the level; Deliver clears the record, sends one
// message and returns the list, while tests that check sent_ without Deliver clear it themselves.
// The element keeps its containers between messages, so the order of deliveries within a test
// matters. RunViewSetup adds a fake instance with a small diagram to follow the set-up message and
// the host's attach.
constexpr int kLevel = 2;
// Of the inputs used here, 1 takes standard messages, 2 the host's, 3 the components' and 4 the
// set-up record.
constexpr int kInputGui = 2;
constexpr int kInputComponents = 3;

// A node of a diagram with its element id, identity and kind, all else zero.
ComponentNode Node(int elementId, int identity, int kind) {
  ComponentNode node{};
  node.elementId = elementId;
  node.identity = identity;
  node.kind = kind;
  return node;
}

// Leaves out vpParam; tests that check the pointer install a handler of their own.
struct Sent {
  int output;
  int message;
  int intParam;
  bool operator==(const Sent&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Sent to
// make failures readable.
void PrintTo(const Sent& s, std::ostream* os) { *os << "{out " << s.output << ", " << s.message << ", " << s.intParam << "}"; }

class RunViewRouting : public WithEngine {
 protected:
  void SetUp() override {
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      if (size == int(sizeof(GUIMESSAGE))) {
        const auto* msg = static_cast<GUIMESSAGE*>(data);
        sent_.push_back({output, msg->Message, msg->intParam});
      }
    });
    // Each level-up message raises the element by one. The count must match kLevel, or the
    // relative levels in the tables no longer fit.
    for (int i = 0; i < kLevel; ++i) {
      BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
      element_.MessageToElObj(context_, 6, 1, &up);
    }
  }
  // Every message gets the container record as vpParam, also those whose level is given by
  // intParam. Record and message last only until the return, so what a test reads from the element
  // afterwards must be the element's own copy.
  std::vector<Sent> Deliver(int input, int message, int messageLevel, int intParam = 0, HWND window = nullptr) {
    sent_.clear();
    ContainerRecord record{messageLevel, window};
    GUIMESSAGE msg{message, nullptr, intParam, &record};
    element_.MessageToElObj(context_, 6, input, &msg);
    return sent_;
  }

  CElemObjectUIEditRun element_;
  std::vector<Sent> sent_;
};

// One element takes the whole table, and no case may make a container active, because the ZORDER,
// VIEWCHANGED and ZRESTORE cases expect none.
TEST_F(RunViewRouting, GuiMessagesFromTheHost) {
  struct Case {
    int message;
    int messageLevel;
    int intParam;
    std::vector<Sent> expected;
  };
  // A container message for level 1, one above the element, turns into the panel message; at the
  // own level 2 it passes unchanged, and at 3 or 0 it stops. DRAWVIEW1 carries its level in
  // intParam, where 3 still passes and 4 does not.
  const Case cases[] = {
      {GUIMSG_CONTAINER1, kLevel - 1, 0, {{1, GUIMSG_PANEL1, 0}}},
      {GUIMSG_CONTAINER1, kLevel, 0, {{1, GUIMSG_CONTAINER1, 0}}},
      {GUIMSG_CONTAINER1, kLevel + 1, 0, {}},
      {GUIMSG_CONTAINER1, kLevel - 2, 0, {}},
      {GUIMSG_CONTAINER1CLEAR, kLevel - 1, 0, {{1, GUIMSG_PANEL1CLEAR, 0}}},
      {GUIMSG_CONTAINER2, kLevel - 1, 0, {{1, GUIMSG_PANEL2, 0}}},
      {GUIMSG_CONTAINER2CLEAR, kLevel - 1, 0, {{1, GUIMSG_PANEL2CLEAR, 0}}},
      {GUIMSG_CONTAINER2CLEAR, kLevel, 0, {{1, GUIMSG_CONTAINER2CLEAR, 0}}},
      {GUIMSG_DRAWVIEW1, 0, kLevel + 1, {{1, GUIMSG_DRAWVIEW1, kLevel + 1}}},
      {GUIMSG_DRAWVIEW1, 0, kLevel + 2, {}},
      {GUIMSG_FORWARDLEVEL2, 0, 0, {{1, GUIMSG_FORWARDLEVEL2, 0}}},
      {GUIMSG_ZORDER, 0, 0, {}},   // above level 1 without an active container
      {GUIMSG_BADGES, 0, 0, {}},
      {GUIMSG_TABORDEREND, 0, 0, {}},
      {GUIMSG_BASETRANSFORM, 0, 0, {{1, GUIMSG_BASETRANSFORM, 0}, {1, GUIMSG_VIEWCHANGED, 0}}},
      {GUIMSG_BASETRANSFORM, 0, 1, {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_VIEWCHANGED, 1}}},
      {GUIMSG_VIEWCHANGED, 0, 1, {{1, GUIMSG_VIEWCHANGED, 1}}},   // no container active yet
      {GUIMSG_ZRESTORE, kLevel - 1, 3, {{1, GUIMSG_ZRESTORE, 3}}},
      {GUIMSG_ZRESTORE, kLevel, 3, {{1, GUIMSG_ZRESTORE, 3}}},
      {GUIMSG_ZRESTORE, kLevel - 2, 3, {}},   // two levels up only with an active container
      {40001, 0, 0, {{1, 40001, 0}}},
      {500, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.message << " level " << c.messageLevel);
    EXPECT_EQ(Deliver(kInputGui, c.message, c.messageLevel, c.intParam), c.expected);
  }
}

TEST_F(RunViewRouting, ComponentMessages) {
  struct Case {
    int message;
    int messageLevel;
    int intParam;
    std::vector<Sent> expected;
  };
  // From the components, the own level 2 leads up to output 2 and level 3 down to output 1, where
  // setting a container or drawing a view is preceded by the base transform of view 1, but
  // clearing is not. Container and panel messages for level 4 are dropped. Message 500, which
  // stops when the host sends it, goes up from here, while 40001 goes down from either input.
  const Case cases[] = {
      {GUIMSG_CONTAINER1, kLevel, 0, {{2, GUIMSG_CONTAINER1, 0}}},
      {GUIMSG_CONTAINER1, kLevel + 2, 0, {}},
      {GUIMSG_CONTAINER2, kLevel + 1, 0, {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_CONTAINER2, 0}}},
      {GUIMSG_CONTAINER2CLEAR, kLevel + 1, 0, {{1, GUIMSG_CONTAINER2CLEAR, 0}}},
      {GUIMSG_CONTAINER1CLEAR, kLevel - 1, 0, {}},
      {GUIMSG_DRAWVIEW1, 0, kLevel, {{2, GUIMSG_DRAWVIEW1, kLevel}}},
      {GUIMSG_DRAWVIEW1, 0, kLevel + 1, {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_DRAWVIEW1, kLevel + 1}}},
      {GUIMSG_DIAGRAMREQUEST, 0, 0, {{1, GUIMSG_DIAGRAMRECORD, 0}}},
      {GUIMSG_DISPLAYON, 0, 0, {{1, GUIMSG_DISPLAYON, 0}}},
      {500, 0, 0, {{2, 500, 0}}},
      {40001, 0, 0, {{1, 40001, 0}}},
      {GUIMSG_PAINT, 0, 0, {{2, GUIMSG_PAINT, 0}}},     // drawn by the enclosing editor
      {GUIMSG_COMMAND, 0, 0, {}},                       // to the instance, which is not held
      {GUIMSG_ADOPTWINDOW, 0, 0, {}},
      {GUIMSG_PANEL1, kLevel + 1, 0, {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_CONTAINER1, 0}}},
      {GUIMSG_PANEL2, kLevel + 1, 0, {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_CONTAINER2, 0}}},
      {GUIMSG_PANEL2, kLevel + 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.message << " level " << c.messageLevel);
    EXPECT_EQ(Deliver(kInputComponents, c.message, c.messageLevel, c.intParam), c.expected);
  }
}

TEST_F(RunViewRouting, PanelAtTheOwnLevelActivatesItsContainer) {
  struct Case {
    int message;
    int index;
  };
  for (const Case c : {Case{GUIMSG_PANEL1, 0}, Case{GUIMSG_PANEL2, 1}}) {
    SCOPED_TRACE(c.message);
    // Holds in the second pass too: activating container 0 must leave container 1 inactive.
    EXPECT_FALSE(element_.Container(c.index).active);
    const std::vector<Sent> expected = {
        {2, c.message, 0}, {1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_VIEWCHANGED, 1}};
    EXPECT_EQ(Deliver(kInputComponents, c.message, kLevel, 0), expected);
    EXPECT_TRUE(element_.Container(c.index).active);
  }
  // With an active container a view-1 change at level 2 is followed by the composed transform.
  const std::vector<Sent> expected = {
      {1, GUIMSG_VIEWCHANGED, 1}, {1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_VIEWCHANGED, 1}};
  EXPECT_EQ(Deliver(kInputGui, GUIMSG_VIEWCHANGED, 0, 1), expected);
  EXPECT_EQ(Deliver(kInputGui, GUIMSG_VIEWCHANGED, 0, 0), (std::vector<Sent>{{1, GUIMSG_VIEWCHANGED, 0}}));
  // Both this message and the ZRESTORE from two levels up lead nowhere in the host table; the
  // active container lets them through.
  EXPECT_EQ(Deliver(kInputGui, GUIMSG_ZORDER, 0, 0), (std::vector<Sent>{{1, GUIMSG_ZORDER, 0}}));
  EXPECT_EQ(Deliver(kInputGui, GUIMSG_ZRESTORE, kLevel - 2, 1), (std::vector<Sent>{{1, GUIMSG_ZRESTORE, 1}}));
}

TEST_F(RunViewRouting, ObjectFlagsReportedByAComponentAreTakenOver) {
  int flags = 0x30;
  // vpParam has to point to the flags, so the message is built by hand; Deliver would put a
  // container record there.
  GUIMESSAGE msg{GUIMSG_OBJECTFLAGS, nullptr, 0, &flags};
  sent_.clear();
  element_.MessageToElObj(context_, 6, kInputComponents, &msg);
  EXPECT_EQ(element_.GetObjectFlags(), 0x30);
  EXPECT_TRUE(sent_.empty());
}

// The set-up message and the host's attach, with a diagram of three nodes: the editor,
// a component with its own diagram (id 4) and an elementary component (id 5).
class RunViewSetup : public RunViewRouting {
 protected:
  void SetUp() override {
    // Without the level-up messages of the base set-up the element would not be at the level that
    // the set-up records name.
    RunViewRouting::SetUp();
    system_.RegisterInstance(kInstanceId, &instance_);
    // The argument is matched with a node's identity, not its element id: 1 gives the root record,
    // and 3 the record for diagramRecord_, whose identity is 3. Other arguments get 0.
    instance_.SetHandler(FakeEngineInstance::kGetComponent, [this](const tolq::testing::FakeCall& call) {
      return call.Arg<int>(0) == 1 ? reinterpret_cast<intptr_t>(&root_)
             : call.Arg<int>(0) == 3 ? reinterpret_cast<intptr_t>(&sub_)
                                     : 0;
    });
    instance_.SetHandler(FakeEngineInstance::kSendToElement, [this](const tolq::testing::FakeCall& call) {
      const auto* record = call.Arg<const SetupRecord*>(1);
      // Copies the record, so the checks do not depend on the pointer after the call.
      setups_.push_back({call.Arg<int>(0), *record});
      return 0;
    });
    editor_.elementId = 1;
    // The list runs editor, sub-diagram, elementary component. Node() returns a node with a null
    // next, so a node's link must be set after the node itself is assigned.
    editor_.next = &subDiagram_;
    subDiagram_ = Node(4, 2, KIND_DIAGRAM);
    subDiagram_.next = &elementary_;
    elementary_ = Node(5, 9, KIND_ELEMENTARY);
    diagramRecord_ = Node(7, 3, KIND_DIAGRAM);
    root_ = {&editor_, &boundary_};
    sub_ = {&editor_, &boundary_};
  }
  void TearDown() override {
    // element_ belongs to the base class and outlives instance_ and system_, so the close message
    // makes it give up its instance while both still exist.
    element_.MessageToElObj(context_, 6, 1, &close_);
    RunViewRouting::TearDown();
  }
  void SendSetup(int level, ComponentNode* record) {
    SetupRecord setup{kSetupMessage, kInstanceId, level, record};
    element_.MessageToElObj(context_, 6, 4, &setup);
  }
  std::vector<int> Slots() const { return tolq::editor::testing::CalledSlots(instance_); }

  static constexpr int kInstanceId = 42;
  struct SentSetup {
    int elementId;
    SetupRecord record;
  };
  tolq::testing::FakeSystemService system_;
  tolq::testing::ScopedClassRegistration systemRegistration_{CLSID_SystemService, &system_};
  tolq::testing::FakeEngineInstance instance_{kInstanceId};
  ComponentNode editor_{}, subDiagram_{}, elementary_{}, boundary_{}, diagramRecord_{};
  ComponentRecord root_{}, sub_{};
  std::vector<SentSetup> setups_;
  BSTMESSAGE close_{STDMSG_CLOSE, nullptr, 0, nullptr};
};

TEST_F(RunViewSetup, SetupWalksTheSubDiagramInsideItsElement) {
  // diagramRecord_ has element id 7 and identity 3, hence GetComponent(3) and EnterElement(7).
  // Between entering and leaving, sub-diagram 4 gets a set-up record and elementary component 5 a
  // GUI message; the editor's own node 1 gets neither.
  SendSetup(kLevel, &diagramRecord_);
  // GetComponent(1) for the root, GetComponent(3), EnterElement(7), GetId, SendToElement,
  // SendGuiToNode, LeaveElement.
  EXPECT_EQ(Slots(), (std::vector<int>{FakeEngineInstance::kGetComponent, FakeEngineInstance::kGetComponent,
                                       FakeEngineInstance::kEnterElement, FakeEngineInstance::kGetId,
                                       FakeEngineInstance::kSendToElement, FakeEngineInstance::kSendGuiToNode,
                                       FakeEngineInstance::kLeaveElement}))
      << instance_.CallLog().Describe();
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kEnterElement)->Arg<int>(0), 7);
  ASSERT_EQ(setups_.size(), 1u);
  EXPECT_EQ(setups_[0].elementId, 4);
  EXPECT_EQ(setups_[0].record.message, kSetupMessage);
  EXPECT_EQ(setups_[0].record.instanceId, kInstanceId);
  // The nested editor lies one level down, so 2 becomes 3, and it is handed its own node as the
  // diagram record.
  EXPECT_EQ(setups_[0].record.level, kLevel + 1);
  EXPECT_EQ(setups_[0].record.diagramRecord, &subDiagram_);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kSendGuiToNode)->Arg<int>(0), 5);
  EXPECT_EQ(instance_.RefBalance(), 1);   // the element holds its instance
  EXPECT_EQ(element_.Instance(), &instance_);

  // The answer must carry the record from the set-up, which this handler reads from vpParam.
  GUIMESSAGE query{GUIMSG_DIAGRAMREQUEST, nullptr, 0, nullptr};
  std::vector<const void*> records;
  engine_.OnRouteOutput([&records](SCPU*, int, int output, void* data, int) {
    records.push_back(static_cast<GUIMESSAGE*>(data)->vpParam);
  });
  element_.MessageToElObj(context_, 6, kInputComponents, &query);
  EXPECT_EQ(records, (std::vector<const void*>{&diagramRecord_}));
}

TEST_F(RunViewSetup, SetupThatDoesNotApplyChangesNothing) {
  struct Case {
    const char* name;
    int level;
    int enterResult;
    std::vector<int> slots;
  };
  // Level 3 does not match, so the instance is not even asked. When EnterElement answers 1, the
  // walk ends there: no set-up goes out, and no LeaveElement follows because no level was entered.
  const Case cases[] = {
      {"another level", kLevel + 1, 0, {}},
      {"entering the element fails",
       kLevel,
       1,
       {FakeEngineInstance::kGetComponent, FakeEngineInstance::kGetComponent,
        FakeEngineInstance::kEnterElement}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    instance_.ClearCalls();
    setups_.clear();
    instance_.SetResult(FakeEngineInstance::kEnterElement, c.enterResult);
    SendSetup(c.level, &diagramRecord_);
    EXPECT_EQ(Slots(), c.slots) << instance_.CallLog().Describe();
    EXPECT_TRUE(setups_.empty());
  }
}

TEST_F(RunViewSetup, SetupOfTheTopDiagramNeedsNoEntering) {
  // With element id 0 there is nothing to enter, so EnterElement and LeaveElement both drop out;
  // identity 3 still selects the component record.
  ComponentNode top = Node(0, 3, KIND_DIAGRAM);
  SendSetup(kLevel, &top);
  EXPECT_EQ(Slots(), (std::vector<int>{FakeEngineInstance::kGetComponent, FakeEngineInstance::kGetComponent,
                                       FakeEngineInstance::kGetId, FakeEngineInstance::kSendToElement,
                                       FakeEngineInstance::kSendGuiToNode}))
      << instance_.CallLog().Describe();
}

TEST_F(RunViewSetup, AttachAtTheTopLevelIntroducesEverySubDiagram) {
  CElemObjectUIEditRun top;   // level 0
  sent_.clear();
  // The instance id travels in intParam, and the element finds the instance and its diagram from
  // that alone, without a set-up record.
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, kInstanceId, nullptr};
  top.MessageToElObj(context_, 6, kInputGui, &attach);
  ASSERT_EQ(setups_.size(), 1u);
  EXPECT_EQ(setups_[0].elementId, 4);
  EXPECT_EQ(setups_[0].record.level, 1);
  EXPECT_EQ(setups_[0].record.instanceId, kInstanceId);
  EXPECT_EQ(setups_[0].record.diagramRecord, &subDiagram_);
  EXPECT_EQ(sent_, (std::vector<Sent>{{1, GUIMSG_ATTACHHOST, kInstanceId}}));
  EXPECT_EQ(top.Instance(), &instance_);

  // The diagram record is the root record's boundary node.
  std::vector<const void*> records;
  engine_.OnRouteOutput([&records](SCPU*, int, int, void* data, int) {
    records.push_back(static_cast<GUIMESSAGE*>(data)->vpParam);
  });
  GUIMESSAGE query{GUIMSG_DIAGRAMREQUEST, nullptr, 0, nullptr};
  top.MessageToElObj(context_, 6, kInputComponents, &query);
  EXPECT_EQ(records, (std::vector<const void*>{&boundary_}));
  // TearDown closes only element_, so this local one is closed here; the zero balance shows that
  // its reference was given back.
  top.MessageToElObj(context_, 6, 1, &close_);
  EXPECT_EQ(instance_.RefBalance(), 0);
}

TEST_F(RunViewRouting, ContainerOneLevelDeeperRestoresEveryChildWindow) {
  tolq::UniqueWindow container(CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                               GetModuleHandleA(nullptr), nullptr));
  // Declared after the container and so destroyed before it; destroying the container first would
  // take its child windows with it.
  std::vector<tolq::UniqueWindow> children;
  for (int i = 0; i < 3; ++i)
    children.emplace_back(CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, container.get(), nullptr,
                                          GetModuleHandleA(nullptr), nullptr));
  // One ZRESTORE follows per child, numbered 1 to 3, after the container message itself. The
  // component table passes a null window and so sees none.
  const std::vector<Sent> expected = {{1, GUIMSG_BASETRANSFORM, 1}, {1, GUIMSG_CONTAINER1, 0}, {1, GUIMSG_ZRESTORE, 1},
                                      {1, GUIMSG_ZRESTORE, 2},      {1, GUIMSG_ZRESTORE, 3}};
  EXPECT_EQ(Deliver(kInputComponents, GUIMSG_CONTAINER1, kLevel + 1, 0, container.get()), expected);
  EXPECT_EQ(element_.Container(0).record.window, container.get());
  EXPECT_EQ(element_.Container(0).record.level, kLevel + 1);

  // At the own level the clear goes up instead of down, and the element also forgets the window it
  // kept.
  EXPECT_EQ(Deliver(kInputComponents, GUIMSG_CONTAINER1CLEAR, kLevel, 0), (std::vector<Sent>{{2, GUIMSG_CONTAINER1CLEAR, 0}}));
  EXPECT_EQ(element_.Container(0).record.window, nullptr);
}

TEST_F(RunViewRouting, StandardMessages) {
  sent_.clear();
  BSTMESSAGE report{STDMSG_REPORTVIEWS, nullptr, 0, nullptr};
  element_.MessageToElObj(context_, 6, 1, &report);
  EXPECT_EQ(sent_, (std::vector<Sent>{{2, GUIMSG_VIEWRECORDS2, 0}}));
}

TEST_F(RunViewRouting, ReportedViewRecordsHoldTheThreeViewsSideBySide) {
  // The enclosing editor reads records[0], [1] and [2] of what comes up.
  std::vector<ViewPlacement> reported;
  engine_.OnRouteOutput([&](SCPU*, int, int, void* data, int size) {
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (size == int(sizeof(GUIMESSAGE)) && msg->Message == GUIMSG_VIEWRECORDS2 && msg->vpParam) {
      const auto* records = static_cast<const ViewPlacement*>(msg->vpParam);
      reported.assign(records, records + kViewCount);
    }
  });
  BSTMESSAGE report{STDMSG_REPORTVIEWS, nullptr, 0, nullptr};
  element_.MessageToElObj(context_, 6, 1, &report);
  // Ends the test if no report came, since the loop below indexes the copied records.
  ASSERT_EQ(reported.size(), static_cast<size_t>(kViewCount));
  for (int view = 0; view < kViewCount; ++view) {
    const ViewPlacement* own = element_.GetPlacement(view);
    ASSERT_NE(own, nullptr);
    // The report must refer to the element's own transform objects, not to copies of them.
    EXPECT_EQ(reported[view].object, own->object) << "view " << view;
    EXPECT_EQ(reported[view].current, own->current) << "view " << view;
  }
}

}  // namespace
