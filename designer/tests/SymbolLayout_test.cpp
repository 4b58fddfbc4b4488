// The arithmetic of a class symbol: list height and growth, default pin placements, the
// component file's flag word and the renumbering of removed special-format pins.
#include <gtest/gtest.h>

#include <vector>

#include "designer/program/SymbolLayout.h"

namespace {

namespace dsg = tolq::designer;

TEST(SymbolLayout, TheListGrowsTheSymbolWhenItDoesNotFit) {
  const RECT root{0, 0, 200, 160};
  SIZE extent{};
  // Each function takes 16 pixels, so ten need 160; with 80 more for the rest, 240 exceeds the
  // root's height of 160.
  EXPECT_EQ(dsg::SymbolListHeight(10), 160);
  ASSERT_TRUE(dsg::SymbolGrowth(root, dsg::SymbolListHeight(10), &extent));
  EXPECT_EQ(extent.cx, 180);
  EXPECT_EQ(extent.cy, 240) << "ten functions: a symbol of at least 240 pixels";
  EXPECT_FALSE(dsg::SymbolGrowth(root, dsg::SymbolListHeight(5), &extent)) << "80 + 80 fits 160";
  // One pixel past the limit: 81 + 80 = 161 no longer fits, so a symbol grows only when the sum
  // exceeds its height.
  EXPECT_TRUE(dsg::SymbolGrowth(root, dsg::SymbolListHeight(5) + 1, &extent));
}

TEST(SymbolLayout, UnplacedPinsSitBesideTheirLine) {
  const RECT root{0, 0, 200, 140};  // placement span 100
  const dsg::PinPlacement in = dsg::DefaultPinPlacement(true, dsg::kFirstRowOffset, 32, root);
  EXPECT_EQ(in.side, dsg::kSideInput);
  EXPECT_DOUBLE_EQ(in.x, 0.0);
  EXPECT_DOUBLE_EQ(in.y, 0.2) << "(8 + 32 - 20) / (140 - 40)";
  // One row lower: (8 + 16 + 32 - 20) / 100 = 0.36; an output sits at x = 1.0 instead of 0.0.
  const dsg::PinPlacement out = dsg::DefaultPinPlacement(false, dsg::kFirstRowOffset + 16, 32, root);
  EXPECT_EQ(out.side, dsg::kSideOutput);
  EXPECT_DOUBLE_EQ(out.x, 1.0);
  EXPECT_DOUBLE_EQ(out.y, 0.36);
  // A height of 40 less the fixed 40 would make the divisor zero.
  EXPECT_DOUBLE_EQ(dsg::DefaultPinPlacement(true, 8, 32, RECT{0, 0, 10, 40}).y, 0.0) << "no span: no division";
}

TEST(SymbolLayout, TheRootFlagWordFollowsTheOptions) {
  const struct {
    std::uint32_t options;
    std::uint32_t classFlags;
    std::uint32_t expected;
  } cases[] = {
      {0, 0, 0x09},
      {dsg::kOptionOneInstancePerLibrary, 0, 0x29},
      {0, dsg::kClassOnePerLevel, 0x19},
      {0, dsg::kClassOnePerDiagram, 0x49},
      {dsg::kOptionOneInstancePerLibrary | dsg::kDefaultOptions, dsg::kClassOnePerLevel | dsg::kClassRegenerate,
       0x39},
  };
  // Every word starts from 0x09. The last case is 0x09 + 0x20 + 0x10 = 0x39, so kDefaultOptions
  // and kClassRegenerate add no further bit.
  for (const auto& c : cases)
    EXPECT_EQ(dsg::ComponentFileFlags(c.options, c.classFlags), c.expected) << c.options << "/" << c.classFlags;
}

TEST(SymbolLayout, RemovedSpecialPinsMoveTheLaterOnesDown) {
  // Five functions; the second and fourth have special formats, the third has no pin.
  std::vector<int> pins{0, 1, -1, 2, 3};
  const std::vector<std::int32_t> formats{3, -3, 0, -4, 3};
  // Each number counts after the removals before it: once pin 1 is gone, the fourth function's pin
  // 2 has become 1, so the result is 1 twice, and the last pin falls from 3 to 1.
  EXPECT_EQ(dsg::SpecialPinRemovals(pins, formats), (std::vector<int>{1, 1}));
  EXPECT_EQ(pins, (std::vector<int>{0, -1, -1, -1, 1}));

  // Without a negative format nothing is removed and the pins keep their numbers.
  std::vector<int> none{0, 1};
  EXPECT_TRUE(dsg::SpecialPinRemovals(none, {3, 4}).empty());
  EXPECT_EQ(none, (std::vector<int>{0, 1}));
}

}  // namespace
