// A new user's first steps with the staged program, in a process of its own, under the
// German locale: "Datei" > "Neu" proposes the default template of the program directory,
// which gives an empty diagram "noname01.wvr"; it is saved through the "Speichern unter"
// box and opened again through the "Öffnen" box.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <string>

#include "framework/EngineServices.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/staged/StagedProgram.h"
#include "engine/include/TolqEngine.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

namespace {

using tolq::testing::FileBoxNameField;
using tolq::testing::FindProcessWindow;
using tolq::testing::FindViewTitled;
using tolq::testing::StagedProgram;
using tolq::testing::ViewTitles;
using tolq::testing::WindowTextOf;

constexpr UINT kGermanCodePage = 1252;
constexpr int kEditorElementId = 1;  // the diagram editor, the first element of every diagram
constexpr DWORD kStartWait = 90000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;

// A common file box: a dialog with a file name field, a file type list and its buttons
// (not a message box, nor one of the program's own dialogs).
bool IsFileBox(HWND box) {
  return FileBoxNameField(box) && GetDlgItem(box, cmb1) && GetDlgItem(box, IDOK) && GetDlgItem(box, IDCANCEL);
}

HWND FindFileBox(DWORD processId) { return FindProcessWindow(processId, tolq::testing::kDialogClass, IsFileBox); }

// The top-level nodes of a diagram file as the engine loads it: element ids, in order.
std::string DiagramNodes(const std::string& path) {
  SystemService* service = tolq::GetSystemService();
  EngineInstance* instance = nullptr;
  if (!service)
    return "no engine";
  // Files saved by the program carry its key: open them as the program does.
  const std::string key = LoadProgramKey();
  const char* keys[] = {key.c_str()};
  service->SetProgramKeyList(keys, kProgramKeyFlags);
  const int opened = service->OpenDiagram(path.c_str(), &instance);
  if (opened != ENGINE_OK || !instance)
    return "cannot be opened: " + std::to_string(opened) + " attributes " +
           std::to_string(GetFileAttributesA(path.c_str()));
  std::string nodes;
  const InfoRecord* info = instance->GetInfo();
  for (const ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next)
    nodes += std::to_string(node->elementId) + " ";
  instance->Release();
  return nodes;
}

class FirstUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());  // a first start
    DeleteFileA(saved_.c_str());
  }
  void TearDown() override {
    program_.End();
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    DeleteFileA(saved_.c_str());
  }

  // Starts the program; its frame, with the start-up picture sent away.
  HWND StartFrame() {
    if (!program_.Start(""))
      return nullptr;
    HWND frame = program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kFrameClass); }, kStartWait);
    if (HWND popup = FindProcessWindow(program_.Id(), kStartupPopupClass))
      PostMessageA(popup, WM_KEYDOWN, VK_SPACE, 0);
    return frame;
  }

  // A menu command of the frame, then the file box it shows, once it answers with its
  // texts: the box first found may still go away (the emulated box takes a while to settle),
  // so it is looked up again until it answers.
  HWND CommandBox(HWND frame, int command) {
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return program_.WaitFor(
        [&] {
          HWND box = FindFileBox(program_.Id());
          return box && !WindowTextOf(GetDlgItem(box, IDCANCEL)).empty() ? box : nullptr;
        },
        kStepWait);
  }

  // The box's file name once it shows one (the name it proposes).
  std::string ProposedName(HWND box) const {
    program_.WaitFor([&] { return WindowTextOf(FileBoxNameField(box)).empty() ? nullptr : box; }, kStepWait);
    return WindowTextOf(FileBoxNameField(box));
  }

  // Types `name` into the box's file name field and presses its OK button.
  static void Choose(HWND box, const std::string& name) {
    if (!name.empty())
      SendMessageTimeoutA(FileBoxNameField(box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()), SMTO_ABORTIFHUNG,
                          30000, nullptr);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  }

  HWND WaitForView(HWND frame, const std::string& title) {
    return program_.WaitFor([&] { return FindViewTitled(GetDlgItem(frame, tolq::testing::kMdiClientId), title); },
                            kStepWait);
  }

  // The code page of the German locale, and the default template where the template folder
  // setting points: an empty diagram with its editor.
  void ExpectShippedTemplate() {
    EXPECT_EQ(GetACP(), kGermanCodePage);
    EXPECT_NE(GetFileAttributesA(template_.c_str()), INVALID_FILE_ATTRIBUTES) << template_;
    EXPECT_EQ(DiagramNodes(template_), std::to_string(kEditorElementId) + " ");
    tolq::ReleaseSystemService();
  }

  const std::string template_ = tolq::testing::StageFolder() + "\\Tolqide\\noname.wvr";
  const std::string saved_ = tolq::testing::TempPath("tolq_first_use.wvr");
  StagedProgram program_;
};

