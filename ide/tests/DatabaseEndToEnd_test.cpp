// The database library's components as a user reaches them: the navigator and the error-info
// component placed from the element files of the palette's register "Datenbank" into a
// diagram opened in the program's windows; the navigator's menu in the diagram view; a run in
// the run view, in which a click on the navigator's "next" button reaches a recording element
// wired to its output and an error record fed to the error-info component shows its box; the
// diagram saved, closed and opened again runs the same.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BuildCommand.h"
#include "DBError.h"
#include "MenuChooser.h"
#include "MessageBoxCapture.h"
#include "TolqDBRes.h"
#include "WiredComponents.h"

namespace {

using namespace tolq::testing;
namespace db = tolq::db;

// The components of the register "Datenbank" with their element files.
struct RegisterComponent {
  const char* name;
  const char* file;
  POINT place;  // in the diagram
};
constexpr RegisterComponent kNavigator{"Navigationsbuttons", "Navigationsbuttons.gec", {140, 120}};
constexpr RegisterComponent kErrorInfo{"Fehlerinformationen", "Fehlerinformationen.gec", {140, 260}};

// The navigator's window and its eight buttons, left to right: first, previous, next, last,
// discard, save, delete, new; a click sends the button's number.
constexpr const char* kNavigatorClass = "TVNDBNavigator";
constexpr const char* kPushButtonClass = "Button";
constexpr size_t kNavigatorButtons = 8;
constexpr size_t kNextFromLeft = 2;
constexpr int kNextNumber = 3;

// Pins as the element files count them: the navigator's "Alle freigeben" and "Geklickter
// Button", the error-info component's "Fehlerinformation", "Quelle" and "Fehlertext".
constexpr int kNavigatorEnableAll = 6;       // input
constexpr int kNavigatorClicked = 2;         // output
constexpr int kErrorInfoRecord = 4;          // input
constexpr int kErrorInfoSource = 2;          // output
constexpr int kErrorInfoText = 3;            // output

// What the error-info component makes of a record without text of its own.
constexpr const char* kErrorSource = "Tabelle anzeigen (TolqTestPg)";
constexpr const char* kNoTableText = "Es ist keine Tabelle ausgew\xE4hlt";
constexpr const char* kErrorCaption = "Fehler";

// The buttons of a navigator window from left to right.
std::vector<HWND> ButtonsLeftToRight(HWND navigator) {
  std::vector<HWND> buttons = ControlsOf(navigator, kPushButtonClass);
  const auto left = [](HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    return area.left;
  };
  std::sort(buttons.begin(), buttons.end(), [&](HWND a, HWND b) { return left(a) < left(b); });
  return buttons;
}

class DatabaseEndToEnd : public WiredComponents {
 protected:
  void SetUp() override {
    WiredComponents::SetUp();
    folder_ = ScratchFolder("tolq-db-");
    wired_ = folder_ + "\\Verdrahtet.wvr";
  }
  void TearDown() override {
    DeleteFileA(wired_.c_str());
    RemoveDirectoryA(folder_.c_str());
    WiredComponents::TearDown();
  }

  // The placed component of the name in the document; 0 when there is none.
  static int ComponentNamed(DocumentRecord* record, const char* name) {
    for (const ComponentNode* node = record->instance->GetInfo()->firstNode; node; node = node->next)
      if (node->descriptor && node->descriptor->names && node->descriptor->names->name &&
          std::strcmp(node->descriptor->names->name, name) == 0)
        return node->elementId;
    return 0;
  }

  // The right button on the component's symbol: the editor's menu, from which `command` is
  // chosen (MenuChooser::kOnlyLook: none); what it offered, or nothing when no menu opened.
  static std::map<UINT, UINT> MenuOnSymbol(DocumentRecord* record, int component, UINT command) {
    MenuChooser chooser(command, record->views[kDiagramView]);
    EXPECT_TRUE(GestureOnSymbol(record, component, {{WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}}))
        << "the symbol of " << component << " is not on the screen";
    EXPECT_TRUE(chooser.Seen()) << "no menu opened on the symbol of " << component;
    return chooser.Items();
  }

