// The editing view: rasters, marked lists published as window properties, watch points,
// the comment commit, tab order, pin points of a replaced occurrence, comment rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommentGeometry.h"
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
#include "framework/ViewTransform.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

namespace {

PickListEntry Pick(int segment, int code) { return PickListEntry{segment, code}; }

}  // namespace

// ---------------------------------------------------------------------------------------
// The editing view
// ---------------------------------------------------------------------------------------
TEST_F(EditingView, RasterRequestsSetBothRastersUnlessTheViewRuns) {
  using tolq::editor::Raster;
  struct Case {
    const char* what;
    int view, runMode;
    uint32_t packed;
    Raster symbol, connection;                    // stored
    Raster effectiveSymbol, effectiveConnection;
  };
  const Case cases[] = {
      {"symbol low, connection high", 0, 1, 0x0007000C, {12, 12}, {7, 7}, {12, 12}, {7, 7}},
      {"a negative raster is off", 0, 1, 0xFFFF0014, {20, 20}, {-1, -1}, {20, 20}, {1, 1}},
      {"both off", 0, 2, 0xFFFEFFFF, {-1, -1}, {-2, -2}, {1, 1}, {1, 1}},
      {"user-interface view while editing", 1, 1, 0x00030004, {4, 4}, {3, 3}, {4, 4}, {3, 3}},
      {"user-interface view while running: ignored", 1, 2, 0x00090009, {4, 4}, {3, 3}, {4, 4}, {3, 3}},
  };
  auto same = [](Raster a, Raster b) { return a.x == b.x && a.y == b.y; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, c.runMode, host_.hwnd()};
    element_.MessageToElObj(context_, 6, 1, &mode);
    struct ViewCommand request{EDMSG_RASTER, c.view, static_cast<int>(c.packed), nullptr};
    element_.MessageToElObj(context_, 6, 4, &request);
    const auto& rasters = element_.Rasters();
    EXPECT_TRUE(same(rasters.StoredSymbol(), c.symbol));
    EXPECT_TRUE(same(rasters.StoredConnection(), c.connection));
    EXPECT_TRUE(same(rasters.EffectiveSymbol(), c.effectiveSymbol));
    EXPECT_TRUE(same(rasters.EffectiveConnection(), c.effectiveConnection));
  }
}

TEST_F(EditingView, PanelExtentsArePostedAndWithdrawnWithTheView) {
  tolq::testing::HostWindow panels;
  HWND window = panels.hwnd();
  auto attach = [&](CElemObjectUIEdit& view) {
    GUIMESSAGE host{GUIMSG_HOSTWINDOW, nullptr, 1, &window};
    view.MessageToElObj(context_, 6, 2, &host);
  };
  auto report = [&](CElemObjectUIEdit& view, int pickId, RECT r) {
    GUIMESSAGE panel{GUIMSG_PANELRECT, nullptr, pickId, &r};
    view.MessageToElObj(context_, 6, 3, &panel);
  };
  // The extent posts waiting for the view-1 window, taken out of its queue (read at once: they
  // point into the view).
  auto waiting = [&] {
    std::vector<std::pair<WPARAM, ViewSize>> found;
    MSG posted{};
    while (PeekMessageA(&posted, window, HM_SETEXTENT, HM_SETEXTENT, PM_REMOVE))
      found.push_back({posted.wParam, posted.wParam == 1 ? ViewSize{} : *reinterpret_cast<const ViewSize*>(posted.wParam)});
    return found;
  };
  attach(element_);
  report(element_, 7, RECT{0, 0, 100, 50});
  auto posts = waiting();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].second.width, 100);
  EXPECT_EQ(posts[0].second.height, 50);
  report(element_, 7, RECT{0, 0, 100, 50});
  EXPECT_TRUE(waiting().empty()) << "an unchanged rectangle posts nothing";
  report(element_, 8, RECT{20, 10, 150, 40});
  posts = waiting();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].second.width, 150) << "the union of the panels";
  EXPECT_EQ(posts[0].second.height, 50);

  // A view destroyed before its post is handled takes the post with it; a post of another
  // sender stays.
  auto gone = std::make_unique<TestEdit>();
  attach(*gone);
  report(*gone, 3, RECT{0, 0, 30, 30});
  PostMessageA(window, HM_SETEXTENT, 1, 0);
  gone.reset();
  posts = waiting();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].first, WPARAM{1});
}

TEST_F(EditingView, MarkedListsArePublishedAsWindowProperties) {
  diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 0, {{0, 0}, {10, 0}, {10, 10}, {20, 10}});
  // Three segments of one connection and one of another.
  std::vector<PickListEntry> picks = {Pick(1, 4096), Pick(1, 4096), Pick(1, 4096), Pick(1, 4098)};
  PickList list{4, picks.data()};
  element_.Marks().Update(MarkKind::Connections, &list, MarkOperation::Toggle);
  EXPECT_EQ(element_.Marks().Connections().Ids(), (std::vector<int>{4096, 4098}));
  EXPECT_EQ(Property(kMarkedConnectionsProperty), 2);

  std::vector<PickListEntry> one = {Pick(1, 4096)};
  PickList single{1, one.data()};
  element_.Marks().Update(MarkKind::Connections, &single, MarkOperation::Toggle);
  EXPECT_EQ(element_.Marks().Connections().Ids(), (std::vector<int>{4098}));
  element_.Marks().Update(MarkKind::Connections, &list, MarkOperation::Add);
  EXPECT_EQ(element_.Marks().Connections().Ids(), (std::vector<int>{4098, 4096}));
  element_.Marks().Update(MarkKind::Connections, &single, MarkOperation::Remove);
  EXPECT_EQ(Property(kMarkedConnectionsProperty), 1);
  element_.Marks().Update(MarkKind::Connections, nullptr, MarkOperation::Clear);
  EXPECT_EQ(Property(kMarkedConnectionsProperty), 0);

  std::vector<PickListEntry> comments = {Pick(1, 1024), Pick(1, 1025)};
  PickList commentList{2, comments.data()};
  element_.Marks().Update(MarkKind::Comments, &commentList, MarkOperation::Add);
  EXPECT_EQ(Property(kMarkedCommentsProperty), 2);

  // Diagram pins: only the leading entries of the element's own segment count.
  const int own = element_.GetPickSegmentId(0);
  std::vector<PickListEntry> pins = {Pick(own, 2048), Pick(own, 3073), Pick(own + 7, 2049), Pick(own, 2050)};
  PickList pinList{4, pins.data()};
  element_.Marks().Update(MarkKind::DiagramPins, &pinList, MarkOperation::Add);
  EXPECT_EQ(element_.Marks().Pins().Ids(), (std::vector<int>{2048, 3073}));
  EXPECT_EQ(Property(kMarkedPinsProperty), 2);

  diagram_.Link(&diagram_.Node(1), 0, &diagram_.Node(2), 0, {{0, 0}, {10, 0}});
  ComponentNode* nodes[] = {&diagram_.Node(1)};
  element_.CollectConnectionIdsOf(1, nodes);
  EXPECT_EQ(element_.Marks().Connections().Ids(), (std::vector<int>{4097}));
  EXPECT_EQ(Property(kMarkedConnectionsProperty), 1);
}

TEST_F(EditingView, AttachingToItsDiagramSwitchesTheEngineLogOffOnlyInInternalUse) {
  constexpr int kInstanceId = 5;
  constexpr int kLogOff = 0;
  system_.RegisterInstance(kInstanceId, &instance_);
  struct Case {
    const char* what;
    std::optional<int> internalUse;   // the setting's value; none: not set
    int logSwitches;
  };
  for (const Case& c : {Case{"no setting", std::nullopt, 0}, Case{"setting 0", 0, 0}, Case{"setting 1", 1, 1}}) {
    SCOPED_TRACE(c.what);
    system_.SetHandler(FakeSystemService::kReadSetting, [&c](const FakeCall& call) {
      if (!c.internalUse || std::string(call.Arg<const char*>(1)) != "InternalUse")
        return 0;
      *call.Arg<int*>(2) = REG_DWORD;
      *static_cast<int*>(call.Arg<void*>(3)) = *c.internalUse;
      *call.Arg<int*>(4) = sizeof(int);
      return 1;
    });
    instance_.ClearCalls();
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, kInstanceId, nullptr};
    element_.MessageToElObj(context_, 6, 2, &attach);
    ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kSetLogOptions), c.logSwitches);
    if (c.logSwitches) {
      EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kSetLogOptions)->Arg<int>(0), kLogOff);
    }
  }
}

