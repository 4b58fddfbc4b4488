/*
 * Runs the window element through its life and checks the real window and the outputs it sends.
 * The usual path is Make, then the properties, then GUIMSG_DISPLAYON to create the window and
 * RunMode to show it, with Pump letting posted messages arrive. Nested windows are set to run mode
 * before they are displayed, or are created by the announcement of an enclosing window. Counts
 * cover the outputs recorded so far, so many tests clear outputs_ just before the step they
 * examine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AppWindowProc.h"
#include "WindowFixture.h"
#include "testing/framework/PointerHeld.h"

namespace tolq::wnd::testing {
namespace {



// The id also sets the place, 10 + 30 * id from the top: ids 1 and 2 lie at 40 and 70 and, being
// 24 high, do not overlap. For a child window the menu argument of CreateWindowExA carries the
// control id.
HWND Child(HWND parent, const char* className, DWORD style, int id = 0) {
  return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, 10, 10 + 30 * id, 80, 24, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------
// Style
// ---------------------------------------------------------------------------------------
TEST_F(WindowTest, StylesFollowTheProperties) {
  struct Setting {
    int id;
    const char* value;
  };
  struct Case {
    const char* name;
    std::vector<Setting> settings;
    DWORD style;
    DWORD exStyle;
  };
  // The border cases switch the title bar off because WS_CAPTION is WS_BORDER and WS_DLGFRAME
  // together and would hide which border was chosen. What remains of the defaults is 0x120B0000:
  // visible, clip children, system menu and both boxes. The case without boxes keeps only visible
  // and caption, 0x10C00000.
  const Case cases[] = {
      {"defaults", {}, kDefaultStyle, kDefaultExStyle},
      {"popup", {{kIdStyle, "1"}}, kDefaultStyle | WS_POPUP, kDefaultExStyle},
      {"child window", {{kIdStyle, "2"}}, kDefaultStyle | WS_CHILD, kDefaultExStyle},
      {"modal dialog", {{kIdStyle, "3"}}, kDefaultStyle | WS_POPUP, kDefaultExStyle},
      {"thin border", {{kIdTitleBar, "0"}, {kIdBorderStyle, "1"}}, 0x120B0000 | WS_BORDER, kDefaultExStyle},
      {"sizeable", {{kIdTitleBar, "0"}, {kIdBorderStyle, "2"}}, 0x120B0000 | WS_THICKFRAME, kDefaultExStyle},
      {"dialog frame", {{kIdTitleBar, "0"}, {kIdBorderStyle, "3"}}, 0x120B0000 | WS_DLGFRAME, kDefaultExStyle},
      {"horizontal", {{kIdScrolling, "1"}}, kDefaultStyle | WS_HSCROLL, kDefaultExStyle},
      {"vertical", {{kIdScrolling, "2"}}, kDefaultStyle | WS_VSCROLL, kDefaultExStyle},
      {"both scroll bars", {{kIdScrolling, "3"}}, kDefaultStyle | WS_HSCROLL | WS_VSCROLL, kDefaultExStyle},
      {"hidden and disabled", {{kIdVisible, "0"}, {kIdEnabled, "0"}}, 0x02CB0000 | WS_DISABLED, kDefaultExStyle},
      {"system modal", {{kIdSystemModal, "1"}}, kDefaultStyle | 0xC4, kDefaultExStyle},
      {"no boxes", {{kIdSystemMenu, "0"}, {kIdMinBox, "0"}, {kIdMaxBox, "0"}, {kIdClipChildren, "0"}}, 0x10C00000,
       kDefaultExStyle},
      {"other edges",
       {{kIdClientEdge, "0"}, {kIdControlParent, "0"}, {kIdStaticEdge, "1"}, {kIdTransparent, "1"},
        {kIdRightAligned, "1"}, {kIdContextHelp, "1"}},
       kDefaultStyle,
       WS_EX_STATICEDGE | WS_EX_TRANSPARENT | WS_EX_RIGHT | WS_EX_CONTEXTHELP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh element with default properties. No window is created, as the
    // styles are computed from the properties alone.
    CWindow2 element;
    // The length of 1 fits because each value in the table is a single character. A longer value
    // would be cut to its first one.
    for (const Setting& s : c.settings)
      ASSERT_TRUE(element.SetPropertyText(s.id, s.value, 1));
    EXPECT_EQ(element.ComputeWindowStyle(), c.style);
    EXPECT_EQ(element.ComputeWindowExStyle(), c.exStyle);
  }
}

TEST_F(WindowTest, RunModeShowsATopLevelWindowWithTheComputedStyle) {
  Make(2);
  SetProperty(kIdCaption, "Kasse");
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  ASSERT_TRUE(window);
  EXPECT_EQ(ClassOf(window), APPWINDOW_CLASS);
  EXPECT_FALSE(IsWindowEnabled(window)) << "the editing view's window is disabled";
  RunMode(kRunMode);
  Pump();
  // GetAncestor with GA_PARENT ignores owners, whereas GetParent would return the owner of a
  // popup.
  EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_STYLE)) & kOwnStyleBits, kDefaultStyle);
  EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_EXSTYLE)) & kOwnExStyleBits, kDefaultExStyle);
  EXPECT_EQ(WindowText(window), "Kasse");
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(Count(kOutputShown), 1);
  // Only an overlap with the work area is required, so the test does not depend on the exact place
  // or on the size of the display.
  RECT frame{}, area{};
  GetWindowRect(window, &frame);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT common{};
  EXPECT_TRUE(IntersectRect(&common, &frame, &area)) << "the shown window is on the screen";
  const auto* named = static_cast<const HWND*>(GetPropA(window, APPWINDOW_RUNMODE_PROPERTY));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(*named, host_->hwnd());
  // The handle is the one from the run: the window is moved back under the view and disabled, not
  // created anew.
  RunMode(kEditMode);
  EXPECT_EQ(ParentOf(window), host_->hwnd()) << "back under the view when editing";
  EXPECT_FALSE(IsWindowEnabled(window));
}

// A child-style window at the top level runs inside a popup of its own, centred on the work
// area; leaving the run, and closing the window while running, destroy that popup.
TEST_F(WindowTest, AChildStyleWindowRunsInACentredCarrierThatGoesWithIt) {
  // Both ways out must remove the carrier, but they treat the window differently: going back to
  // editing keeps it and returns it to the view, while closing destroys it.
  const struct {
    const char* name;
    bool closeWhileRunning;
  } cases[] = {{"back to editing", false}, {"closed while running", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make(2);
    SetProperty(kIdStyle, "2");
    Gui(GUIMSG_DISPLAYON);
    const HWND window = element_->Window();
    ASSERT_TRUE(window);
    RunMode(kRunMode);
    Pump();
    // The window has child style here, so GetParent gives its real parent, which must be a window
    // other than the view.
    const HWND carrier = GetParent(window);
    ASSERT_TRUE(carrier && carrier != host_->hwnd());
    EXPECT_EQ(ClassOf(carrier), "Static");
    EXPECT_EQ(GetAncestor(carrier, GA_PARENT), GetDesktopWindow());
    RECT frame{}, placed{}, area{};
    GetWindowRect(window, &frame);
    GetWindowRect(carrier, &placed);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // The carrier takes half of the room that is left. With a work area ending at 1920 and a
    // window 400 wide, its left edge is at (1920 - 400) / 2 = 760.
    EXPECT_EQ(placed.left, (area.right - (frame.right - frame.left)) / 2);
    EXPECT_EQ(placed.top, (area.bottom - (frame.bottom - frame.top)) / 2);
    if (c.closeWhileRunning) {
      short sublevel = 0;
      Gui(GUIMSG_DISPLAYOFF, SHELL_VIEW, &sublevel);
      EXPECT_FALSE(IsWindow(window));
    } else {
      RunMode(kEditMode);
      EXPECT_EQ(GetParent(window), host_->hwnd());
    }
    EXPECT_FALSE(IsWindow(carrier));
    element_.reset();
  }
}

// A window created hidden stays hidden when the run starts; showing it later through its
// input leaves it where it was.
TEST_F(WindowTest, AHiddenWindowShowsLaterInPlace) {
  Make(2);
  SetProperty(kIdVisible, "0");
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  ASSERT_TRUE(window);
  RunMode(kRunMode);
  Pump();
  EXPECT_FALSE(IsWindowVisible(window));
  // The place is read after the run has started, so the comparison covers only the step of showing
  // the window.
  RECT before{};
  GetWindowRect(window, &before);
  InputInt(kInputVisible, 1);
  Pump();
  EXPECT_TRUE(IsWindowVisible(window));
  RECT after{};
  GetWindowRect(window, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------
constexpr UINT kReflectedEdit = WM_CTLCOLOREDIT + AWM_REFLECT_CTLCOLOR_OFFSET;
// Kept outside the test because a window procedure has no access to the test's own variables. The
// test sets it to 0 right before the request it counts.
int reflectedRequests = 0;
LRESULT CALLBACK ReflectingChild(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kReflectedEdit) {
    ++reflectedRequests;
    // An arbitrary mark in place of a brush. Finding it in the parent's result proves that the
    // child's answer is passed back unchanged.
    return static_cast<LRESULT>(0x5151);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, ColourRequestsOfChildrenAreReflectedToThem) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ReflectingChild;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TolqWndReflectingChild";
  RegisterClassA(&wc);
  Make(2);
  // As a COLORREF, 255 is pure red, since red is in the lowest byte.
  SetProperty(kIdBackColor, "255");
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  const HWND child = Child(window, "TolqWndReflectingChild", 0);
  WindowDc dc(window);
  reflectedRequests = 0;
  EXPECT_EQ(SendMessageA(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(child)),
            0x5151);
  EXPECT_EQ(reflectedRequests, 1);
  ASSERT_NE(element_->Brush(), nullptr);
  // This request names the window itself and not a child, so it is answered with the element's own
  // brush.
  EXPECT_EQ(SendMessageA(window, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(window)),
            reinterpret_cast<LRESULT>(element_->Brush()));
  // The brush follows the property at once, without the window being created again.
  SetProperty(kIdBackColor, "-1");
  EXPECT_EQ(element_->Brush(), nullptr) << "-1 means no brush";
}

// ---------------------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------------------
TEST_F(WindowTest, EnterClicksTheFocusedOrTheEnabledDefaultButton) {
  struct Case {
    const char* name;
    bool focusOnPlainButton;
    bool defaultEnabled;
    int expectedId;  // of the control in the reported command, -1 none
    // Picks the expected control. The number alone would not do: a press of the default button
    // reports 0 although its control id is 2, while the focused button reports its own id 3.
    bool fromDefault;
  };
  const Case cases[] = {
      {"default button", false, true, 0, true},
      {"disabled default button", false, false, -1, false},
      {"focused push button", true, true, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(2);
    Gui(GUIMSG_DISPLAYON);
    const HWND window = element_->Window();
    RunMode(kRunMode);
    Pump();
    const HWND edit = Child(window, "EDIT", WS_TABSTOP | WS_BORDER, 1);
    const HWND defaultButton = Child(window, "SORVAButton", WS_TABSTOP | BS_DEFPUSHBUTTON, 2);
    const HWND plainButton = Child(window, "SORVAButton", WS_TABSTOP | BS_PUSHBUTTON, 3);
    EnableWindow(defaultButton, c.defaultEnabled);
    // Only the active window's children can hold the keyboard focus. The assertion below stops the
    // test if the focus did not arrive, as the case would then take another path.
    SetForegroundWindow(window);
    SetFocus(c.focusOnPlainButton ? plainButton : edit);
    ASSERT_EQ(GetFocus(), c.focusOnPlainButton ? plainButton : edit);
    outputs_.clear();
    // IDOK is the command that the dialog keyboard handling makes of Enter, so it can be sent
    // directly without a key press.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    Pump();
    const std::vector<GUIMESSAGE> commands = GuiSent(GUIMSG_COMMAND);
    // With the default button disabled and the focus in the edit field there is nothing to click,
    // so no command may be reported.
    if (c.expectedId < 0) {
      EXPECT_TRUE(commands.empty());
      continue;
    }
    ASSERT_EQ(commands.size(), 1u);
    const SentOutput* sent = Last(1);
    EXPECT_EQ(sent->command.control, c.fromDefault ? defaultButton : plainButton);
    EXPECT_EQ(sent->command.controlId, c.expectedId);
    EXPECT_EQ(sent->command.view, SHELL_VIEW);
    EXPECT_EQ(sent->command.header, nullptr);
  }
}

// IDCANCEL is what the dialog keyboard handling sends for Esc. It leads to a close or to nothing,
// but in neither case is it reported as a command of a control.
TEST_F(WindowTest, EscapeClosesOnlyWhenAsked) {
  for (const char* closeOnEsc : {"0", "1"}) {
    SCOPED_TRACE(closeOnEsc);
    Make(2);
    SetProperty(kIdCloseOnEsc, closeOnEsc);
    Gui(GUIMSG_DISPLAYON);
    RunMode(kRunMode);
    Pump();
    outputs_.clear();
    SendMessageA(element_->Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    Pump();
    // The setting is also the expected count: "0" gives no close report and "1" gives one.
    EXPECT_EQ(Count(kOutputClosed), std::atoi(closeOnEsc));
    EXPECT_TRUE(GuiSent(GUIMSG_COMMAND).empty());
  }
}

TEST_F(WindowTest, HotKeysAreOnOnlyWhileRunning) {
  Make(2);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  const HWND hotKey = Child(window, "SORVALHotKeyWindow", 0);
  ASSERT_TRUE(hotKey);
  // The counter is compared with its value from before, because it may already hold messages from
  // earlier steps.
  const int before = HotKeyMessages();
  SendMessageA(window, AWM_HOTKEYS, 1, 0);
  EXPECT_EQ(HotKeyMessages(), before) << "not switched on while editing";
  RunMode(kRunMode);
  Pump();
  // More than one message is allowed when the run starts. What matters is the last state received,
  // 1 while running and 0 afterwards.
  EXPECT_GT(HotKeyMessages(), before);
  EXPECT_EQ(LastHotKeyState(), 1u);
  RunMode(kEditMode);
  Pump();
  EXPECT_EQ(LastHotKeyState(), 0u) << "switched off when the run ends";
}

// ---------------------------------------------------------------------------------------
// Closing in the run view
// ---------------------------------------------------------------------------------------
struct RunViewSearch {
  HWND view;
  int found;
};
BOOL CALLBACK CountRunViewWindows(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<RunViewSearch*>(data);
  const auto* named = static_cast<const HWND*>(GetPropA(window, APPWINDOW_RUNMODE_PROPERTY));
  // The null test comes first because other windows of the thread do not carry the property. A
  // window counts only if the handle behind the property is the view searched for.
  search->found += named && *named == search->view;
  return TRUE;
}

TEST_F(WindowTest, ClosingInTheRunViewEndsTheProgramOrAsksTheDiagram) {
  // The two outcomes exclude each other: without RequestClose the view gets one WM_CLOSE and the
  // diagram no request, and with it the diagram is asked and the view is left alone.
  const struct {
    const char* requestClose;
    int closeMessages;
    int closeRequests;
  } cases[] = {{"0", 1, 0}, {"1", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requestClose);
    Make(2, 1, kRuntimeHostClass);
    SetProperty(kIdRequestClose, c.requestClose);
    Gui(GUIMSG_DISPLAYON);
    RunMode(kRunMode);
    Pump();
    outputs_.clear();
    SendMessageA(element_->Window(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(host_->Count(WM_CLOSE), c.closeMessages);
    EXPECT_EQ(Count(kOutputCloseRequested), c.closeRequests);
    // The run view finds its window by the property.
    RunViewSearch search{host_->hwnd(), 0};
    EnumThreadWindows(GetCurrentThreadId(), CountRunViewWindows, reinterpret_cast<LPARAM>(&search));
    // The window must still be there, and be the only one naming this view, after either kind of
    // close.
    EXPECT_EQ(search.found, 1);
  }
}

// ---------------------------------------------------------------------------------------
// Mouse in the editing view
// ---------------------------------------------------------------------------------------
DWORD testTime = 0;
// Stands in for the system clock, so that the pauses between presses are exact to the millisecond
// and need no waiting.
DWORD TestClock() { return testTime; }

TEST_F(WindowTest, PressesOnTheEditingViewWindowBecomeDoubleClicksAtTheHost) {
  Make(2);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  // The window must be disabled for this path: the system then reports a press over it as
  // WM_SETCURSOR with the hit code HTERROR, which the test sends itself.
  ASSERT_FALSE(IsWindowEnabled(window));
  ASSERT_FALSE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD);
  SetPressClock(TestClock);
  // The cursor is shared by all programs on the desktop, so the pointer has to be held until the
  // end of the test.
  const tolq::testing::PointerHeld pointer;
  ASSERT_TRUE(pointer.Held()) << "another test program held the pointer for longer than " << pointer.kLongestWaitMs << " ms";
  const POINT origin{200, 200};
  SetCursorPos(origin.x, origin.y);
  POINT check{};
  GetCursorPos(&check);
  if (check.x != origin.x || check.y != origin.y)
    GTEST_SKIP() << "the cursor cannot be moved on this display";
  // The double-click area is centred on the first press, so half its width is the limit. With a
  // width of 4, one pixel away still pairs and two pixels do not.
  const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  const DWORD doubleTime = GetDoubleClickTime();
  // Distance and time differ at their limits: the half width itself is already too far, while a
  // pause equal to the double-click time still counts.
  const struct {
    const char* name;
    int dx;
    DWORD pause;
    UINT expected;
  } cases[] = {
      {"close and quick", halfWidth - 1, 10, WM_LBUTTONDBLCLK},
      {"too far", halfWidth, 10, WM_LBUTTONDOWN},
      {"at the time limit", 0, doubleTime, WM_LBUTTONDBLCLK},
      {"too late", 0, doubleTime + 1, WM_LBUTTONDOWN},
  };
  auto press = [&](int x) {
    SetCursorPos(x, origin.y);
    // Cleared at each press, so that the counts below speak of the latest press alone.
    host_->received.clear();
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTERROR, WM_LBUTTONDOWN));
    Pump();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The jump is far longer than a double-click time, so the first press of a case cannot pair
    // with the last press of the case before.
    testTime += 100000;
    press(origin.x);
    EXPECT_EQ(host_->Count(WM_LBUTTONDOWN), 1);
    testTime += c.pause;
    press(origin.x + c.dx);
    EXPECT_EQ(host_->Count(c.expected), 1);
    // A double click must replace the second press, not follow it, so the other message may not
    // arrive at all.
    EXPECT_EQ(host_->Count(c.expected == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN), 0);
  }
}

// The keys go with the press as the thread's key state has them when the press is handled:
// Ctrl held with the click although, by the time the slower program handles it, the hand has
// let go again (the asynchronous state shows no key).
TEST_F(WindowTest, PressesOnTheEditingViewWindowCarryTheKeysHeldWithThem) {
  Make(2);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  ASSERT_FALSE(IsWindowEnabled(window));
  constexpr BYTE kDown = 0x80;
  // GetAsyncKeyState marks a held key in the top bit of 16, whereas the keyboard state array uses
  // the top bit of a byte.
  constexpr SHORT kHeld = static_cast<SHORT>(0x8000);
  constexpr int kKeyCount = 256;
  const struct {
    const char* name;
    std::vector<int> held;
    WPARAM keys;
  } cases[] = {
      {"none", {}, 0},
      {"Ctrl", {VK_CONTROL}, MK_CONTROL},
      {"Ctrl and Shift", {VK_CONTROL, VK_SHIFT}, MK_CONTROL | MK_SHIFT},
      {"left button", {VK_LBUTTON}, MK_LBUTTON},
  };
  BYTE before[kKeyCount] = {};
  // SetKeyboardState changes the whole key table of the thread, so the state found here is put
  // back at the end for the tests that follow.
  ASSERT_TRUE(GetKeyboardState(before));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ctrl must be up in the asynchronous state. Otherwise the test would also pass if the keys
    // were read from there.
    ASSERT_EQ(GetAsyncKeyState(VK_CONTROL) & kHeld, 0) << "the display holds Ctrl";
    BYTE state[kKeyCount] = {};
    for (int key : c.held)
      state[key] = kDown;
    ASSERT_TRUE(SetKeyboardState(state));
    host_->received.clear();
    // A button release is used, as it cannot pair into a double click the way repeated presses
    // can.
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTERROR, WM_LBUTTONUP));
    Pump();
    ASSERT_EQ(host_->Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(host_->lastMouseKeys, c.keys);
  }
  SetKeyboardState(before);
}

// ---------------------------------------------------------------------------------------
// Size
// ---------------------------------------------------------------------------------------
TEST_F(WindowTest, ClientSizeIsReportedOncePerSizeAndStatusBarsFollow) {
  Make(3);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  const HWND statusBar = Child(window, "SORVAStatusbar", 0);
  RunMode(kRunMode);
  Pump();
  EXPECT_EQ(Count(kOutputClientSize), 1) << "the size when shown";
  outputs_.clear();
  // A minimised window reports no size, so the 0 by 0 never reaches the diagram.
  SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  EXPECT_EQ(Count(kOutputClientSize), 0);
  // The same size is sent twice, and the second time must not bring a second report.
  for (int i = 0; i < 2; ++i)
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
  ASSERT_EQ(Count(kOutputClientSize), 1);
  AppWindowRectRecord size{};
  std::memcpy(&size, Last(kOutputClientSize)->data.data(), sizeof size);
  EXPECT_EQ(size.width, 120);
  EXPECT_EQ(size.height, 80);
  // A real resize this time, so the system sends WM_SIZE itself. It adds one report to that of 120
  // by 80 and makes the status bar lay itself out again.
  MoveWindow(window, 0, 0, 333, 222, TRUE);
  RECT client{}, bar{};
  GetClientRect(window, &client);
  GetWindowRect(statusBar, &bar);
  EXPECT_EQ(bar.right - bar.left, client.right) << "the status bar spans the new width";
  EXPECT_EQ(Count(kOutputClientSize), 2);
  RunMode(kEditMode);
  outputs_.clear();
  // 90 by 90 has not been reported before, so the silence comes from the editing mode and not from
  // the rule against repeats.
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(90, 90));
  EXPECT_EQ(Count(kOutputClientSize), 0) << "no size reports while editing";
}

TEST_F(WindowTest, ADiagramThatResizesOnTheSizeReportEndsWithTheSettledSize) {
  Make(3);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  RunMode(kRunMode);
  Pump();
  outputs_.clear();
  // The depth counts reports that arrive while an earlier one is still being handled. The move to
  // 260 by 180 reports at depth 1, the diagram's answer of 300 by 200 at depth 2. The next answer
  // asks for the same size again, which changes nothing and ends the chain.
  int depth = 0, deepest = 0;
  onOutput_ = [&](int output) {
    if (output != kOutputClientSize)
      return;
    deepest = std::max(deepest, ++depth);
    MoveWindow(window, 10, 10, 300, 200, TRUE);  // the diagram answers every size with its own
    --depth;
  };
  MoveWindow(window, 10, 10, 260, 180, TRUE);
  // The callback refers to local variables of this test, so it is removed before they go out of
  // scope.
  onOutput_ = nullptr;
  EXPECT_EQ(Count(kOutputClientSize), 2) << "the first size, then the diagram's";
  EXPECT_EQ(deepest, 2);
  RECT client{};
  GetClientRect(window, &client);
  AppWindowRectRecord last{};
  std::memcpy(&last, Last(kOutputClientSize)->data.data(), sizeof last);
  // The last report must match the client area as it is now. If the inner and outer reports came
  // in the wrong order, the diagram would be left with the outdated size.
  EXPECT_EQ(last.width, client.right);
  EXPECT_EQ(last.height, client.bottom);
}

TEST_F(WindowTest, MovedWindowReturnsToItsPlaceAndChildrenTakeTheFocusByNumber) {
  Make(4);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  RunMode(kRunMode);
  Pump();
  // The record holds left, top, width and height, not right and bottom.
  AppWindowRectRecord place{40, 50, 260, 170};
  Input(kInputMoveTo, &place);
  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(frame.right - frame.left, 260);
  // A move from outside does not replace the place given through the input, so showing the window
  // brings back 40, 50 and the size of 260 by 170.
  MoveWindow(window, 5, 5, 100, 100, TRUE);
  PostMessageA(window, AWM_SHOW, 0, 0);
  Pump();
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, 40) << "showing it again puts it where it was moved";
  EXPECT_EQ(frame.bottom - frame.top, 170);

  std::vector<HWND> children;
  for (int i = 1; i <= 3; ++i)
    children.push_back(Child(window, "EDIT", WS_TABSTOP | WS_BORDER, i));
  SetForegroundWindow(window);
  std::vector<HWND> focused;
  for (int n = 1; n <= 3; ++n) {
    InputInt(kInputFocusChild, n);
    focused.push_back(GetFocus());
  }
  // Both lists are sorted because the test does not fix which number belongs to which child. A
  // child focused twice would leave another out and make the lists differ.
  std::vector<HWND> sortedFocused = focused, sortedChildren = children;
  std::sort(sortedFocused.begin(), sortedFocused.end());
  std::sort(sortedChildren.begin(), sortedChildren.end());
  EXPECT_EQ(sortedFocused, sortedChildren) << "each number focuses another child";
  // Valid numbers run from 1 to 3 here. Those just outside and a negative one must leave the focus
  // on the child that got it last.
  for (int n : {0, 4, -1}) {
    SCOPED_TRACE(n);
    InputInt(kInputFocusChild, n);
    EXPECT_EQ(GetFocus(), focused.back());
  }
}

// ---------------------------------------------------------------------------------------
// Nested windows
// ---------------------------------------------------------------------------------------
TEST_F(WindowTest, NestedWindowComesFromATemplateThatParses) {
  Make(2, 2);
  SetProperty(kIdSystemModal, "1");
  SetActiveWindow(diagramView_->hwnd());
  // Run mode comes before the display message here, the reverse of the top-level tests, so the
  // dialog is created with the run already on.
  RunMode(kRunMode);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  ASSERT_TRUE(window) << "the dialog was created";
  EXPECT_EQ(ClassOf(window), APPWINDOW_CLASS);
  // These bits are part of the 0xC4 that the system modal setting adds in the style test. Finding
  // them on the real window shows that the template carried them over.
  EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_STYLE)) & 0x84, 0x84u);
  EXPECT_EQ(WindowText(window), "Anwendungs-Fenster");
  const std::vector<GUIMESSAGE> announced = GuiSent(GUIMSG_CONTAINER1);
  ASSERT_EQ(announced.size(), 1u);
  const HWND button = Child(window, "SORVAButton", WS_TABSTOP, 4);
  EXPECT_TRUE(IsChild(window, button));
  EXPECT_EQ(Count(kOutputShown), 1) << "a nested window reports that it opened";
  // The open input also takes the close command. The window disappears, and both the display
  // message and the closed output announce it once.
  InputInt(kInputOpen, kCommandClose);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GuiSent(GUIMSG_DISPLAYOFF).size(), 1u);
  EXPECT_EQ(Count(kOutputClosed), 1);
}

// A window of a deeper level made from its template waits off-screen at its size once made.
TEST_F(WindowTest, NestedWindowWaitsOffScreenAfterItsCreation) {
  Make(2, 2);
  SetActiveWindow(diagramView_->hwnd());
  RunMode(kRunMode);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  ASSERT_TRUE(window) << "the dialog was created";
  RECT placed{};
  GetWindowRect(window, &placed);
  // The waiting place lies one pixel beyond the full-screen area: with a width of 1920 the left
  // edge is at 1921.
  EXPECT_EQ(placed.left, GetSystemMetrics(SM_CXFULLSCREEN) + 1);
  EXPECT_EQ(placed.top, GetSystemMetrics(SM_CYFULLSCREEN) + 1);
  EXPECT_GT(placed.right - placed.left, 1) << "it keeps its size";
  EXPECT_GT(placed.bottom - placed.top, 1) << "it keeps its size";
}

TEST_F(WindowTest, ChildStyleWindowOpensInsideTheEnclosingWindow) {
  // The element is on level 2, so only an announcement from level 1, directly above, can create
  // its window. Even then the child style is needed: style 0 from level 1 and style 2 from level 2
  // both leave it without one.
  const struct {
    const char* style;
    short senderLevel;
    bool created;
  } cases[] = {{"2", 1, true}, {"0", 1, false}, {"2", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << " from level " << c.senderLevel);
    Make(2, 2);
    SetProperty(kIdStyle, c.style);
    ViewWindow enclosing;
    // The record names the sender's level and the window offered as parent. No display message is
    // sent in this test, so the announcement alone creates the window.
    LevelWindowRecord announced{c.senderLevel, enclosing.hwnd()};
    Gui(GUIMSG_PANEL1, SHELL_VIEW, &announced);
    const HWND window = element_->Window();
    EXPECT_EQ(window != nullptr, c.created);
    if (!window)
      continue;
    EXPECT_EQ(ParentOf(window), enclosing.hwnd());
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD);
    const std::vector<GUIMESSAGE> marked = GuiSent(GUIMSG_MARKRECT);
    ASSERT_EQ(marked.size(), 1u) << "marked in view 1 as a window of the top level is";
    EXPECT_EQ(marked[0].intParam, SHELL_VIEW);
    const std::vector<GUIMESSAGE> passedOn = GuiSent(GUIMSG_PANEL1);
    ASSERT_EQ(passedOn.size(), 1u) << "the nested window announces itself to the level below";
    // The clear must come while the enclosing window still exists, because destroying a parent
    // destroys its children with it.
    Gui(GUIMSG_PANEL1CLEAR, SHELL_VIEW, &announced);
    EXPECT_EQ(ParentOf(window), host_->hwnd()) << "back under the view when the enclosing window goes";
  }
}

// The first three messages arrive without data and before there is a window, so they must be
// ignored without reading the null pointer. Views 0 and 2 can neither create the window nor take
// it away; only the shell view does both.
TEST_F(WindowTest, HostMessagesWithoutDataOrForOtherViewsChangeNothing) {
  Make(2);
  for (int message : {GUIMSG_PANEL1, GUIMSG_PANEL1CLEAR, GUIMSG_DISPLAYOFF})
    Gui(message, SHELL_VIEW, nullptr);
  Gui(GUIMSG_DISPLAYON, 0);
  Gui(GUIMSG_DISPLAYON, 2);
  EXPECT_EQ(element_->Window(), nullptr);
  Gui(GUIMSG_DISPLAYON);
  ASSERT_TRUE(element_->Window());
  Gui(GUIMSG_DISPLAYOFF, 0);
  EXPECT_TRUE(element_->Window());
  Gui(GUIMSG_DISPLAYOFF);
  EXPECT_EQ(element_->Window(), nullptr);
}

}  // namespace
}  // namespace tolq::wnd::testing
