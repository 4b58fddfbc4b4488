// Components of the user-interface library placed from their element files into a diagram
// opened in the program's windows, as the user places them: each shows its control in the
// user-interface view, and while the diagram runs the controls' clicks reach the
// components as GUI messages through the view window and leave on their outputs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AppEventDispatcher.h"
#include "AppState.h"
#include "DocumentClient.h"
#include "DocumentRecord.h"
#include "Documents.h"
#include "EngineServices.h"
#include "HostWindow.h"
#include "MessageBoxCapture.h"
#include "PlacedComponent.h"
#include "ProgramFrame.h"
#include "ScopedAppState.h"
#include "IdeRes.h"

namespace {

using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;

constexpr char kButtonClass[] = "SORVAButton";

struct ChildSearch {
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, search->className) == 0)
    search->found.push_back(child);
  return TRUE;
}

// The controls of the class below the window, in creation order.
std::vector<HWND> ControlsOf(HWND window, const char* className) {
  ChildSearch search{className, {}};
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

constexpr int kFirstComponentOutput = 2;  // outputs 0 and 1 carry the standard and GUI messages

// The component outputs the diagram's elements sent since the log was cleared, in order.
std::vector<int> SentOutputs(EngineInstance* instance) {
  std::vector<int> outputs;
  const LogRecord* log = instance->GetLog();
  for (int i = 0; log && i < log->count; ++i)
    if (log->entries[i].kind == LOGKIND_OUTPUT && log->entries[i].b >= kFirstComponentOutput)
      outputs.push_back(log->entries[i].b);
  return outputs;
}

class UiComponentsEndToEnd : public tolq::testing::ProgramFrameTest {
 protected:
  static void Command(int id) { GetDispatcher().OnCommand(0, id, nullptr, 0, nullptr, kSourceFrame); }
  // What a click on the control sends, the diagram running.
  static std::vector<int> Click(EngineInstance* instance, HWND control) {
    instance->ClearLog();
    SendMessageA(control, BM_CLICK, 0, 0);
    HostWindow::PumpPending();
    return SentOutputs(instance);
  }

  tolq::testing::ScopedAppState appState_;
};

TEST_F(UiComponentsEndToEnd, PlacedButtonAndCheckBoxSendTheirClicksWhileRunning) {
  MessageBoxCapture boxes;
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  HostWindow::PumpPending();
  tolq::testing::PlaceComponent(record, "CommandButton.gec", POINT{120, 110});
  HostWindow::PumpPending();
  const std::vector<HWND> afterButton = ControlsOf(record->views[kUserInterfaceView], kButtonClass);
  ASSERT_EQ(afterButton.size(), 1u) << "the button shows its control in the user-interface view";
  tolq::testing::PlaceComponent(record, "Checkbox2.gec", POINT{260, 200});
  HostWindow::PumpPending();
  const std::vector<HWND> controls = ControlsOf(record->views[kUserInterfaceView], kButtonClass);
  ASSERT_EQ(controls.size(), 2u);
  const HWND button = afterButton[0];
  const HWND box = controls[0] == button ? controls[1] : controls[0];
  EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(box, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);

  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  EngineInstance* instance = record->instance;
  instance->SetLogOptions(LOGOPT_OUTPUTS);
  // The run view: the user-interface view runs its components and the diagram starts.
  Command(IDC_VIEW_RUN);
  HostWindow::PumpPending();
  ASSERT_EQ(record->running, 1);
  ASSERT_EQ(record->displayMode, DISPLAYMODE_RUN);
  ASSERT_TRUE(IsWindow(button) && IsWindow(box));
  EXPECT_EQ(Click(instance, button), std::vector<int>{3}) << "one pulse on the button's output 3";
  // The second check box: the decided state on output 4 before output 3, both clicks.
  EXPECT_EQ(Click(instance, box), (std::vector<int>{4, 3}));
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Click(instance, box), (std::vector<int>{4, 3}));
  Command(IDC_TEST_STOP);
  Command(IDC_VIEW_DIAGRAM);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

}  // namespace
