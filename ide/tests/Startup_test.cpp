// A full start with recording engine fakes: the system-service calls in their order, the
// graphics host, the frame with its MDI client and menu, and the orderly end. Then the
// staged program itself, started as a user starts it, with the registered engine and editor.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "testing/framework/FakeEngine.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/staged/SampleDiagram.h"
#include "ScopedAppState.h"
#include "testing/staged/PlantedLibrary.h"
#include "testing/staged/StagedProgram.h"
#include "ide/core/AppState.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/DockLayout.h"
#include "ide/shell/Palette.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

namespace {

using tolq::testing::FakeCall;
using tolq::testing::FakeCallLog;
using tolq::testing::FakeSystemService;
using tolq::testing::FakeWindowRegistry;
using tolq::testing::MessageBoxCapture;
using tolq::testing::FindProcessWindow;
using tolq::testing::kDialogClass;
using tolq::testing::ScopedClassRegistration;
using tolq::testing::StagedProgram;
using tolq::testing::ViewTitles;

void PumpPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
}

std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string MenuText(HMENU menu, UINT item, UINT flags) {
  char text[256] = {};
  GetMenuStringA(menu, item, text, sizeof text, flags);
  return text;
}

BOOL CALLBACK CollectFrame(HWND window, LPARAM found) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == kFrameClass)
    *reinterpret_cast<HWND*>(found) = window;
  return TRUE;
}

HWND FindOwnFrame() {
  HWND frame = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), CollectFrame, reinterpret_cast<LPARAM>(&frame));
  return frame;
}

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    service_.ShareLog(log_);
    registry_.ShareLog(log_);
    // Settings: the icon editor is set, the text editor is not; everything else is missing.
    service_.SetHandler(FakeSystemService::kReadSetting, [](const FakeCall& call) -> intptr_t {
      std::string name = call.Arg<const char*>(1);
      if (name != "IconEditor")
        return FALSE;
      strcpy(call.Arg<char*>(3), "C:\\tools\\paint.exe");
      return TRUE;
    });
    for (int slot : {FakeSystemService::kSetTextEditor, FakeSystemService::kSetIconEditor,
                     FakeSystemService::kSetSettingsRoot, FakeSystemService::kSetSystemDirectory,
                     FakeSystemService::kSetProgramDirectory, FakeSystemService::kSetApplicationKey})
      service_.SetHandler(slot, [this](const FakeCall& call) -> intptr_t {
        texts_[call.slot] = call.Arg<const char*>(0);
        return 0;
      });
    service_.SetHandler(FakeSystemService::kWriteSetting, [this](const FakeCall& call) -> intptr_t {
      written_[call.Arg<const char*>(1)] = call.Arg<const char*>(3);
      return TRUE;
    });
  }

  tolq::testing::ScopedAppState appState_;
  FakeCallLog log_;
  FakeSystemService service_;
  FakeWindowRegistry registry_;
  ScopedClassRegistration serviceRegistration_{CLSID_SystemService, &service_};
  ScopedClassRegistration registryRegistration_{CLSID_WindowRegistry, &registry_};
  std::map<int, std::string> texts_;
  std::map<std::string, std::string> written_;
};

// The activations the tooltip controls of this thread are given, in order.
struct TooltipActivations {
  TooltipActivations() : hook(SetWindowsHookExA(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId())) {
    Seen().clear();
  }
  ~TooltipActivations() {
    if (hook)
      UnhookWindowsHookEx(hook);
  }
  static std::vector<std::pair<HWND, bool>>& Seen() {
    static std::vector<std::pair<HWND, bool>> seen;
    return seen;
  }
  static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent && sent->message == TTM_ACTIVATE)
      Seen().emplace_back(sent->hwnd, sent->wParam != 0);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook;
};

