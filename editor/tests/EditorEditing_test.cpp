// Editing a real engine diagram with the mouse and with the requests of other elements: one
// rubber band over two components, the extent handle, diagram pins added, moved and removed,
// wires made and taken away on request, comments edited in place, a double click on a
// component and an area of the view copied as a picture.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/MessagePump.h"
#include "testing/framework/PointerHeld.h"
#include "testing/framework/UserInput.h"
#include "testing/framework/WindowMessageWatch.h"
#include "testing/framework/WindowPicture.h"

#include "engine/include/EditorRequests.h"
#include "base/BmpImage.h"
#include "CommentGeometry.h"
#include "dialogs/DataSheet.h"
#include "EditorRes.h"
#include "base/Handles.h"
#include "ElemObjectUIEdit.h"
#include "testing/editor/EngineEditorFixture.h"
#include "testing/framework/SheetDriver.h"
#include "testing/editor/TwoAdders.h"

namespace {

using tolq::editor::ForEachConnection;
using tolq::editor::PinOf;
using tolq::editor::kCodeInputFirst;
using tolq::editor::kCodeOutputFirst;
using tolq::editor::testing::Connections;
using tolq::editor::testing::DrawnConnections;
using tolq::editor::testing::PinCode;

int Marked(HWND window, const char* property) {
  return static_cast<int>(reinterpret_cast<intptr_t>(GetPropA(window, property)));
}

// The sizes the editor reports with HM_GROWEXTENT and HM_SETEXTENT, read while the message is
// handled (the record lives on the editor's stack).
class ExtentRecorder {
 public:
  explicit ExtentRecorder(HWND window)
      : watch_(window, [this](UINT message, WPARAM wParam, LPARAM) {
          if (wParam && (message == HM_GROWEXTENT || message == HM_SETEXTENT))
            (message == HM_GROWEXTENT ? grown : set).push_back(*reinterpret_cast<const ViewSize*>(wParam));
        }) {}

  std::vector<ViewSize> grown, set;

 private:
  tolq::testing::WindowMessageWatch watch_;
};

class EditedDiagram : public DrawnConnections {
 protected:
  void Band(POINT from, POINT to) {
    Mouse(GUIMOUSE_LEFTDOWN, from);
    Mouse(GUIMOUSE_MOVE, to);
    Mouse(GUIMOUSE_LEFTUP, to);
  }
  void Drag(POINT from, POINT via, POINT to) {
    Mouse(GUIMOUSE_LEFTDOWN, from);
    Mouse(GUIMOUSE_MOVE, via);
    Mouse(GUIMOUSE_MOVE, to);
    Mouse(GUIMOUSE_LEFTUP, to);
  }
  const PinTable& DiagramInputs() const { return root_->boundary->descriptor->tableB; }
  const PinTable& DiagramOutputs() const { return root_->boundary->descriptor->tableA; }
  bool Wired(int source, int output, int target, int input) const {
    int info = 0;
    return instance_->GetConnectionInfo(source, output, target, input, &info) == ENGINE_OK;
  }
  ConnectionNode* OnlyConnection() const {
    ConnectionNode* found = nullptr;
    ForEachConnection(root_, [&](ConnectionNode* c, int) {
      found = c;
      return false;
    });
    return found;
  }
  // A wire from the first adder to the second, routed over them: up, across at y 60, down
  // again; `left` and `right` are the x of its two vertical runs.
  struct RouteOverAdders {
    ConnectionNode* connection;
    LONG left, right;
  };
  RouteOverAdders WireOverTheAdders() {
    ComponentNode* a = placed_[0];
    ComponentNode* b = placed_[1];
    WireRequest wire{a->elementId, SumOutput(), b->elementId, ValueInput(), FORMAT_INTEGER, 1};
    Request(EDMSG_CONNECT, 0, 0, &wire);
    ConnectionNode* c = OnlyConnection();
    if (!c)
      return {nullptr, 0, 0};
    const POINT first = c->points[0], last = c->points[c->pointCount - 1];
    const LONG left = first.x + 20, right = last.x - 20;
    std::vector<POINT> over{first, {left, first.y}, {left, 60}, {right, 60}, {right, last.y}, last};
    ConnectionPointsRequest points{a->elementId, SumOutput(), b->elementId, ValueInput(),
                                   static_cast<int>(over.size()), over.data()};
    Request(EDMSG_CONNECTIONPOINTS, 0, 0, &points);
    return {OnlyConnection(), left, right};
  }
  // A comment with the text at the point, its pick area made by the views' change.
  void PlaceComment(const char* text, POINT at) {
    CommentRecord model{};
    model.x = at.x;
    model.y = at.y;
    instance_->SetComment(nullptr, text, &model, nullptr, 0);
    GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, 0, nullptr};
    instance_->SendGuiMessage(&changed);
  }
  HWND CommentEdit() const { return FindWindowExA(host_.hwnd(), nullptr, "EDIT", nullptr); }
  std::vector<std::string> CommentTexts() const {
    std::vector<std::string> texts;
    for (CommentRecord* c = root_->boundary->descriptor->comments; c; c = c->next)
      texts.emplace_back(c->text ? c->text : "");
    return texts;
  }
};

TEST_F(EditedDiagram, OneRubberBandOverTwoComponentsSelectsBoth) {
  // Both adders, their pins and the connection between them lie in the band: each adder
  // must find itself in the pick list.
  DrawWireBetweenAdders();
  ASSERT_EQ(Connections(root_).size(), 1u);
  Band({30, 30}, {330, 170});
  EXPECT_EQ(Marked(host_.hwnd(), tolq::editor::kMarkedComponentsProperty), 2);
}

TEST_F(EditedDiagram, TheExtentHandleStopsAt71) {
  // The frame is 400 by 300: its handles lie 21 units inside the right and bottom edges.
  struct Case {
    const char* handle;
    POINT grab;
    ViewSize expected;
  };
  const Case cases[] = {
      {"corner", {379, 279}, {71, 71}},
      {"right edge", {379, 150}, {71, 279}},
      {"bottom edge", {150, 279}, {379, 71}},
  };
  for (const Case& c : cases) {
    ExtentRecorder extents(host_.hwnd());
    Drag(c.grab, {200, 150}, {5, 3});
    ASSERT_FALSE(extents.grown.empty()) << c.handle;
    EXPECT_EQ(extents.grown.back().width, c.expected.width) << c.handle;
    EXPECT_EQ(extents.grown.back().height, c.expected.height) << c.handle;
    ASSERT_EQ(extents.set.size(), 1u) << c.handle;
    EXPECT_EQ(extents.set.back().width, c.expected.width) << c.handle;
    EXPECT_EQ(extents.set.back().height, c.expected.height) << c.handle;
  }
}

