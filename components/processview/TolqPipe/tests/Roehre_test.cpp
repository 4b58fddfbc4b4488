// The pipe component driven as a host drives it: GUI messages on input 2 (mouse messages in
// view 1 with key states, menu commands), its window in a host window, its property page on a
// real sheet, and its state saved and loaded.
#include "Roehre.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "framework/Module.h"
#include "RoehreWindow.h"
#include "testing/framework/SavedState.h"
#include "testing/framework/SheetDriver.h"
#include "framework/SubclassRegistry.h"
#include "engine/include/TolqMessages.h"
#include "TolqPipeRes.h"
#include "framework/WindowMap.h"
#include "testing/framework/WindowPicture.h"

namespace tolq::pipe {
namespace {

using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;
using tolq::testing::StateImage;
using Points = std::vector<PipePoint>;

// Element id under which the test hands messages to the pipe, on both of its inputs.
constexpr int kElementId = 7;
constexpr int kInstanceId = 42;
// The fixture's segment handler returns this id, and the tests then expect to meet it again as the
// window's control id, in the pick list and in the menu request.
constexpr int kOwnSegment = 0x23;
constexpr int kNoKeys = 0;
// Shift without Ctrl. A press with this key state has to leave the points alone and beep.
constexpr int kKeyShift = 2;

// The beep hook is a plain function that cannot carry a test object, so the count lives at
// namespace scope. SetUp sets it back to zero for each test.
int beeps = 0;
void CountBeep() { ++beeps; }

// System cursors are shared, so loading one again yields the same handle. That lets a test compare
// the result directly with GetCursor().
HCURSOR Cursor(const char* id) { return LoadCursorA(nullptr, id); }

// Fixture that plays the host for one pipe. Make() brings the pipe to the point where it has a
// window, the helpers turn gestures into messages, and gui_ collects the GUI messages the pipe
// sends back on output 1. The pixel positions in the tests assume a window of 300 x 150 with width
// 50 and outer frame 5: the inset is 5 + 50 / 2 = 30, so the drawing area starts at (30, 30) and
// is 240 x 90. A point (50, 100) in percent therefore lies at pixel (150, 120).
class RoehreTest : public ::testing::Test {
 protected:
  // The host windows live as long as the suite: showing and destroying top-level windows is
  // what costs time on the test display.
  static void SetUpTestSuite() {
    // Runs once for each fixture class, so a second time for the derived sheet fixture. Common
    // controls and the pipe's window class have to be registered before a pipe makes its window.
    InitCommonControls();
    RegisterRoehreClass(ModuleInstance());
    host_ = std::make_unique<HostWindow>();
    diagram_ = std::make_unique<HostWindow>();
    // UpdateWindow paints nothing below a hidden parent, so the host that carries the pipe must be
    // visible for the painting tests. SW_SHOWNOACTIVATE shows it without taking the activation.
    ShowWindow(host_->hwnd(), SW_SHOWNOACTIVATE);
  }
  static void TearDownTestSuite() {
    host_.reset();
    diagram_.reset();
  }

  void SetUp() override {
    // The window map has to exist before a pipe makes its window; TearDown frees it after that
    // window is gone.
    CreateHwndMap();
    beeps = 0;
    SetWarningBeep(CountBeep);
    // Copies the messages at the moment they are sent, since the sender's structure may be gone
    // when the test looks at them. Pointers inside a message are kept as they are. Other outputs
    // and other sizes are passed over.
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      if (output == 1 && size == int(sizeof(GUIMESSAGE)))
        gui_.push_back(*static_cast<GUIMESSAGE*>(data));
    });
    // The graphics host gives every pick segment the same id.
    registry_.SetHandler(tolq::testing::FakeWindowRegistry::kCreateSegment, [](const tolq::testing::FakeCall& call) {
      *call.Arg<int*>(0) = kOwnSegment;
      return S_OK;
    });
  }

  void TearDown() override {
    // The order matters: the window goes first, then the messages still queued are handled, and
    // the subclass registry and window map are freed last because window procedures may need them
    // until then.
    element_.reset();   // destroys its window
    HostWindow::PumpPending();
    FreeSubclassRegistry();
    FreeHwndMap();
    ReleaseMessageEngine();
    // Takes the counting function out again so that later code in the process does not reach it.
    SetWarningBeep(nullptr);
  }

