// The editor of a sub-diagram (level 1) in the enclosing diagram's selection.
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
#include "base/Handles.h"
#include "framework/ViewTransform.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

// ---------------------------------------------------------------------------------------
// The editor of a sub-diagram (level 1) in the enclosing diagram's selection
// ---------------------------------------------------------------------------------------
namespace {

// The id the fake registry hands out for a created segment, so pick entries with 33 mean this
// element and entries with 34 mean something else in the enclosing diagram.
constexpr int kOwnSegment = 33;
constexpr int kDiagramView = 0, kPanelView = 1, kPrintView = 2;

// Holds one editor element, driven by messages to its numbered inputs: 1 takes BSTMESSAGE, 2 takes
// GUIMESSAGE from the enclosing diagram, 3 takes what the sub-diagram's components report, 4 takes
// the setup record. What the element sends is watched at the fake engine: output 2 goes up to the
// enclosing diagram, output 1 down to the components.
class SubDiagramEditor : public WithGraphicsHost, public WithSystem {
 protected:
  void SetUp() override {
    WithSystem::SetUp();
    instance_.SetResultPtr(FakeEngineInstance::kGetComponent, &diagram_.root);
    system_.RegisterInstance(5, &instance_);
    // The id goes back through the call's first argument, while the return value 0 is the status.
    registry_.SetHandler(FakeWindowRegistry::kCreateSegment, [](const FakeCall& call) {
      *call.Arg<int*>(0) = kOwnSegment;
      return 0;
    });
    // Keeps the order of the messages sent upward. The size is compared before Message is read,
    // since data is untyped. A select's record is copied by value so that a test can look at it
    // after the call has returned.
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      const auto* msg = static_cast<GUIMESSAGE*>(data);
      if (output == 2 && size == int(sizeof(GUIMESSAGE))) {
        up_.push_back(msg->Message);
        if (msg->Message == GUIMSG_SELECT && msg->vpParam)
          lastRecord_ = *static_cast<const SelectionRecord*>(msg->vpParam);
      }
    });
    BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
    element_.MessageToElObj(context_, 6, 1, &levelUp);
    HWND window = host_.hwnd();
    Gui(GUIMSG_HOSTWINDOW, 0, &window);
    SetupRecord setup{kSetupMessage, 5, 1, node_};
    element_.MessageToElObj(context_, 6, 4, &setup);
    // Width and height, laid about the origin: the rectangle becomes (-30, -20, 29, 19), where the
    // last column is -30 + 60 - 1 = 29 and the last row -20 + 40 - 1 = 19.
    int size[2] = {60, 40};
    Gui(GUIMSG_SIZE, 0, size);
    Gui(GUIMSG_ATTACHHOST, 5, static_cast<WindowRegistry*>(&registry_));
    // Drops whatever the element reported during setup, so a test's first expectation starts from
    // an empty list.
    up_.clear();
  }
  // Sends to input 2 with the message's pointer field null. A message that needs that field, such
  // as GUIMSG_RESIZE, has to be built by hand.
  void Gui(int message, int intParam, void* data) {
    GUIMESSAGE msg{message, nullptr, intParam, data};
    element_.MessageToElObj(context_, 6, 2, &msg);
  }

  Diagram diagram_;
  ComponentNode* node_ = &diagram_.Node(0);
  tolq::testing::FakeEngineInstance instance_{5};
  tolq::testing::HostWindow host_;
  CElemObjectUIEdit element_;
  std::vector<int> up_;
  // Changes only on a GUIMSG_SELECT that carries a record, so after a silent step it still holds
  // the last one reported.
  SelectionRecord lastRecord_{};
};

TEST_F(SubDiagramEditor, TakesPartInTheEnclosingSelection) {
  PickListEntry own{kOwnSegment, 1}, other{kOwnSegment + 1, 1};
  PickList marking{1, &own}, elsewhere{1, &other};
  // All zero, so a pick id of 33 in the record reported upward cannot have been copied from this
  // payload.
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
  // The rows run on one element and build on each other, so their order matters. Marking makes the
  // first select work, and the second is silent because nothing changes. After the list with
  // segment 34 the mark is gone and a plain select is ignored, yet GUIMSG_SELECTONLY still
  // selects.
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
    // The route picks the input: 2 for messages of the enclosing diagram, 3 for those of the
    // sub-diagram's components.
    element_.MessageToElObj(context_, 6, step.route == Gui2 ? 2 : 3, &msg);
    EXPECT_EQ(up_, step.up);
    EXPECT_EQ(element_.SelectedInParent(), step.selected);
  }
  // The record it reports stands for the whole sub-diagram in the enclosing diagram.
  EXPECT_EQ(lastRecord_.view, 0);
  // The last row reports nothing, so this record comes from the row before it, the select passed
  // on from a component.
  EXPECT_EQ(lastRecord_.pickId, kOwnSegment);
  EXPECT_EQ(lastRecord_.node, node_);
  EXPECT_EQ(Show(lastRecord_.rect), Show(RECT{-30, -20, 29, 19}));
}

