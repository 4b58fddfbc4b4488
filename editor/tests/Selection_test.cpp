// Selecting components with the mouse in the editing view.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "ViewMarks.h"
#include "testing/framework/CostRatio.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

// ---------------------------------------------------------------------------------------
// Selecting with the mouse
// ---------------------------------------------------------------------------------------
TEST_F(SelectingView, ClicksAndTheRubberBandSelectAndPublishTheCount) {
  struct Step {
    const char* what;
    bool shift;
    POINT from, to;   // a click when both are equal, else a drag
    std::vector<int> selected;
  };
  const Step steps[] = {
      {"click on the first component", false, {60, 60}, {60, 60}, {2}},
      {"click on empty space", false, {300, 250}, {300, 250}, {}},
      {"rubber band over both", false, {5, 5}, {260, 200}, {2, 3}},
      {"shift-click takes the second away", true, {160, 60}, {160, 60}, {2}},
      {"shift-click adds it again", true, {160, 60}, {160, 60}, {2, 3}},
      {"click on a handle of a selected one keeps only it", false, {100, 65}, {100, 65}, {2}},
      {"shift-click adds the second again", true, {160, 60}, {160, 60}, {2, 3}},
      {"click on a selected one keeps only it", false, {160, 60}, {160, 60}, {3}},
      {"rubber band over empty space", false, {250, 150}, {350, 250}, {}},
  };
  // The right-edge handle of the first component, there while it is selected.
  pins_.push_back(PinArea{11, static_cast<int>(HandleCode::RightEdge), RECT{98, 60, 102, 70}});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    g_shiftHeld = step.shift;
    if (step.from.x == step.to.x && step.from.y == step.to.y)
      Click(step.from);
    else
      Drag(step.from, step.to);
    EXPECT_EQ(SelectedIds(), step.selected);
    EXPECT_EQ(Property(kMarkedComponentsProperty), int(step.selected.size()));
    EXPECT_EQ(g_markedIds, step.selected);
    EXPECT_EQ(element_.Tracker().State(), TrackState::Idle);
    for (const char* property : {kMarkedPinsProperty, kMarkedConnectionsProperty, kMarkedCommentsProperty})
      EXPECT_EQ(Property(property), 0) << property;
  }
}

TEST_F(SelectingView, SelectionReportsKeepOneRecordPerComponentAndView) {
  ComponentNode* node = &diagram_.Node(2);
  auto report = [&](int message, std::vector<SelectionRecord> records) {
    GUIMESSAGE msg{message, nullptr, records[0].view, records.data()};
    element_.MessageToElObj(context_, 6, 3, &msg);
  };
  report(GUIMSG_SELECT, {SelectionRecord{0, 21, 0, RECT{0, 0, 10, 10}, node, 0, 0}});
  report(GUIMSG_SELECT, {SelectionRecord{1, 21, 0, RECT{0, 0, 30, 30}, node, 0, 0}});
  report(GUIMSG_SELECT, {SelectionRecord{0, 21, 0, RECT{5, 5, 15, 15}, nullptr, 4, 0}});
  ASSERT_EQ(element_.Selection().size(), 2u) << "a second report of (pick id, view) updates the first";
  EXPECT_EQ(element_.Selection()[0].node, node) << "the node stays";
  EXPECT_EQ(element_.Selection()[0].rect.left, 5);
  EXPECT_EQ(element_.Selection()[0].flags, 4);
  EXPECT_EQ(Property(kMarkedComponentsProperty), 1) << "view-0 records only";
  EXPECT_EQ(g_markedIds, std::vector<int>{4});

  report(GUIMSG_UNSELECT, {SelectionRecord{0, 21, 0, {}, nullptr, 0, 0}, SelectionRecord{1, 21, 0, {}, nullptr, 0, 0},
                           SelectionRecord{2, 21, 0, {}, nullptr, 0, 0}});
  EXPECT_TRUE(element_.Selection().empty());
  EXPECT_EQ(Property(kMarkedComponentsProperty), 0);
  EXPECT_EQ(host_.Received().back().message, HM_MARKED);
  EXPECT_EQ(host_.Received().back().lParam, 0);
  GUIMESSAGE empty{GUIMSG_SELECT, nullptr, 0, nullptr};
  element_.MessageToElObj(context_, 6, 3, &empty);   // no record: nothing to keep
  EXPECT_TRUE(element_.Selection().empty());

  // The host may ask for the marked components at any time.
  report(GUIMSG_SELECT, {SelectionRecord{0, 21, 0, RECT{0, 0, 10, 10}, node, 0, 0}});
  g_markedIds.clear();
  GUIMESSAGE ask{GUIMSG_MARKEDREQUEST, nullptr, 0, nullptr};
  element_.MessageToElObj(context_, 6, 2, &ask);
  EXPECT_EQ(g_markedIds, std::vector<int>{4});
}