TEST_F(StartupTest, StartsFrameThroughTheEngineAndEndsCleanly) {
  ASSERT_TRUE(serviceRegistration_.Registered());
  ASSERT_TRUE(registryRegistration_.Registered());
  MessageBoxCapture boxes;

  TooltipActivations activations;
  ASSERT_NE(activations.hook, nullptr);
  ASSERT_TRUE(InitApplication(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWNORMAL)) << log_.Describe();
  PumpPendingMessages();
  EXPECT_TRUE(boxes.Boxes().empty());

  // Settings and folders first, then the graphics host; the application key comes with HM_STARTUP.
  std::vector<std::pair<std::string, int>> calls;
  for (const FakeCall& call : log_.Calls())
    if (call.slot != FakeSystemService::kReadSetting || calls.empty() ||
        calls.back().second != FakeSystemService::kReadSetting)
      calls.emplace_back(call.objectKind, call.slot);
  const std::vector<std::pair<std::string, int>> expectedStart = {
      {"SystemService", FakeSystemService::kSetProgramDirectory},
      {"SystemService", FakeSystemService::kSetSystemDirectory},
      {"SystemService", FakeSystemService::kSetSettingsRoot},
      {"SystemService", FakeSystemService::kReadSetting},
      {"SystemService", FakeSystemService::kSetIconEditor},
      {"SystemService", FakeSystemService::kReadSetting},
      {"SystemService", FakeSystemService::kWriteSetting},
      {"SystemService", FakeSystemService::kSetTextEditor},
      {"WindowRegistry", FakeWindowRegistry::kInit}};
  ASSERT_GE(calls.size(), expectedStart.size()) << log_.Describe();
  EXPECT_EQ(std::vector(calls.begin(), calls.begin() + expectedStart.size()), expectedStart)
      << log_.Describe();
  EXPECT_EQ(registry_.CallCount(FakeWindowRegistry::kInit), 1);
  EXPECT_EQ(registry_.LastCall(FakeWindowRegistry::kInit)->args.at(0), 0);
  ASSERT_EQ(service_.CallCount(FakeSystemService::kSetApplicationKey), 1);

  EXPECT_EQ(texts_[FakeSystemService::kSetSettingsRoot],
            "Software\\Brantwick\\Tolqide\\Version 1.0 Preview Release");
  EXPECT_EQ(texts_[FakeSystemService::kSetSystemDirectory],
            texts_[FakeSystemService::kSetProgramDirectory] + "system\\");
  EXPECT_EQ(texts_[FakeSystemService::kSetIconEditor], "C:\\tools\\paint.exe");
  EXPECT_EQ(written_.count("IconEditor"), 0u);
  ASSERT_EQ(written_.count("TextEditor"), 1u);
  EXPECT_FALSE(texts_[FakeSystemService::kSetTextEditor].empty());
  EXPECT_EQ(texts_[FakeSystemService::kSetTextEditor], written_["TextEditor"]);
  EXPECT_EQ(texts_[FakeSystemService::kSetApplicationKey], "Tolqide");

  HWND frame = FindOwnFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(StatusPaneText(kStatusPaneMessage), "Bereit ") << "the status bar says ready before any input";
  EXPECT_EQ(frame, App().frame);
  EXPECT_EQ(WindowText(frame), "Tolqide");
  EXPECT_TRUE(IsWindowVisible(frame));
  HWND client = GetDlgItem(frame, 1);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client, App().mdiClient);
  char className[32] = {};
  GetClassNameA(client, className, sizeof className);
  EXPECT_STREQ(className, "MDIClient");

  // The status bar: four panes along the bottom, the debug window on it and the MDI client
  // ending above that (above the status bar while the debug window is hidden); a menu
  // selection of a popup says "ready".
  HWND statusBar = App().statusBar;
  ASSERT_NE(statusBar, nullptr);
  EXPECT_EQ(GetParent(statusBar), frame);
  EXPECT_EQ(SendMessageA(statusBar, SB_GETPARTS, 0, 0), 4);
  RECT clientRect{};
  RECT barRect{};
  GetWindowRect(client, &clientRect);
  GetWindowRect(statusBar, &barRect);
  HWND debug = App().debugWindow;
  ASSERT_NE(debug, nullptr);
  RECT debugRect{};
  GetWindowRect(debug, &debugRect);
  if (IsWindowVisible(debug)) {
    EXPECT_EQ(debugRect.bottom, barRect.top);
    EXPECT_EQ(clientRect.bottom, debugRect.top - kDockGap);
    EXPECT_EQ(debugRect.left, clientRect.left);
  } else {
    EXPECT_EQ(clientRect.bottom, barRect.top);
  }
  SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(GetMenu(frame)));
  EXPECT_EQ(StatusPaneText(kStatusPaneMessage), "Bereit ");
  EXPECT_NE(App().tooltip, nullptr);
  // The option "Modan-Tooltips" is off (not in the settings), yet the tooltip control is
  // active: the tool-bar buttons show their names.
  EXPECT_FALSE(App().toolTipsOn);
  std::vector<bool> tooltipActive;
  for (const auto& [window, active] : TooltipActivations::Seen())
    if (window == App().tooltip)
      tooltipActive.push_back(active);
  EXPECT_EQ(tooltipActive, std::vector<bool>{true});

  // The menu bar without "&Test", the about item named after the program, no registration
  // item outside internal use.
  HMENU menu = GetMenu(frame);
  ASSERT_NE(menu, nullptr);
  const char* bar[] = {"&Datei", "&Bearbeiten", "&Einfügen", "&Ansicht", "Debu&g", "&Optionen", "&Fenster", "&Hilfe"};
  ASSERT_EQ(GetMenuItemCount(menu), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(MenuText(menu, i, MF_BYPOSITION), bar[i]);
  EXPECT_EQ(MenuText(menu, IDC_HELP_ABOUT, MF_BYCOMMAND), "Info über &Tolqide ...");
  EXPECT_EQ(GetMenuState(menu, IDC_OPT_REGISTER_COMPONENT, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(menu, IDC_TEST_START, MF_BYCOMMAND), static_cast<UINT>(-1));
  HMENU options = GetSubMenu(menu, 5);
  EXPECT_EQ(MenuText(options, GetMenuItemCount(options) - 1, MF_BYPOSITION), "&Raster ...");
  EXPECT_EQ(GetMenuState(menu, IDC_OPT_SAVE_DESKTOP, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetDispatcher().RunMode(), 0);
  EXPECT_EQ(GetDispatcher().StubMarker(), kStubMarker);

  // The start-up popup closes at a key only once it is armed (command 2029).
  const auto popupAlive = [&](HWND popup, UINT key) {
    SendMessageA(popup, WM_KEYDOWN, key, 0);
    PumpPendingMessages();
    return IsWindow(popup) != FALSE;
  };
  HWND armed = FindWindowExA(nullptr, nullptr, kStartupPopupClass, nullptr);
  ASSERT_NE(armed, nullptr);
  EXPECT_EQ(GetWindow(armed, GW_OWNER), frame);
  EXPECT_FALSE(popupAlive(armed, VK_SPACE));
  HWND fresh = CreateWindowExA(0, kStartupPopupClass, nullptr, WS_POPUP, 0, 0, 10, 10, frame, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(popupAlive(fresh, VK_SPACE));
  SendMessageA(fresh, WM_COMMAND, IDC_SPLASH_ARM, 0);
  EXPECT_FALSE(popupAlive(fresh, VK_SPACE));

  // Closing the frame ends the message loop; the end gives every engine object back.
  SendMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(frame));
  MSG quit{};
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  ExitApplication(0);
  EXPECT_EQ(service_.RefCount(), 0);
  EXPECT_EQ(registry_.RefCount(), 0);
}

// ---- The staged program in a process of its own ----

// The MDI child of `client` whose title starts with `title`, or null.
HWND FindViewStartingWith(HWND client, const std::string& title) {
  for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
    if (WindowText(child).rfind(title, 0) == 0)
      return child;
  return nullptr;
}

// The program started from the staged program directory with a command line; ended (if
// still running) and its settings removed at the end.
class StagedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());  // a first start
    // with the option that records the desktop at the end
    const DWORD on = 1;
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, SettingsRoot().c_str(), "SaveDesktop", REG_DWORD, &on, sizeof on),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    program_.End();
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
  }

  // Polls for a window of the program until `find` gives one; a message box of the program
  // ends the wait as a failure with its text.
  template <class Find>
  HWND WaitFor(Find find, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
      if (HWND found = find())
        return found;
      if (HWND box = FindProcessWindow(program_.Id(), kDialogClass)) {
        ADD_FAILURE() << "the program shows a box: " << WindowText(box) << ": "
                      << WindowText(FindWindowExA(box, nullptr, "Static", nullptr)) << " "
                      << WindowText(GetWindow(FindWindowExA(box, nullptr, "Static", nullptr), GW_HWNDNEXT));
        return nullptr;
      }
      if (!program_.Running() || GetTickCount() - start > milliseconds)
        return nullptr;
      Sleep(100);
    }
  }

  // A text value of the program's settings root, read from the registry ("" when missing).
  static std::string RootText(const char* name) {
    char text[MAX_PATH] = {};
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_CURRENT_USER, SettingsRoot().c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
      return {};
    return text;
  }

  StagedProgram program_;
};

