// Pick areas of the frame, the diagram pins and connections; adding and removing diagram pins.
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
// Diagram pins and pick areas
// ---------------------------------------------------------------------------------------
TEST(PickAreas, FrameBoundaryPinsAndConnections) {
  // With true, the four margin strips come first, then thin strips along the right and bottom
  // edges of the frame. Id 8 is listed twice because an upright and a flat strip together cover
  // the corner.
  const auto frame = FramePickAreas(400, 300, true);
  const std::vector<std::pair<int, std::string>> expected = {
      {2, "0,21,18,279"},    {0, "381,21,400,279"}, {1, "21,0,379,18"},   {3, "21,281,379,300"},
      {6, "378,21,380,269"}, {7, "21,278,369,280"}, {8, "378,268,380,282"}, {8, "370,278,381,280"}};
  ASSERT_EQ(frame.size(), expected.size());
  // Compared by position, so a change in the order of the areas fails here even if the set of
  // areas stays the same.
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
  // Outputs are listed before inputs, although tableA was filled first. A fraction runs along the
  // frame from 21 to 379 across and 21 to 279 down: 0.25 gives 21 + 89.5, cut to 110, so the area
  // spans 106 to 114; 0.5 on the right gives 150, so 146 to 154.
  const auto pins = BoundaryPinPickAreas(d.boundary);
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins[0].id, 3072);
  EXPECT_EQ(Show(pins[0].rect), "106,0,114,18");
  EXPECT_EQ(pins[1].id, 2048);
  EXPECT_EQ(Show(pins[1].rect), "381,146,399,154");

  d.Link(&d.Node(0), 0, &d.Node(1), 0, {{50, 50}, {30, 50}, {30, 20}});   // leftward, then upward
  // Three points make two segments. Each rectangle has its ends sorted and is widened by one unit
  // on every side, so the leftward run from 50 to 30 at height 50 becomes 29,49,51,51.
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
    // The output table starts full and the input table starts with no room, so the first input
    // added has to ask for growth.
    diagram_.boundaryType.tableB = {3, 3, outputs_};
    diagram_.boundaryType.tableA = {0, 0, inputs_};
    diagram_.boundaryType.names = &names_;
    names_.tableBNames = outputNames_;
    diagram_.boundary.outputListCount = 3;
    diagram_.boundary.outputLists = outputLists_;
    for (int i = 0; i < 3; ++i)
      outputs_[i] = {i, 1, 1, PINSIDE_LEFT, 0.0, 0.1 * (i + 1), 5, 0};
    // The fake grows nothing but the capacity; the records already lie in inputs_. It returns 0 in
    // both cases, so a refused growth shows only in the unchanged capacity.
    system_.SetHandler(FakeSystemService::kGrowTableA, [this](const FakeCall& call) {
      if (growable_)
        diagram_.boundaryType.tableA.capacity = call.Arg<int>(1);
      return 0;
    });
  }
  PinRecord outputs_[3]{};
  // Must hold at least the capacity the code under test requests, which is 10 for the empty table,
  // since the growth handler accepts the number unchecked.
  PinRecord inputs_[12]{};
  char name0_[2] = "a", name1_[2] = "b", name2_[2] = "c";
  char* outputNames_[3] = {name0_, name1_, name2_};
  NameRecord names_{};
  ConnectionNode* outputLists_[3]{};
  bool growable_ = true;
};

TEST_F(DiagramPinsView, AddingAPinInAMargin) {
  const POINT at{390, 150};
  // The leading false selects the inputs, so tableA is the one that changes. The height 150
  // becomes (150 - 21) / 258 = 0.5, while x is pinned to 1.0 by the right margin.
  ASSERT_TRUE(element_.DiagramPinsPart().AddBoundaryPin(false, &diagram_.boundary, 7, &at, FrameMargin::Right, false));
  ASSERT_EQ(system_.CallCount(FakeSystemService::kGrowTableA), 1);   // the full table grew
  EXPECT_EQ(system_.LastCall(FakeSystemService::kGrowTableA)->Arg<int>(1), 10);
  const PinRecord& pin = inputs_[0];
  EXPECT_EQ(pin.index, 0);
  EXPECT_EQ(pin.present, 1);
  EXPECT_EQ(pin.side, PINSIDE_RIGHT);
  EXPECT_DOUBLE_EQ(pin.x, 1.0);
  EXPECT_DOUBLE_EQ(pin.y, 0.5);
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kInputPinAdded), 1);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kInputPinAdded)->Arg<int>(0), 7);

  // Without a face: present 0 on the left side, fractions 0.
  ASSERT_TRUE(element_.DiagramPinsPart().AddBoundaryPin(false, &diagram_.boundary, -2, &at, FrameMargin::Right, true));
  EXPECT_EQ(inputs_[1].present, 0);
  EXPECT_EQ(inputs_[1].side, PINSIDE_LEFT);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kInputPinAdded), 1);   // not notified

  // A face outside the margins, or a table that does not grow: nothing is added.
  EXPECT_FALSE(element_.DiagramPinsPart().AddBoundaryPin(false, &diagram_.boundary, 7, &at, FrameMargin::None, false));
  // Two pins are in the table by now, so capacity 2 makes it full again and the next addition
  // depends on growth, which is then refused.
  diagram_.boundaryType.tableA.capacity = 2;
  growable_ = false;
  EXPECT_FALSE(element_.DiagramPinsPart().AddBoundaryPin(false, &diagram_.boundary, 7, &at, FrameMargin::Top, false));
  EXPECT_EQ(diagram_.boundaryType.tableA.count, 2);
}

