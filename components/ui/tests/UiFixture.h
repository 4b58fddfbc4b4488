// The stand-in host of the user-interface component tests: a view-1 window that turns its
// children's WM_COMMAND into GUI message 13 for the component (as the development
// environment's view windows do) and records deferred outputs (the window route), and a
// fake message engine that records the outputs sent while a delivery is handled.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeMessageEngine.h"
#include "testing/framework/FakeWindowRegistry.h"
#include "base/Handles.h"
#include "testing/framework/SavedState.h"
#include "framework/SubclassRegistry.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "UiLibrary.h"
#include "framework/WindowMap.h"

namespace tolq::ui::testing {

// One output of the component as the test saw it.
struct SentOutput {
  int output;
  int size;
  bool deferred;       // through the window route
  std::string text;    // a String datum's text
  int value;           // an Integer datum (or the pulse's 1)
  double number = 0;   // a Float datum
  const void* element = nullptr;  // the sender of a deferred output
};

using ::tolq::testing::SavedState;

class UiFixture : public ::testing::Test {
 protected:
  static constexpr int kElementId = 6;
  static constexpr int kInputGui = 2;
  static constexpr int kInputStandard = 1;
  // The display mode of a running diagram (Place's run mode): controls take mouse clicks.
  static constexpr int kRunning = 2;

  static void SetUpTestSuite() {
    static bool attached = false;
    if (!attached)
      AttachLibrary(GetModuleHandleA(nullptr));
    attached = true;
  }

  void SetUp() override {
    CreateHwndMap();
    registry_.SetHandler(tolq::testing::FakeWindowRegistry::kCreateSegment, [this](const tolq::testing::FakeCall& call) {
      *call.Arg<int*>(0) = ++lastSegment_;
      return 0;
    });
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) { Record(output, data, size, false); });
    host_.reset(CreateWindowExA(0, HostClass(), "Ansicht", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400, 300,
                                nullptr, nullptr, GetModuleHandleA(nullptr), this));
    ShowWindow(host_.get(), SW_SHOWNOACTIVATE);
  }

  void TearDown() override {
    components_.clear();
    FreeSubclassRegistry();
    FreeHwndMap();
    tolq::ReleaseMessageEngine();
  }

  // A component of class C placed in view 1 of the host, its control created.
  template <class C>
  C* Place(int runMode = 1) {
    auto owned = std::make_unique<C>();
    C* component = owned.get();
    components_.push_back(std::move(owned));
    current_ = component;
    HWND host = host_.get();
    Gui(component, GUIMSG_HOSTWINDOW, SHELL_VIEW, &host);
    Standard(component, STDMSG_LEVELUP);
    Standard(component, STDMSG_DISPLAYMODE, runMode, host);
    Gui(component, GUIMSG_ATTACHHOST, 0, registry_.Get());
    outputs_.clear();
    return component;
  }

  void Gui(CUIComponent* component, int message, int view = 0, void* vpParam = nullptr, void* sender = nullptr) {
    GUIMESSAGE msg{message, sender, view, vpParam};
    component->MessageToElObj(context_, kElementId, kInputGui, &msg);
  }
  void Standard(CUIComponent* component, int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    component->MessageToElObj(context_, kElementId, kInputStandard, &msg);
  }
  void Input(CUIComponent* component, int input, void* data) {
    component->MessageToElObj(context_, kElementId, input, data);
  }
  void SetRunMode(CUIComponent* component, int runMode) {
    Standard(component, STDMSG_DISPLAYMODE, runMode, host_.get());
  }
  // Input 3 {id, String}.
  void SetProperty(CUIComponent* component, int id, const char* text) {
    PropertyInput input{id, text ? static_cast<int>(std::strlen(text)) : 0, text};
    Input(component, kInputSetProperty, &input);
  }
  std::string Text(HWND window) const {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  // The outputs of one number, in order.
  std::vector<SentOutput> OutputsOf(int output) const {
    std::vector<SentOutput> found;
    for (const SentOutput& sent : outputs_)
      if (sent.output == output)
        found.push_back(sent);
    return found;
  }

  // Pending posted messages and timers of the thread.
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  HWND host() const { return host_.get(); }

  tolq::testing::FakeMessageEngine engine_;
  tolq::testing::ScopedClassRegistration registration_{CLSID_MessageEngine, &engine_};
  tolq::testing::FakeWindowRegistry registry_;
  SCPU* context_ = engine_.MakeContext({});
  std::vector<SentOutput> outputs_;
  std::vector<std::unique_ptr<CUIComponent>> components_;
  CUIComponent* current_ = nullptr;
  int lastSegment_ = 0x20;
  int changedReports_ = 0;
  // Called with each output that came through the window route, while its sender waits.
  std::function<void(const SentOutput&)> onDeferred_;
  std::set<int> floatOutputs_;  // outputs whose 8 bytes are a Float, not a String  // HM_CHANGED received by the host  // the component whose control notifications the host hands on

 private:
  void Record(int output, void* data, int size, bool deferred, const void* element = nullptr) {
    SentOutput sent{output, size, deferred, {}, 0};
    sent.element = element;
    if (floatOutputs_.count(output) && size == static_cast<int>(sizeof(double)) && data) {
      sent.number = *static_cast<const double*>(data);
    } else if (size == static_cast<int>(sizeof(StringDatum)) && data) {
      const auto* datum = static_cast<const StringDatum*>(data);
      if (datum->text && datum->length >= 0)
        sent.text.assign(datum->text, static_cast<std::size_t>(datum->length));
    } else if (size == 4) {
      sent.value = reinterpret_cast<INT_PTR>(data) == 1 ? 1 : (data ? *static_cast<const int*>(data) : 0);
    }
    outputs_.push_back(sent);
  }

  static const char* HostClass() {
    static const ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &UiFixture::HostProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "TolqUiTestHost";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      return RegisterClassA(&wc);
    }();
    (void)atom;
    return "TolqUiTestHost";
  }

  static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<UiFixture*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == WM_COMMAND && lParam) {
      auto* component = dynamic_cast<CUIComponent*>(HwndMapLookup(reinterpret_cast<HWND>(lParam)));
      if (component) {
        ControlNotification notification{HIWORD(wParam), reinterpret_cast<HWND>(lParam), SHELL_VIEW, LOWORD(wParam),
                                         nullptr};
        self->Gui(component, GUIMSG_COMMAND, SHELL_VIEW, &notification);
      }
      return 0;
    }
    if (self && message == HM_CHANGED) {
      ++self->changedReports_;
      return 0;
    }
    if (self && message == HM_DEFERREDOUTPUT && wParam) {
      const auto* standard = reinterpret_cast<const BSTMESSAGE*>(wParam);
      if (const auto* deferred = static_cast<const DeferredOutput*>(standard->vpParam)) {
        self->Record(deferred->output, deferred->data, deferred->size, true, deferred->element);
        if (self->onDeferred_)
          self->onDeferred_(self->outputs_.back());
      }
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  tolq::UniqueWindow host_;
};

}  // namespace tolq::ui::testing