TEST_F(EditingView, WatchPointOnAnOutputFeedsTheWatchComponent) {
  // The element file becomes component 9 of the diagram.
  Diagram::Component watch;
  PinRecord watchInputs[5]{};
  watch.type.tableA = {5, 5, watchInputs};
  ComponentNode record{};
  record.elementId = 0;   // the engine's record of the inserted diagram's own node
  record.kind = KIND_DIAGRAM;
  TypeDescriptor recordType{};
  recordType.tableB = watch.type.tableA;   // seen from inside: its outputs are the watch's inputs
  record.descriptor = &recordType;
  ServeWatchComponent(&watch.node, &record);
  instance_.SetHandler(FakeEngineInstance::kLoadElementFile, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  int name = 0;
  element_.WatchPointsPart().Add(7, 3074, 33, &name, false, &diagram_.Node(0));

  const int64_t key = (int64_t(7) << 32) + 3074;
  ASSERT_EQ(element_.Watches().Entries().count(key), 1u);
  EXPECT_EQ(element_.Watches().Entries().at(key), 9);
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kConnectWithInfo), 1);
  const FakeCall* connect = instance_.LastCall(FakeEngineInstance::kConnectWithInfo);
  EXPECT_EQ(connect->args, (std::vector<int32_t>{7, 2, 9, 4, 0}));
  const FakeCall* configure = instance_.LastCall(FakeEngineInstance::kSendToNode);
  ASSERT_NE(configure, nullptr);
  EXPECT_EQ(configure->Arg<int>(0), 9);
  EXPECT_EQ(watchInputs[4].format, 33);
  EXPECT_EQ(watch.node.x, kWatchComponentPlace.x);
  EXPECT_EQ(watch.node.elementId, 9);
  EXPECT_EQ(diagram_.Node(2).next, &watch.node) << "linked as the last node of the diagram";
  ASSERT_GE(host_.Received().size(), 2u);
  EXPECT_EQ(host_.Received()[0].message, HM_CHANGED);
  EXPECT_EQ(host_.Received()[0].wParam, kChangedWatchInserted);
  EXPECT_EQ(host_.Received()[0].lParam, reinterpret_cast<LPARAM>(&watch.node));

  // An existing watch point without the remove flag: no engine call.
  instance_.ClearCalls();
  element_.WatchPointsPart().Add(7, 3074, 33, &name, false, &diagram_.Node(0));
  EXPECT_EQ(Slots(), (std::vector<int>{})) << instance_.CallLog().Describe();
  // With the remove flag: the watch component goes, the watched component hears of it.
  element_.WatchPointsPart().Add(7, 3074, 33, &name, true, &diagram_.Node(0));
  EXPECT_EQ(element_.Watches().Entries().count(key), 0u);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kRemoveElement)->Arg<int>(0), 9);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kSendGuiToNode)->Arg<int>(0), 7);
}

TEST_F(EditingView, WatchPointOnAnInputFeedsFromEverySource) {
  ComponentNode watchNode{}, record{};
  ServeWatchComponent(&watchNode, &record);
  diagram_.Link(&diagram_.Node(0), 1, &diagram_.Node(2), 1, {{0, 0}, {5, 0}});
  diagram_.Link(&diagram_.Node(1), 0, &diagram_.Node(2), 1, {{0, 0}, {5, 0}});
  diagram_.Link(&diagram_.Node(1), 1, &diagram_.Node(2), 0, {{0, 0}, {5, 0}});   // another input
  // The engine's wires: the drawn ones, and one into the watched input with nothing drawn for it.
  struct EngineWire {
    int source, output, target, input;
  };
  const std::vector<EngineWire> wires{{2, 1, 4, 1}, {3, 0, 4, 1}, {3, 1, 4, 0}, {2, 0, 4, 1}};
  instance_.SetHandler(FakeEngineInstance::kLoadElementFile, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  // A wire's delivery order: 100 + 10 * source + output.
  instance_.SetHandler(FakeEngineInstance::kGetConnectionInfo, [wires](const FakeCall& call) {
    for (const EngineWire& w : wires) {
      if (std::vector<int32_t>{w.source, w.output, w.target, w.input} ==
          std::vector<int32_t>(call.args.begin(), call.args.begin() + 4)) {
        *call.Arg<int*>(4) = 100 + 10 * w.source + w.output;
        return ENGINE_OK;
      }
    }
    return ENGINE_E_INTERNAL;
  });
  element_.WatchPointsPart().Add(4, 2049, 0, nullptr, false, &diagram_.Node(2));
  std::vector<std::vector<int32_t>> asked, connects;
  for (const auto& call : instance_.Calls()) {
    if (call.slot == FakeEngineInstance::kGetConnectionInfo)
      asked.push_back({call.args.begin() + 2, call.args.begin() + 4});
    if (call.slot == FakeEngineInstance::kConnectWithInfo)
      connects.push_back(call.args);
  }
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked, std::vector<std::vector<int32_t>>(asked.size(), {4, 1})) << "only the watched input is asked for";
  EXPECT_EQ(connects, (std::vector<std::vector<int32_t>>{{2, 0, 9, 4, 120}, {2, 1, 9, 4, 121}, {3, 0, 9, 4, 130}}));
}

TEST_F(EditingView, WatchPointActivationAddsItWhenMissing) {
  ComponentNode watchNode{}, record{};
  ServeWatchComponent(&watchNode, &record);
  instance_.SetHandler(FakeEngineInstance::kLoadElementFile, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  element_.WatchPointsPart().SetActive(3, 3072, true, 0, nullptr, &diagram_.Node(1));
  std::vector<std::pair<int, int>> sent;   // {message, intParam} of SendToNode
  for (const auto& call : instance_.Calls())
    if (call.slot == FakeEngineInstance::kSendToNode)
      sent.push_back({call.Arg<BSTMESSAGE*>(1) ? 0 : -1, call.Arg<int>(0)});
  ASSERT_EQ(sent.size(), 4u);   // the level, the instance id, the configuration, then the switch
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kSendToNode)->Arg<int>(0), 9);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kLoadElementFile), 1);
  element_.WatchPointsPart().SetActive(3, 3072, false, 0, nullptr, &diagram_.Node(1));
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kLoadElementFile), 1);   // present: not added again
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSendToNode), 5);
}

TEST_F(EditingView, AWatchPointThatGoesTakesItsComponentOutOfTheDiagram) {
  ComponentNode watchNode{}, record{};
  ServeWatchComponent(&watchNode, &record);
  instance_.SetHandler(FakeEngineInstance::kLoadElementFile, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  ComponentNode& watched = diagram_.Node(1);
  constexpr int kWatchedOutput = kCodeOutputFirst;
  struct Way {
    const char* name;
    std::function<void(WatchPoints&)> remove;
  };
  const std::vector<Way> ways{
      {"the pin's watch point switched off",
       [&](WatchPoints& w) { w.Add(watched.elementId, kWatchedOutput, 0, nullptr, true, &watched); }},
      {"the component's watch points removed", [&](WatchPoints& w) { w.RemoveOf(&watched); }},
      {"every watch point removed", [](WatchPoints& w) { w.RemoveAll(); }},
      {"the component's watch points dropped", [&](WatchPoints& w) { w.ForgetComponent(watched.elementId); }},
      {"the watch points cleared", [](WatchPoints& w) { w.Clear(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    element_.WatchPointsPart().Add(watched.elementId, kWatchedOutput, 0, nullptr, false, &watched);
    ASSERT_EQ(diagram_.Node(2).next, &watchNode);
    system_.ClearCalls();
    instance_.ClearCalls();
    way.remove(element_.WatchPointsPart());
    EXPECT_TRUE(element_.Watches().Entries().empty());
    std::vector<const ComponentNode*> listed;
    for (const ComponentNode* node = diagram_.root.firstNode; node; node = node->next)
      listed.push_back(node);
    EXPECT_EQ(listed, (std::vector<const ComponentNode*>{&diagram_.Node(0), &diagram_.Node(1), &diagram_.Node(2)}))
        << "the watch component's node has left the list";
    ASSERT_EQ(system_.CallCount(FakeSystemService::kFreeNode), 1);
    EXPECT_EQ(system_.LastCall(FakeSystemService::kFreeNode)->Arg<ComponentNode*>(0), &watchNode);
    ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kRemoveElement), 1);
    EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kRemoveElement)->Arg<int>(0), 9);
  }
}

TEST_F(EditingView, CommentCommitWithAnEmptyTextStillReportsTheChange) {
  CommentRecord existing{};
  existing.width = 40;
  diagram_.boundaryType.comments = &existing;
  element_.CommentEditor().Commit("");
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kSetComment), 1);
  const FakeCall* set = instance_.LastCall(FakeEngineInstance::kSetComment);
  EXPECT_EQ(set->Arg<CommentRecord*>(0), nullptr);
  EXPECT_STREQ(set->Arg<const char*>(1), "");
  EXPECT_EQ(set->Arg<const RECT*>(3), nullptr);
  EXPECT_EQ(set->Arg<int>(4), 0);
  EXPECT_EQ(existing.width, 40);   // no rectangle recomputed
  ASSERT_EQ(host_.Received().size(), 1u);
  EXPECT_EQ(host_.Received()[0].message, HM_CHANGED);
  EXPECT_EQ(host_.Received()[0].wParam, 0u);

  element_.CommentEditor().Commit("Hallo");
  EXPECT_EQ(existing.width, 0);   // the new comment (last of the list) is measured again
}