  // A pipe on the host windows, in the editing mode unless said otherwise, its window made.
  void Make(int runMode = kEditMode) {
    // Follows the host's start sequence: both host windows, the level-up message, the display
    // mode, and at last the attach message with the window registry, after which the window must
    // exist.
    element_ = std::make_unique<CRoehre>();
    HWND views[] = {diagram_->hwnd(), host_->hwnd()};
    Gui(GUIMSG_HOSTWINDOW, 0, &views[0]);
    Gui(GUIMSG_HOSTWINDOW, SHELL_VIEW, &views[1]);
    Standard(STDMSG_LEVELUP);
    Standard(STDMSG_DISPLAYMODE, runMode, diagram_->hwnd());
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, kInstanceId, registry_.Get()};
    element_->MessageToElObj(context_, kElementId, 2, &attach);
    // A failed assertion here leaves Make() but not the calling test, which then runs on without a
    // window.
    ASSERT_NE(element_->Window(), nullptr) << "the pipe made no window";
    // Drops what the pipe sent while starting, so a test sees the messages caused by its own
    // actions.
    gui_.clear();
  }

  // Sends one GUI message on input 2. The message lives on this stack frame, so the pipe can use
  // its address during the call and no longer.
  void Gui(int message, int view = SHELL_VIEW, void* vpParam = nullptr) {
    GUIMESSAGE msg{message, nullptr, view, vpParam};
    element_->MessageToElObj(context_, kElementId, 2, &msg);
  }
  // The counterpart of Gui() for standard messages, which arrive on input 1.
  void Standard(int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    element_->MessageToElObj(context_, kElementId, 1, &msg);
  }
  void Mouse(int code, POINT p, int keys = kNoKeys) {
    // The key state travels as an integer inside the pointer parameter; it is not an address. The
    // point is passed by the address of the local copy.
    MOUSEMESSAGE mouse{code, &p, SHELL_VIEW, reinterpret_cast<void*>(static_cast<INT_PTR>(keys))};
    Gui(GUIMSG_MOUSE, SHELL_VIEW, &mouse);
  }
  void Move(POINT p) { Mouse(GUIMOUSE_MOVE, p); }
  // Hovers, presses, moves on and releases.
  void Drag(POINT from, POINT to) {
    // The hover comes first because it is what chooses the section or end point under the pointer;
    // the press then acts on that choice.
    Move(from);
    Mouse(GUIMOUSE_LEFTDOWN, from);
    Move(to);
    Mouse(GUIMOUSE_LEFTUP, to);
  }
  void Click(POINT p, int keys) {
    // As in Drag(), the hover picks the section, so a test need not select one before clicking.
    // Press and release happen at the same place, so nothing is dragged.
    Move(p);
    Mouse(GUIMOUSE_LEFTDOWN, p, keys);
    Mouse(GUIMOUSE_LEFTUP, p, keys);
  }
  // A command of the element's own menu, as the host hands it back.
  void Menu(int command) {
    // The message names the pipe itself as the sender of the menu and carries the command by
    // address.
    GUIMESSAGE msg{GUIMSG_MENUSELECT, element_->Self(), SHELL_VIEW, &command};
    element_->MessageToElObj(context_, kElementId, 2, &msg);
  }
  // Marked by a pick on its segment, then selected, as the editor does.
  void Select() {
    // The pick list has one entry, on the segment id that the registry handed out. The select
    // message that follows applies to what the pick has marked.
    PickListEntry pair{kOwnSegment, 1};
    PickList list{1, &pair};
    Gui(GUIMSG_PICKLIST, SHELL_VIEW, &list);
    Gui(GUIMSG_SELECT);
  }
  void SetPoints(const Points& points, int selected = 0) {
    // Writes the points past the editing commands, so nothing is merged or straightened on the
    // way. Sections are derived from the points, hence Layout() must run before a section can be
    // selected by its index.
    element_->MutablePoints() = points;
    element_->Layout();
    element_->SelectSection(selected);
  }
  // Reduces the recorded traffic to select and unselect messages in the order sent, so other
  // messages do not disturb a comparison.
  std::vector<int> SentGui() const {
    std::vector<int> messages;
    for (const GUIMESSAGE& m : gui_)
      if (m.Message == GUIMSG_SELECT || m.Message == GUIMSG_UNSELECT)
        messages.push_back(m.Message);
    return messages;
  }

  // Declaration order counts: the engine comes before the registration that refers to it and
  // before the context made from it. The pipe is declared after all of these and is therefore
  // destroyed before them.
  tolq::testing::FakeMessageEngine engine_;
  tolq::testing::ScopedClassRegistration registration_{CLSID_MessageEngine, &engine_};
  tolq::testing::FakeWindowRegistry registry_;
  SCPU* context_ = engine_.MakeContext({});
  static inline std::unique_ptr<HostWindow> host_;
  static inline std::unique_ptr<HostWindow> diagram_;
  std::unique_ptr<CRoehre> element_;
  std::vector<GUIMESSAGE> gui_;
};

// Reads the direction of each section in course order, which shows the shape of the pipe without
// its coordinates.
std::vector<std::int32_t> Directions(const CRoehre& pipe) {
  std::vector<std::int32_t> d;
  for (const PipeSection& s : pipe.Sections())
    d.push_back(s.direction);
  return d;
}

// ---------------------------------------------------------------------------------------
// Editing with the mouse
// ---------------------------------------------------------------------------------------
TEST_F(RoehreTest, NewPipeHasFourPointsAndThreeSections) {
  Make();
  // Four points give three sections, one between each pair of neighbours.
  EXPECT_EQ(element_->Points(), DefaultPoints());
  EXPECT_EQ(Directions(*element_), (std::vector<std::int32_t>{kRight, kDown, kRight}));
  RECT client{};
  GetClientRect(element_->Window(), &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 150);
}

TEST_F(RoehreTest, HoveringSelectsAndSetsTheCursor) {
  Make();
  // The cases run in sequence on one pipe, so a selection can carry over. The pointer may be a
  // little off the line: (90, 31) still hits the section at y = 30, and (269, 120) the end point
  // at (270, 120). At (90, 60) nothing is hit, the state becomes idle, and the selection stays at
  // 0 from the case before.
  const struct {
    POINT pointer;
    MouseState state;
    const char* cursor;
    int selected;
  } cases[] = {
      {{90, 31}, MouseState::kOverHorizontal, IDC_SIZENS, 0}, {{151, 80}, MouseState::kOverVertical, IDC_SIZEWE, 1},
      {{269, 120}, MouseState::kOverEndPoint, IDC_SIZEALL, 2}, {{30, 30}, MouseState::kOverEndPoint, IDC_SIZEALL, 0},
      {{90, 60}, MouseState::kIdle, IDC_ARROW, 0},             {{210, 118}, MouseState::kOverHorizontal, IDC_SIZENS, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pointer.x << ", " << c.pointer.y);
    Move(c.pointer);
    EXPECT_EQ(element_->State(), c.state);
    EXPECT_EQ(GetCursor(), Cursor(c.cursor));
    EXPECT_EQ(element_->SelectedSection(), c.selected);
  }
  // Within five units of the window's edge the pointer is not looked at.
  Move(POINT{30, 30});
  // At y = 5 the state must stay as the previous move left it. The same goes for y = 145, which is
  // 150 - 5: the selection stays 0 although the pointer is near the last end point, which would
  // select section 2.
  Move(POINT{30, 5});
  EXPECT_EQ(element_->State(), MouseState::kOverEndPoint);
  Move(POINT{269, 145});
  EXPECT_EQ(element_->SelectedSection(), 0);
}

