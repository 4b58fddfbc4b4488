// The connection model of the editing view: connection and comment ids, creating and
// removing connections, segment lookup, stretching and dragging.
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
#include "EditingViewFixture.h"
#include "EditorRes.h"
#include "EditorTestSupport.h"
#include "ElemObjectUIEdit.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

// ---------------------------------------------------------------------------------------
// Connection model
// ---------------------------------------------------------------------------------------
TEST(ConnectionModel, IdsFollowTheWalkOrder) {
  // Ids are not stored in the connections: they count up from 4096 as the walk meets each one. The
  // boundary's outputs come first, then each component's by output pin and list position, so b and
  // c on the same output 1 of Node(0) get 4098 and 4099.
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
  // 4101 is one past the last connection and 17 lies below the first id; both must give null
  // rather than a neighbouring connection.
  for (const auto& k : cases)
    EXPECT_EQ(FindConnectionById(&d.root, k.id), k.expected) << k.id;

  // The ids come from the numbering of the whole diagram and do not restart per component, so the
  // boundary and Node(2) together give 4096 and 4100, with the gap between them kept.
  EXPECT_EQ(ConnectionIdsFrom(&d.root, {&d.Node(0)}), (std::vector<int>{4097, 4098, 4099}));
  EXPECT_EQ(ConnectionIdsFrom(&d.root, {&d.boundary, &d.Node(2)}), (std::vector<int>{4096, 4100}));

  // Invisible boundary pins change the numbering. The result fits the two connections that touch
  // the boundary dropping out of the count, which leaves three, 4096 to 4098. An id is therefore
  // good only as long as the diagram and its pin style stay as they are.
  d.boundaryType.pinStyle = PINSTYLE_INVISIBLE;
  EXPECT_EQ(FindConnectionById(&d.root, 4099), nullptr);
}

TEST(ConnectionModel, CommentsById) {
  Diagram d;
  CommentRecord comments[3]{};
  // Comment ids follow the next chain, not the array: 1024 is the head and each step adds one. The
  // zeroed next of the third record ends the chain, so 1026 is the last id and 1027 gives null.
  comments[0].next = &comments[1];
  comments[1].next = &comments[2];
  d.boundaryType.comments = comments;
  EXPECT_EQ(FindCommentById(&d.root, 1024), &comments[0]);
  EXPECT_EQ(FindCommentById(&d.root, 1026), &comments[2]);
  EXPECT_EQ(FindCommentById(&d.root, 1027), nullptr);
  EXPECT_EQ(FindCommentById(&d.root, 5), nullptr);
}

TEST_F(WithSystem, CreateLinksAtTheHeadAndRemoveUnlinks) {
  Diagram d;
  ConnectionNode* old = d.Link(&d.Node(0), 1, &d.Node(1), 0, {{0, 0}, {5, 0}});
  const POINT route[] = {{50, 20}, {60, 20}, {60, 20}, {40, 20}};   // a spike at the start
  ConnectionNode* c = CreateConnection(&d.root, &d.Node(0), 1, &d.Node(2), 1, route, 4);
  ASSERT_NE(c, nullptr);
  // The new connection goes in front of the existing one on the same output, so c becomes the list
  // head and old its successor. The ids of connections behind it in the walk shift by this.
  EXPECT_EQ(d.Node(0).outputLists[1], c);
  EXPECT_EQ(c->next, old);
  EXPECT_EQ(c->format, 20);   // the source pin's format
  EXPECT_EQ(c->sourcePin, 1);
  EXPECT_EQ(c->targetPin, 1);
  EXPECT_EQ(c->target, &d.Node(2));
  // The whole route lies on row 20, running out to 60 and back to 40. Both inner points move to
  // the midpoint of the two ends, (50 + 40) / 2 = 45, while the ends stay at the pins.
  EXPECT_EQ(c->points[1].x, 45);   // tidied: the spike folded to the middle
  EXPECT_EQ(c->points[2].x, 45);
  EXPECT_EQ(CreateConnection(&d.root, &d.Node(0), 2, &d.Node(2), 1, route, 4), nullptr);   // no such output

  // With false the node is only taken out of the list and not freed, so the caller still has it
  // afterwards. Here old is the last entry, which leaves c with a null next.
  RemoveConnection(&d.root, old, false);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(system_.CallCount(FakeSystemService::kFreeConnectionNode), 0);
  // With true the node is also handed to the system service to be freed, exactly once. The list
  // head must be cleared as well, or the output would go on pointing at a freed node.
  RemoveConnection(&d.root, c, true);
  EXPECT_EQ(d.Node(0).outputLists[1], nullptr);
  // This has to be an ASSERT, because the next line dereferences the recorded call.
  ASSERT_EQ(system_.CallCount(FakeSystemService::kFreeConnectionNode), 1);
  EXPECT_EQ(system_.LastCall(FakeSystemService::kFreeConnectionNode)->Arg<ConnectionNode*>(0), c);
}