TEST_F(EditedDiagram, DiagramPinsAndWiresOnRequest) {
  ComponentNode* a = placed_[0];
  ComponentNode* b = placed_[1];
  const int sum = PinCode(a, "Summe") - kCodeOutputFirst;
  const int value = PinCode(b, "Wert") - kCodeInputFirst;
  const int inputsBefore = DiagramInputs().count, outputsBefore = DiagramOutputs().count;

  // A diagram input on the left edge, half way down; a diagram output on the right edge.
  DiagramPinRequest input{0.0, 0.5, FORMAT_INTEGER};
  Request(EDMSG_ADDDIAGRAMOUTPUT, 0, 0, &input);
  ASSERT_EQ(DiagramInputs().count, inputsBefore + 1);
  const PinRecord& in = DiagramInputs().pins[inputsBefore];
  EXPECT_EQ(in.side, PINSIDE_LEFT);
  EXPECT_EQ(in.format, FORMAT_INTEGER);
  EXPECT_DOUBLE_EQ(in.y, 0.5);
  DiagramPinRequest output{1.0, 0.25, FORMAT_INTEGER};
  Request(EDMSG_ADDDIAGRAMINPUT, 0, 0, &output);
  ASSERT_EQ(DiagramOutputs().count, outputsBefore + 1);
  EXPECT_EQ(DiagramOutputs().pins[outputsBefore].side, PINSIDE_RIGHT);

  // Wires between the components and from the new diagram input, drawn and in the engine.
  WireRequest adders{a->elementId, sum, b->elementId, value, FORMAT_INTEGER, 1};
  Request(EDMSG_CONNECT, 0, 0, &adders);
  EXPECT_TRUE(Wired(a->elementId, sum, b->elementId, value));
  WireRequest fromDiagram{0, inputsBefore, a->elementId, PinCode(a, "Wert") - kCodeInputFirst, FORMAT_INTEGER, 1};
  Request(EDMSG_CONNECT, 0, 0, &fromDiagram);
  EXPECT_TRUE(Wired(0, inputsBefore, a->elementId, fromDiagram.input));
  EXPECT_EQ(Connections(root_).size(), 2u);

  // New points for the adders' connection: taken when its ends stay, refused otherwise.
  ConnectionNode* between = nullptr;
  ForEachConnection(root_, [&](ConnectionNode* c, int) {
    if (c->source == a)
      between = c;
    return between == nullptr;
  });
  ASSERT_NE(between, nullptr);
  ASSERT_GE(between->pointCount, 2);
  const POINT first = between->points[0], last = between->points[between->pointCount - 1];
  const POINT middle{(first.x + last.x) / 2, 60};
  std::vector<POINT> detour{first, {middle.x, first.y}, middle, {middle.x, last.y}, last};
  ConnectionPointsRequest moved{a->elementId, sum, b->elementId, value, static_cast<int>(detour.size()), detour.data()};
  Request(EDMSG_CONNECTIONPOINTS, 0, 0, &moved);
  between = nullptr;
  ForEachConnection(root_, [&](ConnectionNode* c, int) {
    if (c->source == a)
      between = c;
    return between == nullptr;
  });
  ASSERT_NE(between, nullptr);
  ASSERT_EQ(between->pointCount, 5);
  EXPECT_EQ(between->points[2].y, 60);
  std::vector<POINT> elsewhere{{first.x, first.y + 5}, middle, last};
  ConnectionPointsRequest refused{a->elementId, sum, b->elementId, value, 3, elsewhere.data()};
  Request(EDMSG_CONNECTIONPOINTS, 0, 0, &refused);
  EXPECT_EQ(between->pointCount, 5) << "the first point differs: nothing changes";

  // Disconnecting takes the drawn connection and the engine's wire away.
  Request(EDMSG_DISCONNECT, 0, 0, &adders);
  EXPECT_FALSE(Wired(a->elementId, sum, b->elementId, value));
  EXPECT_EQ(Connections(root_).size(), 1u);

  // Removing the new diagram pins again (the wire from the input goes with it).
  int inputIndex = inputsBefore, outputIndex = outputsBefore;
  Request(EDMSG_DELETEDIAGRAMINPUT, 0, 0, &inputIndex);
  Request(EDMSG_DELETEDIAGRAMOUTPUT, 0, 0, &outputIndex);
  EXPECT_EQ(DiagramInputs().count, inputsBefore);
  EXPECT_EQ(DiagramOutputs().count, outputsBefore);
  EXPECT_TRUE(Connections(root_).empty());
}

TEST_F(EditedDiagram, RequestsThatNameNothingChangeNothing) {
  ComponentNode* a = placed_[0];
  ComponentNode* b = placed_[1];
  const int sum = PinCode(a, "Summe") - kCodeOutputFirst;
  const int value = PinCode(b, "Wert") - kCodeInputFirst;
  WireRequest wire{a->elementId, sum, b->elementId, value, FORMAT_INTEGER, 1};
  Request(EDMSG_CONNECT, 0, 0, &wire);
  ASSERT_EQ(Connections(root_).size(), 1u);
  const std::vector<std::vector<int>> connections = Connections(root_);
  const int inputs = DiagramInputs().count, outputs = DiagramOutputs().count;
  const int pointCount = OnlyConnection()->pointCount;

  DiagramPinRequest outside{1.5, 0.5, FORMAT_INTEGER}, notANumber{0.0, std::nan(""), FORMAT_INTEGER};
  WireRequest noSuchSource{999, sum, b->elementId, value, FORMAT_INTEGER, 1};
  WireRequest noSuchOutput{a->elementId, 40, b->elementId, value, FORMAT_INTEGER, 1};
  WireRequest negativeInput{a->elementId, sum, b->elementId, -1, FORMAT_INTEGER, 1};
  WireRequest countZero{a->elementId, sum, b->elementId, value, FORMAT_INTEGER, 0};
  int farIndex = 500, negativeIndex = -1;
  POINT two[2] = {{0, 0}, {1, 1}};
  ConnectionPointsRequest noPoints{a->elementId, sum, b->elementId, value, 0, two};
  ConnectionPointsRequest nullPoints{a->elementId, sum, b->elementId, value, 2, nullptr};
  ConnectionPointsRequest badOutput{a->elementId, 77, b->elementId, value, 2, two};
  ConnectionPointsRequest tooMany{a->elementId, sum, b->elementId, value, 1 << 20, two};
  ElementRecord noElement{4711, 0, KIND_DIAGRAM, 1};
  struct Case {
    const char* what;
    int message;
    int view;
    void* data;
  };
  const Case cases[] = {
      {"add input without data", EDMSG_ADDDIAGRAMOUTPUT, 0, nullptr},
      {"add input beyond the frame", EDMSG_ADDDIAGRAMOUTPUT, 0, &outside},
      {"add output at no number", EDMSG_ADDDIAGRAMINPUT, 0, &notANumber},
      {"add input in view 5", EDMSG_ADDDIAGRAMOUTPUT, 5, &outside},
      {"connect without data", EDMSG_CONNECT, 0, nullptr},
      {"connect an unknown element", EDMSG_CONNECT, 0, &noSuchSource},
      {"connect an output the source lacks", EDMSG_CONNECT, 0, &noSuchOutput},
      {"connect a negative input", EDMSG_CONNECT, 0, &negativeInput},
      {"disconnect with count 0", EDMSG_DISCONNECT, 0, &countZero},
      {"disconnect an unknown element", EDMSG_DISCONNECT, 0, &noSuchSource},
      {"delete a diagram input beyond the table", EDMSG_DELETEDIAGRAMINPUT, 0, &farIndex},
      {"delete a negative diagram output", EDMSG_DELETEDIAGRAMOUTPUT, 0, &negativeIndex},
      {"delete without data", EDMSG_DELETEDIAGRAMINPUT, 0, nullptr},
      {"points: count 0", EDMSG_CONNECTIONPOINTS, 0, &noPoints},
      {"points: none", EDMSG_CONNECTIONPOINTS, 0, &nullPoints},
      {"points: output beyond the lists", EDMSG_CONNECTIONPOINTS, 0, &badOutput},
      {"points: count beyond reason", EDMSG_CONNECTIONPOINTS, 0, &tooMany},
      {"element record of no element", EDMSG_ELEMENTRECORD, 0, &noElement},
      {"element record without data", EDMSG_ELEMENTRECORD, 0, nullptr},
      {"extent without data", EDMSG_EXTENT, 0, nullptr},
      {"unknown message", 99, 0, &wire},
  };
  for (const Case& c : cases) {
    Request(c.message, c.view, 0, c.data);
    EXPECT_EQ(Connections(root_), connections) << c.what;
    EXPECT_EQ(DiagramInputs().count, inputs) << c.what;
    EXPECT_EQ(DiagramOutputs().count, outputs) << c.what;
    EXPECT_TRUE(Wired(a->elementId, sum, b->elementId, value)) << c.what;
    EXPECT_EQ(OnlyConnection()->pointCount, pointCount) << c.what;
  }
}

