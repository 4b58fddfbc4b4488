// The progress bar in the status bar of a hidden frame (its life from the first begin until
// the removal timer, the texts, the operation whose engine progress is ignored) and the
// common open and save boxes, driven by a timer of the test thread while they are shown: the
// extension a box adds comes before its overwrite question, and no box moves the current
// directory.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <dlgs.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/HostWindow.h"
#include "ScopedAppState.h"
#include "testing/framework/SheetDriver.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/dialogs/FileDialogs.h"
#include "ide/shell/AppEventDispatcher.h"

namespace {

using tolq::testing::FakeSettings;
using tolq::testing::FileBoxDriver;
using tolq::testing::SeenFileBox;
using tolq::testing::FakeSystemService;
using tolq::testing::HostWindow;
using tolq::testing::ScopedClassRegistration;

// Dispatches this thread's messages (timers included) for `ms` milliseconds.
void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    HostWindow::PumpPending();
    Sleep(10);
  }
}

// Longer than the bar's removal delay, with room for a slow emulated start of the timer.
constexpr DWORD kPastRemoval = 600;

// ---------------------------------------------------------------------------------------
// Progress bar
// ---------------------------------------------------------------------------------------

class ProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App().instance = GetModuleHandleA(nullptr);
    App().statusBar = CreateStatusBar(frame_.hwnd());
    ASSERT_NE(App().statusBar, nullptr);
  }
  void TearDown() override {
    EndProgress(CurrentProgress().textId);  // whatever a failed step left running
    PumpFor(kPastRemoval);
    DestroyWindow(App().statusBar);
    App().statusBar = nullptr;
  }
  static HWND Bar() { return FindWindowExA(App().statusBar, nullptr, PROGRESS_CLASSA, nullptr); }
  static int BarPosition() { return static_cast<int>(SendMessageA(Bar(), PBM_GETPOS, 0, 0)); }

  tolq::testing::ScopedAppState appState_;
  HostWindow frame_;
};

// One step of a progress script and what the status bar shows after it. A Text step puts
// `shown` into the message pane itself, so that a later step shows whether it rewrote it.
struct ProgressStep {
  enum Op { Begin, Percent, Callback, End, Wait, Text } op;
  int value;               // text id, percentage, or milliseconds to wait
  const char* shown;       // the message pane's text afterwards
  int position;            // the bar's position afterwards; -1: no bar
  int callbackResult = 0;  // for Callback steps
};

struct ProgressScript {
  const char* name;
  std::vector<ProgressStep> steps;
};