TEST_F(RoehreTest, DraggingASectionMovesBothPointsAndGivesTheSelectionBack) {
  Make();
  Select();
  ASSERT_TRUE(element_->IsSelected(SHELL_VIEW));
  // Select() has already caused messages; clearing them leaves those of the drag alone.
  gui_.clear();
  Move(POINT{90, 30});
  Mouse(GUIMOUSE_LEFTDOWN, POINT{90, 30});
  EXPECT_EQ(element_->State(), MouseState::kDragHorizontal);
  EXPECT_EQ(SentGui(), std::vector<int>{GUIMSG_UNSELECT}) << "the selection is taken while dragging";
  // 75 lies halfway down the drawing area (30 + 90 / 2).
  Move(POINT{100, 75});
  EXPECT_EQ(GetCursor(), Cursor(IDC_SIZENS));
  Mouse(GUIMOUSE_LEFTUP, POINT{100, 75});
  // (75 - 30) / 90 gives 50 percent. Both ends of the horizontal section take the new y, while the
  // x of the pointer has no effect: 90 to 100 changes nothing.
  EXPECT_EQ(element_->Points(), (Points{{0, 50}, {50, 50}, {50, 100}, {100, 100}}));
  EXPECT_EQ(SentGui(), (std::vector<int>{GUIMSG_UNSELECT, GUIMSG_SELECT}));
  EXPECT_EQ(element_->State(), MouseState::kIdle);
  EXPECT_EQ(GetCursor(), Cursor(IDC_ARROW));

  // A vertical section and an end point.
  Drag(POINT{150, 100}, POINT{210, 100});
  // (210 - 30) / 240 gives 75 percent, and both points of the vertical section take it as their x.
  // The press at y = 100 hits because that section now runs from pixel 75 to 120.
  EXPECT_EQ(element_->Points(), (Points{{0, 50}, {75, 50}, {75, 100}, {100, 100}}));
  // The first point dragged to the bottom: its neighbour follows, the run merges on release.
  Drag(POINT{30, 75}, POINT{30, 120});
  // Before the merge the points are (0, 100), (75, 100), (75, 100), (100, 100). One of the equal
  // pair goes; the remaining middle point stays although it lies on a straight line, since a pipe
  // keeps at least three points.
  EXPECT_EQ(element_->Points(), (Points{{0, 100}, {75, 100}, {100, 100}}));
}

TEST_F(RoehreTest, DragAfterASplitInsertsAJog) {
  Make();
  // Ctrl+click on the first section (0..50 on the top): the split point at 25.
  Click(POINT{60, 30}, kKeyCtrl);
  // The split falls on the middle of the section, not on the pointer: pixel 60 would be 12.5
  // percent, but the new point is at 25.
  EXPECT_EQ(element_->Points(), (Points{{0, 0}, {25, 0}, {50, 0}, {50, 100}, {100, 100}}));
  // Its second half dragged down by 20 percent: a copy of the split point makes the step.
  Drag(POINT{120, 30}, POINT{120, 48});
  // Pixel 120 is 37.5 percent, so it lies in the half from 25 to 50, and (48 - 30) / 90 is 20
  // percent. The split point also belongs to the first half, which must stay level. So (25, 0)
  // stays, its copy goes to (25, 20), and the vertical piece between them keeps the course at
  // right angles.
  EXPECT_EQ(element_->Points(), (Points{{0, 0}, {25, 0}, {25, 20}, {50, 20}, {50, 100}, {100, 100}}));
  EXPECT_EQ(Directions(*element_), (std::vector<std::int32_t>{kRight, kDown, kRight, kDown, kRight}));
  EXPECT_EQ(beeps, 0);
}

TEST_F(RoehreTest, SplitWithoutADragMergesBackAtTheNextRemoval) {
  Make();
  // A section of 40 percent: (0, 0) to (40, 0).
  SetPoints(Points{{0, 0}, {40, 0}, {40, 100}, {100, 100}});
  Click(POINT{60, 30}, kKeyCtrl);
  // The click moved nothing, so the collinear point (20, 0) is still there: a release without a
  // drag does not merge.
  EXPECT_EQ(element_->Points(), (Points{{0, 0}, {20, 0}, {40, 0}, {40, 100}, {100, 100}}));
  // Removing the last section's end also merges the two collinear halves.
  element_->SelectSection(3);
  Menu(IDC_ROEHRE_REMOVE);
  // Five points lose (100, 100) by the removal and (20, 0) by the merge. Two sections remain, so
  // the selected index 3 is brought down to the last valid one, 1.
  EXPECT_EQ(element_->Points(), (Points{{0, 0}, {40, 0}, {40, 100}}));
  EXPECT_EQ(element_->SelectedSection(), 1) << "the selection stays within the sections";
}

TEST_F(RoehreTest, ModifiedClicksRemoveSplitOrBeep) {
  Make();
  Click(POINT{150, 80}, kKeyCtrlShift);
  // Removing a section also straightens what follows, so the course stays at right angles: the
  // last point has x = 50 afterwards, not 100.
  EXPECT_EQ(element_->Points(), (Points{{0, 0}, {50, 0}, {50, 100}})) << "the vertical section's end went";
  EXPECT_EQ(beeps, 0);
  // The pipe is now at its minimum of three points, so the same command that worked above is
  // refused with a beep and the points stay as they are.
  Click(POINT{90, 30}, kKeyCtrlShift);
  EXPECT_EQ(beeps, 1) << "three points are the least";
  EXPECT_EQ(element_->Points(), (Points{{0, 0}, {50, 0}, {50, 100}}));
  Click(POINT{90, 30}, kKeyShift);
  EXPECT_EQ(beeps, 2) << "Shift alone does nothing";
  EXPECT_EQ(element_->Points().size(), 3u);
}

TEST_F(RoehreTest, CtrlClickOnASectionWithoutLengthKeepsThePipeWhole) {
  Make();
  // The first section has no length: hovering the first point selects it.
  SetPoints(Points{{0, 0}, {0, 0}, {50, 0}, {50, 100}}, 1);
  Click(POINT{30, 30}, kKeyCtrl);
  // The middle of a section from (0, 0) to (0, 0) is (0, 0) again, so the split adds a third equal
  // point. Five points must still give four sections, including those without length.
  EXPECT_EQ(element_->Points(), (Points{{0, 0}, {0, 0}, {0, 0}, {50, 0}, {50, 100}}));
  EXPECT_EQ(element_->Sections().size(), 4u);
  EXPECT_EQ(beeps, 0);
}