// A click on empty space unselects every selected component; each reports it on its own. Ten
// times the components cost at most ten times as much (erasing each record at once from the
// sorted records, and publishing the selection after each report, grew with the square).
TEST_F(SelectingView, UnselectingTenTimesTheComponentsCostsAtMostTenTimesAsMuch) {
  constexpr int kFew = 1000, kMany = 10000;
  constexpr double kMostGrowth = 10.0;   // linear
  constexpr int kRounds = 3;
  constexpr POINT kEmptySpace{390, 290};
  std::vector<ComponentNode> nodes(kMany);
  for (int i = 0; i < kMany; ++i)
    nodes[i].elementId = 100 + i;
  const auto unselectSeconds = [&](int count) {
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      components_.clear();
      for (int i = 0; i < count; ++i)   // out of reach of the click
        components_.push_back({static_cast<int16_t>(20 + i), RECT{500, 500, 510, 510}, &nodes[i]});
      for (StandInComponent& c : components_)
        Report(context_, c, true, 0);
      EXPECT_EQ(element_.Selection().size(), static_cast<size_t>(count));
      best = std::min(best, tolq::testing::SecondsOf([&] { Click(kEmptySpace); }));
      EXPECT_TRUE(element_.Selection().empty());
      EXPECT_EQ(Property(kMarkedComponentsProperty), 0);
      EXPECT_TRUE(g_markedIds.empty());
    }
    return best;
  };
  const double few = unselectSeconds(kFew);
  const double many = unselectSeconds(kMany);
  const double ratio = many / std::max(few, 1e-9);
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostGrowth);
}

TEST_F(SelectingView, OtherButtonsEndATrackingOperation) {
  for (int event : {GUIMOUSE_RIGHTDOWN, GUIMOUSE_DOUBLE, GUIMOUSE_LEFTDOWN}) {
    SCOPED_TRACE(event);
    // A band over the first component, ended before the release.
    Mouse(GUIMOUSE_LEFTDOWN, POINT{20, 20});
    Mouse(GUIMOUSE_MOVE, POINT{110, 110});
    ASSERT_EQ(element_.Tracker().State(), TrackState::RubberBand);
    Mouse(event, POINT{110, 110});
    EXPECT_EQ(element_.Tracker().State(), TrackState::Idle);
    Mouse(GUIMOUSE_LEFTUP, POINT{110, 110});
    EXPECT_TRUE(SelectedIds().empty()) << "nothing selected by the ended band";
  }
}

TEST_F(SelectingView, DraggingMovesTheSelectionByTheSnappedOffset) {
  std::vector<std::vector<int>> moves;   // {element id, message, dx, dy}
  instance_.SetHandler(FakeEngineInstance::kSendGuiToNode, [&moves](const FakeCall& call) {
    const auto* msg = call.Arg<const GUIMESSAGE*>(1);
    const auto* t = static_cast<const ViewTransform*>(msg->vpParam);
    moves.push_back({call.Arg<int>(0), msg->Message, int(t->m[0][3]), int(t->m[1][3])});
    return 0;
  });
  Click(POINT{60, 60});
  ASSERT_EQ(SelectedIds(), std::vector<int>{2});
  // Raster 10 and a corner on the raster: a drag of (23, 17) moves by (20, 10).
  Mouse(GUIMOUSE_LEFTDOWN, POINT{60, 60});
  Mouse(GUIMOUSE_MOVE, POINT{83, 77});
  EXPECT_EQ(element_.Tracker().State(), TrackState::Moving);
  Mouse(GUIMOUSE_LEFTUP, POINT{83, 77});
  EXPECT_EQ(moves, (std::vector<std::vector<int>>{{2, GUIMSG_TRANSFORM, 20, 10}}));
  EXPECT_EQ(element_.Tracker().State(), TrackState::Idle);
  EXPECT_EQ(SelectedIds(), std::vector<int>{2});

  // A press that does not pass the drag threshold moves nothing; neither does a move that
  // would take the selection past the origin.
  moves.clear();
  Mouse(GUIMOUSE_LEFTDOWN, POINT{60, 60});
  Mouse(GUIMOUSE_MOVE, POINT{61, 60});
  Mouse(GUIMOUSE_LEFTUP, POINT{61, 60});
  int left = VK_LEFT;
  GUIMESSAGE arrow{GUIMSG_ARROWKEY, nullptr, 0, &left};
  components_[0].rect = RECT{0, 40, 60, 100};
  GUIMESSAGE moved{GUIMSG_SELECT, nullptr, 0, nullptr};
  SelectionRecord atEdge{0, 11, 0, RECT{0, 40, 60, 100}, &diagram_.Node(0), 0, 0};
  moved.vpParam = &atEdge;
  element_.MessageToElObj(context_, 6, 3, &moved);
  element_.MessageToElObj(context_, 6, 2, &arrow);
  EXPECT_TRUE(moves.empty());
  int down = VK_DOWN;
  arrow.vpParam = &down;
  element_.MessageToElObj(context_, 6, 2, &arrow);
  EXPECT_EQ(moves, (std::vector<std::vector<int>>{{2, GUIMSG_TRANSFORM, 0, 1}}));
}

