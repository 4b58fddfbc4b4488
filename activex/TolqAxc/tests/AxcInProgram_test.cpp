// The ActiveX container as a user reaches it in the staged program: the palette's register
// "ActiveX" loaded, the container dragged from it into a diagram and saved there, and its
// "Eigenschaften" opening "OCX-Controls" with the registered test control listed.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AxcRes.h"
#include "BuildCommand.h"
#include "EmptyDiagramInStagedProgram.h"
#include "PaletteSteps.h"
#include "StagedProgram.h"

namespace {

using namespace tolq::testing;

constexpr const char* kRegister = "ActiveX";
constexpr const char* kContainer = "ActiveX-Container";
constexpr const char* kChooserCaption = "OCX-Controls";
constexpr const char* kTestControl = "TolqTestCtl";
constexpr POINT kDrop{160, 120};  // in the diagram's window, inside the empty diagram's extent

// The staged program started on a copy of its empty diagram.
class AxcInProgram : public EmptyDiagramInStagedProgram {
 protected:
  AxcInProgram() : EmptyDiagramInStagedProgram("tolq-axc-staged-", "Steuerelement.wvr") {}
};

TEST_F(AxcInProgram, TheContainerFromItsRegisterOffersTheInstalledControls) {
  HWND frame = StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait);
  ASSERT_NE(frame, nullptr) << "the program did not show the diagram; " << ide_.State();
  ASSERT_TRUE(ShowsStandardRegister(ide_, frame, kRegister, {kContainer}, kStepWait));

  // Dragged into the diagram, the container arrives there as a component of its own.
  PlacedDiagram saved;
  ASSERT_TRUE(DragFromRegisterAndSave(ide_, frame, kRegister, kContainer, diagram_, kDrop, kStepWait, &saved));
  const std::string bytes = ReadText(diagram_);

  // Its "Eigenschaften" lists the registered test control; cancelled, nothing changes.
  HWND diagram = FindViewTitled(GetDlgItem(frame, kMdiClientId), diagram_);
  ASSERT_NE(diagram, nullptr) << ViewTitles(GetDlgItem(frame, kMdiClientId));
  HWND chooser = ChooseComponentCommand(ide_, diagram, kDrop, [&] { return FindShownDialog(ide_.Id(), kChooserCaption); });
  ASSERT_NE(chooser, nullptr) << "no \"" << kChooserCaption << "\" from the container's menu:" << ShownWindows(ide_.Id());
  HWND list = GetDlgItem(chooser, IDC_AXC_CONTROL_LIST);
  ASSERT_NE(list, nullptr);
  DWORD_PTR found = static_cast<DWORD_PTR>(LB_ERR);
  SendMessageTimeoutA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kTestControl),
                      SMTO_ABORTIFHUNG, kStepWait, &found);
  EXPECT_NE(static_cast<LRESULT>(found), LB_ERR) << kTestControl << " is not listed";
  ASSERT_TRUE(CloseSheetWith(ide_, chooser, IDCANCEL)) << "\"" << kChooserCaption << "\" stayed open";
  EXPECT_EQ(FindProcessWindow(ide_.Id(), kDialogClass), nullptr) << "after the chooser:" << ShownWindows(ide_.Id());
  SendMessageTimeoutA(frame, WM_COMMAND, MAKEWPARAM(IDC_FILE_SAVE, 0), 0, SMTO_NORMAL, kStepWait, nullptr);
  EXPECT_EQ(ReadText(diagram_), bytes) << "the cancelled choice changed the diagram";
  EXPECT_TRUE(ide_.Close(frame)) << ide_.State();
}

}  // namespace