TEST_F(RoehreTest, DragsOutsideOrOverAWindowInsetToNothingAreIgnored) {
  Make();
  Move(POINT{90, 30});
  Mouse(GUIMOUSE_LEFTDOWN, POINT{90, 30});
  // The window is 300 x 150, so y = 400 and x = -50 both lie outside it. The release outside must
  // end the drag as well, without moving the section to an edge.
  Move(POINT{90, 400});
  Move(POINT{-50, 75});
  Mouse(GUIMOUSE_LEFTUP, POINT{90, 400});
  EXPECT_EQ(element_->Points(), DefaultPoints()) << "moves outside the window do not drag";

  // Width 100 with frame 50: the drawing area is 300 - 200 wide and 150 - 200 high.
  element_->MutableSettings().width = 100;
  element_->MutableSettings().outerFrame = 50;
  element_->Layout();
  // The inset is 50 + 100 / 2 = 100 on each side, which leaves a height of 150 - 200 = -50. The
  // test takes its pointer from the laid-out section because the pixel positions used elsewhere no
  // longer apply.
  const PipeSection first = element_->Sections().front();
  const POINT on{first.start.x + 10, first.start.y};
  Move(on);
  ASSERT_EQ(element_->State(), MouseState::kOverHorizontal);
  Mouse(GUIMOUSE_LEFTDOWN, on);
  Move(POINT{on.x, on.y + 20});
  Mouse(GUIMOUSE_LEFTUP, POINT{on.x, on.y + 20});
  // Turning a pixel into a percentage divides by the size of the drawing area, which is not
  // positive here. A coordinate that is not finite would spoil later layouts and the saved state.
  for (const PipePoint& p : element_->Points())
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_EQ(element_->Points(), DefaultPoints());
}

TEST_F(RoehreTest, MouseDoesNothingWhileRunning) {
  Make(kRunMode);
  // Covers both ways the mouse can change points: the split by Ctrl+click and the dragging of a
  // section. In run mode the hover before them must leave the state idle too.
  Click(POINT{90, 30}, kKeyCtrl);
  Drag(POINT{90, 30}, POINT{90, 75});
  EXPECT_EQ(element_->Points(), DefaultPoints());
  EXPECT_EQ(element_->State(), MouseState::kIdle);
}

// ---------------------------------------------------------------------------------------
// Context menu and undo
// ---------------------------------------------------------------------------------------
TEST_F(RoehreTest, WindowCarriesTheOwnSegmentAsControlIdFromTheFirstCreation) {
  Make();
  // The segment id has to be known when the window is made, so the fixture installs the segment
  // handler before the attach message.
  EXPECT_EQ(GetWindowLongA(element_->Window(), GWL_ID), kOwnSegment);
}

TEST_F(RoehreTest, OwnSegmentGetsTheMenuAndAttachSetsFlagFour) {
  Make();
  EXPECT_NE(element_->GetObjectFlags() & 4, 0);
  // The request carries the segment as a 16-bit value by address. A foreign id must not bring a
  // menu, since several elements may receive the same request.
  std::uint16_t other = kOwnSegment + 1;
  Gui(GUIMSG_INIT, SHELL_VIEW, &other);
  for (const GUIMESSAGE& m : gui_)
    EXPECT_NE(m.Message, GUIMSG_OBJECTMENU) << "another segment's request";
  std::uint16_t segment = kOwnSegment;
  Gui(GUIMSG_INIT, SHELL_VIEW, &segment);
  HMENU offered = nullptr;
  for (const GUIMESSAGE& m : gui_)
    if (m.Message == GUIMSG_OBJECTMENU)
      offered = static_cast<HMENU>(m.vpParam);
  ASSERT_NE(offered, nullptr);
  // The offered menu is a holder; the commands are in its first submenu.
  HMENU popup = GetSubMenu(offered, 0);
  const std::vector<UINT> commands{IDC_ROEHRE_PROPERTIES,       IDC_ROEHRE_UNDO,           IDC_ROEHRE_SPLIT,
                                   IDC_ROEHRE_REMOVE,           IDC_ROEHRE_LEFT_BEND_FIRST, IDC_ROEHRE_RIGHT_BEND_FIRST,
                                   IDC_ROEHRE_LEFT_BEND_LAST,   IDC_ROEHRE_RIGHT_BEND_LAST};
  std::vector<UINT> found;
  // Separators report the id 0 and are left out, so the comparison covers the commands and their
  // order.
  for (int i = 0; i < GetMenuItemCount(popup); ++i)
    if (const UINT id = GetMenuItemID(popup, i); id != 0)
      found.push_back(id);
  EXPECT_EQ(found, commands);
  char text[96] = "";
  GetMenuStringA(popup, IDC_ROEHRE_UNDO, text, sizeof text, MF_BYCOMMAND);
  // The literal is split because a hexadecimal escape takes in all hex digits that follow: without
  // the break the "c" would become part of \xFC.
  EXPECT_STREQ(text, "R\xFC" "ckg\xE4ngig");
  // The test ends the life of the menu it was offered; DestroyMenu frees the submenu along with
  // it.
  DestroyMenu(offered);
}