TEST_F(EditedDiagram, ADiagramPinDraggedToAnotherSide) {
  const int index = DiagramInputs().count;
  DiagramPinRequest input{0.0, 0.5, FORMAT_INTEGER};
  Request(EDMSG_ADDDIAGRAMOUTPUT, 0, 0, &input);
  ASSERT_EQ(DiagramInputs().count, index + 1);
  host_.ClearReceived();
  // From its place on the left edge (y 150) along the frame to the top edge.
  Drag({9, 150}, {9, 100}, {200, 9});
  const PinRecord& pin = DiagramInputs().pins[index];
  EXPECT_EQ(pin.side, PINSIDE_TOP);
  EXPECT_DOUBLE_EQ(pin.y, 0.0);
  EXPECT_EQ(Received(HM_CHANGED, 1), 1) << "a diagram pin moved";
  // Released beside the frame it stays where it is.
  Drag({200, 9}, {200, 60}, {200, 150});
  EXPECT_EQ(DiagramInputs().pins[index].side, PINSIDE_TOP);
}

// Where wires may not be drawn, a click on a diagram pin ends with the click: the next press
// drags the pin as if nothing had come before.
TEST_F(EditedDiagram, AClickOnADiagramPinWhereWiresAreForbiddenEndsWithTheClick) {
  const int index = DiagramInputs().count;
  DiagramPinRequest input{0.0, 0.5, FORMAT_INTEGER};
  Request(EDMSG_ADDDIAGRAMOUTPUT, 0, 0, &input);
  ASSERT_EQ(DiagramInputs().count, index + 1);
  int bits = tolq::editor::kRestrictComponentPins;
  Request(EDMSG_RESTRICT, 0, bits, &bits);
  Click({9, 150});
  EXPECT_TRUE(Connections(root_).empty());
  Drag({9, 150}, {9, 100}, {200, 9});
  EXPECT_EQ(DiagramInputs().pins[index].side, PINSIDE_TOP);
}

