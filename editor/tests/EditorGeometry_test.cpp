// The editor's pure geometry: routes between pins, their simplification and bounds, hit
// testing over pick lists, raster snapping, handle and pin areas, frame margins, chamfered
// corners and junction dots.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CommentGeometry.h"
#include "DiagramRenderer.h"
#include "FrameGeometry.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PickGeometry.h"
#include "Routing.h"
#include "ViewMarks.h"
#include "view/DragGeometry.h"

using namespace tolq::editor;

namespace {

using Points = std::vector<POINT>;

// Geometry is compared as text so that a failed expectation prints the whole route instead of one
// differing coordinate.
std::string ShowGeometry(const Points& points) {
  std::string s;
  for (const POINT& p : points)
    s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

std::string ShowGeometry(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// A pin end: the component's rectangle, the pin's stepped point and its direction.
PinDescriptor End(RECT rect, POINT pin, RouteDirection direction, int rank = 1) {
  // The pin is passed in already stepped off the component: a rectangle ending at x 40 goes with a
  // pin at x 52. The raster is 5 x 5 for all ends built here, and the pin counts keep their
  // defaults.
  PinDescriptor d;
  d.rect = rect;
  d.pin = pin;
  d.direction = direction;
  d.rank = rank;
  d.raster = POINT{5, 5};
  return d;
}

// RouteConnection reports the index of the last point, not a count, so the result holds last + 1
// points. Starting at -1 yields an empty route if nothing is written. The call is expected to
// return 1, so null arguments are tested without this helper.
Points Route(const PinDescriptor& a, const PinDescriptor& b) {
  POINT points[kMaxRoutePoints]{};
  int last = -1;
  EXPECT_EQ(RouteConnection(&a, &b, points, &last), 1);
  return Points(points, points + last + 1);
}

// A segment is slanted only if both coordinates change. Repeated points therefore pass, which
// matters because the router emits zero-length pieces on purpose.
bool AxisParallel(const Points& route) {
  for (size_t i = 1; i < route.size(); ++i)
    if (route[i].x != route[i - 1].x && route[i].y != route[i - 1].y)
      return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Routing
// ---------------------------------------------------------------------------------------
TEST(Router, GoldenRoutes) {
  // The stubs in the table are 3 units times the rank long. From the pin at x 52, rank 1 reaches
  // 55 and rank 3 reaches 61.
  const RECT source{0, 0, 40, 40};
  struct Case {
    const char* name;
    PinDescriptor a, b;
    Points expected;
  };
  // Extra points come from halving a run and writing the middle twice. In the perpendicular case
  // the run from x 52 to 70 is split at 61 and the one from y 20 to -2 at 9. In the last case the
  // run from y 52 to 55 is split at 53, the half being cut off, which turns five points into
  // seven.
  const Case cases[] = {
      // Output on the right side, input on the left side further right: A pin, A stub,
      // (Ax, By), B stub twice, B pin.
      {"right side to left side, target further right", End(source, {52, 20}, RouteDirection::PlusX),
       End({100, 20, 140, 60}, {88, 40}, RouteDirection::MinusX),
       {{52, 20}, {55, 20}, {55, 40}, {85, 40}, {85, 40}, {88, 40}}},
      // The third pin of a side leaves with a stub of 9 units.
      {"rank 3", End(source, {52, 20}, RouteDirection::PlusX, 3),
       End({100, 20, 140, 60}, {88, 40}, RouteDirection::MinusX),
       {{52, 20}, {61, 20}, {61, 40}, {85, 40}, {85, 40}, {88, 40}}},
      // Target to the left: routed from the target and reversed; P0 is still the source pin.
      {"target to the left", End(source, {52, 20}, RouteDirection::PlusX),
       End({-100, 20, -60, 60}, {-112, 40}, RouteDirection::MinusX),
       {{52, 20}, {55, 20}, {55, -3}, {-115, -3}, {-115, 40}, {-112, 40}}},
      // Two pins on top sides: computed a quarter turn rotated and turned back.
      {"both on top", End(source, {20, -12}, RouteDirection::MinusY),
       End({100, 0, 140, 40}, {120, -12}, RouteDirection::MinusY),
       {{20, -12}, {20, -15}, {120, -15}, {120, -14}, {120, -14}, {120, -12}}},
      // Both leave towards +x on one height: a row below B, 3 x A's rank under it.
      {"same direction, side by side", End(source, {52, 20}, RouteDirection::PlusX),
       End({100, 0, 140, 40}, {152, 20}, RouteDirection::PlusX),
       {{52, 20}, {55, 20}, {55, 43}, {155, 43}, {155, 20}, {152, 20}}},
      // A's stub stays inside B after shrinking: perpendicular ends meet in a split corner.
      {"stub inside the other, perpendicular", End(source, {52, 20}, RouteDirection::PlusX),
       End({50, 10, 90, 50}, {70, -2}, RouteDirection::MinusY),
       {{52, 20}, {61, 20}, {61, 20}, {70, 20}, {70, 9}, {70, 9}, {70, -2}}},
      // One corner of five points: the first run is halved into a zero-length piece.
      {"five points grow to seven", End(source, {20, 52}, RouteDirection::PlusY),
       End({100, 100, 140, 140}, {152, 120}, RouteDirection::PlusX),
       {{20, 52}, {20, 53}, {20, 53}, {20, 55}, {155, 55}, {155, 120}, {152, 120}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Points route = Route(c.a, c.b);
    EXPECT_EQ(ShowGeometry(route), ShowGeometry(c.expected));
  }
}

TEST(Router, EveryRouteIsOrthogonalAndEndsAtThePins) {
  // The router reports a pair of directions it can't classify in a message box. Capturing the
  // boxes keeps the run from blocking and lets the end of the test check that none appeared.
  tolq::testing::MessageBoxCapture boxes;
  // The seed is fixed so that a failing case number can be run again.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-300, 300), size(10, 120), sideOf(0, 3), rankOf(1, 4);
  // Places the pin 12 units outside the middle of the chosen side. The direction and pin arrays
  // share one index, so their order must stay the same: right, bottom, left, top.
  auto endOn = [&](RECT r, int side, int rank) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    constexpr RouteDirection kDirection[4] = {RouteDirection::PlusX, RouteDirection::PlusY, RouteDirection::MinusX,
                                             RouteDirection::MinusY};
    const POINT pins[4] = {{r.right + 12, cy}, {cx, r.bottom + 12}, {r.left - 12, cy}, {cx, r.top - 12}};
    return End(r, pins[side], kDirection[side], rank);
  };
  for (int n = 0; n < 3000; ++n) {
    const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
    // Sizes are at least 10, so both rectangles are normalised and never empty. Nothing keeps them
    // apart, so overlapping and nested components are covered too.
    const RECT ra{x1, y1, x1 + size(random), y1 + size(random)};
    const RECT rb{x2, y2, x2 + size(random), y2 + size(random)};
    const PinDescriptor a = endOn(ra, sideOf(random), rankOf(random));
    const PinDescriptor b = endOn(rb, sideOf(random), rankOf(random));
    const Points route = Route(a, b);
    SCOPED_TRACE(::testing::Message() << "case " << n << ": " << ShowGeometry(route));
    // Fatal, because front and back of an empty route are undefined.
    ASSERT_GE(route.size(), 2u);
    ASSERT_LE(route.size(), size_t(kMaxRoutePoints));
    // The route must run from a to b even where the router works from the target and reverses the
    // result.
    EXPECT_EQ(ShowGeometry({route.front()}), ShowGeometry({a.pin}));
    EXPECT_EQ(ShowGeometry({route.back()}), ShowGeometry({b.pin}));
    EXPECT_TRUE(AxisParallel(route));
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << "no pair of valid sides is left unclassified";
}

TEST(Router, BadDirectionIsReportedAndNullArgumentsWriteNothing) {
  tolq::testing::MessageBoxCapture boxes;
  PinDescriptor a = End({0, 0, 40, 40}, {52, 20}, RouteDirection::PlusX);
  // An end without a direction can't be classified. The route then falls back to the two pins
  // joined directly, the call still returns 1, and the fault is shown in one message box.
  PinDescriptor b = End({100, 0, 140, 40}, {88, 20}, kNoDirection);
  EXPECT_EQ(ShowGeometry(Route(a, b)), ShowGeometry({{52, 20}, {88, 20}}));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Bereich 0");
  EXPECT_EQ(boxes.Boxes()[0].caption, "FEHLER");

  // Only the first point is preset to -1; the rest are zero. Together with last at -7 it shows
  // that a null end returns 0 without touching either output.
  POINT points[kMaxRoutePoints] = {{-1, -1}};
  int last = -7;
  EXPECT_EQ(RouteConnection(nullptr, &b, points, &last), 0);
  EXPECT_EQ(RouteConnection(&a, nullptr, points, &last), 0);
  EXPECT_EQ(last, -7);
  EXPECT_EQ(points[0].x, -1);
}

TEST(Router, StubInsideTheOtherRectangleShrinksOrGivesClassMinusOne) {
  struct Case {
    const char* name;
    RECT rectB;
    POINT pinB;
    int expectedClass;
    POINT stubA;
  };
  // The stub first ends at x 52 + 3 = 55, inside B in both rows, and is cut back to 53. With B
  // starting at 54 that is outside, so the class follows from the position. With B starting at 40
  // it is still inside, giving -1. The stub stays at 53 either way.
  const Case cases[] = {
      // A's stub end (55, 20) lies in B; one unit off the pin it is free again: class by position.
      {"shrunk and free", {54, 0, 90, 40}, {100, 20}, 3, {53, 20}},
      // Still inside after shrinking.
      {"still inside", {40, 0, 90, 40}, {100, 20}, -1, {53, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PinDescriptor a = End({0, 0, 40, 40}, {52, 20}, RouteDirection::PlusX);
    PinDescriptor b = End(c.rectB, c.pinB, RouteDirection::PlusX);
    // Both stubs must be set before the classification, which tests them against the rectangles
    // and may shorten them.
    SetStubEnd(a);
    SetStubEnd(b);
    EXPECT_EQ(ClassifyPinPair(a, b), c.expectedClass);
    EXPECT_EQ(a.stub.x, c.stubA.x);
    EXPECT_EQ(a.stub.y, c.stubA.y);
  }
}

TEST(Router, SimplifyRouteRemovesSpikesAndDetours) {
  struct Case {
    const char* name;
    Points route;
    Points expected;
  };
  // Simplifying keeps the number of points. A start spike to x -10 is removed by moving both
  // middle points to 10, halfway between 0 and 20. In the detour the run at y 10 crosses the first
  // run at (0, 10). The route turns there, and the spare points go to the middle of 0 and -5,
  // which is -2 with the half dropped.
  const Case cases[] = {
      {"start spike", {{0, 0}, {-10, 0}, {-10, 0}, {20, 0}}, {{0, 0}, {10, 0}, {10, 0}, {20, 0}}},
      {"end spike", {{0, 0}, {30, 0}, {30, 0}, {20, 0}}, {{0, 0}, {10, 0}, {10, 0}, {20, 0}}},
      {"detour crossing its own run",
       {{0, 0}, {0, 20}, {10, 20}, {10, 10}, {-5, 10}, {-5, 30}},
       {{0, 0}, {0, 10}, {-2, 10}, {-2, 10}, {-5, 10}, {-5, 30}}},
      {"three points stay", {{0, 0}, {5, 0}, {5, 5}}, {{0, 0}, {5, 0}, {5, 5}}},
      {"a clean route stays", {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, {{0, 0}, {10, 0}, {10, 10}, {20, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points route = c.route;
    // The node only borrows the points, and the route is changed in place, hence the local copy of
    // the table's route.
    ConnectionNode node{};
    node.pointCount = static_cast<int>(route.size());
    node.points = route.data();
    // Returns 1 for routes that needed no change as well, so the result doesn't tell whether
    // anything was simplified.
    EXPECT_EQ(SimplifyRoute(&node), 1);
    EXPECT_EQ(ShowGeometry(route), ShowGeometry(c.expected));
  }
}

TEST(Router, RouteBounds) {
  struct Case {
    Points route;
    RECT expected;
  };
  // The bounds lie 6 units outside the extreme points: x 10 to 30 becomes 4 to 36. Drawing
  // direction doesn't matter, as the first two rows show.
  const Case cases[] = {
      {{{10, 10}, {30, 10}}, {4, 4, 36, 16}},
      {{{30, 10}, {10, 10}}, {4, 4, 36, 16}},
      {{{0, 0}, {0, 50}, {-20, 50}, {-20, 60}}, {-26, -6, 6, 66}},
  };
  for (const Case& c : cases) {
    ConnectionNode node{};
    Points route = c.route;
    node.pointCount = static_cast<int>(route.size());
    node.points = route.data();
    EXPECT_EQ(ShowGeometry(RouteBounds(&node)), ShowGeometry(c.expected)) << ShowGeometry(c.route);
  }
  // A null connection gives an empty rectangle, without the margin of 6.
  EXPECT_EQ(ShowGeometry(RouteBounds(static_cast<const ConnectionNode*>(nullptr))), ShowGeometry(RECT{0, 0, 0, 0}));
}

namespace {

// Pins of a fake component: each pin index maps to a point and side.
class TableLocator : public PinLocator {
 public:
  struct Pin {
    POINT point;
    PinSide side;
  };
  // The position in each list is the pin index, so the order of entries is the numbering of the
  // pins and need not follow their position on the side.
  std::vector<Pin> outputs, inputs, boundaryOutputs, boundaryInputs;

  // For a component, direction 1 means its outputs and any other value its inputs.
  bool ComponentPinPoint(const ComponentNode*, int pin, int direction, POINT* point, PinSide* side) override {
    return Take(direction == 1 ? outputs : inputs, pin, point, side);
  }
  // The boundary uses the opposite sign: -1 selects its outputs.
  bool BoundaryPinPoint(int pin, int direction, POINT* point, PinSide* side) override {
    return Take(direction == -1 ? boundaryOutputs : boundaryInputs, pin, point, side);
  }

 private:
  // An index outside the list returns false and leaves point and side as they were.
  static bool Take(const std::vector<Pin>& pins, int i, POINT* point, PinSide* side) {
    if (i < 0 || i >= int(pins.size()))
      return false;
    *point = pins[i].point;
    *side = pins[i].side;
    return true;
  }
};

}  // namespace

TEST(Router, PinDescriptorsRankCountAndStepOffThePin) {
  TableLocator locator;
  // Three outputs on the right side (y 10, 20, 30), one input on the left, one on top.
  locator.outputs = {{{40, 30}, PinSide::Right}, {{40, 10}, PinSide::Right}, {{40, 20}, PinSide::Right}};
  // Output 0 is the lowest of the three at y 30, so its rank of 3 can only come from the positions
  // and not from the index.
  locator.inputs = {{{0, 20}, PinSide::Left}, {{20, 0}, PinSide::Top}};
  locator.boundaryInputs = {{{381, 150}, PinSide::Right}};
  PinRecord outs[3]{}, ins[2]{};
  // Marks all five pins as present; the records otherwise stay zero, since their places come from
  // the locator.
  for (PinRecord* p : {&outs[0], &outs[1], &outs[2], &ins[0], &ins[1]})
    p->present = 1;
  TypeDescriptor type{};
  type.tableB = {3, 3, outs};
  type.tableA = {2, 2, ins};
  ComponentNode component{};
  component.elementId = 4;
  component.rect = RECT{40, 40, 0, 0};   // not normalised in the record
  component.descriptor = &type;
  PinRecord boundaryPins[1]{};
  boundaryPins[0].present = 1;
  TypeDescriptor boundaryType{};
  boundaryType.tableA = {1, 1, boundaryPins};
  ComponentNode boundary{};
  boundary.descriptor = &boundaryType;

  PinDescriptor a, b;
  BuildPinDescriptors(locator, &component, 0, &boundary, 0, &a, &b);
  EXPECT_EQ(a.rank, 3);   // two outputs above it on the same side
  EXPECT_EQ(a.direction, RouteDirection::PlusX);
  // The pin at x 40 is stepped off by 12 units to 52, the distance the routing tests above use.
  EXPECT_EQ(ShowGeometry({a.pin}), ShowGeometry({{52, 30}}));
  EXPECT_EQ(ShowGeometry(a.rect), ShowGeometry(RECT{0, 0, 40, 40}));
  // The entries follow the values of RouteDirection. The last one is +y, the bottom side, where
  // this component has no pin.
  const int expectedCounts[4] = {3, 1, 1, 0};   // +x: three outputs, -y: top input, -x: left input
  for (int d = 0; d < 4; ++d)
    EXPECT_EQ(a.counts[d], expectedCounts[d]) << "direction " << d;

  // A diagram output on the right edge: its wire leaves towards -x, stepped by one unit.
  EXPECT_EQ(b.direction, RouteDirection::MinusX);
  EXPECT_EQ(b.rank, 1);
  EXPECT_EQ(ShowGeometry({b.pin}), ShowGeometry({{382, 150}}));
  // A boundary end has no component body, so its rectangle shrinks to the stepped pin point.
  EXPECT_EQ(ShowGeometry(b.rect), ShowGeometry(RECT{382, 150, 382, 150}));
  EXPECT_EQ(b.counts[static_cast<int>(RouteDirection::MinusX)], 1);
}

// ---------------------------------------------------------------------------------------
// Hit testing
// ---------------------------------------------------------------------------------------
namespace {

constexpr int kOwn = 1;

// The upper bits are filled with 0x7F so that the tests fail if code compares the whole id word
// instead of its low 16 bits. The pick id itself must fit into those 16 bits.
PickListEntry Pick(int pickId, int code) { return PickListEntry{0x7F0000 | pickId, code}; }

SelectionRecord Selected(int pickId, int view = 0, int noCycling = 0) {
  SelectionRecord r{};
  r.view = view;
  r.pickId = static_cast<int16_t>(pickId);
  r.noCycling = noCycling;
  return r;
}

}  // namespace

TEST(HitTest, ChoosesOneHit) {
  struct Case {
    const char* name;
    std::vector<PickListEntry> picks;
    std::vector<SelectionRecord> selection;
    HandleCode handle;
    int pinCode;
    int connectionCode;
    int ownCode;
    int commentCode;
  };
  // At most one of pin and connection is reported, with a pin before a connection and an input
  // before an output. A handle needs a selection record for its component, goes before the body,
  // and the first one found wins. The own code is 5 unless the own element was picked with another
  // one, such as 2 for a frame side or 8 for the extent corner.
  const Case cases[] = {
      {"own background, an input and an output", {Pick(kOwn, 3073), Pick(kOwn, 5), Pick(kOwn, 2050)}, {},
       HandleCode::None, 2050, 0, 5, 0},
      {"output alone", {Pick(7, 3074)}, {}, HandleCode::None, 3074, 0, 5, 0},
      {"body and bottom-right handle", {Pick(7, 1), Pick(7, 7)}, {Selected(7)}, HandleCode::BottomRight, 0, 0, 5, 0},
      {"handle 7 wins over a later handle", {Pick(7, 7), Pick(8, 9)}, {Selected(7), Selected(8)},
       HandleCode::BottomRight, 0, 0, 5, 0},
      {"body and top-left handle", {Pick(7, 8), Pick(7, 1)}, {Selected(7)}, HandleCode::TopLeft, 0, 0, 5, 0},
      {"body of an unselected component", {Pick(7, 1), Pick(kOwn, 2048)}, {}, HandleCode::None, 2048, 0, 5, 0},
      {"connection under a frame side", {Pick(kOwn, 2), Pick(kOwn, 4097)}, {}, HandleCode::None, 0, 4097, 2, 0},
      {"pin wins over connection", {Pick(kOwn, 4097), Pick(7, 2049)}, {}, HandleCode::None, 2049, 0, 5, 0},
      {"comment and extent corner", {Pick(kOwn, 1025), Pick(kOwn, 8)}, {}, HandleCode::None, 0, 0, 8, 1025},
      {"empty list", {}, {}, HandleCode::None, 0, 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PickListEntry> picks = c.picks;
    PickList list{static_cast<int>(picks.size()), picks.data()};
    // The context points into the case's selection, which has to stay alive during the call. With
    // an empty selection only the count of 0 matters.
    HitContext context;
    context.ownPickId = kOwn;
    context.selection = c.selection.data();
    context.selectionCount = static_cast<int>(c.selection.size());
    const HitResult hit = HitTestPicks(context, list);
    EXPECT_EQ(hit.handle, c.handle);
    EXPECT_EQ(hit.pinCode, c.pinCode);
    EXPECT_EQ(hit.connectionCode, c.connectionCode);
    EXPECT_EQ(hit.ownCode, c.ownCode);
    EXPECT_EQ(hit.commentCode, c.commentCode);
  }
}

TEST(HitTest, PickListGroups) {
  // Deliberately mixed up, so that both the grouping by code and the order inside a group have to
  // come from the sort.
  std::vector<PickListEntry> picks = {Pick(9, 4100), Pick(3, 2049), Pick(2, 2048), Pick(5, 1),
                                      Pick(4, 3072), Pick(1, 1030), Pick(2, 4096), Pick(1, 5)};
  PickList list{static_cast<int>(picks.size()), picks.data()};
  // The sort works in place through the list's pointer, so picks itself is in the new order
  // afterwards. The groups follow each other without gaps: 2 others, 1 comment, 2 inputs, 1 output
  // and 2 connections fill places 0 to 7.
  const PickGroups g = SortPickList(list);
  EXPECT_EQ(g.otherCount, 2);
  EXPECT_EQ(g.comments.start, 2);
  EXPECT_EQ(g.comments.size, 1);
  EXPECT_EQ(g.inputs.start, 3);
  EXPECT_EQ(g.inputs.size, 2);
  EXPECT_EQ(g.outputs.start, 5);
  EXPECT_EQ(g.outputs.size, 1);
  EXPECT_EQ(g.connections.start, 6);
  EXPECT_EQ(g.connections.size, 2);
  // Inside each group by id word: the others (1, 5) then (5, 1); the inputs 2 then 3.
  EXPECT_EQ(PickIdOf(picks[0]), 1);
  EXPECT_EQ(PickIdOf(picks[1]), 5);
  EXPECT_EQ(picks[3].code, 2048);
  EXPECT_EQ(picks[4].code, 2049);
  EXPECT_EQ(picks[6].code, 4096);
  // Gives the index of the first entry whose code lies in the range. No pick has a code from 6 to
  // 1000, so the second search gives -1.
  EXPECT_EQ(FindCodeGroup(list, 2048, 3071), 3);
  EXPECT_EQ(FindCodeGroup(list, 6, 1000), -1);
}

TEST(HitTest, RepeatedClicksWalkThroughStackedComponents) {
  struct Case {
    const char* name;
    std::vector<SelectionRecord> selection;
    std::vector<int> walk;
  };
  // The walk goes up by pick id and wraps around at the end: 10, 11, 12, then 10 again. A record
  // with noCycling set takes component 11 out, leaving 10 and 12 to alternate.
  const Case cases[] = {
      {"three stacked", {}, {10, 11, 12, 10, 11}},
      {"one excluded from cycling", {Selected(11, 0, 1)}, {10, 12, 10, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitContext context;
    context.ownPickId = kOwn;
    context.selection = c.selection.data();
    context.selectionCount = static_cast<int>(c.selection.size());
    for (int expected : c.walk) {
      // The picks are listed afresh for each click and not in id order, so neither their order nor
      // an earlier sort can cause the walk.
      std::vector<PickListEntry> picks = {Pick(12, 1), Pick(10, 1), Pick(11, 1)};
      PickList list{3, picks.data()};
      const HitResult hit = HitTestPicks(context, list);
      EXPECT_EQ(hit.cyclePickId, expected);
      // The only memory between clicks is this id. Without handing it back, each click would start
      // again at the first component.
      context.previousCyclePickId = hit.cyclePickId;
    }
  }
}

TEST(HitTest, SelectionRecordsAndPinOrder) {
  std::vector<SelectionRecord> records = {Selected(4, 1), Selected(2, 0), Selected(4, 0), Selected(9, 2)};
  // Sorts by view first and by pick id second, giving (2, 0), (4, 0), (4, 1), (9, 2) as id and
  // view. The indexes expected below are places in this order.
  std::sort(records.begin(), records.end(), SelectionRecordLess);
  EXPECT_EQ(FindSelectionRecord(records.data(), 4, 4, 1), 2);
  EXPECT_EQ(FindSelectionRecord(records.data(), 4, 4, 0), 1);
  EXPECT_EQ(FindSelectionRecord(records.data(), 4, 9, 2), 3);
  // Component 9 is selected in view 2 only; a match needs both id and view.
  EXPECT_EQ(FindSelectionRecord(records.data(), 4, 9, 0), -1);
  EXPECT_EQ(FindSelectionRecord(records.data(), 1, 2, 0), 0);
  EXPECT_EQ(FindSelectionRecord(nullptr, 0, 2, 0), -1);

  // The index serves as a label that shows where each pin ended up after sorting.
  auto pin = [](int index, double x, double y) {
    PinRecord p{};
    p.index = index;
    p.x = x;
    p.y = y;
    return p;
  };
  // (0.2, 0.8) and (0.8, 0.2) cross: each compares less than the other, so their order stays.
  std::vector<PinRecord> pins = {pin(0, 0.5, 0.5), pin(1, 0.2, 0.8), pin(2, 0.1, 0.1), pin(3, 0.8, 0.2)};
  // With -1 in both directions the comparison isn't a strict ordering, which std::sort requires.
  // The order expected below therefore also depends on the way SortPinsByPosition goes through the
  // list.
  EXPECT_EQ(ComparePinPositions(pins[1], pins[3]), -1);
  EXPECT_EQ(ComparePinPositions(pins[3], pins[1]), -1);
  SortPinsByPosition(pins);
  std::vector<int> order;
  for (const PinRecord& p : pins)
    order.push_back(p.index);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 3}));
}

// ---------------------------------------------------------------------------------------
// Snapping and handle areas
// ---------------------------------------------------------------------------------------
TEST(Snapping, Rasters) {
  enum Kind { Symbol, Connection, Side1, Side0, Side5, Offset };
  struct Case {
    Kind kind;
    POINT in;
    bool shift;
    POINT out;
  };
  // The symbol raster cuts towards zero, so -17 becomes -10 and 23 becomes 20. The connection
  // raster rounds to the nearest step: 12 gives 10 and 13 gives 15. Along a side just one
  // coordinate snaps, x for side 1 and y for side 0, while side 5 snaps neither. An offset is cut
  // to (20, -30) and then gets the correction (2, 2), giving (22, -28). Shift turns off
  // everything, the correction included.
  const Case cases[] = {
      {Symbol, {-17, 23}, false, {-10, 20}},   {Symbol, {-17, 23}, true, {-17, 23}},
      {Connection, {12, 13}, false, {10, 15}}, {Connection, {12, 13}, true, {12, 13}},
      {Side1, {12, 7}, false, {10, 7}},        {Side1, {13, 7}, false, {15, 7}},
      {Side0, {7, 13}, false, {7, 15}},        {Side5, {13, 13}, false, {13, 13}},
      {Side1, {13, 7}, true, {13, 7}},         {Offset, {27, -34}, false, {22, -28}},
      {Offset, {27, -34}, true, {27, -34}},
  };
  const POINT symbolRaster{10, 10}, connectionRaster{5, 5}, correction{2, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " " << ShowGeometry({c.in}) << " shift " << c.shift);
    POINT out{};
    switch (c.kind) {
      case Symbol: out = SnapToSymbolRaster(c.in, symbolRaster, c.shift); break;
      case Connection: out = SnapToConnectionRaster(c.in, connectionRaster, c.shift); break;
      case Side1: out = SnapAlongSide(c.in, 1, connectionRaster, c.shift); break;
      case Side0: out = SnapAlongSide(c.in, 0, connectionRaster, c.shift); break;
      case Side5: out = SnapAlongSide(c.in, 5, connectionRaster, c.shift); break;
      case Offset: out = SnapOffset(c.in, symbolRaster, correction, c.shift); break;
    }
    EXPECT_EQ(ShowGeometry({out}), ShowGeometry({c.out}));
  }
}

TEST(Snapping, RasterCorrectionAndDragThreshold) {
  struct Correction {
    int left, top;
    POINT raster, out;
  };
  // The corner moves onto the raster by at most half a step either way.
  const Correction corrections[] = {{7, 40, {10, 10}, {3, 0}},   {4, 4, {10, 10}, {-4, -4}},
                                    {-4, 15, {10, 10}, {4, -5}}, {-17, 26, {10, 10}, {-3, 4}},
                                    {13, 13, {1, 1}, {0, 0}},    {13, 13, {0, 0}, {0, 0}}};
  for (const Correction& c : corrections) {
    SCOPED_TRACE(c.left);
    const POINT out = RasterCorrection(RECT{c.left, c.top, c.left + 30, c.top + 30}, c.raster);
    EXPECT_EQ(ShowGeometry({out}), ShowGeometry({c.out}));
  }
  struct Drag {
    POINT p;
    bool beyond;
  };
  // Double-click rectangle 5 x 4: a drag starts at 2 units across or 2 down.
  const Drag drags[] = {{{101, 101}, false}, {{102, 100}, true}, {{98, 100}, true}, {{100, 102}, true}, {{99, 99}, false}};
  for (const Drag& d : drags)
    EXPECT_EQ(BeyondDragThreshold(POINT{100, 100}, d.p, SIZE{5, 4}), d.beyond) << d.p.x << "," << d.p.y;
}

TEST(Snapping, SelectionHandleAreas) {
  const auto areas = SelectionHandleAreas(RECT{0, 0, 100, 50});
  // The areas are not equal in size: those on the right and bottom reach 7 units inwards, those on
  // the left and top 5. The middle ones span from 4 before the centre to 2 behind it, so centre 50
  // gives 46 to 52 and centre 25 gives 21 to 27. The order is part of the check.
  const HandleArea expected[8] = {
      {HandleCode::TopRight, {93, 0, 100, 5}},   {HandleCode::BottomLeft, {0, 43, 5, 50}},
      {HandleCode::TopEdge, {46, 0, 52, 5}},     {HandleCode::LeftEdge, {0, 21, 5, 27}},
      {HandleCode::TopLeft, {0, 0, 5, 5}},       {HandleCode::RightEdge, {93, 21, 100, 27}},
      {HandleCode::BottomEdge, {46, 43, 52, 50}}, {HandleCode::BottomRight, {93, 43, 100, 50}}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(areas[i].code, expected[i].code) << i;
    EXPECT_EQ(ShowGeometry(areas[i].rect), ShowGeometry(expected[i].rect)) << i;
  }
}

// ---------------------------------------------------------------------------------------
// Frame, pins, chamfers, junction dots
// ---------------------------------------------------------------------------------------
TEST(Frame, MarginsAndMarginPlacement) {
  struct Case {
    POINT p;
    FrameMargin margin;
  };
  // On a 400 x 300 frame 18 still belongs to the left margin, while 19 is already below the top
  // one. The corners belong to no margin, as (10, 10) shows, because a pin there would have no
  // clear side. A point at x 400 is outside the frame.
  const Case cases[] = {
      {{390, 150}, FrameMargin::Right}, {{399, 21}, FrameMargin::Right}, {{400, 150}, FrameMargin::None},
      {{390, 279}, FrameMargin::None},  {{200, 0}, FrameMargin::Top},    {{200, 19}, FrameMargin::None},
      {{0, 150}, FrameMargin::Left},    {{18, 278}, FrameMargin::Left},  {{200, 281}, FrameMargin::Bottom},
      {{10, 10}, FrameMargin::None},    {{200, 150}, FrameMargin::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitFrameMargin(c.p, 400, 300), c.margin) << ShowGeometry({c.p});

  // The coordinate across the margin is replaced by exactly 0 or 1, however deep in the margin the
  // point lies: x 390 becomes 1.0, and y 5 in the top margin below becomes 0.0. Only the position
  // along the side is computed.
  const MarginPlacement right = PlacementInMargin(FrameMargin::Right, {390, 150}, 400, 300);
  EXPECT_EQ(right.side, PinSide::Right);
  EXPECT_DOUBLE_EQ(right.x, 1.0);
  EXPECT_DOUBLE_EQ(right.y, 0.5);
  const MarginPlacement top = PlacementInMargin(FrameMargin::Top, {200, 5}, 400, 300);
  EXPECT_EQ(top.side, PinSide::Top);
  EXPECT_DOUBLE_EQ(top.x, 0.5);
  EXPECT_DOUBLE_EQ(top.y, 0.0);

  // The way back from stored fractions to a side, for one point in the middle of each side.
  EXPECT_EQ(SideFromFractions(0.0, 0.5), PinSide::Left);
  EXPECT_EQ(SideFromFractions(0.5, 0.0), PinSide::Top);
  EXPECT_EQ(SideFromFractions(1.0, 0.5), PinSide::Right);
  EXPECT_EQ(SideFromFractions(0.5, 1.0), PinSide::Bottom);
}

TEST(Frame, BoundaryPinAnchorsBandsAndMarkers) {
  struct Case {
    int side;
    double x, y;
    POINT anchor;
    RECT band;
  };
  // Fractions span the area inside the 20-unit margins, 360 x 260 here. For side 0, y is 20 + 0.5
  // * 260 = 150. The anchor sits one unit outside that area: 20 + 359 + 1 = 380 on the right and
  // 20 - 1 = 19 on the left. The band runs from there to the outer edge and reaches 4 units to
  // either side of the pin.
  const Case cases[] = {
      {0, 1.0, 0.5, {380, 150}, {381, 146, 399, 154}},   // fraction 1 stays inside: min(360, 359)
      {1, 0.5, 1.0, {200, 280}, {196, 281, 204, 299}},
      {2, 0.0, 0.25, {19, 85}, {0, 81, 18, 89}},
      {3, 0.25, 0.0, {110, 19}, {106, 0, 114, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    PinRecord pin{};
    pin.side = c.side;
    pin.x = c.x;
    pin.y = c.y;
    POINT anchor{};
    PinSide side{};
    ASSERT_TRUE(BoundaryPinAnchor(pin, 400, 300, &anchor, &side));
    EXPECT_EQ(static_cast<int>(side), c.side);
    EXPECT_EQ(ShowGeometry({anchor}), ShowGeometry({c.anchor}));
    EXPECT_EQ(ShowGeometry(BoundaryPinBand(anchor, side)), ShowGeometry(c.band));
  }
  // No side has the number 5. The call fails and leaves the anchor alone, so a caller must check
  // the result before using the point.
  PinRecord bad{};
  bad.side = 5;
  POINT anchor{-1, -1};
  PinSide side{};
  EXPECT_FALSE(BoundaryPinAnchor(bad, 400, 300, &anchor, &side));
  EXPECT_EQ(anchor.x, -1);

  // The areas extend away from the component on the pin's side: 13 units for a component marker,
  // 19 for a boundary marker and 12 for the symbol pin. Towards the right they begin one unit past
  // the point, at 101, while towards the left and top they end at the point's own coordinate.
  EXPECT_EQ(ShowGeometry(ComponentPinMarkerArea({100, 50}, PinSide::Right)), ShowGeometry(RECT{101, 47, 114, 54}));
  EXPECT_EQ(ShowGeometry(ComponentPinMarkerArea({100, 50}, PinSide::Top)), ShowGeometry(RECT{97, 37, 104, 50}));
  EXPECT_EQ(ShowGeometry(BoundaryPinMarkerArea({100, 50}, PinSide::Right)), ShowGeometry(RECT{101, 46, 120, 55}));
  EXPECT_EQ(ShowGeometry(BoundaryPinMarkerArea({100, 50}, PinSide::Left)), ShowGeometry(RECT{81, 46, 100, 55}));
  EXPECT_EQ(ShowGeometry(SymbolPinArea({100, 50}, PinSide::Bottom)), ShowGeometry(RECT{96, 50, 104, 62}));
}

TEST(Frame, ChamferedCornersAndJunctionDots) {
  struct Case {
    Points in;
    Points out;
  };
  // The cut takes 3 units from each leg, but no more than half of a short one. A leg of 4
  // therefore loses 2 while the other leg of the same corner still loses 3. A repeated point is
  // dropped first, since a leg of length zero would hide the corner.
  const Case cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {7, 0}, {10, 3}, {10, 10}}},
      {{{0, 0}, {4, 0}, {4, 10}}, {{0, 0}, {2, 0}, {4, 3}, {4, 10}}},       // short leg: half of it
      {{{0, 0}, {10, 0}, {10, 0}, {10, 10}}, {{0, 0}, {7, 0}, {10, 3}, {10, 10}}},   // repeated point
      {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowGeometry(ChamferCorners(c.in.data(), int(c.in.size()))), ShowGeometry(c.out)) << ShowGeometry(c.in);

  // Bit 19 stands for point 19 and also for point 19 - 16 = 3. With 10 points only the 3 exists
  // and is returned. Bit 31 with 20 points likewise leaves just 15, and a low bit such as 2 marks
  // only its own point.
  EXPECT_EQ(JunctionDotPoints(1u << 19, 20), (std::vector<int>{19, 3}));
  EXPECT_EQ(JunctionDotPoints(1u << 19, 10), (std::vector<int>{3}));
  EXPECT_EQ(JunctionDotPoints((1u << 2) | (1u << 31), 20), (std::vector<int>{2, 15}));
  EXPECT_TRUE(JunctionDotPoints(0, 20).empty());
}

// ---------------------------------------------------------------------------------------
// Selection marks, invalidation, auto-scroll and cursors
// ---------------------------------------------------------------------------------------
TEST(ViewMarks, SelectionFrame) {
  EXPECT_TRUE(MarkFrameOf(RECT{10, 10, 10, 60}, 1, 0).bands.empty());   // width 0
  // Not being resizable removes the handles but keeps the four bands, and so does a 0 as the
  // second argument below.
  const MarkFrame noHandles = MarkFrameOf(RECT{10, 10, 60, 40}, 1, kObjectNotResizable);
  EXPECT_EQ(noHandles.bands.size(), 4u);
  EXPECT_TRUE(noHandles.handles.empty());
  EXPECT_TRUE(MarkFrameOf(RECT{10, 10, 60, 40}, 0, 0).handles.empty());

  const MarkFrame frame = MarkFrameOf(RECT{60, 40, 10, 10}, 1, 0);   // given the wrong way round
  // In the order left, right, top, bottom. Each band is 5 units thick. The far bands end one unit
  // past the rectangle, at 61 and 41, so that the lines at x 60 and y 40 are covered.
  const RECT bands[4] = {{10, 10, 15, 41}, {56, 10, 61, 41}, {10, 10, 61, 15}, {10, 36, 61, 41}};
  // Fatal, as the loop indexes the bands without a check of its own.
  ASSERT_EQ(frame.bands.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(ShowGeometry(frame.bands[i]), ShowGeometry(bands[i])) << i;
  ASSERT_EQ(frame.handles.size(), 8u);
  EXPECT_EQ(ShowGeometry(frame.handles[0]), ShowGeometry(RECT{10, 10, 15, 15}));
  EXPECT_EQ(ShowGeometry(frame.handles[3]), ShowGeometry(RECT{56, 36, 61, 41}));
  // The middle handles are centred on the edge: the centre of 10 and 40 is 25, and 2 units before
  // it gives 23. For the top edge 35 gives 33.
  EXPECT_EQ(ShowGeometry(frame.handles[4]), ShowGeometry(RECT{10, 23, 15, 28}));   // middle of the left edge
  EXPECT_EQ(ShowGeometry(frame.handles[6]), ShowGeometry(RECT{33, 10, 38, 15}));   // middle of the top edge
}

TEST(ViewMarks, ZoomedInvalidationAndAutoScroll) {
  // The rectangle is scaled by the first number over the second, then widened by 2 units on each
  // side in the scaled measure: 10 * 2 - 2 = 18 and 20 * 2 + 2 = 42. At 2/3 the left edge is 20 /
  // 3, cut to 6, minus 2 = 4. The widening comes last, so it doesn't shrink with the zoom.
  EXPECT_EQ(ShowGeometry(ZoomedInvalidation(RECT{10, 10, 20, 20}, 2, 1)), ShowGeometry(RECT{18, 18, 42, 42}));
  EXPECT_EQ(ShowGeometry(ZoomedInvalidation(RECT{10, 10, 20, 20}, 1, 1)), ShowGeometry(RECT{8, 8, 22, 22}));
  EXPECT_EQ(ShowGeometry(ZoomedInvalidation(RECT{10, 10, 21, 21}, 2, 3)), ShowGeometry(RECT{4, 4, 16, 16}));

  // Scrolling begins closer than 10 units to an edge: 5 scrolls, 10 doesn't, and 191 of 200 does.
  // Points outside the client area scroll as well, which keeps a drag going past the window. The
  // axes are independent, so a corner scrolls both.
  const RECT client{0, 0, 200, 100};
  const struct {
    POINT p;
    int h, v;
  } cases[] = {{{100, 50}, 0, 0}, {{5, 50}, -1, 0}, {{195, 50}, 1, 0},  {{100, 5}, 0, -1},
               {{100, 95}, 0, 1}, {{-20, 120}, -1, 1}, {{10, 10}, 0, 0}, {{191, 91}, 1, 1}};
  for (const auto& c : cases) {
    const ScrollLines lines = AutoScrollLines(c.p, client);
    EXPECT_EQ(lines.horizontal, c.h) << ShowGeometry({c.p});
    EXPECT_EQ(lines.vertical, c.v) << ShowGeometry({c.p});
  }
}

TEST(ViewMarks, CursorByTrackingSituation) {
  // The IDC_ constants are small resource numbers dressed up as string pointers. They are turned
  // back into integers and must not be read as text.
  auto sys = [](LPCSTR id) { return CursorChoice{false, int(reinterpret_cast<uintptr_t>(id))}; };
  auto lib = [](int id) { return CursorChoice{true, id}; };
  struct Case {
    const char* name;
    CursorSituation s;
    CursorChoice expected;
  };
  // Each case starts from a default situation and sets only the fields it is about, so the table
  // also shows what the defaults lead to.
  auto with = [](auto change) {
    CursorSituation s;
    change(s);
    return s;
  };
  // Several conditions can hold at once, and the rows fix which one wins: blocked overrides a pin,
  // and while a connection is drawn a pin gives the connect cursor only if it is a valid end. On
  // the frame, codes 1 and 2 offer a new diagram pin, whose kind depends on whether the connection
  // started at an output.
  const Case cases[] = {
      {"nothing picked", with([](auto&) {}), sys(IDC_CROSS)},
      {"background over a component", with([](auto& s) { s.anyComponent = true; }), sys(IDC_ARROW)},
      {"bottom-right handle", with([](auto& s) { s.handle = HandleCode::BottomRight; }), sys(IDC_SIZENWSE)},
      {"left edge", with([](auto& s) { s.handle = HandleCode::LeftEdge; }), sys(IDC_SIZEWE)},
      {"top-right", with([](auto& s) { s.handle = HandleCode::TopRight; }), sys(IDC_SIZENESW)},
      {"extent corner", with([](auto& s) { s.ownCode = 8; }), sys(IDC_SIZENWSE)},
      {"pin", with([](auto& s) { s.pin = true; }), lib(kCursorConnect)},
      {"vertical segment", with([](auto& s) { s.connection = s.verticalSegment = true; }), sys(IDC_SIZEWE)},
      {"ctrl over nothing", with([](auto& s) { s.ctrl = true; }), sys(IDC_CROSS)},
      {"blocked", with([](auto& s) { s.blocked = true, s.pin = true; }), sys(IDC_ARROW)},
      {"external drag", with([](auto& s) { s.externalDrag = true; }), lib(kCursorExternalDrag)},
      {"drawing: valid end pin",
       with([](auto& s) { s.state = TrackState::DrawingConnection, s.pin = s.validEndPin = true; }),
       lib(kCursorConnect)},
      {"drawing: wrong pin", with([](auto& s) { s.state = TrackState::DrawingConnection, s.pin = true; }),
       lib(kCursorNoConnect)},
      {"drawing from an output onto the frame",
       with([](auto& s) { s.state = TrackState::DrawingConnection, s.ownCode = 2, s.startPinIsOutput = true; }),
       lib(kCursorNewOutput)},
      {"drawing from an input onto the frame",
       with([](auto& s) { s.state = TrackState::DrawingConnection, s.ownCode = 1; }), lib(kCursorNewInput)},
      {"moving a diagram pin off the frame", with([](auto& s) { s.state = TrackState::MovingDiagramPin; }), sys(IDC_NO)},
      {"placing", with([](auto& s) { s.state = TrackState::Placing; }), lib(kCursorPlace)},
  };
  for (const Case& c : cases) {
    const CursorChoice got = ChooseCursor(c.s);
    // The number alone is not enough, since system and library cursors are numbered separately.
    EXPECT_EQ(got.library, c.expected.library) << c.name;
    EXPECT_EQ(got.id, c.expected.id) << c.name;
  }
}

TEST(ViewMarks, ResizeOutlinesFollowTheGrabbedHandle) {
  const RECT r{10, 20, 50, 40};   // 40 x 20
  struct Case {
    HandleCode handle;
    double sx, sy;
    RECT expected;
  };
  // The factors are shares of the width and height, positive to the right and downwards. With 40
  // units of width, 0.5 moves the right edge by 20 to 70 and -0.25 moves the left edge by 10 to 0.
  // Only the edges belonging to the handle move, and the body moves none.
  const Case cases[] = {
      {HandleCode::RightEdge, 0.5, 0.0, {10, 20, 70, 40}},
      {HandleCode::LeftEdge, -0.25, 0.0, {0, 20, 50, 40}},
      {HandleCode::BottomEdge, 0.0, 0.125, {10, 20, 50, 43}},     // 2.5 -> 3: halves away from zero
      {HandleCode::TopEdge, 0.0, -0.125, {10, 17, 50, 40}},       // -2.5 -> -3
      {HandleCode::BottomRight, 0.1, 0.1, {10, 20, 54, 42}},
      {HandleCode::TopLeft, 0.1, 0.1, {14, 22, 50, 40}},
      {HandleCode::BottomLeft, 0.1, 0.1, {14, 20, 50, 42}},
      {HandleCode::TopRight, 0.1, 0.1, {10, 22, 54, 40}},
      {HandleCode::Body, 0.1, 0.1, {10, 20, 50, 40}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowGeometry(ResizedRect(r, c.handle, c.sx, c.sy)), ShowGeometry(c.expected)) << static_cast<int>(c.handle);
  // The corners are put in order, and right and bottom grow by one so that the last line of pixels
  // is included.
  EXPECT_EQ(ShowGeometry(OutlineRect(RECT{50, 40, 10, 20})), ShowGeometry(RECT{10, 20, 51, 41}));
}

TEST(ViewMarks, ResizeStaysWithinTheLimitsOfEverySelectedRecord) {
  // The grabbed 40 x 20 record and a smaller one near the origin: growing to the left stops
  // where the small one would reach x 0, shrinking where it would be 4 units wide or high.
  const RECT grabbed{100, 50, 140, 70};
  // All records are scaled by the same share, so any of them can set the limit. Moving the grabbed
  // edge by 40, its full width, moves the edge of the small record by only 20.
  const std::vector<RECT> sizes{grabbed, RECT{10, 30, 30, 40}};
  struct Case {
    HandleCode handle;
    POINT offset;
    POINT expected;
  };
  // Growing left stops at -20: that is half of 40, and half of the small width of 20 takes its
  // left edge from 10 to 0. Shrinking stops at 32, where the small width is 20 - 16 = 4. Upwards
  // the grabbed record is the limit, as its own top reaches 0 at -50. An edge handle zeroes the
  // other axis, and growing right or down has no limit here.
  const Case cases[] = {
      {HandleCode::LeftEdge, {-30, 9}, {-20, 0}},
      {HandleCode::LeftEdge, {40, 0}, {32, 0}},
      {HandleCode::RightEdge, {-40, 5}, {-32, 0}},
      {HandleCode::RightEdge, {500, 0}, {500, 0}},
      {HandleCode::TopEdge, {3, -80}, {0, -50}},
      {HandleCode::TopEdge, {0, 15}, {0, 12}},
      {HandleCode::BottomRight, {-50, -50}, {-32, -12}},
      {HandleCode::BottomRight, {10, 10}, {10, 10}},
      {HandleCode::TopLeft, {-100, -100}, {-20, -50}},
  };
  for (const Case& c : cases) {
    const POINT got = ComputeResizeLimits(sizes, grabbed, c.handle).Clamp(c.offset);
    EXPECT_EQ(ShowGeometry({got}), ShowGeometry({c.expected})) << static_cast<int>(c.handle) << " " << ShowGeometry({c.offset});
  }
  // The anchor is the exact position of the grabbed edge or corner, not the point that was
  // clicked, so (101, 52) becomes (100, 50). An edge fixes one coordinate only, and the other one
  // stays as clicked.
  EXPECT_EQ(ShowGeometry({ResizeAnchor(grabbed, HandleCode::TopLeft, POINT{101, 52})}), ShowGeometry({POINT{100, 50}}));
  EXPECT_EQ(ShowGeometry({ResizeAnchor(grabbed, HandleCode::RightEdge, POINT{139, 60})}), ShowGeometry({POINT{140, 60}}));
}

TEST(ViewMarks, ExtentHandleKeepsItsOtherEdgeAndStopsAt71) {
  const POINT corner{379, 279};
  struct Case {
    int handle;
    POINT p;
    POINT expected;
  };
  // Handle 8 moves both coordinates, 6 only x and 7 only y; the other one is taken from the old
  // corner. The minimum of 71 applies just to a coordinate that moves, so the 70 given to handle 7
  // is ignored, not raised.
  const Case cases[] = {
      {8, {5, 3}, {71, 71}},       {8, {200, 150}, {200, 150}}, {6, {5, 3}, {71, 279}},
      {6, {500, 10}, {500, 279}},  {7, {5, 3}, {379, 71}},      {7, {70, 600}, {379, 600}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowGeometry({ExtentHandlePoint(c.handle, c.p, corner)}), ShowGeometry({c.expected})) << c.handle << " " << ShowGeometry({c.p});
}

TEST(Comments, RectangleByAlignment) {
  // The anchor y is the top in every case; alignment moves the text horizontally only. For an odd
  // width the half is cut off, so 41 begins at 100 - 20 = 80 and has its extra unit on the right,
  // ending at 121.
  const struct {
    const char* what;
    int flags;
    int width;
    RECT expected;
  } cases[] = {
      {"left-aligned starts at the anchor", 0, 40, {100, 50, 140, 62}},
      {"right-aligned ends at the anchor", COMMENTFLAG_RIGHT, 40, {60, 50, 100, 62}},
      {"centred about the anchor", COMMENTFLAG_CENTRED, 40, {80, 50, 120, 62}},
      {"centred with an odd width", COMMENTFLAG_CENTRED, 41, {80, 50, 121, 62}},
      {"capitals do not move it", COMMENTFLAG_CAPITALS, 40, {100, 50, 140, 62}},
  };
  for (const auto& c : cases) {
    CommentRecord comment{};
    comment.x = 100;
    comment.y = 50;
    comment.width = c.width;
    comment.height = 12;
    comment.flags = c.flags;
    const RECT r = CommentRect(comment);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.what;
  }
  const LOGFONTA font = DefaultCommentFont();
  EXPECT_STREQ(font.lfFaceName, "Arial");
  // A negative height asks GDI for the height of the characters and not of the whole cell, so the
  // sign matters.
  EXPECT_EQ(font.lfHeight, -11);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
}

TEST(Printer, DiagonalBandBecomesAPolygonAlongItsOuterCorners) {
  // The corners begin with the two at the lower end of the line, whichever end is passed first, as
  // rows one and three show. An odd width is the extent of the band's end on each axis: 1 spans 20
  // to 21, and 3 spans 9 to 12. The even width 4 spans -1 to 12, far more than its number
  // suggests.
  const struct {
    const char* what;
    POINT a, b;
    int width;
    POINT expected[4];
  } cases[] = {
      {"down to the right, width 1", {10, 10}, {20, 20}, 1, {{20, 21}, {21, 20}, {11, 10}, {10, 11}}},
      {"down to the left, width 3", {20, 10}, {10, 20}, 3, {{9, 19}, {12, 22}, {22, 12}, {19, 9}}},
      {"the lower end given first", {20, 20}, {10, 10}, 1, {{20, 21}, {21, 20}, {11, 10}, {10, 11}}},
      {"an even width draws the widest band", {0, 0}, {5, 5}, 4, {{-1, 12}, {12, -1}, {7, -6}, {-6, 7}}},
  };
  for (const auto& c : cases) {
    // The caller provides room for the four corners, and their order is compared too, since the
    // polygon is drawn along it.
    POINT out[4];
    DiagonalBandPolygon(c.a, c.b, c.width, out);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(out[i].x, c.expected[i].x) << c.what << " point " << i;
      EXPECT_EQ(out[i].y, c.expected[i].y) << c.what << " point " << i;
    }
  }
}
