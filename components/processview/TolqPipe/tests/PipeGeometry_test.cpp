// The pipe's geometry by table: normalisation, layout, hover, point operations, bends and the
// gradient table.
#include "PipeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tolq::pipe {
namespace {

constexpr SIZE kWindow{300, 150};
// Pipe width and outer frame together decide the inset: 5 + 50 / 2 = 30 pixels on each side, so
// that the walls and their frame fit inside the window.
constexpr PipeWidths kDefaultWidths{50, 5};

// The points are normalised before the layout, so the expected pixels start from whole percentages
// and right-angled sections: (0, 0), (50, 0), (50, 100), (100, 100).
std::vector<PipeSection> DefaultLayout() {
  std::vector<PipePoint> points = DefaultPoints();
  NormalisePoints(points);
  return LayoutSections(points, kWindow, kDefaultWidths);
}

// POINT is a plain Windows struct without operator==, so the fields are compared by hand. The At
// helper builds on this and prints both points when they differ.
bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

::testing::AssertionResult At(POINT actual, POINT expected) {
  if (Same(actual, expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of (" << expected.x << ", "
                                       << expected.y << ")";
}

TEST(PipeLayout, DefaultPipeIsInsetByFrameAndHalfWidthAndRunsRightDownRight) {
  const DrawingArea area = AreaOf(kWindow, kDefaultWidths);
  // With an inset of 30 the area measures 300 - 60 = 240 by 150 - 60 = 90. Percentages count
  // within it: 50 % across is 30 + 120 = 150, and 100 % down is 30 + 90 = 120.
  EXPECT_EQ(area.left, 30);
  EXPECT_EQ(area.top, 30);
  EXPECT_EQ(area.width, 240);
  EXPECT_EQ(area.height, 90);
  const std::vector<PipeSection> s = DefaultLayout();
  // Four points give three sections. The loop below indexes the expected table by s.size(), so a
  // wrong count has to stop the test here.
  ASSERT_EQ(s.size(), 3u);
  const struct {
    POINT start, end, middle;
    std::int32_t direction;
  } expected[] = {
      {{30, 30}, {150, 30}, {90, 30}, kRight},
      {{150, 30}, {150, 120}, {150, 75}, kDown},
      {{150, 120}, {270, 120}, {210, 120}, kRight},
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(At(s[i].start, expected[i].start));
    EXPECT_TRUE(At(s[i].end, expected[i].end));
    EXPECT_TRUE(At(s[i].middle, expected[i].middle));
    EXPECT_EQ(s[i].direction, expected[i].direction);
  }
}

// A right turn (right, then down) and a left turn (down, then right): the inner wall is
// shortened and the outer lengthened by half the width, so the bands meet in square corners.
TEST(PipeLayout, RightThenLeftTurnGivesSquareCorners) {
  const std::vector<PipeSection> s = DefaultLayout();
  ASSERT_EQ(s.size(), 3u);
  // Seen along the flow, A is the left wall and B the right. At the right turn at (150, 30), B is
  // inner and stops at x = 150 - 25 = 125, while A runs on to 175. At the left turn at (150, 120)
  // the roles swap: A stops at y = 95 and B reaches 145. Neighbouring sections share both corners
  // of a joint, and the pipe's free ends at x = 30 and x = 270 are not moved.
  const struct {
    POINT a0, a1, b1, b0;
  } expected[] = {
      {{30, 5}, {175, 5}, {125, 55}, {30, 55}},
      {{175, 5}, {175, 95}, {125, 145}, {125, 55}},
      {{175, 95}, {270, 95}, {270, 145}, {125, 145}},
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(At(s[i].a0, expected[i].a0));
    EXPECT_TRUE(At(s[i].a1, expected[i].a1));
    EXPECT_TRUE(At(s[i].b1, expected[i].b1));
    EXPECT_TRUE(At(s[i].b0, expected[i].b0));
  }
}

TEST(PipeLayout, ReversalLengthensBothWallsAndZeroLengthSectionHasNoBand) {
  // Right, a short step down, back left: the middle section is shorter than the pipe is wide.
  std::vector<PipePoint> points{{0, 0}, {100, 0}, {100, 20}, {0, 20}, {0, 20}};
  NormalisePoints(points);
  const std::vector<PipeSection> s = LayoutSections(points, kWindow, kDefaultWidths);
  // The repeated last point survives normalising and yields a fourth section without length. Its
  // direction is kNoLength, and the corners checked below fall on its start.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[1].direction, kDown);
  EXPECT_EQ(s[2].direction, kLeft);
  EXPECT_EQ(s[3].direction, kNoLength);
  EXPECT_TRUE(At(s[3].a0, s[3].start));
  EXPECT_TRUE(At(s[3].b1, s[3].start));
  // Down then left is a right turn: the inner wall (B of the step) is shortened.
  EXPECT_TRUE(At(s[1].b1, POINT{245, 48 - 25}));
  // 20 % of the height of 90 is 18, so the step runs only from y = 30 to 48. Its inner wall ends
  // at 48 - 25 = 23, above the step's own start, and its outer wall ends at 73. Code that walks
  // along the walls must cope with such a reversed one.
  EXPECT_TRUE(At(s[1].a1, POINT{295, 48 + 25}));
}

TEST(PipeLayout, NormalisingClampsRoundsAndStraightens) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Straightening keeps the earlier point and moves the later one onto its column or row. From
  // (10, 10) to (20, 40) the rise of 30 exceeds the run of 10, so x becomes 10. Each section is
  // measured from the point already corrected: in the equal case (30, 30) first becomes (10, 30),
  // which makes the next section a horizontal one to (30, 30).
  const struct Case {
    const char* name;
    std::vector<PipePoint> in;
    std::vector<PipePoint> out;
  } cases[] = {
      {"rounds to the nearest integer", {{0.4f, 10.5f}, {49.6f, 10.5f}, {49.6f, 99.49f}}, {{0, 11}, {50, 11}, {50, 99}}},
      {"clamps to 0..100", {{-5, -1}, {150, -1}, {150, 300}}, {{0, 0}, {100, 0}, {100, 100}}},
      {"NaN counts as 0, infinity clamps", {{kNaN, kNaN}, {kInf, kNaN}, {kInf, -kInf}}, {{0, 0}, {100, 0}, {100, 0}}},
      {"steeper goes vertical", {{10, 10}, {20, 40}, {60, 40}}, {{10, 10}, {10, 40}, {60, 40}}},
      {"equal slopes go vertical", {{10, 10}, {30, 30}, {30, 30}}, {{10, 10}, {10, 30}, {30, 30}}},
      {"flatter goes horizontal", {{10, 10}, {60, 20}, {60, 80}}, {{10, 10}, {60, 10}, {60, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PipePoint> points = c.in;
    NormalisePoints(points);
    ASSERT_EQ(points.size(), c.out.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      // The results are whole numbers from 0 to 100, which a float holds exactly, so no tolerance
      // is needed.
      EXPECT_EQ(points[i].x, c.out[i].x) << "point " << i;
      EXPECT_EQ(points[i].y, c.out[i].y) << "point " << i;
    }
  }
}

TEST(PipeLayout, PixelsFollowTheAreaAndSaturate) {
  // The pixel is start + extent * percent / 100: 30 + 240 * 0.33 = 109.2 gives 109. A negative
  // extent counts backwards from the start, 30 - 10 = 20, an extent of zero gives the start
  // itself, and a huge one is capped at 134217727.
  const struct {
    int start, extent;
    float percent;
    int pixel;
  } cases[] = {
      {30, 240, 0, 30},   {30, 240, 50, 150}, {30, 240, 100, 270}, {30, 240, 33, 109},
      {30, -20, 50, 20},  {5, 0, 70, 5},      {0, 2000000000, 100, 134217727},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PixelOf(c.start, c.extent, c.percent), c.pixel) << c.start << " + " << c.extent << " at " << c.percent;
  float percent = -1;
  EXPECT_FALSE(PercentOf(10, 5, 0, &percent)) << "an area of no height gives no percentage";
  EXPECT_FALSE(PercentOf(10, 5, -4, &percent));
  // The inverse of PixelOf: (75 - 30) / 90 is 50 %. Extents of zero or less are refused above, as
  // the division would have no useful result.
  ASSERT_TRUE(PercentOf(75, 30, 90, &percent));
  EXPECT_FLOAT_EQ(percent, 50.0f);
}

TEST(PipeLayout, TinyAndEmptyWindowsStillGiveSections) {
  // The inset takes 60 pixels off each extent, more than these windows have. The layout must still
  // return one section for each pair of neighbouring points, so that callers can index them.
  for (SIZE client : {SIZE{1, 1}, SIZE{0, 0}}) {
    std::vector<PipePoint> points = DefaultPoints();
    NormalisePoints(points);
    EXPECT_EQ(LayoutSections(points, client, kDefaultWidths).size(), 3u) << client.cx << " x " << client.cy;
  }
}

TEST(PipeHover, EndPointsFirstThenSectionBandsWithinThreePixels) {
  const std::vector<PipeSection> s = DefaultLayout();
  // The tolerance is counted per axis and includes 3: (27, 33) is 3 off both ways and still hits
  // the end point (30, 30), while (90, 34) is 4 off and misses. Near an end the section's band
  // matches too, but the end point wins. The inner joint (150, 30) is no end point; both bands
  // contain it, and the lower section number is reported.
  const struct {
    POINT pointer;
    Hover what;
    int section;
  } cases[] = {
      {{31, 29}, Hover::kEndPoint, 0},    {{27, 33}, Hover::kEndPoint, 0},    {{268, 122}, Hover::kEndPoint, 2},
      {{90, 30}, Hover::kHorizontal, 0}, {{90, 33}, Hover::kHorizontal, 0}, {{90, 34}, Hover::kNothing, -1},
      {{153, 70}, Hover::kVertical, 1},  {{154, 70}, Hover::kNothing, -1},  {{200, 117}, Hover::kHorizontal, 2},
      {{150, 30}, Hover::kHorizontal, 0}, {{90, 60}, Hover::kNothing, -1},  {{26, 30}, Hover::kNothing, -1},
  };
  for (const auto& c : cases) {
    const HoverResult r = HoverAt(s, c.pointer);
    EXPECT_EQ(r.what, c.what) << c.pointer.x << ", " << c.pointer.y;
    EXPECT_EQ(r.section, c.section) << c.pointer.x << ", " << c.pointer.y;
  }
  // Without sections there is no first or last end point to compare with, so an empty list must be
  // handled before either is read.
  EXPECT_EQ(HoverAt({}, POINT{30, 30}).what, Hover::kNothing);
}

TEST(PipePoints, InsertAndRemoveRefuseWhatTheyCannotDo) {
  std::vector<PipePoint> points = DefaultPoints();
  EXPECT_FALSE(InsertPoint(points, -1, {1, 1}));
  // With four points the valid insert positions are 0 to 4. Position 4 appends, as the call below
  // shows, and 5 would leave a gap.
  EXPECT_FALSE(InsertPoint(points, 5, {1, 1}));
  EXPECT_EQ(points.size(), 4u);
  EXPECT_TRUE(InsertPoint(points, 4, {100, 50}));
  EXPECT_EQ(points.back(), (PipePoint{100, 50}));

  std::vector<PipePoint> three{{0, 0}, {50, 0}, {50, 100}};
  const std::vector<PipePoint> before = three;
  EXPECT_FALSE(RemovePoint(three, 1)) << "three points are the least";
  // A refused call must leave the points as they were, so the whole vector is compared and not
  // just its size.
  EXPECT_EQ(three, before);
  std::vector<PipePoint> four = DefaultPoints();
  EXPECT_FALSE(RemovePoint(four, 4));
  EXPECT_FALSE(RemovePoint(four, -1));
  EXPECT_EQ(four, DefaultPoints());
}

TEST(PipePoints, RedundantPointsGoButNeverBelowThree) {
  const struct Case {
    const char* name;
    std::vector<PipePoint> in;
    std::vector<PipePoint> out;
  } cases[] = {
      {"collinear on a row", {{0, 0}, {25, 0}, {50, 0}, {50, 100}, {100, 100}}, {{0, 0}, {50, 0}, {50, 100}, {100, 100}}},
      {"a repeated point", {{0, 0}, {50, 0}, {50, 0}, {50, 100}, {100, 100}}, {{0, 0}, {50, 0}, {50, 100}, {100, 100}}},
      {"a straight run of many", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {40, 50}}, {{0, 0}, {40, 0}, {40, 50}}},
      {"a jog that came back", {{0, 0}, {25, 0}, {25, 0}, {50, 0}, {50, 100}}, {{0, 0}, {50, 0}, {50, 100}}},
      {"three in a line stay", {{0, 0}, {50, 0}, {100, 0}}, {{0, 0}, {50, 0}, {100, 0}}},
      {"nothing redundant", {{0, 0}, {50, 0}, {50, 100}, {100, 100}}, {{0, 0}, {50, 0}, {50, 100}, {100, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PipePoint> points = c.in;
    // The return value tells whether anything was removed, which here is the same as the sizes
    // differing.
    EXPECT_EQ(RemoveRedundantPoints(points), c.in.size() != c.out.size());
    EXPECT_EQ(points, c.out);
  }
}

TEST(PipePoints, SplittingInsertsTheMidpoint) {
  // A section of 40 percent: the midpoint at 20.
  std::vector<PipePoint> points{{0, 0}, {40, 0}, {40, 100}, {100, 100}};
  // Each split works on the result of the one before, so the order matters. After this one there
  // are five points, and section 2 runs from (40, 0) to (40, 100); its midpoint goes in as point
  // 3. That makes section 4 the last, from (40, 100) to (100, 100), with its midpoint at 70.
  ASSERT_TRUE(SplitSection(points, 0));
  EXPECT_EQ(points, (std::vector<PipePoint>{{0, 0}, {20, 0}, {40, 0}, {40, 100}, {100, 100}}));
  ASSERT_TRUE(SplitSectionAlong(points, 2, kDown));
  EXPECT_EQ(points[3], (PipePoint{40, 50}));
  ASSERT_TRUE(SplitSectionAlong(points, 4, kRight)) << "the last section";
  EXPECT_EQ(points[5], (PipePoint{70, 100}));
  EXPECT_FALSE(SplitSection(points, 6)) << "no section after the last point";
  EXPECT_FALSE(SplitSectionAlong(points, -1, kRight));
}

TEST(PipePoints, SelectedSectionStaysWithinTheSections) {
  // The second argument is the number of points, so 4 points allow sections 0 to 2 and 3 points
  // allow 0 and 1. With no points the result is 0, not a negative number.
  EXPECT_EQ(KeepSectionInRange(3, 4), 2);
  EXPECT_EQ(KeepSectionInRange(2, 4), 2);
  EXPECT_EQ(KeepSectionInRange(-1, 4), 0);
  EXPECT_EQ(KeepSectionInRange(5, 3), 1);
  EXPECT_EQ(KeepSectionInRange(1, 0), 0);
}

TEST(PipeBends, NewPointByDirectionOfTheOuterSection) {
  const PipePoint p{30, 70};
  // The new point keeps one coordinate of p and takes the other from the border of the 0 to 100
  // range on the side turned to. Left of a flow to the right is up, hence (30, 0); left of a
  // downward flow is towards larger x, hence (100, 70). Without a direction the result is (0, 0).
  const struct {
    std::int32_t direction;
    PipePoint leftFirst, rightFirst, leftLast, rightLast;
  } table[] = {
      {kRight, {30, 0}, {30, 100}, {30, 0}, {30, 100}},
      {kDown, {100, 70}, {0, 70}, {100, 70}, {0, 70}},
      {kLeft, {30, 100}, {30, 0}, {30, 100}, {30, 0}},
      {kUp, {0, 70}, {100, 70}, {0, 70}, {100, 70}},
      {kNoLength, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.direction);
    EXPECT_EQ(BendPoint(Bend::kLeftBeforeFirst, row.direction, p), row.leftFirst);
    EXPECT_EQ(BendPoint(Bend::kRightBeforeFirst, row.direction, p), row.rightFirst);
    EXPECT_EQ(BendPoint(Bend::kLeftAfterLast, row.direction, p), row.leftLast);
    EXPECT_EQ(BendPoint(Bend::kRightAfterLast, row.direction, p), row.rightLast);
  }
}

TEST(PipeGradient, DarkestAtBothEndsFillColourInTheMiddle) {
  const GradientTable white = BuildGradient(RGB(255, 255, 255));
  // The expected values fit c * (8 + i) / 16, rounded down and capped at 255, for the first 16
  // entries: entry 1 is 255 * 9 / 16 = 143. The second half mirrors the first, so entry 30 equals
  // entry 1.
  const struct {
    int index;
    int value;
  } whiteCases[] = {{0, 127}, {1, 143}, {7, 239}, {8, 255}, {15, 255}, {16, 255}, {23, 255}, {30, 143}, {31, 127}};
  for (const auto& c : whiteCases)
    EXPECT_EQ(white[c.index], RGB(c.value, c.value, c.value)) << "entry " << c.index;
  for (int i = 0; i < kGradientSteps; ++i)
    EXPECT_EQ(white[i], white[kGradientSteps - 1 - i]) << "mirrored at " << i;
  const GradientTable black = BuildGradient(RGB(0, 0, 0));
  for (COLORREF c : black)
    EXPECT_EQ(c, RGB(0, 0, 0));
  // White reaches the cap at entry 8 and hides the rest of the ramp. Here it shows that entry 8 is
  // the fill colour itself and that the ramp goes on beyond it: 160 * 23 / 16 = 230 and 32 * 23 /
  // 16 = 46, each channel scaled on its own.
  const GradientTable mixed = BuildGradient(RGB(160, 0, 32));
  EXPECT_EQ(mixed[0], RGB(80, 0, 16));
  EXPECT_EQ(mixed[8], RGB(160, 0, 32));
  EXPECT_EQ(mixed[15], RGB(230, 0, 46));
}

}  // namespace
}  // namespace tolq::pipe