// While a diagram pin is dragged, or a new one drawn off a component's pin, the outline shows
// the pin's band where the pin goes: along the frame the band at the mouse, beside the frame
// the band where a moved pin stays, and for a new pin nothing. The outline is read back by
// drawing the expected one over it once more: both XOR outlines together leave the view as it
// was before the drag.
TEST_F(EditedDiagram, ADraggedDiagramPinShowsItsBandWhereItGoes) {
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, kWidth, kHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  const int index = DiagramInputs().count;
  DiagramPinRequest input{0.0, 0.5, FORMAT_INTEGER};
  Request(EDMSG_ADDDIAGRAMOUTPUT, 0, 0, &input);
  ASSERT_EQ(DiagramInputs().count, index + 1);
  RECT client{};
  GetClientRect(window, &client);
  // The pin on the left edge is anchored at (19, 150); on the top edge under x 200 at
  // (200, 19); on the right edge beside y 150 at (380, 150). The bands reach 18 units out
  // from the anchor and 4 to either side of it, both ends included.
  constexpr RECT kOnTheLeft{0, 146, 19, 155}, kOnTheTop{196, 0, 205, 19}, kOnTheRight{381, 146, 400, 155};
  struct Case {
    const char* drag;
    bool shift;  // held while pressing: a new diagram pin off a component's pin
    POINT press, via, to;
    std::optional<RECT> outline;
  } cases[] = {
      {"the diagram pin beside the frame", false, {9, 150}, {100, 150}, {200, 150}, kOnTheLeft},
      {"the diagram pin to the top edge", false, {9, 150}, {100, 100}, {200, 12}, kOnTheTop},
      {"a new pin for the second adder's sum to the right edge", true, OnOutput({250, 100}), {300, 150},
       {385, 150}, kOnTheRight},
      {"a new pin for the second adder's sum beside the frame", true, OnOutput({250, 100}), {300, 150},
       {200, 150}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    {
      tolq::WindowDc dc(window);
      FillRect(dc.get(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    {
      std::optional<tolq::editor::testing::HeldKey> shift;
      if (c.shift)
        shift.emplace(VK_SHIFT);
      Mouse(GUIMOUSE_LEFTDOWN, c.press);
    }
    const tolq::testing::WindowPicture before(window);
    Mouse(GUIMOUSE_MOVE, c.via);
    Mouse(GUIMOUSE_MOVE, c.to);
    if (c.outline) {
      EXPECT_GT(tolq::testing::WindowPicture(window).Differences(before), 0) << "no outline shown";
      tolq::WindowDc dc(window);
      DrawFocusRect(dc.get(), &*c.outline);
    }
    EXPECT_EQ(tolq::testing::WindowPicture(window).Differences(before), 0)
        << "pixels outside the expected outline";
    Mouse(GUIMOUSE_LEFTUP, c.to);
  }
  EXPECT_EQ(DiagramInputs().pins[index].side, PINSIDE_TOP) << "the moved pin";
  ShowWindow(window, SW_HIDE);
}

TEST_F(EditedDiagram, AConnectionSegmentIsDraggedWithTheMouse) {
  const RouteOverAdders route = WireOverTheAdders();
  const LONG left = route.left, right = route.right;
  ConnectionNode* c = route.connection;
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->pointCount, 6);
  host_.ClearReceived();

  Drag({(left + right) / 2, 60}, {(left + right) / 2, 50}, {(left + right) / 2, 40});
  c = OnlyConnection();
  ASSERT_EQ(c->pointCount, 6);
  EXPECT_EQ(c->points[2].y, 40);
  EXPECT_EQ(c->points[3].y, 40);
  EXPECT_EQ(c->points[2].x, left) << "the segment moves across its own direction only";
  EXPECT_EQ(Received(HM_CHANGED, 3), 1) << "a connection was edited";
}

// A rubber band over both adders marks the connection between them with the violet checkered
// halo; a click on empty space takes the halo away at once, not only at the view's next paint.
TEST_F(EditedDiagram, AConnectionsHaloGoesAtOnceWhenItIsUnmarked) {
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, kWidth, kHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  const RouteOverAdders route = WireOverTheAdders();
  ASSERT_NE(route.connection, nullptr);
  // Around the run at y 60 above the adders, clear of the adders' own selection frames.
  constexpr LONG kInset = 5, kHalfHeight = 5;
  const RECT strip{route.left + kInset, 60 - kHalfHeight, route.right - kInset, 60 + kHalfHeight + 1};
  const auto violetPixels = [&] {
    const tolq::testing::WindowPicture picture(window);
    int violet = 0;
    for (LONG y = strip.top; y < strip.bottom; ++y)
      for (LONG x = strip.left; x < strip.right; ++x)
        violet += picture.At(x, y) == tolq::testing::PictureColour(tolq::editor::kSelectionMarkColor) ? 1 : 0;
    return violet;
  };
  Band({30, 30}, {330, 170});
  ASSERT_EQ(Marked(window, tolq::editor::kMarkedConnectionsProperty), 1);
  EXPECT_GT(violetPixels(), 0) << "the marked connection's halo";
  constexpr POINT kEmptySpace{350, 250};
  Click(kEmptySpace);
  EXPECT_EQ(Marked(window, tolq::editor::kMarkedConnectionsProperty), 0);
  EXPECT_EQ(violetPixels(), 0) << "the halo right after the click";
  ShowWindow(window, SW_HIDE);
}

// While one of its segments is dragged, the connection is shown only by its moving outline: a
// paint of the view leaves the connection out where it lay.
TEST_F(EditedDiagram, APaintDuringASegmentDragLeavesTheDraggedConnectionOut) {
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, kWidth, kHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  const auto [c, left, right] = WireOverTheAdders();
  ASSERT_NE(c, nullptr);
  const LONG middle = (left + right) / 2;
  // Around the middle of the segment at y 60, clear of the connection's vertical runs.
  constexpr LONG kInset = 5, kHalfHeight = 5;
  const RECT strip{left + kInset, 60 - kHalfHeight, right - kInset, 60 + kHalfHeight + 1};
  // The strip painted afresh by the view, then its pixels that are not white.
  const auto paintedPixels = [&] {
    tolq::WindowDc dc(window);
    FillRect(dc.get(), &strip, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawRecord paint{strip, dc.get()};
    GUIMESSAGE message{GUIMSG_PAINT, nullptr, 0, &paint};
    instance_->SendGuiMessage(&message);
    const tolq::testing::WindowPicture picture(window);
    int painted = 0;
    for (LONG y = strip.top; y < strip.bottom; ++y)
      for (LONG x = strip.left; x < strip.right; ++x)
        painted += picture.At(x, y) != tolq::testing::PictureColour(RGB(255, 255, 255)) ? 1 : 0;
    return painted;
  };
  EXPECT_GT(paintedPixels(), 0) << "the connection before the drag";
  Mouse(GUIMOUSE_LEFTDOWN, {middle, 60});
  Mouse(GUIMOUSE_MOVE, {middle, 30});
  EXPECT_EQ(paintedPixels(), 0) << "the dragged connection where it lay";
  Mouse(GUIMOUSE_LEFTUP, {middle, 30});
  EXPECT_EQ(OnlyConnection()->points[2].y, 30);
  ShowWindow(window, SW_HIDE);
}

// Where the diagram draws arrows, its connections have cut corners, and so has the outline of
// a segment being dragged.
TEST_F(EditedDiagram, AnArrowDiagramsDraggedSegmentShowsCutCorners) {
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 400, 300, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  root_->boundary->descriptor->pinStyle = PINSTYLE_ARROW;
  const auto [c, left, right] = WireOverTheAdders();
  ASSERT_NE(c, nullptr);
  const LONG middle = (left + right) / 2;
  {
    tolq::WindowDc dc(window);
    const RECT all{0, 0, 400, 300};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  Mouse(GUIMOUSE_LEFTDOWN, {middle, 60});
  Mouse(GUIMOUSE_MOVE, {middle, 50});
  const tolq::testing::WindowPicture picture(window);
  Mouse(GUIMOUSE_LEFTUP, {middle, 50});
  ShowWindow(window, SW_HIDE);
  constexpr uint32_t kBlack = tolq::testing::PictureColour(RGB(0, 0, 0));
  EXPECT_EQ(picture.At(middle, 50), kBlack) << "the dragged segment's outline";
  EXPECT_NE(picture.At(left, 50), kBlack) << "the corner is cut";
  EXPECT_EQ(picture.At(left + 1, 52), kBlack) << "across the corner";
}

TEST_F(EditedDiagram, AFaceGeneratedAnewGivesTheComponentItsSize) {
  // A generator gives both adders (one type) a smaller face; once the views are told, each
  // component's rectangle is the new face about the old centre, and its pins are picked
  // beside the new face.
  ComponentNode* a = placed_[0];
  ComponentNode* b = placed_[1];
  ASSERT_TRUE(a->symbol && b->symbol);
  const SIZE oldFaces[] = {{a->symbol->width, a->symbol->height}, {b->symbol->width, b->symbol->height}};
  const tolq::ScopeExit restore([&] {
    a->symbol->width = oldFaces[0].cx, a->symbol->height = oldFaces[0].cy;
    b->symbol->width = oldFaces[1].cx, b->symbol->height = oldFaces[1].cy;
  });
  constexpr SIZE kNewFace{30, 16};
  std::vector<POINT> centres;
  for (ComponentNode* node : {a, b}) {
    centres.push_back(POINT{(node->rect.left + node->rect.right) / 2, (node->rect.top + node->rect.bottom) / 2});
    node->symbol->width = kNewFace.cx, node->symbol->height = kNewFace.cy;
  }
  GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, 0, nullptr};
  instance_->SendGuiMessage(&changed);
  for (size_t i = 0; i < centres.size(); ++i) {
    const RECT& rect = placed_[i]->rect;
    EXPECT_EQ(rect.right - rect.left, kNewFace.cx) << i;
    EXPECT_EQ(rect.bottom - rect.top, kNewFace.cy) << i;
    EXPECT_EQ((rect.left + rect.right) / 2, centres[i].x) << i;
    EXPECT_EQ((rect.top + rect.bottom) / 2, centres[i].y) << i;
  }

  // A wire from the output beside the first new face to the value input (a quarter down the
  // left edge) beside the second.
  Click(POINT{a->rect.right + 5, centres[0].y});
  Click(POINT{b->rect.left - 6, b->rect.top + kNewFace.cy / 4});
  EXPECT_EQ(Connections(root_), (std::vector<std::vector<int>>{{a->elementId, SumOutput(), b->elementId,
                                                                ValueInput()}}));

  // The views told again without a new face leave the sizes as they are.
  instance_->SendGuiMessage(&changed);
  EXPECT_EQ(a->rect.right - a->rect.left, kNewFace.cx);
}

TEST_F(EditedDiagram, ACopyIsDraggedOffWithCtrl) {
  const std::vector<int> originals = ComponentIds();
  const RECT original = placed_[0]->rect;
  {
    tolq::editor::testing::HeldKey ctrl(VK_CONTROL);
    Drag({100, 100}, {100, 150}, {100, 200});
  }
  ASSERT_EQ(ComponentIds().size(), originals.size() + 1) << "one copy where the drag ended";
  const ComponentNode* copy = nullptr;
  for (ComponentNode* n = root_->firstNode; n; n = n->next)
    if (n->kind == KIND_DIAGRAM && std::find(originals.begin(), originals.end(), n->elementId) == originals.end())
      copy = n;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ((copy->rect.left + copy->rect.right) / 2, 100);
  EXPECT_EQ((copy->rect.top + copy->rect.bottom) / 2, 200) << "moved by the drag";
  EXPECT_TRUE(EqualRect(&placed_[0]->rect, &original)) << "the original stays";
  EXPECT_EQ(Marked(host_.hwnd(), tolq::editor::kMarkedComponentsProperty), 1) << "the copy is the selection";
}

TEST_F(EditedDiagram, ACommentIsEditedInPlace) {
  PlaceComment("Notiz", {60, 200});

  Mouse(GUIMOUSE_DOUBLE, {63, 204});
  HWND edit = CommentEdit();
  ASSERT_NE(edit, nullptr) << "a double click on the comment opens its edit field";
  char text[32] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "Notiz");
  DWORD from = 1, to = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 5u) << "the whole text is selected";

  // Ctrl+Enter (a line feed) takes the text over and ends the editing.
  SetWindowTextA(edit, "Neue Notiz");
  SendMessageA(edit, WM_CHAR, 10, 0);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(CommentTexts(), std::vector<std::string>{"Neue Notiz"});

  // A new comment at the context point (the edited comment's place); a click elsewhere ends
  // it with its text.
  tolq::editor::CommandRecord command{0, nullptr, 0, IDC_ED_NEW_COMMENT};
  GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, 0, &command};
  instance_->SendGuiMessage(&gui);
  edit = CommentEdit();
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "Zweite");
  Click({350, 250});
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(CommentTexts(), (std::vector<std::string>{"Neue Notiz", "Zweite"}));
  EXPECT_EQ(root_->boundary->descriptor->comments->next->y, 200);
}