TEST_F(FirstUseTest, NewTakesTheDefaultTemplateOfTheProgramDirectory) {
  ExpectShippedTemplate();

  // "Neu" from a control of the program takes the default template without asking: the
  // diagram is named after it ("noname01.wvr"); without a usable template the program would
  // fall back to an empty diagram named "noname.wvr".
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  HWND client = GetDlgItem(frame, tolq::testing::kMdiClientId);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_FILE_NEW, BN_CLICKED), reinterpret_cast<LPARAM>(client));
  EXPECT_NE(WaitForView(frame, "noname01.wvr"), nullptr) << ViewTitles(client);
  EXPECT_EQ(FindViewTitled(client, "noname.wvr"), nullptr);
  EXPECT_TRUE(program_.Close(frame));
}

// Driven through the program's common file boxes, as a user drives them: the proposed name
// taken with OK, a typed name taken with OK. The start-up picture may still be up when the
// template chooser opens; the chooser must outlive it.
TEST_F(FirstUseTest, NewFromTheProposedTemplateGivesAnEmptyDiagramThatIsSavedAndOpenedAgain) {
  ExpectShippedTemplate();

  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  HWND client = GetDlgItem(frame, tolq::testing::kMdiClientId);

  // "Neu": the template chooser proposes the default template in the template folder; its
  // own buttons speak German. Taken as proposed, the name resolves in the folder the box
  // opened in, so a box opened anywhere else could not take it.
  HWND chooser = CommandBox(frame, IDC_FILE_NEW);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(ProposedName(chooser), "noname.wvr");
  EXPECT_EQ(WindowTextOf(GetDlgItem(chooser, IDCANCEL)), "Abbrechen");
  Choose(chooser, "");
  HWND view = WaitForView(frame, "noname01.wvr");
  ASSERT_NE(view, nullptr) << ViewTitles(client) << " box: " << WindowTextOf(FindProcessWindow(program_.Id(), tolq::testing::kDialogClass));

  // "Speichern": an untitled diagram goes through the save box, then carries its path.
  HWND saveBox = CommandBox(frame, IDC_FILE_SAVE);
  ASSERT_NE(saveBox, nullptr);
  EXPECT_EQ(ProposedName(saveBox), "noname01.wvr");
  Choose(saveBox, saved_);
  EXPECT_NE(WaitForView(frame, saved_), nullptr) << ViewTitles(client);
  EXPECT_TRUE(program_.Close(frame));
  EXPECT_EQ(DiagramNodes(saved_), std::to_string(kEditorElementId) + " ");
  tolq::ReleaseSystemService();

  // "Öffnen" in the next start: the saved diagram comes back in its windows.
  frame = StartFrame();
  ASSERT_NE(frame, nullptr);
  client = GetDlgItem(frame, tolq::testing::kMdiClientId);
  HWND openBox = CommandBox(frame, IDC_FILE_OPEN);
  ASSERT_NE(openBox, nullptr);
  Choose(openBox, saved_);
  EXPECT_NE(WaitForView(frame, saved_), nullptr) << ViewTitles(client);
  EXPECT_TRUE(program_.Close(frame));
}

}  // namespace
