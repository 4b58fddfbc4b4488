// The designer's dispatcher behind its real frame and diagram windows, against the recording
// engine: the start request, the host requests' data checks, the run controls of a diagram,
// the close of a changed diagram and the recent-file items.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DllDescFile.h"
#include "DocumentNames.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeWindowRegistry.h"
#include "base/Handles.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/MessagePump.h"
#include "testing/framework/TempFolder.h"
#include "engine/include/TolqMessages.h"
#include "designer/DesignerRes.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerDispatcher.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/FileCommands.h"
#include "designer/program/MainPanel.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/RecentFiles.h"
#include "ide/core/WindowClasses.h"
#include "testing/framework/DialogDriver.h"
#include "testing/framework/FakeSettings.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/TreeTexts.h"

namespace {

using tolq::designer::Designer;
using tolq::designer::GetDesignerDispatcher;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FakeSettings;
using tolq::testing::FakeSystemService;
using tolq::testing::FakeWindowRegistry;
using tolq::testing::MessageBoxCapture;
using tolq::testing::PumpUntil;
using tolq::testing::ScopedClassRegistration;

constexpr int kInstanceId = 7;

std::string MenuText(HMENU menu, UINT command) {
  char text[MAX_PATH + 8] = {};
  GetMenuStringA(menu, command, text, sizeof text, MF_BYCOMMAND);
  return text;
}

std::vector<std::string> PopupTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    texts.push_back(text);
  }
  return texts;
}

class DesignerDispatcherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Designer().instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(tolq::designer::RegisterDesignerFrameClass(Designer().instance));
    ASSERT_TRUE(tolq::designer::RegisterDesignerDiagramClasses(Designer().instance));
  }
  // Other suites of the program make frames of the shared class with their own procedure.
  static void TearDownTestSuite() { UnregisterClassA(kFrameClass, Designer().instance); }

  void SetUp() override {
    // The recording service answers from here on, with its settings in memory.
    tolq::ReleaseSystemService();
    ASSERT_TRUE(serviceRegistration_.Registered());
    ASSERT_TRUE(registryRegistration_.Registered());
    instance_.SetHandler(FakeEngineInstance::kSendToRoot, [this](const tolq::testing::FakeCall& call) -> intptr_t {
      standard_.push_back(call.Arg<BSTMESSAGE*>(0)->Message);
      return 0;
    });
    service_.SetHandler(FakeSystemService::kSetApplicationKey, [this](const tolq::testing::FakeCall& call) -> intptr_t {
      applicationKeys_.push_back(call.Arg<const char*>(0));
      return 0;
    });
  }

  void TearDown() override {
    CloseFrame();
    tolq::ReleaseSystemService();
  }

  void MakeFrame() {
    CloseFrame();
    frame_ = tolq::designer::CreateDesignerMainWindow(Designer().instance);
    ASSERT_NE(frame_, nullptr);
  }

  void CloseFrame() {
    Designer().document.reset();
    Designer().documentPath.clear();
    while (DocumentRecord* record = FirstDocumentRecord()) {
      UnlinkDocumentRecord(record);
      FreeDocumentRecord(record);
    }
    if (frame_ && IsWindow(frame_))
      DestroyWindow(frame_);
    frame_ = nullptr;
    // The frame's end posts the quit message: it must not end a later test's modal loop.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // A diagram window of the frame's MDI client, active, showing the recording instance (or
  // the one given).
  HWND OpenDiagram(const char* fileName, FakeEngineInstance* instance = nullptr) {
    if (!instance)
      instance = &instance_;
    tolq::designer::DiagramWindows windows;
    if (!tolq::designer::DesignerCreateDocumentWindows(nullptr, &windows))
      return nullptr;
    HWND view0 = windows.views[kDiagramView];
    DocumentRecord* record = NewDocumentRecord(view0, nullptr, nullptr, fileName);
    instance->AddRef();
    record->instance = instance;
    LinkDocumentRecord(record);
    ShowWindow(view0, SW_SHOW);
    SendMessageA(Designer().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view0), 0);
    return view0;
  }

  LRESULT Command(UINT id) { return SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  FakeSystemService service_;
  FakeSettings settings_{service_};
  FakeWindowRegistry registry_;
  FakeEngineInstance instance_{kInstanceId};
  FakeEngineInstance otherInstance_{kInstanceId + 1};  // a second diagram's
  ScopedClassRegistration serviceRegistration_{CLSID_SystemService, &service_};
  ScopedClassRegistration registryRegistration_{CLSID_WindowRegistry, &registry_};
  std::vector<int> standard_;
  std::vector<std::string> applicationKeys_;
  HWND frame_ = nullptr;
};

// The start request hands the engine the colour intensity (10 unless a 32-bit number is set)
// and the designer's key, and fits the menu bar to the mode.
TEST_F(DesignerDispatcherTest, StartRequestSetsUpTheEngineAndTheMenuBar) {
  struct Case {
    const char* name;
    const char* intensityText;  // stored as a text: the wrong type
    int intensity;              // stored as a number when >= 0
    int internalUse;
    int expectedIntensity;
    std::vector<std::string> popups;
  };
  const std::vector<std::string> normal = {"&Datei", "&Generator", "&Optionen", "&Hilfe"};
  const std::vector<std::string> internal = {"&Datei", "&Generator", "&Optionen", "Debug-Menü", "&Hilfe"};
  const Case cases[] = {
      {"no settings", nullptr, -1, 0, tolq::designer::kDefaultColorIntensity, normal},
      {"intensity 7, internal mode", nullptr, 7, 1, 7, internal},
      {"intensity as text", "7", -1, 0, tolq::designer::kDefaultColorIntensity, normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSettings store(service_);  // empty for each case
    service_.ClearCalls();
    applicationKeys_.clear();
    if (c.intensity >= 0) {
      const int value = c.intensity;
      service_.WriteSetting("", "ColorIntensity", 4, &value, sizeof value);
    }
    if (c.intensityText)
      store.SetText("", "ColorIntensity", c.intensityText);
    if (c.internalUse) {
      const int value = c.internalUse;
      service_.WriteSetting("", "InternalUse", 4, &value, sizeof value);
    }
    MakeFrame();
    const tolq::testing::FakeCall* intensity = service_.LastCall(FakeSystemService::kSetColorIntensity);
    ASSERT_NE(intensity, nullptr);
    EXPECT_EQ(intensity->Arg<int>(0), c.expectedIntensity);
    EXPECT_EQ(applicationKeys_, std::vector<std::string>{"ModanDesigner"});
    HMENU menu = GetMenu(frame_);
    EXPECT_EQ(PopupTexts(menu), c.popups);
    // The entry "Betriebssysteme" of the options never shows.
    EXPECT_EQ(PopupTexts(GetSubMenu(menu, 2)).size(), 5u);
    EXPECT_EQ(MenuText(menu, IDC_DSG_ABOUT), "Info über &Modan Designer ...");
  }
}

// Requests whose data is missing or short change nothing and end nothing.
TEST_F(DesignerDispatcherTest, HostRequestsWithoutTheirDataAreIgnored) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  const int32_t otherId = kInstanceId + 1;
  const HostRequest requests[] = {
      {HM_ENDINSTANCE, 0, 0},
      {HM_ENDINSTANCE, 2, reinterpret_cast<intptr_t>(&otherId)},
      {HM_ENDINSTANCE, 4, reinterpret_cast<intptr_t>(&otherId)},
      {HM_ENGINETICK, 0, 0},
      {HM_DEFERREDOUTPUT, 4, 0},
      {HM_DEFERREDOUTPUT, 8, 0},
      {9999, 0, 0},
  };
  for (const HostRequest& request : requests) {
    SCOPED_TRACE(request.message);
    EXPECT_EQ(GetDesignerDispatcher().OnHostRequest(view0, &request), 0);
  }
  EXPECT_TRUE(standard_.empty());
  EXPECT_TRUE(IsWindow(view0));
  EXPECT_EQ(GetDesignerDispatcher().OnHostRequest(view0, nullptr), 0);
}

