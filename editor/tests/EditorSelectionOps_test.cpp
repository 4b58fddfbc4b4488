// Pure parts of the operations on the selection: the order in which marked codes are deleted.
#include <gtest/gtest.h>

#include <vector>

#include "PickGeometry.h"

namespace {

using tolq::editor::CodesAsDeleted;
using tolq::editor::kCodeCommentFirst;
using tolq::editor::kCodeCommentLast;
using tolq::editor::kCodeInputFirst;
using tolq::editor::kCodeInputLast;
using tolq::editor::kCodeOutputFirst;
using tolq::editor::kCodeOutputLast;

// Each expected code is the marked one less the number of smaller codes of the same range that
// stand before it in the list, since a deletion moves the higher codes of its range down by one.
// In 1024, 1025, 1026 the third has two such predecessors and is deleted as 1024.
TEST(SelectionOperations, MarkedCodesAreRenumberedAsEarlierOnesAreDeleted) {
  const std::vector<tolq::editor::CodeRange> comments{{kCodeCommentFirst, kCodeCommentLast}};
  // Two separate ranges: 3074 drops to 3073 because of 3073 alone, and the smaller 2049 and 2050
  // deleted before it do not count.
  const std::vector<tolq::editor::CodeRange> pins{{kCodeInputFirst, kCodeInputLast},
                                                  {kCodeOutputFirst, kCodeOutputLast}};
  struct Case {
    const char* what;
    std::vector<int> marked;
    const std::vector<tolq::editor::CodeRange>* ranges;
    std::vector<int> deleted;
  };
  const Case cases[] = {
      {"comments 1025 and 1027: the second has become 1026", {1025, 1027}, &comments, {1025, 1026}},
      {"a later smaller code keeps its number", {1027, 1025}, &comments, {1027, 1025}},
      {"three in a row all become the first", {1024, 1025, 1026}, &comments, {1024, 1024, 1024}},
      {"diagram outputs and inputs count down apart", {2049, 3073, 2050, 3074}, &pins, {2049, 3073, 2049, 3073}},
      {"a code in no range is left alone and renumbers nothing", {5, 1025, 1026}, &comments, {5, 1025, 1025}},
      {"nothing marked", {}, &comments, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Vector equality compares positions too, so the result has to stay in the order of marking,
    // as 1027 before 1025 shows.
    EXPECT_EQ(CodesAsDeleted(c.marked, *c.ranges), c.deleted);
  }
}

}  // namespace