using S = ProgressStep;
const ProgressScript kProgressScripts[] = {
    {"one operation from begin to removal",
     {{S::Begin, IDS_PROGRESS_SAVE, "Wevra speichern - 0 % fertig", 0},
      {S::Percent, 30, "Wevra speichern - 30 % fertig", 30},
      {S::Callback, 55, "Wevra speichern - 55 % fertig", 55},
      {S::End, IDS_PROGRESS_SAVE, "Wevra speichern - 55 % fertig", 55},  // kept until the timer
      {S::Wait, kPastRemoval, "Bereit ", -1},
      {S::Percent, 70, "Bereit ", -1}}},  // nothing runs: nothing moves
    {"the same non-zero position changes nothing, 0 is shown again",
     {{S::Begin, IDS_PROGRESS_OPEN, "Wevra öffnen - 0 % fertig", 0},
      {S::Percent, 40, "Wevra öffnen - 40 % fertig", 40},
      {S::Text, 0, "anderer Text", 40},
      {S::Percent, 40, "anderer Text", 40},
      {S::Percent, 0, "Wevra öffnen - 0 % fertig", 0},
      {S::Text, 0, "anderer Text", 0},
      {S::Percent, 0, "Wevra öffnen - 0 % fertig", 0},
      {S::End, IDS_PROGRESS_OPEN, "Wevra öffnen - 0 % fertig", 0}}},
    {"an operation that begins while another runs changes nothing, nor does its end",
     {{S::Begin, IDS_PROGRESS_SAVE, "Wevra speichern - 0 % fertig", 0},
      {S::Percent, 40, "Wevra speichern - 40 % fertig", 40},
      {S::Begin, IDS_PROGRESS_COPY, "Wevra speichern - 40 % fertig", 40},
      {S::End, IDS_PROGRESS_COPY, "Wevra speichern - 40 % fertig", 40},
      {S::Wait, kPastRemoval, "Wevra speichern - 40 % fertig", 40},
      {S::Percent, 50, "Wevra speichern - 50 % fertig", 50},
      {S::End, IDS_PROGRESS_SAVE, "Wevra speichern - 50 % fertig", 50},
      {S::Wait, kPastRemoval, "Bereit ", -1}}},
    {"an operation beginning within the removal delay keeps the bar",
     {{S::Begin, IDS_PROGRESS_OPEN, "Wevra öffnen - 0 % fertig", 0},
      {S::Percent, 100, "Wevra öffnen - 100 % fertig", 100},
      {S::End, IDS_PROGRESS_OPEN, "Wevra öffnen - 100 % fertig", 100},
      {S::Begin, IDS_PROGRESS_CLOSE, "Wevra schließen - 0 % fertig", 0},
      {S::Wait, kPastRemoval, "Wevra schließen - 0 % fertig", 0},  // the removal was cancelled
      {S::End, IDS_PROGRESS_OPEN, "Wevra schließen - 0 % fertig", 0},
      {S::End, IDS_PROGRESS_CLOSE, "Wevra schließen - 0 % fertig", 0},
      {S::Wait, kPastRemoval, "Bereit ", -1}}},
    {"inserting watch points ignores the engine until the running operation ends",
     {{S::Begin, IDS_PROGRESS_WATCHES, "Überwachungspunkte einfügen - 0 % fertig", 0},
      {S::Callback, 50, "Überwachungspunkte einfügen - 0 % fertig", 0, 1},
      {S::Percent, 60, "Überwachungspunkte einfügen - 60 % fertig", 60},
      {S::End, IDS_PROGRESS_WATCHES, "Überwachungspunkte einfügen - 60 % fertig", 60},
      {S::Begin, IDS_PROGRESS_SAVE, "Wevra speichern - 0 % fertig", 0},
      {S::Callback, 20, "Wevra speichern - 20 % fertig", 20},
      {S::End, IDS_PROGRESS_SAVE, "Wevra speichern - 20 % fertig", 20}}},
    {"watch points begun during another operation still silence the engine",
     {{S::Begin, IDS_PROGRESS_SAVE, "Wevra speichern - 0 % fertig", 0},
      {S::Begin, IDS_PROGRESS_WATCHES, "Wevra speichern - 0 % fertig", 0},
      {S::Callback, 50, "Wevra speichern - 0 % fertig", 0, 1},
      {S::End, IDS_PROGRESS_SAVE, "Wevra speichern - 0 % fertig", 0},
      {S::Begin, IDS_PROGRESS_OPEN, "Wevra öffnen - 0 % fertig", 0},
      {S::Callback, 50, "Wevra öffnen - 50 % fertig", 50},
      {S::End, IDS_PROGRESS_OPEN, "Wevra öffnen - 50 % fertig", 50}}},
};

TEST_F(ProgressBarTest, ScriptsShowTheirBarAndTexts) {
  for (const ProgressScript& script : kProgressScripts) {
    SCOPED_TRACE(script.name);
    int index = 0;
    for (const ProgressStep& step : script.steps) {
      SCOPED_TRACE(index++);
      switch (step.op) {
        case S::Begin: BeginProgress(step.value); break;
        case S::Percent: SetProgressPercent(step.value); break;
        case S::Callback: EXPECT_EQ(ProgressCallback(step.value), step.callbackResult); break;
        case S::End: EndProgress(step.value); break;
        case S::Wait: PumpFor(step.value); break;
        case S::Text: SetStatusPaneText(kStatusPaneMessage, step.shown); break;
      }
      EXPECT_EQ(StatusPaneText(kStatusPaneMessage), step.shown);
      if (step.position < 0) {
        EXPECT_EQ(Bar(), nullptr);
      } else {
        ASSERT_NE(Bar(), nullptr);
        EXPECT_EQ(BarPosition(), step.position);
      }
    }
    EndProgress(CurrentProgress().textId);
    PumpFor(kPastRemoval);
    ASSERT_EQ(Bar(), nullptr);
  }
}

TEST_F(ProgressBarTest, BarFillsTheSecondPartInsideAMarginAndCountsToHundred) {
  BeginProgress(IDS_PROGRESS_OPEN);
  HWND bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(GetWindowLongA(bar, GWL_STYLE) & WS_VISIBLE);  // shown with the (hidden) frame
  RECT part = StatusPaneRect(kStatusPanePoint);
  RECT placed{};
  GetWindowRect(bar, &placed);
  MapWindowPoints(nullptr, App().statusBar, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, part.left + 3);
  EXPECT_EQ(placed.top, part.top + 3);
  EXPECT_EQ(placed.right, part.right - 3);
  EXPECT_EQ(placed.bottom, part.bottom - 3);
  PBRANGE range{};
  SendMessageA(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 100);
  EXPECT_EQ(CurrentProgress().textId, static_cast<UINT>(IDS_PROGRESS_OPEN));
  EndProgress(IDS_PROGRESS_OPEN);
  EXPECT_EQ(CurrentProgress().textId, 0u);
}