// The export request reaches the export the development environment uses too; the designer
// names no file for it, so its diagram is not asked to paint a metafile for nothing.
TEST_F(DesignerDispatcherTest, ExportRequestNamesNoFileSoNothingIsPainted) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  ASSERT_EQ(GetCurrentDocument(), FindDocumentRecord(view0));
  ComponentNode root{};
  InfoRecord info{nullptr, &root};
  instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info);
  int paints = 0;
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const tolq::testing::FakeCall& call) -> intptr_t {
    if (call.Arg<GUIMESSAGE*>(0)->Message == GUIMSG_PAINT)
      ++paints;
    return 0;
  });
  const RECT region{0, 0, 100, 50};
  EXPECT_EQ(SendMessageA(view0, HM_EXPORTVIEW, reinterpret_cast<WPARAM>(&region), 0), 0);
  EXPECT_EQ(SendMessageA(view0, HM_EXPORTVIEW, 0, 0), 0) << "the whole view";
  EXPECT_EQ(paints, 0);
  EXPECT_TRUE(IsWindow(view0));
  instance_.SetResultPtr(FakeEngineInstance::kGetInfo, static_cast<InfoRecord*>(nullptr));
}

// What a diagram asks of its window: scroll to a point, the cursor's query, the view's
// extents set and grown, the tip's text (shown at once only when asked).
TEST_F(DesignerDispatcherTest, ViewRequestsReachTheDiagramAndTheWindow) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  std::vector<ViewCommand> commands;
  instance_.SetHandler(FakeEngineInstance::kViewCommand, [&](const tolq::testing::FakeCall& call) -> intptr_t {
    commands.push_back(*call.Arg<const ViewCommand*>(0));
    return 0;
  });
  std::vector<POINT> cursorQueries;
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const tolq::testing::FakeCall& call) -> intptr_t {
    const GUIMESSAGE* gui = call.Arg<GUIMESSAGE*>(0);
    if (gui->Message == GUIMSG_CURSORQUERY && gui->intParam == 1)
      cursorQueries.push_back(*static_cast<const POINT*>(gui->pSender));
    return 0;
  });

  SendMessageA(view0, HM_SCROLLTO, 30, 40);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].message, EDMSG_DROP);
  EXPECT_EQ(commands[0].view, kDiagramView);
  EXPECT_EQ(commands[0].param, 30);
  EXPECT_EQ(reinterpret_cast<intptr_t>(commands[0].data), 40);

  SendMessageA(view0, HM_SETCURSOR, 0, MAKELPARAM(10, 20));
  ASSERT_EQ(cursorQueries.size(), 1u);
  EXPECT_EQ(cursorQueries[0].x, 10);
  EXPECT_EQ(cursorQueries[0].y, 20);

  // Extents: the size plus a margin of 21, for the diagram's view also the print view's; a
  // growth never shrinks them.
  DocumentRecord* record = FindDocumentRecord(view0);
  ASSERT_NE(record, nullptr);
  struct Extent {
    UINT request;
    ViewSize size;
    int32_t width, height;
  };
  const Extent extents[] = {
      {HM_SETEXTENT, {500, 300}, 521, 321},
      {HM_GROWEXTENT, {100, 100}, 521, 321},
      {HM_GROWEXTENT, {800, 200}, 821, 321},
      {HM_SETEXTENT, {100, 100}, 121, 121},
  };
  for (const Extent& e : extents) {
    SCOPED_TRACE(e.width);
    SendMessageA(view0, e.request, reinterpret_cast<WPARAM>(&e.size), 0);
    EXPECT_EQ(record->horizontal[kDiagramView].extent, e.width);
    EXPECT_EQ(record->vertical[kDiagramView].extent, e.height);
  }
  EXPECT_EQ(record->horizontal[kPrintView].extent, 121);

  App().toolTipsOn = true;
  const char* const tip = "Eingang";
  SendMessageA(view0, HM_TOOLTIP, reinterpret_cast<WPARAM>(tip), 0);
  EXPECT_NE(ShownTooltipText(), tip) << "shown without being asked";
  SendMessageA(view0, HM_TOOLTIP, reinterpret_cast<WPARAM>(tip), 1);
  EXPECT_EQ(ShownTooltipText(), tip);

  // Without their data the requests change nothing.
  for (UINT message : {HM_SCROLLTO, HM_SETEXTENT, HM_GROWEXTENT, HM_TOOLTIP, HM_SETCURSOR}) {
    const HostRequest empty{static_cast<int32_t>(message), 0, 0};
    EXPECT_EQ(GetDesignerDispatcher().OnHostRequest(view0, &empty), 0) << message;
  }
  EXPECT_EQ(commands.size(), 1u);
  EXPECT_EQ(cursorQueries.size(), 1u);
  EXPECT_EQ(record->horizontal[kDiagramView].extent, 121);
}

