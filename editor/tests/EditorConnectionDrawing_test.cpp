// Drawing connections with the mouse in a real engine diagram: from a component's output to
// another component's input, refused between formats, and to a new diagram pin on the frame;
// then the connected components copied, pasted and deleted through the host's view commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ConnectionModel.h"
#include "ElemObjectUIEdit.h"
#include "testing/editor/EngineEditorFixture.h"
#include "PickGeometry.h"
#include "testing/framework/recording/RecordersInDiagram.h"
#include "testing/editor/TwoAdders.h"

namespace {

using tolq::editor::PinNameOf;
using tolq::editor::kCodeInputFirst;
using tolq::editor::kCodeOutputFirst;
using tolq::editor::testing::Connections;
using tolq::editor::testing::DrawnConnections;
using tolq::editor::testing::PinCode;

TEST_F(DrawnConnections, FromOutputToInputOfTheSameFormatAndToTheFrame) {
  ComponentNode* a = placed_[0];
  ComponentNode* b = placed_[1];
  const int sum = PinCode(a, "Summe") - kCodeOutputFirst;
  const int value = PinCode(b, "Wert") - kCodeInputFirst;
  const int pulse = PinCode(b, "Puls") - kCodeInputFirst;
  int info = 0;

  // A click on the output starts the rubber line; a click on an input of another format is
  // refused and the drawing goes on.
  Click(OnOutput({100, 100}));
  host_.ClearReceived();
  Mouse(GUIMOUSE_MOVE, POINT{180, 120});
  // On the way the host shows the tooltip as it stands at once (lParam 1).
  EXPECT_EQ(std::count_if(host_.Received().begin(), host_.Received().end(),
                          [](const auto& m) { return m.message == HM_TOOLTIP && m.lParam == 1; }),
            1);
  Click(OnPulseInput({250, 100}));
  EXPECT_NE(instance_->GetConnectionInfo(a->elementId, sum, b->elementId, pulse, &info), ENGINE_OK);
  EXPECT_TRUE(Connections(root_).empty());
  EXPECT_EQ(Received(HM_CHANGED), 0);

  // The input of the same format ends it: one engine wire, one drawn connection, the host told.
  Click(OnValueInput({250, 100}));
  EXPECT_EQ(instance_->GetConnectionInfo(a->elementId, sum, b->elementId, value, &info), ENGINE_OK);
  const std::vector<std::vector<int>> wired{{a->elementId, sum, b->elementId, value}};
  EXPECT_EQ(Connections(root_), wired);
  EXPECT_GE(Received(HM_CHANGED, 0), 1);
  ConnectionNode* drawn = nullptr;
  tolq::editor::ForEachConnection(root_, [&](ConnectionNode* c, int) {
    drawn = c;
    return false;
  });
  ASSERT_NE(drawn, nullptr);
  EXPECT_GE(drawn->pointCount, 2) << "routed";

  // A second connection from the same output ends on the left side of the frame: the diagram
  // gains an output of the output's format there, named after it, and the wire to it.
  const PinTable& outputs = root_->boundary->descriptor->tableA;
  const int before = outputs.count;
  Click(OnOutput({100, 100}));
  Click(POINT{9, 150});
  ASSERT_EQ(outputs.count, before + 1);
  const PinRecord& added = outputs.pins[before];
  EXPECT_EQ(added.format, FORMAT_INTEGER);
  EXPECT_EQ(added.present, 1);
  EXPECT_EQ(added.side, PINSIDE_LEFT);
  EXPECT_EQ(instance_->GetConnectionInfo(a->elementId, sum, 0, before, &info), ENGINE_OK);
  const char* name = PinNameOf(root_->boundary, kCodeInputFirst + before);
  EXPECT_STREQ(name ? name : "", "Summe");
  EXPECT_EQ(Connections(root_).size(), 2u);

  // Saved and opened again, the diagram holds both wires.
  tolq::editor::testing::TemporaryFile file("tolq_editor_drawn.wvr");
  ASSERT_EQ(instance_->Save(file.c_str()), 0);
  EngineInstance* reopened = nullptr;
  ASSERT_EQ(service_->LoadDiagram(file.c_str(), &reopened), ENGINE_OK);
  auto loaded = tolq::ComPtr<EngineInstance>::Adopt(reopened);
  EXPECT_EQ(loaded->GetConnectionInfo(a->elementId, sum, b->elementId, value, &info), ENGINE_OK);
  EXPECT_EQ(loaded->GetConnectionInfo(a->elementId, sum, 0, before, &info), ENGINE_OK);
}

// At run time the drawn wire carries values: a number sent into the first adder comes out of
// it one greater, travels the wire into the second adder and leaves that one greater again.
TEST_F(DrawnConnections, AValueSentOnTheDrawnWireArrivesAtTheInput) {
  using tolq::testlib::Heard;
  tolq::testlib::RegisterRecordingLibrary();
  DrawWireBetweenAdders();
  ASSERT_EQ(Connections(root_).size(), 1u);
  ComponentNode* a = placed_[0];
  ComponentNode* b = placed_[1];
  const int source = tolq::testlib::SourceInto(instance_.get(), a->elementId, ValueInput());
  Heard fromA, fromB;
  tolq::testlib::SinkFrom(instance_.get(), a->elementId, SumOutput(), &fromA);
  tolq::testlib::SinkFrom(instance_.get(), b->elementId, SumOutput(), &fromB);

  const int sent = 40;
  tolq::testlib::SendNow(instance_.get(), source, &sent, sizeof sent);
  EXPECT_EQ(fromA.integers, std::vector<int>{41});
  EXPECT_EQ(fromB.integers, std::vector<int>{42}) << "through the drawn wire into the second adder";

  // Without the wire nothing reaches the second adder.
  instance_->Disconnect(a->elementId, SumOutput(), b->elementId, ValueInput());
  tolq::testlib::SendNow(instance_.get(), source, &sent, sizeof sent);
  EXPECT_EQ(fromA.integers, (std::vector<int>{41, 41}));
  EXPECT_EQ(fromB.integers, std::vector<int>{42});
}

TEST_F(DrawnConnections, AClickBesideEveryPinAndFrameKeepsDrawing) {
  Click(OnOutput({100, 100}));
  // Empty space inside the frame: refused, still drawing; the right button cancels.
  Click(POINT{180, 220});
  Click(OnValueInput({250, 100}));
  EXPECT_EQ(Connections(root_).size(), 1u) << "the drawing went on after the refused click";
  Click(OnOutput({100, 100}));
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_CANCEL, nullptr);
  Click(OnValueInput({250, 100}));
  EXPECT_EQ(Connections(root_).size(), 1u) << "cancelled: the click on the input starts nothing";
}

