// The editing view's model of a diagram: connection ids and lists, segment lookup and
// stretching, marked lists published as window properties, watch points, the comment
// commit, and drawing the frame, pins, connections and junction dots into a memory DC.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "DiagramPins.h"
#include "DiagramRenderer.h"
#include "EditorTestSupport.h"
#include "ElemObjectUIEdit.h"
#include "FakeEngine.h"
#include "HostWindow.h"
#include "MessageBoxCapture.h"
#include "TolqMessages.h"

using namespace tolq::editor;
using tolq::testing::FakeCall;

namespace {

// A diagram in memory: a boundary node and three components with one output each
// (component 2 with two), connections held in the output lists.
class Diagram {
 public:
  // The tables, lists and links all point into this object's own members, so a Diagram must stay
  // where it was built; a copy or move would leave the new one pointing into the old. The formats
  // tell pins apart: output 0 of the components carries 10, 11 and 12, output 1 carries 20, 21 and
  // 22. Element ids run from 2 to 4 for indexes 0 to 2, which is why many expectations name
  // component 1 as 3.
  explicit Diagram(int pinStyle = PINSTYLE_LINE) {
    boundaryType.pinStyle = pinStyle;
    boundary.descriptor = &boundaryType;
    boundary.rect = RECT{0, 0, 400, 300};
    ComponentNode* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
      Component& c = components[i];
      c.outputs[0].format = 10 + i;
      c.outputs[1].format = 20 + i;
      c.type.tableB = {2, 2, c.outputs};
      c.type.tableA = {2, 2, c.inputs};
      c.node.elementId = 2 + i;
      c.node.kind = KIND_ELEMENTARY;
      c.node.descriptor = &c.type;
      c.node.outputListCount = 2;
      c.node.outputLists = c.lists;
      // The nodes form a chain in index order. Connection ids are counted along this chain, so its
      // order decides which id a test expects.
      if (previous)
        previous->next = &c.node;
      previous = &c.node;
    }
    // One output list is enough for tests that draw from the diagram's own pin 0. A test that
    // links from a higher boundary pin has to supply a longer list array first, because Link
    // indexes the array without a check.
    boundary.outputListCount = 1;
    boundary.outputLists = boundaryLists;
    root = ComponentRecord{&components[0].node, &boundary};
  }
  ComponentNode& Node(int i) { return components[i].node; }

  // A connection owned by the test, linked at the end of the source's list.
  ConnectionNode* Link(ComponentNode* source, int sourcePin, ComponentNode* target, int targetPin,
                       std::vector<POINT> points) {
    // The node keeps a raw pointer into the vector beside it. Both sit in one heap object, so the
    // addresses hold when the owning pointer is moved into the container below, and they stay
    // valid until the Diagram goes.
    auto owned = std::make_unique<Owned>();
    owned->points = std::move(points);
    ConnectionNode& c = owned->node;
    c.pointCount = static_cast<int>(owned->points.size());
    c.points = owned->points.data();
    c.source = source;
    c.target = target;
    c.sourcePin = sourcePin;
    c.targetPin = targetPin;
    // Walking a pointer to the link itself lets an empty list and a filled one share the same
    // code: the final assignment writes either the list head or the last node's next. Appending
    // keeps ids in the order of the Link calls, whereas CreateConnection puts its node at the
    // head. The source pin must lie below the source's outputListCount.
    ConnectionNode** link = &source->outputLists[sourcePin];
    while (*link)
      link = &(*link)->next;
    *link = &c;
    connections.push_back(std::move(owned));
    return &c;
  }

  // One component with the storage its node refers to. The constructor of Diagram does the wiring,
  // so an instance made on its own starts with a null descriptor and empty tables that the test
  // must fill.
  struct Component {
    PinRecord outputs[2]{};
    PinRecord inputs[2]{};
    TypeDescriptor type{};
    ConnectionNode* lists[2]{};
    ComponentNode node{};
  };
  struct Owned {
    std::vector<POINT> points;
    ConnectionNode node{};
  };
  TypeDescriptor boundaryType{};
  ComponentNode boundary{};
  ConnectionNode* boundaryLists[1]{};
  Component components[3];
  ComponentRecord root{};
  // Owns what Link made, and only that. A connection taken out of a list by the code under test
  // therefore stays readable until the Diagram is destroyed.
  std::vector<std::unique_ptr<Owned>> connections;
};

PickListEntry Pick(int segment, int code) { return PickListEntry{segment, code}; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Connection model
// ---------------------------------------------------------------------------------------
TEST(ConnectionModel, IdsFollowTheWalkOrder) {
  // Ids start at 4096 and count connections in walk order: the boundary's lists first, then each
  // component along the chain, output by output. Here the boundary takes 4096, component 0 takes
  // 4097 to 4099 over its two outputs, component 1 has none, and component 2 takes 4100. So 4101
  // is past the end and 17 lies below the range; both give null.
  Diagram d;
  ConnectionNode* fromBoundary = d.Link(&d.boundary, 0, &d.Node(0), 0, {{0, 0}, {5, 0}});
  ConnectionNode* a = d.Link(&d.Node(0), 0, &d.Node(1), 0, {{0, 0}, {5, 0}});
  ConnectionNode* b = d.Link(&d.Node(0), 1, &d.Node(2), 0, {{0, 0}, {5, 0}});
  ConnectionNode* c = d.Link(&d.Node(0), 1, &d.Node(2), 1, {{0, 0}, {5, 0}});
  ConnectionNode* e = d.Link(&d.Node(2), 0, &d.boundary, 0, {{0, 0}, {5, 0}});
  const struct {
    int id;
    ConnectionNode* expected;
  } cases[] = {{4096, fromBoundary}, {4097, a}, {4098, b}, {4099, c}, {4100, e}, {4101, nullptr}, {17, nullptr}};
  for (const auto& k : cases)
    EXPECT_EQ(FindConnectionById(&d.root, k.id), k.expected) << k.id;

  // The ids come from the position in the whole walk, not from a count within the given nodes:
  // component 2 alone still yields 4100, though the boundary is the only other node asked for.
  EXPECT_EQ(ConnectionIdsFrom(&d.root, {&d.Node(0)}), (std::vector<int>{4097, 4098, 4099}));
  EXPECT_EQ(ConnectionIdsFrom(&d.root, {&d.boundary, &d.Node(2)}), (std::vector<int>{4096, 4100}));

  // The pin style of the boundary's type takes part in the lookup: under the invisible style the
  // id that named c a moment ago finds nothing.
  d.boundaryType.pinStyle = PINSTYLE_INVISIBLE;
  EXPECT_EQ(FindConnectionById(&d.root, 4099), nullptr);
}

// Comments are numbered from 1024 along their linked list, so the third one is 1026 and 1027 runs
// off the end. An id below the range, such as 5, gives null instead of the first comment.
TEST(ConnectionModel, CommentsById) {
  Diagram d;
  CommentRecord comments[3]{};
  comments[0].next = &comments[1];
  comments[1].next = &comments[2];
  d.boundaryType.comments = comments;
  EXPECT_EQ(FindCommentById(&d.root, 1024), &comments[0]);
  EXPECT_EQ(FindCommentById(&d.root, 1026), &comments[2]);
  EXPECT_EQ(FindCommentById(&d.root, 1027), nullptr);
  EXPECT_EQ(FindCommentById(&d.root, 5), nullptr);
}

// Puts a fake system service behind its class id so that code creating connections gets real
// storage. Slot 40 is asked for a connection with a given number of points; the fixture keeps what
// it hands out, and slot 47, which takes a connection back, merely records the call. Nodes passed
// to slot 47 can thus still be inspected.
class WithSystem : public tolq::editor::testing::WithEngine {
 protected:
  void SetUp() override {
    system_.SetHandler(40, [this](const FakeCall& call) {
      const int n = call.Arg<int>(0);
      auto owned = std::make_unique<Diagram::Owned>();
      owned->points.resize(n);
      owned->node.pointCount = n;
      owned->node.points = owned->points.data();
      // The raw address is taken before ownership moves into the container; afterwards the local
      // pointer is empty. The node itself does not move.
      ConnectionNode* node = &owned->node;
      made_.push_back(std::move(owned));
      return reinterpret_cast<intptr_t>(node);
    });
  }
  tolq::testing::FakeSystemService system_;
  // Declared after the service it refers to, so it is destroyed first and the class id stops
  // naming the service before the service goes away.
  tolq::testing::ScopedClassRegistration systemRegistration_{CLSID_SystemService, &system_};
  std::vector<std::unique_ptr<Diagram::Owned>> made_;
};

// Contrasts the two ways of removing: with false the connection is merely unlinked, with true it
// also goes back to the system service through slot 47. The node from Link belongs to the test,
// which is why it is removed with false.
TEST_F(WithSystem, CreateLinksAtTheHeadAndRemoveUnlinks) {
  Diagram d;
  ConnectionNode* old = d.Link(&d.Node(0), 1, &d.Node(1), 0, {{0, 0}, {5, 0}});
  // The route runs from 50 to 60 and back to 40 on one row, so the excursion to 60 is superfluous.
  // Tidying puts both inner points halfway between the ends: (50 + 40) / 2 = 45.
  const POINT route[] = {{50, 20}, {60, 20}, {60, 20}, {40, 20}};   // a spike at the start
  ConnectionNode* c = CreateConnection(&d.root, &d.Node(0), 1, &d.Node(2), 1, route, 4);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(d.Node(0).outputLists[1], c);
  EXPECT_EQ(c->next, old);
  EXPECT_EQ(c->format, 20);   // the source pin's format
  EXPECT_EQ(c->sourcePin, 1);
  EXPECT_EQ(c->targetPin, 1);
  EXPECT_EQ(c->target, &d.Node(2));
  EXPECT_EQ(c->points[1].x, 45);   // tidied: the spike folded to the middle
  EXPECT_EQ(c->points[2].x, 45);
  // The components have outputs 0 and 1, so pin 2 equals the list count and is refused with null
  // before anything is linked.
  EXPECT_EQ(CreateConnection(&d.root, &d.Node(0), 2, &d.Node(2), 1, route, 4), nullptr);   // no such output

  RemoveConnection(&d.root, old, false);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(system_.CallCount(47), 0);
  RemoveConnection(&d.root, c, true);
  EXPECT_EQ(d.Node(0).outputLists[1], nullptr);
  ASSERT_EQ(system_.CallCount(47), 1);
  EXPECT_EQ(system_.LastCall(47)->Arg<ConnectionNode*>(0), c);
}

// Bit n of junctionBits stands for a dot at point n of that connection. The bits are worked out
// over the connections sharing one output, so creating or removing one can change the bits of its
// siblings.
TEST_F(WithSystem, JunctionDotsWhereConnectionsOfOneOutputPart) {
  using Route = std::vector<POINT>;
  // The first three points are common to the first three routes, which then run along y = 10. The
  // shorter ends at (40, 10) in the middle of the longer's last run, and the turning one leaves
  // that run at the same place. In both cases this is point 3 of the route that ends or turns,
  // while the longer has no point there and gets no bit.
  const Route longer = {{0, 0}, {10, 0}, {10, 10}, {60, 10}};
  const Route shorter = {{0, 0}, {10, 0}, {10, 10}, {40, 10}};
  const Route turning = {{0, 0}, {10, 0}, {10, 10}, {40, 10}, {40, 30}};
  const Route down = {{0, 0}, {10, 0}, {10, 30}};
  struct Case {
    const char* name;
    std::vector<Route> created;
    std::vector<unsigned> bits;   // per created connection
  };
  // The first two cases swap the order of creation and expect the dot on the same route, so the
  // result follows the geometry and not which connection came first.
  const Case cases[] = {
      {"the shorter ends on the longer's line, made second", {longer, shorter}, {0, 1u << 3}},
      {"the shorter ends on the longer's line, made first", {shorter, longer}, {1u << 3, 0}},
      {"a turn away from the shared path", {longer, turning}, {0, 1u << 3}},
      {"one output alone", {longer}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diagram d;
    std::vector<ConnectionNode*> made;
    // The size of the list so far serves as the target pin: the first route goes to input 0 and
    // the second to input 1. Component 1 has two inputs, so a case may hold at most two routes.
    for (const Route& r : c.created)   // to different inputs: only the source side is shared
      made.push_back(CreateConnection(&d.root, &d.Node(0), 0, &d.Node(1), int(made.size()), r.data(), int(r.size())));
    for (size_t i = 0; i < made.size(); ++i)
      EXPECT_EQ(static_cast<unsigned>(made[i]->junctionBits), c.bits[i]) << "connection " << i;
  }

  // Removing the middle one of three marks the other two afresh.
  Diagram d;
  ConnectionNode* a = CreateConnection(&d.root, &d.Node(0), 0, &d.Node(1), 0, longer.data(), 4);
  ConnectionNode* b = CreateConnection(&d.root, &d.Node(0), 0, &d.Node(1), 1, shorter.data(), 4);
  ConnectionNode* c = CreateConnection(&d.root, &d.Node(0), 0, &d.Node(2), 0, down.data(), 3);
  // Connection b carries both dots. Point 2 at (10, 10) is where it turns off while the downward
  // route goes straight on, and point 3 at (40, 10) is where it ends on the longer line.
  EXPECT_EQ(static_cast<unsigned>(b->junctionBits), (1u << 3) | (1u << 2));
  // The longer route turns at (10, 10) as well, but one place gets one dot and b already carries
  // it. Once b is gone the mark has to pass to this route, which the removal below checks.
  EXPECT_EQ(a->junctionBits, 0);
  EXPECT_EQ(c->junctionBits, 0);
  RemoveConnection(&d.root, b, true);
  EXPECT_EQ(static_cast<unsigned>(a->junctionBits), 1u << 2);   // it leaves the vertical at (10, 10)
  EXPECT_EQ(c->junctionBits, 0);
}

// Looks up a segment by the index of its starting point. The first and last segments are the stubs
// at the pins and are never reported, since they must keep their place at the component.
TEST(ConnectionModel, SegmentUnderThePoint) {
  ConnectionNode c{};
  std::vector<POINT> points = {{0, 0}, {10, 0}, {10, 40}, {30, 40}, {30, 60}, {40, 60}};
  c.pointCount = static_cast<int>(points.size());
  c.points = points.data();
  // The vertical segment 1 lies at x = 10: distances of 1 and 2 hit, 3 misses. The reach along the
  // segment is limited too, so (10, 45), five units below its lower end at 40, finds nothing.
  const struct {
    POINT p;
    int segment;
  } cases[] = {{{11, 20}, 1}, {{12, 20}, 1}, {{13, 20}, -1}, {{20, 42}, 2}, {{30, 50}, 3},
               {{5, 0}, -1},  // the stub at the source pin
               {{35, 60}, -1}, {{10, 45}, -1}};
  for (const auto& k : cases)
    EXPECT_EQ(FindSegmentAt(&c, k.p), k.segment) << k.p.x << "," << k.p.y;
  // Three points leave just two segments, and both are stubs. The same place on the line that was
  // a hit before is now -1.
  c.pointCount = 3;
  EXPECT_EQ(FindSegmentAt(&c, {10, 20}), -1);
}

namespace {
// A stretched route against the one expected, point by point.
void ExpectRoute(const std::vector<POINT>& points, const std::vector<POINT>& expected) {
  // A fatal assertion leaves only this helper, not the test that called it. It protects the
  // indexing below, while the caller goes on with its next case.
  ASSERT_EQ(points.size(), expected.size());
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].x, expected[i].x) << "point " << i;
    EXPECT_EQ(points[i].y, expected[i].y) << "point " << i;
  }
}
}  // namespace