TEST_F(EditingView, AutoScrollTimerEndsWithTheElement) {
  // The timer remembers the element; once the element is gone no tick may reach it. The
  // element goes while it drags the diagram's extent, a drag that scrolls.
  auto element = std::make_unique<TestEdit>();
  element->HoldInstance(&instance_);
  tolq::testing::HostWindow view;
  HWND window = view.hwnd();
  GUIMESSAGE attach{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
  element->MessageToElObj(context_, 6, 2, &attach);
  PickListEntry corner{element->GetPickSegmentId(0), kCodeExtentCorner};
  PickList onCorner{1, &corner};
  element->HitTest(0, &onCorner, nullptr);
  SendMouse(*element, GUIMOUSE_LEFTDOWN, POINT{395, 295});
  ASSERT_EQ(element->Tracker().State(), TrackState::Extent);
  element->Tracker().StartAutoScroll(0);
  element.reset();
  Sleep(150);
  tolq::testing::HostWindow::PumpPending();
  CElemObjectUIEdit second;
  second.Tracker().StartAutoScroll(0);
  second.Tracker().StopAutoScroll();
  SUCCEED();
}

TEST_F(EditingView, PinPointsOfComponentsComeFromTheirSubDiagramEditors) {
  // The sub-diagram's editor answers the query on output 1 at once on input 3.
  engine_.OnRouteOutput([this](SCPU* context, int, int output, void* data, int size) {
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (output != 1 || size != int(sizeof(GUIMESSAGE)) || msg->Message != GUIMSG_PINPOINT)
      return;
    const auto* query = static_cast<const PinPointQuery*>(msg->vpParam);
    POINT answer{100 + query->pinIndex, 200 + query->direction};
    GUIMESSAGE reply{GUIMSG_PINPOINT, nullptr, static_cast<int>(PinSide::Top), &answer};
    element_.MessageToElObj(context, 6, 3, &reply);
  });
  POINT point{};
  PinSide side = PinSide::Right;
  element_.PushContext(context_);   // as inside a delivery to the element
  element_.GetPinPoint(&diagram_.root, &diagram_.Node(1), 2, -1, &point, &side);
  element_.PopContext();
  EXPECT_EQ(point.x, 102);
  EXPECT_EQ(point.y, 199);
  EXPECT_EQ(side, PinSide::Top);

  // A record other than the element's own is not asked: the answer stays empty.
  ComponentRecord other{};
  element_.GetPinPoint(&other, &diagram_.Node(1), 2, -1, &point, &side);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(side, PinSide::Right);
}

TEST_F(EditingView, ConnectionsOfADiagramPinAreRoutedAfresh) {
  PinRecord inputs[1]{}, outputs[1]{};
  inputs[0] = {0, 1, 1, PINSIDE_RIGHT, 1.0, 0.5, 3, 0};   // a diagram output on the right edge
  outputs[0] = {0, 1, 1, PINSIDE_LEFT, 0.0, 0.5, 3, 0};   // a diagram input on the left edge
  diagram_.boundaryType.tableA = {1, 1, inputs};
  diagram_.boundaryType.tableB = {1, 1, outputs};
  ConnectionNode* c = diagram_.Link(&diagram_.boundary, 0, &diagram_.boundary, 0, {{0, 0}, {1, 1}});
  std::vector<POINT> storage;
  system_.SetHandler(FakeSystemService::kResizeConnection, [&storage](const FakeCall& call) {
    auto* node = call.Arg<ConnectionNode*>(0);
    storage.assign(call.Arg<int>(1), POINT{});
    node->points = storage.data();
    node->pointCount = call.Arg<int>(1);
    return 0;
  });
  element_.Rerouting().RerouteConnectionsOf(&diagram_.boundary);
  const std::vector<std::pair<int, int>> expected = {{18, 150}, {21, 150}, {21, 150}, {378, 150}, {378, 150}, {381, 150}};
  ASSERT_EQ(c->pointCount, int(expected.size()));
  for (int i = 0; i < c->pointCount; ++i) {
    EXPECT_EQ(c->points[i].x, expected[i].first) << i;
    EXPECT_EQ(c->points[i].y, expected[i].second) << i;
  }
  ASSERT_FALSE(host_.Received().empty());
  EXPECT_EQ(host_.Received().back().message, HM_CHANGED);
}

TEST_F(EditingView, HitTestFindsTheSegmentAndTheEndPin) {
  diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 0, {{0, 0}, {10, 0}, {10, 40}, {30, 40}, {30, 50}});
  // The owner of a component pin reports its node at once on input 3.
  engine_.OnRouteOutput([this](SCPU* context, int, int output, void* data, int size) {
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (output != 1 || size != int(sizeof(GUIMESSAGE)) || msg->Message != GUIMSG_OWNERNODE)
      return;
    GUIMESSAGE reply{GUIMSG_OWNERNODE, nullptr, 0, &diagram_.Node(msg->intParam - 20)};
    element_.MessageToElObj(context, 6, 3, &reply);
  });
  diagram_.components[1].inputs[1].format = 10;
  diagram_.components[2].inputs[0].format = 11;
  diagram_.components[2].outputs[0].format = 10;

  std::vector<PickListEntry> segment = {{0, 4096}};
  PickList list{1, segment.data()};
  const POINT onVertical{11, 20};
  element_.HitTest(0, &list, &onVertical);
  EXPECT_EQ(element_.LastHit().connectionCode, 4096);
  EXPECT_EQ(element_.HitSegment(), 1);
  EXPECT_TRUE(element_.HitSegmentVertical());
  const POINT offTheRoute{50, 50};
  element_.HitTest(0, &list, &offTheRoute);
  EXPECT_EQ(element_.HitSegment(), -1);

  // Drawing a connection from output 0 (format 10) of component 0: a press on that pin.
  std::vector<PickListEntry> start = {{20, kCodeOutputFirst}};
  PickList startPin{1, start.data()};
  element_.HitTest(0, &startPin, nullptr);
  SendMouse(element_, GUIMOUSE_LEFTDOWN, POINT{100, 50});
  ASSERT_EQ(element_.Tracker().State(), TrackState::DrawingConnection);
  struct Case {
    const char* name;
    int ownerPickId;
    int code;
    bool valid;
    int format;
  };
  const Case cases[] = {
      {"input of the same format", 21, 2049, true, 10},
      {"input of another format", 22, 2048, false, 11},
      {"output to output", 22, 3072, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PickListEntry> pin = {{c.ownerPickId, c.code}};
    PickList pins{1, pin.data()};
    element_.PushContext(context_);
    element_.HitTest(0, &pins, nullptr);
    element_.PopContext();
    EXPECT_EQ(element_.LastEndPin().owner, &diagram_.Node(c.ownerPickId - 20));
    EXPECT_EQ(element_.LastEndPin().format, c.format);
    EXPECT_EQ(element_.LastEndPin().valid, c.valid);
  }
}

TEST_F(EditingView, CollectingTheConnectionsOfAComponent) {
  // Component 1 is fed twice from component 0's output 0 (values 3, then 1) and feeds 2.
  ConnectionNode* first = diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 0, {{0, 0}, {5, 0}});
  ConnectionNode* second = diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 1, {{0, 0}, {6, 0}});
  ConnectionNode* onward = diagram_.Link(&diagram_.Node(1), 0, &diagram_.Node(2), 0, {{0, 0}, {7, 0}});
  ConnectionNode* elsewhere = diagram_.Link(&diagram_.Node(0), 1, &diagram_.Node(2), 1, {{0, 0}, {8, 0}});
  instance_.SetHandler(FakeEngineInstance::kGetConnectionInfo, [](const FakeCall& call) {
    *call.Arg<int*>(4) = call.Arg<int>(3) == 0 && call.Arg<int>(0) == 2 ? 3 : 1;
    return 0;
  });
  std::vector<CollectedConnection> list;
  element_.Rerouting().CollectNodeConnections(&diagram_.root, &diagram_.Node(1), &list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].connection, second);
  EXPECT_EQ(list[0].value, 1);
  EXPECT_EQ(list[1].connection, first);
  EXPECT_EQ(list[1].value, 3);
  EXPECT_EQ(list[2].connection, onward);
  // The shown diagram's connections are detached, the others stay.
  EXPECT_EQ(diagram_.Node(0).outputLists[0], nullptr);
  EXPECT_EQ(diagram_.Node(1).outputLists[0], nullptr);
  EXPECT_EQ(diagram_.Node(0).outputLists[1], elsewhere);
  EXPECT_EQ(system_.CallCount(FakeSystemService::kFreeConnectionNode), 0);

  // Without a list they are freed.
  diagram_.Node(0).outputLists[0] = first;
  first->next = nullptr;
  element_.Rerouting().CollectNodeConnections(&diagram_.root, &diagram_.Node(1), nullptr);
  EXPECT_EQ(system_.CallCount(FakeSystemService::kFreeConnectionNode), 1);
  EXPECT_EQ(diagram_.Node(0).outputLists[0], nullptr);
}

TEST_F(EditingView, ConnectionsFollowMovedComponents) {
  ConnectionNode* both = diagram_.Link(&diagram_.Node(0), 0, &diagram_.Node(1), 0, {{0, 0}, {20, 0}, {20, 30}, {50, 30}});
  ConnectionNode* stretched = diagram_.Link(&diagram_.Node(0), 1, &diagram_.Node(2), 0, {{0, 0}, {20, 0}, {20, 30}, {50, 30}});
  ConnectionNode* seven = diagram_.Link(&diagram_.Node(2), 0, &diagram_.Node(1), 1,
                                        {{0, 0}, {0, 10}, {0, 10}, {0, 30}, {40, 30}, {40, 50}, {40, 60}});
  ConnectionNode* untouched = diagram_.Link(&diagram_.Node(2), 1, &diagram_.Node(2), 1, {{0, 0}, {5, 0}});
  (void)untouched;
  SelectionRecord records[2]{};
  records[0].node = &diagram_.Node(0);
  records[1].node = &diagram_.Node(1);
  element_.Rerouting().MoveConnectionsWithComponents(2, records, POINT{0, 5});
  EXPECT_EQ(both->points[0].y, 5);   // both ends moved: translated
  EXPECT_EQ(both->points[3].y, 35);
  EXPECT_EQ(both->points[3].x, 50);
  EXPECT_EQ(stretched->points[0].y, 5);   // source moved: the first corner follows
  EXPECT_EQ(stretched->points[1].y, 5);
  EXPECT_EQ(stretched->points[3].y, 30);
  EXPECT_EQ(seven->points[6].y, 65);   // target of a seven-point route moved
  EXPECT_EQ(seven->points[5].y, 55);
  EXPECT_EQ(system_.CallCount(FakeSystemService::kFreeConnectionNode), 0);

  // A move that would flip the first segment: the connection is routed afresh.
  records[1].node = nullptr;
  element_.Rerouting().MoveConnectionsWithComponents(1, records, POINT{40, 0});
  EXPECT_GE(system_.CallCount(FakeSystemService::kFreeConnectionNode),
            1);  // the old records went back to the engine
  ConnectionNode* head = diagram_.Node(0).outputLists[1];
  ASSERT_NE(head, nullptr);
  EXPECT_NE(head, stretched);
  EXPECT_EQ(head->target, &diagram_.Node(2));
}