TEST_F(WithSystem, JunctionDotsWhereConnectionsOfOneOutputPart) {
  using Route = std::vector<POINT>;
  const Route longer = {{0, 0}, {10, 0}, {10, 10}, {60, 10}};
  // Its last point, (40, 10), lies in the middle of the last run of longer, which goes from (10,
  // 10) to (60, 10).
  const Route shorter = {{0, 0}, {10, 0}, {10, 10}, {40, 10}};
  // It shares the path with longer as far as (40, 10) and turns down there, so the dot belongs to
  // its point 3, a corner and not its end.
  const Route turning = {{0, 0}, {10, 0}, {10, 10}, {40, 10}, {40, 30}};
  const Route down = {{0, 0}, {10, 0}, {10, 30}};
  struct Case {
    const char* name;
    std::vector<Route> created;
    // Bit n of a mask stands for point n of that connection's own route: 1u << 3 is a dot at point
    // 3. The masks are in order of creation.
    std::vector<unsigned> bits;   // per created connection
  };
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
    for (const Route& r : c.created)   // to different inputs: only the source side is shared
      made.push_back(CreateConnection(&d.root, &d.Node(0), 0, &d.Node(1), int(made.size()), r.data(), int(r.size())));
    // The bits are read only after all connections exist, since a later one can put a dot on an
    // earlier one: in the second case shorter gets its bit 3 only once longer has been created.
    for (size_t i = 0; i < made.size(); ++i)
      EXPECT_EQ(static_cast<unsigned>(made[i]->junctionBits), c.bits[i]) << "connection " << i;
  }

  // Removing the middle one of three marks the other two afresh.
  Diagram d;
  ConnectionNode* a = CreateConnection(&d.root, &d.Node(0), 0, &d.Node(1), 0, longer.data(), 4);
  ConnectionNode* b = CreateConnection(&d.root, &d.Node(0), 0, &d.Node(1), 1, shorter.data(), 4);
  ConnectionNode* c = CreateConnection(&d.root, &d.Node(0), 0, &d.Node(2), 0, down.data(), 3);
  // b has two dots: at point 2, (10, 10), it leaves the vertical of c, which runs on to (10, 30),
  // and at point 3, (40, 10), it ends on a's line.
  EXPECT_EQ(static_cast<unsigned>(b->junctionBits), (1u << 3) | (1u << 2));
  // a turns off the same vertical at (10, 10), yet stays unmarked: one connection carries the dot
  // for a shared place, and here that is b.
  EXPECT_EQ(a->junctionBits, 0);
  EXPECT_EQ(c->junctionBits, 0);
  // b is given up for freeing here and must not be read afterwards. Its dots go with it, so the
  // remaining connections of the output have to be marked again or the branch at (10, 10) would
  // lose its dot.
  RemoveConnection(&d.root, b, true);
  EXPECT_EQ(static_cast<unsigned>(a->junctionBits), 1u << 2);   // it leaves the vertical at (10, 10)
  EXPECT_EQ(c->junctionBits, 0);
}