// Two connected adders, copied and pasted by the host's view commands, then the copies
// deleted again; what the engine saves is what the editor shows.
TEST_F(DrawnConnections, CopyPasteAndDeleteThroughTheViewCommands) {
  ComponentNode* a = placed_[0];
  ComponentNode* b = placed_[1];
  const int sum = PinCode(a, "Summe") - kCodeOutputFirst;
  const int value = PinCode(b, "Wert") - kCodeInputFirst;
  Click(OnOutput({100, 100}));
  Click(OnValueInput({250, 100}));
  ASSERT_EQ(Connections(root_).size(), 1u);
  const std::vector<int> originals = ComponentIds();

  // Each component (and the connection between them) in a rubber band, the second one added
  // with Shift.
  auto band = [&](POINT from, POINT to) {
    Mouse(GUIMOUSE_LEFTDOWN, from);
    Mouse(GUIMOUSE_MOVE, to);
    Mouse(GUIMOUSE_LEFTUP, to);
  };
  auto marked = [&](const char* property) {
    return static_cast<int>(reinterpret_cast<intptr_t>(GetPropA(host_.hwnd(), property)));
  };
  band({30, 30}, {170, 170});
  EXPECT_EQ(marked(tolq::editor::kMarkedComponentsProperty), 1);
  {
    tolq::editor::testing::HeldKey shift(VK_SHIFT);
    band({180, 30}, {330, 170});
  }
  ASSERT_EQ(marked(tolq::editor::kMarkedComponentsProperty), 2);
  EXPECT_EQ(marked(tolq::editor::kMarkedConnectionsProperty), 1);

  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_COPY, nullptr);
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_PASTE, nullptr);
  const std::vector<int> afterPaste = ComponentIds();
  ASSERT_EQ(afterPaste.size(), originals.size() + 2);
  std::vector<int> fresh;
  for (int id : afterPaste)
    if (std::find(originals.begin(), originals.end(), id) == originals.end())
      fresh.push_back(id);
  ASSERT_EQ(fresh.size(), 2u) << "two new components with ids of their own";
  int info = 0;
  EXPECT_EQ(instance_->GetConnectionInfo(fresh[0], sum, fresh[1], value, &info), ENGINE_OK) << "the copied wire";
  EXPECT_EQ(instance_->GetConnectionInfo(a->elementId, sum, b->elementId, value, &info), ENGINE_OK)
      << "the originals keep theirs";
  const std::vector<std::vector<int>> both{{a->elementId, sum, b->elementId, value},
                                           {fresh[0], sum, fresh[1], value}};
  std::vector<std::vector<int>> drawn = Connections(root_);
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, both);
  EXPECT_EQ(marked(tolq::editor::kMarkedComponentsProperty), 2) << "the copies are the selection";

  // Delete: the copies, their connection and their wire go; the originals stay.
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_DELETE, nullptr);
  EXPECT_EQ(ComponentIds(), originals);
  EXPECT_EQ(Connections(root_), (std::vector<std::vector<int>>{{a->elementId, sum, b->elementId, value}}));
  EXPECT_NE(instance_->GetConnectionInfo(fresh[0], sum, fresh[1], value, &info), ENGINE_OK);
  EXPECT_EQ(marked(tolq::editor::kMarkedComponentsProperty), 0);

  // Saved, closed and opened again: what the editor showed.
  tolq::editor::testing::TemporaryFile file("tolq_editor_pasted.wvr");
  ASSERT_EQ(instance_->Save(file.c_str()), 0);
  EngineInstance* reopened = nullptr;
  ASSERT_EQ(service_->LoadDiagram(file.c_str(), &reopened), ENGINE_OK);
  auto loaded = tolq::ComPtr<EngineInstance>::Adopt(reopened);
  std::vector<int> loadedIds;
  for (ComponentNode* n = loaded->GetComponent(1)->firstNode; n; n = n->next)
    if (n->kind == KIND_DIAGRAM)
      loadedIds.push_back(n->elementId);
  EXPECT_EQ(loadedIds, originals);
  EXPECT_EQ(Connections(loaded->GetComponent(1)), Connections(root_));
}

}  // namespace