TEST_F(RoehreTest, MenuCommandsOnTheFirstAndLastSections) {
  Make();
  // A course that touches no edge, so a bend added at either end has room to run to y = 0 or y =
  // 100.
  const Points start{{10, 50}, {50, 50}, {50, 80}, {90, 80}};
  // Left and right are turns seen along the course. After the last section, which runs right, a
  // left turn goes up to (90, 0). Before the first, the new piece comes down from (10, 0) and
  // turns left into the run to the right. The new section becomes the selected one: index 0 in
  // front, 3 at the end. The bend commands ignore the previous selection, whereas split and remove
  // act on it.
  const struct Case {
    const char* name;
    int command;
    int selected;
    Points points;
    int selectedAfter;
  } cases[] = {
      {"split the first", IDC_ROEHRE_SPLIT, 0, {{10, 50}, {30, 50}, {50, 50}, {50, 80}, {90, 80}}, 0},
      {"split the last", IDC_ROEHRE_SPLIT, 2, {{10, 50}, {50, 50}, {50, 80}, {70, 80}, {90, 80}}, 2},
      {"remove the first (straightened)", IDC_ROEHRE_REMOVE, 0, {{10, 50}, {50, 50}, {90, 50}}, 0},
      {"remove the last", IDC_ROEHRE_REMOVE, 2, {{10, 50}, {50, 50}, {50, 80}}, 1},
      {"left bend before the first", IDC_ROEHRE_LEFT_BEND_FIRST, 2, {{10, 0}, {10, 50}, {50, 50}, {50, 80}, {90, 80}}, 0},
      {"right bend before the first", IDC_ROEHRE_RIGHT_BEND_FIRST, 1, {{10, 100}, {10, 50}, {50, 50}, {50, 80}, {90, 80}}, 0},
      {"left bend after the last", IDC_ROEHRE_LEFT_BEND_LAST, 0, {{10, 50}, {50, 50}, {50, 80}, {90, 80}, {90, 0}}, 3},
      {"right bend after the last", IDC_ROEHRE_RIGHT_BEND_LAST, 0, {{10, 50}, {50, 50}, {50, 80}, {90, 80}, {90, 100}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same points. The undo afterwards must return to them, so the state
    // to go back to is taken by the command itself and not left over from the case before.
    SetPoints(start, c.selected);
    Menu(c.command);
    EXPECT_EQ(element_->Points(), c.points);
    EXPECT_EQ(element_->SelectedSection(), c.selectedAfter);
    Menu(IDC_ROEHRE_UNDO);
    EXPECT_EQ(element_->Points(), start) << "undone";
  }
  EXPECT_EQ(beeps, 0);
}

TEST_F(RoehreTest, UndoTwiceGivesTheSameState) {
  Make();
  Drag(POINT{90, 30}, POINT{90, 75});
  // The first drag gives a level of (75 - 30) / 90 = 50 percent, and the second moves the vertical
  // section. One undo returns to the state between them.
  const Points dragged = element_->Points();
  Drag(POINT{151, 100}, POINT{200, 100});
  ASSERT_NE(element_->Points(), dragged);
  Menu(IDC_ROEHRE_UNDO);
  EXPECT_EQ(element_->Points(), dragged);
  // Undo holds a single state. A second call neither goes back to the default points nor brings
  // the second drag back.
  Menu(IDC_ROEHRE_UNDO);
  EXPECT_EQ(element_->Points(), dragged);
}

// ---------------------------------------------------------------------------------------
// Property page
// ---------------------------------------------------------------------------------------
class RoehreSheetTest : public RoehreTest {
 protected:
  // Opens the sheet through the menu; each step gets the sheet's first page.
  void RunSheet(std::vector<std::function<void(HWND sheet, HWND page)>> steps) {
    // The closures refer to the local driver pointer, which is set after the driver is built and
    // before the menu command opens the sheet. The steps use locals of this function and of the
    // test, so they must have run when this function returns.
    std::deque<SheetDriver::Step> driven;
    SheetDriver* driver = nullptr;
    for (auto& step : steps)
      driven.push_back([&driver, step] {
        // The first step looks up the sheet on this thread; later steps use the handle kept in the
        // driver.
        if (!driver->sheet)
          driver->sheet = tolq::testing::FindThreadSheet();
        // This assertion leaves the step alone, not the test, so a missing sheet does not lead to
        // calls on a null window.
        ASSERT_NE(driver->sheet, nullptr) << "no sheet came";
        HWND page = PropSheet_IndexToHwnd(driver->sheet, 0);
        step(driver->sheet, page);
      });
    SheetDriver sheetDriver(std::move(driven));
    driver = &sheetDriver;
    Menu(IDC_ROEHRE_PROPERTIES);
  }
  static void Type(HWND page, int id, const char* text) { SetDlgItemTextA(page, id, text); }
  // Presses a sheet button by message, so Apply, OK and Cancel take the same path as a click.
  static void Press(HWND sheet, int button) { SendMessageA(sheet, PSM_PRESSBUTTON, button, 0); }
  static std::string Text(HWND page, int id) {
    char text[32] = "";
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
  }
};

TEST_F(RoehreSheetTest, PageShowsTheSettingsAndRefusesWrongNumbersInOrder) {
  Make();
  MessageBoxCapture boxes;
  // Each case spoils one field. The upper limit of the frames is half the width in whole numbers:
  // 50 / 2 = 25, so 26 is the first value refused.
  const struct Case {
    int field;
    const char* text;
    const char* message;
  } cases[] = {
      {IDC_ROEHRE_INTERVAL, "", "Die Geschwindigkeit wurde nicht angegeben!"},
      {IDC_ROEHRE_WIDTH, "", "Die R\xF6hrenst\xE4rke wurde nicht angegeben!"},
      {IDC_ROEHRE_OUTER, "", "Die Aussenrahmen-St\xE4rke wurde nicht angegeben!"},
      {IDC_ROEHRE_INNER, "", "Die Innenrahmen-St\xE4rke wurde nicht angegeben!"},
      {IDC_ROEHRE_INTERVAL, "0", "Die Geschwindigkeitsangabe mu\xDF im Bereich liegen: 1 - 10000"},
      {IDC_ROEHRE_INTERVAL, "99999", "Die Geschwindigkeitsangabe mu\xDF im Bereich liegen: 1 - 10000"},
      {IDC_ROEHRE_WIDTH, "0", "Die R\xF6hrenst\xE4rke mu\xDF im Bereich liegen: 1 - 100"},
      {IDC_ROEHRE_WIDTH, "99999", "Die R\xF6hrenst\xE4rke mu\xDF im Bereich liegen: 1 - 100"},
      {IDC_ROEHRE_OUTER, "26", "Die Aussenrahmen-St\xE4rke mu\xDF im Bereich liegen: 0 - 25"},
      {IDC_ROEHRE_INNER, "99999", "Die Innenrahmen-St\xE4rke mu\xDF im Bereich liegen: 0 - 25"},
  };
  std::vector<std::string> shown;
  std::vector<std::function<void(HWND, HWND)>> steps;
  steps.push_back([&](HWND, HWND page) {
    shown = {Text(page, IDC_ROEHRE_INTERVAL), Text(page, IDC_ROEHRE_WIDTH), Text(page, IDC_ROEHRE_OUTER),
             Text(page, IDC_ROEHRE_INNER)};
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_ROEHRE_FORWARD), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_ROEHRE_GRADIENT), BST_UNCHECKED);
  });
  for (const Case& c : cases)
    steps.push_back([&c](HWND sheet, HWND page) {
      // Puts the old text back after each Apply. Otherwise the field spoiled earlier would still
      // be wrong, and its message could appear in place of the one expected for the next case.
      const std::string before = Text(page, c.field);
      Type(page, c.field, c.text);
      Press(sheet, PSBTN_APPLYNOW);
      Type(page, c.field, before.c_str());
    });
  RunSheet(steps);
  EXPECT_EQ(shown, (std::vector<std::string>{"100", "50", "5", "2"}));
  // One box for each case: a refused Apply reports one problem. The count is asserted first
  // because the loop indexes the boxes.
  ASSERT_EQ(boxes.Boxes().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(boxes.Boxes()[i].text, cases[i].message);
    EXPECT_EQ(boxes.Boxes()[i].caption, "Allgemeine Eingenschaften");
    EXPECT_EQ(boxes.Boxes()[i].owner, nullptr);
  }
  EXPECT_EQ(element_->Settings().width, 50) << "nothing refused was taken";
}