// The seven-point route has its own stretching function. It edits the points in place and returns
// false, leaving them as they were, when the moved end would fold the route.
TEST(ConnectionModel, SevenPointRouteFollowsAMovedEnd) {
  struct Case {
    const char* name;
    std::vector<POINT> route;
    bool sourceMoves;
    POINT offset;
    bool moved;
    std::vector<POINT> expected;
  };
  // In the first case P0 to P3 share x = 0 and all move to 10, while the run from P3 to P4 at (40,
  // 30) shortens. An offset of 50 would put P3 beyond P4's 40, so nothing moves. At the target end
  // only P5 and P6 follow: their y goes from 50 and 60 to 55 and 65.
  const Case cases[] = {
      {"P1 = P2, P3 on P2's vertical", {{0, 0}, {0, 10}, {0, 10}, {0, 30}, {40, 30}, {40, 50}, {40, 60}}, true,
       {10, 0}, true, {{10, 0}, {10, 10}, {10, 10}, {10, 30}, {40, 30}, {40, 50}, {40, 60}}},
      {"P2 would pass P4", {{0, 0}, {0, 10}, {0, 10}, {0, 30}, {40, 30}, {40, 50}, {40, 60}}, true, {50, 0}, false,
       {{0, 0}, {0, 10}, {0, 10}, {0, 30}, {40, 30}, {40, 50}, {40, 60}}},
      {"target end", {{0, 0}, {0, 10}, {0, 10}, {0, 30}, {40, 30}, {40, 50}, {40, 60}}, false, {0, 5}, true,
       {{0, 0}, {0, 10}, {0, 10}, {0, 30}, {40, 30}, {40, 55}, {40, 65}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<POINT> points = k.route;
    ConnectionNode c{};
    c.pointCount = 7;
    c.points = points.data();
    EXPECT_EQ(StretchSevenPointRoute(&c, k.sourceMoves, k.offset), k.moved);
    ExpectRoute(points, k.expected);
  }
}

// When one end moves, its neighbour follows just enough to keep the runs horizontal and vertical,
// and the far end stays. A move that would turn a run round is refused and must leave the route
// untouched.
TEST(ConnectionModel, StretchingFollowsOneMovedEnd) {
  struct Case {
    const char* name;
    std::vector<POINT> route;
    bool fromTarget;
    POINT offset;
    bool moved;
    std::vector<POINT> expected;
  };
  // The limits of this route: its first run is 20 wide, so moving the source 15 to the right fits
  // and 25 does not; its vertical is 30 high, so moving it 5 down fits and 40 does not.
  const std::vector<POINT> corner = {{0, 0}, {20, 0}, {20, 30}, {50, 30}};
  // In the doubled-corner case the coinciding points 1 and 2 move with the source in both
  // directions, from (10, 0) to (14, 2). Point 3 takes over the new row only and becomes (20, 2),
  // so the vertical at x = 20 stays in place. In the target case the last run is vertical, so the
  // end slides along it from y = 30 to 20.
  const Case cases[] = {
      {"source down", corner, false, {0, 5}, true, {{0, 5}, {20, 5}, {20, 30}, {50, 30}}},
      {"source right, still before the corner", corner, false, {15, 0}, true, {{15, 0}, {20, 0}, {20, 30}, {50, 30}}},
      {"source past the corner", corner, false, {25, 0}, false, corner},
      {"source past the far row", corner, false, {0, 40}, false, corner},
      {"target up (vertical last run transposed)", {{0, 0}, {20, 0}, {20, 30}}, true, {0, -10}, true,
       {{0, 0}, {20, 0}, {20, 20}}},
      {"doubled corner", {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {20, 30}, {50, 30}}, false, {4, 2}, true,
       {{4, 2}, {14, 2}, {14, 2}, {20, 2}, {20, 30}, {50, 30}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<POINT> points = k.route;
    ConnectionNode c{};
    c.pointCount = static_cast<int>(points.size());
    c.points = points.data();
    EXPECT_EQ(StretchRoute(&c, k.fromTarget, k.offset), k.moved);
    ExpectRoute(points, k.expected);
  }
}

// Values are compared only among connections of one source. The first source's 3 and 1 become 1
// and 3, the second's 9 and 2 become 2 and 9, and the first group stays ahead although its 3
// exceeds the other's 2.
TEST(ConnectionModel, CollectedConnectionsSortByValuePerSource) {
  ComponentNode s1{}, s2{};
  ConnectionNode a{}, b{}, c{}, d{};
  a.source = &s1, b.source = &s1, c.source = &s2, d.source = &s2;
  std::vector<CollectedConnection> list = {{&a, 3}, {&b, 1}, {&c, 9}, {&d, 2}};
  SortCollectedConnections(list);
  EXPECT_EQ(list[0].connection, &b);
  EXPECT_EQ(list[1].connection, &a);
  EXPECT_EQ(list[2].connection, &d);
  EXPECT_EQ(list[3].connection, &c);
}

// ---------------------------------------------------------------------------------------
// The editing view
// ---------------------------------------------------------------------------------------
namespace {

// Makes HoldInstance callable from the fixture, so the fake engine instance can be given to the
// element directly instead of through an attach message.
class TestEdit : public CElemObjectUIEdit {
 public:
  using CElemObjectUIEditRun::HoldInstance;
};

// A ready editing view on the three-component diagram, with a fake engine instance and a real host
// window. Tests drive it through its methods or through MessageToElObj, and read the outcome from
// three places: the recorded engine calls, the messages the host window received and the
// properties set on that window.
class EditingView : public WithSystem {
 protected:
  void SetUp() override {
    WithSystem::SetUp();
    // Slot 3 hands out the diagram's root. It is prepared before the element gets hold of the
    // instance, so the element meets this diagram whenever it asks.
    instance_.SetResultPtr(3, &diagram_.root);
    element_.HoldInstance(&instance_);
    HWND window = host_.hwnd();
    GUIMESSAGE attach{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
    // The third argument is the input the data arrives at. In these tests input 1 takes standard
    // messages, 2 GUI messages from the host or the enclosing level, 3 the answers of components,
    // and 4 commands and set-up records.
    element_.MessageToElObj(context_, 6, 2, &attach);
    // Drops what the set-up itself caused, so a test may count received messages or expect the
    // first one at index 0.
    host_.ClearReceived();
  }
  // The list counts are kept as the property's handle value, not as a pointer to anything.
  // GetPropA gives null for a property that was never set, so a 0 here cannot be told apart from
  // an absent property.
  int Property(const char* name) const {
    return static_cast<int>(reinterpret_cast<intptr_t>(GetPropA(host_.hwnd(), name)));
  }
  std::vector<int> Slots() const { return tolq::editor::testing::CalledSlots(instance_); }

  // The engine answers for an inserted watch component with `record`, and the system service
  // makes `made` for it: the editor fills that node and links it into the diagram.
  void ServeWatchComponent(ComponentNode* made, const ComponentNode* record) {
    // Both nodes are captured by address and have to outlive the element's use of them. This
    // replaces any descriptor the caller has put on the made node.
    made->descriptor = &madeType_;
    system_.SetHandler(38, [made](const FakeCall&) { return reinterpret_cast<intptr_t>(made); });
    instance_.SetHandler(76, [record](const FakeCall&) { return reinterpret_cast<intptr_t>(record); });
  }

  Diagram diagram_;
  tolq::testing::FakeEngineInstance instance_{5};
  tolq::testing::HostWindow host_;
  // Declared after the diagram, the instance and the host window, so the element is destroyed
  // before the things it refers to.
  TestEdit element_;
  TypeDescriptor madeType_{};
};

}  // namespace

// One request carries two signed 16-bit rasters, the symbol raster in the low half and the
// connection raster in the high half. 0x0007000C gives 12 and 7; 0xFFFF0014 gives 20 and -1. The
// stored value keeps the negative number, while the effective one becomes 1, so snapping to it
// changes nothing.
TEST_F(EditingView, RasterRequestsSetBothRastersUnlessTheViewRuns) {
  using tolq::editor::Raster;
  struct Case {
    const char* what;
    int view, runMode;
    uint32_t packed;
    Raster symbol, connection;                    // stored
    Raster effectiveSymbol, effectiveConnection;
  };
  // The cases build on each other because the element is not reset between them. The last one
  // expects 4 and 3, the values of the case before, since its own 9 and 9 are ignored: view 1 and
  // run mode 2 together block the request, while view 0 in run mode 2 still accepts it.
  const Case cases[] = {
      {"symbol low, connection high", 0, 1, 0x0007000C, {12, 12}, {7, 7}, {12, 12}, {7, 7}},
      {"a negative raster is off", 0, 1, 0xFFFF0014, {20, 20}, {-1, -1}, {20, 20}, {1, 1}},
      {"both off", 0, 2, 0xFFFEFFFF, {-1, -1}, {-2, -2}, {1, 1}, {1, 1}},
      {"user-interface view while editing", 1, 1, 0x00030004, {4, 4}, {3, 3}, {4, 4}, {3, 3}},
      {"user-interface view while running: ignored", 1, 2, 0x00090009, {4, 4}, {3, 3}, {4, 4}, {3, 3}},
  };
  auto same = [](Raster a, Raster b) { return a.x == b.x && a.y == b.y; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The run mode is sent before each request because it decides whether the request counts.
    BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, c.runMode, host_.hwnd()};
    element_.MessageToElObj(context_, 6, 1, &mode);
    struct ViewCommand request{EDMSG_RASTER, c.view, static_cast<int>(c.packed), nullptr};
    element_.MessageToElObj(context_, 6, 4, &request);
    const auto& rasters = element_.Rasters();
    EXPECT_TRUE(same(rasters.StoredSymbol(), c.symbol));
    EXPECT_TRUE(same(rasters.StoredConnection(), c.connection));
    EXPECT_TRUE(same(rasters.EffectiveSymbol(), c.effectiveSymbol));
    EXPECT_TRUE(same(rasters.EffectiveConnection(), c.effectiveConnection));
  }
}

// Follows the three marked lists through the mark operations and checks after the changes that the
// window property holds the current count.
TEST_F(EditingView, MarkedListsArePublishedAsWindowProperties) {
  diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 0, {{0, 0}, {10, 0}, {10, 10}, {20, 10}});
  // Three segments of one connection and one of another.
  std::vector<PickListEntry> picks = {Pick(1, 4096), Pick(1, 4096), Pick(1, 4096), Pick(1, 4098)};
  PickList list{4, picks.data()};
  // A pick list names a connection once for every segment hit, yet the operation applies once per
  // connection: the three entries of 4096 count as one, giving two marked ids. Only one connection
  // exists in the diagram, so the ids are taken from the list without looking them up.
  element_.UpdateMarkedConnections(&list, MarkOperation::Toggle);
  EXPECT_EQ(element_.MarkedConnections().Ids(), (std::vector<int>{4096, 4098}));
  EXPECT_EQ(Property(kMarkedConnectionsProperty), 2);

  std::vector<PickListEntry> one = {Pick(1, 4096)};
  PickList single{1, one.data()};
  element_.UpdateMarkedConnections(&single, MarkOperation::Toggle);
  EXPECT_EQ(element_.MarkedConnections().Ids(), (std::vector<int>{4098}));
  // Adding skips what is already there: 4098 keeps its place, 4096 comes in behind it. The order
  // of the ids is therefore the order of marking, not of the numbers.
  element_.UpdateMarkedConnections(&list, MarkOperation::Add);
  EXPECT_EQ(element_.MarkedConnections().Ids(), (std::vector<int>{4098, 4096}));
  element_.UpdateMarkedConnections(&single, MarkOperation::Remove);
  EXPECT_EQ(Property(kMarkedConnectionsProperty), 1);
  // Clearing needs no pick list, so null is passed.
  element_.UpdateMarkedConnections(nullptr, MarkOperation::Clear);
  EXPECT_EQ(Property(kMarkedConnectionsProperty), 0);

  std::vector<PickListEntry> comments = {Pick(1, 1024), Pick(1, 1025)};
  PickList commentList{2, comments.data()};
  element_.UpdateMarkedComments(&commentList, MarkOperation::Add);
  EXPECT_EQ(Property(kMarkedCommentsProperty), 2);

  // Diagram pins: only the leading entries of the element's own segment count.
  const int own = element_.GetPickSegmentId(0);
  // Reading stops at the first entry of another segment. The last entry, 2050, belongs to the own
  // segment again and is still left out, so two ids remain.
  std::vector<PickListEntry> pins = {Pick(own, 2048), Pick(own, 3073), Pick(own + 7, 2049), Pick(own, 2050)};
  PickList pinList{4, pins.data()};
  element_.UpdateMarkedBoundaryPins(&pinList, MarkOperation::Add);
  EXPECT_EQ(element_.MarkedPins().Ids(), (std::vector<int>{2048, 3073}));
  EXPECT_EQ(Property(kMarkedPinsProperty), 2);

  diagram_.Link(&diagram_.Node(1), 0, &diagram_.Node(2), 0, {{0, 0}, {10, 0}});
  ComponentNode* nodes[] = {&diagram_.Node(1)};
  // Component 0 already has one connection and it takes 4096, so the new one leaving component 1
  // is 4097.
  element_.CollectConnectionIdsOf(1, nodes);
  EXPECT_EQ(element_.MarkedConnections().Ids(), (std::vector<int>{4097}));
  EXPECT_EQ(Property(kMarkedConnectionsProperty), 1);
}

// Follows a watch point on an output through its whole life: the component is inserted in the
// engine, given a node, configured, wired and reported to the host; a repeated request does
// nothing; a request with the remove flag takes it all back.
TEST_F(EditingView, WatchPointOnAnOutputFeedsTheWatchComponent) {
  // The element file becomes component 9 of the diagram.
  Diagram::Component watch;
  PinRecord watchInputs[5]{};
  watch.type.tableA = {5, 5, watchInputs};
  ComponentNode record{};
  record.elementId = 0;   // the engine's record of the inserted diagram's own node
  record.kind = KIND_DIAGRAM;
  TypeDescriptor recordType{};
  // Both tables share one pin array. A format the editor writes while going through the record
  // therefore shows up in watchInputs, which is where the test looks for it.
  recordType.tableB = watch.type.tableA;   // seen from inside: its outputs are the watch's inputs
  record.descriptor = &recordType;
  ServeWatchComponent(&watch.node, &record);
  // Slot 19 inserts the component and returns its new element id through the second argument. This
  // 9 has to reappear in the map, the wiring, the configuration and the node.
  instance_.SetHandler(19, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  element_.SetContextPinFormat(33);
  int name = 0;
  // Pin codes from 3072 on are outputs and those from 2048 on are inputs, so 3074 is output 2. The
  // element id 7 is passed on its own and need not match the node given as the last argument,
  // whose id is 2.
  element_.AddWatchPoint(7, 3074, 12, &name, false, &diagram_.Node(0));

  // The map key packs the element id into the upper 32 bits and the pin code into the lower ones,
  // so one 64-bit number names a pin of the whole diagram.
  const int64_t key = (int64_t(7) << 32) + 3074;
  ASSERT_EQ(element_.Watches().Entries().count(key), 1u);
  EXPECT_EQ(element_.Watches().Entries().at(key), 9);
  ASSERT_EQ(instance_.CallCount(43), 1);
  const FakeCall* connect = instance_.LastCall(43);
  // The wire runs from output 2 of element 7 to input 4 of the watch component 9. That input also
  // receives the context pin's format, 33.
  EXPECT_EQ(connect->args, (std::vector<int32_t>{7, 2, 9, 4, 0}));
  const FakeCall* configure = instance_.LastCall(70);
  ASSERT_NE(configure, nullptr);
  EXPECT_EQ(configure->Arg<int>(0), 9);
  EXPECT_EQ(watchInputs[4].format, 33);
  EXPECT_EQ(watch.node.x, kWatchComponentPlace.x);
  EXPECT_EQ(watch.node.elementId, 9);
  EXPECT_EQ(diagram_.Node(2).next, &watch.node) << "linked as the last node of the diagram";
  // The message for the inserted node comes first, ahead of at least one more; the checks on index
  // 0 rest on the list having been cleared in SetUp.
  ASSERT_GE(host_.Received().size(), 2u);
  EXPECT_EQ(host_.Received()[0].message, HM_CHANGED);
  EXPECT_EQ(host_.Received()[0].wParam, kChangedWatchInserted);
  EXPECT_EQ(host_.Received()[0].lParam, reinterpret_cast<LPARAM>(&watch.node));

  // An existing watch point without the remove flag: no engine call.
  instance_.ClearCalls();
  element_.AddWatchPoint(7, 3074, 12, &name, false, &diagram_.Node(0));
  EXPECT_EQ(Slots(), (std::vector<int>{})) << instance_.CallLog().Describe();
  // With the remove flag: the watch component goes, the watched component hears of it.
  element_.AddWatchPoint(7, 3074, 12, &name, true, &diagram_.Node(0));
  EXPECT_EQ(element_.Watches().Entries().count(key), 0u);
  EXPECT_EQ(instance_.LastCall(21)->Arg<int>(0), 9);
  EXPECT_EQ(instance_.LastCall(73)->Arg<int>(0), 7);
}

// An input has no value of its own to tap, so the watch component is wired to every output that
// feeds this input. Code 2049 is input 1 of component 2, which components 0 and 1 feed; the third
// connection goes to input 0 and must not appear.
TEST_F(EditingView, WatchPointOnAnInputFeedsFromEverySource) {
  ComponentNode watchNode{}, record{};
  ServeWatchComponent(&watchNode, &record);
  diagram_.Link(&diagram_.Node(0), 1, &diagram_.Node(2), 1, {{0, 0}, {5, 0}});
  diagram_.Link(&diagram_.Node(1), 0, &diagram_.Node(2), 1, {{0, 0}, {5, 0}});
  diagram_.Link(&diagram_.Node(1), 1, &diagram_.Node(2), 0, {{0, 0}, {5, 0}});   // another input
  instance_.SetHandler(19, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  // Slot 46 is asked about one connection by source element, output, target element and input, and
  // returns a number through the fifth argument. Making it 100 plus the source id lets the test
  // see that each answer reaches its own wire: source 2 yields 102 and source 3 yields 103.
  instance_.SetHandler(46, [](const FakeCall& call) {
    *call.Arg<int*>(4) = 100 + call.Arg<int>(0);
    return 0;
  });
  element_.AddWatchPoint(4, 2049, 0, nullptr, false, &diagram_.Node(2));
  std::vector<std::vector<int32_t>> infos, connects;
  for (const auto& call : instance_.Calls()) {
    // The fifth argument is the address for the answer and differs from run to run, so only the
    // first four are compared.
    if (call.slot == 46)
      infos.push_back({call.args.begin(), call.args.begin() + 4});
    if (call.slot == 43)
      connects.push_back(call.args);
  }
  EXPECT_EQ(infos, (std::vector<std::vector<int32_t>>{{2, 1, 4, 1}, {3, 0, 4, 1}}));
  EXPECT_EQ(connects, (std::vector<std::vector<int32_t>>{{2, 1, 9, 4, 102}, {3, 0, 9, 4, 103}}));
}

// Switching a watch point on creates it if there is none. The first call therefore inserts the
// component once and sends it two messages; switching it off later finds it in place and adds one
// more, giving three calls of slot 70 and still one insertion.
TEST_F(EditingView, WatchPointActivationAddsItWhenMissing) {
  ComponentNode watchNode{}, record{};
  ServeWatchComponent(&watchNode, &record);
  instance_.SetHandler(19, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  element_.SetWatchPointActive(3, 3072, true, 0, nullptr, &diagram_.Node(1));
  std::vector<std::pair<int, int>> sent;   // {message, intParam} of SendToNode
  for (const auto& call : instance_.Calls())
    if (call.slot == 70)
      sent.push_back({call.Arg<BSTMESSAGE*>(1) ? 0 : -1, call.Arg<int>(0)});
  ASSERT_EQ(sent.size(), 2u);   // the configuration, then the switch
  EXPECT_EQ(instance_.LastCall(70)->Arg<int>(0), 9);
  EXPECT_EQ(instance_.CallCount(19), 1);
  element_.SetWatchPointActive(3, 3072, false, 0, nullptr, &diagram_.Node(1));
  EXPECT_EQ(instance_.CallCount(19), 1);   // present: not added again
  EXPECT_EQ(instance_.CallCount(70), 3);
}

// An empty text still goes to the engine, with null for the comment and the rectangle, and the
// host still hears of a change. Only the measuring is left out, which the untouched width of 40
// shows.
TEST_F(EditingView, CommentCommitWithAnEmptyTextStillReportsTheChange) {
  CommentRecord existing{};
  existing.width = 40;
  diagram_.boundaryType.comments = &existing;
  element_.SetCommentText("");
  ASSERT_EQ(instance_.CallCount(28), 1);
  const FakeCall* set = instance_.LastCall(28);
  EXPECT_EQ(set->Arg<CommentRecord*>(0), nullptr);
  EXPECT_STREQ(set->Arg<const char*>(1), "");
  EXPECT_EQ(set->Arg<const RECT*>(3), nullptr);
  EXPECT_EQ(set->Arg<int>(4), 0);
  EXPECT_EQ(existing.width, 40);   // no rectangle recomputed
  ASSERT_EQ(host_.Received().size(), 1u);
  EXPECT_EQ(host_.Received()[0].message, HM_CHANGED);
  EXPECT_EQ(host_.Received()[0].wParam, 0u);

  element_.SetCommentText("Hallo");
  // The fake engine adds no comment, so the existing one is still the last of the list and stands
  // for the new one. Width 0 marks a comment as not yet measured, and GetCommentRect fills it in
  // on the next request.
  EXPECT_EQ(existing.width, 0);   // the new comment (last of the list) is measured again
}

// ---------------------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------------------
namespace {

// A 400 x 300 memory bitmap, white.
class Canvas {
 public:
  // The bitmap is made compatible with the screen rather than with the new memory DC: a fresh
  // memory DC holds a monochrome bitmap, and one compatible with it would lose the colours the
  // tests probe.
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc_ = tolq::UniqueMemoryDc(CreateCompatibleDC(screen));
    bitmap_ = tolq::UniqueBitmap(CreateCompatibleBitmap(screen, 400, 300));
    ReleaseDC(nullptr, screen);
    selected_ = std::make_unique<tolq::SelectedObject>(dc_.get(), bitmap_.get());
    const RECT all{0, 0, 400, 300};
    FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // Takes the bitmap out of the DC before the members are released, because GDI does not delete a
  // bitmap that is still selected.
  ~Canvas() { selected_.reset(); }
  HDC dc() const { return dc_.get(); }
  // The mask drops the top byte. For a point outside the bitmap GetPixel returns 0xFFFFFFFF, which
  // after masking equals white, so a probe beyond 400 x 300 looks like an empty pixel.
  COLORREF At(int x, int y) const { return GetPixel(dc_.get(), x, y) & 0xFFFFFF; }
  int Count(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x)
        n += At(x, y) == color;
    return n;
  }

 private:
  tolq::UniqueMemoryDc dc_;
  tolq::UniqueBitmap bitmap_;
  std::unique_ptr<tolq::SelectedObject> selected_;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

}  // namespace

// Draws a whole diagram in three passes, frame band, diagram pins and connections, and probes
// single pixels. Only points well inside a shape or clearly beside it are used.
TEST(Rendering, DiagramWithThreeComponentsTwoConnectionsAndAJunction) {
  Diagram d;
  // Two connections of component 0's output 0 that share their first three points and part
  // at point 2: the dot sits there.
  ConnectionNode* a = d.Link(&d.Node(0), 0, &d.Node(1), 0, {{100, 100}, {150, 100}, {150, 150}, {200, 150}});
  ConnectionNode* b = d.Link(&d.Node(0), 0, &d.Node(2), 0, {{100, 100}, {150, 100}, {150, 150}, {150, 200}});
  a->format = b->format = 1;
  // Link leaves the junction bits at 0; only CreateConnection works them out. So the dot at point
  // 2, (150, 150), has to be set by hand.
  b->junctionBits = 1 << 2;
  PinRecord boundaryInputs[1]{};
  boundaryInputs[0] = {0, 1, 1, PINSIDE_RIGHT, 1.0, 0.5, 2, 0};
  d.boundaryType.tableA = {1, 1, boundaryInputs};

  tolq::testing::FakeEngineInstance instance;
  FormatStyle blue{0, kBlue, 0}, green{0, kGreen, 0};
  // Slot 57 supplies the style of a format: format 1 is blue for the connections, and the boundary
  // pin's format 2 gets green. The two colours show which pass painted a probed pixel.
  instance.SetHandler(57, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = 1;
    return reinterpret_cast<intptr_t>(call.Arg<int>(0) == 1 ? &blue : &green);
  });
  Canvas canvas;
  DiagramRenderer renderer(canvas.dc(), &instance, PINSTYLE_LINE);
  renderer.DrawFrameBand(d.boundary, RECT{0, 0, 400, 300});
  renderer.DrawDiagramPins(d.boundary, WatchMap{}, -1);
  renderer.DrawConnectionsInRect(&d.root, RECT{0, 0, 400, 300}, nullptr);

  // The pin at fraction 0.5 of the right side lies at y = 150, so its stem is probed there. The
  // dot is probed at (149, 151), one unit off both lines, where the lines alone leave white. The
  // corner at (150, 100) is shared by both connections and stays without a dot.
  const struct {
    const char* what;
    int x, y;
    COLORREF color;
  } probes[] = {
      {"left bar of the frame band", 20, 150, RGB(255, 255, 0)},
      {"right bar", 379, 100, RGB(255, 255, 0)},
      {"top bar", 200, 20, RGB(255, 255, 0)},
      {"bottom bar", 200, 279, RGB(255, 255, 0)},
      {"inside the frame", 200, 100, kWhite},
      {"outside the band", 10, 150, kWhite},
      {"first connection, horizontal run", 175, 150, kBlue},
      {"second connection, vertical run", 150, 190, kBlue},
      {"next to a line", 175, 152, kWhite},
      {"junction dot beside the corner", 149, 151, kBlue},
      {"no dot at the shared corner before it", 148, 102, kWhite},
      {"diagram pin stem on the right margin", 384, 150, kGreen},
  };
  for (const auto& p : probes)
    EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.what;
}

// Counts white pixels over the whole canvas, so a stray pixel anywhere fails the test, not just
// one at a probed place.
TEST(Rendering, NothingIsDrawnWithPinStyleZeroOrANegativeFormat) {
  Diagram d(PINSTYLE_INVISIBLE);
  d.Link(&d.Node(0), 0, &d.Node(1), 0, {{100, 100}, {150, 100}});
  PinRecord pins[1]{};
  pins[0] = {0, 1, 1, PINSIDE_LEFT, 0.0, 0.5, 2, 0};
  d.boundaryType.tableA = {1, 1, pins};
  tolq::testing::FakeEngineInstance instance;
  Canvas canvas;
  DiagramRenderer hidden(canvas.dc(), &instance, PINSTYLE_INVISIBLE);
  hidden.DrawFrameBand(d.boundary, RECT{0, 0, 400, 300});
  hidden.DrawDiagramPins(d.boundary, WatchMap{}, -1);
  hidden.DrawConnectionsInRect(&d.root, RECT{0, 0, 400, 300}, nullptr);
  EXPECT_EQ(canvas.Count(kWhite), 400 * 300);

  // The second half uses a visible pin style, so the empty canvas now rests on the negative format
  // alone. The fake instance has no style handler here, as none should be needed.
  pins[0].format = -3;
  DiagramRenderer shown(canvas.dc(), &instance, PINSTYLE_ARROW);
  shown.DrawDiagramPins(d.boundary, WatchMap{}, -1);
  EXPECT_EQ(canvas.Count(kWhite), 400 * 300);
}

// A marked connection is drawn with a halo around its line. For the line at y = 100 the halo
// covers the rows 98 to 102, so row 102 shows the checker and row 104 is untouched.
TEST(Rendering, MarkedConnectionGetsTheVioletHalo) {
  Diagram d;
  ConnectionNode* c = d.Link(&d.Node(0), 0, &d.Node(1), 0, {{100, 100}, {200, 100}});
  tolq::testing::FakeEngineInstance instance;
  FormatStyle blue{0, kBlue, 0};
  instance.SetHandler(57, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = 1;
    return reinterpret_cast<intptr_t>(&blue);
  });
  Canvas canvas;
  DiagramRenderer renderer(canvas.dc(), &instance, PINSTYLE_LINE);
  renderer.DrawConnection(*c, true, nullptr);
  EXPECT_EQ(canvas.At(150, 100), kBlue);
  // The checker of the halo: violet where x and y are both even or both odd, else white.
  EXPECT_EQ(canvas.At(150, 102), kMarkColor);
  EXPECT_EQ(canvas.At(151, 102), kWhite);
  EXPECT_EQ(canvas.At(150, 104), kWhite);   // beyond the halo (min - 2 to max + 3)
}

// ---------------------------------------------------------------------------------------
// Diagram pins and pick areas
// ---------------------------------------------------------------------------------------
namespace {

// Turns a rectangle into text so that all four edges are compared at once and a failure prints
// both rectangles in full.
std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

TEST(PickAreas, FrameBoundaryPinsAndConnections) {
  const auto frame = FramePickAreas(400, 300, true);
  // The bars of the band depend on the size: with 400 x 300 the right one starts at 381 and the
  // bottom one at 281, the far side minus 19. Ids 0, 1, 2 and 3 stand for right, top, left and
  // bottom, the same numbers SetLastOwnCode takes in the pin tests. Id 8 appears twice because the
  // corner grip is made of two rectangles. Without the grips only the four bars remain.
  const std::vector<std::pair<int, std::string>> expected = {
      {2, "0,21,18,279"},    {0, "381,21,400,279"}, {1, "21,0,379,18"},   {3, "21,281,379,300"},
      {6, "378,21,380,269"}, {7, "21,278,369,280"}, {8, "378,268,380,282"}, {8, "370,278,381,280"}};
  ASSERT_EQ(frame.size(), expected.size());
  for (size_t i = 0; i < frame.size(); ++i) {
    EXPECT_EQ(frame[i].id, expected[i].first) << i;
    EXPECT_EQ(Show(frame[i].rect), expected[i].second) << i;
  }
  EXPECT_EQ(FramePickAreas(400, 300, false).size(), 4u);

  Diagram d;
  PinRecord inputs[2]{}, outputs[1]{};
  inputs[0] = {0, 1, 1, PINSIDE_RIGHT, 1.0, 0.5, 3, 0};
  inputs[1] = {1, 1, 0, PINSIDE_LEFT, 0.0, 0.0, -4, 0};   // no face: no pick area
  outputs[0] = {0, 1, 1, PINSIDE_TOP, 0.25, 0.0, 3, 0};
  d.boundaryType.tableA = {2, 2, inputs};
  d.boundaryType.tableB = {1, 1, outputs};
  // Outputs come first, then inputs. The fraction counts along the span between the corners: 0.25
  // of the 358 units from 21 to 379 is 89.5, which puts the top pin at x = 110 and its area from
  // 106 to 114. On the right side 0.5 of 258 is 129, so the centre is y = 150.
  const auto pins = BoundaryPinPickAreas(d.boundary);
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins[0].id, 3072);
  EXPECT_EQ(Show(pins[0].rect), "106,0,114,18");
  EXPECT_EQ(pins[1].id, 2048);
  EXPECT_EQ(Show(pins[1].rect), "381,146,399,154");

  // Both runs go towards smaller coordinates, yet the areas must be proper rectangles. The run
  // from x = 50 to 30 becomes 29 to 51: the smaller end minus 1, the larger plus 1.
  d.Link(&d.Node(0), 0, &d.Node(1), 0, {{50, 50}, {30, 50}, {30, 20}});   // leftward, then upward
  const auto segments = ConnectionPickAreas(&d.root);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].id, 4096);
  EXPECT_EQ(Show(segments[0].rect), "29,49,51,51");
  EXPECT_EQ(Show(segments[1].rect), "29,19,31,51");
}

namespace {

// The boundary node with pin tables the test owns; the fake system service grows them.
class DiagramPinsView : public EditingView {
 protected:
  void SetUp() override {
    EditingView::SetUp();
    diagram_.boundary.identity = 1;
    diagram_.boundaryType.tableB = {3, 3, outputs_};
    diagram_.boundaryType.tableA = {0, 0, inputs_};
    diagram_.boundaryType.names = &names_;
    names_.tableBNames = outputNames_;
    diagram_.boundary.outputListCount = 3;
    diagram_.boundary.outputLists = outputLists_;
    for (int i = 0; i < 3; ++i)
      outputs_[i] = {i, 1, 1, PINSIDE_LEFT, 0.0, 0.1 * (i + 1), 5, 0};
    // Growing changes just the capacity, because the records already have a fixed array of 12
    // behind them. The request for 10 fits; a test that makes the table grow beyond 12 needs a
    // larger array. With growable_ off the capacity stays as it was, which the element has to
    // notice by itself.
    system_.SetHandler(42, [this](const FakeCall& call) {
      if (growable_)
        diagram_.boundaryType.tableA.capacity = call.Arg<int>(1);
      return 0;
    });
  }
  PinRecord outputs_[3]{};
  PinRecord inputs_[12]{};
  char name0_[2] = "a", name1_[2] = "b", name2_[2] = "c";
  char* outputNames_[3] = {name0_, name1_, name2_};
  NameRecord names_{};
  ConnectionNode* outputLists_[3]{};
  bool growable_ = true;
};

}  // namespace

// Adds inputs to the diagram, first with a face in the right margin, then without one, then in two
// ways that must fail and leave the count at 2.
TEST_F(DiagramPinsView, AddingAPinInAMargin) {
  element_.SetLastOwnCode(0);   // the right margin
  const POINT at{390, 150};
  // The place becomes a fraction of the inner span: (150 - 21) / 258 = 0.5. On the right side x is
  // pinned to 1.0 whatever the mouse's x was.
  ASSERT_TRUE(element_.AddBoundaryPin(false, &diagram_.boundary, 7, &at, false));
  ASSERT_EQ(system_.CallCount(42), 1);   // the full table grew
  EXPECT_EQ(system_.LastCall(42)->Arg<int>(1), 10);
  const PinRecord& pin = inputs_[0];
  EXPECT_EQ(pin.index, 0);
  EXPECT_EQ(pin.present, 1);
  EXPECT_EQ(pin.side, PINSIDE_RIGHT);
  EXPECT_DOUBLE_EQ(pin.x, 1.0);
  EXPECT_DOUBLE_EQ(pin.y, 0.5);
  ASSERT_EQ(instance_.CallCount(35), 1);
  EXPECT_EQ(instance_.LastCall(35)->Arg<int>(0), 7);

  // Without a face: present 0 on the left side, fractions 0.
  ASSERT_TRUE(element_.AddBoundaryPin(false, &diagram_.boundary, -2, &at, true));
  EXPECT_EQ(inputs_[1].present, 0);
  EXPECT_EQ(inputs_[1].side, PINSIDE_LEFT);
  EXPECT_EQ(instance_.CallCount(35), 1);   // not notified

  // A face outside the margins, or a table that does not grow: nothing is added.
  element_.SetLastOwnCode(5);
  EXPECT_FALSE(element_.AddBoundaryPin(false, &diagram_.boundary, 7, &at, false));
  element_.SetLastOwnCode(1);
  // Two pins are in the table by now, so a capacity of 2 makes it full and forces a request to
  // grow, which is then not met.
  diagram_.boundaryType.tableA.capacity = 2;
  growable_ = false;
  EXPECT_FALSE(element_.AddBoundaryPin(false, &diagram_.boundary, 7, &at, false));
  EXPECT_EQ(diagram_.boundaryType.tableA.count, 2);
}

// Moving sets both the side and the fraction. At x = 200 in the top margin the fraction is (200 -
// 21) / 358 = 0.5. The out value tells whether the side stayed the same: 0 for left to top, 1 for
// the second move within the top margin. A place in the middle of the diagram is refused and the
// pin keeps its side.
TEST_F(DiagramPinsView, MovingAPinToAnotherMargin) {
  int unchanged = -1;
  EXPECT_TRUE(element_.MoveBoundaryPin(1, -1, POINT{200, 5}, &unchanged));
  EXPECT_EQ(unchanged, 0);
  EXPECT_EQ(outputs_[1].side, PINSIDE_TOP);
  EXPECT_DOUBLE_EQ(outputs_[1].x, 0.5);
  EXPECT_DOUBLE_EQ(outputs_[1].y, 0.0);
  EXPECT_TRUE(element_.MoveBoundaryPin(1, -1, POINT{300, 10}, &unchanged));
  EXPECT_EQ(unchanged, 1);
  EXPECT_FALSE(element_.MoveBoundaryPin(1, -1, POINT{200, 150}, &unchanged));
  EXPECT_EQ(outputs_[1].side, PINSIDE_TOP);
}

// Deleting output 1 of three shifts output 2 down, and everything that names a pin by number must
// shift with it: the record and its index, the connection list, the sourcePin of the connections
// in it, the name and the watch key. The connection of the deleted pin goes back to the system
// service.
TEST_F(DiagramPinsView, DeletingAnOutputRenumbersWhatFollows) {
  ConnectionNode* ofPin1 = diagram_.Link(&diagram_.boundary, 1, &diagram_.Node(0), 0, {{0, 0}, {5, 0}});
  ConnectionNode* ofPin2 = diagram_.Link(&diagram_.boundary, 2, &diagram_.Node(1), 0, {{0, 0}, {5, 0}});
  // Pins of the diagram itself are kept under element id 0. The watch on output 2 has code 3074
  // and must be found under 3073 afterwards, still with component 11.
  element_.Watches().Set(WatchMap::Key(0, 3074), 11);
  element_.DeleteBoundaryPin(true, 1);

  ASSERT_EQ(instance_.CallCount(34), 1);
  EXPECT_EQ(instance_.LastCall(34)->Arg<int>(0), 1);
  ASSERT_EQ(system_.CallCount(47), 1);
  EXPECT_EQ(system_.LastCall(47)->Arg<ConnectionNode*>(0), ofPin1);
  EXPECT_EQ(diagram_.boundaryType.tableB.count, 2);
  EXPECT_EQ(outputs_[1].index, 1);
  EXPECT_DOUBLE_EQ(outputs_[1].y, 0.3);   // the former pin 2
  EXPECT_EQ(outputLists_[1], ofPin2);
  EXPECT_EQ(ofPin2->sourcePin, 1);
  EXPECT_EQ(outputLists_[2], nullptr);
  // The place freed at the end is reset rather than left with a second copy of pin 2. Its name is
  // swapped, not overwritten, so each name buffer keeps exactly one slot, and slot 50 then empties
  // the name in place 2.
  EXPECT_EQ(outputs_[2].index, 2);
  EXPECT_EQ(outputs_[2].flag, 0);
  EXPECT_STREQ(outputNames_[1], "c");
  EXPECT_STREQ(outputNames_[2], "b");   // the freed name goes to the freed place
  EXPECT_EQ(element_.Watches().Entries().count(WatchMap::Key(0, 3074)), 0u);
  EXPECT_EQ(element_.Watches().Entries().at(WatchMap::Key(0, 3073)), 11);
  const FakeCall* name = system_.LastCall(50);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Arg<NameRecord*>(0), &names_);
  EXPECT_EQ(name->Arg<int>(1), 2);
  EXPECT_STREQ(name->Arg<const char*>(2), "");
}

// There is no value to compare: the test passes if the process survives. The wait gives a timer
// left behind time to fall due, and pumping the queue delivers its tick after the element is gone.
// The second element shows that scrolling can start and stop again.
TEST(EditingViewLifetime, AutoScrollTimerEndsWithTheElement) {
  // The timer remembers the element; once the element is gone no tick may reach it.
  auto element = std::make_unique<CElemObjectUIEdit>();
  element->SetTrackingState(17, 0);
  element->StartAutoScroll(0);
  element.reset();
  Sleep(150);
  tolq::testing::HostWindow::PumpPending();
  CElemObjectUIEdit second;
  second.StartAutoScroll(0);
  second.StopAutoScroll();
  SUCCEED();
}

// The query leaves on output 1, and its answer has to arrive on input 3 before the routing call
// returns. GetPinPoint reads the answer right after sending, so a late one would not count.
TEST_F(EditingView, PinPointsOfComponentsComeFromTheirSubDiagramEditors) {
  // The sub-diagram's editor answers the query on output 1 at once on input 3.
  engine_.OnRouteOutput([this](SCPU* context, int, int output, void* data, int size) {
    // The data may be of another kind, so the message is read only after the output and the size
    // have matched. The answer lives on the stack of this handler, which works because the element
    // takes it during the call.
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (output != 1 || size != int(sizeof(GUIMESSAGE)) || msg->Message != GUIMSG_PINPOINT)
      return;
    const auto* query = static_cast<const PinPointQuery*>(msg->vpParam);
    POINT answer{100 + query->pinIndex, 200 + query->direction};
    GUIMESSAGE reply{GUIMSG_PINPOINT, nullptr, static_cast<int>(PinSide::Top), &answer};
    element_.MessageToElObj(context, 6, 3, &reply);
  });
  POINT point{};
  PinSide side = PinSide::Right;
  element_.PushContext(context_);   // as inside a delivery to the element
  // Pin 2 and direction -1 are encoded in the answer: 100 + 2 = 102 and 200 - 1 = 199. This shows
  // that both values reached the query.
  element_.GetPinPoint(&diagram_.root, &diagram_.Node(1), 2, -1, &point, &side);
  element_.PopContext();
  EXPECT_EQ(point.x, 102);
  EXPECT_EQ(point.y, 199);
  EXPECT_EQ(side, PinSide::Top);

  // A record other than the element's own is not asked: the answer stays empty.
  ComponentRecord other{};
  // The variables still hold the previous answer, so reading (0, Right) shows that the call resets
  // them even when it asks nobody.
  element_.GetPinPoint(&other, &diagram_.Node(1), 2, -1, &point, &side);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(side, PinSide::Right);
}

// The connection runs from the diagram's own input pin to its own output pin, so both ends come
// from the boundary's geometry. The old two-point route is replaced by a six-point one.
TEST_F(EditingView, ConnectionsOfADiagramPinAreRoutedAfresh) {
  PinRecord inputs[1]{}, outputs[1]{};
  inputs[0] = {0, 1, 1, PINSIDE_RIGHT, 1.0, 0.5, 3, 0};   // a diagram output on the right edge
  outputs[0] = {0, 1, 1, PINSIDE_LEFT, 0.0, 0.5, 3, 0};   // a diagram input on the left edge
  diagram_.boundaryType.tableA = {1, 1, inputs};
  diagram_.boundaryType.tableB = {1, 1, outputs};
  ConnectionNode* c = diagram_.Link(&diagram_.boundary, 0, &diagram_.boundary, 0, {{0, 0}, {1, 1}});
  std::vector<POINT> storage;
  // Slot 45 gives a connection room for a new number of points. Both the pointer and the count
  // have to be set, since the assign may move the storage.
  system_.SetHandler(45, [&storage](const FakeCall& call) {
    auto* node = call.Arg<ConnectionNode*>(0);
    storage.assign(call.Arg<int>(1), POINT{});
    node->points = storage.data();
    node->pointCount = call.Arg<int>(1);
    return 0;
  });
  element_.RerouteConnectionsOf(&diagram_.boundary);
  // Both pins sit at fraction 0.5, so the route is straight at y = 150, from the inner edge of the
  // left margin at 18 to that of the right margin at 381. The doubled points at 21 and 378 are
  // pieces of length zero, which a later segment drag can open.
  const std::vector<std::pair<int, int>> expected = {{18, 150}, {21, 150}, {21, 150}, {378, 150}, {378, 150}, {381, 150}};
  ASSERT_EQ(c->pointCount, int(expected.size()));
  for (int i = 0; i < c->pointCount; ++i) {
    EXPECT_EQ(c->points[i].x, expected[i].first) << i;
    EXPECT_EQ(c->points[i].y, expected[i].second) << i;
  }
  ASSERT_FALSE(host_.Received().empty());
  EXPECT_EQ(host_.Received().back().message, HM_CHANGED);
}

// Covers the two results of a hit test: which segment of a connection lies under the mouse, and
// whether the pin under the mouse may end the connection being drawn.
TEST_F(EditingView, HitTestFindsTheSegmentAndTheEndPin) {
  diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 0, {{0, 0}, {10, 0}, {10, 40}, {30, 40}, {30, 50}});
  // The owner of a component pin reports its node at once on input 3.
  engine_.OnRouteOutput([this](SCPU* context, int, int output, void* data, int size) {
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (output != 1 || size != int(sizeof(GUIMESSAGE)) || msg->Message != GUIMSG_OWNERNODE)
      return;
    // The tests number the pick ids of components from 20, so id 21 names component 1.
    GUIMESSAGE reply{GUIMSG_OWNERNODE, nullptr, 0, &diagram_.Node(msg->intParam - 20)};
    element_.MessageToElObj(context, 6, 3, &reply);
  });
  // The output of component 2 is given the start pin's format 10, so that the last case below can
  // fail only because two outputs cannot be joined. The first two cases differ in the format
  // alone.
  diagram_.components[1].inputs[1].format = 10;
  diagram_.components[2].inputs[0].format = 11;
  diagram_.components[2].outputs[0].format = 10;

  std::vector<PickListEntry> segment = {{0, 4096}};
  PickList list{1, segment.data()};
  const POINT onVertical{11, 20};
  // The point lies one unit beside the vertical run at x = 10, within the tolerance; that run
  // starts at point 1, hence segment 1.
  element_.HitTest(0, &list, &onVertical);
  EXPECT_EQ(element_.LastHit().connectionCode, 4096);
  EXPECT_EQ(element_.HitSegment(), 1);
  EXPECT_TRUE(element_.HitSegmentVertical());
  const POINT offTheRoute{50, 50};
  element_.HitTest(0, &list, &offTheRoute);
  EXPECT_EQ(element_.HitSegment(), -1);

  // Drawing a connection from output 0 (format 10) of component 0.
  element_.SetTrackingState(9, 0);
  element_.SetStartPin(3072, 10);
  struct Case {
    const char* name;
    int ownerPickId;
    int code;
    bool valid;
    int format;
  };
  const Case cases[] = {
      {"input of the same format", 21, 2049, true, 10},
      {"input of another format", 22, 2048, false, 11},
      {"output to output", 22, 3072, false, 10},
  };
  for (const Case& c : cases) {
    // An invalid end pin is still remembered with its owner and format, as only the valid flag
    // changes.
    SCOPED_TRACE(c.name);
    std::vector<PickListEntry> pin = {{c.ownerPickId, c.code}};
    PickList pins{1, pin.data()};
    element_.PushContext(context_);
    element_.HitTest(0, &pins, nullptr);
    element_.PopContext();
    EXPECT_EQ(element_.LastEndPin().owner, &diagram_.Node(c.ownerPickId - 20));
    EXPECT_EQ(element_.LastEndPin().format, c.format);
    EXPECT_EQ(element_.LastEndPin().valid, c.valid);
  }
}