// A comment dragged on its own shows its outline where it would go, as components do.
TEST_F(EditedDiagram, ACommentDraggedOnItsOwnShowsItsOutlineOnTheWay) {
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 400, 300, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  PlaceComment("Notiz", {60, 200});
  const RECT area = tolq::editor::MeasureComment(root_->boundary->descriptor->comments);

  Mouse(GUIMOUSE_LEFTDOWN, {63, 204});
  {
    tolq::WindowDc dc(window);
    const RECT all{0, 0, 400, 300};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  constexpr uint32_t kBlack = tolq::testing::PictureColour(RGB(0, 0, 0));
  const RECT blank = tolq::testing::WindowPicture(window).BoundsOf(kBlack);
  ASSERT_TRUE(IsRectEmpty(&blank)) << "the view is white before the move";
  Mouse(GUIMOUSE_MOVE, {143, 204});
  const RECT outline = tolq::testing::WindowPicture(window).BoundsOf(kBlack);
  Mouse(GUIMOUSE_LEFTUP, {143, 204});
  ShowWindow(window, SW_HIDE);
  ASSERT_FALSE(IsRectEmpty(&outline)) << "no outline while the comment is dragged";
  EXPECT_GE(outline.left, area.left + 60) << "the outline follows the mouse";
  EXPECT_NEAR(outline.right - outline.left, area.right - area.left + 1, 1);
  EXPECT_NEAR(outline.bottom - outline.top, area.bottom - area.top + 1, 1);
}

TEST_F(EditedDiagram, ADoubleClickOnAComponentShowsItInTheTree) {
  host_.ClearReceived();
  Mouse(GUIMOUSE_DOUBLE, {100, 100});
  tolq::testing::HostWindow::PumpPending();
  const auto& received = host_.Received();
  const auto tree = std::find_if(received.begin(), received.end(),
                                 [](const auto& m) { return m.message == HM_TREESELECT; });
  ASSERT_NE(tree, received.end());
  EXPECT_EQ(static_cast<int>(tree->wParam), placed_[0]->elementId);
  EXPECT_EQ(Marked(host_.hwnd(), tolq::editor::kMarkedComponentsProperty), 1);
}

TEST_F(EditedDiagram, TheWholeDiagramIsCopiedWithItsWiresAndComments) {
  DrawWireBetweenAdders();
  CommentRecord model{};
  model.x = 60;
  model.y = 200;
  instance_->SetComment(nullptr, "Notiz", &model, nullptr, 0);
  const std::vector<int> originals = ComponentIds();

  // Nothing selected: the whole diagram goes to the copy buffer, and a paste adds all of it.
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_COPYDIAGRAM, nullptr);
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_PASTE, nullptr);
  const std::vector<int> after = ComponentIds();
  ASSERT_EQ(after.size(), originals.size() * 2);
  std::vector<int> fresh;
  for (int id : after)
    if (std::find(originals.begin(), originals.end(), id) == originals.end())
      fresh.push_back(id);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_TRUE(Wired(fresh[0], SumOutput(), fresh[1], ValueInput())) << "the copied wire";
  EXPECT_EQ(Connections(root_).size(), 2u);
  EXPECT_EQ(CommentTexts(), (std::vector<std::string>{"Notiz", "Notiz"}));
}

TEST_F(EditedDiagram, ASymbolImportThatIsNotConfirmedChangesNothing) {
  // The bitmap box is cancelled: neither the symbol nor the diagram is said to have changed.
  host_.ClearReceived();
  tolq::testing::FileBoxDriver files(nullptr);
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_IMPORTSYMBOL, nullptr);
  EXPECT_TRUE(files.Answered());
  EXPECT_EQ(files.Seen().title, "Symbol importieren");
  EXPECT_EQ(Received(HM_REFRESHTOOL), 0);
  EXPECT_EQ(Received(HM_CHANGED), 0);
}

TEST_F(EditedDiagram, AnAreaIsCopiedAsAPicture) {
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_COPYAREA, nullptr);
  Drag({40, 50}, {100, 80}, {160, 130});
  ASSERT_TRUE(OpenClipboard(host_.hwnd()));
  auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  BITMAP info{};
  const bool found = bitmap && GetObjectA(bitmap, sizeof info, &info) == sizeof info;
  CloseClipboard();
  ASSERT_TRUE(found);
  EXPECT_EQ(info.bmWidth, 120);
  EXPECT_EQ(info.bmHeight, 80);
}

TEST_F(EditedDiagram, TheCopiedPictureHoldsThePixelsOfTheArea) {
  // A pattern on the shown view window: white, a red block and a blue block.
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 400, 300, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  struct Block {
    RECT rect;
    COLORREF colour;
  };
  const Block blocks[] = {{{0, 0, 300, 200}, RGB(255, 255, 255)},
                          {{60, 60, 100, 90}, RGB(255, 0, 0)},
                          {{120, 100, 150, 125}, RGB(0, 0, 255)}};
  {
    tolq::WindowDc dc(window);
    for (const Block& block : blocks) {
      tolq::UniqueBrush brush(CreateSolidBrush(block.colour));
      FillRect(dc.get(), &block.rect, brush.get());
    }
  }
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_COPYAREA, nullptr);
  Drag({40, 50}, {100, 80}, {160, 130});
  ASSERT_TRUE(OpenClipboard(window));
  auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(bitmap, nullptr);
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
  std::optional<tolq::SelectedObject> selected(std::in_place, memory.get(), bitmap);
  // Probes in the picture, with the colour of the view window at that place (offset by the
  // area's top-left corner, (40, 50)).
  struct Probe {
    POINT at;
    COLORREF colour;
  };
  const Probe probes[] = {{{5, 5}, RGB(255, 255, 255)},  {{25, 15}, RGB(255, 0, 0)},  {{59, 39}, RGB(255, 0, 0)},
                          {{60, 40}, RGB(255, 255, 255)}, {{85, 55}, RGB(0, 0, 255)}, {{105, 70}, RGB(0, 0, 255)},
                          {{115, 75}, RGB(255, 255, 255)}};
  for (const Probe& probe : probes)
    EXPECT_EQ(GetPixel(memory.get(), probe.at.x, probe.at.y), probe.colour)
        << "at " << probe.at.x << "," << probe.at.y;
  selected.reset();
  CloseClipboard();
  ShowWindow(window, SW_HIDE);
}

}  // namespace