TEST_F(RoehreSheetTest, WidthNineAllowsFramesUpToFour) {
  Make();
  MessageBoxCapture boxes;
  RunSheet({[](HWND sheet, HWND page) {
              // The limit comes from the width typed on the page, not from the one in force: 9 / 2
              // is 4, so 5 is refused although the pipe still has width 50. The refused texts stay
              // in the fields, and the second step corrects the outer frame.
              Type(page, IDC_ROEHRE_WIDTH, "9");
              Type(page, IDC_ROEHRE_OUTER, "5");
              Press(sheet, PSBTN_APPLYNOW);
            },
            [](HWND sheet, HWND page) {
              Type(page, IDC_ROEHRE_OUTER, "4");
              Type(page, IDC_ROEHRE_INNER, "4");
              CheckDlgButton(page, IDC_ROEHRE_GRADIENT, BST_CHECKED);
              CheckRadioButton(page, IDC_ROEHRE_FORWARD, IDC_ROEHRE_BACKWARD, IDC_ROEHRE_BACKWARD);
              Press(sheet, PSBTN_OK);
            }});
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Die Aussenrahmen-St\xE4rke mu\xDF im Bereich liegen: 0 - 4");
  EXPECT_EQ(element_->Settings().width, 9);
  EXPECT_EQ(element_->Settings().outerFrame, 4);
  EXPECT_EQ(element_->Settings().innerFrame, 4);
  EXPECT_EQ(element_->Settings().gradient, 1);
  EXPECT_EQ(element_->Settings().direction, 0);
  EXPECT_EQ(element_->Sections().front().start.x, 8) << "laid out again: inset 4 + 9 / 2";
}

TEST_F(RoehreSheetTest, UndoAfterAConfirmedSheetReturnsToTheStateBeforeIt) {
  Make();
  Drag(POINT{90, 30}, POINT{90, 75});
  const Points before = element_->Points();
  RunSheet({[](HWND sheet, HWND page) {
    // The confirmed sheet replaces the undo state that the drag had left. Undo therefore brings
    // back the width 50 and keeps the dragged points.
    Type(page, IDC_ROEHRE_WIDTH, "30");
    Press(sheet, PSBTN_OK);
  }});
  ASSERT_EQ(element_->Settings().width, 30);
  Menu(IDC_ROEHRE_UNDO);
  EXPECT_EQ(element_->Settings().width, 50);
  EXPECT_EQ(element_->Points(), before) << "not the state before the drag";
}

TEST_F(RoehreSheetTest, CancelAfterApplyRestoresWidthPictureAndGeometry) {
  Make();
  // Copies of the sections and the gradient table, as Apply will change the originals in place.
  const std::vector<PipeSection> sections = element_->Sections();
  const GradientTable table = element_->Look().table;
  // Changes the fill colour without rebuilding the table, so that afterwards a restored old table
  // can be told from one built anew.
  element_->Colors().SetEntryColor(kColorFill, RGB(200, 100, 0));
  bool applied = false;
  RunSheet({[&](HWND sheet, HWND page) {
              Type(page, IDC_ROEHRE_WIDTH, "20");
              CheckDlgButton(page, IDC_ROEHRE_GRADIENT, BST_CHECKED);
              Press(sheet, PSBTN_APPLYNOW);
              // Checked inside the step, while the sheet is still open: the inset is 5 + 20 / 2 =
              // 15, so Apply has laid out the pipe before Cancel comes.
              applied = element_->Settings().width == 20 && element_->Sections().front().start.x == 15;
            },
            [](HWND sheet, HWND) { Press(sheet, PSBTN_CANCEL); }});
  EXPECT_TRUE(applied) << "Apply took the width and laid the pipe out";
  EXPECT_EQ(element_->Settings().width, 50);
  EXPECT_EQ(element_->Settings().gradient, 0);
  ASSERT_EQ(element_->Sections().size(), sections.size());
  // Compares the sections byte for byte, so all their fields must be back and not just the start
  // points.
  EXPECT_EQ(std::memcmp(element_->Sections().data(), sections.data(), sections.size() * sizeof(PipeSection)), 0);
  EXPECT_NE(element_->Look().table, table) << "the gradient is rebuilt from the fill colour held now";
  EXPECT_EQ(element_->Look().table, BuildGradient(RGB(200, 100, 0)));
}

// ---------------------------------------------------------------------------------------
// Window and animation
// ---------------------------------------------------------------------------------------
TEST_F(RoehreTest, AnimationRunsOnTheTimerUntilTheGradientIsTurnedOff) {
  Make();
  HWND window = element_->Window();
  element_->MutableSettings().animation = 1;
  element_->MutableSettings().gradient = 1;
  // The phase is shared by all pipes and keeps its value between tests, so the expectations are
  // relative to it. An animated paint moves it back by one; adding kGradientSteps before the
  // subtraction keeps the result from going below zero, for example from 0 to kGradientSteps - 1.
  const int phase = SharedFlowPhase().value;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  EXPECT_EQ(SharedFlowPhase().value, (phase + kGradientSteps - 1) % kGradientSteps) << "one animated paint";
  // The tick is sent directly and the test pumps no messages, so the real timer cannot slip in
  // another step. Handling the tick invalidates the window, and UpdateWindow then paints at once.
  SendMessageA(window, WM_TIMER, kFlowTimer, 0);
  UpdateWindow(window);
  EXPECT_EQ(SharedFlowPhase().value, (phase + kGradientSteps - 2) % kGradientSteps) << "the timer repainted";
  // KillTimer succeeds only if the timer exists, which makes it the check. It also removes the
  // timer, so the next part needs a fresh animated paint to set it again.
  ASSERT_TRUE(KillTimer(window, kFlowTimer)) << "an animated paint sets the timer";

  UpdateWindow(window);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  element_->MutableSettings().gradient = 0;
  SendMessageA(window, WM_TIMER, kFlowTimer, 0);
  UpdateWindow(window);
  EXPECT_FALSE(KillTimer(window, kFlowTimer)) << "gradient off: the timer stops although the animation is on";
}