// Gathers what enters and leaves a component, as is needed before the component is replaced. With
// a list the connections are detached and handed over; with null they go back to the system
// service.
TEST_F(EditingView, CollectingTheConnectionsOfAComponent) {
  // Component 1 is fed twice from component 0's output 0 (values 3, then 1) and feeds 2.
  ConnectionNode* first = diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 0, {{0, 0}, {5, 0}});
  ConnectionNode* second = diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 1, {{0, 0}, {6, 0}});
  ConnectionNode* onward = diagram_.Link(&diagram_.Node(1), 0, &diagram_.Node(2), 0, {{0, 0}, {7, 0}});
  ConnectionNode* elsewhere = diagram_.Link(&diagram_.Node(0), 1, &diagram_.Node(2), 1, {{0, 0}, {8, 0}});
  // The third answer depends on source and input: from element 2 into input 0 it is 3, otherwise
  // 1. The list is sorted within each source, so the second connection with 1 precedes the first
  // with 3, while the onward one, also 1, stays behind them in its own group.
  instance_.SetHandler(46, [](const FakeCall& call) {
    *call.Arg<int*>(4) = call.Arg<int>(3) == 0 && call.Arg<int>(0) == 2 ? 3 : 1;
    return 0;
  });
  std::vector<CollectedConnection> list;
  element_.CollectNodeConnections(&diagram_.root, &diagram_.Node(1), &list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].connection, second);
  EXPECT_EQ(list[0].value, 1);
  EXPECT_EQ(list[1].connection, first);
  EXPECT_EQ(list[1].value, 3);
  EXPECT_EQ(list[2].connection, onward);
  // The shown diagram's connections are detached, the others stay.
  EXPECT_EQ(diagram_.Node(0).outputLists[0], nullptr);
  EXPECT_EQ(diagram_.Node(1).outputLists[0], nullptr);
  EXPECT_EQ(diagram_.Node(0).outputLists[1], elsewhere);
  // Detached is not freed: slot 47 stays unused, and the caller now holds the only references.
  EXPECT_EQ(system_.CallCount(47), 0);

  // Without a list they are freed.
  diagram_.Node(0).outputLists[0] = first;
  // Collecting left the nodes detached but need not have reset their links. Cutting this one makes
  // sure the list holds a single connection, so exactly one may be freed.
  first->next = nullptr;
  element_.CollectNodeConnections(&diagram_.root, &diagram_.Node(1), nullptr);
  EXPECT_EQ(system_.CallCount(47), 1);
  EXPECT_EQ(diagram_.Node(0).outputLists[0], nullptr);
}

