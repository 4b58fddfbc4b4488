// A frame stand-in with the program's main menu and its tool bars, an MDI client, and one
// diagram document against the recording engine: what the frame's commands and the menu
// state act on. The view commands and GUI messages the document's diagram receives are kept.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "DocumentClient.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"
#include "ToolbarQueries.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/Startup.h"
#include "ide/shell/Toolbars.h"

namespace tolq::testing {

// Slots of the engine objects the commands use.
inline constexpr int kInfoSlot = 2;
// Scripted on the system service, not on the instance: its answer hands instance_ to whoever opens
// a diagram.
inline constexpr int kOpenDiagramSlot = 56;
inline constexpr int kFormatListSlot = 50;
inline constexpr int kViewCommandSlot = 66;
inline constexpr int kGuiMessageSlot = 72;
inline constexpr int kGuiToNodeSlot = 73;
inline constexpr int kCopyCountSlot = 20;
inline constexpr int kCopyCommentCountSlot = 23;
inline constexpr int kLoadSymbolSlot = 13;
inline constexpr int kColorIntensitySlot = 37;
// The "&Test" popup the program removes from the loaded menu at start.
inline constexpr UINT kTestPopupPosition = 4;

// A copy of the parts tests compare, since the message itself belongs to the caller. The view
// comes from the message's intParam, and word is filled for GUIMSG_ARROWKEY alone.
struct SeenGui {
  int message;
  int view;
  int32_t word;  // the first word the data points to (0 without data)
};

class CommandFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The suite set-up runs once for each suite built on this fixture, but a window class can be
    // registered only once per process. The static runs the registration a single time and keeps
    // its result for later suites.
    static const bool registered = [] {
      App().instance = GetModuleHandleA(nullptr);
      INITCOMMONCONTROLSEX controls{sizeof controls, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
      InitCommonControlsEx(&controls);
      return RegisterWindowClasses();
    }();
    ASSERT_TRUE(registered);
  }

  // Scripts the fakes before SetUp opens anything: the service yields the instance, and the
  // instance yields an info record with an 800 by 600 root and one node with element id 1.
  CommandFixture() {
    root_.rect = RECT{0, 0, 800, 600};
    root_.descriptor = &descriptor_;
    info_.root = &root_;
    info_.firstNode = &editorNode_;
    editorNode_.elementId = 1;
    instance_.SetResultPtr(kInfoSlot, &info_);
    service_.SetOutInstance(kOpenDiagramSlot, &instance_);
    instance_.SetHandler(kViewCommandSlot, [this](const FakeCall& call) -> intptr_t {
      // Copied by value so that a test can read the command after the call has returned.
      viewCommands_.push_back(*call.Arg<const struct ViewCommand*>(0));
      return 0;
    });
    instance_.SetHandler(kGuiMessageSlot, [this](const FakeCall& call) -> intptr_t {
      const auto* gui = call.Arg<GUIMESSAGE*>(0);
      // What vpParam points to depends on the message, so it is read as a 32-bit word for arrow
      // keys only.
      const bool wordData = gui->Message == GUIMSG_ARROWKEY && gui->vpParam;
      guiMessages_.push_back({gui->Message, gui->intParam, wordData ? *static_cast<int32_t*>(gui->vpParam) : 0});
      return 0;
    });
  }

  // A derived fixture that overrides this must call it first, since the client and the menu are
  // made here.
  void SetUp() override {
    ASSERT_TRUE(serviceRegistration_.Registered());
    ASSERT_TRUE(registryRegistration_.Registered());
    client_ = OpenDocumentClient(frame_.hwnd());
    ASSERT_NE(client_, nullptr);
    menu_ = LoadMenuA(App().instance, MAKEINTRESOURCEA(IDM_MAINMENU));
    ASSERT_NE(menu_, nullptr);
    // Removed by position, so the popups behind it move down by one; PopupEnabled counts positions
    // after this removal.
    DeleteMenu(menu_, kTestPopupPosition, MF_BYPOSITION);
    // The menu is not attached to the frame window here, so no window destroys it and TearDown has
    // to.
    App().frameMenu = menu_;
  }

  void TearDown() override {
    CloseDocumentClient(client_);
    RemoveToolbars();
    App().frameMenu = nullptr;
    DestroyMenu(menu_);
  }

  // Left to the tests that need tool bars; the others run without them.
  void CreateToolbars() { ASSERT_NE(CreateRebar(frame_.hwnd(), App().instance), nullptr); }

  // Each handle is checked, so TearDown can call this when no bars were made. The handles live in
  // the global App() and are cleared for the next test; the images go after the windows that show
  // them.
  void RemoveToolbars() {
    if (App().rebar)
      DestroyWindow(App().rebar);
    if (App().toolbar)
      DestroyWindow(App().toolbar);
    App().rebar = nullptr;
    App().toolbar = nullptr;
    ReleaseToolbarImages();
  }

  // A document in view windows of the client, made current; its view-0 window.
  HWND OpenDocument() {
    windows_ = CreateDocumentWindows(nullptr);
    // EXPECT instead of ASSERT, because ASSERT returns without a value and this function returns a
    // window.
    EXPECT_EQ(AttachDiagram("C:\\d\\a.wvr", windows_.views[kDiagramView], windows_.views[kUserInterfaceView],
                            nullptr),
              0);
    record_ = FirstDocumentRecord();
    EXPECT_NE(record_, nullptr);
    SetCurrentDocument(record_);
    ShowWindow(windows_.views[kDiagramView], SW_SHOWNORMAL);
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(windows_.views[kDiagramView]), 0);
    // Opening and activating may already have sent messages; clearing them leaves only what the
    // test's own commands cause.
    viewCommands_.clear();
    guiMessages_.clear();
    return windows_.views[kDiagramView];
  }

  // Calls the dispatcher directly, so the command has ended and its result is known when this
  // returns.
  LRESULT Command(int id, HWND control = nullptr) {
    return GetDispatcher().OnCommand(0, id, control, 0, frame_.hwnd(), kSourceFrame);
  }

  // For an id the menu lacks, GetMenuState returns all bits set, so the item counts as not
  // enabled.
  bool MenuEnabled(UINT id) const {
    return (GetMenuState(menu_, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  bool MenuChecked(UINT id) const { return (GetMenuState(menu_, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
  // Popups are addressed by position because they carry no command id.
  bool PopupEnabled(UINT position) const {
    return (GetMenuState(menu_, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  static bool ButtonEnabled(UINT command) {
    // Keeps a missing button from passing for a disabled one.
    EXPECT_NE(ToolbarWithCommand(command), nullptr) << "no button " << command;
    return ToolbarButtonEnabled(command);
  }

  FakeSystemService service_;
  FakeWindowRegistry registry_;
  FakeEngineInstance instance_{7};
  // Declared after the fakes they point to: members are destroyed in reverse order, so each
  // registration ends before its object does. settings_ refers to service_ and must follow it too.
  ScopedClassRegistration serviceRegistration_{CLSID_SystemService, &service_};
  ScopedClassRegistration registryRegistration_{CLSID_WindowRegistry, &registry_};
  FakeSettings settings_{service_};
  TypeDescriptor descriptor_{};
  ComponentNode root_{};
  ComponentNode editorNode_{};
  InfoRecord info_{};
  HostWindow frame_;
  HWND client_ = nullptr;
  HMENU menu_ = nullptr;
  DocumentWindows windows_{};
  DocumentRecord* record_ = nullptr;
  std::vector<struct ViewCommand> viewCommands_;
  std::vector<SeenGui> guiMessages_;
};

}  // namespace tolq::testing