// Selected comments move with the selection: dragged by the mouse (snapped like the
// components) and stepped by the arrow keys.
TEST_F(SelectingView, SelectedCommentsMoveWithTheSelection) {
  char text[] = "Hallo";
  CommentRecord comment = CommentAt(text, POINT{200, 200});
  diagram_.boundaryType.comments = &comment;
  const RECT area = MeasureComment(&comment);
  pins_.push_back(PinArea{1, kCodeCommentFirst, area});
  const POINT grab{area.left + 2, area.top + 2};

  Mouse(GUIMOUSE_LEFTDOWN, grab);
  Mouse(GUIMOUSE_MOVE, POINT{grab.x + 23, grab.y + 17});
  EXPECT_EQ(element_.Tracker().State(), TrackState::Moving);
  Mouse(GUIMOUSE_LEFTUP, POINT{grab.x + 23, grab.y + 17});
  EXPECT_EQ(element_.Marks().Comments().Ids(), std::vector<int>{kCodeCommentFirst});
  EXPECT_EQ(comment.x, 220);
  EXPECT_EQ(comment.y, 210);

  int down = VK_DOWN;
  GUIMESSAGE arrow{GUIMSG_ARROWKEY, nullptr, 0, &down};
  element_.MessageToElObj(context_, 6, 2, &arrow);
  EXPECT_EQ(comment.x, 220);
  EXPECT_EQ(comment.y, 211);
  diagram_.boundaryType.comments = nullptr;
}

// A copy dragged off with Ctrl from a comment lying over a component takes both along.
TEST_F(SelectingView, ACopyDraggedFromACommentOverAComponentTakesBoth) {
  char text[] = "Hallo";
  CommentRecord comment = CommentAt(text, POINT{50, 50});
  diagram_.boundaryType.comments = &comment;
  pins_.push_back(PinArea{1, kCodeCommentFirst, MeasureComment(&comment)});
  g_ctrlHeld = true;
  Mouse(GUIMOUSE_LEFTDOWN, POINT{52, 52});
  Mouse(GUIMOUSE_MOVE, POINT{75, 69});
  EXPECT_EQ(element_.Tracker().State(), TrackState::Copying);
  EXPECT_EQ(SelectedIds(), std::vector<int>{2});
  EXPECT_EQ(element_.Marks().Comments().Ids(), std::vector<int>{kCodeCommentFirst});
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{75, 69});
  EXPECT_EQ(element_.Tracker().State(), TrackState::Idle);
  diagram_.boundaryType.comments = nullptr;
}

// The status bar follows a resize: the selection's rectangle as the resized outlines show it.
TEST_F(SelectingView, TheReportedRectangleFollowsAResize) {
  Click(POINT{60, 60});
  ASSERT_EQ(SelectedIds(), std::vector<int>{2});
  pins_.push_back(PinArea{11, static_cast<int>(HandleCode::RightEdge), RECT{98, 60, 102, 70}});
  Mouse(GUIMOUSE_LEFTDOWN, POINT{100, 65});
  // Raster 10 and the right edge on the raster: a drag of 23 widens by 20.
  Mouse(GUIMOUSE_MOVE, POINT{123, 65});
  ASSERT_EQ(element_.Tracker().State(), TrackState::Resizing);
  ASSERT_TRUE(g_shownRect.has_value());
  EXPECT_EQ(Show(*g_shownRect), Show(RECT{40, 40, 120, 100}));
  Mouse(GUIMOUSE_MOVE, POINT{87, 65});
  EXPECT_EQ(Show(*g_shownRect), Show(RECT{40, 40, 90, 100}));
}

