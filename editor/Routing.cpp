/*
 * Computes the points of a connection line between two pins, removes loops from routes and
 * measures their bounds. BuildPinDescriptors gathers the data of both ends. RouteConnection sets
 * the stubs on copies, turns the plane if both are vertical, orders the pair, classifies it and
 * lets ShapeBuilder write the points. That order matters: the classes assume the ordered pair, and
 * both steps may change stubs the shapes read. Swap and turn are undone last, so points run from
 * source to target. Directions are 0 right, 1 up, 2 left, 3 down, with y growing downwards.
 */
#include "Routing.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "EditorRes.h"
#include "base/MessageBox.h"
#include "framework/Module.h"

namespace tolq::editor {

namespace {

// How far BuildPinDescriptors moves a pin's point outwards from the place the locator reports; the
// stub starts from the moved point.
constexpr int kComponentPinStep = 12;
constexpr int kBoundaryPinStep = 1;

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
bool Between(int v, int a, int b) { return std::min(a, b) <= v && v <= std::max(a, b); }
bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
bool Inside(POINT p, const RECT& r) { return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom; }

int Dir(const PinDescriptor& d) { return static_cast<int>(d.direction); }
bool ValidDirection(int d) { return d >= 0 && d <= 3; }
bool Perpendicular(const PinDescriptor& a, const PinDescriptor& b) {
  // Directions run in a circle, so a difference of 3 (right and down) is a quarter turn just like
  // a difference of 1.
  const int diff = std::abs(Dir(a) - Dir(b));
  return diff == 1 || diff == 3;
}
bool Opposite(const PinDescriptor& a, const PinDescriptor& b) { return std::abs(Dir(a) - Dir(b)) == 2; }
// A stub of zero length is neither vertical nor horizontal, so the shapes leave out its point
// where they ask for one of the two.
bool StubVertical(const PinDescriptor& d) { return d.stub.y != d.pin.y; }
bool StubHorizontal(const PinDescriptor& d) { return d.stub.x != d.pin.x; }
// The stub shrunk to one unit off the pin.
void ShrinkStub(PinDescriptor& d) {
  // The sign keeps the direction: pin 10 with stub 19 gives 11, with stub 1 gives 9, and a stub of
  // zero length stays at the pin.
  d.stub = POINT{d.pin.x + Sign(d.stub.x - d.pin.x), d.pin.y + Sign(d.stub.y - d.pin.y)};
}

RECT Normalised(RECT r) {
  if (r.left > r.right)
    std::swap(r.left, r.right);
  if (r.top > r.bottom)
    std::swap(r.top, r.bottom);
  return r;
}

// A quarter turn: (x, y) -> (y, -x); directions and counts turn with the points.
POINT TurnPoint(POINT p) { return POINT{p.y, -p.x}; }
POINT TurnPointBack(POINT p) { return POINT{-p.y, p.x}; }
// The direction goes up by one because right, (1, 0), becomes (0, -1), which is up. The
// rectangle's edges change places so that left <= right and top <= bottom still hold.
void Turn(PinDescriptor& d) {
  d.pin = TurnPoint(d.pin);
  d.stub = TurnPoint(d.stub);
  d.rect = RECT{d.rect.top, -d.rect.right, d.rect.bottom, -d.rect.left};
  d.direction = static_cast<RouteDirection>((Dir(d) + 1) & 3);
  // The old counts are copied first, since writing slot i + 1 in place would destroy the value the
  // next step reads.
  const int old[4] = {d.counts[0], d.counts[1], d.counts[2], d.counts[3]};
  for (int i = 0; i < 4; ++i)
    d.counts[(i + 1) & 3] = old[i];
}

// Collects the points of one route.
class Route {
 public:
  explicit Route(POINT* points) : points_(points) {}
  // Writes without a bound check; the array must hold the longest shapes, which have seven points.
  void Add(POINT p) { points_[count_++] = p; }
  void Add(int x, int y) { Add(POINT{x, y}); }
  int Count() const { return count_; }

 private:
  POINT* points_;
  int count_ = 0;
};

// The sixteen route shapes between the pin points of A and B.
class ShapeBuilder {
 public:
  ShapeBuilder(const PinDescriptor& a, const PinDescriptor& b, Route& route) : a_(a), b_(b), route_(route) {}