// The option "IconView" (command 118) shows the root component's symbol in a window of the
// active diagram, drawn anew from its image; off again, the window goes.
TEST_F(DesignerDispatcherTest, SymbolWindowFollowsTheOption) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  SymbolRecord symbol{};
  symbol.bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
  symbol.width = symbol.height = 8;
  ComponentNode root{};
  root.symbol = &symbol;
  InfoRecord info{nullptr, &root};
  instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info);
  ASSERT_FALSE(Designer().iconView);

  Command(IDC_DSG_ICON_VIEW);
  HWND symbolWindow = App().symbolWindow;
  ASSERT_NE(symbolWindow, nullptr);
  EXPECT_EQ(GetParent(symbolWindow), view0);
  EXPECT_EQ(symbol.bitmap, nullptr) << "the cached picture stays";
  EXPECT_GE(service_.CallCount(FakeSystemService::kLoadSymbol), 1) << "the picture is not made anew";
  EXPECT_EQ(GetMenuState(GetMenu(frame_), IDC_DSG_ICON_VIEW, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  int stored = 0;
  EXPECT_TRUE(Designer().settings.ReadNumber("", "IconView", &stored));
  EXPECT_EQ(stored, 1);

  // Its context menu: the symbol's commands.
  HMENU menus = LoadMenuA(Designer().instance, MAKEINTRESOURCEA(IDM_DSG_SYMBOL_CONTEXT));
  ASSERT_NE(menus, nullptr);
  EXPECT_EQ(PopupTexts(GetSubMenu(menus, 0)), (std::vector<std::string>{"I&nfo editieren ...", "Symbol &editieren ...",
                                                                         "Symbol &importieren ...",
                                                                         "&Tooltip editieren ..."}));
  DestroyMenu(menus);

  Command(IDC_DSG_ICON_VIEW);
  EXPECT_FALSE(IsWindow(symbolWindow));
  EXPECT_EQ(App().symbolWindow, nullptr);
  EXPECT_TRUE(Designer().settings.ReadNumber("", "IconView", &stored));
  EXPECT_EQ(stored, 0);
  instance_.SetResultPtr(FakeEngineInstance::kGetInfo, static_cast<InfoRecord*>(nullptr));
}

// With the option on, the symbol window shows the root component of the diagram just
// activated, and stays with the diagram left when another one closes.
TEST_F(DesignerDispatcherTest, SymbolWindowFollowsTheActivatedDiagram) {
  MakeFrame();
  FakeEngineInstance& other = otherInstance_;
  ComponentNode roots[2]{};
  SymbolRecord symbols[2]{};
  InfoRecord infos[2]{};
  for (int i = 0; i < 2; ++i) {
    symbols[i].width = symbols[i].height = 8;
    roots[i].symbol = &symbols[i];
    infos[i].root = &roots[i];
  }
  instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &infos[0]);
  other.SetResultPtr(FakeEngineInstance::kGetInfo, &infos[1]);
  const HWND views[2] = {OpenDiagram("C:\\d\\a.wvr"), OpenDiagram("C:\\d\\b.wvr", &other)};
  ASSERT_NE(views[0], nullptr);
  ASSERT_NE(views[1], nullptr);
  Command(IDC_DSG_ICON_VIEW);
  const HWND symbolWindow = App().symbolWindow;
  ASSERT_NE(symbolWindow, nullptr);
  ASSERT_EQ(GetParent(symbolWindow), views[1]);

  // The symbol window draws the root it shows, loading its picture first.
  const auto shownRoot = [&] {
    const tolq::testing::FakeCall* load = service_.LastCall(FakeSystemService::kLoadSymbol);
    return load ? load->Arg<ComponentNode*>(0) : nullptr;
  };
  for (int shown : {0, 1, 0}) {
    SCOPED_TRACE(shown);
    SendMessageA(Designer().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(views[shown]), 0);
    EXPECT_EQ(GetParent(symbolWindow), views[shown]);
    EXPECT_EQ(shownRoot(), &roots[shown]);
    EXPECT_TRUE(GetWindowLongA(symbolWindow, GWL_STYLE) & WS_VISIBLE) << "the symbol window is hidden";
  }
  SendMessageA(views[0], WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(views[0]));
  ASSERT_TRUE(IsWindow(symbolWindow)) << "the symbol window went with the closed diagram";
  EXPECT_EQ(GetParent(symbolWindow), views[1]);
  EXPECT_EQ(shownRoot(), &roots[1]);

  Command(IDC_DSG_ICON_VIEW);
  instance_.SetResultPtr(FakeEngineInstance::kGetInfo, static_cast<InfoRecord*>(nullptr));
  other.SetResultPtr(FakeEngineInstance::kGetInfo, static_cast<InfoRecord*>(nullptr));
  CloseFrame();
}

// The symbol window stands at the top right corner of the diagram view; when the view changes
// its size the window moves with the corner.
TEST_F(DesignerDispatcherTest, SymbolWindowKeepsToTheCornerOfAResizedDiagram) {
  MakeFrame();
  ComponentNode root{};
  SymbolRecord symbol{};
  symbol.width = symbol.height = 8;
  root.symbol = &symbol;
  InfoRecord info{nullptr, &root};
  instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info);
  const HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  Command(IDC_DSG_ICON_VIEW);
  const HWND symbolWindow = App().symbolWindow;
  ASSERT_NE(symbolWindow, nullptr);
  ASSERT_EQ(GetParent(symbolWindow), view0);
  // The gap between the symbol window's right edge and the view's right client edge.
  const auto rightGap = [&] {
    RECT client{}, placed{};
    GetClientRect(view0, &client);
    GetWindowRect(symbolWindow, &placed);
    MapWindowPoints(nullptr, view0, reinterpret_cast<POINT*>(&placed), 2);
    return client.right - placed.right;
  };
  const LONG gap = rightGap();

  RECT frame{};
  GetWindowRect(view0, &frame);
  constexpr int kWider = 120;
  SetWindowPos(view0, nullptr, 0, 0, frame.right - frame.left + kWider, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(view0, &client);
  ASSERT_GT(client.right, 0);
  EXPECT_TRUE(PumpUntil([&] { return rightGap() == gap; })) << "the symbol window stayed where the corner was";

  Command(IDC_DSG_ICON_VIEW);
  instance_.SetResultPtr(FakeEngineInstance::kGetInfo, static_cast<InfoRecord*>(nullptr));
  CloseFrame();
}

