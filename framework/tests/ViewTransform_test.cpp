/*
 * Checks 2D transforms held as a 4x4 matrix of doubles with a type that selects how the matrix is
 * used. Small builders make the transforms, Compose multiplies two of them, and Map sends one
 * point through TransformPoints for comparison with a point worked out by hand. In a product a*b
 * the point goes through b first and then a. Parameterised suites run one check over named cases,
 * while other tests cover operands reused as output, types that are not mapped, and refused
 * arguments.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "ViewTransform.h"

namespace {

using namespace tolq;

double M(const ViewTransform& t, int row, int column) { return t.m[row][column]; }

ViewTransform Identity() {
  ViewTransform t;
  SetIdentityTransform(&t);
  return t;
}

// An identity whose matrix is garbage: type 0 is never read.
ViewTransform UnreadIdentity() {
  // All bits set make each double a NaN, so a result that used the matrix would not match.
  ViewTransform t;
  std::memset(&t, 0xFF, sizeof t);
  t.type = TRANSFORM_IDENTITY;
  return t;
}

ViewTransform Translate(double dx, double dy) {
  ViewTransform t;
  SetTranslateTransform(&t, dx, dy);
  return t;
}

ViewTransform Scale(double sx, double sy) {
  ViewTransform t = Identity();
  t.m[0][0] = sx;
  t.m[1][1] = sy;
  t.type = TRANSFORM_SCALE;
  return t;
}

ViewTransform Turn(int quarters, double cx, double cy) {
  ViewTransform t;
  if (quarters == 1)
    SetRotate90Transform(&t, cx, cy);
  else if (quarters == 2)
    SetRotate180Transform(&t, cx, cy);
  else
    SetRotate270Transform(&t, cx, cy);
  return t;
}

ViewTransform WithType(ViewTransform t, int type) {
  t.type = type;
  return t;
}

ViewTransform Compose(const ViewTransform& a, const ViewTransform& b) {
  ViewTransform out;
  EXPECT_EQ(ComposeTransform(&out, &a, &b), &out);
  return out;
}

POINT Map(const ViewTransform& t, POINT p) {
  // Starts at (0, 0), so a type that TransformPoints does not map gives that point.
  POINT out{};
  TransformPoints(&t, 1, &p, &out);
  return out;
}

void ExpectPoint(POINT actual, POINT expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
}

TEST(ViewTransform, QuarterTurnsAddUpToAFullTurnThatIsATranslation) {
  const ViewTransform quarter = Turn(1, 10, 20);
  const ViewTransform half = Compose(quarter, quarter);
  EXPECT_EQ(half.type, TRANSFORM_ROTATE180);
  const ViewTransform threeQuarters = Compose(half, quarter);
  EXPECT_EQ(threeQuarters.type, TRANSFORM_ROTATE270);
  const ViewTransform full = Compose(threeQuarters, quarter);
  // Four quarter turns give a translation and not the identity, even though its offset is 0 and
  // points come back unchanged.
  EXPECT_EQ(full.type, TRANSFORM_TRANSLATE);
  EXPECT_DOUBLE_EQ(M(full, 0, 3), 0);
  EXPECT_DOUBLE_EQ(M(full, 1, 3), 0);
  ExpectPoint(Map(full, {3, -4}), {3, -4});
  ExpectPoint(Map(half, {11, 20}), {9, 20});
}

TEST(ViewTransform, TranslationAndScaleComposeToScaleAndTranslation) {
  // The names give the order of the operands, while points pass through the second one first. Here
  // the scale acts first and the offset stays (3, 4); the other way round the offset is scaled
  // too: 2 * 3 = 6 and 5 * 4 = 20.
  const ViewTransform translateThenScale = Compose(Translate(3, 4), Scale(2, 5));
  EXPECT_EQ(translateThenScale.type, TRANSFORM_SCALE_TRANSLATE);
  EXPECT_DOUBLE_EQ(M(translateThenScale, 0, 0), 2);
  EXPECT_DOUBLE_EQ(M(translateThenScale, 1, 1), 5);
  EXPECT_DOUBLE_EQ(M(translateThenScale, 0, 3), 3);
  EXPECT_DOUBLE_EQ(M(translateThenScale, 1, 3), 4);

  const ViewTransform scaleThenTranslate = Compose(Scale(2, 5), Translate(3, 4));
  EXPECT_EQ(scaleThenTranslate.type, TRANSFORM_SCALE_TRANSLATE);
  EXPECT_DOUBLE_EQ(M(scaleThenTranslate, 0, 3), 6);
  EXPECT_DOUBLE_EQ(M(scaleThenTranslate, 1, 3), 20);
}

// Composition a*b must map every point like b followed by a, whichever rule builds it.
struct ComposeCase {
  const char* name;
  ViewTransform a;
  ViewTransform b;
  int type;
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

class Composition : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(Composition, MapsLikeBThenAAndGetsItsType) {
  const ComposeCase& c = GetParam();
  const ViewTransform ab = Compose(c.a, c.b);
  EXPECT_EQ(ab.type, c.type);
  // The origin shows the offset and the unit points the matrix columns. Map rounds between b and
  // a, so the two paths agree exactly because the cases use whole-number coefficients.
  for (POINT p : {POINT{0, 0}, POINT{1, 0}, POINT{0, 1}, POINT{7, -3}, POINT{-5, 11}}) {
    SCOPED_TRACE(::testing::Message() << "point (" << p.x << ", " << p.y << ")");
    ExpectPoint(Map(ab, p), Map(c.a, Map(c.b, p)));
  }
}

// In ThreeQuartersAndQuarter the turns cancel but their centres differ. The quarter turn about (6,
// 2) sends (x, y) to (8 - y, x - 4), the three-quarter turn about (1, 1) sends (x, y) to (y, 2 -
// x), and together they give (x - 4, y - 6), a plain translation.
INSTANTIATE_TEST_SUITE_P(
    Rules, Composition,
    ::testing::Values(
        ComposeCase{"IdentityFirst", UnreadIdentity(), Translate(2, 3), TRANSFORM_TRANSLATE},
        ComposeCase{"IdentitySecond", Turn(1, 1, 2), UnreadIdentity(), TRANSFORM_ROTATE90},
        ComposeCase{"BothIdentity", UnreadIdentity(), UnreadIdentity(), TRANSFORM_IDENTITY},
        ComposeCase{"TwoTranslations", Translate(2, 3), Translate(-7, 1), TRANSFORM_TRANSLATE},
        ComposeCase{"TranslationAfterTurn", Translate(2, 3), Turn(1, 4, 0), TRANSFORM_ROTATE90},
        ComposeCase{"TurnAfterTranslation", Turn(3, 4, 0), Translate(2, 3), TRANSFORM_ROTATE270},
        ComposeCase{"TranslationAfterScale", Translate(1, 1), Scale(3, 2),
                    TRANSFORM_SCALE_TRANSLATE},
        ComposeCase{"TurnsAboutDifferentCentres", Turn(1, 0, 0), Turn(1, 10, 0),
                    TRANSFORM_ROTATE180},
        ComposeCase{"HalfAndQuarter", Turn(2, 3, 5), Turn(1, -2, 1), TRANSFORM_ROTATE270},
        ComposeCase{"ThreeQuartersAndHalf", Turn(3, 1, 1), Turn(2, 0, 4), TRANSFORM_ROTATE90},
        ComposeCase{"ThreeQuartersAndQuarter", Turn(3, 1, 1), Turn(1, 6, 2), TRANSFORM_TRANSLATE},
        ComposeCase{"ScaleAfterTurn", Scale(2, 3), Turn(1, 1, 1), TRANSFORM_AFFINE},
        ComposeCase{"TurnAfterScale", Turn(2, 1, 1), Scale(2, 3), TRANSFORM_AFFINE},
        ComposeCase{"AffineAfterAffine", WithType(Scale(2, 3), 7),
                    Compose(Scale(1, 2), Turn(1, 0, 0)), TRANSFORM_AFFINE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewTransform, GeneralFirstOperandGivesTheFull4x4Product) {
  ViewTransform a = Identity();
  a.m[0][1] = 3;
  a.m[3][0] = 2;
  a.type = 20;
  const ViewTransform ab = Compose(a, Turn(1, 0, 0));
  EXPECT_EQ(ab.type, TRANSFORM_GENERAL);
  // Row 0 of a is {1, 3, 0, 0}, so the result is row 0 of the turn plus 3 times its row 1: {0 + 3,
  // -1 + 0}. The -2 in the last row is a.m[3][0] = 2 times the turn's -1, so the bottom row is
  // multiplied as well.
  const double expected[4][4] = {{3, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, -2, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_DOUBLE_EQ(M(ab, r, c), expected[r][c]) << "row " << r << " column " << c;
}

TEST(ViewTransform, ComposingIntoAnOperandUsesTheOldValues) {
  ViewTransform t = Turn(1, 10, 20);
  // Output and both operands are one object. If elements were written before the operands had been
  // read, the product would mix old and new values.
  ComposeTransform(&t, &t, &t);
  EXPECT_EQ(t.type, TRANSFORM_ROTATE180);
  ExpectPoint(Map(t, {11, 20}), {9, 20});

  ViewTransform u = Translate(5, 0);
  const ViewTransform scale = Scale(2, 2);
  ComposeTransform(&u, &scale, &u);
  ExpectPoint(Map(u, {1, 1}), {12, 2});
}

struct MapCase {
  const char* name;
  ViewTransform t;
  POINT in;
  POINT out;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

ViewTransform GeneralPlanar() {
  ViewTransform t = Identity();
  t.m[0][0] = 1, t.m[0][1] = 2, t.m[0][3] = 10;
  t.m[1][0] = -1, t.m[1][1] = 3, t.m[1][3] = 20;
  t.m[0][2] = 99, t.m[1][2] = 99;  // z is 0 for points in the plane
  return t;
}

ViewTransform ScaleTranslate(double s, double d) {
  ViewTransform t = Scale(s, s);
  t.m[0][3] = d, t.m[1][3] = d;
  t.type = TRANSFORM_SCALE_TRANSLATE;
  return t;
}

class PointMapping : public ::testing::TestWithParam<MapCase> {};

// Rounding is floor(v + 0.5), also below zero: 2.5 becomes 3, -2.5 becomes -2 and -1.5 becomes -1.
TEST_P(PointMapping, MapsAndRoundsHalfUp) {
  const MapCase& c = GetParam();
  ExpectPoint(Map(c.t, c.in), c.out);
}

// GeneralPlanar sends (1, 2) to 1 + 2 * 2 + 10 = 15 and -1 + 3 * 2 + 20 = 25, with the same result
// for types 7 and 15. Scaling by 1e10 passes the range of LONG, where the result stops at the
// limit instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Types, PointMapping,
    ::testing::Values(
        MapCase{"IdentityCopies", UnreadIdentity(), {-4, 9}, {-4, 9}},
        MapCase{"HalfTranslationUp", Translate(0.5, 0), {2, 0}, {3, 0}},
        MapCase{"HalfTranslationNegative", Translate(0.5, 0), {-3, 0}, {-2, 0}},
        MapCase{"TranslationBelowHalf", Translate(0.49, -0.51), {1, 1}, {1, 0}},
        MapCase{"ScaleRoundsHalfUp", Scale(0.5, 0.5), {3, -3}, {2, -1}},
        MapCase{"ScaleAndTranslation", ScaleTranslate(3, -1), {2, 5}, {5, 14}},
        MapCase{"QuarterTurnKeepsCentre", Turn(1, 10, 20), {10, 20}, {10, 20}},
        MapCase{"QuarterTurn", Turn(1, 10, 20), {11, 20}, {10, 21}},
        MapCase{"HalfTurn", Turn(2, 10, 20), {11, 21}, {9, 19}},
        MapCase{"ThreeQuarterTurn", Turn(3, 10, 20), {11, 20}, {10, 19}},
        MapCase{"GeneralPlanar", WithType(GeneralPlanar(), TRANSFORM_AFFINE), {1, 2}, {15, 25}},
        MapCase{"OtherLowTypeIsGeneral", WithType(GeneralPlanar(), 7), {1, 2}, {15, 25}},
        MapCase{"TypeFifteenIsGeneral", WithType(GeneralPlanar(), 15), {1, 2}, {15, 25}},
        MapCase{"HugeValuesClampHigh", Scale(1e10, 1e10), {5, 1}, {LONG_MAX, LONG_MAX}},
        MapCase{"HugeValuesClampLow", Scale(1e10, 1e10), {-5, -1}, {LONG_MIN, LONG_MIN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewTransform, MapsManyPointsInPlace) {
  std::vector<POINT> points = {{0, 0}, {1, 2}, {-3, 4}};
  const ViewTransform t = Translate(10, 100);
  EXPECT_EQ(TransformPoints(&t, 3, points.data(), points.data()), points.data());
  ExpectPoint(points[0], {10, 100});
  ExpectPoint(points[1], {11, 102});
  ExpectPoint(points[2], {7, 104});
}

TEST(ViewTransform, GeneralAndUnknownTypesLeaveTheOutputAsItWas) {
  // Unlike 7 and 15, these types are not mapped at all, so the caller's output keeps its contents.
  // The two points differ so that a write to either one shows.
  for (int type : {20, 21, 40, -1}) {
    const ViewTransform t = WithType(Translate(5, 5), type);
    const POINT in[2] = {{1, 1}, {2, 2}};
    POINT out[2] = {{-7, -7}, {-8, -8}};
    TransformPoints(&t, 2, in, out);
    SCOPED_TRACE(type);
    ExpectPoint(out[0], {-7, -7});
    ExpectPoint(out[1], {-8, -8});
  }
}

TEST(ViewTransform, NormalizeRectOrdersEachAxis) {
  struct Case {
    RECT in, out;
  };
  // The four combinations of swapped and ordered axes, then an empty rect. The axes are handled
  // apart: in the third case left and right change places while top and bottom stay.
  const Case cases[] = {
      {{5, 9, 1, 2}, {1, 2, 5, 9}},
      {{1, 2, 5, 9}, {1, 2, 5, 9}},
      {{5, 2, 1, 9}, {1, 2, 5, 9}},
      {{1, 9, 5, 2}, {1, 2, 5, 9}},
      {{-1, 0, -1, 0}, {-1, 0, -1, 0}},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    EXPECT_EQ(NormalizeRect(&r), &r);
    EXPECT_TRUE(EqualRect(&r, &c.out))
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  EXPECT_EQ(NormalizeRect(nullptr), nullptr);
}

// A box is {min x, y, z, max x, y, z}. For a normal axis, scale = target extent / source extent
// and offset = target min - scale * source min; Proportional has (14 - 10) / (3 - 1) = 2 and 10 -
// 2 * 1 = 8 on x.
struct BoxCase {
  const char* name;
  float from[6];
  float to[6];
  double scale[3];
  double offset[3];
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxTransform : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxTransform, ScalesAndMovesEachAxis) {
  const BoxCase& c = GetParam();
  ViewTransform t;
  std::memset(&t, 0xFF, sizeof t);
  EXPECT_EQ(SetBoxTransform(&t, c.from, c.to), &t);
  EXPECT_EQ(t.type, TRANSFORM_SCALE_TRANSLATE);
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) {
      double expected = r == col ? 1.0 : 0.0;
      if (r < 3 && col == r)
        expected = c.scale[r];
      if (r < 3 && col == 3)
        expected = c.offset[r];
      EXPECT_DOUBLE_EQ(M(t, r, col), expected) << "row " << r << " column " << col;
    }
}

// A source extent of zero cannot be divided by. Onto a target of width 4 the scale becomes 1e10,
// with the offset 0 - 1e10 * 2 = -2e10; an inverted source of extent -4 is treated alike. When
// both extents are zero the scale is 1 and the box is just moved.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxTransform,
    ::testing::Values(
        BoxCase{"Proportional", {1, 1, 0, 3, 5, 1}, {10, 20, 0, 14, 28, 1}, {2, 2, 1}, {8, 18, 0}},
        BoxCase{"FlatSourceOntoWidth4", {2, 0, 0, 2, 10, 1}, {0, 0, 0, 4, 10, 1}, {1e10, 1, 1},
                {-2e10, 0, 0}},
        BoxCase{"BothFlat", {3, 3, 0, 3, 3, 0}, {5, 6, 0, 5, 6, 0}, {1, 1, 1}, {2, 3, 0}},
        BoxCase{"FlatTarget", {0, 0, 0, 4, 4, 1}, {1, 1, 0, 1, 3, 1}, {0, 0.5, 1}, {1, 1, 0}},
        BoxCase{"InvertedSource", {4, 0, 0, 0, 2, 1}, {0, 0, 0, 4, 2, 1}, {1e10, 1, 1},
                {-4e10, 0, 0}},
        BoxCase{"DepthMoved", {0, 0, 1, 1, 1, 3}, {0, 0, 0, 1, 1, 4}, {1, 1, 2}, {0, 0, -2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewTransform, BoxTransformMapsTheCornersOntoTheTarget) {
  const float from[6] = {1, 1, 0, 3, 5, 1};
  const float to[6] = {10, 20, 0, 14, 28, 1};
  ViewTransform t;
  SetBoxTransform(&t, from, to);
  ExpectPoint(Map(t, {1, 1}), {10, 20});
  ExpectPoint(Map(t, {3, 5}), {14, 28});
}

// The turn of a symbol of a given size about its centre maps the symbol's cells onto
// themselves: odd extents are centred on 0, even ones on -0.5.
struct SymbolTurnCase {
  const char* name;
  int kind;
  int width, height;
  POINT in, out;
};

void PrintTo(const SymbolTurnCase& c, std::ostream* os) { *os << c.name; }

class RotationForSize : public ::testing::TestWithParam<SymbolTurnCase> {};

TEST_P(RotationForSize, TurnsAboutTheSymbolCentre) {
  const SymbolTurnCase& c = GetParam();
  ViewTransform t;
  ASSERT_EQ(SetRotationForSize(&t, c.kind, c.width, c.height), &t);
  // The kinds 12, 13 and 14 are the type values of the turns themselves, and 0 is that of the
  // identity.
  EXPECT_EQ(t.type, c.kind);
  ExpectPoint(Map(t, c.in), c.out);
}

// A width of 4 covers cells -2 to 1. QuarterEven: (-2, -2) lies (-1.5, -1.5) from the centre, the
// turn makes that (1.5, -1.5), and adding -0.5 gives (1, -2). In the last case the height -3
// counts as even, so its centre is -0.5 too.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RotationForSize,
    ::testing::Values(
        SymbolTurnCase{"NoTurn", 0, 4, 4, {-2, 1}, {-2, 1}},
        SymbolTurnCase{"QuarterOdd", 12, 5, 5, {1, 0}, {0, 1}},
        SymbolTurnCase{"QuarterEven", 12, 4, 4, {-2, -2}, {1, -2}},
        SymbolTurnCase{"HalfOddByEven", 13, 5, 4, {-2, -2}, {2, 1}},
        SymbolTurnCase{"HalfEvenByOdd", 13, 4, 3, {1, 1}, {-2, -1}},
        SymbolTurnCase{"ThreeQuarterEven", 14, 6, 6, {-3, 0}, {0, 2}},
        SymbolTurnCase{"ZeroAndNegativeSizesAreEven", 13, 0, -3, {0, 0}, {-1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewTransform, RotationForRectTurnsAboutTheRectCentre) {
  const RECT square = {2, 2, 5, 5};
  ViewTransform t;
  ASSERT_EQ(SetRotationForRect(&t, 12, &square), &t);
  EXPECT_EQ(t.type, TRANSFORM_ROTATE90);
  // The centre is (2 + 5) / 2 = 3.5 on both axes, taken from the edges as they are: the distance
  // (-1.5, -1.5) turns into (1.5, -1.5), which is the point (5, 2).
  ExpectPoint(Map(t, {2, 2}), {5, 2});
  ExpectPoint(Map(t, {5, 5}), {2, 5});

  const RECT wide = {0, 0, 10, 20};
  ASSERT_EQ(SetRotationForRect(&t, 13, &wide), &t);
  ExpectPoint(Map(t, {0, 0}), {10, 20});

  ASSERT_EQ(SetRotationForRect(&t, 0, &wide), &t);
  EXPECT_EQ(t.type, TRANSFORM_IDENTITY);
}

TEST(ViewTransform, UnknownRotationKindLeavesTheTransformUnchanged) {
  const RECT rect = {0, 0, 4, 4};
  for (int kind : {1, 2, 3, 11, 15, 19, -12}) {
    SCOPED_TRACE(kind);
    const ViewTransform before = Translate(7, 8);
    ViewTransform t = before;
    EXPECT_EQ(SetRotationForSize(&t, kind, 4, 4), nullptr);
    EXPECT_EQ(SetRotationForRect(&t, kind, &rect), nullptr);
    EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
  }
  ViewTransform t = Translate(7, 8);
  EXPECT_EQ(SetRotationForRect(&t, 12, nullptr), nullptr);
  EXPECT_EQ(t.type, TRANSFORM_TRANSLATE);
}

}  // namespace