  // The column halfway between A's right and B's left edge: edges at 100 and 160 put it at x =
  // 130.
  void MiddleColumn() {
    const int mx = (a_.rect.right + b_.rect.left) / 2;
    Column(mx, true, true);
  }
  void MiddleRow() {
    // The higher pin decides which edges face each other, so the row falls between A's bottom and
    // B's top or the other way round.
    const int my = a_.pin.y < b_.pin.y ? (a_.rect.bottom + b_.rect.top) / 2 : (a_.rect.top + b_.rect.bottom) / 2;
    Row(my, true, true);
  }
  // Used when a stub still ends inside the other rectangle, so it works from the pins and ignores
  // the stubs. Each leg gets its midpoint twice, making seven points: A (0, 0) leaving vertically
  // to B (20, 10) gives (0, 5) twice, the corner (0, 10), then (10, 10) twice.
  void SplitCorner() {
    const POINT a = a_.pin;
    const POINT b = b_.pin;
    route_.Add(a);
    if (StubVertical(a_)) {
      const POINT s{a.x, (a.y + b.y) / 2};
      const POINT t{(a.x + b.x) / 2, b.y};
      route_.Add(s), route_.Add(s), route_.Add(a.x, b.y), route_.Add(t), route_.Add(t);
    } else {
      const POINT s{(a.x + b.x) / 2, a.y};
      const POINT t{b.x, (a.y + b.y) / 2};
      route_.Add(s), route_.Add(s), route_.Add(b.x, a.y), route_.Add(t), route_.Add(t);
    }
    route_.Add(b);
  }
  void CornerAtBColumn() { Corner(true); }
  void CornerAtAColumn() { Corner(false); }
  // One corner joins the two stubs: in B's column (A leaves along a row) or in A's column (B arrives along a row).
  void Corner(bool inBColumn) {
    const int dA = Dir(a_), dB = Dir(b_);
    // Here the corner lies on the lines of both stubs, so both can be doubled and the route gets
    // seven points at once.
    const bool straightFromPins = inBColumn ? dA == 0 && (dB == 1 || dB == 3) : dB == 2 && (dA == 1 || dA == 3);
    route_.Add(a_.pin);
    if (straightFromPins) {
      route_.Add(a_.stub), route_.Add(a_.stub);
      route_.Add(inBColumn ? POINT{b_.pin.x, a_.pin.y} : POINT{a_.pin.x, b_.pin.y});
      route_.Add(b_.stub), route_.Add(b_.stub);
    } else {
      const bool perpendicular = Perpendicular(a_, b_);
      const bool aStubAcross = inBColumn ? StubHorizontal(a_) : StubVertical(a_);
      const bool bStubAcross = inBColumn ? StubVertical(b_) : StubHorizontal(b_);
      route_.Add(a_.stub);
      // At most one stub is doubled, and just for pins that are not perpendicular, which gives six
      // points. A perpendicular pair stays at five, and RouteConnection widens that to seven.
      const bool doubled = aStubAcross && !perpendicular;
      if (doubled)
        route_.Add(a_.stub);
      route_.Add(inBColumn ? POINT{b_.stub.x, a_.stub.y} : POINT{a_.stub.x, b_.stub.y});
      route_.Add(b_.stub);
      if (bStubAcross && !perpendicular && !doubled)
        route_.Add(b_.stub);
    }
    route_.Add(b_.pin);
  }
  void ColumnLeftOfBoth() {
    // Three units per rank keep the lines of neighbouring pins in separate lanes. With A.left 100
    // at rank 2 and B.left 96 at rank 1 the candidates are 94 and 93, and 93 clears both.
    Column(std::min(a_.rect.left - 3 * a_.rank, b_.rect.left - 3 * b_.rank), StubVertical(a_), StubVertical(b_));
  }
  void RowBelowBoth() { RowAround(std::max(a_.rect.bottom + 3 * a_.rank, b_.rect.bottom + 3 * b_.rank)); }
  void RowAboveBoth() { RowAround(std::min(a_.rect.top - 3 * a_.rank, b_.rect.top - 3 * b_.rank)); }
  void ColumnLeftOfA() { Column(a_.rect.left - 3 * a_.rank, StubVertical(a_), StubVertical(b_)); }
  void ColumnRightOfA() { Column(a_.rect.right + 3 * a_.rank, StubVertical(a_), StubVertical(b_)); }
  // The lane beside B also takes its distance from A's rank, as do the other shapes that pass B
  // alone.
  void ColumnLeftOfB() { Column(b_.rect.left - 3 * a_.rank, StubVertical(a_), StubVertical(b_)); }
  void ColumnRightOfB() { Column(b_.rect.right + 3 * a_.rank, StubVertical(a_), StubVertical(b_)); }
  void RowBelowA() { Row(a_.rect.bottom + 3 * a_.rank, StubHorizontal(a_), StubHorizontal(b_)); }
  void RowAboveA() { Row(a_.rect.top - 3 * a_.rank, StubHorizontal(a_), StubHorizontal(b_)); }
  void RowBelowB() { Row(b_.rect.bottom + 3 * a_.rank, StubHorizontal(a_), StubHorizontal(b_)); }
  void RowAboveB() { Row(b_.rect.top - 3 * a_.rank, StubHorizontal(a_), StubHorizontal(b_)); }

