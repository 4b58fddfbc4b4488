// Shared pieces of the application window tests: a view-1 host window that hands deferred
// outputs back into the element, the stand-in control classes of the user-interface
// library, and a fixture holding one window element on a fake message engine.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppWindow.h"
#include "testing/framework/FakeEngine.h"
#include "base/Handles.h"

namespace tolq::wnd::testing {

inline constexpr int kElementId = 7;
inline constexpr int kInstanceId = 42;
inline constexpr const char* kTestHostClass = "TolqWndTestHost";

// The style bits the window's properties decide (the system adds WS_CLIPSIBLINGS), and the
// styles of a window with the default properties.
inline constexpr DWORD kOwnStyleBits = 0xFFFF00FF & ~DWORD(WS_CLIPSIBLINGS);
inline constexpr DWORD kOwnExStyleBits = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_TRANSPARENT | WS_EX_RIGHT |
                                         WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT;
inline constexpr DWORD kDefaultStyle = 0x12CB0000;
inline constexpr DWORD kDefaultExStyle = 0x00010200;

// Registers "SORVAButton" (a BUTTON), "SORVAStatusbar" (a status bar) and
// "SORVALHotKeyWindow" (records AWM_HOTKEYS) for this process, and the window class.
void RegisterStandInClasses();
// How many AWM_HOTKEYS the hot-key stand-in received, and the last wParam.
int HotKeyMessages();
WPARAM LastHotKeyState();

// A top-level window standing for a host's view window; its class is the test host's or
// the run view's ("SorvaMdiChild-Runtime"). It records every message it receives at or
// above WM_USER, WM_CLOSE and the client mouse messages, and passes HM_DEFERREDOUTPUT to
// a callback.
class ViewWindow {
 public:
  explicit ViewWindow(const char* className = kTestHostClass);
  HWND hwnd() const { return window_.get(); }
  void OnDeferred(std::function<void(BSTMESSAGE*)> callback) { deferred_ = std::move(callback); }
  std::vector<UINT> received;
  WPARAM lastMouseKeys = 0;  // the key flags of the last client mouse message
  int Count(UINT message) const;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  std::function<void(BSTMESSAGE*)> deferred_;
  UniqueWindow window_;
};

// Dispatches what waits in the thread's queue.
void PumpMessages();

// A window's text and class name.
std::string WindowText(HWND window);
std::string ClassOf(HWND window);

struct SentOutput {
  int output;
  std::vector<BYTE> data;  // the datum's bytes
  std::string text;        // output 5: the string
  GUIMESSAGE gui{};        // output 1
  ControlNotification command{};  // output 1, GUI message 13
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new element of the type at the level, its views attached to the host windows.
  void Make(int type, int level = 1, const char* hostClass = kTestHostClass);
  void Gui(int message, int view = SHELL_VIEW, void* vpParam = nullptr);
  void Standard(int message, int intParam = 0, void* vpParam = nullptr);
  void Input(int input, void* data);
  void InputInt(int input, int value) { Input(input, &value); }
  void SetProperty(int id, const char* text);
  void RunMode(int mode);
  static void Pump() { PumpMessages(); }

  // Another window element of the type on the same host windows, at the level, attached with
  // the instance id; driven by the *To functions below.
  std::unique_ptr<CWindow> MakeAnother(int type, int level, int instanceId);
  void GuiTo(CWindow& element, int message, void* vpParam = nullptr);
  void StandardTo(CWindow& element, int message, int intParam = 0, void* vpParam = nullptr);
  void InputTo(CWindow& element, int input, void* data);
  void SetPropertyOf(CWindow& element, int id, const char* text);

  int Count(int output) const;
  const SentOutput* Last(int output) const;
  std::vector<GUIMESSAGE> GuiSent(int message) const;

  tolq::testing::FakeMessageEngine engine_;
  tolq::testing::ScopedClassRegistration registration_{CLSID_MessageEngine, &engine_};
  SCPU* context_ = engine_.MakeContext({});
  std::unique_ptr<ViewWindow> host_;
  std::unique_ptr<ViewWindow> diagramView_;
  std::unique_ptr<CWindow> element_;
  std::vector<SentOutput> outputs_;
  // Runs inside every output's routing, after it was recorded (the diagram reacting).
  std::function<void(int output)> onOutput_;
};

}  // namespace tolq::wnd::testing