TEST_F(EditingView, WatchComponentWithoutANodeIsTakenOutOfTheEngineAgain) {
  instance_.SetHandler(FakeEngineInstance::kLoadElementFile, [](const FakeCall& call) {
    *call.Arg<int*>(1) = 9;
    return 0;
  });
  // No engine record for the inserted component: no node can be made for it.
  element_.WatchPointsPart().Add(7, 3074, 0, nullptr, false, &diagram_.Node(0));
  EXPECT_TRUE(element_.Watches().Entries().empty());
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kRemoveElement), 1);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kRemoveElement)->Arg<int>(0), 9);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kConnectWithInfo), 0) << "nothing is wired to it";
  EXPECT_EQ(diagram_.Node(2).next, nullptr);
}

// ---------------------------------------------------------------------------------------
// Tab order, pin points of a replaced occurrence, comment rectangles
// ---------------------------------------------------------------------------------------
TEST_F(EditingView, TabOrderIsCollectedFromTheComponentsAndHandedToTheEngine) {
  element_.TabOrderPart().Apply();   // no panel container yet: nothing is asked
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSetTabPosition), 0);

  ContainerRecord panel{0, host_.hwnd()};
  GUIMESSAGE announce{GUIMSG_PANEL1, nullptr, 0, &panel};
  element_.MessageToElObj(context_, 6, 3, &announce);
  int seven = 7, nine = 9, eleven = 11;
  engine_.OnRouteOutput([&](SCPU* context, int, int output, void* data, int) {
    const auto* msg = static_cast<GUIMESSAGE*>(data);
    if (output != 1 || msg->Message != GUIMSG_ZORDER)
      return;
    for (auto [record, order] : {std::pair{&seven, 2}, std::pair{&nine, 0}, std::pair{&eleven, 5}}) {
      GUIMESSAGE report{GUIMSG_ZORDER, nullptr, order, record};
      element_.MessageToElObj(context, 6, 3, &report);
    }
  });
  element_.PushContext(context_);
  element_.TabOrderPart().Apply();
  element_.PopContext();
  std::vector<std::vector<int32_t>> positions;
  for (const auto& call : instance_.Calls())
    if (call.slot == FakeEngineInstance::kSetTabPosition)
      positions.push_back(call.args);
  // Place 1 has no entry; an order number beyond the count is not handed on.
  EXPECT_EQ(positions, (std::vector<std::vector<int32_t>>{{1, 1, 9, 2, 0}, {1, 1, 7, 2, 2}}));

  instance_.ClearCalls();
  element_.PushContext(context_);
  element_.TabOrderPart().Apply();
  element_.PopContext();
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSetTabPosition), 2) << "the list starts empty every time";
}

// The tab-order mode as the user meets it: command 30016 from the user-interface view's menu,
// then a click on the badge over each window component in the order wanted. Three control
// windows stand in for the components: each answers the z-order question with its place
// among the container's children and shows that place on its badge.
class TabOrderMode : public EditingView {
 protected:
  static constexpr int kComponents = 3;
  static constexpr int kIds[kComponents] = {7, 9, 11};
  static constexpr int kBadgeSize = 20, kBadgeStep = 60;

  void SetUp() override {
    EditingView::SetUp();
    HWND view1 = view1_.hwnd();
    GUIMESSAGE host{GUIMSG_HOSTWINDOW, nullptr, 1, &view1};
    element_.MessageToElObj(context_, 6, 2, &host);
    BSTMESSAGE editing{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_EDIT, host_.hwnd()};
    element_.MessageToElObj(context_, 6, 1, &editing);
    panel_.reset(CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 100, 300, 100, view1, nullptr,
                                 nullptr, nullptr));
    for (int i = 0; i < kComponents; ++i) {
      controls_[i].reset(CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, i * kBadgeStep, 0, 40, 20,
                                         panel_.get(), nullptr, nullptr, nullptr));
      badges_[i].reset(CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, i * kBadgeStep, 0, kBadgeSize,
                                       kBadgeSize, view1, nullptr, nullptr, nullptr));
    }
    ContainerRecord container{0, panel_.get()};
    GUIMESSAGE announce{GUIMSG_PANEL1, nullptr, 0, &container};
    element_.MessageToElObj(context_, 6, 3, &announce);
    engine_.OnRouteOutput([this](SCPU* context, int, int output, void* data, int) {
      const auto* msg = static_cast<GUIMESSAGE*>(data);
      if (output != 1)
        return;
      if (msg->Message == GUIMSG_ZORDER)
        for (int i = 0; i < kComponents; ++i) {
          GUIMESSAGE report{GUIMSG_ZORDER, nullptr, Place(i), const_cast<int*>(&kIds[i])};
          element_.MessageToElObj(context, 6, 3, &report);
        }
      if (msg->Message == GUIMSG_BADGES)
        for (int i = 0; i < kComponents; ++i)
          SetWindowTextA(badges_[i].get(), std::to_string(Place(i) + 1).c_str());
      if (msg->Message == GUIMSG_TABORDEREND)
        ++endings_;
    });
  }
  // The component's place among the container's children from the top, 0 the first.
  int Place(int component) const {
    int place = 0;
    for (HWND child = GetWindow(panel_.get(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++place)
      if (child == controls_[component].get())
        return place;
    return -1;
  }
  void ClickBadge(int component) {
    POINT p{component * kBadgeStep + kBadgeSize / 2, kBadgeSize / 2};
    for (int event : {GUIMOUSE_LEFTDOWN, GUIMOUSE_LEFTUP})
      SendMouse(element_, event, p, 1);
  }
  std::vector<int> TabPositions() const {
    std::vector<int> ids;
    for (const auto& call : instance_.Calls())
      if (call.slot == FakeEngineInstance::kSetTabPosition) {
        EXPECT_EQ(call.args[4], static_cast<int32_t>(ids.size()));
        ids.push_back(call.args[2]);
      }
    return ids;
  }

  tolq::testing::HostWindow view1_;
  tolq::UniqueWindow panel_;
  tolq::UniqueWindow controls_[kComponents];
  tolq::UniqueWindow badges_[kComponents];
  int endings_ = 0;
};

TEST_F(TabOrderMode, ClickedBadgesGiveTheControlsTheirOrderAndTheEngineTheTabPositions) {
  element_.PushContext(context_);
  CommandRecord command{0, nullptr, 1, IDC_ED_TAB_ORDER};
  GUIMESSAGE start{GUIMSG_COMMAND, nullptr, 1, &command};
  element_.MessageToElObj(context_, 6, 2, &start);
  instance_.ClearCalls();
  for (int i = 0; i < kComponents; ++i)
    EXPECT_EQ(GetWindowTextLengthA(badges_[i].get()), 1) << "every component shows its badge";

  // Clicked in an order other than their creation: 11, 7, 9.
  const int order[kComponents] = {2, 0, 1};
  for (int k = 0; k < kComponents; ++k) {
    ClickBadge(order[k]);
    EXPECT_EQ(Place(order[k]), k) << "click " << k;
    EXPECT_EQ(endings_, k + 1 == kComponents ? 1 : 0) << "the mode ends after the last click only";
  }
  EXPECT_EQ(TabPositions(), (std::vector<int>{11, 7, 9}));
  RECT clip{}, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  GetClipCursor(&clip);
  EXPECT_TRUE(EqualRect(&clip, &screen)) << "the cursor is free again";
  EXPECT_EQ(GetCapture(), nullptr);

  // A further click is an ordinary one again: the order stays.
  instance_.ClearCalls();
  ClickBadge(0);
  EXPECT_EQ(Place(2), 0);
  EXPECT_TRUE(TabPositions().empty());
  element_.PopContext();
}

TEST_F(EditingView, PinPointsInAReplacedOccurrenceAreAskedAlongItsPath) {
  std::vector<int> path;
  int message = 0;
  instance_.SetHandler(FakeEngineInstance::kDeliverMessage, [&](const FakeCall& call) {
    for (const int* p = call.Arg<const int*>(0); *p; ++p)
      path.push_back(*p);
    message = call.Arg<BSTMESSAGE*>(1)->Message;
    POINT answer{40, 50};
    GUIMESSAGE reply{GUIMSG_PINPOINT, nullptr, static_cast<int>(PinSide::Bottom), &answer};
    element_.MessageToElObj(context_, 6, 3, &reply);
    return 0;
  });
  ComponentRecord other{};
  POINT point{};
  PinSide side = PinSide::Right;
  element_.GetPinPoint(&other, &diagram_.Node(1), 0, 1, &point, &side);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kDeliverMessage), 0) << "no replacement runs";

  element_.Replacement().SetReplacedOccurrence({5, 8, 12});
  element_.GetPinPoint(&other, &diagram_.Node(1), 0, 1, &point, &side);
  EXPECT_EQ(path, (std::vector<int>{5, 8, 3, 1}));
  EXPECT_EQ(message, STDMSG_PINPOINT);
  EXPECT_EQ(point.x, 40);
  EXPECT_EQ(point.y, 50);
  EXPECT_EQ(side, PinSide::Bottom);
  const int enter = FakeEngineInstance::kEnterElement, leave = FakeEngineInstance::kLeaveElement,
            deliver = FakeEngineInstance::kDeliverMessage;
  std::vector<std::pair<int, int>> walk;   // {slot, entered id}
  for (const auto& call : instance_.Calls())
    if (call.slot == enter || call.slot == leave || call.slot == deliver)
      walk.push_back({call.slot, call.slot == enter ? call.Arg<int>(0) : 0});
  EXPECT_EQ(walk,
            (std::vector<std::pair<int, int>>{{leave, 0}, {leave, 0}, {deliver, 0}, {enter, 5}, {enter, 8}}));
}