// Every course a user may shape flows on the display: two animated paints of the window differ,
// and the pipe covers the middle of each section. Narrow and wide pipes, the middle section
// anywhere, a jog, and courses that run backwards.
TEST_F(RoehreTest, EveryCourseFlowsOnTheDisplay) {
  const struct {
    const char* name;
    Points course;
  } courses[] = {
      {"default", DefaultPoints()},
      {"middle at 80 %", {{0, 0}, {80, 0}, {80, 100}, {100, 100}}},
      {"middle at 20 %", {{0, 0}, {20, 0}, {20, 100}, {100, 100}}},
      {"with a jog", {{0, 0}, {50, 0}, {50, 50}, {80, 50}, {80, 100}, {100, 100}}},
      {"right to left", {{100, 100}, {80, 100}, {80, 0}, {0, 0}}},
      {"up and back", {{0, 100}, {0, 0}, {100, 0}, {100, 100}}},
  };
  // At width 50 some sections are shorter than the pipe is wide. The step of the jog from 0 to 50
  // percent is 45 pixels high, and the last section after a middle at 80 percent is 240 / 5 = 48
  // wide. At width 12 the inset is 2 + 12 / 2 = 8 and all sections are longer than the width.
  const struct {
    int width, outer, inner;
  } looks[] = {{12, 2, 1}, {50, 5, 2}};
  Make(kRunMode);
  HWND window = element_->Window();
  PipeSettings& settings = element_->MutableSettings();
  settings.animation = 1;
  settings.gradient = 1;
  for (const auto& look : looks)
    for (const auto& c : courses) {
      SCOPED_TRACE(::testing::Message() << c.name << ", width " << look.width);
      settings.width = look.width;
      settings.outerFrame = look.outer;
      settings.innerFrame = look.inner;
      // Must come after the new width and frames, because the layout it runs takes the inset from
      // them.
      SetPoints(c.course);
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
      const tolq::testing::WindowPicture first(window);
      // The tick stands in for the timer and leads to the second paint, so the pictures are one
      // phase apart.
      SendMessageA(window, WM_TIMER, kFlowTimer, 0);
      UpdateWindow(window);
      const tolq::testing::WindowPicture second(window);
      EXPECT_GT(first.Differences(second), 0) << "the flow did not move";
      for (const PipeSection& s : element_->Sections()) {
        // The corner pixel serves as the colour of the window without a pipe. The second picture
        // is used, so the pipe must still be complete after the flow has moved.
        EXPECT_NE(second.At(s.middle.x, s.middle.y), second.At(0, 0))
            << "no pipe at the middle " << s.middle.x << ", " << s.middle.y;
      }
    }
  // The last paint was animated and has set the timer again; it is removed before the window goes.
  KillTimer(window, kFlowTimer);
}

TEST_F(RoehreTest, TinyAndEmptyWindowsPaintWhileAnimated) {
  Make();
  HWND window = element_->Window();
  element_->MutableSettings().animation = 1;
  element_->MutableSettings().gradient = 1;
  // The shortest interval allowed, so the timer is set with its smallest value.
  element_->MutableSettings().interval = 1;
  // With an inset of 30 the first size leaves 1 - 60 = -59 for the drawing area, and the second
  // has no pixel at all. The last size shows that the pipe comes back to normal painting.
  for (SIZE size : {SIZE{1, 1}, SIZE{0, 0}, SIZE{300, 150}}) {
    SCOPED_TRACE(size.cx);
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    SendMessageA(window, WM_TIMER, kFlowTimer, 0);
    UpdateWindow(window);
    EXPECT_EQ(element_->Sections().size(), 3u);
    // A paint that leaves its region invalid would be asked for again and again. That must hold
    // also where there is nothing to draw.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "every paint validates";
  }
  KillTimer(window, kFlowTimer);
}

// ---------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------
std::vector<BYTE> SavedBytes(CRoehre& pipe) { return tolq::testing::SavedState(pipe); }

// Returns the result of LoadState: 0 when the state was accepted, E_FAIL when it was refused.
int Load(CRoehre& pipe, const std::vector<BYTE>& bytes) {
  return pipe.LoadState(bytes.data(), static_cast<int>(bytes.size()));
}