// While the selection moves the cursor is clipped so that the selection cannot leave the
// diagram to the left or top: no further than the grab offset from the view's corner, less
// the raster correction while snapping; with Shift held the correction stays out. The clip
// is renewed on every move (following Shift) and released with the button.
TEST_F(SelectingView, TheCursorClipKeepsTheMovedSelectionInsideTheDiagram) {
  components_[0].rect = RECT{47, 44, 107, 104};   // raster 10: a correction of (3, -4)
  Click(POINT{60, 60});
  ASSERT_EQ(SelectedIds(), std::vector<int>{2});
  POINT corner{0, 0};
  ClientToScreen(host_.hwnd(), &corner);
  struct Case {
    const char* what;
    bool shift;
    POINT least;   // logical: the grab offset (13, 16), less the correction unless Shift is held
  };
  const Case cases[] = {{"snapping", false, {10, 20}}, {"Shift held", true, {13, 16}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_shiftHeld = false;   // Shift at the press would toggle the selection
    Mouse(GUIMOUSE_LEFTDOWN, POINT{60, 60});
    g_shiftHeld = c.shift;
    Mouse(GUIMOUSE_MOVE, POINT{83, 77});
    ASSERT_EQ(element_.Tracker().State(), TrackState::Moving);
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, corner.x + c.least.x);
    EXPECT_EQ(clip.top, corner.y + c.least.y);
    g_shiftHeld = !c.shift;   // the clip follows Shift on the next move
    Mouse(GUIMOUSE_MOVE, POINT{95, 90});
    GetClipCursor(&clip);
    const POINT other = cases[c.shift ? 0 : 1].least;
    EXPECT_EQ(clip.left, corner.x + other.x);
    EXPECT_EQ(clip.top, corner.y + other.y);
    Mouse(GUIMOUSE_LEFTUP, POINT{95, 90});
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, GetSystemMetrics(SM_XVIRTUALSCREEN)) << "released";
    EXPECT_EQ(clip.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    components_[0].rect = RECT{47, 44, 107, 104};
  }
  g_shiftHeld = false;
}

// A sub-diagram two levels down shows its panel in the top diagram's view 1: its mark
// rectangle of view 1 is taken through its view-1 placement, and when the panel is announced
// at its own level that area becomes its pick outline (five points, closed) and is reported
// up as its mark rectangle.
TEST_F(SelectingView, APanelTwoLevelsDownIsPickedByItsOwnOutline) {
  for (int up = 0; up < 2; ++up) {
    BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
    element_.MessageToElObj(context_, 6, 1, &levelUp);
  }
  ASSERT_EQ(element_.GetLevel(), 2);
  std::vector<POINT> outline;
  registry_.SetHandler(FakeWindowRegistry::kPolyline, [&outline](const FakeCall& call) {
    const int count = *call.Arg<const int*>(0);
    const float* triples = call.Arg<const float*>(1);
    for (int i = 0; i < count; ++i)
      outline.push_back(POINT{static_cast<LONG>(triples[3 * i]), static_cast<LONG>(triples[3 * i + 1])});
    return 0;
  });
  std::vector<RECT> reported;
  engine_.OnRouteOutput([&reported](SCPU*, int, int output, void* data, int) {
    const auto* msg = static_cast<const GUIMESSAGE*>(data);
    if (output == 2 && msg->Message == GUIMSG_MARKRECT && msg->vpParam)
      reported.push_back(*static_cast<const RECT*>(msg->vpParam));
  });

  RECT panel{30, 20, 130, 80};
  GUIMESSAGE mark{GUIMSG_MARKRECT, nullptr, 1, &panel};
  element_.MessageToElObj(context_, 6, 3, &mark);
  struct PanelRecord {
    short level;
    HWND container;
  } announced{2, host_.hwnd()};
  GUIMESSAGE announce{GUIMSG_PANEL1, nullptr, 0, &announced};
  element_.MessageToElObj(context_, 6, 3, &announce);

  const std::vector<POINT> expected{{30, 20}, {130, 20}, {130, 80}, {30, 80}, {30, 20}};
  ASSERT_EQ(outline.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(outline[i].x == expected[i].x && outline[i].y == expected[i].y) << "corner " << i;
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(Show(reported[0]), Show(panel));

  // Announced for another level, the panel is not this element's own: no outline.
  outline.clear();
  announced.level = 3;
  element_.MessageToElObj(context_, 6, 3, &announce);
  EXPECT_TRUE(outline.empty());
}

// Message 43 draws the diagram's symbol into a window the host names (the palette's and the
// structure window's pictures of a component): at level 0 only.
TEST_F(SelectingView, TheSymbolIsDrawnIntoANamedWindowAtTheTopLevelOnly) {
  const std::vector<BYTE> image = FourColourBmp();
  SymbolRecord symbol{};
  symbol.width = symbol.height = 2;
  symbol.image = const_cast<BYTE*>(image.data());
  symbol.imageSize = static_cast<int>(image.size());
  diagram_.boundary.symbol = &symbol;
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, 5, static_cast<WindowRegistry*>(&registry_)};
  element_.MessageToElObj(context_, 6, 2, &attach);

  auto redPixels = [](HWND window) {
    tolq::WindowDc dc(window);
    int count = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        count += GetPixel(dc.get(), x, y) == RGB(255, 0, 0) ? 1 : 0;
    return count;
  };
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    if (level == 1) {
      BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
      element_.MessageToElObj(context_, 6, 1, &levelUp);
    }
    tolq::UniqueWindow picture(CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                                               nullptr, nullptr, nullptr, nullptr));
    UpdateWindow(picture.get());
    HWND target = picture.get();
    GUIMESSAGE draw{GUIMSG_DRAWSYMBOL, nullptr, 0, target};
    element_.MessageToElObj(context_, 6, 2, &draw);
    EXPECT_EQ(redPixels(target), level == 0 ? 1 : 0) << "the symbol's red pixel";
  }
  diagram_.boundary.symbol = nullptr;
}