  // The document's navigator and error-info component wired to fresh recording elements and
  // run: a click on the enabled navigator's "next" button and an error record fed to the
  // error-info component must arrive, the record's texts shown in one box.
  void RunsAsPlaced(DocumentRecord* record) {
    EngineInstance* instance = record->instance;
    const int navigator = ComponentNamed(record, kNavigator.name);
    const int info = ComponentNamed(record, kErrorInfo.name);
    ASSERT_GT(navigator, 0);
    ASSERT_GT(info, 0);
    Heard clicked, source, text;
    Sink(instance, navigator, kNavigatorClicked, &clicked, false);
    const int enable = Source(instance, navigator, kNavigatorEnableAll);
    Sink(instance, info, kErrorInfoSource, &source, true);
    Sink(instance, info, kErrorInfoText, &text, true);
    const int error = Source(instance, info, kErrorInfoRecord);
    ASSERT_TRUE(Run(record)) << "the diagram does not run";

    // The navigator's eight buttons in the user-interface view; enabled, "next" sends 3.
    const std::vector<HWND> navigators = ControlsOf(record->views[kUserInterfaceView], kNavigatorClass);
    ASSERT_EQ(navigators.size(), 1u) << "navigator windows in the user-interface view";
    const std::vector<HWND> buttons = ButtonsLeftToRight(navigators[0]);
    ASSERT_EQ(buttons.size(), kNavigatorButtons);
    SendNow(instance, enable, reinterpret_cast<void*>(1), 4);  // a pulse
    HWND next = buttons[kNextFromLeft];
    EXPECT_TRUE(IsWindowEnabled(next)) << "\"Alle freigeben\" did not enable the buttons";
    SendMessageA(next, BM_CLICK, 0, 0);
    HostWindow::PumpPending();
    EXPECT_EQ(clicked.integers, std::vector<int>{kNextNumber});

    // The error record: its source and the code's text on the outputs, both in the box.
    MessageBoxCapture boxes;
    std::string from = kErrorSource, empty;
    const db::DBErrorRecord sent{db::DBE_NO_TABLE, {static_cast<int32_t>(from.size()), from.data()}, {0, empty.data()}};
    SendNow(instance, error, &sent, sizeof sent);
    EXPECT_EQ(Text(source), kErrorSource);
    EXPECT_EQ(Text(text), kNoTableText);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the error record shows one box";
    EXPECT_EQ(boxes.Boxes()[0].text, std::string("Sorvstein ") + kErrorSource + "\n" + kNoTableText);
    EXPECT_EQ(boxes.Boxes()[0].caption, kErrorCaption);
    Stop();
  }

  std::string folder_;
  std::string wired_;  // the two components wired to recording elements
};

TEST_F(DatabaseEndToEnd, NavigatorAndErrorInfoFromTheRegisterRunAndSurviveSavingInThePrograms) {
  const DWORD start = GetTickCount();
  MessageBoxCapture unexpected;  // a box of the program's own would stop the test
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  for (const RegisterComponent& component : {kNavigator, kErrorInfo})
    ASSERT_GT(Place(record, component.file, component.place), 0) << component.file;

  // The navigator's menu in the diagram view offers "Eigenschaften" each time it opens, a
  // menu loaded anew.
  const int navigator = ComponentNamed(record, kNavigator.name);
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    const std::map<UINT, UINT> items = MenuOnSymbol(record, navigator, MenuChooser::kOnlyLook);
    EXPECT_EQ(items.count(IDC_DB_PROPERTIES), 1u) << "the menu lacks \"Eigenschaften\"";
  }

  // Run, then saved, closed, reopened and run again.
  RunsAsPlaced(record);
  if (HasFatalFailure())
    return;
  DocumentRecord* reopened = SaveCloseReopen(record, wired_);
  ASSERT_NE(reopened, nullptr) << "the wired diagram did not open again";
  {
    SCOPED_TRACE("reopened");
    RunsAsPlaced(reopened);
  }
  EXPECT_TRUE(unexpected.Boxes().empty()) << unexpected.Boxes()[0].text;
  std::printf("in the program's windows after %.1f s\n", (GetTickCount() - start) / 1000.0);
}

}  // namespace