// The handling depends on which ends belong to moved components: both ends move the whole route,
// one end stretches it, and a stretch that is refused leads to a new route.
TEST_F(EditingView, ConnectionsFollowMovedComponents) {
  ConnectionNode* both = diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 0, {{0, 0}, {20, 0}, {20, 30}, {50, 30}});
  ConnectionNode* stretched = diagram_.Link(&diagram_.Node(0), 1, &diagram_.Node(2), 0, {{0, 0}, {20, 0}, {20, 30}, {50, 30}});
  ConnectionNode* seven = diagram_.Link(&diagram_.Node(2), 0, &diagram_.Node(1), 1,
                                        {{0, 0}, {0, 10}, {0, 10}, {0, 30}, {40, 30}, {40, 50}, {40, 60}});
  ConnectionNode* untouched = diagram_.Link(&diagram_.Node(2), 1, &diagram_.Node(2), 1, {{0, 0}, {5, 0}});
  (void)untouched;
  SelectionRecord records[2]{};
  records[0].node = &diagram_.Node(0);
  records[1].node = &diagram_.Node(1);
  // Components 0 and 1 move down by 5. The first connection has both ends there, so all its points
  // shift, with the last one from 30 to 35. The second has only its source there, so points 0 and
  // 1 move and the end stays at 30. The seven-point one has its target there, and points 5 and 6
  // go to 55 and 65.
  element_.MoveConnectionsWithComponents(2, records, POINT{0, 5});
  EXPECT_EQ(both->points[0].y, 5);   // both ends moved: translated
  EXPECT_EQ(both->points[3].y, 35);
  EXPECT_EQ(both->points[3].x, 50);
  EXPECT_EQ(stretched->points[0].y, 5);   // source moved: the first corner follows
  EXPECT_EQ(stretched->points[1].y, 5);
  EXPECT_EQ(stretched->points[3].y, 30);
  EXPECT_EQ(seven->points[6].y, 65);   // target of a seven-point route moved
  EXPECT_EQ(seven->points[5].y, 55);
  EXPECT_EQ(system_.CallCount(47), 0);

  // A move that would flip the first segment: the connection is routed afresh.
  records[1].node = nullptr;
  // Only component 0 moves now, by 40, which is past the corner at x = 20. Stretching would turn
  // the first run round, so a new connection takes the place of the old one in the same output
  // list and keeps the same target.
  element_.MoveConnectionsWithComponents(1, records, POINT{40, 0});
  EXPECT_GE(system_.CallCount(47), 1);   // the old records went back to the engine
  ConnectionNode* head = diagram_.Node(0).outputLists[1];
  ASSERT_NE(head, nullptr);
  EXPECT_NE(head, stretched);
  EXPECT_EQ(head->target, &diagram_.Node(2));
}