 private:
  // A pin, [A stub], (x, Ay), (x, By), [B stub], B pin.
  void Column(int x, bool withStubA, bool withStubB) {
    route_.Add(a_.pin);
    if (withStubA)
      route_.Add(a_.stub);
    route_.Add(x, a_.stub.y);
    route_.Add(x, b_.stub.y);
    if (withStubB)
      route_.Add(b_.stub);
    route_.Add(b_.pin);
  }
  // A pin, [A stub], (Ax, y), (Bx, y), [B stub], B pin.
  void Row(int y, bool withStubA, bool withStubB) {
    route_.Add(a_.pin);
    if (withStubA)
      route_.Add(a_.stub);
    route_.Add(a_.stub.x, y);
    route_.Add(b_.stub.x, y);
    if (withStubB)
      route_.Add(b_.stub);
    route_.Add(b_.pin);
  }
  // A row below or above both components, entered left of B when A leaves sideways.
  void RowAround(int y) {
    route_.Add(a_.pin);
    int x = a_.stub.x;
    if (StubHorizontal(a_)) {
      // The vertical leg must pass left of B as well: with A's stub at x = 90, B.left 80 and B's
      // rank 2 it moves out to 74 rather than cutting through B.
      x = std::min(a_.stub.x, b_.rect.left - 3 * b_.rank);
      route_.Add(x, a_.stub.y);
    }
    route_.Add(x, y);
    route_.Add(b_.stub.x, y);
    if (StubHorizontal(b_))
      route_.Add(b_.stub);
    route_.Add(b_.pin);
  }