TEST(ConnectionModel, SegmentUnderThePoint) {
  ConnectionNode c{};
  std::vector<POINT> points = {{0, 0}, {10, 0}, {10, 40}, {30, 40}, {30, 60}, {40, 60}};
  // The node only borrows the vector's storage, so the vector must not be resized while c is in
  // use.
  c.pointCount = static_cast<int>(points.size());
  c.points = points.data();
  const struct {
    POINT p;
    int segment;
  } cases[] = {{{11, 20}, 1}, {{12, 20}, 1}, {{13, 20}, -1}, {{20, 42}, 2}, {{30, 50}, 3},
               {{5, 0}, -1},  // the stub at the source pin
               {{35, 60}, -1}, {{10, 45}, -1}};
  // The answer is the index of the segment's first point. The vertical at x = 10 is hit from x =
  // 12, two units away, but not from 13; (10, 45) misses because it lies five units beyond the
  // segment's end at y = 40.
  for (const auto& k : cases)
    EXPECT_EQ(FindSegmentAt(&c, k.p), k.segment) << k.p.x << "," << k.p.y;
  // Cut to three points, the route has two segments, and each is a stub at a pin. The point lies
  // exactly on the second one and still finds nothing.
  c.pointCount = 3;
  EXPECT_EQ(FindSegmentAt(&c, {10, 20}), -1);
}

namespace {
// A stretched route against the one expected, point by point.
void ExpectRoute(const std::vector<POINT>& points, const std::vector<POINT>& expected) {
  // A failing ASSERT leaves only this helper, which is enough to keep the loop from indexing past
  // the shorter list.
  ASSERT_EQ(points.size(), expected.size());
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].x, expected[i].x) << "point " << i;
    EXPECT_EQ(points[i].y, expected[i].y) << "point " << i;
  }
}

// A stretch of a copy of `route` (one end moved by `offset`): its answer and the points it leaves.
template <typename Stretch>
void ExpectStretched(Stretch stretch, const std::vector<POINT>& route, bool end, POINT offset, bool moved,
                     const std::vector<POINT>& expected) {
  // The stretch functions write into the points in place, so each case works on a copy and its
  // route stays intact as the input.
  std::vector<POINT> points = route;
  ConnectionNode c{};
  c.pointCount = static_cast<int>(points.size());
  c.points = points.data();
  // The meaning of the flag is up to the function passed in: true means the source end for the
  // five-, six- and seven-point functions, but the target end for StretchRoute.
  EXPECT_EQ(stretch(&c, end, offset), moved);
  ExpectRoute(points, expected);
}
}  // namespace

TEST(ConnectionModel, SevenPointRouteFollowsAMovedEnd) {
  struct Case {
    const char* name;
    std::vector<POINT> route;
    bool sourceMoves;
    POINT offset;
    // False means the move was refused; the expected points are then the unchanged route, so a
    // refusal must not leave a half-stretched route behind.
    bool moved;
    std::vector<POINT> expected;
  };
  // Moving the source by 10 in x carries P0 to P3 along, and the run from P3 to P4 shrinks from 40
  // to 30. An offset of 50 would put P3 beyond P4 at x = 40 and is refused. At the target end, P5
  // and P6 both go down by 5, so the last run keeps its length of 10.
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
    ExpectStretched(StretchSevenPointRoute, k.route, k.sourceMoves, k.offset, k.moved, k.expected);
  }
}

TEST(ConnectionModel, StretchingFollowsOneMovedEnd) {
  struct Case {
    const char* name;
    std::vector<POINT> route;
    bool fromTarget;
    POINT offset;
    bool moved;
    std::vector<POINT> expected;
  };
  // The corner at (20, 0) takes over the source's y but keeps its x, which belongs to the vertical
  // run. The source may thus move right as far as 15 but not to 25, and down by 5 but not by 40,
  // past the row at y = 30.
  const std::vector<POINT> corner = {{0, 0}, {20, 0}, {20, 30}, {50, 30}};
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
  // In the doubled corner case the two equal points at (10, 0) take the full offset (4, 2) and
  // stay equal, while the next corner at (20, 0) takes only the y part and becomes (20, 2).
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ExpectStretched(StretchRoute, k.route, k.fromTarget, k.offset, k.moved, k.expected);
  }
}