// The engine insertion succeeds, but slot 76 has no handler and so yields no record. The half-made
// watch point must be undone completely: the engine component 9 is removed again and neither the
// map nor the node chain keeps a trace.
TEST_F(EditingView, WatchComponentWithoutANodeIsTakenOutOfTheEngineAgain) {
  instance_.SetHandler(19, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  // No engine record for the inserted component: no node can be made for it.
  element_.AddWatchPoint(7, 3074, 0, nullptr, false, &diagram_.Node(0));
  EXPECT_TRUE(element_.Watches().Entries().empty());
  ASSERT_EQ(instance_.CallCount(21), 1);
  EXPECT_EQ(instance_.LastCall(21)->Arg<int>(0), 9);
  EXPECT_EQ(instance_.CallCount(43), 0) << "nothing is wired to it";
  EXPECT_EQ(diagram_.Node(2).next, nullptr);
}

// ---------------------------------------------------------------------------------------
// Symbols, printers and metafiles
// ---------------------------------------------------------------------------------------
TEST(Rendering, SymbolPinsPointAtTheSymbolOrAwayFromIt) {
  tolq::testing::FakeEngineInstance instance;
  FormatStyle blue{0, kBlue, 0};
  instance.SetHandler(57, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = 1;
    return reinterpret_cast<intptr_t>(&blue);
  });
  Canvas canvas;
  DiagramRenderer renderer(canvas.dc(), &instance, PINSTYLE_ARROW);
  renderer.DrawSymbolPin({100, 100}, PinSide::Right, true, false, 1, false);
  renderer.DrawSymbolPin({100, 200}, PinSide::Right, false, false, 1, false);
  renderer.DrawSymbolPin({200, 100}, PinSide::Top, true, false, 1, false);
  renderer.DrawSymbolPin({300, 100}, PinSide::Bottom, false, false, 1, false);
  const struct {
    const char* what;
    int x, y;
    COLORREF color;
  } probes[] = {
      {"input at the right edge: tip one unit off the edge", 101, 100, kBlue},
      {"input: the edge itself stays clear", 100, 100, kWhite},
      {"input: end of the stem", 113, 100, kBlue},
      {"input: head's base near the tip", 109, 103, kBlue},
      {"output at the right edge: starts one unit outside", 101, 200, kBlue},
      {"output: edge clear", 100, 200, kWhite},
      {"output: head's base near the symbol", 105, 203, kBlue},
      {"output: no head at the far end", 109, 203, kWhite},
      {"input on top: tip above the edge", 200, 99, kBlue},
      {"input on top: edge clear", 200, 100, kWhite},
      {"input on top: head's base", 203, 91, kBlue},
      {"output at the bottom: starts below the edge", 300, 101, kBlue},
      {"output at the bottom: head's base", 303, 105, kBlue},
  };
  for (const auto& p : probes)
    EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.what;
}

namespace {

// A BMP file image of 2 x 2 pixels: red, green on top; blue, yellow below.
std::vector<BYTE> FourColourBmp() {
  // Bitmap rows run from bottom to top, pixels are stored as blue, green, red, and each row is
  // padded to a multiple of four bytes: 2 pixels take 6 bytes and 2 more fill up to 8.
  const BYTE rows[] = {0xFF, 0, 0,    0, 0xFF, 0xFF, 0, 0,    // bottom: blue, yellow
                       0, 0, 0xFF,    0, 0xFF, 0,    0, 0};   // top: red, green
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  // The pixels begin right behind the two headers, at 14 + 40 = 54; with 16 bytes of rows the file
  // is 70 bytes long.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + sizeof rows;
  info.biSize = sizeof info;
  info.biWidth = info.biHeight = 2;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = sizeof rows;
  std::vector<BYTE> image(reinterpret_cast<BYTE*>(&file), reinterpret_cast<BYTE*>(&file) + sizeof file);
  image.insert(image.end(), reinterpret_cast<BYTE*>(&info), reinterpret_cast<BYTE*>(&info) + sizeof info);
  image.insert(image.end(), rows, rows + sizeof rows);
  return image;
}

constexpr COLORREF kRed = RGB(255, 0, 0), kPureGreen = RGB(0, 255, 0), kYellow = RGB(255, 255, 0);

}  // namespace

// No engine instance is passed because the picture and the frame colour come in as arguments. The
// right and bottom of the rectangle are inclusive: 50 to 51 covers exactly the two pixels, so the
// image is drawn without scaling.
TEST(Rendering, SymbolImageTurnedFramedAndFarOut) {
  const std::vector<BYTE> image = FourColourBmp();
  Canvas canvas;
  DiagramRenderer renderer(canvas.dc(), nullptr, PINSTYLE_LINE);
  ASSERT_TRUE(renderer.DrawSymbolImage(image.data(), int(image.size()), RECT{50, 60, 51, 61}, 0, 0));
  // Rotation 1 is a quarter turn clockwise: the lower left blue moves to the upper left, and the
  // upper left red to the upper right.
  ASSERT_TRUE(renderer.DrawSymbolImage(image.data(), int(image.size()), RECT{150, 60, 151, 61}, 1, 0));
  const COLORREF violet = RGB(255, 0, 255);
  ASSERT_TRUE(renderer.DrawSymbolImage(image.data(), int(image.size()), RECT{250, 60, 251, 61}, 0, violet));
  // Coordinates beyond 32767 are drawn from the device origin and land where they belong.
  SetWindowOrgEx(canvas.dc(), 32700, 0, nullptr);
  ASSERT_TRUE(renderer.DrawSymbolImage(image.data(), int(image.size()), RECT{32750, 200, 32751, 201}, 0, 0));
  POINT origin{};
  GetWindowOrgEx(canvas.dc(), &origin);
  EXPECT_EQ(origin.x, 32700) << "the origin is given back";
  SetWindowOrgEx(canvas.dc(), 0, 0, nullptr);

  const struct {
    const char* what;
    int x, y;
    COLORREF color;
  } probes[] = {
      {"upright: top left", 50, 60, kRed},      {"upright: top right", 51, 60, kPureGreen},
      {"upright: bottom left", 50, 61, kBlue},  {"upright: bottom right", 51, 61, kYellow},
      {"turned: top left", 150, 60, kBlue},     {"turned: top right", 151, 60, kRed},
      {"turned: bottom right", 151, 61, kPureGreen}, {"turned: bottom left", 150, 61, kYellow},
      {"framed: the frame 4 units out", 246, 61, violet},
      {"framed: between frame and symbol", 248, 61, kWhite},
      {"framed: symbol inside", 250, 60, kRed},
      {"far out: at its place", 50, 200, kRed},
  };
  for (const auto& p : probes)
    EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.what;

  // A damaged image draws nothing.
  std::vector<BYTE> damaged = image;
  // Sixty bytes leave the headers whole but only 6 of the 16 pixel bytes. The failure has to come
  // before any drawing, so not even the violet frame may appear on the canvas.
  damaged.resize(60);
  Canvas untouched;
  DiagramRenderer other(untouched.dc(), nullptr, PINSTYLE_LINE);
  EXPECT_FALSE(other.DrawSymbolImage(damaged.data(), int(damaged.size()), RECT{10, 10, 11, 11}, 0, violet));
  EXPECT_FALSE(other.DrawSymbolImage(nullptr, 0, RECT{10, 10, 11, 11}, 0, violet));
  EXPECT_EQ(untouched.Count(kWhite), 400 * 300);
}

namespace {

// The polygons and solid brushes a drawing left in an enhanced metafile.
struct MetafileRecords {
  std::vector<std::vector<POINT>> polygons;
  std::vector<LOGBRUSH32> brushes;
};

// GDI writes polygons with 16-bit points when the coordinates allow it and with 32-bit points
// otherwise, so both record kinds are read. The points are copied because a record is valid only
// during the callback.
int CALLBACK CollectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  auto* out = reinterpret_cast<MetafileRecords*>(data);
  if (record->iType == EMR_POLYGON16) {
    const auto* p = reinterpret_cast<const EMRPOLYGON16*>(record);
    std::vector<POINT> points;
    for (DWORD i = 0; i < p->cpts; ++i)
      points.push_back({p->apts[i].x, p->apts[i].y});
    out->polygons.push_back(points);
  } else if (record->iType == EMR_POLYGON) {
    const auto* p = reinterpret_cast<const EMRPOLYGON*>(record);
    std::vector<POINT> points;
    for (DWORD i = 0; i < p->cptl; ++i)
      points.push_back({p->aptl[i].x, p->aptl[i].y});
    out->polygons.push_back(points);
  } else if (record->iType == EMR_CREATEBRUSHINDIRECT) {
    out->brushes.push_back(reinterpret_cast<const EMRCREATEBRUSHINDIRECT*>(record)->lb);
  }
  // A return value of 0 would end the enumeration early.
  return 1;
}

}  // namespace

// On a metafile the arrowheads are written as plain filled polygons, so the exact points and
// brushes can be read back instead of pixels. The polygon has four points, not three, because the
// tip is doubled one unit apart.
TEST(Rendering, ArrowheadsInAMetafileAreSolidLightenedPolygons) {
  tolq::testing::FakeEngineInstance instance;
  FormatStyle checkered{3, RGB(255, 0, 0), 0};
  instance.SetHandler(57, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = 1;
    return reinterpret_cast<intptr_t>(&checkered);
  });
  HDC recording = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(recording, nullptr);
  {
    // The renderer lives in a block of its own, so that it is gone before the recording DC is
    // closed.
    DiagramRenderer renderer(recording, &instance, PINSTYLE_ARROW);
    renderer.DrawSymbolPin({100, 100}, PinSide::Right, false, false, 1, false);   // points towards +x
    renderer.DrawSymbolPin({200, 100}, PinSide::Top, false, false, 1, false);     // points towards -y
  }
  HENHMETAFILE metafile = CloseEnhMetaFile(recording);
  ASSERT_NE(metafile, nullptr);
  MetafileRecords records;
  EnumEnhMetaFile(nullptr, metafile, CollectRecord, &records, nullptr);
  DeleteEnhMetaFile(metafile);

  const std::vector<std::vector<POINT>> expected = {
      // Anchor (101, 100): tip (113, 100) and its twin one unit wider, base (105, 97)-(105, 103).
      {{114, 100}, {105, 97}, {105, 104}, {114, 101}},
      // Anchor (200, 99) upwards: tip (200, 87), base corners pushed one unit down.
      {{200, 87}, {197, 96}, {204, 96}, {201, 87}},
  };
  ASSERT_EQ(records.polygons.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(records.polygons[i].size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(records.polygons[i][k].x, expected[i][k].x) << "polygon " << i << " point " << k;
      EXPECT_EQ(records.polygons[i][k].y, expected[i][k].y) << "polygon " << i << " point " << k;
    }
  }
  // The checkered style became solid, each channel halfway to white.
  ASSERT_FALSE(records.brushes.empty());
  for (const LOGBRUSH32& brush : records.brushes) {
    EXPECT_EQ(brush.lbStyle, UINT(BS_SOLID));
    // Each channel moves halfway to 255: red stays at 255, while green and blue go from 0 to 127.
    EXPECT_EQ(brush.lbColor, RGB(255, 127, 127));
  }
}

// ---------------------------------------------------------------------------------------
// Segment drag
// ---------------------------------------------------------------------------------------
TEST(ConnectionModel, SegmentDragPicksThePieceUnderTheMouse) {
  // The expected start and end are point indexes, and the piece between them moves as a whole. A
  // zero-length piece next to the segment splits a straight run in two; the half the mouse is on
  // decides whether the drag takes just the segment or the entire run.
  const struct Case {
    const char* what;
    std::vector<POINT> points;
    POINT mouse;
    int raster;
    bool draggable;
    int start, end;
  } cases[] = {
      {"a plain inner segment", {{0, 0}, {20, 0}, {20, 40}, {60, 40}}, {21, 20}, 10, true, 1, 2},
      {"nothing under the mouse", {{0, 0}, {20, 0}, {20, 40}, {60, 40}}, {40, 20}, 10, false, 0, 0},
      {"the stub at the source never moves", {{0, 0}, {20, 0}, {20, 40}, {60, 40}}, {10, 0}, 10, false, 0, 0},
      {"a zero piece follows, mouse on its half",
       {{0, 0}, {20, 0}, {20, 40}, {20, 40}, {20, 80}, {60, 80}, {80, 80}}, {20, 30}, 10, true, 1, 4},
      {"a zero piece follows, mouse on the near half",
       {{0, 0}, {20, 0}, {20, 40}, {20, 40}, {20, 80}, {60, 80}, {80, 80}}, {20, 10}, 10, true, 1, 2},
      {"a zero piece follows, segment shorter than the raster",
       {{0, 0}, {20, 0}, {20, 40}, {20, 40}, {20, 80}, {60, 80}, {80, 80}}, {20, 10}, 50, true, 1, 4},
      {"a zero piece precedes, mouse on the far half",
       {{0, 0}, {20, 0}, {20, 0}, {20, 40}, {20, 40}, {20, 80}, {60, 80}, {80, 80}}, {20, 70}, 10, true, 4, 5},
      {"a zero piece precedes, mouse on its half",
       {{0, 0}, {20, 0}, {20, 0}, {20, 40}, {20, 40}, {20, 80}, {60, 80}, {80, 80}}, {20, 45}, 10, true, 2, 5},
  };
  // For the run from y = 0 over 40 to 80, the mouse at 30 lies on the half next to the zero piece,
  // so points 1 to 4 move; at 10 only 1 to 2 do. With a raster of 50 the 40-unit segment is too
  // short to be split, and the mouse at 10 moves 1 to 4 as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Diagram d;
    ConnectionNode* node = d.Link(&d.Node(0), 0, &d.Node(1), 0, c.points);
    SegmentDrag drag;
    EXPECT_EQ(BeginSegmentDrag(node, c.mouse, POINT{c.raster, c.raster}, &drag), c.draggable);
    if (!c.draggable)
      continue;
    EXPECT_EQ(drag.start, c.start);
    EXPECT_EQ(drag.end, c.end);
    EXPECT_EQ(drag.points.size(), c.points.size());
  }
}