TEST_F(SubDiagramEditor, DrawModeAndDrawSuppression) {
  BSTMESSAGE drawMode{STDMSG_DRAWMODE, nullptr, 255, nullptr};
  element_.MessageToElObj(context_, 6, 1, &drawMode);
  EXPECT_EQ(element_.DrawMode(), 255u);
  // The same message goes out again with 0, which shows that a draw mode can be taken back.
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
  // The element covers (-30, -20) to (29, 19). The paint from (0, 0) to (50, 50) overlaps it and
  // the one starting at (100, 100) misses it. The third row overlaps too but is suppressed, and
  // the fourth sends 0 again, so it also proves that suppression can be lifted.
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
    // Stays (0, 0) unless the answer carries what is expected. An owner answer becomes (1, 1) when
    // its pointer is exactly node_, so a wrong node shows up as a differing point.
    POINT p{};
    if (msg->Message == GUIMSG_PINPOINT && msg->vpParam)
      p = *static_cast<const POINT*>(msg->vpParam);
    if (msg->Message == GUIMSG_OWNERNODE && msg->vpParam == node_)
      p = POINT{1, 1};
    answers.push_back({msg->Message, p});
  });
  // The two fractions place a pin across the width and height. Pin 0 lies at 0.5 and 0.25. Pin 1
  // lies at 1.0 and 1.0, where -30 + 60 would give 30, but the expected point is (29, 19), the
  // last column and row inside the rectangle.
  PinRecord pins[2] = {PinRecord{0, 1, 1, 0, 0.5, 0.25, 3, 0}, PinRecord{1, 1, 1, 0, 1.0, 1.0, 3, 0}};
  diagram_.components[0].type.tableA = {2, 2, pins};
  // The foreign query names another node of the diagram, and the element must leave it unanswered.
  PinPointQuery own{node_, -1, 0}, corner{node_, -1, 1}, foreign{&diagram_.Node(1), -1, 0};
  struct Case {
    int message;
    int intParam;
    void* data;
    std::vector<std::pair<int, POINT>> answer;
  };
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
    // Stops the test on a differing count, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(answers.size(), c.answer.size()) << c.message << " " << c.intParam;
    for (size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].first, c.answer[i].first);
      EXPECT_EQ(answers[i].second.x, c.answer[i].second.x);
      EXPECT_EQ(answers[i].second.y, c.answer[i].second.y);
    }
  }
}