namespace {

// The view shown on the screen; its context menus are closed again at once and their
// commands given as the host hands them on.
class ShownEditor : public EditedDiagram {
 protected:
  void SetUp() override {
    EditedDiagram::SetUp();
    SetWindowPos(host_.hwnd(), HWND_TOP, 0, 0, kWidth, kHeight, SWP_SHOWWINDOW);
    SetForegroundWindow(host_.hwnd());
    tolq::testing::HostWindow::PumpPending();
  }
  void TearDown() override {
    ShowWindow(host_.hwnd(), SW_HIDE);
    EditedDiagram::TearDown();
  }
  void RightClick(POINT p) {
    tolq::testing::SheetDriver closer({[] { EndMenu(); }}, [] { EndMenu(); });
    Mouse(GUIMOUSE_RIGHTDOWN, p);
  }
  void Command(int id) {
    tolq::editor::CommandRecord command{0, nullptr, 0, id};
    GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, 0, &command};
    instance_->SendGuiMessage(&gui);
  }
  CommentRecord* OnlyComment() const { return root_->boundary->descriptor->comments; }
  // A comment typed into the edit field of "new comment" and committed with Ctrl+Enter.
  void TypeComment(POINT at, const char* text) {
    RightClick(at);
    Command(IDC_ED_NEW_COMMENT);
    ASSERT_NE(CommentEdit(), nullptr);
    tolq::testing::TypeText(text);
    tolq::testing::PressKey(VK_RETURN, VK_CONTROL);
    tolq::testing::HostWindow::PumpPending();
    ASSERT_EQ(CommentEdit(), nullptr);
  }
  // The file saved and opened again: its first comment's record, kept with the instance.
  const CommentRecord* SavedAndReopenedComment(const char* name) {
    tolq::editor::testing::TemporaryFile file(name);
    if (instance_->Save(file.c_str()) != 0)
      return nullptr;
    EngineInstance* reopened = nullptr;
    if (service_->LoadDiagram(file.c_str(), &reopened) != ENGINE_OK)
      return nullptr;
    reopened_ = tolq::ComPtr<EngineInstance>::Adopt(reopened);
    return reopened_->GetComponent(1)->boundary->descriptor->comments;
  }
  tolq::ComPtr<EngineInstance> reopened_;
  // A right click inside the comment's text, then the command of its menu.
  void FormatCommand(int id) {
    const CommentRecord* c = OnlyComment();
    const RECT r = tolq::editor::CommentRect(*c);
    RightClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Command(id);
  }
};

// A comment typed by the user, formatted through its context menu's commands, and kept in
// the file with its font and flags.
TEST_F(ShownEditor, ACommentCommittedWithCtrlEnterFormattedAndKeptWithItsFont) {
  // A right click on empty ground, then "new comment": the edit field opens with the focus.
  RightClick(POINT{200, 220});
  Command(IDC_ED_NEW_COMMENT);
  HWND edit = CommentEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetFocus(), edit);
  tolq::testing::TypeText("Notiz");
  tolq::testing::HostWindow::PumpPending();
  char typed[32] = {};
  GetWindowTextA(edit, typed, sizeof typed);
  EXPECT_STREQ(typed, "Notiz");
  EXPECT_TRUE(CommentTexts().empty()) << "nothing taken over while typing";

  // Ctrl+Enter takes the text over.
  tolq::testing::PressKey(VK_RETURN, VK_CONTROL);
  tolq::testing::HostWindow::PumpPending();
  EXPECT_FALSE(IsWindow(edit));
  ASSERT_EQ(CommentTexts(), std::vector<std::string>{"Notiz"});

  // Centred, bold and 16 points through the comment's menu.
  FormatCommand(IDC_ED_ALIGN_CENTRE);
  FormatCommand(IDC_ED_BOLD);
  FormatCommand(IDC_ED_SIZE_16);
  CommentRecord* c = OnlyComment();
  const int sixteenPoints = -MulDiv(16, GetDeviceCaps(tolq::WindowDc(nullptr).get(), LOGPIXELSY), 72);
  EXPECT_EQ(c->flags, COMMENTFLAG_CENTRED);
  EXPECT_EQ(c->font.lfWeight, FW_BOLD);
  EXPECT_EQ(c->font.lfHeight, sixteenPoints);

  // Saved and opened again: the text with its font and flags.
  tolq::editor::testing::TemporaryFile file("tolq_editor_comment.wvr");
  ASSERT_EQ(instance_->Save(file.c_str()), 0);
  EngineInstance* reopened = nullptr;
  ASSERT_EQ(service_->LoadDiagram(file.c_str(), &reopened), ENGINE_OK);
  auto loaded = tolq::ComPtr<EngineInstance>::Adopt(reopened);
  const CommentRecord* kept = loaded->GetComponent(1)->boundary->descriptor->comments;
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept->text, "Notiz");
  EXPECT_EQ(kept->next, nullptr);
  EXPECT_EQ(kept->flags, COMMENTFLAG_CENTRED);
  EXPECT_EQ(kept->x, c->x);
  EXPECT_EQ(kept->y, c->y);
  EXPECT_STREQ(kept->font.lfFaceName, "Arial");
  EXPECT_EQ(kept->font.lfHeight, sixteenPoints);
  EXPECT_EQ(kept->font.lfWeight, FW_BOLD);
}

// The font dialog of a comment's menu, driven by its controls: the face and size chosen
// there become the comment's font, and the file keeps them.
TEST_F(ShownEditor, TheFontChosenInTheFontDialogIsTheCommentsAndStaysInTheFile) {
  TypeComment(POINT{200, 220}, "Schrift");
  ASSERT_NE(OnlyComment(), nullptr);
  const LOGFONTA before = OnlyComment()->font;
  // The comment's menu first: its closer is a timer driver of its own, and one driver runs at
  // a time.
  const RECT r = tolq::editor::CommentRect(*OnlyComment());
  RightClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  constexpr int kChosenPoints = 20;
  std::string initialFace, chosenFace;
  bool sizeListed = false, commentFaceListed = false;
  // The common dialog's controls: the face, style and size lists.
  static const auto fontDialog = [] {
    struct Search {
      static BOOL CALLBACK Match(HWND window, LPARAM out) {
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (IsWindowVisible(window) && std::string(name) == "#32770" && GetDlgItem(window, cmb1) &&
            GetDlgItem(window, cmb3)) {
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        }
        return TRUE;
      }
    };
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), Search::Match, reinterpret_cast<LPARAM>(&found));
    return found;
  };
  static const auto choose = [](HWND dialog, int list, int index) {
    HWND combo = GetDlgItem(dialog, list);
    SendMessageA(combo, CB_SETCURSEL, index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  };
  static const auto itemText = [](HWND combo, int index) {
    char text[LF_FACESIZE + 8] = {};
    if (SendMessageA(combo, CB_GETLBTEXTLEN, index, 0) < static_cast<LRESULT>(sizeof text))
      SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  // Each tick does the next thing once the dialog is shown (it is made before it shows):
  // face and style, then size and OK; a dialog still open after that is cancelled.
  int phase = 0;
  tolq::testing::SheetDriver driver({}, [&] {
    HWND dialog = fontDialog();
    if (!dialog)
      return;
    if (phase == 0) {
      HWND faces = GetDlgItem(dialog, cmb1);
      const int selected = static_cast<int>(SendMessageA(faces, CB_GETCURSEL, 0, 0));
      if (selected >= 0)
        initialFace = itemText(faces, selected);
      // Another face than the comment's: a plain one when the system has it.
      const int count = static_cast<int>(SendMessageA(faces, CB_GETCOUNT, 0, 0));
      int pick = -1;
      for (int i = 0; i < count; ++i) {
        const std::string face = itemText(faces, i);
        commentFaceListed = commentFaceListed || face == before.lfFaceName;
        if (face.empty() || face[0] == '@' || face == before.lfFaceName)
          continue;
        if (pick < 0 || face == "Tahoma" || face == "Courier New")
          pick = i;
      }
      if (pick >= 0) {
        chosenFace = itemText(faces, pick);
        choose(dialog, cmb1, pick);
        choose(dialog, cmb2, 0);
      }
    } else if (phase == 1) {
      HWND sizes = GetDlgItem(dialog, cmb3);
      const std::string points = std::to_string(kChosenPoints);
      const int at = static_cast<int>(
          SendMessageA(sizes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(points.c_str())));
      sizeListed = at >= 0;
      if (sizeListed)
        choose(dialog, cmb3, at);
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(sizeListed && !chosenFace.empty() ? IDOK : IDCANCEL, BN_CLICKED), 0);
    } else {
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    ++phase;
  });
  Command(IDC_ED_FONT);
  ASSERT_FALSE(chosenFace.empty()) << "no other face offered";
  ASSERT_TRUE(sizeListed) << "the dialog was not driven to its end";
  if (commentFaceListed) {
    EXPECT_EQ(initialFace, before.lfFaceName) << "the dialog starts with the comment's font";
  }
  const int chosenHeight = -MulDiv(kChosenPoints, GetDeviceCaps(tolq::WindowDc(nullptr).get(), LOGPIXELSY), 72);
  const CommentRecord* c = OnlyComment();
  EXPECT_EQ(c->font.lfFaceName, chosenFace);
  EXPECT_EQ(c->font.lfHeight, chosenHeight);
  EXPECT_STREQ(c->text, "Schrift");

  const CommentRecord* kept = SavedAndReopenedComment("tolq_editor_comment_font.wvr");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->font.lfFaceName, chosenFace);
  EXPECT_EQ(kept->font.lfHeight, chosenHeight);
  EXPECT_EQ(kept->font.lfWeight, c->font.lfWeight);
}