// The element record of a component already in the diagram wires it by the generic formats
// it shares: a component's framework format with the diagram, an element's element format
// with a component that has a diagram of its own and with the diagram.
TEST_F(EditingView, AnElementRecordWiresTheComponentByItsGenericFormats) {
  constexpr int kFrameworkFormat = -2, kElementFormat = -5000;
  PinRecord diagramInputs[2]{};
  for (int i = 0; i < 2; ++i) {
    diagramInputs[i].flag = 1;
    diagramInputs[i].format = i == 0 ? kFrameworkFormat : kElementFormat;
  }
  diagram_.boundaryType.tableA = {2, 2, diagramInputs};
  diagram_.Node(1).kind = KIND_DIAGRAM;
  diagram_.components[1].inputs[0].flag = 1;
  diagram_.components[1].inputs[0].format = kElementFormat;
  using Wire = std::array<int, 4>;   // source id, output, target id, input
  const int own = diagram_.Node(0).elementId, holder = diagram_.Node(1).elementId;
  struct Case {
    const char* what;
    int kind, format;
    std::vector<Wire> wires;
  };
  const Case cases[] = {
      {"a component's framework format", KIND_DIAGRAM, kFrameworkFormat, {{own, 0, 0, 0}}},
      {"an element's element format", KIND_ELEMENTARY, kElementFormat, {{own, 0, holder, 0}, {own, 0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    diagram_.Node(0).kind = c.kind;
    diagram_.components[0].outputs[0].flag = 1;
    diagram_.components[0].outputs[0].format = c.format;
    instance_.ClearCalls();
    ElementRecord record{own, 0, c.kind, 1};
    struct ViewCommand request{EDMSG_ELEMENTRECORD, 0, 0, &record};
    element_.MessageToElObj(context_, 6, 4, &request);
    std::vector<Wire> wires;
    for (const auto& call : instance_.Calls())
      if (call.slot == FakeEngineInstance::kConnect)
        wires.push_back({call.Arg<int>(0), call.Arg<int>(1), call.Arg<int>(2), call.Arg<int>(3)});
    EXPECT_EQ(wires, c.wires);
  }
}

// A component's replace request that the engine answers with a new component: selected as a
// newly placed component is (GUI 53), the new one reports `reports_`; its resize requests and
// the transforms it is given from then on are kept.
class ReplacingView : public EditingView {
 protected:
  static constexpr int kMadeId = 9, kMadeIdentity = 4;
  struct Resize {
    int elementId, view;
    int grab[2];
    int delta[2];
    bool operator==(const Resize& o) const {
      return elementId == o.elementId && view == o.view && grab[0] == o.grab[0] && grab[1] == o.grab[1] &&
             delta[0] == o.delta[0] && delta[1] == o.delta[1];
    }
  };

  void SetUp() override {
    EditingView::SetUp();
    ServeWatchComponent(&made_, &record_);   // the node the system makes for the new component
    // Both kinds of replacement make the new component kMadeId.
    const auto describeMade = [](const FakeCall& call) {
      int* description = call.Arg<int*>(0);
      description[0] = kMadeId;
      description[kDescriptionIdentity] = kMadeIdentity;
      description[kDescriptionKind] = KIND_DIAGRAM;
      return 0;
    };
    instance_.SetHandler(FakeEngineInstance::kPrepareReplacement, describeMade);
    instance_.SetHandler(FakeEngineInstance::kPrepareNestedReplacement, describeMade);
    instance_.SetHandler(FakeEngineInstance::kSendGuiToNode, [this](const FakeCall& call) {
      const GUIMESSAGE* g = call.Arg<GUIMESSAGE*>(1);
      if (g->Message == GUIMSG_SELECTONLY) {
        selected_ = true;
        for (SelectionRecord r : reports_) {
          r.node = &made_;
          GUIMESSAGE report{GUIMSG_SELECT, nullptr, r.view, &r};
          element_.MessageToElObj(context_, 6, 3, &report);
        }
      } else if (g->Message == GUIMSG_RESIZE) {
        const auto* grab = static_cast<const ResizeRequest*>(g->vpParam);
        const auto* delta = static_cast<const int*>(g->pSender);
        resizes_.push_back({call.Arg<int>(0), g->intParam, {grab ? grab->pickId : -1, grab ? grab->handle : -1},
                            {delta ? delta[0] : -1, delta ? delta[1] : -1}});
      }
      return 0;
    });
    instance_.SetHandler(FakeEngineInstance::kSetElementTransform, [this](const FakeCall& call) {
      if (selected_ && call.Arg<int>(0) == kMadeId)
        placedAfterSelecting_.push_back({call.Arg<int>(1), *call.Arg<const ViewTransform*>(2)});
      return 0;
    });
  }
  // The diagram as it was before a replacement (its three nodes, no new one) and no selection.
  void Restore() {
    std::vector<std::array<SelectionRecord, kViewCount>> unselects;
    for (const SelectionRecord& r : element_.Selection())
      unselects.push_back({SelectionRecord{0, r.pickId, 0, RECT{}, nullptr, 0, 0},
                           SelectionRecord{1, r.pickId, 0, RECT{}, nullptr, 0, 0},
                           SelectionRecord{2, r.pickId, 0, RECT{}, nullptr, 0, 0}});
    for (auto& records : unselects) {
      GUIMESSAGE report{GUIMSG_UNSELECT, nullptr, 0, records.data()};
      element_.MessageToElObj(context_, 6, 3, &report);
    }
    diagram_.root.firstNode = &diagram_.Node(0);
    diagram_.Node(0).next = &diagram_.Node(1);
    diagram_.Node(1).next = &diagram_.Node(2);
    diagram_.Node(2).next = nullptr;
    inner_.firstNode = &innerOld_;   // the first component's own diagram, when it holds one
    innerOld_.next = nullptr;
    made_ = ComponentNode{};
    made_.descriptor = &madeType_;
    selected_ = false;
    placedAfterSelecting_.clear();
  }
  // The request of the component in the diagram's second node, replaced at once.
  bool Replace() {
    ComponentNode target{};
    target.elementId = diagram_.Node(1).elementId;
    Gui41Record request{0, &target, 12, nullptr, nullptr, nullptr, 0};
    GUIMESSAGE replace{GUIMSG_REPLACE, nullptr, 0, &request};
    element_.MessageToElObj(context_, 6, 3, &replace);
    return element_.Replacement().Replace(false);
  }
  // The request of the type of the component the path of element ids reaches, replaced in
  // every occurrence at once.
  bool ReplaceEverywhereAt(std::vector<int> path) {
    int* paths[] = {path.data()};
    int depths[] = {static_cast<int>(path.size())};
    Gui41Record request{-1, nullptr, 12, nullptr, paths, depths, 1};
    GUIMESSAGE replace{GUIMSG_REPLACE, nullptr, 0, &request};
    element_.MessageToElObj(context_, 6, 3, &replace);
    return element_.Replacement().Replace(false);
  }

  // The first component holds a diagram of its own, with one elementary component in it
  // (kInnerId); the engine hands that diagram out for the holder's identity.
  static constexpr int kHolderIdentity = 31, kInnerId = 20;
  ComponentNode& HoldADiagramInTheFirstComponent() {
    innerOld_.elementId = kInnerId;
    innerOld_.kind = KIND_ELEMENTARY;
    ComponentNode& holder = diagram_.Node(0);
    holder.kind = KIND_DIAGRAM;
    holder.identity = kHolderIdentity;
    instance_.SetHandler(FakeEngineInstance::kGetComponent, [this](const FakeCall& call) {
      return reinterpret_cast<intptr_t>(call.Arg<int>(0) == kHolderIdentity ? &inner_ : &diagram_.root);
    });
    return holder;
  }

  ComponentNode made_{}, record_{};
  ComponentNode innerBoundary_{}, innerOld_{};
  ComponentRecord inner_{&innerOld_, &innerBoundary_};
  std::vector<SelectionRecord> reports_;
  std::vector<Resize> resizes_;
  std::vector<std::pair<int, ViewTransform>> placedAfterSelecting_;   // {view, transform}
  bool selected_ = false;
};

// A replacing component that shows itself in the user-interface view settles its size there
// once: GUI 20 with no size change and the bottom-right handle of its first view-1 record.
TEST_F(ReplacingView, AReplacingComponentSettlesItsSizeOnItsFirstViewOneRecord) {
  constexpr int16_t kViewOneSegment = 21, kOtherSegment = 22;
  // A record in view 0 and two in view 1, the first of them empty.
  reports_ = {{0, kOtherSegment, 0, RECT{20, 20, 60, 50}, nullptr, 0, 0},
              {1, kOtherSegment, 0, RECT{}, nullptr, 0, 0},
              {1, kViewOneSegment, 0, RECT{10, 10, 70, 40}, nullptr, 0, 0}};
  ASSERT_TRUE(Replace());
  EXPECT_EQ(made_.elementId, kMadeId);
  ASSERT_EQ(resizes_.size(), 1u);
  EXPECT_TRUE((resizes_[0] == Resize{kMadeId, 1, {kViewOneSegment, static_cast<int>(HandleCode::BottomRight)}, {0, 0}}))
      << resizes_[0].elementId << " view " << resizes_[0].view << " grab " << resizes_[0].grab[0] << ","
      << resizes_[0].grab[1];
}

// A replacing component that leads the diagram view's selection has its top-left corner
// snapped to the symbol raster (10 by 10) there; the user-interface view keeps its place.
TEST_F(ReplacingView, AReplacingComponentThatLeadsTheSelectionSnapsItsCornerToTheRaster) {
  constexpr int16_t kMadeSegment = 22, kLeadingSegment = 5;
  struct Case {
    const char* what;
    RECT reported;
    bool otherLeads;                       // another component selected before, with a lower pick id
    std::optional<POINT> moved;            // the view-0 translation, none when nothing moves
  };
  const Case cases[] = {
      {"off the raster", RECT{23, 17, 63, 47}, false, POINT{-3, -7}},
      {"on the raster", RECT{20, 10, 60, 40}, false, std::nullopt},
      {"another component leads the selection", RECT{23, 17, 63, 47}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restore();
    if (c.otherLeads) {
      SelectionRecord other{0, kLeadingSegment, 0, RECT{101, 101, 141, 131}, &diagram_.Node(0), 0, 0};
      GUIMESSAGE report{GUIMSG_SELECT, nullptr, 0, &other};
      element_.MessageToElObj(context_, 6, 3, &report);
    }
    reports_ = {{0, kMadeSegment, 0, c.reported, nullptr, 0, 0}};
    ASSERT_TRUE(Replace());
    if (!c.moved) {
      EXPECT_TRUE(placedAfterSelecting_.empty());
      continue;
    }
    ASSERT_EQ(placedAfterSelecting_.size(), 1u);
    EXPECT_EQ(placedAfterSelecting_[0].first, 0);
    ViewTransform expected{};
    tolq::SetTranslateTransform(&expected, c.moved->x, c.moved->y);
    EXPECT_EQ(std::memcmp(placedAfterSelecting_[0].second.m, expected.m, sizeof expected.m), 0);
  }
}

// Every occurrence of a type replaced, in the diagram and inside a component's own diagram:
// the new component rises once per level it stands below the top and is set up for its
// level; the whole diagram hears of its base transforms and of the panel container for every
// level, naming it as the sender; it does not select itself; and the component that holds
// its level takes the generic pins it brings to the diagram.
TEST_F(ReplacingView, AReplacedOccurrenceIsSetUpForItsLevel) {
  constexpr int kGenericFormat = -2;
  // The first component holds a diagram of its own; it and the diagram share a generic pin.
  ComponentNode& holder = HoldADiagramInTheFirstComponent();
  diagram_.components[0].outputs[0] = PinRecord{};
  diagram_.components[0].outputs[0].flag = 1;
  diagram_.components[0].outputs[0].format = kGenericFormat;
  PinRecord diagramInput{};
  diagramInput.flag = 1;
  diagramInput.format = kGenericFormat;
  diagram_.boundaryType.tableA = {1, 1, &diagramInput};
  // What the diagram and the new component hear: {message, sender is the new one, view, level}.
  struct Heard {
    int message;
    bool fromMade;
    int param, level;
    bool operator==(const Heard& o) const {
      return message == o.message && fromMade == o.fromMade && param == o.param && level == o.level;
    }
  };
  std::vector<Heard> diagramHeard;
  std::vector<int> madeHeard;
  int sublevel = -1, setupLevel = -1;
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) {
    const GUIMESSAGE* g = call.Arg<GUIMESSAGE*>(0);
    const int level = g->Message == GUIMSG_CONTAINER1 ? static_cast<const ContainerRecord*>(g->vpParam)->level : 0;
    diagramHeard.push_back({g->Message, g->pSender == &made_, g->intParam, level});
    return 0;
  });
  instance_.SetHandler(FakeEngineInstance::kSendGuiToNode, [&](const FakeCall& call) {
    const GUIMESSAGE* g = call.Arg<GUIMESSAGE*>(1);
    if (call.Arg<int>(0) != kMadeId)
      return 0;
    madeHeard.push_back(g->Message);
    if (g->Message == GUIMSG_DISPLAYON)
      sublevel = *static_cast<const int*>(g->vpParam);
    return 0;
  });
  instance_.SetHandler(FakeEngineInstance::kSendToElement, [&](const FakeCall& call) {
    if (call.Arg<int>(0) == kMadeId)
      setupLevel = static_cast<const SetupRecord*>(call.Arg<const void*>(1))->level;
    return 0;
  });
  int risen = 0;
  instance_.SetHandler(FakeEngineInstance::kDeliverMessage, [&](const FakeCall& call) {
    const int* path = call.Arg<const int*>(0);
    int depth = 0;
    while (path[depth])
      ++depth;
    if (depth > 0 && path[depth - 1] == kMadeId && call.Arg<BSTMESSAGE*>(1)->Message == STDMSG_LEVELUP)
      ++risen;
    return 0;
  });

  struct Case {
    const char* what;
    std::vector<int> path;
    bool holderWired;   // the holder's generic output reaches the diagram's generic input
  };
  const Case cases[] = {{"in the diagram", {diagram_.Node(1).elementId}, false},
                        {"inside the first component", {holder.elementId, kInnerId}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restore();
    diagramHeard.clear();
    madeHeard.clear();
    sublevel = setupLevel = -1;
    risen = 0;
    instance_.ClearCalls();
    ASSERT_TRUE(ReplaceEverywhereAt(c.path));
    ASSERT_EQ(made_.elementId, kMadeId);

    const int depth = static_cast<int>(c.path.size());
    EXPECT_EQ(risen, depth);
    EXPECT_EQ(setupLevel, depth);
    EXPECT_EQ(sublevel, depth - 1);
    std::vector<Heard> aboutMade;
    for (const Heard& h : diagramHeard)
      if (h.fromMade)
        aboutMade.push_back(h);
    EXPECT_EQ(aboutMade, (std::vector<Heard>{{GUIMSG_BASETRANSFORM, true, 0, 0},
                                             {GUIMSG_BASETRANSFORM, true, 1, 0},
                                             {GUIMSG_BASETRANSFORM, true, 2, 0},
                                             {GUIMSG_CONTAINER1, true, 1, -1}}));
    for (int message : {GUIMSG_BASETRANSFORM, GUIMSG_SELECTONLY})
      EXPECT_EQ(std::count(madeHeard.begin(), madeHeard.end(), message), 0) << message;
    bool holderWired = false;
    for (const auto& call : instance_.Calls())
      holderWired |= call.slot == FakeEngineInstance::kConnect && call.Arg<int>(0) == holder.elementId &&
                     call.Arg<int>(1) == 0 && call.Arg<int>(2) == 0 && call.Arg<int>(3) == 0;
    EXPECT_EQ(holderWired, c.holderWired);
  }
}

// An occurrence that already holds the new content keeps its node, and the top-level
// component it stands in is set up again all the same, as after a replaced one.
TEST_F(ReplacingView, AnOccurrenceThatKeepsItsNodeHasItsTopLevelComponentSetUpAgain) {
  ComponentNode& holder = HoldADiagramInTheFirstComponent();
  instance_.ClearHandler(FakeEngineInstance::kPrepareNestedReplacement);
  instance_.SetResult(FakeEngineInstance::kPrepareNestedReplacement, ENGINE_S_UNCHANGED);
  std::vector<std::pair<int, const ComponentNode*>> setUp;   // {element id, node}
  instance_.SetHandler(FakeEngineInstance::kSendToElement, [&](const FakeCall& call) {
    const auto* setup = static_cast<const SetupRecord*>(call.Arg<const void*>(1));
    if (setup->message == kSetupMessage)
      setUp.push_back({call.Arg<int>(0), setup->diagramRecord});
    return 0;
  });
  struct Case {
    const char* what;
    std::vector<int> path;
    const ComponentNode* top;
  };
  const Case cases[] = {{"in the diagram", {diagram_.Node(1).elementId}, &diagram_.Node(1)},
                        {"inside the first component", {holder.elementId, kInnerId}, &holder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restore();
    setUp.clear();
    ReplaceEverywhereAt(c.path);
    EXPECT_EQ(made_.elementId, 0);   // nothing new was made
    EXPECT_EQ(setUp, (std::vector<std::pair<int, const ComponentNode*>>{{c.top->elementId, c.top}}));
  }
}

// The host's progress display stands at nine tenths of a replacement's share once the new
// component knows its instance, before it is given its base transforms: for one component
// and for an occurrence of a type replaced everywhere.
TEST_F(ReplacingView, TheProgressReachesNineTenthsBeforeTheNewComponentIsPlaced) {
  constexpr int kIdentifiedPercent = 90;
  // The display's position whenever the new component's base transform of a view went out.
  std::vector<int> progressAtPlacing;
  auto notePlacing = [&](const GUIMESSAGE* g) {
    if (g->Message != GUIMSG_BASETRANSFORM)
      return;
    int last = -1;
    for (const auto& m : host_.Received())
      if (m.message == HM_PROGRESSPOS)
        last = static_cast<int>(m.wParam);
    progressAtPlacing.push_back(last);
  };
  instance_.SetHandler(FakeEngineInstance::kSendGuiToNode, [&](const FakeCall& call) {
    if (call.Arg<int>(0) == kMadeId)
      notePlacing(call.Arg<GUIMESSAGE*>(1));
    return 0;
  });
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) {
    const GUIMESSAGE* g = call.Arg<GUIMESSAGE*>(0);
    if (g->pSender == &made_)
      notePlacing(g);
    return 0;
  });
  enum class Kind { kOne, kEverywhere };
  const struct {
    const char* what;
    Kind kind;
  } cases[] = {{"one component", Kind::kOne}, {"a type everywhere", Kind::kEverywhere}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restore();
    host_.ClearReceived();
    progressAtPlacing.clear();
    if (c.kind == Kind::kOne) {
      ASSERT_TRUE(Replace());
    } else {
      ASSERT_TRUE(ReplaceEverywhereAt({diagram_.Node(1).elementId}));
    }
    EXPECT_EQ(progressAtPlacing, std::vector<int>(kViewCount, kIdentifiedPercent));
  }
}

// The replaced component's marks in the user-interface and print views are drawn again where
// the scrolled view windows show them (their rectangles grown by one), not where they would
// stand unscrolled.
TEST_F(ReplacingView, TheReplacedComponentsMarksAreRedrawnWhereTheScrolledViewsShowThem) {
  constexpr int16_t kOldSegment = 17;
  constexpr int kWindowSide = 400, kScrollRange = 1000;
  struct Case {
    const char* what;
    int view;
    POINT scroll;
  };
  const Case cases[] = {{"user-interface view", 1, {100, 50}}, {"print view", 2, {30, 120}}};
  tolq::testing::HostWindow windows[std::size(cases)];
  const RECT marked{150, 160, 200, 210};
  Restore();
  for (size_t i = 0; i < std::size(cases); ++i) {
    HWND window = windows[i].hwnd();
    GUIMESSAGE attach{GUIMSG_HOSTWINDOW, nullptr, cases[i].view, &window};
    element_.MessageToElObj(context_, 6, 2, &attach);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, kWindowSide, kWindowSide, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetScrollRange(window, SB_HORZ, 0, kScrollRange, TRUE);
    SetScrollRange(window, SB_VERT, 0, kScrollRange, TRUE);
    SetScrollPos(window, SB_HORZ, cases[i].scroll.x, TRUE);
    SetScrollPos(window, SB_VERT, cases[i].scroll.y, TRUE);
    SelectionRecord old{cases[i].view, kOldSegment, 0, marked, &diagram_.Node(1), 0, 0};
    GUIMESSAGE report{GUIMSG_SELECT, nullptr, cases[i].view, &old};
    element_.MessageToElObj(context_, 6, 3, &report);
    ValidateRect(window, nullptr);
  }
  ASSERT_TRUE(Replace());
  const auto invalidated = [](HWND window, POINT p) {
    tolq::UniqueRegion update(CreateRectRgn(0, 0, 0, 0));
    GetUpdateRgn(window, update.get(), FALSE);
    return PtInRegion(update.get(), p.x, p.y) != FALSE;
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const POINT scroll = cases[i].scroll;
    HWND window = windows[i].hwnd();
    EXPECT_TRUE(invalidated(window, POINT{marked.left - 1 - scroll.x, marked.top - 1 - scroll.y}));
    EXPECT_TRUE(invalidated(window, POINT{marked.right - scroll.x, marked.bottom - scroll.y}));
    EXPECT_FALSE(invalidated(window, POINT{marked.right - 1, marked.bottom - 1}));   // where it stands unscrolled
    // The view windows go with this test.
    HWND none = nullptr;
    GUIMESSAGE detach{GUIMSG_HOSTWINDOW, nullptr, cases[i].view, &none};
    element_.MessageToElObj(context_, 6, 2, &detach);
  }
}

// Pasted components that show themselves in the user-interface view each settle their size
// there, and the tab order of the window components is handed to the engine again. The
// host's progress display moves on between the views a new component is shown in.
TEST_F(EditingView, PastedComponentsSettleEveryViewOneRecordAndRenewTheTabOrder) {
  constexpr int kCopyInstanceId = 6;
  constexpr int kCopies = 2;
  static constexpr int kPastedIds[kCopies] = {9, 10};
  constexpr int kInsertedId = 11;
  constexpr int16_t kViewZeroSegments[kCopies] = {31, 32}, kViewOneSegments[kCopies] = {41, 42};
  tolq::testing::FakeEngineInstance copies{kCopyInstanceId};
  system_.RegisterInstance(kCopyInstanceId, &copies);
  system_.SetResult(FakeSystemService::kGetCopyCount, kCopies);
  system_.SetHandler(FakeSystemService::kGetCopyEntries, [](const FakeCall& call) {
    for (int i = 0; i < kCopies; ++i) {
      call.Arg<int*>(0)[i] = KIND_DIAGRAM;
      call.Arg<int*>(1)[i] = i;
    }
    return kCopyInstanceId;
  });
  instance_.SetHandler(FakeEngineInstance::kInsertCopies, [](const FakeCall& call) {
    for (int k = 0; k < call.Arg<int>(3); ++k) {
      call.Arg<int*>(0)[k] = kPastedIds[k];
      call.Arg<int*>(1)[k] = k + 1;
    }
    return 0;
  });
  ComponentNode made[kCopies + 1]{}, record{};   // the pasted ones, then one inserted
  for (ComponentNode& node : made)
    node.descriptor = &madeType_;
  int nodesMade = 0;
  system_.SetHandler(FakeSystemService::kNewComponentNode,
                     [&](const FakeCall&) { return reinterpret_cast<intptr_t>(&made[nodesMade++]); });
  instance_.SetHandler(FakeEngineInstance::kGetComponentAt,
                       [&](const FakeCall&) { return reinterpret_cast<intptr_t>(&record); });
  // Each copy, selected as a newly placed component is (GUI 53), reports a record in view 0
  // and one with a face in view 1.
  std::vector<std::pair<int, int>> settled;   // {element id, grabbed pick id}
  // Per view, the progress shown when a new component learned that view's host window.
  std::map<int, std::vector<int>> progressAtHost;
  auto lastProgress = [&] {
    int last = -1;
    for (const auto& m : host_.Received())
      if (m.message == HM_PROGRESSPOS)
        last = static_cast<int>(m.wParam);
    return last;
  };
  instance_.SetHandler(FakeEngineInstance::kSendGuiToNode, [&](const FakeCall& call) {
    const int id = call.Arg<int>(0);
    const GUIMESSAGE* g = call.Arg<GUIMESSAGE*>(1);
    const int k = id == kPastedIds[0] ? 0 : 1;
    if (g->Message == GUIMSG_HOSTWINDOW)
      progressAtHost[g->intParam].push_back(lastProgress());
    if (g->Message == GUIMSG_SELECTONLY && id != kInsertedId) {
      SelectionRecord reports[] = {{0, kViewZeroSegments[k], 0, RECT{20, 20, 60, 50}, &made[k], 0, 0},
                                   {1, kViewOneSegments[k], 0, RECT{10, 10, 70, 40}, &made[k], 0, 0}};
      for (SelectionRecord& r : reports) {
        GUIMESSAGE report{GUIMSG_SELECT, nullptr, r.view, &r};
        element_.MessageToElObj(context_, 6, 3, &report);
      }
    } else if (g->Message == GUIMSG_RESIZE) {
      const auto* grab = static_cast<const ResizeRequest*>(g->vpParam);
      EXPECT_EQ(g->intParam, 1);
      EXPECT_EQ(grab->handle, static_cast<int>(HandleCode::BottomRight));
      settled.push_back({id, grab->pickId});
    }
    return 0;
  });
  // The panel container of the user-interface view: the tab order asks its components.
  ContainerRecord panel{0, host_.hwnd()};
  GUIMESSAGE announce{GUIMSG_PANEL1, nullptr, 0, &panel};
  element_.MessageToElObj(context_, 6, 3, &announce);
  int tabOrderQuestions = 0;
  engine_.OnRouteOutput([&](SCPU*, int, int output, void* data, int) {
    if (output == 1 && static_cast<GUIMESSAGE*>(data)->Message == GUIMSG_ZORDER)
      ++tabOrderQuestions;
  });

  struct ViewCommand paste{EDMSG_VIEWCOMMAND, 0, EDVIEW_PASTE, nullptr};
  element_.MessageToElObj(context_, 6, 4, &paste);
  ASSERT_EQ(nodesMade, kCopies);
  EXPECT_EQ(settled, (std::vector<std::pair<int, int>>{{kPastedIds[0], kViewOneSegments[0]},
                                                       {kPastedIds[1], kViewOneSegments[1]}}));
  EXPECT_EQ(tabOrderQuestions, 1);
  // 70 % of the display for the components, 30 % each: a tenth of a share after the first
  // two host windows.
  EXPECT_EQ(progressAtHost[2], (std::vector<int>{74, 89}));

  // The copy buffer's one component dropped on the user-interface view: the display shows
  // 96 % once it learned the host window of view 0.
  system_.SetHandler(FakeSystemService::kGetSingleCopy, [](const FakeCall& call) {
    *call.Arg<int*>(0) = KIND_DIAGRAM;
    *call.Arg<int*>(1) = 0;
    return kCopyInstanceId;
  });
  instance_.SetHandler(FakeEngineInstance::kInsertComponent, [](const FakeCall& call) {
    call.Arg<int*>(0)[0] = kInsertedId;
    return 0;
  });
  progressAtHost.clear();
  POINT screen{30, 30};
  ClientToScreen(host_.hwnd(), &screen);
  struct ViewCommand drop{EDMSG_DROP, 1, 1, &screen};
  element_.MessageToElObj(context_, 6, 4, &drop);
  ASSERT_EQ(nodesMade, kCopies + 1);
  EXPECT_EQ(progressAtHost[0], std::vector<int>{95});
  EXPECT_EQ(progressAtHost[1], std::vector<int>{96});
  // The pasted nodes and what answered for them live in this test only.
  diagram_.Node(2).next = nullptr;
  system_.RegisterInstance(kCopyInstanceId, nullptr);
  system_.ClearHandler(FakeSystemService::kNewComponentNode);
  for (int slot : {FakeEngineInstance::kGetComponentAt, FakeEngineInstance::kSendGuiToNode})
    instance_.ClearHandler(slot);
  engine_.OnRouteOutput(nullptr);
}

// A copy whose type may stand only once (on a level, of its library on a level, in the whole
// hierarchy) is refused where another of its class stands: dropped on the user-interface view
// (which never asks) it is not inserted, dropped on a component of the diagram or the print
// view and answered "Ja" it does not replace that component (which itself does not count).
TEST_F(SelectingView, ACopyThatMayStandOnlyOnceIsRefusedBesideOneOfItsClass) {
  constexpr int kCopyInstanceId = 6, kCopiedIndex = 3;
  // The identities of the elements that name a class: the copy's, the target's, the other's.
  constexpr int kCopiedElement = 70, kTargetElement = 71, kOtherElement = 72;
  constexpr int kTargetDiagram = 101, kOtherDiagram = 102;
  constexpr DWORD kClass = 0x51, kOtherClass = 0x52;
  constexpr int kNumber = 1, kOtherNumber = 2;
  struct Class {
    DWORD clsid;
    int number;
  };
  std::map<int, Class> classes{{kCopiedElement, {kClass, kNumber}}, {kTargetElement, {kClass, kNumber}}};
  auto answerClasses = [&classes](FakeEngineInstance& instance) {
    instance.SetHandler(FakeEngineInstance::kGetComponentClsid, [&classes](const FakeCall& call) {
      DWORD* out = call.Arg<DWORD*>(0);
      const auto found = classes.find(call.Arg<int>(1));
      out[0] = found != classes.end() ? found->second.clsid : 0;
      out[1] = out[2] = out[3] = 0;
      return 0;
    });
    instance.SetHandler(FakeEngineInstance::kGetComponentNumber, [&classes](const FakeCall& call) {
      const auto found = classes.find(call.Arg<int>(0));
      return static_cast<intptr_t>(found != classes.end() ? found->second.number : 0);
    });
  };
  // The shown diagram: its first two components stand for one element each, in diagrams of
  // their own whose second node is that element. The copy is dropped on the second; the
  // first, met before it, is the other.
  struct Inner {
    ComponentNode first{}, element{};
    ComponentRecord record{};
  };
  Inner inner[2];
  const int innerIds[2] = {kOtherDiagram, kTargetDiagram}, elementIds[2] = {kOtherElement, kTargetElement};
  for (int i = 0; i < 2; ++i) {
    inner[i].first.next = &inner[i].element;
    inner[i].element.identity = elementIds[i];
    inner[i].record.firstNode = &inner[i].first;
    diagram_.Node(i).kind = KIND_DIAGRAM;
    diagram_.Node(i).identity = innerIds[i];
    diagram_.components[i].type.flags = TYPEFLAG_SINGLEELEMENT;
  }
  instance_.SetHandler(FakeEngineInstance::kGetComponent, [&](const FakeCall& call) {
    const int identity = call.Arg<int>(0);
    return reinterpret_cast<intptr_t>(identity == kOtherDiagram    ? &inner[0].record
                                      : identity == kTargetDiagram ? &inner[1].record
                                                                   : &diagram_.root);
  });
  answerClasses(instance_);
  // The copy buffer's one component: a diagram whose second node is its element.
  tolq::testing::FakeEngineInstance copies{kCopyInstanceId};
  system_.RegisterInstance(kCopyInstanceId, &copies);
  system_.SetHandler(FakeSystemService::kGetSingleCopy, [](const FakeCall& call) {
    *call.Arg<int*>(0) = KIND_DIAGRAM;
    *call.Arg<int*>(1) = kCopiedIndex;
    return kCopyInstanceId;
  });
  TypeDescriptor copiedType{}, elementType{};
  ComponentNode copiedBoundary{}, copiedFirst{}, copiedElement{};
  copiedBoundary.descriptor = &copiedType;
  copiedBoundary.kind = KIND_DIAGRAM;
  copiedFirst.kind = KIND_ELEMENTARY;
  copiedFirst.next = &copiedElement;
  copiedElement.kind = KIND_ELEMENTARY;
  copiedElement.identity = kCopiedElement;
  copiedElement.descriptor = &elementType;
  ComponentRecord copied{&copiedFirst, &copiedBoundary};
  copies.SetHandler(FakeEngineInstance::kGetComponent, [&](const FakeCall& call) {
    return reinterpret_cast<intptr_t>(call.Arg<int>(0) == kCopiedIndex ? &copied : nullptr);
  });
  answerClasses(copies);

  struct Case {
    const char* what;
    int view;
    int copiedFlags, elementFlags;
    Class other;
    bool refused;
  };
  const int inHierarchy = TYPEFLAG_ONEINHIERARCHY | TYPEFLAG_SINGLEELEMENT;
  const Case cases[] = {
      {"once on a level, another of its class and number stands", 0, TYPEFLAG_ONEPERLEVEL, 0, {kClass, kNumber}, true},
      {"once on a level, only the replaced one is of its class", 0, TYPEFLAG_ONEPERLEVEL, 0, {kOtherClass, kNumber}, false},
      {"once on a level, another number of its class", 0, TYPEFLAG_ONEPERLEVEL, 0, {kClass, kOtherNumber}, false},
      {"once per library on a level, another number of its class", 0, TYPEFLAG_ONEPERLEVELLIB, 0, {kClass, kOtherNumber}, true},
      {"an element of the copy once in the hierarchy", 0, 0, inHierarchy, {kClass, kNumber}, true},
      {"nothing restricted", 0, 0, 0, {kClass, kNumber}, false},
      {"on the user-interface view beside one of its class", 1, TYPEFLAG_ONEPERLEVEL, 0, {kOtherClass, kNumber}, true},
      {"on the user-interface view, an element once in the hierarchy", 1, 0, inHierarchy, {kOtherClass, kNumber}, true},
      {"on the user-interface view, nothing restricted", 1, 0, 0, {kClass, kNumber}, false},
      {"on the print view, once on a level, another of its class stands", 2, TYPEFLAG_ONEPERLEVEL, 0, {kClass, kNumber}, true},
      {"on the print view, nothing restricted", 2, 0, 0, {kClass, kNumber}, false},
  };
  reportsEveryView_ = true;
  HWND printWindow = host_.hwnd();   // the print view is shown in the diagram view's window
  GUIMESSAGE printHost{GUIMSG_HOSTWINDOW, nullptr, 2, &printWindow};
  element_.MessageToElObj(context_, 6, 2, &printHost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (StandInComponent& component : components_)
      component.selected = false;   // a replaced component's records went without its report
    copiedType.flags = c.copiedFlags;
    elementType.flags = c.elementFlags;
    classes[kOtherElement] = c.other;
    instance_.ClearCalls();
    POINT screen{160, 60};   // on the second component
    ClientToScreen(host_.hwnd(), &screen);
    tolq::testing::MessageBoxCapture boxes;
    boxes.Script({IDYES});
    struct ViewCommand drop{EDMSG_DROP, c.view, 1, &screen};
    element_.MessageToElObj(context_, 6, 4, &drop);
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
      texts.push_back(box.caption + ": " + box.text);
    std::vector<std::string> expected;
    if (c.view != SHELL_VIEW)
      expected.push_back("Tolq: Wollen Sie die markierte Modan ersetzen?");
    if (c.refused)
      expected.push_back("Tolq Information: Die Modan kann nicht eingefügt werden, da die \nWevra eine Modan enthält, "
                         "die mit der \neinzufügenden Modan nicht kompatibel ist.");
    EXPECT_EQ(texts, expected);
    const int engineSlot =
        c.view == SHELL_VIEW ? FakeEngineInstance::kInsertComponent : FakeEngineInstance::kPrepareReplacement;
    EXPECT_EQ(instance_.CallCount(engineSlot), c.refused ? 0 : 1);
  }
  system_.RegisterInstance(kCopyInstanceId, nullptr);
  for (int slot : {FakeEngineInstance::kGetComponent, FakeEngineInstance::kGetComponentClsid,
                   FakeEngineInstance::kGetComponentNumber})
    instance_.ClearHandler(slot);
}

TEST_F(EditingView, CommentRectangleIsMeasuredWithTheDefaultFont) {
  char text[] = "Zähler läuft";
  CommentRecord c = CommentAt(text, POINT{100, 50});
  const RECT r = MeasureComment(&c);
  EXPECT_STREQ(c.font.lfFaceName, "Arial");
  EXPECT_EQ(c.font.lfHeight, -11);
  EXPECT_GT(c.width, 2);
  EXPECT_GT(c.height, 0);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 100 + c.width);
  EXPECT_EQ(r.bottom, 50 + c.height);

  const int lower = c.width;
  c.flags = COMMENTFLAG_CAPITALS;
  c.width = 0;
  MeasureComment(&c);
  EXPECT_GT(c.width, lower) << "capitals are measured upper-cased";
  EXPECT_STREQ(c.text, "Zähler läuft") << "the text itself stays";

  c.width = 7;   // a kept measure is used as it is
  const RECT kept = MeasureComment(&c);
  EXPECT_EQ(kept.right - kept.left, 7);
}