namespace {

// The extents that HM_GROWEXTENT carries to the view-1 window (the record lives only while
// the message is handled).
std::vector<ViewSize> g_grownExtents;
WNDPROC g_view1Proc = nullptr;
LRESULT CALLBACK KeepGrownExtents(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == HM_GROWEXTENT && wParam)
    g_grownExtents.push_back(*reinterpret_cast<const ViewSize*>(wParam));
  return CallWindowProcA(g_view1Proc, hwnd, message, wParam, lParam);
}

}  // namespace

TEST_F(SelectingView, MovingInTheUserInterfaceViewGrowsItsExtentUntilTheMoveIsCancelled) {
  tolq::testing::HostWindow view1;
  HWND window = view1.hwnd();
  GUIMESSAGE attach{GUIMSG_HOSTWINDOW, nullptr, 1, &window};
  element_.MessageToElObj(context_, 6, 2, &attach);
  g_grownExtents.clear();
  g_view1Proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeepGrownExtents)));
  // The first component (40, 40, 100, 100), selected in view 1, is being moved: the extent
  // follows its right and bottom edges and never shrinks.
  // The extent posts waiting for the view-1 window, read at once (they point into the view).
  auto waiting = [window] {
    std::vector<ViewSize> found;
    MSG posted{};
    while (PeekMessageA(&posted, window, HM_SETEXTENT, HM_SETEXTENT, PM_REMOVE))
      found.push_back(*reinterpret_cast<const ViewSize*>(posted.wParam));
    return found;
  };
  RECT panel{0, 0, 120, 90};
  GUIMESSAGE panelReport{GUIMSG_PANELRECT, nullptr, 7, &panel};
  element_.MessageToElObj(context_, 6, 3, &panelReport);
  ASSERT_EQ(waiting().size(), 1u);
  SelectionRecord selected{1, 11, 0, RECT{40, 40, 100, 100}, &diagram_.Node(0), 0, 0};
  GUIMESSAGE report{GUIMSG_SELECT, nullptr, 1, &selected};
  element_.MessageToElObj(context_, 6, 3, &report);
  Mouse(GUIMOUSE_LEFTDOWN, POINT{60, 60}, 1);
  for (POINT p : {POINT{90, 60}, POINT{160, 120}, POINT{100, 70}})
    SendMouse(element_, GUIMOUSE_MOVE, p, 1);
  ASSERT_EQ(element_.Tracker().State(), TrackState::Moving);
  // The right button ends the move: the view-1 window gets its extent from before the drag.
  Mouse(GUIMOUSE_RIGHTDOWN, POINT{100, 70}, 1);
  EXPECT_EQ(element_.Tracker().State(), TrackState::Idle);
  const std::vector<ViewSize> restored = waiting();
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0].width, 120);
  EXPECT_EQ(restored[0].height, 90);
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_view1Proc));
  ASSERT_FALSE(g_grownExtents.empty());
  const ViewSize last = g_grownExtents.back();
  EXPECT_EQ(last.width, 200);
  EXPECT_EQ(last.height, 160);
  for (size_t i = 1; i < g_grownExtents.size(); ++i) {
    EXPECT_GE(g_grownExtents[i].width, g_grownExtents[i - 1].width);
    EXPECT_GE(g_grownExtents[i].height, g_grownExtents[i - 1].height);
  }
}