TEST(ConnectionModel, FiveAndSixPointRoutesFollowAMovedEnd) {
  using Stretch = bool (*)(ConnectionNode*, bool, POINT);
  // These names fit the functions in this test; StretchRoute reads its flag the other way round.
  constexpr bool kSource = true, kTarget = false;
  struct Case {
    const char* name;
    Stretch stretch;
    std::vector<POINT> route;
    bool sourceMoves;
    POINT offset;
    bool moved;
    std::vector<POINT> expected;
  };
  // The corner beside the moved end follows in one coordinate only: for the source offset (5, 3),
  // P1 goes from (0, 20) to (5, 20). The middle row at y = 20 stays put, so a target moved from y
  // = 40 to 15 would cross it and is refused.
  const std::vector<POINT> five = {{0, 0}, {0, 20}, {30, 20}, {30, 40}, {50, 40}};
  // Pin, stub, corner, the far stub twice, pin: tidied to a step at half height before it moves.
  const std::vector<POINT> six = {{52, 20}, {55, 20}, {55, 40}, {85, 40}, {85, 40}, {88, 40}};
  // With no step in the route there is no vertical run to absorb a sideways move, so one has to be
  // made before the source can go down by 10.
  const std::vector<POINT> sixOnOneRow = {{0, 0}, {10, 0}, {10, 0}, {50, 0}, {50, 0}, {60, 0}};
  const Case cases[] = {
      {"five, source", StretchFivePointRoute, five, kSource, {5, 3}, true,
       {{5, 3}, {5, 20}, {30, 20}, {30, 40}, {50, 40}}},
      {"five, target", StretchFivePointRoute, five, kTarget, {-10, 5}, true,
       {{0, 0}, {0, 20}, {30, 20}, {30, 45}, {40, 45}}},
      {"five, target across the middle row", StretchFivePointRoute, five, kTarget, {0, -25}, false, five},
      {"five, first run horizontal (worked out transposed)", StretchFivePointRoute,
       {{0, 0}, {20, 0}, {20, 30}, {40, 30}, {40, 50}}, kSource, {3, 5}, true,
       {{3, 5}, {20, 5}, {20, 30}, {40, 30}, {40, 50}}},
      {"six, source", StretchSixPointRoute, six, kSource, {-10, 6}, true,
       {{42, 26}, {55, 26}, {55, 40}, {71, 40}, {71, 40}, {88, 40}}},
      {"six, target", StretchSixPointRoute, six, kTarget, {5, -8}, true,
       {{52, 20}, {55, 20}, {55, 32}, {74, 32}, {74, 32}, {93, 32}}},
      {"six, source across its stub", StretchSixPointRoute, six, kSource, {4, 6}, false, six},
      {"six, target across its stub", StretchSixPointRoute, six, kTarget, {-40, 0}, false, six},
      {"six, first run vertical (worked out transposed)", StretchSixPointRoute,
       {{20, 52}, {20, 55}, {40, 55}, {40, 85}, {40, 85}, {40, 88}}, kSource, {6, -10}, true,
       {{26, 42}, {26, 55}, {40, 55}, {40, 71}, {40, 71}, {40, 88}}},
      {"six, all on one row: split in thirds first", StretchSixPointRoute, sixOnOneRow, kSource, {0, 10}, true,
       {{0, 10}, {15, 10}, {15, 0}, {37, 0}, {37, 0}, {60, 0}}},
  };
  // In the six-point results the doubled point is set again halfway between the corner and the
  // target, with the fraction dropped: (55 + 88) / 2 gives 71, and (55 + 93) / 2 gives 74. The
  // transposed case is the source case with x and y swapped, offset included.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ExpectStretched(k.stretch, k.route, k.sourceMoves, k.offset, k.moved, k.expected);
  }

  // A five-point route whose moved end comes to lie on its first run would cross itself.
  std::vector<POINT> folded = {{0, 50}, {0, 20}, {0, 20}, {0, 40}, {30, 40}};
  ConnectionNode c{};
  c.pointCount = static_cast<int>(folded.size());
  c.points = folded.data();
  // The target would go to (30, 50) and take the corner at (0, 40) with it to (0, 50), which is
  // the source point itself.
  EXPECT_FALSE(StretchFivePointRoute(&c, kTarget, POINT{0, 10}));
}

