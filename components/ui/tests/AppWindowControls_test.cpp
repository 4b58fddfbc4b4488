// The library's controls inside the real application window ("SORWindowClass"): the window
// hands their notifications to them first, clicks the default push button on Enter,
// switches the buttons' hot keys and reflects the colour requests of its children.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "components/window_media_report/TolqWnd/AppWindow.h"
#include "components/window_media_report/TolqWnd/AppWindowProc.h"
#include "Buttons.h"
#include "Checks.h"
#include "Textbox.h"
#include "UiFixture.h"

namespace {
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

// Runs a real CWindow beside the components under test. Setup messages go in through
// MessageToElObj, the controls become children of the resulting window, and clicks are read back
// from the outputs the components send.
class InApplicationWindow : public UiFixture {
 protected:
  static constexpr int kWindowElementId = 9;

  // The order matters: the window class exists before the window object is used, and the hosts are
  // handed over before the window is attached and displayed in edit mode and then switched to run
  // mode. The closing assertion keeps a test body from running without a window.
  void SetUp() override {
    UiFixture::SetUp();
    tolq::wnd::RegisterAppWindowClass(GetModuleHandleA(nullptr));
    window_ = std::make_unique<tolq::wnd::CWindow>();
    HWND views[] = {host(), host()};
    WindowGui(GUIMSG_HOSTWINDOW, 0, &views[0]);
    WindowGui(GUIMSG_HOSTWINDOW, SHELL_VIEW, &views[1]);
    WindowStandard(STDMSG_LEVELUP);
    WindowStandard(STDMSG_DISPLAYMODE, tolq::wnd::kEditMode, host());
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, 1, nullptr};
    window_->MessageToElObj(context_, kWindowElementId, kInputGui, &attach);
    WindowGui(GUIMSG_DISPLAYON);
    WindowStandard(STDMSG_DISPLAYMODE, tolq::wnd::kRunMode, host());
    Pump();
    ASSERT_NE(Window(), nullptr);
  }
  void TearDown() override {
    // Components go before the window, because their controls are its children and would be
    // destroyed along with it.
    components_.clear();
    window_.reset();
    Pump();
    UiFixture::TearDown();
  }

  HWND Window() const { return window_->Window(); }
  // A running component whose control sits in the application window.
  template <class C>
  C* PlaceInWindow() {
    C* component = Place<C>(2);
    // Buttons notify their parent, so this move is what sends their WM_COMMAND through the
    // application window.
    SetParent(component->GetObjectWindow(SHELL_VIEW), Window());
    return component;
  }
  void WindowGui(int message, int view = SHELL_VIEW, void* data = nullptr) {
    GUIMESSAGE msg{message, nullptr, view, data};
    window_->MessageToElObj(context_, kWindowElementId, kInputGui, &msg);
  }
  void WindowStandard(int message, int intParam = 0, void* data = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, data};
    window_->MessageToElObj(context_, kWindowElementId, kInputStandard, &msg);
  }
  // The components that sent on output 3 while `act` ran. Outside a delivery the window
  // route carries the sender.
  std::vector<const CUIComponent*> ClickedBy(const std::function<void()>& act) {
    // Drops what the setup sent, so that just the outputs caused by the action count. Senders are
    // listed in sending order, once per output, and a double click would therefore fail the
    // comparison.
    outputs_.clear();
    act();
    Pump();
    std::vector<const CUIComponent*> senders;
    for (const tolq::ui::testing::SentOutput& sent : OutputsOf(kFirstOwnOutput))
      for (const auto& component : components_)
        if (sent.deferred && sent.element == component->Self())
          senders.push_back(component.get());
    return senders;
  }

  std::unique_ptr<tolq::wnd::CWindow> window_;
};