TEST_F(ProgressBarTest, ABarWhoseStatusBarWasDestroyedIsMadeAgainInTheNewOne) {
  BeginProgress(IDS_PROGRESS_SAVE);
  EndProgress(IDS_PROGRESS_SAVE);
  DestroyWindow(App().statusBar);  // the frame goes before the removal
  App().statusBar = CreateStatusBar(frame_.hwnd());
  ASSERT_NE(App().statusBar, nullptr);
  BeginProgress(IDS_PROGRESS_OPEN);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(StatusPaneText(kStatusPaneMessage), "Wevra öffnen - 0 % fertig");
  EndProgress(IDS_PROGRESS_OPEN);
  PumpFor(kPastRemoval);
  EXPECT_EQ(Bar(), nullptr);
}

// The editor's progress requests as the frame's dispatcher receives them.
TEST_F(ProgressBarTest, EditorRequestsMoveTheBarAndOnlyTheEngineIsSilencedForWatchPoints) {
  CAppEventDispatcher dispatcher;
  struct Request {
    UINT message;
    int data;
    const char* shown;
    int position;
  };
  const Request requests[] = {
      {HM_PROGRESSBEGIN, 12, "Überwachungspunkte einfügen - 0 % fertig", 0},
      {HM_PROGRESSPOS, 30, "Überwachungspunkte einfügen - 0 % fertig", 0},  // the engine's
      {HM_PROGRESS, 45, "Überwachungspunkte einfügen - 45 % fertig", 45},   // the editor's own
      {HM_PROGRESSEND, 2, "Überwachungspunkte einfügen - 45 % fertig", 45},
      {HM_PROGRESSEND, 12, "Überwachungspunkte einfügen - 45 % fertig", 45},
      {HM_PROGRESSBEGIN, 4, "Wevra schließen - 0 % fertig", 0},
      {HM_PROGRESSPOS, 30, "Wevra schließen - 30 % fertig", 30},
      {HM_PROGRESSEND, 4, "Wevra schließen - 30 % fertig", 30},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(::testing::Message() << r.message << " " << r.data);
    HostRequest request{static_cast<int32_t>(r.message), 4, r.data};
    dispatcher.OnHostRequest(frame_.hwnd(), &request);
    EXPECT_EQ(StatusPaneText(kStatusPaneMessage), r.shown);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(BarPosition(), r.position);
  }
}

// ---------------------------------------------------------------------------------------
// File boxes
// ---------------------------------------------------------------------------------------

class FileBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App().instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(registration_.Registered());
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "tolq-dateiboxen\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    existing_ = folder_ + "vorhanden.wvr";
    for (const std::string& path : {existing_, folder_ + "vorhanden.exe"}) {
      HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
  }
  void TearDown() override {
    DeleteFileA(existing_.c_str());
    DeleteFileA((folder_ + "vorhanden.exe").c_str());
    RemoveDirectoryA(folder_.c_str());
    tolq::ReleaseSystemService();
  }

  tolq::testing::ScopedAppState appState_;
  FakeSystemService service_;
  ScopedClassRegistration registration_{CLSID_SystemService, &service_};
  FakeSettings settings_{service_};
  std::string folder_;
  std::string existing_;
};

// The build types a target box offers: the Win32 program only.
constexpr unsigned kBuildApplicationOnly = 1;

// One chooser, answered with a typed name (or cancelled), and what it must show and give.
struct FileBoxCase {
  const char* name;
  const char* folderSetting;
  std::string (*choose)(const std::string& existing);
  const char* typed;  // null: Cancel
  const char* title;
  std::vector<std::string> filters;
  const char* proposed;  // the name the box starts with
  const char* chosen;    // file name in the folder; null: nothing chosen
  bool writesFolderBack;
  int otherBoxes = 0;    // questions or complaints of the file box (each answered Cancel)
};