TEST_F(SubDiagramEditor, TransformingItsOwnViewTurnsItsNodeAndPaintsBothPlacesAgain) {
  // The enclosing diagram's view 2 gets its own window; both windows are shown so that what
  // is invalidated in them can be read back.
  tolq::testing::HostWindow print;
  HWND printWindow = print.hwnd();
  Gui(GUIMSG_HOSTWINDOW, kPrintView, &printWindow);
  constexpr int kWindowSide = 400;
  // The windows go to the bottom and are not activated, so the test takes no focus. A side of 400
  // leaves room for every spot checked below.
  for (HWND window : {host_.hwnd(), printWindow})
    SetWindowPos(window, HWND_BOTTOM, 0, 0, kWindowSide, kWindowSide, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  std::vector<std::pair<int, int>> down;   // {message, view} sent to the sub-diagram's components
  engine_.OnRouteOutput([this, &down](SCPU*, int, int output, void* data, int size) {
    if (size != int(sizeof(GUIMESSAGE)))
      return;
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (output == 1)
      down.push_back({msg->Message, msg->intParam});
    if (output == 2)
      up_.push_back(msg->Message);
  });
  // GetUpdateRgn fills an existing region, hence the empty one made first. FALSE keeps it from
  // erasing the background, and reading does not validate the window, so several spots can be
  // checked after one message.
  const auto invalidated = [](HWND window, POINT p) {
    tolq::UniqueRegion update(CreateRectRgn(0, 0, 0, 0));
    GetUpdateRgn(window, update.get(), FALSE);
    return PtInRegion(update.get(), p.x, p.y) != FALSE;
  };
  ViewTransform quarterTurn{}, shift{};
  tolq::SetRotate90Transform(&quarterTurn, 0, 0);
  tolq::SetTranslateTransform(&shift, 100, 50);
  // The spots tell old and new place apart. (42, 32) is 13 beyond the old corner (29, 19) but 22
  // right of the turned rectangle's edge at 20. (32, 42) is 12 and 13 beyond the turned corner
  // (20, 29) but 23 below the old bottom at 19.
  struct Spot {
    HWND window;
    POINT point;
    bool invalidated;
  };
  struct Case {
    const char* what;
    int view;
    const ViewTransform* transform;
    // The node's rotation after the case. It stays 1 in the later rows, since moving another view
    // does not turn the node back.
    int rotation;
    std::vector<int> up;
    std::vector<Spot> spots;
  };
  // View 0: (-30, -20, 29, 19) turns into (-19, -30, 20, 29); both places with the pins' zone
  // are painted again in view 0 and in the print view. View 2: its empty rectangle moves to
  // (100, 50); the old place is painted with the pins' zone, the new one grown by 1.
  const Case cases[] = {
      {"view 0 turned a quarter", kDiagramView, &quarterTurn, 1, {},
       {{host_.hwnd(), {42, 32}, true}, {host_.hwnd(), {32, 42}, true},
        {printWindow, {42, 32}, true}, {printWindow, {32, 42}, true}}},
      {"view 1 moved", kPanelView, &shift, 1, {GUIMSG_PANELRECT}, {}},
      {"view 2 moved", kPrintView, &shift, 1, {},
       {{printWindow, {13, 13}, true}, {printWindow, {100, 50}, true}, {printWindow, {110, 60}, false},
        {host_.hwnd(), {13, 13}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties both update regions, so that a spot found invalid belongs to this case and not to
    // showing the window or to an earlier case.
    for (HWND window : {host_.hwnd(), printWindow})
      ValidateRect(window, nullptr);
    up_.clear();
    down.clear();
    registry_.ClearCalls();
    Gui(GUIMSG_TRANSFORM, c.view, const_cast<ViewTransform*>(c.transform));
    EXPECT_EQ(node_->rotation, c.rotation);
    int printSegmentsMade = 0;
    for (const auto& call : registry_.Calls())
      if (call.object == static_cast<const tolq::testing::FakeObject*>(&registry_) &&
          call.slot == FakeWindowRegistry::kCreateSegment && call.Arg<HWND>(1) == printWindow)
        ++printSegmentsMade;
    EXPECT_EQ(printSegmentsMade, 0) << "the print view has no selection handles to place";
    EXPECT_EQ(up_, c.up);
    // Round brackets make two equal entries; the list is compared whole, so a third notice or one
    // for another view fails as well.
    const std::vector<std::pair<int, int>> viewChanged(2, {GUIMSG_VIEWCHANGED, c.view});
    std::vector<std::pair<int, int>> changes;
    for (const auto& sent : down)
      if (sent.first == GUIMSG_VIEWCHANGED)
        changes.push_back(sent);
    EXPECT_EQ(changes, viewChanged) << "the components hear of the changed view before and after the repaint";
    for (const Spot& spot : c.spots)
      EXPECT_EQ(invalidated(spot.window, spot.point), spot.invalidated)
          << (spot.window == printWindow ? "print view " : "diagram view ") << spot.point.x << "," << spot.point.y;
  }
}

TEST_F(SubDiagramEditor, ResizesByAHandleWhileSelected) {
  PickListEntry own{kOwnSegment, 1};
  PickList marking{1, &own};
  // Without this mark the plain select that follows would be ignored and the element would not be
  // selected.
  Gui(GUIMSG_PICKLIST, 0, &marking);
  Gui(GUIMSG_SELECT, 0, nullptr);
  ASSERT_TRUE(element_.SelectedInParent());
  const RECT before = lastRecord_.rect;   // {-30, -20, 29, 19}
  struct Case {
    const char* what;
    int16_t pickId;
    HandleCode handle;
    POINT offset;
    // Offsets for the four edges, not a rectangle: {-4, -6, 0, 0} moves left and top and leaves
    // right and bottom alone.
    RECT expected;   // relative to the rectangle before: left, top, right, bottom moved by
    bool reported;
  };
  const Case cases[] = {
      {"the right edge", kOwnSegment, HandleCode::RightEdge, {10, 5}, {0, 0, 10, 0}, true},
      {"the top-left corner", kOwnSegment, HandleCode::TopLeft, {-4, -6}, {-4, -6, 0, 0}, true},
      {"the bottom edge", kOwnSegment, HandleCode::BottomEdge, {7, 8}, {0, 0, 0, 8}, true},
      {"the body moves nothing", kOwnSegment, HandleCode::Body, {7, 8}, {0, 0, 0, 0}, true},
      {"another segment's handle", kOwnSegment + 1, HandleCode::RightEdge, {10, 0}, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the rectangle the previous one left. From (-30, -20, 29, 19) the right
    // edge goes to 39, the corner to (-34, -26) and the bottom to 27, which ends at (-34, -26, 39,
    // 27).
    const RECT start = lastRecord_.rect;
    up_.clear();
    ResizeRequest request{c.pickId, static_cast<int32_t>(c.handle)};
    POINT offset = c.offset;
    // The offset travels in the pointer field and the request in the last one, so the Gui helper
    // does not fit here.
    GUIMESSAGE resize{GUIMSG_RESIZE, &offset, 0, &request};
    element_.MessageToElObj(context_, 6, 2, &resize);
    EXPECT_EQ(up_, c.reported ? std::vector<int>{GUIMSG_SELECT} : std::vector<int>{});
    const RECT expected{start.left + c.expected.left, start.top + c.expected.top, start.right + c.expected.right,
                        start.bottom + c.expected.bottom};
    // For another segment's handle nothing is reported, so lastRecord_ is still the starting
    // rectangle and the zero offsets hold.
    EXPECT_EQ(Show(lastRecord_.rect), Show(expected));
  }
  EXPECT_NE(Show(lastRecord_.rect), Show(before));
}

}  // namespace