TEST(RoehreState, SavedLoadedAndSavedAgainIsByteIdentical) {
  const struct Case {
    const char* name;
    std::function<void(CRoehre&)> change;
  } cases[] = {
      {"defaults", [](CRoehre&) {}},
      {"twelve points, colours, widths, frames and interval",
       [](CRoehre& p) {
         p.MutablePoints() = {{0, 10}, {10, 10}, {10, 20}, {20, 20}, {20, 30}, {30, 30},
                              {30, 40}, {40, 40}, {40, 50}, {50, 50}, {50, 90}, {100, 90}};
         // The values go by position: 250 is the interval, 21 the width, and the frames 3 and 7
         // stay within 21 / 2 = 10, so the loader accepts them.
         p.MutableSettings() = PipeSettings{0, 0, 250, 0, 3, 7, 21};
         p.Colors().SetEntryColor(kColorFill, RGB(10, 200, 30));
         p.Colors().SetEntryColor(kColorOuter, RGB(1, 2, 3));
         p.Colors().SetEntryColor(kColorInner, RGB(250, 0, 250));
       }},
      {"animation and gradient on", [](CRoehre& p) { p.MutableSettings().animation = p.MutableSettings().gradient = 1; }},
      {"animation on, gradient off", [](CRoehre& p) { p.MutableSettings().animation = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRoehre original;
    c.change(original);
    original.Layout();
    const std::vector<BYTE> saved = SavedBytes(original);
    CRoehre loaded;
    ASSERT_EQ(Load(loaded, saved), 0);
    EXPECT_EQ(loaded.Points(), original.Points());
    EXPECT_EQ(loaded.Settings().interval, original.Settings().interval);
    EXPECT_EQ(loaded.Look().fill, original.Look().fill);
    // Comparing the bytes of a second save covers all stored fields, including those the checks
    // above do not name.
    EXPECT_EQ(SavedBytes(loaded), saved);

    // The state holds three records of the pipe's own: the settings block, the points and the
    // colours.
    const StateImage image = StateImage::Of(saved, 3);
    ASSERT_EQ(image.own.size(), 3u);
    RoehreSettings block;
    // The record is a plain run of bytes, so the block is copied into a proper structure before
    // its fields are read.
    std::memcpy(&block, image.own[0].data(), sizeof block);
    EXPECT_STREQ(block.version, "Version 01.0000");
    EXPECT_EQ(block.window, 0u) << "no window handle is stored";
    EXPECT_EQ(block.points, 1u);
    // The point record has no header of its own; its length is the number of points times the size
    // of one.
    EXPECT_EQ(image.own[1].size(), original.Points().size() * sizeof(PipePoint));
  }
}

TEST(RoehreState, UndoRightAfterLoadingKeepsTheLoadedPipe) {
  CRoehre original;
  original.MutablePoints() = {{0, 20}, {60, 20}, {60, 70}, {100, 70}};
  original.MutableSettings().width = 30;
  const std::vector<BYTE> saved = SavedBytes(original);
  CRoehre loaded;
  ASSERT_EQ(Load(loaded, saved), 0);
  // Loading must also set the state that undo returns to. Otherwise undo would put the default
  // points and the width 50 of a new pipe in place of what was loaded.
  loaded.OnMenuCommand(IDC_ROEHRE_UNDO);
  EXPECT_EQ(loaded.Points(), original.Points());
  EXPECT_EQ(loaded.Settings().width, 30);
}

TEST(RoehreState, StatesWithoutColoursOrOfAnotherVersionKeepTheDefaults) {
  CRoehre original;
  original.Colors().SetEntryColor(kColorFill, RGB(1, 2, 3));
  original.MutableSettings().width = 40;
  const StateImage image = StateImage::Of(SavedBytes(original), 3);

  StateImage withoutColours = image;
  // Removes the last record, the colours. Such a state is still accepted: the width 40 is taken,
  // and the fill stays at the default white.
  withoutColours.own.pop_back();
  CRoehre older;
  ASSERT_EQ(Load(older, withoutColours.Bytes()), 0);
  EXPECT_EQ(older.Settings().width, 40);
  EXPECT_EQ(older.Look().fill, RGB(255, 255, 255));

  StateImage otherVersion = image;
  // Sixteen bytes are the fifteen characters and the terminating zero. A different version is not
  // an error: loading returns 0, but neither the settings nor the colours are taken.
  std::memcpy(otherVersion.own[0].data(), "Version 02.0000", 16);
  CRoehre other;
  ASSERT_EQ(Load(other, otherVersion.Bytes()), 0);
  EXPECT_EQ(other.Settings().width, 50);
  EXPECT_EQ(other.Look().fill, RGB(255, 255, 255));
}

TEST(RoehreState, HostileStatesAreRefusedAndChangeNothing) {
  CRoehre original;
  original.MutablePoints() = {{0, 20}, {60, 20}, {60, 70}, {100, 70}};
  const StateImage image = StateImage::Of(SavedBytes(original), 3);
  ASSERT_EQ(image.own.size(), 3u);
  // Copies the settings block out of the record, lets the case change it and writes it back, so
  // all other fields stay valid.
  auto block = [](StateImage& s, const std::function<void(RoehreSettings&)>& change) {
    RoehreSettings b;
    std::memcpy(&b, s.own[0].data(), sizeof b);
    change(b);
    std::memcpy(s.own[0].data(), &b, sizeof b);
  };
  // A point takes eight bytes with x in the first four, so this overwrites the x of the given
  // point and leaves its y.
  auto point = [](StateImage& s, int index, float x) { std::memcpy(s.own[1].data() + index * 8, &x, sizeof x); };
  // Each case breaks one rule and keeps the rest in order, so that rule alone causes the refusal.
  // For "two points" and "10001 points" the record is resized along with the count, which leaves
  // the limits of 3 and 10000 to refuse it. Width 101 keeps frames below its half, and a frame of
  // 26 is one more than 50 / 2. The damaged colours come in the last record, after a valid block
  // and valid points.
  const struct Case {
    const char* name;
    std::function<void(StateImage&)> damage;
  } cases[] = {
      {"two points", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.count = 2; }); s.own[1].resize(16); }},
      {"10001 points",
       [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.count = 10001; }); s.own[1].resize(10001 * 8); }},
      {"point record one byte short", [](StateImage& s) { s.own[1].pop_back(); }},
      {"point record one point long", [](StateImage& s) { s.own[1].resize(s.own[1].size() + 8); }},
      {"NaN coordinate", [&](StateImage& s) { point(s, 2, std::numeric_limits<float>::quiet_NaN()); }},
      {"infinite coordinate", [&](StateImage& s) { point(s, 3, std::numeric_limits<float>::infinity()); }},
      {"no point reference", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.points = 0; }); }},
      {"interval 0", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.interval = 0; }); }},
      {"interval 10001", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.interval = 10001; }); }},
      {"width 0", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.width = 0; }); }},
      {"width 101", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.width = 101; }); }},
      {"outer frame beyond half", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.outerFrame = 26; }); }},
      {"inner frame beyond half", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.innerFrame = 26; }); }},
      {"negative frame", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.innerFrame = -1; }); }},
      {"direction 2", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.direction = 2; }); }},
      {"animation 2", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.animation = 2; }); }},
      {"gradient -1", [&](StateImage& s) { block(s, [](RoehreSettings& b) { b.settings.gradient = -1; }); }},
      {"short block", [](StateImage& s) { s.own[0].pop_back(); }},
      {"damaged colours", [](StateImage& s) { s.own[2].resize(10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateImage damaged = image;
    c.damage(damaged);
    CRoehre pipe;
    // Width and frame differ from the defaults and from the damaged state, so both a reset to
    // defaults and a partly applied state would show up in the comparison below.
    pipe.MutableSettings().width = 44;
    pipe.MutableSettings().outerFrame = 3;
    pipe.Layout();
    const std::vector<BYTE> before = SavedBytes(pipe);
    EXPECT_EQ(Load(pipe, damaged.Bytes()), E_FAIL);
    // A refused state leaves no trace, not even from records that were valid by themselves. The
    // loader therefore has to check all of them before it changes the pipe.
    EXPECT_EQ(SavedBytes(pipe), before) << "the pipe keeps what it had";
  }
}

}  // namespace
}  // namespace tolq::pipe
