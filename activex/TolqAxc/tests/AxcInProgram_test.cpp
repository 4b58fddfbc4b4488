// The ActiveX container as a user reaches it in the staged program: the palette's register
// "ActiveX" loaded, the container dragged from it into a diagram and saved there, and its
// "Eigenschaften" opening "OCX-Controls" with the registered test control listed; a diagram
// with a configured container in its application window run there, built into a program,
// and that program started. Both programs are watched from outside: the control's window,
// its text and the application window's title.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "testing/editor/EditorHost.h"
#include "ActiveXContainer.h"
#include "AxcLibrary.h"
#include "AxcRes.h"
#include "testing/staged/BuildCommand.h"
#include "testing/staged/BuiltProgram.h"
#include "ContainerCommands.h"
#include "editor/EditorLibrary.h"
#include "editor/ElemObjectUIEditRun.h"
#include "testing/staged/EmptyDiagramInStagedProgram.h"
#include "values/Formats.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "InterfaceChoice.h"
#include "OcxInterfaces.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "base/RegistryValue.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/framework/ShownWindows.h"
#include "testing/staged/StagedProgram.h"
#include "TestCtlDescription.h"
#include "TestCtlMembers.h"
#include "testing/framework/sample/TolqTestLib.h"

namespace {

using namespace tolq::testing;
using tolq::axc::CActiveXContainer;
using tolq::axc::testing::kChooserCaption;

constexpr const char* kRegister = "ActiveX";
constexpr const char* kContainer = "ActiveX-Container";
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

// ---------------------------------------------------------------------------------------
// A diagram with the control in its application window

constexpr DWORD kExitAfterClose = 1;  // a built program's exit code once its window is closed
constexpr const char* kWindowFile = "gen/AppWindow2.gec";
constexpr const char* kContainerFile = "gen/TolqAxc_Container.gec";
constexpr const char* kTextFile = "gen/MemoryString.gec";
constexpr POINT kWindowPlace{100, 80};
constexpr POINT kContainerPlace{300, 80};
constexpr POINT kTextPlace{200, 200};
constexpr POINT kCounterPlace{320, 230};
// Own pins of the application window, of the text memory and of the counter's element.
constexpr int kWindowShown = 2;        // output "Geöffnet"
constexpr int kWindowSetProperty = 2;  // input "Eigenschaft setzen"
constexpr int kTextRead = 1;           // input "Lesen"
constexpr int kTextStore = 2;          // input "Speichern"
constexpr int kTextOut = 1;            // output "Inhalt"
// The user-interface view as a user arranges it: the application window (200 x 200 where it
// is placed) enlarged by its frame, and the container moved into its client area, where the
// whole control shows.
constexpr RECT kPlacedWindow{0, 0, 200, 200};
constexpr RECT kArrangedWindow{0, 0, 320, 300};
constexpr POINT kControlInWindow{40, 60};
constexpr const char* kControlWindowClass = "TolqTestCtlWindow";
constexpr const char* kCaptionText = "Vom Diagramm gesetzt";
constexpr const char* kFiredTitle = "1";  // the counter's text after the first Changed

// The container and the control-information server, as the program's registration finds
// them among its libraries.
struct StagedServer {
  const char* path;  // in the staged program's folder
  const char* file;
  const CLSID* firstClass;
};
constexpr StagedServer kServers[] = {{"system/TolqAxc/TolqOxc.dll", "TolqOxc.dll", &CLSID_OcxContainer},
                                     {"system/TolqAxc/TolqOcxInfo.dll", "TolqOcxInfo.dll", &CLSID_OcxControlInfo}};

// The server's classes taken out of the registry by its own DllUnregisterServer.
bool Unregister(const StagedServer& server) {
  const tolq::UniqueModule module(LoadLibraryA(StagedPath(server.path).c_str()));
  using Entry = HRESULT(STDAPICALLTYPE*)();
  const auto unregister =
      module ? reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DllUnregisterServer")))
             : nullptr;
  return unregister && unregister() == S_OK;
}

// The file registered for the class, or empty.
std::string RegisteredServer(const CLSID& clsid) {
  char path[MAX_PATH] = {};
  return tolq::ReadClassesRootText((tolq::ClassKeyOf(clsid) + "\\InprocServer32").c_str(), "", path, sizeof path)
             ? path
             : "";
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  const auto lower = [](std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return t;
  };
  return text.size() >= end.size() && lower(text.substr(text.size() - end.size())) == lower(end);
}

// The own pin (its index in the pin table) of the component whose name begins with `name`.
int OwnPinNamed(tolq::engine::Instance& instance, int component, bool input, const std::string& name) {
  const std::vector<tolq::testlib::BoundaryPin> pins = tolq::testlib::BoundaryPins(instance, component, input);
  for (std::size_t k = 0; k < pins.size(); ++k)
    if (pins[k].name.rfind(name, 0) == 0) {
      const auto& boundary = *instance.top().Find(component)->inner->boundaryRecords.descriptor();
      return tolq::engine::OwnPinIndex(input ? boundary.tableB : boundary.tableA, static_cast<int>(k) + 1);
    }
  ADD_FAILURE() << "the component has no " << (input ? "input " : "output ") << name;
  return -1;
}
int OwnPin(tolq::engine::Instance& instance, int component, bool input, int k) {
  const auto& boundary = *instance.top().Find(component)->inner->boundaryRecords.descriptor();
  return tolq::engine::OwnPinIndex(input ? boundary.tableB : boundary.tableA, k);
}

// The component holding a container at the top level of the diagram, or 0.
int ContainerComponent(tolq::engine::Instance& instance) {
  for (const ComponentNode* node = instance.GetInfo()->firstNode; node; node = node->next) {
    const auto* element = instance.top().Find(node->elementId);
    if (element && element->inner &&
        tolq::testlib::LibraryObject<CActiveXContainer>(instance, node->elementId, CLSID_TolqAxc))
      return node->elementId;
  }
  return 0;
}

// The container of the component configured for the test control as a user configures it:
// the control described, and "Control-Interface" choosing the put accessor of Caption, the
// method Fire and the event Changed; the editor puts the rebuilt component in place of the
// old one. The rebuilt component's id, or 0.
int ConfigureContainer(tolq::engine::Instance& instance, int component) {
  auto* container = tolq::testlib::LibraryObject<CActiveXContainer>(instance, component, CLSID_TolqAxc);
  if (!container) {
    ADD_FAILURE() << "no container in the placed component";
    return 0;
  }
  if (container->Description().DescribeControl("TolqTestCtl", kTestCtlProgId, kTestCtlClsid) != 1) {
    ADD_FAILURE() << "the test control was not described";
    return 0;
  }
  using namespace tolq::axc::testing;
  MembersToChoose() = {{kCaption, tolq::ax::kInvokePut, false},
                       {kFire, tolq::ax::kInvokeMethod, false},
                       {kChanged, tolq::ax::kInvokeMethod, true}};
  const tolq::axc::InterfaceEditor previous = tolq::axc::SetInterfaceEditor(&ChooseMembers);
  ChooseContainerCommand(instance, component, ID_AXC_CONTROL_INTERFACE);
  tolq::axc::SetInterfaceEditor(previous);
  const int rebuilt = ContainerComponent(instance);
  EXPECT_NE(rebuilt, component) << "the editor put the rebuilt component in place of the old one";
  return rebuilt == component ? 0 : rebuilt;
}

// The diagram as a user leaves it: an application window and, in its own diagram, the
// container configured for the test control, a text memory holding the caption and a pulse
// counter of the test library. The window's "shown" output reads the text into the
// control's Caption and pulses its Fire; its event Changed, counted, becomes the window's
// title by property. In the user-interface view the control lies inside the window.
void WriteControlDiagram(const std::string& path) {
  StartEngineInProcess(CLSID_TolqAxc);
  tolq::GetSystemService()->SetLoopThresholds(0, 0);  // as the program runs its engine
  EngineInstance* created = nullptr;
  ASSERT_EQ(tolq::GetSystemService()->NewDiagram("anwendung.wvr", &created), ENGINE_OK);
  auto* instance = static_cast<tolq::engine::Instance*>(created);
  int editorId = 0, editorIdentity = 0;
  ASSERT_EQ(CreateElementOf(*instance, CLSID_TolqEdit, 1, &editorId, &editorIdentity), ENGINE_OK);
  instance->GetComponent(1)->boundary->rect = kSampleExtent;
  const tolq::ScopeExit release([&] { instance->Release(); });
  const ComponentNode* placedWindow = PlaceSampleComponent(*instance, kWindowFile, kWindowPlace);
  const ComponentNode* placedText = PlaceSampleComponent(*instance, kTextFile, kTextPlace);
  const ComponentNode* placedContainer = PlaceSampleComponent(*instance, kContainerFile, kContainerPlace);
  ASSERT_TRUE(placedWindow && placedText && placedContainer);
  const int window = placedWindow->elementId, text = placedText->elementId;
  const int counter = PlaceElement(*instance, CLSID_TolqTestLib, TESTLIB_PULSETEXT, kCounterPlace);
  ASSERT_NE(counter, 0);
  // Shown in a window as the program shows a diagram: the inner editor of the container's
  // component learns the node it shows, the container its diagram.
  const tolq::ComPtr<WindowRegistry> registry = tolq::editor::testing::MakeWindowRegistry();
  ASSERT_TRUE(registry);
  HostWindow host;
  tolq::editor::testing::HostAttachment attachment;
  const int instanceId = attachment.Attach(instance, host.hwnd(), registry.get());
  const tolq::ScopeExit hidden([&] { registry->RemoveWindow(host.hwnd()); });
  const tolq::editor::SetupRecord setup{tolq::editor::kSetupMessage, instanceId, 1,
                                        FindNode(*instance, placedContainer->elementId)};
  instance->SendToElement(placedContainer->elementId, &setup);
  const int container = ConfigureContainer(*instance, placedContainer->elementId);
  ASSERT_NE(container, 0);

  // The caption kept in the text memory, fed once through a source that goes again.
  const int source = tolq::testlib::Source(*instance, text, kTextStore);
  tolq::StringValue caption{static_cast<int32_t>(std::strlen(kCaptionText)), const_cast<char*>(kCaptionText)};
  tolq::testlib::Feed(*instance, source, &caption, sizeof caption);
  ASSERT_EQ(instance->RemoveElement(source), ENGINE_OK);

  struct Wire {
    int from, output, to, input;
  };
  const Wire wires[] = {
      {window, OwnPin(*instance, window, false, kWindowShown), text, OwnPin(*instance, text, true, kTextRead)},
      {text, OwnPin(*instance, text, false, kTextOut), container, OwnPinNamed(*instance, container, true, "Caption(")},
      {window, OwnPin(*instance, window, false, kWindowShown), container, OwnPinNamed(*instance, container, true, "Fire(")},
      {container, OwnPinNamed(*instance, container, false, "Changed("), counter, TESTLIB_PULSETEXT_PULSES},
      {counter, TESTLIB_PULSETEXT_OUTPUT, window, OwnPin(*instance, window, true, kWindowSetProperty)},
  };
  for (const Wire& w : wires)
    ASSERT_EQ(instance->Connect(w.from, w.output, w.to, w.input), ENGINE_OK) << w.from << " -> " << w.to;

  // The container's control stands where its symbol lies in the diagram until it is moved.
  ArrangeInWindow(*instance, window, kPlacedWindow, kArrangedWindow, container,
                  POINT{kControlInWindow.x - kContainerPlace.x, kControlInWindow.y - kContainerPlace.y});
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
}

// Waits until the program's application window shows the test control inside it with the
// caption the diagram set.
template <class Program>
::testing::AssertionResult ShowsControlWithCaption(const Program& program, HWND window, DWORD milliseconds) {
  HWND control = program.WaitFor(
      [&]() -> HWND {
        HWND found = FindChild(window, kControlWindowClass);
        RECT outer{}, inner{}, both{};
        if (!found || WindowTextOf(found) != kCaptionText || !GetWindowRect(window, &outer) ||
            !GetWindowRect(found, &inner) || IsRectEmpty(&inner))
          return nullptr;
        return IntersectRect(&both, &outer, &inner) && EqualRect(&both, &inner) ? found : nullptr;
      },
      milliseconds);
  if (control)
    return ::testing::AssertionSuccess();
  HWND found = FindChild(window, kControlWindowClass);
  RECT outer{}, inner{};
  GetWindowRect(window, &outer);
  if (found)
    GetWindowRect(found, &inner);
  return ::testing::AssertionFailure() << "no control window with \"" << kCaptionText << "\" inside the window at "
                                       << outer.left << "," << outer.top << "-" << outer.right << "," << outer.bottom
                                       << "; " << (found ? "one with \"" + WindowTextOf(found) + "\"" : "none")
                                       << " at " << inner.left << "," << inner.top << "-" << inner.right << ","
                                       << inner.bottom << ", children:" << ChildClasses(window);
}

TEST_F(AxcInProgram, TheControlShowsInTheApplicationWindowInTheTestRunAndInTheBuiltProgram) {
  const std::string prepared = folder_ + "\\anwendung.wvr";
  const std::string target = folder_ + "\\anwendung";
  const tolq::ScopeExit removed([&] {
    DeleteFileA(prepared.c_str());
    DeleteFileA((target + ".exe").c_str());
  });
  WriteControlDiagram(prepared);
  if (HasFatalFailure())
    return;

  // A user's machine before the program's first start: the servers are not registered; the
  // program registers them as it starts.
  for (const StagedServer& server : kServers) {
    ASSERT_TRUE(Unregister(server)) << server.path;
    ASSERT_EQ(RegisteredServer(*server.firstClass), "") << server.path;
  }
  HWND frame = StartWithDiagramOpen(ide_, prepared, kStartWait, kStepWait);
  ASSERT_NE(frame, nullptr) << "the program did not show the diagram; " << ide_.State();
  for (const StagedServer& server : kServers) {
    const std::string registered = RegisteredServer(*server.firstClass);
    EXPECT_TRUE(EndsWithNoCase(registered, std::string("\\") + server.file)) << server.path << ": " << registered;
  }

  // The test run shows the control in the application window with the text the diagram set,
  // and its event reaches the window's title.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
  HWND window = WaitForSettledApplicationWindow(ide_, kStartWait);
  ASSERT_NE(window, nullptr) << "no application window in the test run:" << ShownWindows(ide_.Id());
  EXPECT_TRUE(ShowsControlWithCaption(ide_, window, kStepWait));
  EXPECT_TRUE(WaitForTitle(ide_, window, kFiredTitle, kStepWait)) << "the title is " << WindowTextOf(window);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);

  // Built through the menu and the save box.
  const SeenBox seen = BuildThroughMenu(ide_, frame, target, kStepWait, kStepWait);
  ASSERT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
  EXPECT_TRUE(ide_.Close(frame)) << ide_.State();

  // The built program shows the same, and ends with its window.
  BuiltProgram program(target + ".exe");
  ASSERT_TRUE(program.Start());
  window = WaitForSettledApplicationWindow(program, kStartWait);
  ASSERT_NE(window, nullptr) << "no application window in the built program:" << ShownWindows(program.Id())
                             << "; exit code " << program.WaitForExit(0);
  EXPECT_TRUE(ShowsControlWithCaption(program, window, kStepWait));
  EXPECT_TRUE(WaitForTitle(program, window, kFiredTitle, kStepWait)) << "the title is " << WindowTextOf(window);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterClose);
}

}  // namespace