// A straight route has no inner segment that could move sideways. The call therefore shifts the
// inner points to form one long piece from 10 to 30, with a zero-length piece on either side;
// these become the vertical connectors once the piece moves. The connection's own points change
// here, before the drag is committed.
TEST(ConnectionModel, StraightSixPointRouteOpensAMovablePiece) {
  Diagram d;
  ConnectionNode* node =
      d.Link(&d.Node(0), 0, &d.Node(1), 0, {{0, 0}, {10, 0}, {20, 0}, {20, 0}, {30, 0}, {40, 0}});
  SegmentDrag drag;
  ASSERT_TRUE(BeginSegmentDrag(node, POINT{15, 1}, POINT{10, 10}, &drag));
  EXPECT_EQ(drag.start, 2);
  EXPECT_EQ(drag.end, 3);
  const std::vector<POINT> opened(node->points, node->points + node->pointCount);
  const std::vector<POINT> expected = {{0, 0}, {10, 0}, {10, 0}, {30, 0}, {30, 0}, {40, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(opened[i].x, expected[i].x) << i;
    EXPECT_EQ(opened[i].y, expected[i].y) << i;
  }
}

// The drag works on a copy of the points, and only the commit writes them back. A copy with a
// different number of points does not belong to the connection and is ignored, so x stays at 20.
TEST_F(WithSystem, CommittedSegmentDragMovesThePieceAndTidiesTheRoute) {
  Diagram d;
  ConnectionNode* node = d.Link(&d.Node(0), 0, &d.Node(1), 0, {{0, 0}, {20, 0}, {20, 40}, {60, 40}});
  SegmentDrag drag;
  ASSERT_TRUE(BeginSegmentDrag(node, POINT{20, 20}, POINT{10, 10}, &drag));
  // A copy that does not fit the connection is refused.
  SegmentDrag wrong = drag;
  wrong.points.pop_back();
  wrong.points[1].x = wrong.points[2].x = 99;
  CommitSegmentDrag(&d.root, node, wrong);
  EXPECT_EQ(node->points[1].x, 20);
  // The tracking moved the vertical piece 10 units to the right.
  drag.points[1].x = drag.points[2].x = 30;
  CommitSegmentDrag(&d.root, node, drag);
  ASSERT_EQ(node->pointCount, 4);
  EXPECT_EQ(node->points[1].x, 30);
  EXPECT_EQ(node->points[2].x, 30);
  EXPECT_EQ(node->points[2].y, 40);
  EXPECT_EQ(node->points[3].x, 60);
}

// ---------------------------------------------------------------------------------------
// Tab order, pin points of a replaced occurrence, comment rectangles
// ---------------------------------------------------------------------------------------
TEST_F(EditingView, TabOrderIsCollectedFromTheComponentsAndHandedToTheEngine) {
  element_.ApplyTabOrder();   // no panel container yet: nothing is asked
  EXPECT_EQ(instance_.CallCount(47), 0);

  ContainerRecord panel{0, host_.hwnd()};
  GUIMESSAGE announce{GUIMSG_PANEL1, nullptr, 0, &panel};
  element_.MessageToElObj(context_, 6, 3, &announce);
  int seven = 7, nine = 9, eleven = 11;
  engine_.OnRouteOutput([&](SCPU* context, int, int output, void* data, int) {
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (output != 1 || msg->Message != GUIMSG_ZORDER)
      return;
    // Three components answer with the places 2, 0 and 5. Three answers allow the places 0 to 2,
    // so 5 is dropped and place 1 stays empty. The engine gets two calls, in the order of the
    // places and not of the answers: 9 at 0, then 7 at 2.
    for (auto [record, order] : {std::pair{&seven, 2}, std::pair{&nine, 0}, std::pair{&eleven, 5}}) {
      GUIMESSAGE report{GUIMSG_ZORDER, nullptr, order, record};
      element_.MessageToElObj(context, 6, 3, &report);
    }
  });
  element_.PushContext(context_);
  element_.ApplyTabOrder();
  element_.PopContext();
  std::vector<std::vector<int32_t>> positions;
  for (const auto& call : instance_.Calls())
    if (call.slot == 47)
      positions.push_back(call.args);
  // Place 1 has no entry; an order number beyond the count is not handed on.
  EXPECT_EQ(positions, (std::vector<std::vector<int32_t>>{{1, 1, 9, 2, 0}, {1, 1, 7, 2, 2}}));

  instance_.ClearCalls();
  element_.PushContext(context_);
  // A list that kept the earlier answers would hold six entries, and then place 5 would fall
  // within the count and add a third call.
  element_.ApplyTabOrder();
  element_.PopContext();
  EXPECT_EQ(instance_.CallCount(47), 2) << "the list starts empty every time";
}

// The asked record is not the one the editor shows, so the query goes through the engine along a
// path of element ids, and only while a replaced occurrence is set. The path keeps the leading ids
// 5 and 8 and replaces the last one, 12, with the asked component's id 3.
TEST_F(EditingView, PinPointsInAReplacedOccurrenceAreAskedAlongItsPath) {
  std::vector<int> path;
  int message = 0;
  instance_.SetHandler(71, [&](const FakeCall& call) {
    // The path is a plain array that ends at the first 0.
    for (const int* p = call.Arg<const int*>(0); *p; ++p)
      path.push_back(*p);
    message = call.Arg<BSTMESSAGE*>(1)->Message;
    POINT answer{40, 50};
    GUIMESSAGE reply{GUIMSG_PINPOINT, nullptr, static_cast<int>(PinSide::Bottom), &answer};
    element_.MessageToElObj(context_, 6, 3, &reply);
    return 0;
  });
  ComponentRecord other{};
  POINT point{};
  PinSide side = PinSide::Right;
  element_.GetPinPoint(&other, &diagram_.Node(1), 0, 1, &point, &side);
  EXPECT_EQ(instance_.CallCount(71), 0) << "no replacement runs";

  element_.SetReplacedOccurrence({5, 8, 12});
  element_.GetPinPoint(&other, &diagram_.Node(1), 0, 1, &point, &side);
  EXPECT_EQ(path, (std::vector<int>{5, 8, 3, 1}));
  EXPECT_EQ(message, STDMSG_PINPOINT);
  EXPECT_EQ(point.x, 40);
  EXPECT_EQ(point.y, 50);
  EXPECT_EQ(side, PinSide::Bottom);
  std::vector<std::pair<int, int>> walk;   // {slot, entered id}
  for (const auto& call : instance_.Calls())
    if (call.slot == 59 || call.slot == 60 || call.slot == 71)
      walk.push_back({call.slot, call.slot == 59 ? call.Arg<int>(0) : 0});
  // The editor leaves both levels it stands in before it asks, then enters them again from the
  // outside in, first 5 and then 8. Without the return the engine would be left at the top level.
  EXPECT_EQ(walk, (std::vector<std::pair<int, int>>{{60, 0}, {60, 0}, {71, 0}, {59, 5}, {59, 8}}));
}

// A width of 0 asks for measuring; any other width is taken as the kept result. The first call
// also fills in the default font, because the comment came without one.
TEST_F(EditingView, CommentRectangleIsMeasuredWithTheDefaultFont) {
  char text[] = "Zähler läuft";
  CommentRecord c{};
  c.x = 100;
  c.y = 50;
  c.text = text;
  const RECT r = element_.GetCommentRect(&c);
  EXPECT_STREQ(c.font.lfFaceName, "Arial");
  EXPECT_EQ(c.font.lfHeight, -11);
  EXPECT_GT(c.width, 2);
  EXPECT_GT(c.height, 0);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 100 + c.width);
  EXPECT_EQ(r.bottom, 50 + c.height);

  const int lower = c.width;
  c.flags = COMMENTFLAG_CAPITALS;
  // Without this reset the second call would return the earlier width, and the comparison would
  // say nothing about capitals.
  c.width = 0;
  element_.GetCommentRect(&c);
  EXPECT_GT(c.width, lower) << "capitals are measured upper-cased";
  EXPECT_STREQ(c.text, "Zähler läuft") << "the text itself stays";

  c.width = 7;   // a kept measure is used as it is
  const RECT kept = element_.GetCommentRect(&c);
  EXPECT_EQ(kept.right - kept.left, 7);
}

// ---------------------------------------------------------------------------------------
// Generic-format wires of a new node
// ---------------------------------------------------------------------------------------
TEST(ComponentNodes, GenericPinsAreWiredByFormatAndKind) {
  constexpr int g = FORMAT_GUIMESSAGE, element = -5000, framework = -3;
  auto flagged = [](int format) { return PinRecord{0, 1, 0, PINSIDE_LEFT, 0.0, 0.5, format, 0}; };
  const struct Case {
    const char* what;
    int newKind, otherKind;
    std::vector<std::vector<int32_t>> wires;
  } cases[] = {
      {"a component with a diagram: framework formats to the boundary, GUI chained",
       KIND_DIAGRAM, KIND_ELEMENTARY, {{9, 0, 0, 0}, {0, 0, 9, 0}, {9, 1, 4, 1}, {4, 1, 9, 1}}},
      {"an elementary element: element formats with the component, then as above",
       KIND_ELEMENTARY, KIND_DIAGRAM,
       {{9, 3, 4, 2}, {4, 0, 9, 2}, {9, 0, 0, 0}, {0, 0, 9, 0}, {9, 1, 4, 1}, {4, 1, 9, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PinRecord boundaryIn[1] = {flagged(framework)}, boundaryOut[1] = {flagged(framework)};
    PinRecord newIn[3] = {flagged(framework), flagged(g), flagged(element)};
    PinRecord newOut[4] = {flagged(framework), flagged(g), flagged(g), flagged(element)};
    PinRecord otherIn[3] = {flagged(g), flagged(g), flagged(element)};
    PinRecord otherOut[2] = {flagged(element), flagged(g)};
    TypeDescriptor boundaryType{}, newType{}, otherType{};
    boundaryType.tableA = {1, 1, boundaryIn};
    boundaryType.tableB = {1, 1, boundaryOut};
    newType.tableA = {3, 3, newIn};
    newType.tableB = {4, 4, newOut};
    otherType.tableA = {3, 3, otherIn};
    otherType.tableB = {2, 2, otherOut};
    ComponentNode boundary{}, fresh{}, other{};
    boundary.kind = KIND_DIAGRAM;
    boundary.descriptor = &boundaryType;
    fresh.elementId = 9;
    fresh.kind = c.newKind;
    fresh.descriptor = &newType;
    other.elementId = 4;
    other.kind = c.otherKind;
    other.descriptor = &otherType;
    other.next = &fresh;
    const ComponentRecord root{&other, &boundary};

    tolq::testing::FakeEngineInstance instance;
    BindGenericPins(&instance, root, fresh);
    std::vector<std::vector<int32_t>> wires;
    for (const auto& call : instance.Calls())
      if (call.slot == 42)
        wires.push_back(call.args);
    EXPECT_EQ(wires, c.wires);
  }
}

// ---------------------------------------------------------------------------------------
// Selecting with the mouse
// ---------------------------------------------------------------------------------------
namespace {

bool g_shiftHeld = false;
// Replaces the keyboard state for the element, so that a test can hold Shift without real input.
// Other keys read as not pressed.
bool TestKeys(int key) { return key == VK_SHIFT && g_shiftHeld; }

// HM_MARKED carries an id array that lives only while the message is handled: the view
// window keeps a copy of the last one.
std::vector<int> g_markedIds;
WNDPROC g_hostProc = nullptr;
// Copies the ids and then passes the message on, so the host window still records it. With a null
// array the length is taken as 0, whatever lParam says.
LRESULT CALLBACK KeepMarkedIds(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == HM_MARKED) {
    const int* ids = reinterpret_cast<const int*>(wParam);
    g_markedIds.assign(ids, ids + (ids ? lParam : 0));
  }
  return CallWindowProcA(g_hostProc, hwnd, message, wParam, lParam);
}

// Components as the editing view meets them: each is marked by a pick list holding its
// segment, takes its selection from GUI 15, 16, 19 and 21 and reports it on input 3.
struct StandInComponent {
  int16_t segment;
  RECT rect;
  ComponentNode* node;
  bool marked = false;
  bool selected = false;
};

// The graphics host outlives the editing view, which deletes its pick segments on it.
struct WithGraphicsHost {
  tolq::testing::FakeWindowRegistry registry_;
};

// The base with the registry is listed first, so it is built before the editing view and destroyed
// after it. Changing the order would destroy the registry while the element can still call it.
class SelectingView : public WithGraphicsHost, public EditingView {
 protected:
  void SetUp() override {
    EditingView::SetUp();
    g_shiftHeld = false;
    g_markedIds.clear();
    element_.SetKeyReader(&TestKeys);
    // The previous window procedure has to be kept, both for passing messages on and for putting
    // it back in TearDown.
    g_hostProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(host_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeepMarkedIds)));
    components_ = {{11, RECT{40, 40, 100, 100}, &diagram_.Node(0)}, {12, RECT{140, 40, 200, 100}, &diagram_.Node(1)}};
    // The editor learns its own segment through the first argument. With 1 taken here, the
    // components use 11 and 12, so an id tells whose area was hit.
    registry_.SetHandler(19, [](const FakeCall& call) {
      *call.Arg<int*>(0) = 1;   // the editor's own segment
      return 0;
    });
    registry_.SetHandler(4, [this](const FakeCall& call) {
      const float* half = call.Arg<const float*>(0);
      aperture_ = SIZE{static_cast<LONG>(half[0]), static_cast<LONG>(half[1])};
      return 0;
    });
    registry_.SetHandler(27, [this](const FakeCall& call) { return Pick(call); });
    engine_.OnRouteOutput([this](SCPU* context, int, int output, void* data, int size) {
      if (output == 1 && size == int(sizeof(GUIMESSAGE)))
        Answer(context, *static_cast<GUIMESSAGE*>(data));
    });
    system_.RegisterInstance(5, &instance_);
    // The pointer travels as void*, so it is first converted to the interface the receiver will
    // cast it back to. Passing the address of the fake itself could give a different address if
    // the interface is not its first base.
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, 5, static_cast<WindowRegistry*>(&registry_)};
    element_.MessageToElObj(context_, 6, 2, &attach);
  }
  void TearDown() override {
    SetWindowLongPtrA(host_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));
    EditingView::TearDown();
  }

  // Plays the picking of the graphics host: everything whose rectangle meets the box around the
  // point is listed, components before pins. The editor's aperture gives half the box size, and
  // the 1 added on the far side makes the box non-empty for an aperture of 0, since an empty
  // rectangle never intersects.
  intptr_t Pick(const FakeCall& call) {
    const float* at = call.Arg<const float*>(0);
    const RECT box{static_cast<LONG>(at[0]) - aperture_.cx, static_cast<LONG>(at[1]) - aperture_.cy,
                   static_cast<LONG>(at[0]) + aperture_.cx + 1, static_cast<LONG>(at[1]) + aperture_.cy + 1};
    // The list given back points into this member, so it stays valid after the call, but only
    // until the next pick.
    hits_.clear();
    for (const StandInComponent& c : components_) {
      RECT common{};
      if (IntersectRect(&common, &c.rect, &box))
        hits_.push_back(PickListEntry{c.segment, 1});
    }
    for (const PinArea& pin : pins_) {
      RECT common{};
      if (IntersectRect(&common, &pin.rect, &box))
        hits_.push_back(PickListEntry{pin.segment, pin.code});
    }
    *call.Arg<int*>(2) = static_cast<int>(hits_.size());
    *call.Arg<PickList*>(3) = PickList{static_cast<int>(hits_.size()), hits_.data()};
    return 0;
  }

  // A selection is reported with one record for its view, an unselection with three records, one
  // per view, that have no node. The view is used as an index and must lie between 0 and 2.
  void Report(SCPU* context, StandInComponent& c, bool selected, int view) {
    // The state is changed before the report is sent, because the editor may send further messages
    // from within the report and these must meet the new state.
    c.selected = selected;
    SelectionRecord records[3]{};
    for (int v = 0; v < 3; ++v)
      records[v] = SelectionRecord{v, c.segment, 0, selected ? c.rect : RECT{}, selected ? c.node : nullptr, 0, 0};
    GUIMESSAGE report{selected ? GUIMSG_SELECT : GUIMSG_UNSELECT, nullptr, view, selected ? &records[view] : records};
    element_.MessageToElObj(context, 6, 3, &report);
  }

  // Each message is a broadcast, so every component checks for itself whether it is meant.
  // Unselect names in its data a node that is to stay selected; with null all of them give way. A
  // null pick list leaves nothing marked.
  void Answer(SCPU* context, const GUIMESSAGE& msg) {
    forwarded_.push_back(msg.Message);
    for (StandInComponent& c : components_) {
      switch (msg.Message) {
        case GUIMSG_PICKLIST: {
          const auto* list = static_cast<const PickList*>(msg.vpParam);
          c.marked = false;
          for (int i = 0; list && i < list->count; ++i)
            c.marked |= PickIdOf(list->entries[i]) == c.segment;
          break;
        }
        case GUIMSG_SELECT:
        case GUIMSG_SELECTONLY:
          if (c.marked && !c.selected)
            Report(context, c, true, msg.intParam);
          break;
        case GUIMSG_UNSELECT:
          if (c.selected && msg.vpParam != c.node)
            Report(context, c, false, msg.intParam);
          break;
        case GUIMSG_TOGGLEEDITOR:
          if (c.marked)
            Report(context, c, !c.selected, msg.intParam);
          break;
        case GUIMSG_INIT:
          if (!c.selected && *static_cast<const uint16_t*>(msg.vpParam) == uint16_t(c.segment))
            Report(context, c, true, msg.intParam);
          break;
        case GUIMSG_OWNERNODE:
          if (msg.intParam == c.segment) {
            GUIMESSAGE owner{GUIMSG_OWNERNODE, nullptr, 0, c.node};
            element_.MessageToElObj(context, 6, 3, &owner);
          }
          break;
        default:
          break;
      }
    }
  }

  // The host's messages of one gesture: the cursor query before each mouse event.
  void Mouse(int event, POINT p) {
    GUIMESSAGE query{GUIMSG_CURSORQUERY, &p, 0, nullptr};
    element_.MessageToElObj(context_, 6, 2, &query);
    MOUSEMESSAGE mouse{event, &p, 0, nullptr};
    GUIMESSAGE gui{GUIMSG_MOUSE, nullptr, 0, &mouse};
    element_.MessageToElObj(context_, 6, 2, &gui);
  }
  void Click(POINT p) {
    Mouse(GUIMOUSE_LEFTDOWN, p);
    Mouse(GUIMOUSE_LEFTUP, p);
  }
  // The first move goes to the midpoint, for (5, 5) to (260, 200) that is (132, 102), so tracking
  // has begun before the end point is reached. The button is released where the last move ended.
  void Drag(POINT from, POINT to) {
    Mouse(GUIMOUSE_LEFTDOWN, from);
    Mouse(GUIMOUSE_MOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    Mouse(GUIMOUSE_MOVE, to);
    Mouse(GUIMOUSE_LEFTUP, to);
  }
  // Reads the ids through the record's node, so each view-0 record must have one. Other views are
  // skipped, as the same component may have a record in each.
  std::vector<int> SelectedIds() const {
    std::vector<int> ids;
    for (const SelectionRecord& r : element_.Selection())
      if (r.view == 0)
        ids.push_back(r.node->elementId);
    return ids;
  }

  // Pick areas of pins: the diagram's own (segment 1) or a component's.
  struct PinArea {
    int16_t segment;
    int code;
    RECT rect;
  };
  std::vector<StandInComponent> components_;
  std::vector<PinArea> pins_;
  std::vector<PickListEntry> hits_;
  SIZE aperture_{};
  std::vector<int> forwarded_;
};

}  // namespace