TEST_F(InApplicationWindow, EnterClicksTheEnabledDefaultButtonOrTheFocusedOne) {
  struct Case {
    const char* name;
    bool defaultEnabled;
    bool focusOnPlain;
    bool defaultClicked, plainClicked;
  };
  // With the focus in the edit field, Enter clicks the default button, or nothing if that button
  // is disabled. A focused plain button takes the click from an enabled default one.
  const Case cases[] = {
      {"focus in the edit field", true, false, true, false},
      {"default button disabled", false, false, false, false},
      {"focus on the other button", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the previous controls, so a window never holds two default buttons.
    components_.clear();
    auto* field = PlaceInWindow<CTextbox>();
    auto* defaultButton = PlaceInWindow<CCommandButton>();
    SetProperty(defaultButton, kPropDefault, "1");
    SetProperty(defaultButton, kPropEnabled, c.defaultEnabled ? "1" : "0");
    auto* plainButton = PlaceInWindow<CCommandButton>();
    SetForegroundWindow(Window());
    HWND focus = (c.focusOnPlain ? static_cast<CUIComponent*>(plainButton) : field)->GetObjectWindow(SHELL_VIEW);
    SetFocus(focus);
    ASSERT_EQ(GetFocus(), focus);
    // The default button keeps its style while the focus is elsewhere.
    EXPECT_EQ(GetWindowLongA(defaultButton->GetObjectWindow(SHELL_VIEW), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    std::vector<const CUIComponent*> expected;
    if (c.defaultClicked)
      expected.push_back(defaultButton);
    if (c.plainClicked)
      expected.push_back(plainButton);
    // IDOK without a control handle is the command a dialog makes of the Enter key.
    EXPECT_EQ(ClickedBy([&] { SendMessageA(Window(), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); }), expected);
    // Enter must not leave a character in the field.
    EXPECT_EQ(Text(field->GetObjectWindow(SHELL_VIEW)), "");
  }
}

TEST_F(InApplicationWindow, ClicksReachTheirOwnComponentsThroughTheWindow) {
  auto* box = PlaceInWindow<CCheckbox2>();
  auto* button = PlaceInWindow<CCommandButton>();
  // The exact list also proves that the other component sent nothing.
  EXPECT_EQ(ClickedBy([&] { SendMessageA(button->GetObjectWindow(SHELL_VIEW), BM_CLICK, 0, 0); }),
            std::vector<const CUIComponent*>{button});
  EXPECT_EQ(ClickedBy([&] { SendMessageA(box->GetObjectWindow(SHELL_VIEW), BM_CLICK, 0, 0); }),
            std::vector<const CUIComponent*>{box});
  // One click takes the box from unchecked to checked.
  EXPECT_STREQ(box->GetPropertyText(kPropValue), "1");
}

TEST_F(InApplicationWindow, HotKeysFollowTheWindowAndColourRequestsAreReflected) {
  auto* button = PlaceInWindow<CCommandButton>();
  SetProperty(button, kPropHotkey, "5");
  ASSERT_EQ(button->RegisteredHotKey(), VK_F5);
  // wParam 0 switches the hot keys off and 1 switches them on; the button must give up F5 and then
  // get the same key back.
  SendMessageA(Window(), AWM_HOTKEYS, 0, 0);
  EXPECT_EQ(button->RegisteredHotKey(), 0);
  SendMessageA(Window(), AWM_HOTKEYS, 1, 0);
  EXPECT_EQ(button->RegisteredHotKey(), VK_F5);

  auto* box = PlaceInWindow<CCheckBox>();
  // Colour values hold red in the lowest byte: 255 is 0x0000FF, pure red, and 65280 is 0x00FF00,
  // pure green.
  SetProperty(box, kPropBackColor, "255");
  SetProperty(box, kPropTextColor, "65280");
  HWND control = box->GetObjectWindow(SHELL_VIEW);
  // A memory context is enough here, since the colours set by the component can be read back from
  // it without painting.
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  // The request goes to the parent, as a check box would send it, and the window must return the
  // brush of the child's component.
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(Window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(control)));
  EXPECT_EQ(brush, box->BackgroundBrush());
  EXPECT_EQ(GetTextColor(dc.get()), RGB(0, 255, 0));
  EXPECT_EQ(GetBkColor(dc.get()), RGB(255, 0, 0));
}

}  // namespace
