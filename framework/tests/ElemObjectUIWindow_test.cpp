/*
 * Tests an element that takes over a real control window and manages it inside a host window or a
 * container. The fixture sends messages into the element through Gui and Standard, sends window
 * messages to the button, and collects the element's answers in sent_, while the host window
 * counts what reaches it. The window map and the subclass registry are shared by the whole
 * process, so the fixture creates the map before a window is adopted and frees both after the
 * element is gone. Geometry, window map and class subclassing are also tested directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ElemObjectUIWindow.h"
#include "testing/framework/ElementTestSupport.h"
#include "SubclassRegistry.h"
#include "WindowMap.h"

namespace {

using tolq::testing::CallbackWindow;
using tolq::testing::WithMessageEngine;

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// The function returns how many rectangles it wrote: none when the window lies inside, at most two
// here. A window out at the bottom right gives a right strip of full height and a bottom strip of
// full width. For {90, 90, 120, 130} both include the corner from (100, 100) to (120, 130), so the
// parts may overlap.
TEST(PartsOutsideContainer, Geometry) {
  struct Case {
    const char* name;
    RECT w;
    std::vector<RECT> expected;
  };
  const RECT c{0, 0, 100, 100};
  const Case cases[] = {
      {"wholly outside", {150, 10, 180, 30}, {{150, 10, 180, 30}}},
      {"inside", {10, 10, 50, 50}, {}},
      {"out on the right", {80, 10, 130, 30}, {{100, 10, 130, 30}}},
      {"out below", {10, 90, 40, 120}, {{10, 100, 40, 120}}},
      {"out at the bottom right", {90, 90, 120, 130}, {{100, 90, 120, 130}, {90, 100, 120, 130}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RECT out[2];
    const int n = PartsOutsideContainer(k.w, c, out);
    // Must be fatal: a larger count would make the loop read past the expected rectangles.
    ASSERT_EQ(n, int(k.expected.size()));
    for (int i = 0; i < n; ++i)
      EXPECT_TRUE(Same(out[i], k.expected[i])) << i;
  }
}

TEST(HwndMap, AddLookupRemove) {
  int a = 0, b = 0;
  // The pointers and handles are made up and refer to no element or window. This works as long as
  // the map just stores and compares them.
  auto* first = reinterpret_cast<CElemObjectUnknown*>(&a);
  auto* second = reinterpret_cast<CElemObjectUnknown*>(&b);
  const HWND w1 = reinterpret_cast<HWND>(0x100), w2 = reinterpret_cast<HWND>(0x200);
  HwndMapAdd(w1, first);  // no map yet: nothing
  EXPECT_EQ(HwndMapLookup(w1), nullptr);
  CreateHwndMap();
  HwndMapAdd(w1, first);
  HwndMapAdd(w2, second);
  EXPECT_EQ(HwndMapLookup(w1), first);
  EXPECT_EQ(HwndMapLookup(w2), second);
  HwndMapRemove(w1);
  EXPECT_EQ(HwndMapLookup(w1), nullptr);
  EXPECT_EQ(HwndMapLookup(w2), second);
  HwndMapRemove(w2);
  HwndMapAdd(w1, second);  // the list works again after it was emptied
  EXPECT_EQ(HwndMapLookup(w1), second);
  FreeHwndMap();
  EXPECT_EQ(HwndMapLookup(w1), nullptr);
}

class WindowElement : public CElemObjectUIWindow {
 public:
  void OnCreateWindow() override { ++created; }
  int created = 0;
};

// An element with a push button in view 1 of a host window.
class ControlWindows : public WithMessageEngine {
 protected:
  void SetUp() override {
    // Has to come before SetObjectWindow, because an entry added while no map exists is dropped.
    CreateHwndMap();
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      // Other outputs are ignored, and the size check guards the cast. The message is copied
      // because the sender's data need not outlive the call.
      if (output == 1 && size == int(sizeof(GUIMESSAGE)))
        sent_.push_back(*static_cast<GUIMESSAGE*>(data));
    });
    ShowWindow(host_.hwnd(), SW_SHOWNOACTIVATE);
    HWND hostHandle = host_.hwnd();
    Gui(GUIMSG_HOSTWINDOW, SHELL_VIEW, &hostHandle);
    Standard(STDMSG_LEVELUP);
    button_ = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10,
                              host_.hwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
    // Right and bottom are inclusive in logical coordinates: 20 to 79 is 60 pixels wide and ends
    // at 80 as a window rectangle. The button's initial 10 by 10 size is replaced.
    const RECT logical{20, 30, 79, 49};
    element_->SetObjectWindow(button_, &logical, SHELL_VIEW);
    Gui(GUIMSG_VIEWCHANGED, SHELL_VIEW);
    // Drops what the setup itself caused, so a test can expect an exact number of messages.
    sent_.clear();
  }
  void TearDown() override {
    // The element goes first, since its end destroys its windows and removes their map entries.
    // Registry and map must still exist then.
    element_.reset();
    FreeSubclassRegistry();
    FreeHwndMap();
    WithMessageEngine::TearDown();
  }
  void Gui(int message, int view = 0, void* vpParam = nullptr) {
    // The view argument travels in intParam, which some messages use for another number:
    // GUIMSG_ZRESTORE takes the wanted position there.
    GUIMESSAGE msg{message, nullptr, view, vpParam};
    // The third argument names the structure behind the pointer: 2 for a GUIMESSAGE, 1 for a
    // BSTMESSAGE. A wrong pairing would have the element read the wrong layout.
    element_->MessageToElObj(context_, 6, 2, &msg);
  }
  void Standard(int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    element_->MessageToElObj(context_, 6, 1, &msg);
  }
  void Click(UINT down, UINT up, POINT at) {
    // SendMessage returns after the message was handled, so the host's counters can be read right
    // after a click. The point is in the button's client coordinates.
    SendMessageA(button_, down, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(button_, up, 0, MAKELPARAM(at.x, at.y));
  }

  SCPU* context_ = engine_.MakeContext({});
  CallbackWindow host_;
  std::unique_ptr<WindowElement> element_ = std::make_unique<WindowElement>();
  HWND button_ = nullptr;
  std::vector<GUIMESSAGE> sent_;
};

TEST_F(ControlWindows, AdoptedWindowIsPlacedOverTheLogicalRectangle) {
  RECT frame;
  GetWindowRect(button_, &frame);
  // With a count of 2 the call converts both corners of the rectangle, from screen to host
  // coordinates.
  MapWindowPoints(HWND_DESKTOP, host_.hwnd(), reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_TRUE(Same(frame, RECT{20, 30, 80, 50}));
  EXPECT_EQ(HwndMapLookup(button_), element_.get());
  EXPECT_EQ(element_->GetObjectWindow(SHELL_VIEW), button_);
}

TEST_F(ControlWindows, MouseInputFollowsTheRunMode) {
  // Editing gives the click to the host alone, running gives it to both, and off leaves it to the
  // button alone.
  struct Case {
    const char* name;
    int runMode;
    bool hostSees;
    bool buttonReacts;
  };
  const Case cases[] = {{"editing", 1, true, false}, {"running", 2, true, true}, {"off", 0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Standard(STDMSG_DISPLAYMODE, c.runMode, host_.hwnd());
    // The host's counters run on across the cases, so each case compares differences.
    const int downs = host_.Count(WM_LBUTTONDOWN);
    const int commands = host_.Count(WM_COMMAND);
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, {5, 6});
    EXPECT_EQ(host_.Count(WM_LBUTTONDOWN) - downs, c.hostSees ? 1 : 0);
    // A push button reports a completed click to its parent as WM_COMMAND, which shows whether the
    // button itself got the input.
    EXPECT_EQ(host_.Count(WM_COMMAND) - commands, c.buttonReacts ? 1 : 0);
    if (c.hostSees) {
      // The host gets its own coordinates: the button stands at (20, 30), so the click at (5, 6)
      // arrives as (25, 36).
      EXPECT_EQ(host_.LastLParam(WM_LBUTTONDOWN), MAKELPARAM(25, 36));
    }
  }
}

TEST_F(ControlWindows, NonClientClickIsForwardedAsClientClick) {
  POINT screen{7, 8};
  // Non-client messages carry screen coordinates. The element has to map them to the host, where
  // (7, 8) in the button becomes (27, 38).
  ClientToScreen(button_, &screen);
  const int downs = host_.Count(WM_LBUTTONDOWN);
  SendMessageA(button_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(host_.Count(WM_LBUTTONDOWN) - downs, 1);
  EXPECT_EQ(host_.LastLParam(WM_LBUTTONDOWN), MAKELPARAM(27, 38));
}

TEST_F(ControlWindows, GuiMessageThroughTheControlWindow) {
  GUIMESSAGE msg{GUIMSG_ZORDER, nullptr, SHELL_VIEW, nullptr};
  // The control's window procedure passes the message on to its element. The result 1 says it was
  // handled, and position 0 says there is no container.
  EXPECT_EQ(SendMessageA(button_, HM_GUIMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)), 1);
  EXPECT_EQ(element_->GetZOrderPosition(), 0);
}

TEST_F(ControlWindows, SystemClassWindowsAreSubclassedOneByOne) {
  HWND second = CreateWindowExA(0, "BUTTON", "2", WS_CHILD, 0, 0, 10, 10, host_.hwnd(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  const auto ownProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(second, GWLP_WNDPROC));
  EXPECT_NE(ownProc, &SubclassForwardProc);  // the button class itself is untouched
  // Returns the procedure that was in place before, which the forwarder needs to pass messages on.
  EXPECT_EQ(SubclassWindowClass(second, 1), ownProc);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(second, GWLP_WNDPROC)), &SubclassForwardProc);
  DestroyWindow(second);
}

// A procedure of the test's own, so its address can be recognised as the original one.
LRESULT CALLBACK LibraryClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ControlWindows, LibraryClassIsSubclassedThroughItsClassAndRestored) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &LibraryClassProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TolqTestLibraryClass";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND first = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD, 0, 0, 10, 10, host_.hwnd(), nullptr,
                               wc.hInstance, nullptr);
  EXPECT_EQ(SubclassWindowClass(first, 1), &LibraryClassProc);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetClassLongPtrA(first, GCLP_WNDPROC)), &SubclassForwardProc);
  // Created after the class was changed, so this window starts with the forwarder without being
  // subclassed itself.
  HWND second = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD, 0, 0, 10, 10, host_.hwnd(), nullptr,
                                wc.hInstance, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(second, GWLP_WNDPROC)), &SubclassForwardProc);
  // The answer must be the class's original procedure, not the forwarder found in the window.
  // Otherwise the forwarder would end up calling itself.
  EXPECT_EQ(SubclassWindowClass(second, 1), &LibraryClassProc);
  EXPECT_EQ(SubclassWindowClass(second, 0), &LibraryClassProc);
  DestroyWindow(second);

  FreeSubclassRegistry(true);
  // Class data is reached through a window of the class, so the first window has to live until
  // this check is done.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetClassLongPtrA(first, GCLP_WNDPROC)), &LibraryClassProc);
  DestroyWindow(first);
  // A class cannot be unregistered while one of its windows exists, so both are destroyed first.
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

TEST_F(ControlWindows, ZOrderPositionInTheContainer) {
  Gui(GUIMSG_ZORDER, SHELL_VIEW);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].Message, GUIMSG_ZORDER);
  EXPECT_EQ(sent_[0].intParam, 0);  // no container

  CallbackWindow container(host_.hwnd(), WS_CHILD | WS_VISIBLE);
  HWND a = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, container.hwnd(), nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, container.hwnd(), nullptr, nullptr, nullptr);
  SetParent(button_, container.hwnd());
  element_->SetContainerWindow(container.hwnd());
  // The second argument is the window to go behind. The three calls produce the order a, b,
  // button, and positions count from 1, so the button is third.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(button_, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  sent_.clear();
  Gui(GUIMSG_ZORDER, SHELL_VIEW);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].intParam, 3);
  EXPECT_EQ(element_->GetZOrderPosition(), 3);

  // Badges: one window however often it is asked for, with the position as its text.
  Gui(GUIMSG_BADGES, SHELL_VIEW);
  HWND badge = element_->GetBadgeWindow();
  ASSERT_NE(badge, nullptr);
  Gui(GUIMSG_BADGES, SHELL_VIEW);
  EXPECT_EQ(element_->GetBadgeWindow(), badge);
  char text[8] = {};
  GetWindowTextA(badge, text, sizeof text);
  EXPECT_STREQ(text, "3");
  // Ending the tab order display destroys the badge window and clears the element's handle to it.
  Gui(GUIMSG_TABORDEREND, SHELL_VIEW);
  EXPECT_EQ(element_->GetBadgeWindow(), nullptr);
  EXPECT_FALSE(IsWindow(badge));

  // Restoring the position puts the window back behind the second child.
  SetWindowPos(button_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Gui(GUIMSG_ZRESTORE, 3);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), button_);
  // Child windows are destroyed with their parent, so the button returns to the host before the
  // local container goes out of scope.
  SetParent(button_, host_.hwnd());
}

TEST_F(ControlWindows, ContainerAdoptsAndGivesBackTheControl) {
  CallbackWindow container(host_.hwnd(), WS_CHILD | WS_VISIBLE);
  // The offset of (10, 10) makes host and container coordinates differ, so a rectangle mapped
  // against the wrong parent would show.
  MoveWindow(container.hwnd(), 10, 10, 200, 150, FALSE);
  LevelWindowRecord record{1, container.hwnd()};
  Gui(GUIMSG_CONTAINER1, SHELL_VIEW, &record);
  EXPECT_EQ(GetParent(button_), container.hwnd());
  EXPECT_EQ(element_->GetContainerWindow(), container.hwnd());
  RECT frame;
  GetWindowRect(button_, &frame);
  MapWindowPoints(HWND_DESKTOP, container.hwnd(), reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_TRUE(Same(frame, RECT{20, 30, 80, 50}));  // logical coordinates are the container's

  Gui(GUIMSG_CONTAINER1CLEAR, SHELL_VIEW, &record);
  EXPECT_EQ(GetParent(button_), host_.hwnd());
  EXPECT_EQ(element_->GetContainerWindow(), nullptr);
  GetWindowRect(button_, &frame);
  MapWindowPoints(HWND_DESKTOP, host_.hwnd(), reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_TRUE(Same(frame, RECT{20, 30, 80, 50}));
}

TEST_F(ControlWindows, ScrollOfAParentlessControlGoesToTheHostWhileRunning) {
  // The scroll bar has no parent to notify. The element knows the host from the display mode
  // message, which carries its handle.
  HWND popup = CreateWindowExA(0, "SCROLLBAR", "", WS_POPUP | SBS_VERT, 0, 0, 20, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  const RECT logical{0, 0, 19, 99};
  element_->SetObjectWindow(popup, &logical, SHELL_VIEW);
  for (int runMode : {1, 2}) {
    SCOPED_TRACE(runMode);
    Standard(STDMSG_DISPLAYMODE, runMode, host_.hwnd());
    const int before = host_.Count(HM_VSCROLLCHILD);
    SendMessageA(popup, WM_VSCROLL, SB_LINEDOWN, 0);
    // The host receives its own child scroll message, not WM_VSCROLL, and gets it while running
    // but not while editing.
    EXPECT_EQ(host_.Count(HM_VSCROLLCHILD) - before, runMode == 2 ? 1 : 0);
  }
}

TEST_F(ControlWindows, ElementTakesItsWindowsAlong) {
  // TearDown resets the pointer again, which does nothing once it is empty.
  element_.reset();
  EXPECT_FALSE(IsWindow(button_));
  EXPECT_EQ(HwndMapLookup(button_), nullptr);
}

}  // namespace