TEST(ConnectionModel, CollectedConnectionsSortByValuePerSource) {
  ComponentNode s1{}, s2{};
  ConnectionNode a{}, b{}, c{}, d{};
  a.source = &s1, b.source = &s1, c.source = &s2, d.source = &s2;
  // The values are chosen so that a plain sort by value, b, d, a, c, would differ from the
  // expected b, a, d, c: connections of one source stay together and the value orders them only
  // within that group.
  std::vector<CollectedConnection> list = {{&a, 3}, {&b, 1}, {&c, 9}, {&d, 2}};
  SortCollectedConnections(list);
  EXPECT_EQ(list[0].connection, &b);
  EXPECT_EQ(list[1].connection, &a);
  EXPECT_EQ(list[2].connection, &d);
  EXPECT_EQ(list[3].connection, &c);
}

// ---------------------------------------------------------------------------------------
// Segment drag
// ---------------------------------------------------------------------------------------
TEST(ConnectionModel, SegmentDragPicksThePieceUnderTheMouse) {
  const struct Case {
    const char* what;
    std::vector<POINT> points;
    POINT mouse;
    int raster;
    bool draggable;
    // Point indices of the first and last point of the moving piece. They are not compared when
    // nothing is draggable, so the zeros in those cases have no meaning.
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
  // Where a zero-length piece splits a straight line, the mouse position decides how much moves.
  // On the segment from y = 20 × 0 to 40, y = 30 is nearer the split and takes both halves, points
  // 1 to 4, while y = 10 takes only points 1 to 2. With a raster of 50 the segment of 40 is too
  // short to divide, so y = 10 takes both as well.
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
    // The drag holds a copy of the whole route, not just the moving piece; the commit relies on
    // the matching point count.
    EXPECT_EQ(drag.points.size(), c.points.size());
  }
}

TEST(ConnectionModel, StraightSixPointRouteOpensAMovablePiece) {
  Diagram d;
  ConnectionNode* node =
      d.Link(&d.Node(0), 0, &d.Node(1), 0, {{0, 0}, {10, 0}, {20, 0}, {20, 0}, {30, 0}, {40, 0}});
  SegmentDrag drag;
  // The doubled point at (20, 0) is spread to its neighbours at (10, 0) and (30, 0), giving a
  // piece of length 20 between points 2 and 3. The zero-length pieces now on either side can grow
  // when it is moved sideways.
  ASSERT_TRUE(BeginSegmentDrag(node, POINT{15, 1}, POINT{10, 10}, &drag));
  EXPECT_EQ(drag.start, 2);
  EXPECT_EQ(drag.end, 3);
  // The points are read from the node, not from the drag: beginning the drag already rewrites the
  // connection's own route here, before any commit.
  const std::vector<POINT> opened(node->points, node->points + node->pointCount);
  const std::vector<POINT> expected = {{0, 0}, {10, 0}, {10, 0}, {30, 0}, {30, 0}, {40, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(opened[i].x, expected[i].x) << i;
    EXPECT_EQ(opened[i].y, expected[i].y) << i;
  }
}

TEST_F(WithSystem, CommittedSegmentDragMovesThePieceAndTidiesTheRoute) {
  Diagram d;
  ConnectionNode* node = d.Link(&d.Node(0), 0, &d.Node(1), 0, {{0, 0}, {20, 0}, {20, 40}, {60, 40}});
  SegmentDrag drag;
  ASSERT_TRUE(BeginSegmentDrag(node, POINT{20, 20}, POINT{10, 10}, &drag));
  // A copy that does not fit the connection is refused.
  SegmentDrag wrong = drag;
  // One point fewer than the connection has is what makes the copy unfit. The 99 set next would
  // show up in the node if the copy were taken over all the same.
  wrong.points.pop_back();
  wrong.points[1].x = wrong.points[2].x = 99;
  CommitSegmentDrag(&d.root, node, wrong);
  EXPECT_EQ(node->points[1].x, 20);
  // The tracking moved the vertical piece 10 units to the right.
  drag.points[1].x = drag.points[2].x = 30;
  // Points 1 and 2 were moved together, which keeps the piece vertical. The outer runs make up the
  // difference: the first grows from 20 to 30, the last shrinks from 40 to 30, and the pin ends
  // stay where they are.
  CommitSegmentDrag(&d.root, node, drag);
  ASSERT_EQ(node->pointCount, 4);
  EXPECT_EQ(node->points[1].x, 30);
  EXPECT_EQ(node->points[2].x, 30);
  EXPECT_EQ(node->points[2].y, 40);
  EXPECT_EQ(node->points[3].x, 60);
}