const FileBoxCase kFileBoxCases[] = {
    {"open a diagram", "FilesDir", [](const std::string&) { return ChooseDiagramFile(); }, "vorhanden.wvr",
     "Wevra öffnen", {"Wevras *.wvr"}, "", "vorhanden.wvr", true},
    {"open cancelled", "FilesDir", [](const std::string&) { return ChooseDiagramFile(); }, nullptr,
     "Wevra öffnen", {"Wevras *.wvr"}, "", nullptr, false},
    {"choose a template", "TemplateDir", [](const std::string& existing) { return ChooseTemplateFile(existing); },
     "vorhanden.wvr", "Datei neu", {"Wevra-Vorlagen *.wvr"}, "vorhanden.wvr", "vorhanden.wvr", false},
    {"save as, extension added", "FilesDir",
     [](const std::string&) { return ChooseSaveAsFile("C:\\irgendwo\\noname01.wvr"); }, "neu",
     "Wevra speichern unter", {"Wevras *.wvr"}, "noname01.wvr", "neu.wvr", true},
    {"open a missing file is refused", "FilesDir", [](const std::string&) { return ChooseDiagramFile(); },
     "fehlt.wvr", "Wevra öffnen", {"Wevras *.wvr"}, "", nullptr, false, 1},
    {"save as over an existing file asks first", "FilesDir",
     [](const std::string&) { return ChooseSaveAsFile(""); }, "vorhanden", "Wevra speichern unter",
     {"Wevras *.wvr"}, "", nullptr, false, 1},
    {"save as cancelled", "FilesDir", [](const std::string&) { return ChooseSaveAsFile(""); }, nullptr,
     "Wevra speichern unter", {"Wevras *.wvr"}, "", nullptr, false},
    {"export", "ExportDir", [](const std::string&) { return ChooseExportFile(); }, "bild",
     "Wevra exportieren als", {"Windows Metafile *.wmf", "Windows Enhanced Metafile *.emf"}, "", "bild.wmf", true},
    {"insert a component", "InsertDir", [](const std::string&) { return ChooseInsertFile(); }, "vorhanden.wvr",
     "Modan einfügen", {"Wevras *.wvr", "Tolq-Applikationen (Win32) *.exe"}, "", "vorhanden.wvr", true},
    {"register a component library", "ComponentDir", [](const std::string&) { return ChooseComponentLibrary(); },
     "vorhanden.wvr", "Komponente registrieren", {"Komponenten *.ocx; *.dll"}, "", "vorhanden.wvr", true},
    {"build a program, extension added", "GenDir",
     [](const std::string&) { return ChooseBuildTarget("C:\\irgendwo\\Ablauf.wvr", kBuildApplicationOnly, nullptr); },
     "neu", "Tolq-Applikation erstellen", {"Tolq-Applikationen (Win32) *.exe"}, "Ablauf", "neu.exe", true},
    {"build a program named without extension over an existing one asks first", "GenDir",
     [](const std::string&) { return ChooseBuildTarget("C:\\irgendwo\\Ablauf.wvr", kBuildApplicationOnly, nullptr); },
     "vorhanden", "Tolq-Applikation erstellen", {"Tolq-Applikationen (Win32) *.exe"}, "Ablauf", nullptr, false, 1},
};

std::string Lower(std::string text) {
  CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

TEST_F(FileBoxTest, ChoosersShowTheirTextsStartInTheRememberedFolderAndRememberTheChoice) {
  // Remembered without the backslash, so that a folder written back (with it) shows.
  const std::string remembered = folder_.substr(0, folder_.size() - 1);
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  for (const FileBoxCase& c : kFileBoxCases) {
    SCOPED_TRACE(c.name);
    settings_.SetText("", c.folderSetting, remembered);
    std::string result;
    SeenFileBox seen;
    {
      FileBoxDriver driver(c.typed);
      result = c.choose(existing_);
      ASSERT_TRUE(driver.Answered()) << "no file box appeared";
      EXPECT_EQ(driver.OtherBoxes(), c.otherBoxes);
      seen = driver.Seen();
    }
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.filters, c.filters);
    EXPECT_EQ(seen.proposedName, c.proposed);
    EXPECT_EQ(Lower(seen.folder), Lower(remembered));
    EXPECT_EQ(Lower(result), c.chosen ? Lower(folder_ + c.chosen) : "");
    const std::string folderAfter = settings_.Text("", c.folderSetting);
    EXPECT_EQ(Lower(folderAfter), Lower(c.writesFolderBack ? folder_ : remembered));
    // The box leaves the current directory where it was, never in a folder of the user's files.
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(after, current);
  }
}

// A diagram made from a template has never been saved: with no folder remembered, "Speichern
// unter" proposes the user's documents folder, never the current folder (the program's own,
// whose diagrams "Datei neu" offers as templates); the choice is remembered as before.
TEST_F(FileBoxTest, SaveAsWithoutARememberedFolderProposesTheDocumentsFolder) {
  char documents[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                         documents)));
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  ASSERT_NE(Lower(documents), Lower(current)) << "the test needs the two folders apart";
  settings_.SetText("", "FilesDir", "");
  SeenFileBox seen;
  {
    FileBoxDriver driver(nullptr);
    EXPECT_EQ(ChooseSaveAsFile(std::string(current) + "\\noname01.wvr"), "");
    ASSERT_TRUE(driver.Answered()) << "no file box appeared";
    seen = driver.Seen();
  }
  EXPECT_EQ(seen.proposedName, "noname01.wvr");
  EXPECT_EQ(Lower(seen.folder), Lower(documents));
  EXPECT_EQ(settings_.Text("", "FilesDir"), "") << "a cancelled box remembers nothing";
}

}  // namespace