// The tooltip of a diagram output edited in its dialog from the pin's menu: the pin takes the
// name, the host hears of it, and the file keeps it.
TEST_F(ShownEditor, ADiagramPinsTooltipIsEditedFromItsMenu) {
  const PinTable& outputs = DiagramOutputs();
  const int before = outputs.count;
  Click(OnOutput({100, 100}));
  Click(POINT{9, 150});
  ASSERT_EQ(outputs.count, before + 1);
  const int code = kCodeInputFirst + before;
  RightClick(POINT{9, 150});
  host_.ClearReceived();
  std::string shown, title;
  // The dialog of either kind of pin, so that a wrong one ends the test instead of waiting.
  static const auto tooltipDialog = [](std::string* seen) {
    for (const char* caption : {"Ausgangstooltip ändern", "Eingangstooltip ändern"})
      if (HWND dialog = FindWindowA(nullptr, caption)) {
        if (seen)
          *seen = caption;
        return dialog;
      }
    return HWND{};
  };
  tolq::testing::SheetDriver driver(
      {[&] {
        HWND dialog = tooltipDialog(&title);
        ASSERT_NE(dialog, nullptr);
        char text[64] = {};
        GetDlgItemTextA(dialog, IDC_ED_TOOLTIP_TEXT, text, sizeof text);
        shown = text;
        SetDlgItemTextA(dialog, IDC_ED_TOOLTIP_TEXT, "Ergebnis");
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }},
      [] {
        if (HWND dialog = tooltipDialog(nullptr))
          PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      });
  Command(IDC_ED_PIN_TOOLTIP);
  EXPECT_EQ(title, "Ausgangstooltip ändern") << "the diagram's output";
  EXPECT_EQ(shown, "Summe");
  const char* name = tolq::editor::PinNameOf(root_->boundary, code);
  EXPECT_STREQ(name ? name : "", "Ergebnis");
  EXPECT_GE(Received(HM_CHANGED, 2), 1);

  tolq::editor::testing::TemporaryFile file("tolq_editor_pin_tooltip.wvr");
  ASSERT_EQ(instance_->Save(file.c_str()), 0);
  EngineInstance* reopened = nullptr;
  ASSERT_EQ(service_->LoadDiagram(file.c_str(), &reopened), ENGINE_OK);
  auto loaded = tolq::ComPtr<EngineInstance>::Adopt(reopened);
  const char* kept = tolq::editor::PinNameOf(loaded->GetComponent(1)->boundary, code);
  EXPECT_STREQ(kept ? kept : "", "Ergebnis");
}

// Esc pressed on the keyboard closes the sheet "Modan-Daten" as its "Abbrechen" does, although
// its first page only shows and takes no input.
TEST_F(ShownEditor, EscClosesTheDataSheet) {
  constexpr int kTicksToClose = 40;  // ticks of the driver the key is given to close the sheet
  constexpr const char* kCaption = "Modan-Daten";
  HWND seen = nullptr;
  bool stayed = false;
  int ticks = 0;
  tolq::testing::SheetDriver driver({[&] {
                                      seen = tolq::testing::FindThreadSheetTitled(kCaption);
                                      ASSERT_NE(seen, nullptr);
                                      SetForegroundWindow(seen);
                                      tolq::testing::PressKey(VK_ESCAPE);
                                    }},
                                    [&] {
                                      HWND sheet = tolq::testing::FindThreadSheetTitled(kCaption);
                                      if (!sheet || ++ticks < kTicksToClose)
                                        return;
                                      stayed = true;
                                      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                                    });
  EXPECT_EQ(tolq::editor::ShowDataSheet(instance_.get(), root_->boundary), 1);
  EXPECT_NE(seen, nullptr);
  EXPECT_FALSE(stayed) << "Esc left the sheet open";
}

// A bitmap chosen in the file box becomes the diagram's symbol; the file keeps it.
TEST_F(ShownEditor, AnImportedSymbolIsTheDiagramsAndStaysInTheFile) {
  BITMAPINFOHEADER header{sizeof header, 40, 30, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const std::vector<BYTE> bits(static_cast<std::size_t>(120 * 30), 0x80);
  const std::vector<BYTE> image = tolq::BuildBmpImage(&header, sizeof header, bits.data(), bits.size());
  tolq::editor::testing::TemporaryFile bmp("tolq_editor_symbol.bmp");
  {
    tolq::UniqueFile out(CreateFileA(bmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out.get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr));
  }
  host_.ClearReceived();
  tolq::testing::FileBoxDriver files(bmp.c_str());
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_IMPORTSYMBOL, nullptr);
  ASSERT_TRUE(files.Answered());
  const SymbolRecord* symbol = root_->boundary->symbol;
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->width, 40);
  EXPECT_EQ(symbol->height, 30);
  EXPECT_EQ(symbol->imageSize, static_cast<int>(image.size()));
  EXPECT_EQ(Received(HM_REFRESHTOOL), 1);
  EXPECT_GE(Received(HM_CHANGED), 1);

  tolq::editor::testing::TemporaryFile file("tolq_editor_symbol.wvr");
  ASSERT_EQ(instance_->Save(file.c_str()), 0);
  EngineInstance* reopened = nullptr;
  ASSERT_EQ(service_->LoadDiagram(file.c_str(), &reopened), ENGINE_OK);
  auto loaded = tolq::ComPtr<EngineInstance>::Adopt(reopened);
  const SymbolRecord* kept = loaded->GetComponent(1)->boundary->symbol;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->width, 40);
  EXPECT_EQ(kept->height, 30);
  ASSERT_EQ(kept->imageSize, static_cast<int>(image.size()));
  EXPECT_EQ(std::vector<BYTE>(kept->image, kept->image + kept->imageSize), image);
}