// A class whose file names change in the open document titles the active diagram window (the
// class's symbol) with its new component file name.
TEST_F(DesignerDispatcherTest, ANewClassFileNameTitlesTheActiveDiagram) {
  MakeFrame();
  Command(IDC_DSG_NEW);
  tolq::designer::CDllDesc* doc = Designer().document.get();
  ASSERT_NE(doc, nullptr);
  const HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  ASSERT_EQ(reinterpret_cast<HWND>(SendMessageA(Designer().mdiClient, WM_MDIGETACTIVE, 0, 0)), view0);
  tolq::designer::CElemDesc* cls =
      doc->NewClass(doc->FindClass(tolq::designer::kClassElemObject), doc->NextClassId());
  ASSERT_NE(cls, nullptr);

  doc->SetClassProperties(*cls, "Z\xE4hler", "CZaehler", "Zaehler", "Zaehler", cls->flags);
  char title[MAX_PATH] = {};
  GetWindowTextA(view0, title, sizeof title);
  EXPECT_STREQ(title, "Zaehler");
  CloseFrame();
}

// "ganzer Bildschirm" leaves only the diagram: without a current diagram nothing changes; with
// one the bars, the menu and the panel go and the MDI client fills the frame.
TEST_F(DesignerDispatcherTest, FullScreenLeavesOnlyTheDiagram) {
  MakeFrame();
  const auto shown = [](HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; };
  const HWND bars[] = {Designer().rebar, Designer().statusBar, tolq::designer::GetMainPanel()};
  for (HWND bar : bars)
    ASSERT_TRUE(bar && shown(bar));
  EXPECT_EQ(Command(IDC_DSG_FULL_SCREEN), 0);
  for (HWND bar : bars)
    EXPECT_TRUE(shown(bar)) << "changed without a diagram";
  EXPECT_NE(GetMenu(frame_), nullptr);

  ASSERT_NE(OpenDiagram("C:\\d\\a.wvr"), nullptr);
  EXPECT_EQ(Command(IDC_DSG_FULL_SCREEN), 0);
  for (HWND bar : bars)
    EXPECT_FALSE(shown(bar));
  EXPECT_EQ(GetMenu(frame_), nullptr);
  RECT frameClient{}, mdiClient{};
  GetClientRect(frame_, &frameClient);
  GetWindowRect(Designer().mdiClient, &mdiClient);
  EXPECT_EQ(mdiClient.right - mdiClient.left, frameClient.right);
  EXPECT_EQ(mdiClient.bottom - mdiClient.top, frameClient.bottom);
}

// In the run mode the request that ends an instance stops its diagram and closes its window.
TEST_F(DesignerDispatcherTest, EndingAnInstanceInTheRunModeClosesItsWindow) {
  struct RunMode {
    explicit RunMode(int32_t mode) { Set(mode); }
    ~RunMode() { Set(0); }
    static void Set(int32_t mode) {
      const DispatcherParameter parameter{kParamRunMode, &mode};
      GetDesignerDispatcher().SetParameter(&parameter);
    }
  };
  MakeFrame();
  const RunMode runMode(1);
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  DocumentRecord* record = FindDocumentRecord(view0);
  ASSERT_NE(record, nullptr);
  SetCurrentDocument(record);
  record->running = 1;
  const int32_t id = kInstanceId;
  const HostRequest end{HM_ENDINSTANCE, sizeof id, reinterpret_cast<intptr_t>(&id)};
  EXPECT_EQ(GetDesignerDispatcher().OnHostRequest(view0, &end), 0);
  EXPECT_EQ(standard_, std::vector<int>{STDMSG_STOP});
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(view0); })) << "the instance's window stayed open";
}

// The cursor over a view: the diagram is asked at the logical point under the cursor; a
// disabled control's click goes to the view; the view's frame and other windows are left to
// the default handling. The hit test is the default one.
TEST_F(DesignerDispatcherTest, CursorOverAViewAsksItsDiagram) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  std::vector<int> asked;
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const tolq::testing::FakeCall& call) -> intptr_t {
    const GUIMESSAGE* message = call.Arg<GUIMESSAGE*>(0);
    if (message->Message == GUIMSG_CURSORQUERY && message->pSender)
      asked.push_back(message->intParam);
    return 0;
  });
  tolq::UniqueWindow enabled(CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, view0, nullptr,
                                             nullptr, nullptr));
  tolq::UniqueWindow disabled(CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 30, 0, 20, 20,
                                              view0, nullptr, nullptr, nullptr));
  ASSERT_TRUE(enabled && disabled);
  struct Case {
    const char* name;
    HWND under;
    WORD hit;
    LRESULT result;
    bool asked;
    bool posted;
  };
  const Case cases[] = {
      {"the view's client area", view0, HTCLIENT, 1, true, false},
      {"the view's frame", view0, HTBORDER, 0, false, false},
      {"an enabled control", enabled.get(), HTCLIENT, 1, true, false},
      {"a disabled control", disabled.get(), HTCLIENT, 1, true, true},
      {"a window of no diagram", frame_, HTCLIENT, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    EXPECT_EQ(SendMessageA(view0, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.under), MAKELPARAM(c.hit, WM_LBUTTONDOWN)),
              c.result);
    EXPECT_EQ(asked, c.asked ? std::vector<int>{kDiagramView} : std::vector<int>{});
    MSG posted{};
    EXPECT_EQ(PeekMessageA(&posted, view0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != FALSE, c.posted);
  }
  RECT client{};
  GetClientRect(view0, &client);
  POINT centre{client.right / 2, client.bottom / 2};
  ClientToScreen(view0, &centre);
  EXPECT_EQ(SendMessageA(view0, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTCLIENT);
}

// Request 1032 opens the inside of the view's component in a window of its own, named like an
// untitled diagram and not linked to its parent; a refused open shows the code and gives the
// name back; a request without its element id does nothing.
TEST_F(DesignerDispatcherTest, ComponentOpensInAWindowOfItsOwn) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  FakeEngineInstance inside{kInstanceId + 1};
  instance_.SetOutInstance(FakeEngineInstance::kOpenSubInstance, &inside);
  int elementId = 6;
  SendMessageA(view0, HM_OPENCOMPONENT, 0, reinterpret_cast<LPARAM>(&elementId));
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kOpenSubInstance), 1);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kOpenSubInstance)->Arg<int>(0), elementId);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kLinkSubInstance), 0);
  DocumentRecord* opened = FirstDocumentRecord();
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->instance, &inside);
  HWND window = opened->views[kDiagramView];
  ASSERT_NE(window, view0);
  EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0) << "the window stays hidden";
  EXPECT_EQ(GetParent(window), Designer().mdiClient);
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  const std::string name = title;
  ASSERT_EQ(name.size(), std::string("noname00.wvr").size());
  EXPECT_EQ(name.substr(0, 6), "noname");
  EXPECT_EQ(name, opened->fileName);
  const int number = std::stoi(name.substr(6, 2));

  instance_.SetResult(FakeEngineInstance::kOpenSubInstance, ENGINE_E_KEY);
  {
    MessageBoxCapture boxes;
    SendMessageA(view0, HM_OPENCOMPONENT, 0, reinterpret_cast<LPARAM>(&elementId));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Die Komponente konnte nicht geöffnet werden. Fehlercode: " + std::to_string(ENGINE_E_KEY));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  }
  EXPECT_EQ(FirstDocumentRecord(), opened);
  int windows = 0;
  for (HWND child = GetWindow(Designer().mdiClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    windows += GetClassNameA(child, title, sizeof title) && std::string(title) == tolq::designer::kDiagramWindowClass;
  EXPECT_EQ(windows, 2) << "the window of the refused open is left behind";

  instance_.SetResult(FakeEngineInstance::kOpenSubInstance, ENGINE_OK);
  SendMessageA(view0, HM_OPENCOMPONENT, 0, reinterpret_cast<LPARAM>(&elementId));
  ASSERT_NE(FirstDocumentRecord(), opened);
  char next[16];
  std::snprintf(next, sizeof next, "noname%02d.wvr", number + 1);
  EXPECT_STREQ(FirstDocumentRecord()->fileName, next);

  const int opens = instance_.CallCount(FakeEngineInstance::kOpenSubInstance);
  SendMessageA(view0, HM_OPENCOMPONENT, 0, 0);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kOpenSubInstance), opens);
  CloseFrame();  // the records release the inside's instance while it lives
}