namespace {

// The pixels of `area` in `window` that have the mark colour.
int MarkPixels(HWND window, const RECT& area) {
  tolq::WindowDc dc(window);
  int count = 0;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x)
      count += GetPixel(dc.get(), x, y) == kSelectionMarkColor ? 1 : 0;
  return count;
}

void PaintWhite(HWND window) {
  tolq::WindowDc dc(window);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc.get(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

}  // namespace

// A selected comment gets the checkered frame around it and a selected diagram pin the
// checkered strips along its band: at once when they are selected, and again after each
// paint of the view.
TEST_F(SelectingView, SelectionMarksAreDrawnWhenSelectedAndAfterEachPaint) {
  char text[] = "Hallo";
  CommentRecord comment = CommentAt(text, POINT{100, 150});
  diagram_.boundaryType.comments = &comment;
  const RECT commentArea = MeasureComment(&comment);
  // A diagram input in the middle of the top edge: its band is (196, 0)-(204, 18).
  PinRecord pin{0, 0, 1, PINSIDE_TOP, 0.5, 0.0, 1, 0};
  diagram_.boundaryType.tableA = {1, 1, &pin};
  const RECT pinBand{196, 0, 205, 19};

  constexpr int kFrameMargin = 4, kFrameBand = 5, kPinStrip = 3;
  // A comment is selected by a click on it, a diagram pin by a rubber band over it (a click
  // on a diagram pin starts a connection).
  struct Case {
    const char* what;
    int code;
    RECT pick;
    POINT from, to;  // a click when both are equal, else a drag
    RECT strip;      // part of the mark
    RECT inside;     // within the mark, not marked
  } cases[] = {
      {"a comment", kCodeCommentFirst, commentArea, {commentArea.left + 2, commentArea.top + 2},
       {commentArea.left + 2, commentArea.top + 2},
       RECT{commentArea.left - kFrameMargin, commentArea.top, commentArea.left - kFrameMargin + kFrameBand,
            commentArea.bottom},
       RECT{commentArea.left + 2, commentArea.top + 2, commentArea.right - 2, commentArea.bottom - 2}},
      {"a diagram pin", kCodeInputFirst, pinBand, {185, 30}, {215, 2},
       RECT{pinBand.left, pinBand.top, pinBand.right, kPinStrip},
       RECT{pinBand.left + kPinStrip, pinBand.top + kPinStrip, pinBand.right - kPinStrip, pinBand.bottom - kPinStrip}},
  };
  HWND window = host_.hwnd();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 400, 300, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pins_ = {PinArea{1, c.code, c.pick}};
    const int stripPixels = (c.strip.right - c.strip.left) * (c.strip.bottom - c.strip.top);
    PaintWhite(window);
    if (c.from.x == c.to.x && c.from.y == c.to.y)
      Click(c.from);
    else
      Drag(c.from, c.to);
    ASSERT_EQ(Property(kMarkedPinsProperty) + Property(kMarkedCommentsProperty), 1);
    // The checker: every other pixel of the strip.
    EXPECT_GE(MarkPixels(window, c.strip) * 3, stripPixels) << "drawn as it is selected";
    EXPECT_EQ(MarkPixels(window, c.inside), 0);

    PaintWhite(window);
    RECT painted{};
    GetClientRect(window, &painted);
    GUIMESSAGE afterPaint{GUIMSG_AFTERPAINT, nullptr, 0, &painted};
    element_.MessageToElObj(context_, 6, 2, &afterPaint);
    EXPECT_GE(MarkPixels(window, c.strip) * 3, stripPixels) << "drawn after a paint";
    EXPECT_EQ(MarkPixels(window, c.inside), 0);

    pins_.clear();
    Click(POINT{300, 250});
    EXPECT_EQ(Property(kMarkedPinsProperty) + Property(kMarkedCommentsProperty), 0);
  }
  ShowWindow(window, SW_HIDE);
  diagram_.boundaryType.tableA = {};
  diagram_.boundaryType.comments = nullptr;
}