// The steps form one session: each starts with the selection the previous one left. The count in
// the window property and the ids sent to the host have to follow the element's own list after
// each gesture.
TEST_F(SelectingView, ClicksAndTheRubberBandSelectAndPublishTheCount) {
  struct Step {
    const char* what;
    bool shift;
    POINT from, to;   // a click when both are equal, else a drag
    std::vector<int> selected;
  };
  const Step steps[] = {
      {"click on the first component", false, {60, 60}, {60, 60}, {2}},
      {"click on empty space", false, {300, 250}, {300, 250}, {}},
      {"rubber band over both", false, {5, 5}, {260, 200}, {2, 3}},
      {"shift-click takes the second away", true, {160, 60}, {160, 60}, {2}},
      {"shift-click adds it again", true, {160, 60}, {160, 60}, {2, 3}},
      {"click on a selected one keeps only it", false, {160, 60}, {160, 60}, {3}},
      {"rubber band over empty space", false, {250, 150}, {350, 250}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    g_shiftHeld = step.shift;
    if (step.from.x == step.to.x && step.from.y == step.to.y)
      Click(step.from);
    else
      Drag(step.from, step.to);
    EXPECT_EQ(SelectedIds(), step.selected);
    EXPECT_EQ(Property(kMarkedComponentsProperty), int(step.selected.size()));
    EXPECT_EQ(g_markedIds, step.selected);
    EXPECT_EQ(element_.TrackingState(), kTrackIdle);
    for (const char* property : {kMarkedPinsProperty, kMarkedConnectionsProperty, kMarkedCommentsProperty})
      EXPECT_EQ(Property(property), 0) << property;
  }
}

// A record is identified by pick id and view together. The third report repeats (21, 0), so it
// updates the rectangle and flags of the first record; its null node does not erase the known one.
// Two records remain, but only one counts as a marked component, with element id 4.
TEST_F(SelectingView, SelectionReportsKeepOneRecordPerComponentAndView) {
  ComponentNode* node = &diagram_.Node(2);
  // Takes the view from the first record, so the list must not be empty.
  auto report = [&](int message, std::vector<SelectionRecord> records) {
    GUIMESSAGE msg{message, nullptr, records[0].view, records.data()};
    element_.MessageToElObj(context_, 6, 3, &msg);
  };
  report(GUIMSG_SELECT, {SelectionRecord{0, 21, 0, RECT{0, 0, 10, 10}, node, 0, 0}});
  report(GUIMSG_SELECT, {SelectionRecord{1, 21, 0, RECT{0, 0, 30, 30}, node, 0, 0}});
  report(GUIMSG_SELECT, {SelectionRecord{0, 21, 0, RECT{5, 5, 15, 15}, nullptr, 4, 0}});
  ASSERT_EQ(element_.Selection().size(), 2u) << "a second report of (pick id, view) updates the first";
  EXPECT_EQ(element_.Selection()[0].node, node) << "the node stays";
  EXPECT_EQ(element_.Selection()[0].rect.left, 5);
  EXPECT_EQ(element_.Selection()[0].flags, 4);
  EXPECT_EQ(Property(kMarkedComponentsProperty), 1) << "view-0 records only";
  EXPECT_EQ(g_markedIds, std::vector<int>{4});

  report(GUIMSG_UNSELECT, {SelectionRecord{0, 21}, SelectionRecord{1, 21}, SelectionRecord{2, 21}});
  EXPECT_TRUE(element_.Selection().empty());
  EXPECT_EQ(Property(kMarkedComponentsProperty), 0);
  EXPECT_EQ(host_.Received().back().message, HM_MARKED);
  EXPECT_EQ(host_.Received().back().lParam, 0);
  GUIMESSAGE empty{GUIMSG_SELECT, nullptr, 0, nullptr};
  element_.MessageToElObj(context_, 6, 3, &empty);   // no record: nothing to keep
  EXPECT_TRUE(element_.Selection().empty());

  // The host may ask for the marked components at any time.
  report(GUIMSG_SELECT, {SelectionRecord{0, 21, 0, RECT{0, 0, 10, 10}, node, 0, 0}});
  // Emptying the copy first shows that the ids come from the answer to this request and not from
  // the earlier report.
  g_markedIds.clear();
  GUIMESSAGE ask{GUIMSG_MARKEDREQUEST, nullptr, 0, nullptr};
  element_.MessageToElObj(context_, 6, 2, &ask);
  EXPECT_EQ(g_markedIds, std::vector<int>{4});
}

// The band from (20, 20) to (110, 110) encloses the first component, so a release would select it.
// Each of these events ends the operation instead, even a second press of the left button, and the
// release that follows must find nothing left to finish.
TEST_F(SelectingView, OtherButtonsEndATrackingOperation) {
  for (int event : {GUIMOUSE_RIGHTDOWN, GUIMOUSE_DOUBLE, GUIMOUSE_LEFTDOWN}) {
    SCOPED_TRACE(event);
    // A band over the first component, ended before the release.
    Mouse(GUIMOUSE_LEFTDOWN, POINT{20, 20});
    Mouse(GUIMOUSE_MOVE, POINT{110, 110});
    ASSERT_EQ(element_.TrackingState(), kTrackRubberBand);
    Mouse(event, POINT{110, 110});
    EXPECT_EQ(element_.TrackingState(), kTrackIdle);
    Mouse(GUIMOUSE_LEFTUP, POINT{110, 110});
    EXPECT_TRUE(SelectedIds().empty()) << "nothing selected by the ended band";
  }
}

TEST_F(SelectingView, DraggingMovesTheSelectionByTheSnappedOffset) {
  std::vector<std::vector<int>> moves;   // {element id, message, dx, dy}
  // Slot 73 passes a GUI message to one component. The move arrives as a transform whose last
  // column holds the shift, and the handler reads it during the call.
  instance_.SetHandler(73, [&moves](const FakeCall& call) {
    const auto* msg = call.Arg<const GUIMESSAGE*>(1);
    const auto* t = static_cast<const ViewTransform*>(msg->vpParam);
    moves.push_back({call.Arg<int>(0), msg->Message, int(t->m[0][3]), int(t->m[1][3])});
    return 0;
  });
  Click(POINT{60, 60});
  ASSERT_EQ(SelectedIds(), std::vector<int>{2});
  // Raster 10 and a corner on the raster: a drag of (23, 17) moves by (20, 10).
  Mouse(GUIMOUSE_LEFTDOWN, POINT{60, 60});
  // The selection's corner at (40, 40) would go to (63, 57); on a raster of 10 that becomes (60,
  // 50), hence the shift of (20, 10). The offset is snapped by the corner, not by the mouse
  // position.
  Mouse(GUIMOUSE_MOVE, POINT{83, 77});
  EXPECT_EQ(element_.TrackingState(), kTrackMoving);
  Mouse(GUIMOUSE_LEFTUP, POINT{83, 77});
  EXPECT_EQ(moves, (std::vector<std::vector<int>>{{2, GUIMSG_TRANSFORM, 20, 10}}));
  EXPECT_EQ(element_.TrackingState(), kTrackIdle);
  EXPECT_EQ(SelectedIds(), std::vector<int>{2});

  // A press that does not pass the drag threshold moves nothing; neither does a move that
  // would take the selection past the origin.
  moves.clear();
  Mouse(GUIMOUSE_LEFTDOWN, POINT{60, 60});
  Mouse(GUIMOUSE_MOVE, POINT{61, 60});
  Mouse(GUIMOUSE_LEFTUP, POINT{61, 60});
  int left = VK_LEFT;
  GUIMESSAGE arrow{GUIMSG_ARROWKEY, nullptr, 0, &left};
  components_[0].rect = RECT{0, 40, 60, 100};
  GUIMESSAGE moved{GUIMSG_SELECT, nullptr, 0, nullptr};
  // A second report for pick id 11 puts the selection at the left border, x = 0. An arrow key to
  // the left would lead to -1 and sends nothing, while the one downwards moves by a single unit,
  // without the raster.
  SelectionRecord atEdge{0, 11, 0, RECT{0, 40, 60, 100}, &diagram_.Node(0), 0, 0};
  moved.vpParam = &atEdge;
  element_.MessageToElObj(context_, 6, 3, &moved);
  element_.MessageToElObj(context_, 6, 2, &arrow);
  EXPECT_TRUE(moves.empty());
  int down = VK_DOWN;
  arrow.vpParam = &down;
  element_.MessageToElObj(context_, 6, 2, &arrow);
  EXPECT_EQ(moves, (std::vector<std::vector<int>>{{2, GUIMSG_TRANSFORM, 0, 1}}));
}

// ---------------------------------------------------------------------------------------
// Context menus and their watch-point commands
// ---------------------------------------------------------------------------------------
namespace {

// The items of the last menu handed to the tracker: id -> state flags (MF_CHECKED, MF_GRAYED).
std::map<UINT, UINT> g_shownItems;
int g_shownMenus = 0;

// Submenus are flattened into the same map, so a test sees the ids without their nesting.
// Separators have id 0 and popup entries give -1; neither is a command.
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

// Takes the place of the call that shows the menu, which would wait for the user. It only reads
// the items and returns at once; a test then sends the chosen command itself.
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
    // The tracker is set for the whole process and not for one element, so the previous one is
    // kept and restored in TearDown for the tests that follow.
    previousTracker_ = SetContextMenuTracker(&RecordMenu);
    g_shownItems.clear();
    g_shownMenus = 0;
    // The pins lie outside both component rectangles, so a click on one hits nothing else. Segment
    // 1 is the diagram's own, 12 belongs to the second component.
    pins_ = {{1, 2048, RECT{0, 140, 6, 160}},
             {12, 3072, RECT{230, 60, 236, 66}},
             {14, 2049, RECT{230, 200, 236, 206}}};   // no component answers for segment 14
    ServeWatchComponent(&watchNode_, &watchRecord_);
    instance_.SetHandler(19, [](const FakeCall& call) {
      *call.Arg<int*>(1) = kWatchId;
      return 0;
    });
    // The message is copied because its record ends with the call, while the tests look at it
    // later.
    instance_.SetHandler(70, [this](const FakeCall& call) {
      if (const auto* msg = call.Arg<const BSTMESSAGE*>(1))
        lastToNode_ = *msg;
      return 0;
    });
    // The watch component answers the breakpoint query with its flag on input 3.
    instance_.SetHandler(73, [this](const FakeCall& call) {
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
  // Sends a menu command the way the host does. Which pin or component it acts on was remembered
  // when the menu opened, so nothing of it travels with the id.
  void Command(int id) {
    CommandRecord record{0, nullptr, 0, id};
    GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, 0, &record};
    element_.MessageToElObj(context_, 6, 2, &gui);
  }
  // The standard message of the last SendToNode call (kept: the caller's record is gone).
  BSTMESSAGE LastStandardToNode() const { return lastToNode_; }

  ContextMenuTracker previousTracker_ = nullptr;
  BSTMESSAGE lastToNode_{};
  std::vector<std::vector<int>> guiToNode_;   // {element id, message, intParam} of SendGuiToNode
  ComponentNode watchNode_{}, watchRecord_{};
  bool breakpointSet_ = false;
};

}  // namespace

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
  // A pin menu offers 30077 and 30081, checked when the pin is watched and its breakpoint is set;
  // the background has 30079 instead, a component 30078 and 30080. Type flag 1 removes 30008 and
  // 30072 from the component's menu, and for the diagram it checks 30005. A pin whose owner gives
  // no answer still gets the pin menu, but no pin is remembered for a later command.
  const Case cases[] = {
      {"a pin of the diagram", {3, 150}, false, 0, 0, {{30026, 0}, {30077, 0}, {30081, 0}}, std::pair{0, 2048}},
      {"a watched pin of the diagram with its breakpoint", {3, 150}, true, 0, 0,
       {{30026, 0}, {30077, on}, {30081, on}}, std::pair{0, 2048}},
      {"a pin of a component", {233, 63}, false, 0, 0,
       {{30004, 0}, {30001, 0}, {30002, fixed}, {30003, 0}, {30033, 0}, {30005, 0}, {30031, 0}, {30007, 0},
        {30021, 0}, {30006, 0}, {30027, 0}, {30025, 0}, {30077, 0}, {30081, 0}},
       std::pair{3, 3072}},
      {"a pin whose owner does not answer", {233, 203}, false, 0, 0,
       {{30004, 0}, {30001, 0}, {30002, fixed}, {30003, 0}, {30033, 0}, {30005, 0}, {30031, 0}, {30007, 0},
        {30021, 0}, {30006, 0}, {30027, 0}, {30025, 0}, {30077, 0}, {30081, 0}},
       std::nullopt},
      {"the background of a diagram that may not be opened", {300, 250}, false, 0, 1,
       {{30004, 0}, {30001, 0}, {30002, fixed}, {30003, 0}, {30033, 0}, {30005, on}, {30031, 0}, {30007, 0},
        {30021, 0}, {30006, 0}, {30027, 0}, {30025, 0}, {30079, 0}},
       std::nullopt},
      {"a component", {160, 60}, false, 0, 0,
       {{30008, 0}, {30072, 0}, {30028, 0}, {30073, 0}, {30074, 0}, {30029, 0}, {30009, fixed}, {30011, 0},
        {30012, 0}, {30013, 0}, {30014, 0}, {30024, 0}, {30078, 0}, {30080, 0}},
       std::nullopt},
      {"a component that may not be opened", {160, 60}, false, 1, 0,
       {{30028, 0}, {30073, 0}, {30074, 0}, {30029, 0}, {30009, fixed}, {30011, 0}, {30012, 0}, {30013, 0},
        {30014, 0}, {30024, 0}, {30078, 0}, {30080, 0}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty selection and an empty watch map, since both would carry over
    // to the next menu.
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
  EXPECT_EQ(element_.TrackingState(), kTrackIdle);
}

// Command 30077 toggles the watch point and 30081 the breakpoint, both on the pin the last menu
// was opened on. Before a menu there is no such pin, so the first two commands leave the map
// empty.
TEST_F(ContextMenus, WatchAndBreakpointCommandsActOnThePinOfTheMenu) {
  const int64_t key = WatchMap::Key(3, 3072);
  // Without a menu on a pin the commands have nothing to act on.
  Command(30077);
  Command(30081);
  EXPECT_TRUE(element_.Watches().Entries().empty());

  Mouse(GUIMOUSE_RIGHTDOWN, POINT{233, 63});
  Command(30077);
  ASSERT_EQ(element_.Watches().Entries().count(key), 1u);
  EXPECT_EQ(element_.Watches().Entries().at(key), kWatchId);
  EXPECT_EQ(instance_.LastCall(43)->args, (std::vector<int32_t>{3, 0, kWatchId, 4, 0}));
  EXPECT_EQ(host_.Received().back().message, HM_CHANGED);

  // The breakpoint follows the flag the watch component reported when the menu opened.
  struct Switch {
    bool set;
    int active;
  };
  // The command sends the opposite of the reported flag: not set gives 1, set gives 0. The menu
  // has to be opened anew for each turn, because the flag is queried at that moment.
  for (const Switch& s : {Switch{false, 1}, Switch{true, 0}}) {
    SCOPED_TRACE(s.set);
    breakpointSet_ = s.set;
    Mouse(GUIMOUSE_RIGHTDOWN, POINT{233, 63});
    Command(30081);
    EXPECT_EQ(instance_.LastCall(70)->Arg<int>(0), kWatchId);
    const BSTMESSAGE sent = LastStandardToNode();
    EXPECT_EQ(sent.Message, kStandardWatchActive);
    EXPECT_EQ(sent.intParam, s.active);
  }
  EXPECT_EQ(instance_.CallCount(19), 1) << "the breakpoint uses the existing watch point";

  // Chosen again, the checked item takes the watch point away.
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{233, 63});
  Command(30077);
  EXPECT_TRUE(element_.Watches().Entries().empty());
  EXPECT_EQ(instance_.LastCall(21)->Arg<int>(0), kWatchId);
}

// Pins without a face are skipped: of the four pins only input 0 and output 1 are present, which
// gives the codes 2048 and 3073 on element 3.
TEST_F(ContextMenus, WatchingAllPinsOfAComponentWatchesThePresentOnesWithProgress) {
  Diagram::Component& c = diagram_.components[1];
  c.inputs[0].present = 1;
  c.outputs[1].present = 1;
  Click(POINT{160, 60});
  ASSERT_EQ(SelectedIds(), std::vector<int>{3});
  host_.ClearReceived();
  Command(30080);
  std::vector<int64_t> keys;
  for (const auto& [key, watchId] : element_.Watches().Entries())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int64_t>{WatchMap::Key(3, 2048), WatchMap::Key(3, 3073)}));
  std::vector<std::pair<UINT, WPARAM>> progress;
  for (const auto& m : host_.Received())
    if (m.message == HM_PROGRESSBEGIN || m.message == HM_PROGRESS || m.message == HM_PROGRESSEND)
      progress.push_back({m.message, m.wParam});
  // Progress is counted over all four pins, not just the two watched ones, so it rises by 25 for
  // each pin looked at.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {HM_PROGRESSBEGIN, 12}, {HM_PROGRESS, 0},  {HM_PROGRESS, 0},   {HM_PROGRESS, 25},
      {HM_PROGRESS, 50},      {HM_PROGRESS, 75}, {HM_PROGRESS, 100}, {HM_PROGRESSEND, 12}};
  EXPECT_EQ(progress, expected);
}