// After a paint of view 0 the symbol window is drawn again where the painted part (logical
// units, at the view's scroll position and zoom) covers it; other views and empty paints leave
// it.
TEST_F(DesignerDispatcherTest, SymbolWindowIsDrawnAgainWhereThePaintCoveredIt) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  DocumentRecord* record = FindDocumentRecord(view0);
  ASSERT_NE(record, nullptr);
  POINT corner{10, 10};  // the symbol window's corner in the view's client area
  ClientToScreen(view0, &corner);
  tolq::UniqueWindow symbol(CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | WS_VISIBLE, corner.x,
                                            corner.y, 40, 40, frame_, nullptr, nullptr, nullptr));
  ASSERT_TRUE(symbol);
  App().symbolWindow = symbol.get();
  record->horizontal[kDiagramView].position = 100;
  record->vertical[kDiagramView].position = 200;
  struct Case {
    const char* name;
    int view;
    RECT clip;
    double zoom;
    bool redrawn;
  };
  const Case cases[] = {
      {"covering it", kDiagramView, {100, 200, 130, 230}, 1.0, true},
      {"beside it", kDiagramView, {160, 200, 200, 240}, 1.0, false},
      {"short of it", kDiagramView, {100, 200, 106, 206}, 1.0, false},
      {"zoomed onto it", kDiagramView, {100, 200, 106, 206}, 2.0, true},
      {"nothing painted", kDiagramView, {110, 210, 110, 210}, 1.0, false},
      {"another view", kUserInterfaceView, {100, 200, 130, 230}, 1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record->zoom[kDiagramView] = c.zoom;
    ValidateRect(symbol.get(), nullptr);
    tolq::designer::PaintViewExtras(record, c.view, c.clip);
    EXPECT_EQ(GetUpdateRect(symbol.get(), nullptr, FALSE) != FALSE, c.redrawn);
  }
  record->zoom[kDiagramView] = 1.0;
  App().symbolWindow = nullptr;
}

// "Hilfsprogramme ..." (1504) shows the stored helper programs; OK stores them and hands a
// program that is set to the engine.
TEST_F(DesignerDispatcherTest, HelperProgramsAreChosenInTheirDialog) {
  MakeFrame();
  settings_.SetText("", "TextEditor", "notepad.exe");
  const std::string iconEditor = "\"C:\\Mal\\mal.exe\" %1";
  std::string shown;
  std::string caption;
  std::vector<std::string> handed;
  service_.SetHandler(FakeSystemService::kSetIconEditor, [&](const tolq::testing::FakeCall& call) -> intptr_t {
    handed.push_back(call.Arg<const char*>(0));
    return 0;
  });
  tolq::testing::DialogDriver driver([&](HWND dialog, int) {
    char text[128] = {};
    GetDlgItemTextA(dialog, IDC_HELPER_TEXT_EDITOR, text, sizeof text);
    shown = text;
    GetWindowTextA(dialog, text, sizeof text);
    caption = text;
    tolq::testing::DialogDriver::Type(dialog, IDC_HELPER_ICON_EDITOR, iconEditor.c_str());
    tolq::testing::DialogDriver::Press(dialog, IDOK);
    return true;
  });
  Command(IDC_DSG_HELPER_PROGRAMS);
  EXPECT_EQ(caption, "Hilfsprogramme");
  EXPECT_EQ(shown, "notepad.exe");
  EXPECT_EQ(settings_.Text("", "IconEditor"), iconEditor);
  EXPECT_EQ(settings_.Text("", "TextEditor"), "notepad.exe");
  EXPECT_EQ(handed, std::vector<std::string>{iconEditor});
}

// F9 starts once and the frame's timer runs the diagram until F10; F8 twice on one window
// prepares and steps once; the step ends with command 4001; Ctrl+F2 resets.
TEST_F(DesignerDispatcherTest, RunControlsDriveTheActiveDiagram) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  ASSERT_EQ(tolq::designer::ActiveDiagramWindow(), view0);
  Command(IDC_DSG_RUN_START);
  const UINT_PTR timer = GetDesignerDispatcher().RunTimer();
  EXPECT_NE(timer, 0u);
  Command(IDC_DSG_RUN_START);
  EXPECT_EQ(GetDesignerDispatcher().RunTimer(), timer);
  EXPECT_EQ(standard_, (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_START, STDMSG_PREPARESTEP}));
  ASSERT_TRUE(PumpUntil([&] { return instance_.CallCount(FakeEngineInstance::kProcessCycle) >= 2; }))
      << "the frame's timer ran no cycle";
  Command(IDC_DSG_RUN_STOP);
  EXPECT_EQ(standard_.back(), STDMSG_STOP);
  EXPECT_TRUE(PumpUntil([] { return GetDesignerDispatcher().RunTimer() == 0; }))
      << "the run timer kept running after the stop";

  standard_.clear();
  const int cycles = instance_.CallCount(FakeEngineInstance::kProcessCycle);
  Command(IDC_DSG_RUN_STEP);
  Command(IDC_DSG_RUN_STEP);
  EXPECT_EQ(standard_, (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_STEP}));
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kProcessCycle), cycles + 2);
  EXPECT_EQ(GetDesignerDispatcher().StepWindow(), view0);
  // The step's timer ends it half a second after the last F8.
  EXPECT_TRUE(PumpUntil([&] { return standard_.back() == STDMSG_ENDSTEP; })) << "the step did not end";
  EXPECT_EQ(standard_, (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_STEP, STDMSG_ENDSTEP}));
  Command(IDC_DSG_END_STEP);  // no step pending any more
  EXPECT_EQ(standard_.size(), 3u);

  Command(IDC_DSG_RUN_RESET);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kReset), 1);
}