// A paint that comes in the middle of a drag (a tooltip gone from above the view, a window
// moved off it) renews part of the drag's XOR feedback: the drag still leaves no trace where
// its outline passed. Where the feedback was wiped without the view's paint (drawn over from
// outside), the end of a move has the view paint again all that its outlines covered.
TEST_F(EditedDiagram, APaintInTheMiddleOfADragLeavesNoTraceOfItsOutline) {
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 400, 300, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  // The view's background where the paint renews it (`renewed`, within the strip), then the
  // paint of the strip through a device context that holds only that area, as the view's
  // paint hands it on.
  const auto paintWithin = [&](const RECT& strip, HRGN renewed) {
    tolq::WindowDc dc(window);
    SelectClipRgn(dc.get(), renewed);
    FillRect(dc.get(), &strip, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawRecord paint{strip, dc.get()};
    GUIMESSAGE message{GUIMSG_PAINT, nullptr, 0, &paint};
    instance_->SendGuiMessage(&message);
  };
  const auto repaint = [&](const RECT& strip) {
    tolq::UniqueRegion whole(CreateRectRgnIndirect(&strip));
    paintWithin(strip, whole.get());
  };
  const auto pixels = [&](const RECT& strip) {
    tolq::WindowDc dc(window);
    std::vector<COLORREF> seen;
    for (LONG y = strip.top; y < strip.bottom; ++y)
      for (LONG x = strip.left; x < strip.right; ++x)
        seen.push_back(GetPixel(dc.get(), x, y));
    return seen;
  };
  // The strip's pixels wiped as a window drawn over the view would, without the view's paint.
  const auto wipe = [&](const RECT& strip) {
    tolq::WindowDc dc(window);
    FillRect(dc.get(), &strip, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  };
  // The view's paint of what is left to paint within the strip.
  const auto paintWhatIsLeft = [&](const RECT& strip) {
    tolq::UniqueRegion left(CreateRectRgn(0, 0, 0, 0));
    tolq::UniqueRegion within(CreateRectRgnIndirect(&strip));
    GetUpdateRgn(window, left.get(), FALSE);
    CombineRgn(left.get(), left.get(), within.get(), RGN_AND);
    paintWithin(strip, left.get());
    ValidateRect(window, nullptr);
  };
  enum class Renewal { kViewPaint, kWipedFromOutside };
  struct Case {
    const char* drag;
    POINT from, via, to;
    RECT strip;  // crosses an edge of the feedback drawn at `via`, and nothing else
    Renewal renewal;  // how the strip is renewed while the feedback is drawn at `via`
  } cases[] = {
      {"the first adder moved down", {100, 100}, {100, 150}, {100, 200}, {60, 140, 80, 160}, Renewal::kViewPaint},
      {"a rubber band above the adders", {40, 30}, {200, 60}, {250, 70}, {190, 30, 210, 50}, Renewal::kViewPaint},
      {"the second adder moved down", {250, 100}, {250, 150}, {250, 200}, {210, 140, 230, 160},
       Renewal::kWipedFromOutside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    repaint(c.strip);
    ValidateRect(window, nullptr);
    const std::vector<COLORREF> painted = pixels(c.strip);
    Mouse(GUIMOUSE_LEFTDOWN, c.from);
    Mouse(GUIMOUSE_MOVE, c.via);
    if (c.renewal == Renewal::kViewPaint)
      repaint(c.strip);
    else
      wipe(c.strip);
    Mouse(GUIMOUSE_MOVE, c.to);
    Mouse(GUIMOUSE_LEFTUP, c.to);
    if (c.renewal == Renewal::kWipedFromOutside)
      paintWhatIsLeft(c.strip);
    const std::vector<COLORREF> seen = pixels(c.strip);
    const auto traces = std::inner_product(seen.begin(), seen.end(), painted.begin(), 0, std::plus<>(),
                                           std::not_equal_to<>());
    EXPECT_EQ(traces, 0) << "pixels of the strip differ from its paint";
  }
  ShowWindow(window, SW_HIDE);
}


// What the view window shows at the moment it is told to scroll: the dark pixels below the
// components, where the outline of a drag held at the bottom edge lies.
class ScrollWatch {
 public:
  ScrollWatch(HWND window, RECT probe)
      : window_(window), probe_(probe), watch_(window, [this](UINT message, WPARAM, LPARAM) {
          if ((message == WM_VSCROLL || message == WM_HSCROLL) && !darkWhenScrolled)
            darkWhenScrolled = DarkPixels();
        }) {}

  int DarkPixels() const {
    const tolq::testing::WindowPicture picture(window_);
    int dark = 0;
    for (LONG y = probe_.top; y < probe_.bottom; ++y)
      for (LONG x = probe_.left; x < probe_.right; ++x)
        dark += picture.At(x, y) == tolq::testing::PictureColour(RGB(0, 0, 0)) ? 1 : 0;
    return dark;
  }

  std::optional<int> darkWhenScrolled;  // the dark pixels at the first scroll seen

 private:
  HWND window_;
  RECT probe_;
  tolq::testing::WindowMessageWatch watch_;  // last: it reads the members above
};

// With the mouse held at the view's bottom edge the view scrolls a line at a time: the drag's
// outline is taken away before each scroll and drawn again after it, so that the scroll does
// not carry a copy of it along. A connection being drawn keeps its line.
TEST_F(EditedDiagram, AutoScrollTakesTheDragOutlineAwayForEachScroll) {
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, kWidth, kHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  RECT client{};
  GetClientRect(window, &client);
  // Within the 10 units along the edge where the view scrolls; below the components and the
  // diagram pin on the left edge.
  constexpr LONG kEdgeZone = 4, kBelowTheComponents = 200;
  const LONG edge = client.bottom - kEdgeZone;
  const RouteOverAdders route = WireOverTheAdders();
  ASSERT_NE(route.connection, nullptr);
  const LONG middle = (route.left + route.right) / 2;
  DiagramPinRequest input{0.0, 0.5, FORMAT_INTEGER};
  Request(EDMSG_ADDDIAGRAMOUTPUT, 0, 0, &input);

  enum class Outline { kTakenAway, kKept };
  struct Case {
    const char* drag;
    bool shift;  // held while pressing
    POINT press, via;
    LONG x;      // where the mouse is held at the edge
    Outline whenScrolled;
  } cases[] = {
      {"a segment of the connection", false, {middle, 60}, {middle, 120}, middle, Outline::kTakenAway},
      {"the diagram pin along the left edge", false, {9, 150}, {9, 180}, 9, Outline::kTakenAway},
      {"a new diagram pin for the second adder's sum, to the left edge", true, OnOutput({250, 100}), {380, 180},
       9, Outline::kTakenAway},
      {"a connection from the first adder's pulse", false, OnPulseInput({100, 100}), {60, 180}, 60,
       Outline::kKept},
  };
  tolq::testing::PointerHeld pointer;
  ASSERT_TRUE(pointer.Held());
  POINT before{};
  GetCursorPos(&before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    {
      tolq::WindowDc dc(window);
      FillRect(dc.get(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ScrollWatch watch(window, RECT{0, kBelowTheComponents, client.right, client.bottom});
    {
      std::optional<tolq::editor::testing::HeldKey> shift;
      if (c.shift)
        shift.emplace(VK_SHIFT);
      Mouse(GUIMOUSE_LEFTDOWN, c.press);
    }
    Mouse(GUIMOUSE_MOVE, c.via);
    const POINT held{c.x, edge};
    POINT screen = held;
    ClientToScreen(window, &screen);
    ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
    Mouse(GUIMOUSE_MOVE, held);
    const int drawn = watch.DarkPixels();
    EXPECT_GT(drawn, 0) << "the outline at the edge";
    ASSERT_TRUE(tolq::testing::PumpUntil([&] { return watch.darkWhenScrolled.has_value(); }))
        << "no scroll came";
    if (c.whenScrolled == Outline::kTakenAway)
      EXPECT_EQ(*watch.darkWhenScrolled, 0) << "the outline was still there when the view scrolled";
    else
      EXPECT_EQ(*watch.darkWhenScrolled, drawn);
    EXPECT_EQ(watch.DarkPixels(), drawn) << "the outline after the scroll";
    if (c.whenScrolled == Outline::kKept)
      Mouse(GUIMOUSE_RIGHTDOWN, held);   // a connection being drawn ends with another button
    else
      Mouse(GUIMOUSE_LEFTUP, held);
  }
  ClipCursor(nullptr);
  SetCursorPos(before.x, before.y);
  ShowWindow(window, SW_HIDE);
}

}  // namespace