TEST_F(DiagramPinsView, MovingAPinToAnotherMargin) {
  // Starts at a value that is neither 0 nor 1, so the check proves that the call wrote to it.
  int unchanged = -1;
  EXPECT_TRUE(element_.DiagramPinsPart().MoveBoundaryPin(1, -1, POINT{200, 5}, &unchanged));
  EXPECT_EQ(unchanged, 0);
  EXPECT_EQ(outputs_[1].side, PINSIDE_TOP);
  EXPECT_DOUBLE_EQ(outputs_[1].x, 0.5);
  EXPECT_DOUBLE_EQ(outputs_[1].y, 0.0);
  // Still in the top margin, so the flag becomes 1 although the point moved from 200 to 300.
  EXPECT_TRUE(element_.DiagramPinsPart().MoveBoundaryPin(1, -1, POINT{300, 10}, &unchanged));
  EXPECT_EQ(unchanged, 1);
  // The middle of the diagram belongs to no margin: the move is refused and the pin keeps the side
  // it got before.
  EXPECT_FALSE(element_.DiagramPinsPart().MoveBoundaryPin(1, -1, POINT{200, 150}, &unchanged));
  EXPECT_EQ(outputs_[1].side, PINSIDE_TOP);
}

TEST_F(DiagramPinsView, DeletingAnOutputRenumbersWhatFollows) {
  ConnectionNode* ofPin1 = diagram_.Link(&diagram_.boundary, 1, &diagram_.Node(0), 0, {{0, 0}, {5, 0}});
  ConnectionNode* ofPin2 = diagram_.Link(&diagram_.boundary, 2, &diagram_.Node(1), 0, {{0, 0}, {5, 0}});
  // Output pin areas count from 3072, so 3074 is the watch of pin 2, the pin that moves down when
  // pin 1 goes.
  element_.Watches().Set(WatchMap::Key(0, 3074), 11);
  element_.DiagramPinsPart().DeleteBoundaryPin(true, 1);

  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kOutputPinRemoved), 1);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kOutputPinRemoved)->Arg<int>(0), 1);
  ASSERT_EQ(system_.CallCount(FakeSystemService::kFreeConnectionNode), 1);
  EXPECT_EQ(system_.LastCall(FakeSystemService::kFreeConnectionNode)->Arg<ConnectionNode*>(0), ofPin1);
  // From here on the tables are checked together: record, connection list, name and watch must all
  // move down one place, or pin 2's data would end up attached to different pins.
  EXPECT_EQ(diagram_.boundaryType.tableB.count, 2);
  EXPECT_EQ(outputs_[1].index, 1);
  EXPECT_DOUBLE_EQ(outputs_[1].y, 0.3);   // the former pin 2
  EXPECT_EQ(outputLists_[1], ofPin2);
  // Moving the list to place 1 is not enough; each connection also stores its source pin number,
  // which has to follow.
  EXPECT_EQ(ofPin2->sourcePin, 1);
  EXPECT_EQ(outputLists_[2], nullptr);
  EXPECT_EQ(outputs_[2].index, 2);
  EXPECT_EQ(outputs_[2].flag, 0);
  EXPECT_STREQ(outputNames_[1], "c");
  EXPECT_STREQ(outputNames_[2], "b");   // the freed name goes to the freed place
  EXPECT_EQ(element_.Watches().Entries().count(WatchMap::Key(0, 3074)), 0u);
  EXPECT_EQ(element_.Watches().Entries().at(WatchMap::Key(0, 3073)), 11);
  // The name is reset at place 2, not 1, because the freed name has by then moved behind the
  // remaining ones.
  const FakeCall* name = system_.LastCall(FakeSystemService::kSetTableBPinName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Arg<NameRecord*>(0), &names_);
  EXPECT_EQ(name->Arg<int>(1), 2);
  EXPECT_STREQ(name->Arg<const char*>(2), "");
}

}  // namespace
