// The application window in a real diagram: the registered engine (TolqEngine.dll) creates
// the window element from the registered library (TolqWnd.dll) and the views attach to it as
// a host attaches them.
#include <gtest/gtest.h>

#include <windows.h>

#include "TolqEngine.h"
#include "TolqWnd.h"
#include "WindowFixture.h"

namespace tolq::wnd::testing {
namespace {

constexpr int kGuiInput = 2;
constexpr int kGuiOutput = 1;
constexpr DWORD kOwnStyleBits = 0xFFFF00FF & ~DWORD(WS_CLIPSIBLINGS);
constexpr DWORD kOwnExStyleBits = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_TRANSPARENT | WS_EX_RIGHT |
                                  WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT;

class WindowDiagram {
 public:
  WindowDiagram() {
    void* object = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemService, nullptr, CLSCTX_INPROC_SERVER, IID_SystemService, &object);
    EXPECT_TRUE(SUCCEEDED(hr) && object) << "TolqEngine.dll not registered? hr=" << std::hex << hr;
    service_ = static_cast<SystemService*>(object);
    if (service_)
      EXPECT_EQ(service_->NewDiagram("window.wvr", &instance_), ENGINE_OK);
  }
  ~WindowDiagram() {
    if (instance_)
      instance_->Release();
    if (service_)
      service_->Release();
  }
  WindowDiagram(const WindowDiagram&) = delete;
  WindowDiagram& operator=(const WindowDiagram&) = delete;
  EngineInstance* operator->() const { return instance_; }
  bool ok() const { return instance_ != nullptr; }

  int AddWindow(int type) {
    int id = -1, identity = -1;
    EXPECT_EQ(CreateElementOf(*instance_, CLSID_TolqWnd, type, &id, &identity), ENGINE_OK);
    // GUI input 2 and output 1, as the element file lays them.
    for (ComponentNode* node = instance_->GetInfo()->firstNode; node; node = node->next) {
      if (node->elementId != id)
        continue;
      Label(node->descriptor->tableA, kGuiInput);
      Label(node->descriptor->tableB, kGuiOutput);
    }
    return id;
  }

 private:
  static void Label(PinTable& table, int pin) {
    ASSERT_GT(table.capacity, pin);
    ASSERT_GE(table.count, pin);
    table.pins[pin] = PinRecord{pin, 1, 0, PINSIDE_LEFT, 0.0, 0.5, FORMAT_GUIMESSAGE, 0};
    if (table.count <= pin)
      table.count = pin + 1;
  }
  SystemService* service_ = nullptr;
  EngineInstance* instance_ = nullptr;
};

struct Found {
  HWND window = nullptr;
  int count = 0;
};
BOOL CALLBACK FindAppWindow(HWND window, LPARAM data) {
  if (ClassOf(window) == APPWINDOW_CLASS) {
    auto* found = reinterpret_cast<Found*>(data);
    found->window = window;
    ++found->count;
  }
  return TRUE;
}

TEST(AppWindowInADiagram, RunsAsATopLevelWindowAndItsCloseEndsTheRunView) {
  RegisterStandInClasses();
  WindowDiagram diagram;
  ASSERT_TRUE(diagram.ok());
  const int element = diagram.AddWindow(TOLQWND_WINDOW2);
  ViewWindow diagramView, runView(kRuntimeHostClass), printView;
  HWND views[3] = {diagramView.hwnd(), runView.hwnd(), printView.hwnd()};
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  diagram->SendToRoot(&levelUp);
  for (int view = 0; view < 3; ++view) {
    GUIMESSAGE host{GUIMSG_HOSTWINDOW, nullptr, view, &views[view]};
    diagram->SendGuiToNode(element, &host);
  }
  int instanceId = diagram->GetId();
  BSTMESSAGE notice{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
  diagram->SendToRoot(&notice);
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instanceId, nullptr};
  diagram->SendGuiToNode(element, &attach);
  int zero = 0;
  GUIMESSAGE display{GUIMSG_DISPLAYON, nullptr, SHELL_VIEW, &zero};
  diagram->SendGuiToNode(element, &display);
  BSTMESSAGE run{STDMSG_DISPLAYMODE, nullptr, kRunMode, views[0]};
  diagram->SendToRoot(&run);
  PumpMessages();

  Found found;
  EnumThreadWindows(GetCurrentThreadId(), FindAppWindow, reinterpret_cast<LPARAM>(&found));
  ASSERT_EQ(found.count, 1) << "one top-level application window while running";
  const HWND window = found.window;
  EXPECT_EQ(WindowText(window), "Anwendungs-Fenster");
  EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_STYLE)) & kOwnStyleBits, 0x12CB0000u);
  EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_EXSTYLE)) & kOwnExStyleBits, 0x00010200u);
  EXPECT_TRUE(IsWindowVisible(window));
  const auto* named = static_cast<const HWND*>(GetPropA(window, APPWINDOW_RUNMODE_PROPERTY));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(*named, runView.hwnd());

  SendMessageA(window, WM_CLOSE, 0, 0);
  PumpMessages();
  EXPECT_EQ(runView.Count(WM_CLOSE), 1) << "closing the window closes the run view";
}

}  // namespace
}  // namespace tolq::wnd::testing