  const PinDescriptor& a_;
  const PinDescriptor& b_;
  Route& route_;
};

// Picks the shape for a class and the two directions. Pairs must come from ClassifyPinPair after
// ordering, and for class 0 nothing is added, so the caller has to supply points itself.
void BuildShape(int pairClass, const PinDescriptor& a, const PinDescriptor& b, Route& route) {
  ShapeBuilder s(a, b, route);
  const int dA = Dir(a), dB = Dir(b);
  switch (pairClass) {
    case -1:
      if (Perpendicular(a, b))
        s.SplitCorner();
      else if (!StubVertical(a))
        s.MiddleColumn();
      else
        s.MiddleRow();
      return;
    // Classes 1 and 5 go round a component in a column beside it, because the rectangles overlap
    // sideways and a single corner would not do.
    case 1:
      if (dA == 0)
        s.ColumnRightOfB();
      else if (dA == 1 || dA == 2)
        s.ColumnLeftOfB();
      else if (dB == 0 || dB == 3)
        s.ColumnRightOfA();
      else if (dB == 2)
        s.ColumnLeftOfA();
      else
        s.ColumnLeftOfBoth();
      return;
    case 2:
      if (dA == 0 || dA == 1)
        (dB == 0 || dB == 3) ? s.CornerAtBColumn() : s.CornerAtAColumn();
      else if (dA == 2)
        dB == 0 ? s.MiddleRow() : s.CornerAtAColumn();
      else
        dB == 1 ? s.MiddleColumn() : s.CornerAtBColumn();
      return;
    // Class 3 means that the heights overlap, so the line passes over or under a component in a
    // row.
    case 3:
      if (dA == 0)
        b.stub.y < a.stub.y ? s.RowAboveB() : s.RowBelowB();
      else if (dA == 1)
        s.RowAboveB();
      else if (dA == 3)
        s.RowBelowB();
      else if (dB == 0)
        a.stub.y < b.stub.y ? s.RowBelowBoth() : s.RowAboveBoth();
      else if (dB == 1)
        s.RowAboveA();
      else if (dB == 2)
        b.stub.y < a.stub.y ? s.RowAboveA() : s.RowBelowA();
      else
        s.RowBelowA();
      return;
    case 4:
      if (dA == 0)
        (dB == 0 || dB == 1) ? s.CornerAtBColumn() : s.CornerAtAColumn();
      else if (dA == 1)
        dB == 3 ? s.MiddleColumn() : s.CornerAtBColumn();
      else if (dA == 2)
        dB == 0 ? s.MiddleRow() : s.CornerAtAColumn();
      else
        (dB == 0 || dB == 1) ? s.CornerAtBColumn() : s.CornerAtAColumn();
      return;
    case 5:
      if (dA == 0 || dA == 3)
        s.ColumnRightOfB();
      else if (dA == 2)
        s.ColumnLeftOfB();
      else if (dB == 0 || dB == 1)
        s.ColumnRightOfA();
      else if (dB == 2)
        s.ColumnLeftOfA();
      else
        s.ColumnLeftOfBoth();
      return;
    default:
      return;
  }
}

void ReportBadDirection() {
  ShowMessageBox(nullptr, LoadText(IDS_ED_ROUTE_AREA0).c_str(), LoadText(IDS_ED_ROUTE_ERROR).c_str(), MB_OK);
}

}  // namespace

// The stub's length grows with the rank, so pins side by side turn off at different distances:
// rank 1 gives 3 units, rank 2 gives 6.
void SetStubEnd(PinDescriptor& d) {
  const int step = 3 * d.rank;
  d.stub = d.pin;
  switch (Dir(d)) {
    case 0: d.stub.x += step; break;
    case 1: d.stub.y -= step; break;
    case 2: d.stub.x -= step; break;
    case 3: d.stub.y += step; break;
    default: break;
  }
}

// Puts the end with the smaller stub x first, and returns whether a now holds the caller's b. The
// special cases change the ends over once more, hence the inverted result there; the stub order
// holds after them too.
bool OrderPinDescriptors(PinDescriptor& a, PinDescriptor& b) {
  bool swapped = false;
  if (a.stub.x > b.stub.x) {
    std::swap(a, b);
    swapped = true;
  }
  if (Perpendicular(a, b)) {
    // B's pin is left of A's although its stub reaches further right, and A's vertical stub is
    // long enough to reach B's row, so the stubs may cross. Cutting both to one unit separates
    // them; B's stub then ends no further right than A, which is why the ends change places.
    if (b.pin.y == b.stub.y && b.pin.x < a.pin.x &&
        std::abs(a.pin.y - a.stub.y) >= std::abs(a.pin.y - b.pin.y)) {
      a.stub.y = a.pin.y + Sign(a.stub.y - a.pin.y);
      b.stub.x = b.pin.x + Sign(b.stub.x - b.pin.x);
      std::swap(a, b);
      return !swapped;
    }
    if (a.pin.y == a.stub.y && b.pin.x < a.pin.x &&
        std::abs(b.pin.y - b.stub.y) >= std::abs(b.pin.y - a.pin.y)) {
      a.stub.x = a.pin.x + Sign(a.stub.x - a.pin.x);
      b.stub.y = b.pin.y + Sign(b.stub.y - b.pin.y);
      std::swap(a, b);
      return !swapped;
    }
  }
  // Two facing pins whose stubs have run past each other. With A at 10 facing left and B at 5
  // facing right, both of rank 1, the stubs end at 7 and 8; exchanging them gives 8 and 7, so they
  // no longer overlap.
  if (Opposite(a, b) && a.pin.y == a.stub.y && b.pin.x < a.pin.x && b.rect.top <= a.rect.bottom &&
      b.rect.bottom >= a.rect.top) {
    std::swap(a.stub.x, b.stub.x);
    std::swap(a, b);
    return !swapped;
  }
  return swapped;
}

// Sorts the pair into a class for BuildShape and may shorten stubs on the way. -1 means a stub
// stays inside the other rectangle, 0 an invalid direction. Otherwise 1 and 2 stand for B higher
// than or level with A, 4 and 5 for B lower or level, and 3 for overlapping heights. The tests
// rely on a.stub.x <= b.stub.x.
int ClassifyPinPair(PinDescriptor& a, PinDescriptor& b) {
  if (Inside(a.stub, b.rect))
    ShrinkStub(a);
  if (Inside(b.stub, a.rect))
    ShrinkStub(b);
  // Asked again after shrinking, since even a stub of one unit can end inside when the pin itself
  // lies there or at the edge.
  if (Inside(a.stub, b.rect) || Inside(b.stub, a.rect))
    return -1;
  const int dA = Dir(a), dB = Dir(b);
  if (!ValidDirection(dA) || !ValidDirection(dB))
    return 0;
  const int ax = a.stub.x, ay = a.stub.y, bx = b.stub.x, by = b.stub.y;
  const RECT& A = a.rect;
  const RECT& B = b.rect;
  // Leaves 3 units beside an edge without pins and 6 beside one with pins, whose own stubs need
  // room. With B.bottom at 100 and pins below it, A's stub must lie beyond 106 to count as clear.
  auto margin = [](int count) { return 3 * (Sign(count) + 1); };
  switch (dA * 4 + dB) {
    case 0:   // 0, 0
      return ay > B.bottom + margin(b.counts[3]) ? 2 : ay < B.top - margin(b.counts[1]) ? 4 : 3;
    case 1:   // 0, 1
      if (ay < by)
        return 4;
      return B.left < ax && ax < B.right && B.bottom < ay ? 1 : 2;
    case 2:   // 0, 2
      return ay < by ? 4 : 2;
    case 3:   // 0, 3
      return by < ay ? 2 : B.left < ax ? 5 : 4;
    case 4: {   // 1, 0
      // Clearance below B is one raster step if B has pins at its bottom, one unit if no raster is
      // set, and none without such pins.
      const int g = b.raster.y > 0 ? Sign(b.counts[3]) * b.raster.y : Sign(b.counts[3]);
      if (ay > B.bottom + g)
        return 2;
      // The full stub may reach too far up where one unit would not. With B.bottom 100, a gap of
      // 10 and A's pin at 120, a stub to 108 fails the limit of 110, but 119 passes, so the stub
      // is shortened and class 2 still applies.
      if (a.pin.y + Sign(ay - a.pin.y) > B.bottom + g) {
        ShrinkStub(a);
        return 2;
      }
      if (ay >= B.top)
        return 3;
      return bx < A.right ? 5 : 4;
    }
    case 5:   // 1, 1
      if (ay > by)
        return B.left < ax ? 1 : 2;
      return bx < A.right ? 5 : 4;
    case 6:   // 1, 2
      return by < ay ? 2 : bx < A.right ? 5 : 4;
    case 7:   // 1, 3
      if (ay > by)
        return 2;
      return by > A.bottom && B.left < A.right ? 5 : 4;
    case 8:   // 2, 0
      return B.bottom < A.top ? 2 : B.top > A.bottom ? 4 : 3;
    case 9:   // 2, 1
      if (by < A.top)
        return B.left < ax ? 1 : 2;
      return by > A.bottom ? 4 : 3;
    case 10:  // 2, 2
      return by < A.top ? 2 : by > A.bottom ? 4 : 3;
    case 11:  // 2, 3
      if (by < A.top)
        return 2;
      if (by <= A.bottom)
        return 3;
      return B.left < ax ? 5 : 4;
    case 12:  // 3, 0
      if (ay > B.bottom)
        return bx < A.right ? 1 : 2;
      return ay < B.top ? 4 : 3;
    case 13:  // 3, 1
      if (by > ay)
        return 4;
      if (by >= A.top)
        return 2;
      return B.left < A.right ? 1 : 2;
    case 14:  // 3, 2
      if (by >= ay)
        return 4;
      return bx < A.right ? 1 : 2;
    default:  // 3, 3
      if (by > ay)
        return B.left < ax ? 5 : 4;
      return bx < A.right ? 1 : 2;
  }
}

// Cuts a loop out of a route of exactly seven points where two legs cross. The tests come in
// pairs, the second with x and y exchanged, and cover legs 0-1 with 3-4, 0-1 with 5-6, 2-3 with
// 5-6 and 1-2 with 4-5. The first match wins, so one loop at most is removed; the point count
// stays the same.
void UntangleSevenPointRoute(POINT* p) {
  if (Between(p[0].y, p[3].y, p[4].y) && Between(p[3].x, p[0].x, p[1].x)) {
    // The route turns off at the crossing. With p0 (0, 0), p1 (10, 0), p3 (4, -6) and p4 (4, 6),
    // p3 moves to (4, 0) and p1 and p2 to (2, 0), halfway there.
    const int t = (p[0].x + p[3].x) / 2;
    p[1] = p[2] = POINT{t, p[0].y};
    p[3].y = p[0].y;
  } else if (Between(p[0].x, p[3].x, p[4].x) && Between(p[3].y, p[0].y, p[1].y)) {
    const int t = (p[0].y + p[3].y) / 2;
    p[1] = p[2] = POINT{p[0].x, t};
    p[3].x = p[0].x;
  } else if (Between(p[5].x, p[0].x, p[1].x) && Between(p[0].y, p[5].y, p[6].y)) {
    // First and last leg cross, so all that remains is one corner at the crossing, with a doubled
    // midpoint on either side of it.
    p[1] = p[2] = POINT{(p[0].x + p[5].x) / 2, p[0].y};
    p[3] = POINT{p[5].x, p[0].y};
    p[4] = p[5] = POINT{p[5].x, (p[6].y + p[0].y) / 2};
  } else if (Between(p[0].x, p[5].x, p[6].x) && Between(p[5].y, p[0].y, p[1].y)) {
    p[1] = p[2] = POINT{p[0].x, (p[5].y + p[0].y) / 2};
    p[3] = POINT{p[0].x, p[5].y};
    p[4] = p[5] = POINT{(p[0].x + p[6].x) / 2, p[5].y};
  } else if (Between(p[6].y, p[2].y, p[3].y) && Between(p[3].x, p[5].x, p[6].x)) {
    // The last leg crosses leg 2-3: the crossing becomes p3, and the doubled point moves halfway
    // between it and the end.
    p[3].y = p[4].y = p[5].y = p[6].y;
    p[4].x = p[5].x = (p[3].x + p[6].x) / 2;
  } else if (Between(p[6].x, p[2].x, p[3].x) && Between(p[3].y, p[5].y, p[6].y)) {
    p[3].x = p[4].x = p[5].x = p[6].x;
    p[4].y = p[5].y = (p[6].y + p[3].y) / 2;
  } else if (Between(p[4].y, p[1].y, p[2].y) && Between(p[2].x, p[4].x, p[5].x)) {
    p[2] = POINT{p[1].x, p[5].y};
    p[3] = POINT{p[5].x, p[5].y};
    p[4] = p[5] = POINT{p[6].x, p[5].y + (p[6].y - p[5].y) / 2};
  } else if (Between(p[4].x, p[1].x, p[2].x) && Between(p[2].y, p[4].y, p[5].y)) {
    const POINT old5 = p[5];
    p[2] = POINT{p[5].x, p[1].y};
    p[3] = old5;
    p[4] = p[5] = POINT{old5.x + (p[6].x - old5.x) / 2, p[6].y};
  }
}

// Returns 0 and writes nothing if an argument is null, otherwise 1. The caller's array needs room
// for seven points, and lastIndex receives the index of the last point, not the count.
int RouteConnection(const PinDescriptor* source, const PinDescriptor* target, POINT* points, int* lastIndex) {
  if (!source || !target || !points || !lastIndex)
    return 0;
  PinDescriptor a = *source;
  PinDescriptor b = *target;
  SetStubEnd(a);
  SetStubEnd(b);
  // Two vertical stubs are turned to lie horizontally, so the shapes need to handle just
  // horizontal and mixed pairs.
  const bool rotated = a.stub.x == a.pin.x && b.stub.x == b.pin.x;
  if (rotated) {
    Turn(a);
    Turn(b);
  }
  const bool swapped = OrderPinDescriptors(a, b);
  const int pairClass = ClassifyPinPair(a, b);

  POINT route[kMaxRoutePoints + 2]{};
  Route builder(route);
  // An invalid direction brings up a message box and then a straight line of two points; the
  // function still returns 1.
  if (pairClass == 0) {
    ReportBadDirection();
    builder.Add(a.pin);
    builder.Add(b.pin);
  } else {
    BuildShape(pairClass, a, b, builder);
  }
  int count = builder.Count();

  // The midpoint of the first leg goes in twice behind the start: (0, 0), (0, 10) becomes (0, 0),
  // (0, 5), (0, 5), (0, 10). The tail is saved beforehand because its old and new places overlap.
  if (count == 5) {
    const POINT m{route[0].x + (route[1].x - route[0].x) / 2, route[0].y + (route[1].y - route[0].y) / 2};
    const POINT tail[4] = {route[1], route[2], route[3], route[4]};
    route[1] = route[2] = m;
    std::copy(tail, tail + 4, route + 3);
    count = 7;
    UntangleSevenPointRoute(route);
  }
  const int last = count - 1;
  for (int i = 1; i <= last - 3; ++i) {
    // Of three equal inner points the last two move halfway to the next one: (10, 0) three times
    // before (10, 20) leaves one (10, 0) and two (10, 10). The end points are not touched.
    if (route[i] == route[i + 1] && route[i + 1] == route[i + 2]) {
      const POINT mid{route[i].x + (route[i + 3].x - route[i].x) / 2, route[i].y + (route[i + 3].y - route[i].y) / 2};
      route[i + 1] = route[i + 2] = mid;
    }
  }
  if (swapped)
    std::reverse(route, route + count);
  if (rotated)
    for (int i = 0; i < count; ++i)
      route[i] = TurnPointBack(route[i]);
  std::copy(route, route + count, points);
  *lastIndex = last;
  return 1;
}

// Fills both descriptors apart from the stubs, which RouteConnection sets. The source pin is
// looked up in the output table, the target pin in the input table. A null node leaves a default
// descriptor.
void BuildPinDescriptors(PinLocator& locator, const ComponentNode* source, int sourcePin,
                         const ComponentNode* target, int targetPin, PinDescriptor* sourceOut,
                         PinDescriptor* targetOut) {
  // Direction signs: component pins -1 input table, 1 output table; diagram pins the reverse.
  auto locate = [&locator](const ComponentNode* node, int pin, bool outputTable, POINT* point, PinSide* side) {
    if (node->elementId == 0)
      return locator.BoundaryPinPoint(pin, outputTable ? -1 : 1, point, side);
    return locator.ComponentPinPoint(node, pin, outputTable ? 1 : -1, point, side);
  };
  auto build = [&](const ComponentNode* node, int pinIndex, bool outputTable, PinDescriptor* out) {
    *out = PinDescriptor{};
    out->node = node;
    if (!node)
      return;
    const bool boundary = node->elementId == 0;
    auto direction = [boundary](PinSide side) {
      return boundary ? BoundaryPinDirection(side) : ComponentPinDirection(side);
    };
    POINT point{};
    PinSide side = PinSide::Right;
    locate(node, pinIndex, outputTable, &point, &side);
    out->direction = direction(side);

    const TypeDescriptor* type = node->descriptor;
    // The order matters: index 0 must be the output table, as the loop passes t == 0 to locate for
    // the direction sign.
    const PinTable* tables[2] = {type ? &type->tableB : nullptr, type ? &type->tableA : nullptr};
    for (int t = 0; t < 2; ++t) {
      if (!tables[t] || !tables[t]->pins)
        continue;
      for (int i = 0; i < tables[t]->count; ++i) {
        if (!tables[t]->pins[i].present)
          continue;
        POINT other{};
        PinSide otherSide = PinSide::Right;
        locate(node, i, t == 0, &other, &otherSide);
        const RouteDirection otherDirection = direction(otherSide);
        if (ValidDirection(static_cast<int>(otherDirection)))
          ++out->counts[static_cast<int>(otherDirection)];
        if (otherSide != side)
          continue;
        const bool alongX = side == PinSide::Bottom || side == PinSide::Top;
        // The rank grows with each present pin of either table that lies before this one on the
        // same side. Among pins at y 20, 40 and 60 on the right, the one at 40 is raised once, the
        // one at 60 twice.
        if (alongX ? other.x < point.x : other.y < point.y)
          ++out->rank;
      }
    }

    const int step = boundary ? kBoundaryPinStep : kComponentPinStep;
    switch (side) {
      case PinSide::Right: point.x += step; break;
      case PinSide::Bottom: point.y += step; break;
      case PinSide::Left: point.x -= step; break;
      case PinSide::Top: point.y -= step; break;
    }
    out->pin = point;
    // A diagram pin has no body to go round, so its rectangle is the pin point alone. A
    // component's corners are put in order because the tests assume left <= right and top <=
    // bottom.
    out->rect = boundary ? RECT{point.x, point.y, point.x, point.y} : Normalised(node->rect);
  };
  build(source, sourcePin, true, sourceOut);
  build(target, targetPin, false, targetOut);
}

// Works in place and keeps the number of points; removed loops leave repeated points behind.
// Routes under four points are left alone.
void SimplifyRoute(POINT* p, int n) {
  if (!p || n < 4)
    return;
  // A negative dot product means that the doubled point lies backwards as seen from p3. With p0
  // (10, 0), p1 and p2 (13, 0) and p3 (0, 0) it is -30, so the pair moves to (5, 0).
  if (p[1] == p[2] && (p[1].x - p[0].x) * (p[3].x - p[0].x) + (p[1].y - p[0].y) * (p[3].y - p[0].y) < 0)
    p[1] = p[2] = POINT{(p[0].x + p[3].x) / 2, (p[0].y + p[3].y) / 2};
  if (p[n - 2] == p[n - 3] &&
      (p[n - 1].x - p[n - 2].x) * (p[n - 1].x - p[n - 4].x) + (p[n - 1].y - p[n - 2].y) * (p[n - 1].y - p[n - 4].y) < 0)
    p[n - 3] = p[n - 2] = POINT{(p[n - 4].x + p[n - 1].x) / 2, (p[n - 4].y + p[n - 1].y) / 2};

  int a = 0;
  // Leg a-i is compared with the later legs j-k, where i, j and k skip repeated points. Points
  // equal to p[i] are passed over before j, since legs that share a corner touch without forming a
  // loop.
  while (a < n - 3) {
    int i = a + 1;
    while (i < n && p[i] == p[a])
      ++i;
    if (i >= n)
      break;
    int j = i + 1;
    while (j < n - 1) {
      while (j < n && p[j] == p[i])
        ++j;
      int k = j + 1;
      while (k < n - 1 && p[k] == p[j])
        ++k;
      if (k < n) {
        if (p[a].x == p[i].x && p[j].y == p[k].y && Between(p[j].y, p[a].y, p[i].y) &&
            Between(p[a].x, p[j].x, p[k].x)) {
          // p[i] moves to the crossing and the points up to k go halfway from there to p[k]. With
          // a (0, 0), i (0, 20), j (10, 10) and k (-10, 10), p[i] becomes (0, 10) and the points
          // between become (-5, 10).
          p[i].y = p[j].y;
          for (int m = i + 1; m < k; ++m)
            p[m] = POINT{(p[i].x + p[k].x) / 2, p[k].y};
        } else if (p[a].y == p[i].y && p[j].x == p[k].x && Between(p[j].x, p[a].x, p[i].x) &&
                   Between(p[a].y, p[j].y, p[k].y)) {
          p[i].x = p[j].x;
          for (int m = i + 1; m < k; ++m)
            p[m] = POINT{p[k].x, (p[i].y + p[k].y) / 2};
        }
      }
      j = k;
    }
    a = i;
  }
}

int SimplifyRoute(ConnectionNode* connection) {
  if (connection)
    SimplifyRoute(connection->points, connection->pointCount);
  return 1;
}

RECT RouteBounds(const POINT* points, int count) {
  if (!points || count < 1)
    return RECT{0, 0, 0, 0};
  auto segment = [points](int i, int j) {
    RECT r = Normalised(RECT{points[i].x, points[i].y, points[j].x, points[j].y});
    return RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
  };
  // A single point is measured as a segment from itself to itself.
  RECT bounds = segment(0, count > 1 ? 1 : 0);
  for (int i = 1; i + 1 < count; ++i) {
    const RECT r = segment(i, i + 1);
    bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
  }
  // Together with the unit added per segment, the bounds reach 6 units beyond the outermost
  // points: a line from (10, 10) to (50, 10) gives (4, 4, 56, 16).
  return RECT{bounds.left - 5, bounds.top - 5, bounds.right + 5, bounds.bottom + 5};
}

RECT RouteBounds(const ConnectionNode* connection) {
  if (!connection)
    return RECT{0, 0, 0, 0};
  return RouteBounds(connection->points, connection->pointCount);
}

}  // namespace tolq::editor
