// The keyboard on the staged program's menus while a diagram's view has the focus, as a user
// types: Alt with the underlined letter of a menu of the frame opens that menu and the item's
// letter chooses in it; a component's context menu, opened by the right button, answers its
// items' letters. Real keys through the system's input queue, a program of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/EngineServices.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/framework/ShownWindows.h"
#include "testing/staged/StagedProgram.h"
#include "testing/framework/UserInput.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ServiceSettings.h"
#include "ide/core/WindowClasses.h"

namespace {

using namespace tolq::testing;

constexpr DWORD kStartWait = 120000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;
constexpr POINT kEmptyPlace{400, 40};  // a place of the sample diagram where nothing lies

// The boxes the keys open: "Einfügen" > "Modan ..." asks for the file to insert; "Modan-Daten
// ..." of a component's context menu shows the component's data.
constexpr const char* kInsertComponentTitle = "Modan einfügen";
constexpr const char* kComponentDataTitle = "Modan-Daten";

class MenuKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());  // a first start
    ASSERT_TRUE(WriteSampleDiagramFile(diagram_)) << diagram_;
    tolq::ReleaseSystemService();
    ASSERT_TRUE(program_.Start("\"" + diagram_ + "\""));
    frame_ = program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kFrameClass); }, kStartWait);
    ASSERT_NE(frame_, nullptr) << "the program showed no frame; " << program_.State();
    view_ = program_.WaitFor([&] { return FindViewTitled(GetDlgItem(frame_, kMdiClientId), diagram_); }, kStepWait);
    ASSERT_NE(view_, nullptr) << ViewTitles(GetDlgItem(frame_, kMdiClientId)) << "; " << program_.State();
    if (program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kStartupPopupClass); }, 5000))
      PressKey(VK_SPACE);  // the start-up picture goes at a key
    ASSERT_NE(program_.WaitFor(
                  [&] { return FindProcessWindow(program_.Id(), kStartupPopupClass) ? nullptr : frame_; }, kStepWait),
              nullptr)
        << "the start-up picture stayed; " << program_.State();
  }
  void TearDown() override {
    program_.End();
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    DeleteFileA(diagram_.c_str());
  }

  // A click into the view where the diagram is empty: the frame in front, the view with the
  // keyboard focus; false when that did not come.
  bool FocusView() {
    POINT empty = kEmptyPlace;
    ClientToScreen(view_, &empty);
    Click(empty);
    return program_.WaitFor(
               [&] { return GetForegroundWindow() == frame_ && FocusOf(frame_) == view_ ? view_ : nullptr; },
               kStepWait) != nullptr;
  }

  // A box of the program titled `title` once it shows, or null.
  HWND WaitForBox(const std::string& title) {
    return program_.WaitFor(
        [&] {
          HWND box = FindProcessWindow(program_.Id(), kDialogClass);
          return box && IsWindowVisible(box) && WindowTextOf(box) == title ? box : nullptr;
        },
        kStepWait);
  }

  // Once a menu shows, its item chosen by the letter: the box titled `title` that the item
  // opens shows, and goes again at Escape.
  void ChooseByLetter(WORD letter, const std::string& title) {
    ASSERT_NE(program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kMenuClass); }, kMenuWait), nullptr)
        << ShownWindows(program_.Id());
    PressKey(letter);
    HWND box = WaitForBox(title);
    ASSERT_NE(box, nullptr) << ShownWindows(program_.Id());
    PressKey(VK_ESCAPE);
    EXPECT_NE(program_.WaitFor([&] { return IsWindow(box) ? nullptr : frame_; }, kStepWait), nullptr);
  }

  StagedProgram program_;
  const std::string diagram_ = TempPath("tolq_ide_menu_keys.wvr");
  HWND frame_ = nullptr;
  HWND view_ = nullptr;
};

TEST_F(MenuKeysTest, AltWithAMenusLetterOpensTheFramesMenuWhileAViewHasTheFocus) {
  ASSERT_TRUE(FocusView()) << "focus in " << FocusOf(frame_) << ", view " << view_ << "; " << program_.State();
  // Alt+E opens "&Einfügen", whose "&Modan ..." the M chooses.
  PressKey('E', VK_MENU);
  ChooseByLetter('M', kInsertComponentTitle);
}

TEST_F(MenuKeysTest, AComponentsContextMenuAnswersItsItemsLetter) {
  ASSERT_TRUE(FocusView()) << "focus in " << FocusOf(frame_) << ", view " << view_ << "; " << program_.State();
  POINT component = kSamplePlaces[0];
  ClientToScreen(view_, &component);
  Click(component, MouseButton::kRight);
  ChooseByLetter('D', kComponentDataTitle);  // "Modan-&Daten ..."
}

}  // namespace