// A mouse move over a diagram reaches it as GUI message 8 at the logical point (pixel / zoom
// + scroll position, truncated), which the status bar's second part shows.
TEST_F(DesignerDispatcherTest, MouseMovesReachTheDiagramAtTheLogicalPoint) {
  MakeFrame();
  HWND view0 = OpenDiagram("C:\\d\\a.wvr");
  ASSERT_NE(view0, nullptr);
  std::vector<POINT> points;
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const tolq::testing::FakeCall& call) -> intptr_t {
    const GUIMESSAGE* gui = call.Arg<GUIMESSAGE*>(0);
    if (gui->Message == GUIMSG_MOUSE)
      points.push_back(*static_cast<POINT*>(gui->pSender));
    return 0;
  });
  struct Case {
    double zoom;
    int scrollX, scrollY;
    int x, y;
    const char* shown;
  };
  const Case cases[] = {
      {1.0, 0, 0, 10, 20, "(10/20)"},
      {2.0, 100, 40, 11, 21, "(105/50)"},
      {1.5, 0, 0, 10, 10, "(6/6)"},
  };
  DocumentRecord* record = FindDocumentRecord(view0);
  ASSERT_NE(record, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    points.clear();
    record->zoom[kDiagramView] = c.zoom;
    record->horizontal[kDiagramView].position = c.scrollX;
    record->vertical[kDiagramView].position = c.scrollY;
    SendMessageA(view0, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    ASSERT_EQ(points.size(), 1u);
    char shown[32] = {};
    SendMessageA(Designer().statusBar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, c.shown);
    EXPECT_EQ(std::string("(") + std::to_string(points[0].x) + "/" + std::to_string(points[0].y) + ")", c.shown);
  }
}

// A changed diagram asks before its window closes: Abbrechen keeps it, Nein closes it and
// its document; an unchanged one closes without a question.
TEST_F(DesignerDispatcherTest, ChangedDiagramAsksBeforeItsWindowCloses) {
  MakeFrame();
  struct Case {
    const char* name;
    int modified;
    int answer;  // 0: no box expected
    bool kept;
  };
  const Case cases[] = {
      {"changed, Abbrechen", 1, IDCANCEL, true},
      {"changed, Nein", 1, IDNO, false},
      {"unchanged", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    instance_.SetResult(FakeEngineInstance::kIsModified, c.modified);
    HWND view0 = OpenDiagram("C:\\d\\a.wvr");
    ASSERT_NE(view0, nullptr);
    MessageBoxCapture boxes;
    if (c.answer)
      boxes.Script({c.answer});
    SendMessageA(view0, WM_CLOSE, 0, 0);
    if (c.answer) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, "C:\\d\\a.wvr\n\nDiese Modan wurde verändert.\n\nSpeichern?");
      EXPECT_EQ(boxes.Boxes()[0].caption, "Warnung");
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
    }
    EXPECT_EQ(IsWindow(view0) != FALSE, c.kept);
    EXPECT_EQ(FindDocumentRecord(view0) != nullptr, c.kept);
    if (c.kept) {
      instance_.SetResult(FakeEngineInstance::kIsModified, 0);
      SendMessageA(view0, WM_CLOSE, 0, 0);
      EXPECT_FALSE(IsWindow(view0));
    }
  }
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
}