TEST_F(ContextMenus, RemovingTheWatchPointsOfAComponentLeavesTheOthers) {
  element_.Watches().Set(WatchMap::Key(3, 2048), 21);
  element_.Watches().Set(WatchMap::Key(3, 3073), 22);
  element_.Watches().Set(WatchMap::Key(4, 2048), 23);
  // The component reports itself as hovered, and the command acts on it. No click or selection is
  // needed.
  GUIMESSAGE hovered{GUIMSG_MARKED, nullptr, 0, &diagram_.Node(1)};
  element_.MessageToElObj(context_, 6, 3, &hovered);
  Command(30078);
  EXPECT_EQ(element_.Watches().Entries().size(), 1u);
  EXPECT_EQ(element_.Watches().Entries().count(WatchMap::Key(4, 2048)), 1u);
  std::vector<int> removed;
  for (const auto& call : instance_.Calls())
    if (call.slot == 21)
      removed.push_back(call.Arg<int>(0));
  EXPECT_EQ(removed, (std::vector<int>{21, 22}));
  // The 73 and 71 here are message numbers, not slots. The component gets one message for each pin
  // that is no longer watched, with the pin's code, and one closing message with 0.
  EXPECT_EQ(guiToNode_, (std::vector<std::vector<int>>{{3, 73, 2048}, {3, 73, 3073}, {3, 71, 0}}));
}

TEST_F(ContextMenus, RemovingAllWatchPointsAsksFirst) {
  element_.Watches().Set(WatchMap::Key(0, 2049), 21);
  element_.Watches().Set(WatchMap::Key(3, 3072), 22);
  // The answer No comes first, because Yes empties the map and would leave nothing to check.
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    tolq::testing::MessageBoxCapture boxes;
    boxes.Script({answer});
    instance_.ClearCalls();
    Command(30079);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Wollen Sie alle Überwachungspunkte entfernen?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq");
    EXPECT_EQ(boxes.Boxes()[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
    std::vector<int> removed, told;
    for (const auto& call : instance_.Calls()) {
      if (call.slot == 21)
        removed.push_back(call.Arg<int>(0));
      if (call.slot == 73)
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

// ---------------------------------------------------------------------------------------
// The editor of a sub-diagram (level 1) in the enclosing diagram's selection
// ---------------------------------------------------------------------------------------
namespace {

constexpr int kOwnSegment = 33;

// The same editor class one level down: it gets its instance through the set-up message, knows the
// node it stands for and reports on output 2 to the enclosing diagram. The tests record that
// output and leave out what the set-up itself sent.
class SubDiagramEditor : public WithGraphicsHost, public WithSystem {
 protected:
  void SetUp() override {
    WithSystem::SetUp();
    instance_.SetResultPtr(3, &diagram_.root);
    system_.RegisterInstance(5, &instance_);
    registry_.SetHandler(19, [](const FakeCall& call) {
      *call.Arg<int*>(0) = kOwnSegment;
      return 0;
    });
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      const auto* msg = static_cast<GUIMESSAGE*>(data);
      if (output == 2 && size == int(sizeof(GUIMESSAGE))) {
        up_.push_back(msg->Message);
        if (msg->Message == GUIMSG_SELECT && msg->vpParam)
          lastRecord_ = *static_cast<const SelectionRecord*>(msg->vpParam);
      }
    });
    // The level is announced before the window, the set-up record, the size and the graphics host.
    // The element is thus already a sub-diagram's editor when the later messages arrive.
    BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
    element_.MessageToElObj(context_, 6, 1, &levelUp);
    HWND window = host_.hwnd();
    Gui(GUIMSG_HOSTWINDOW, 0, &window);
    SetupRecord setup{kSetupMessage, 5, 1, node_};
    element_.MessageToElObj(context_, 6, 4, &setup);
    int size[2] = {60, 40};
    Gui(GUIMSG_SIZE, 0, size);
    Gui(GUIMSG_ATTACHHOST, 5, static_cast<WindowRegistry*>(&registry_));
    up_.clear();
  }
  void Gui(int message, int intParam, void* data) {
    GUIMESSAGE msg{message, nullptr, intParam, data};
    element_.MessageToElObj(context_, 6, 2, &msg);
  }

  Diagram diagram_;
  // Initialized from the diagram, so it must be declared after it.
  ComponentNode* node_ = &diagram_.Node(0);
  tolq::testing::FakeEngineInstance instance_{5};
  tolq::testing::HostWindow host_;
  CElemObjectUIEdit element_;
  std::vector<int> up_;
  SelectionRecord lastRecord_{};
};

}  // namespace

TEST_F(SubDiagramEditor, TakesPartInTheEnclosingSelection) {
  PickListEntry own{kOwnSegment, 1}, other{kOwnSegment + 1, 1};
  PickList marking{1, &own}, elsewhere{1, &other};
  SelectionRecord fromComponent[3]{};
  enum Route { Gui2, Input3 };
  struct Step {
    const char* what;
    Route route;
    int message;
    void* data;
    std::vector<int> up;
    bool selected;
  };
  // The steps run in sequence and each relies on the state before. A report goes up only when the
  // state changes: selecting twice sends one message, and of two components selected inside the
  // sub-diagram only the first is passed on.
  const Step steps[] = {
      {"its segment in the pick list: marked, reported as hovered", Gui2, GUIMSG_PICKLIST, &marking, {GUIMSG_MARKED}, false},
      {"select while marked", Gui2, GUIMSG_SELECT, nullptr, {GUIMSG_SELECT}, true},
      {"select again", Gui2, GUIMSG_SELECT, nullptr, {}, true},
      {"unselect keeping its own node", Gui2, GUIMSG_UNSELECT, node_, {}, true},
      {"unselect", Gui2, GUIMSG_UNSELECT, nullptr, {GUIMSG_UNSELECT}, false},
      {"toggle on", Gui2, GUIMSG_TOGGLEEDITOR, nullptr, {GUIMSG_SELECT}, true},
      {"toggle off", Gui2, GUIMSG_TOGGLEEDITOR, nullptr, {GUIMSG_UNSELECT}, false},
      {"another segment in the pick list: not marked", Gui2, GUIMSG_PICKLIST, &elsewhere, {}, false},
      {"select while not marked", Gui2, GUIMSG_SELECT, nullptr, {}, false},
      {"select without marking", Gui2, GUIMSG_SELECTONLY, nullptr, {GUIMSG_SELECT}, true},
      {"a component of the sub-diagram unselected", Input3, GUIMSG_UNSELECT, fromComponent, {GUIMSG_UNSELECT}, false},
      {"a component of the sub-diagram selected", Input3, GUIMSG_SELECT, fromComponent, {GUIMSG_SELECT}, true},
      {"another one selected", Input3, GUIMSG_SELECT, fromComponent, {}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    up_.clear();
    GUIMESSAGE msg{step.message, nullptr, 0, step.data};
    element_.MessageToElObj(context_, 6, step.route == Gui2 ? 2 : 3, &msg);
    EXPECT_EQ(up_, step.up);
    EXPECT_EQ(element_.SelectedInParent(), step.selected);
  }
  // The record it reports stands for the whole sub-diagram in the enclosing diagram.
  EXPECT_EQ(lastRecord_.view, 0);
  EXPECT_EQ(lastRecord_.pickId, kOwnSegment);
  EXPECT_EQ(lastRecord_.node, node_);
  // The element of size 60 x 40 is centred on the origin and its far edges are inclusive: from -60
  // / 2 = -30 to 30 - 1 = 29, and from -20 to 19.
  EXPECT_EQ(Show(lastRecord_.rect), Show(RECT{-30, -20, 29, 19}));
}

TEST_F(SubDiagramEditor, DrawModeAndDrawSuppression) {
  BSTMESSAGE drawMode{STDMSG_DRAWMODE, nullptr, 255, nullptr};
  element_.MessageToElObj(context_, 6, 1, &drawMode);
  EXPECT_EQ(element_.DrawMode(), 255u);
  drawMode.intParam = 0;
  element_.MessageToElObj(context_, 6, 1, &drawMode);
  EXPECT_EQ(element_.DrawMode(), 0u);

  // Paint records reach the sub-diagram's components only while drawing is not suppressed
  // and the paint meets the element's place.
  std::vector<int> down;
  engine_.OnRouteOutput([&down](SCPU*, int, int output, void* data, int) {
    if (output == 1 && static_cast<GUIMESSAGE*>(data)->Message == GUIMSG_PAINT)
      down.push_back(static_cast<GUIMESSAGE*>(data)->intParam);
  });
  struct Case {
    int suppressed;
    RECT paint;
    bool reaches;
  };
  // The element covers -30 to 29 by -20 to 19. The paint from 0 to 50 overlaps it, as does the one
  // from -50 to 0, while the one from 100 on does not. The third case repeats the first rectangle,
  // so only the suppression can stop it.
  for (const Case& c : {Case{0, {0, 0, 50, 50}, true}, Case{0, {100, 100, 150, 150}, false},
                        Case{1, {0, 0, 50, 50}, false}, Case{0, {-50, -50, 0, 0}, true}}) {
    Gui(GUIMSG_DRAWSUPPRESSED, c.suppressed, nullptr);
    down.clear();
    DrawRecord record{c.paint, nullptr};
    Gui(GUIMSG_PAINT, 0, &record);
    EXPECT_EQ(down.size(), c.reaches ? 1u : 0u) << c.suppressed << " " << c.paint.left;
  }
}

TEST_F(SubDiagramEditor, AnswersQueriesAboutItsOwnNode) {
  std::vector<std::pair<int, POINT>> answers;   // {message, answered point or (0, 0)}
  engine_.OnRouteOutput([&answers, this](SCPU*, int, int output, void* data, int) {
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (output != 2)
      return;
    POINT p{};
    if (msg->Message == GUIMSG_PINPOINT && msg->vpParam)
      p = *static_cast<const POINT*>(msg->vpParam);
    // The point (1, 1) is not a real answer but a mark that the reported node was the right one;
    // another node would leave (0, 0).
    if (msg->Message == GUIMSG_OWNERNODE && msg->vpParam == node_)
      p = POINT{1, 1};
    answers.push_back({msg->Message, p});
  });
  PinRecord pins[2] = {PinRecord{0, 1, 1, 0, 0.5, 0.25, 3, 0}, PinRecord{1, 1, 1, 0, 1.0, 1.0, 3, 0}};
  diagram_.components[0].type.tableA = {2, 2, pins};
  // Direction -1 selects the pins of table A, and the last value is the pin's index there. The
  // third query names another component's node, and the editor has to stay silent, because each
  // sub-diagram receives the same broadcast.
  PinPointQuery own{node_, -1, 0}, corner{node_, -1, 1}, foreign{&diagram_.Node(1), -1, 0};
  struct Case {
    int message;
    int intParam;
    void* data;
    std::vector<std::pair<int, POINT>> answer;
  };
  // The corner pin at fractions 1.0 would fall on (30, 20), one unit outside the rectangle; it is
  // held at the last unit inside, (29, 19).
  const Case cases[] = {
      // 30 + trunc(60 * 0.5) and 20 + trunc(40 * 0.25) from the rectangle's corner (-30, -20).
      {GUIMSG_PINPOINT, 0, &own, {{GUIMSG_PINPOINT, POINT{0, -10}}}},
      {GUIMSG_PINPOINT, 0, &corner, {{GUIMSG_PINPOINT, POINT{29, 19}}}},
      {GUIMSG_PINPOINT, 0, &foreign, {}},
      {GUIMSG_OWNERNODE, kOwnSegment, nullptr, {{GUIMSG_OWNERNODE, POINT{1, 1}}}},
      {GUIMSG_OWNERNODE, kOwnSegment + 1, nullptr, {}},
  };
  for (const Case& c : cases) {
    answers.clear();
    Gui(c.message, c.intParam, c.data);
    ASSERT_EQ(answers.size(), c.answer.size()) << c.message << " " << c.intParam;
    for (size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].first, c.answer[i].first);
      EXPECT_EQ(answers[i].second.x, c.answer[i].second.x);
      EXPECT_EQ(answers[i].second.y, c.answer[i].second.y);
    }
  }
}