// Started in a folder that holds a library (a folder of diagrams someone sent), the program
// never loads it by its name.
TEST_F(StagedProgramTest, ALibraryInTheCurrentDirectoryIsNeverLoadedByItsName) {
  tolq::testing::PlantedLibrary planted;
  ASSERT_TRUE(planted.Planted());
  ASSERT_EQ(planted.LoadedByThisProcess(), std::optional<bool>(true)) << "a search of the current directory finds it";
  ASSERT_TRUE(planted.StartIn(tolq::testing::StageFolder() + "\\Tolqide.exe", "", 90000));
  EXPECT_EQ(tolq::testing::PlantedLibrary::LoadedBy(planted.Process().hProcess), std::optional<bool>(false));
}

TEST_F(StagedProgramTest, OpensAStoredDiagramCreatesANewOneAndRestoresTheDesktopAtTheNextStart) {
  const std::string path = tolq::testing::TempPath("tolq_ide_staged.wvr");
  ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(path)) << path;
  tolq::ReleaseSystemService();
  ASSERT_TRUE(program_.Start("\"" + path + "\""));
  const DWORD id = program_.Id();

  // The frame, titled with the program's name, and the stored diagram in its window.
  HWND frame = WaitFor([&] { return FindProcessWindow(id, kFrameClass); }, 90000);
  ASSERT_NE(frame, nullptr);
  HWND client = nullptr;  // made after the frame
  HWND view = WaitFor([&] { return FindViewStartingWith(client = GetDlgItem(frame, 1), path); }, 60000);
  ASSERT_NE(view, nullptr) << "frame " << WindowText(frame) << ", views: " << ViewTitles(client);
  EXPECT_EQ(WindowText(frame).rfind("Tolqide", 0), 0u) << WindowText(frame);
  EXPECT_EQ(WindowText(view), path);
  if (HWND popup = FindProcessWindow(id, kStartupPopupClass))
    PostMessageA(popup, WM_KEYDOWN, VK_SPACE, 0);  // the start-up picture goes at a key

  // "Neu" from a control of the program (the menu item asks for a template first): a new
  // diagram in windows of its own, next to the stored one.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_FILE_NEW, BN_CLICKED), reinterpret_cast<LPARAM>(client));
  EXPECT_NE(WaitFor([&] { return FindViewStartingWith(client, "noname"); }, 60000), nullptr) << ViewTitles(client);
  EXPECT_NE(FindViewStartingWith(client, path), nullptr);

  // The end: the program closes, recording its desktop; a question about saving the new
  // diagram is answered no.
  EXPECT_TRUE(program_.Close(frame));
  EXPECT_EQ(RootText("File1"), "&1 " + path);  // as the menu shows it

  // The next start without a file: the desktop brings the stored diagram back.
  ASSERT_TRUE(program_.Start(""));
  frame = WaitFor([&] { return FindProcessWindow(program_.Id(), kFrameClass); }, 90000);
  ASSERT_NE(frame, nullptr);
  view = WaitFor([&] { return FindViewStartingWith(client = GetDlgItem(frame, 1), path); }, 60000);
  EXPECT_NE(view, nullptr) << ViewTitles(client);
  EXPECT_EQ(FindViewStartingWith(client, "noname"), nullptr);  // never saved, so not restored
  EXPECT_TRUE(program_.Close(frame));
  EXPECT_EQ(RootText("File1"), "&1 " + path);  // as the menu shows it
  DeleteFileA(path.c_str());
}