// The automatic copy goes to a temporary file named in "AutoSaveFiles" and is used again; the
// clean-up deletes it, its "!" twin and the setting.
TEST_F(DesignerDispatcherTest, AutomaticCopyAndItsCleanUp) {
  MakeFrame();
  const char* fileName = "C:\\d\\a.wvr";
  HWND view0 = OpenDiagram(fileName);
  ASSERT_NE(view0, nullptr);
  std::vector<std::string> written;
  instance_.SetHandler(FakeEngineInstance::kSaveCopy, [&](const tolq::testing::FakeCall& call) -> intptr_t {
    written.push_back(call.Arg<const char*>(0));
    HANDLE file = CreateFileA(written.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return 1;
    CloseHandle(file);
    return 0;
  });
  const std::string value = tolq::designer::AutoSaveValueName(fileName, view0);
  EXPECT_EQ(value, std::string(fileName) + "?" + std::to_string(reinterpret_cast<intptr_t>(view0)));
  EXPECT_EQ(tolq::designer::DesignerAutoSave(view0), 0);
  EXPECT_EQ(tolq::designer::DesignerAutoSave(view0), 0);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], written[1]);
  const std::string copy = settings_.Text(tolq::designer::kAutoSaveSection, value.c_str());
  EXPECT_EQ(copy, written[0]);
  std::string twin = copy;
  twin.back() = '!';
  HANDLE twinFile = CreateFileA(twin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(twinFile, INVALID_HANDLE_VALUE);
  CloseHandle(twinFile);

  tolq::designer::CleanUpAutoSave(fileName, view0);
  EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(twin.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(settings_.Text(tolq::designer::kAutoSaveSection, value.c_str()), "<fehlt>");
  // Without a stored copy the clean-up deletes nothing.
  tolq::designer::CleanUpAutoSave(fileName, view0);
}

// A description for OS-9 whose tool chain or settings are missing asks before it loads: No
// leaves no document, Yes opens it.
TEST_F(DesignerDispatcherTest, Os9QuestionsBeforeADescriptionLoads) {
  tolq::testing::TempFolder folder;
  const std::string path = folder.Path("Os9.mdd");
  ASSERT_TRUE(tolq::designer::NewDocument());
  Designer().document->processors.Add("PPC", "ppc");
  tolq::designer::TakeNameFromPath(*Designer().document, path);
  ASSERT_EQ(tolq::designer::WriteDocument(path), 0);
  tolq::designer::DiscardLibraryDocument();

  struct Case {
    int lookup;  // the tool chain's answer
    const char* question;  // the start of the text that differs
    int answer;
    int read;
  };
  const Case cases[] = {
      {-130, "Diese Modan-DLL soll auch für das Betriebssystem OS9 generiert werden.\nDie zugehörige", IDNO,
       tolq::designer::kReadOs9Refused},
      {-132, "Diese Modan-DLL soll auch für das Betriebssystem OS9 generiert werden.\nDer Installationspfad", IDNO,
       tolq::designer::kReadOs9Refused},
      {-202, "Diese Modan-DLL soll auch für das Betriebssystem OS9 generiert werden.\nEine dafür", IDNO,
       tolq::designer::kReadOs9Refused},
      {0, "Diese Modan-DLL soll für das Betriebssystem OS9 für eine Prozessorfamilie", IDNO,
       tolq::designer::kReadOs9Refused},
      {-130, "Diese Modan-DLL soll auch für das Betriebssystem OS9 generiert werden.\nDie zugehörige", IDYES, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lookup);
    const int code = c.lookup;
    Designer().os9Lookup = [code](const tolq::designer::ProcessorEntry&) { return code; };
    MessageBoxCapture boxes;
    boxes.Script({c.answer});
    EXPECT_EQ(tolq::designer::ReadDocument(path), c.read);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(c.question, 0), 0u) << boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[0].caption, "Modan Designer");
    EXPECT_EQ(boxes.Boxes()[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(Designer().document != nullptr, c.read == 0);
  }
  Designer().os9Lookup = nullptr;
}

// A description older than version 14 opens only in the internal mode, and then says so.
TEST_F(DesignerDispatcherTest, AnOlderDescriptionOpensWithItsNote) {
  tolq::testing::TempFolder folder;
  const std::string current = folder.Path("Neu.mdd");
  ASSERT_TRUE(tolq::designer::NewDocument());
  tolq::designer::TakeNameFromPath(*Designer().document, current);
  ASSERT_EQ(tolq::designer::WriteDocument(current), 0);
  tolq::designer::DiscardLibraryDocument();
  // Version 13 is version 15 with its own version text and without the application key,
  // which follows the folders and the regeneration marks.
  constexpr std::size_t kKeyAt = 16 + 16 + 256 + 260 + 6 * 260 + 4;
  std::string bytes = folder.Read("Neu.mdd");
  ASSERT_GT(bytes.size(), kKeyAt + 4);
  int32_t keyLength = 0;
  std::memcpy(&keyLength, &bytes[kKeyAt], sizeof keyLength);
  ASSERT_EQ(keyLength, 7) << "the default key";
  bytes.erase(kKeyAt, sizeof keyLength + keyLength);
  bytes.replace(0, 16, std::string("Version 3.4003") + std::string(2, '\0'));
  const std::string old = folder.Write("Alt.mdd", std::vector<BYTE>(bytes.begin(), bytes.end()));

  struct Case {
    const char* name;
    const std::string& path;
    int internalUse;
    int read;
    bool note;
  };
  const Case cases[] = {
      {"current version", current, 0, 0, false},
      {"version 13", old, 0, tolq::designer::kMddUnknownVersion, false},
      {"version 13 in the internal mode", old, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.WriteSetting("", "InternalUse", 4, &c.internalUse, sizeof c.internalUse);
    MessageBoxCapture boxes;
    EXPECT_EQ(tolq::designer::ReadDocument(c.path), c.read);
    EXPECT_EQ(Designer().document != nullptr, c.read == 0);
    if (!c.note) {
      EXPECT_TRUE(boxes.Boxes().empty());
      continue;
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Alte Version");
    EXPECT_EQ(boxes.Boxes()[0].caption, "ModanDesigner");
    EXPECT_EQ(boxes.Boxes()[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  }
  tolq::designer::DiscardLibraryDocument();
  const int off = 0;
  service_.WriteSetting("", "InternalUse", 4, &off, sizeof off);
}

// Closing a diagram tells the diagram that lists it (its owner) and closes the frame's window
// titled like it; a diagram without a name closes no window.
TEST_F(DesignerDispatcherTest, ClosingADiagramTellsItsOwnerAndClosesTheFramesWindowOfItsName) {
  MakeFrame();
  struct Case {
    const char* name;
    const char* fileName;
    bool owned;
    bool namedWindowCloses;
  };
  const Case cases[] = {
      {"a sub-diagram listed by its owner", "C:\\d\\teil.wvr", true, true},
      {"a diagram of its own", "C:\\d\\allein.wvr", false, true},
      {"a diagram without a name", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND named = CreateWindowExA(0, "STATIC", c.fileName, WS_POPUP, 0, 0, 10, 10, frame_, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(named, nullptr);
    DocumentRecord* owner = NewDocumentRecord(nullptr, nullptr, nullptr, "Besitzer.wvr");
    otherInstance_.AddRef();
    owner->instance = &otherInstance_;
    DocumentRecord* record = NewDocumentRecord(nullptr, nullptr, nullptr, c.fileName);
    instance_.AddRef();
    record->instance = &instance_;
    if (c.owned)
      record->root = owner;
    const int closedBefore = otherInstance_.CallCount(FakeEngineInstance::kSubInstanceClosed);
    EXPECT_EQ(tolq::designer::DesignerCloseDocument(record), 0);
    EXPECT_EQ(otherInstance_.CallCount(FakeEngineInstance::kSubInstanceClosed) - closedBefore, c.owned ? 1 : 0);
    EXPECT_EQ(!IsWindow(named), c.namedWindowCloses);
    if (IsWindow(named))
      DestroyWindow(named);
    FreeDocumentRecord(owner);
  }
}

// A description whose class sends an internal format opens only in the internal mode; outside
// it the box says why, and no document stays open.
TEST_F(DesignerDispatcherTest, ADescriptionOfInternalFormatsIsRefusedWithItsNote) {
  tolq::testing::TempFolder folder;
  const std::string path = folder.Path("Intern.mdd");
  ASSERT_TRUE(tolq::designer::NewDocument());
  tolq::designer::CDllDesc& document = *Designer().document;
  constexpr int32_t kInternalFormat = -5;  // a standard format of the internal mode
  tolq::designer::CElemDesc* cls = document.NewClass(document.FindClass(-2), 1);
  ASSERT_NE(cls, nullptr);
  document.NewIODesc(*cls, 1)->outputFormat = kInternalFormat;
  ASSERT_TRUE(document.UsesInternalFormats());
  ASSERT_EQ(tolq::designer::WriteDocument(path), 0);
  tolq::designer::DiscardLibraryDocument();

  struct Case {
    const char* name;
    int internalUse;
    int read;
  };
  const Case cases[] = {{"outside the internal mode", 0, tolq::designer::kReadInternalFormats},
                        {"in the internal mode", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.WriteSetting("", "InternalUse", 4, &c.internalUse, sizeof c.internalUse);
    MessageBoxCapture boxes;
    EXPECT_EQ(tolq::designer::ReadDocument(path), c.read);
    EXPECT_EQ(Designer().document != nullptr, c.read == 0);
    if (c.read == 0) {
      EXPECT_TRUE(boxes.Boxes().empty());
      continue;
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "In der Beschreibungsdatei werden interne Formate verwendet.\nBitte den Registry-Eintrag "
              "<InternalUse> anpassen.\nDie Datei wird nicht geöffnet");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quarry : Interne Meldung");
    EXPECT_EQ(boxes.Boxes()[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  }
  tolq::designer::DiscardLibraryDocument();
  const int off = 0;
  service_.WriteSetting("", "InternalUse", 4, &off, sizeof off);
}

// The data types of another description join the open one through the open box; the names go
// into the text file the save box names.
TEST_F(DesignerDispatcherTest, ImportTypesAndExportNamesThroughTheirBoxes) {
  MakeFrame();
  tolq::testing::TempFolder folder;
  const std::string source = folder.Path("Quelle.mdd");
  ASSERT_TRUE(tolq::designer::NewDocument());
  tolq::designer::CTypDesc* type = Designer().document->NewType(Designer().document->NextTypeId());
  type->typeName = "Punkt";
  type->comment = "Ort";
  type->formatFlags |= tolq::designer::kFormatMemberType;  // listed in the data-type tree
  type->members.Append(new tolq::designer::CTypMemberDesc(1, 3, "x", ""));
  ASSERT_EQ(tolq::designer::WriteDocument(source), 0);
  const std::string notADocument = folder.Path("Kaputt.mdd");
  {
    std::FILE* file = std::fopen(notADocument.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("keine Beschreibung", file);
    std::fclose(file);
  }

  ASSERT_TRUE(tolq::designer::NewDocument());
  ASSERT_EQ(Designer().document->FindTypeByName("Punkt"), nullptr);
  HWND typeTree = tolq::designer::Panel().typeTree;
  ASSERT_NE(typeTree, nullptr) << "the frame has no main panel";
  const std::vector<std::string> standardRows = tolq::testing::TreeRowTexts(typeTree);
  auto rowCount = [&](const std::string& text) {
    const std::vector<std::string> rows = tolq::testing::TreeRowTexts(typeTree);
    return std::count(rows.begin(), rows.end(), text);
  };
  // The data types join the open description and its tree, a second time under the prefix of
  // an import; a file that is no description adds nothing and leaves the tree as it was.
  const struct {
    const std::string* file;
    const char* row;
    bool imported;
  } imports[] = {{&source, "Punkt (Ort) [Struktur]", true},
                 {&source, "___impPunkt (Ort) [Struktur]", true},
                 {&notADocument, "Punkt (Ort) [Struktur]", false}};
  std::size_t rows = standardRows.size();
  for (const auto& import : imports) {
    SCOPED_TRACE(*import.file);
    {
      tolq::testing::FileBoxDriver driver(import.file->c_str());
      EXPECT_TRUE(SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_IMPORT_TYPES, 0), 0) == 0);
      EXPECT_TRUE(driver.Answered());
    }
    rows += import.imported ? 1 : 0;
    EXPECT_EQ(tolq::testing::TreeRowTexts(typeTree).size(), rows);
    EXPECT_EQ(rowCount(import.row), 1) << "the data-type tree does not show the imported type";
  }
  EXPECT_NE(Designer().document->FindTypeByName("Punkt"), nullptr);

  // The export box offers every file and proposes no name.
  const std::string names = folder.Path("Namen.txt");
  {
    tolq::testing::FileBoxDriver driver(names.c_str());
    Command(IDC_DSG_EXPORT_NAMES);
    EXPECT_TRUE(driver.Answered());
    EXPECT_EQ(driver.Seen().filters, std::vector<std::string>{"Export-Datei *.*"});
    EXPECT_EQ(driver.Seen().proposedName, "");
  }
  EXPECT_EQ(folder.Read("Namen.txt"), tolq::designer::ExportNamesText(*Designer().document));
}

// A saved description goes to the top of the recent files and opens again from "&1 "; one
// that is gone shows 524 and leaves the list; closing the document stores the list.
TEST_F(DesignerDispatcherTest, RecentFileItemsOpenTheirDescription) {
  MakeFrame();
  tolq::testing::TempFolder folder;
  const std::string path = folder.Path() + "\\Lib.mdd";
  ASSERT_TRUE(tolq::designer::NewDocument());
  tolq::designer::TakeNameFromPath(*Designer().document, path);  // as saving under the name does
  ASSERT_EQ(tolq::designer::WriteDocument(path), 0);
  HMENU menu = GetMenu(frame_);
  AddRecentFile(tolq::designer::DesignerRecentFiles(menu), path);
  ASSERT_TRUE(tolq::designer::CloseDocumentCmd());
  EXPECT_EQ(settings_.Text("", "File1"), "&1 " + path);
  ASSERT_EQ(Designer().document, nullptr);

  Command(IDC_DSG_RECENT1);
  ASSERT_NE(Designer().document, nullptr);
  EXPECT_EQ(Designer().documentPath, path);
  EXPECT_EQ(Designer().document->name, "Lib");
  EXPECT_EQ(MenuText(menu, IDC_DSG_RECENT1), "&1 " + path);

  ASSERT_TRUE(tolq::designer::CloseDocumentCmd());
  ASSERT_TRUE(DeleteFileA(path.c_str()));
  MessageBoxCapture boxes;
  Command(IDC_DSG_RECENT1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Die gewählte Datei existiert nicht.");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  EXPECT_EQ(Designer().document, nullptr);
  EXPECT_EQ(MenuText(menu, IDC_DSG_RECENT1), "&1 ");
  EXPECT_EQ(GetMenuState(menu, IDC_DSG_RECENT1, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

}  // namespace