// The palette of the program as a user meets it again: the registers stored for this
// computer come back (one that is missing is dropped), with the stored width, and what is
// left is written back when the program ends.
TEST_F(StagedProgramTest, PaletteRegistersAndWidthComeBackAtTheNextStart) {
  const std::string good = tolq::testing::TempPath("tolq_ide_register.wvr");
  const std::string missing = tolq::testing::TempPath("tolq_ide_register_missing.wvr");
  ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(good)) << good;
  InitServiceSettings(ModuleBaseName(App().instance), App().instance);
  const std::string section = ComputerSettingsSection();
  constexpr int kStoredWidth = 150;
  WriteSectionNumber(section.c_str(), "RegisterSize", kStoredWidth);
  WriteSectionNumber(section.c_str(), "Register", 2);
  WriteSectionText(section.c_str(), "Register1", missing);
  WriteSectionText(section.c_str(), "Register2", good);
  tolq::ReleaseSystemService();

  ASSERT_TRUE(program_.Start(""));
  HWND frame = WaitFor([&] { return FindProcessWindow(program_.Id(), kFrameClass); }, 90000);
  ASSERT_NE(frame, nullptr);
  // The palette is the docked dialog with the tab control (the structure tree is the other).
  auto paletteTabs = [&]() -> HWND {
    for (HWND docked = FindWindowExA(frame, nullptr, kDialogClass, nullptr); docked;
         docked = FindWindowExA(frame, docked, kDialogClass, nullptr))
      if (HWND found = FindWindowExA(docked, nullptr, "SysTabControl32", nullptr))
        return found;
    return nullptr;
  };
  HWND tabs = WaitFor(paletteTabs, 60000);
  ASSERT_NE(tabs, nullptr) << "the palette at the left";
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 1) << "the missing register is dropped";
  RECT palette{};
  GetWindowRect(GetParent(tabs), &palette);
  EXPECT_EQ(palette.right - palette.left, kStoredWidth);
  if (HWND popup = FindProcessWindow(program_.Id(), kStartupPopupClass))
    PostMessageA(popup, WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_TRUE(program_.Close(frame));

  InitServiceSettings(ModuleBaseName(App().instance), App().instance);
  EXPECT_EQ(ReadSectionNumber(section.c_str(), "Register", -1), 1);
  EXPECT_EQ(ReadSectionText(section.c_str(), "Register1"), good);
  EXPECT_EQ(ReadSectionNumber(section.c_str(), "RegisterSize", -1), kStoredWidth);
  tolq::ReleaseSystemService();
  DeleteFileA(good.c_str());
}

}  // namespace
