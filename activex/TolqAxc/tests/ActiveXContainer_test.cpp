// The ActiveX container placed by the real editor in a diagram of the real engine in the test
// process: the test control chosen in "OCX-Controls", members chosen for the interface, the
// editor putting the rebuilt component in place of the old one, the diagram saved and opened
// again; and the container's state, whole and damaged.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/editor/TwoAdders.h"
#include "ide/documents/ComponentReplace.h"
#include "HostedTestCtl.h"
#include "ActiveXContainer.h"
#include "AxcLibrary.h"
#include "AxcRes.h"
#include "CaptionPageTyping.h"
#include "ContainerCommands.h"
#include "ContainerSymbol.h"
#include "DeferringHost.h"
#include "framework/EngineServices.h"
#include "values/Formats.h"
#include "testing/framework/GuardedBuffer.h"
#include "testing/framework/InProcessEngine.h"
#include "editor/InnerRebuild.h"
#include "InstalledControls.h"
#include "engine/src/Instance.h"
#include "InterfaceChoice.h"
#include "InterfaceSheet.h"
#include "framework/LibraryServer.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/MessagePump.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/SavedState.h"
#include "testing/framework/SheetDriver.h"
#include "TestCtlDescription.h"
#include "TestCtlMembers.h"
#include "engine/include/TolqMessages.h"
#include "VariantMarshal.h"

namespace {

using namespace tolq::axc::testing;
using namespace tolq::axc;
using tolq::engine::Instance;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;
using tolq::testlib::BoundaryPin;
using namespace tolq::editor;
using namespace tolq::editor::testing;

// Drives the container through its menu commands and dialogs in a live editor, then checks its
// pins, its saved state and the calls recorded by the test control. The fixture keeps the base
// editor's diagram and a stack of diagrams opened later; Diagram(), Level() and Node() say which
// container is under test, and the pin, feed and state helpers go through them, so they serve a
// container at the top level and in a sub-diagram alike. A rebuild replaces the component, so ids
// and container pointers have to be fetched again after it. The last two tests work without an
// editor.
constexpr char kContainerElementFile[] = "TolqAxc_Container.gec";
constexpr POINT kCentre{200, 150};

// Takes the place of the sheet and plays a Cancel: it counts the call, empties the description it
// was handed and returns false. Emptying it gives the test its force, because a container that did
// not put its earlier description back would lose the chosen members.
bool CancelInterface(HWND, OcxControlDescription& description, IOcxContainer3*) {
  ++InterfaceEdits();
  description.ClearDescription();  // whatever the sheet did is undone
  return false;
}

// The members of the must-show: Foo, the put accessor of Value, Twice, Fire and the events
// Changed and Query (whose answer is passed by reference).
std::vector<Chosen> MustShowMembers() {
  // An entry is the member id, the invoke kind and whether the member is an event. The kind is
  // needed beside the id because a property's accessors share one id in COM; here only the put
  // accessor of Value is chosen. The order of the entries is also the order of the pins expected
  // below.
  return {{kValue, tolq::ax::kInvokePut, false}, {kFoo, tolq::ax::kInvokeMethod, false},
          {kTwice, tolq::ax::kInvokeMethod, false}, {kFire, tolq::ax::kInvokeMethod, false},
          {kChanged, tolq::ax::kInvokeMethod, true}, {kQuery, tolq::ax::kInvokeMethod, true}};
}

// The container's inputs and outputs for the must-show members, in their order.
std::vector<std::string> MustShowInputs() {
  // Four inputs come from the methods, one from Query, whose by-reference answer has to come back
  // in, and the two property inputs stand last: seven together. Changed takes no answer and so has
  // no input. Member pins end in a line break and property pins do not, which MemberPin() uses to
  // tell them apart.
  return {"Value()\n", "Foo(a, b)\n", "Twice(a)\n", "Fire()\n", "Query(answer)\n", "Eigenschaft lesen",
          "Eigenschaft schreiben"};
}
std::vector<std::string> MustShowOutputs() {
  // Value is a put accessor and Fire gives nothing back, so neither has an output. Twice hands its
  // result back through its parameter b, which is why that name stands in the brackets here while
  // the input shows a. With the two events and the property value this makes five.
  return {"Foo()\n", "Twice(b)\n", "Changed(current)\n", "Query(question, answer)\n", "Eigenschaftswert"};
}

class ContainerInEditor : public EngineEditor {
 protected:
  // A single container, 64 by 32 units around kCentre. Node() relies on there being just one
  // component, so a second placement here would leave the helpers without a definite container.
  std::vector<Placement> Placements() const override { return {{kContainerElementFile, kCentre, {64, 32}}}; }

  // The engine has to run in the process before the base fixture builds its diagram, because that
  // diagram already holds an element of this library. A fatal failure in the base set-up ends only
  // that function, hence the check before instance_ is used.
  void SetUp() override {
    tolq::testing::StartEngineInProcess(CLSID_TolqAxc);
    EngineEditor::SetUp();
    if (HasFatalFailure())
      return;
    // The user-interface view, where the control shows.
    HWND view = view1_.hwnd();
    // The message names view1_ as the parent for windows of the user-interface view. It has to
    // arrive before a control is chosen, since the control's window is created when the rebuilt
    // container is attached; a later test compares that window's parent with view1_.
    GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, SHELL_VIEW, &view};
    instance_->SendGuiMessage(&hostWindow);
    // From here on "Control-Interface" asks ChooseMembers instead of showing the modal sheet. The
    // editor function, the member table and the edit counter lie outside the fixture, so the old
    // function is kept for TearDown and the other two are reset, or the test before would show
    // through.
    previousEditor_ = SetInterfaceEditor(&ChooseMembers);
    MembersToChoose().clear();
    InterfaceEdits() = 0;
  }
  // Undoes the set-up from the outside in: the interface editor first, then the opened diagrams,
  // then the base diagram, and the system service only when the diagrams that use it are gone.
  void TearDown() override {
    SetInterfaceEditor(previousEditor_);
    // The diagrams opened from files go first, each out of its window, the latest first.
    while (!opened_.empty())
      CloseLatest();
    EngineEditor::TearDown();
    tolq::ReleaseSystemService();
  }

  // The diagram opened last goes out of its window; the one before is worked on again.
  void CloseLatest() {
    // The window is taken out of the registry while its handle is still valid; pop_back() then
    // destroys it together with the attachment and the diagram.
    if (registry_)
      registry_->RemoveWindow(opened_.back().window->hwnd());
    opened_.pop_back();
    // root_ still points into the diagram just destroyed. After the pop Diagram() yields the one
    // opened before, or instance_ when the stack is empty, and root_ has to follow it.
    root_ = Diagram()->GetComponent(1);
  }
  // The diagram the test works on: the newest one opened from a file, else the new one.
  EngineInstance* Diagram() const { return opened_.empty() ? instance_.get() : opened_.back().instance.get(); }
  // The downcast holds because the engine runs in this process, so the interface pointer is the
  // Instance object itself and no proxy. It gives the helpers the engine's own tables and
  // elements.
  Instance& Engine() const { return *static_cast<Instance*>(Diagram()); }
  // The diagram saved in `path` opened as a document opens it: the user-interface view given,
  // then shown in a window of its own. It is the diagram the test works on from then on.
  void Open(const char* path) {
    // The assertion leaves only this function when loading fails. Callers therefore check
    // HasFatalFailure() before they go on; without that they would work on the diagram shown
    // before.
    EngineInstance* loaded = nullptr;
    ASSERT_EQ(service_->LoadDiagram(path, &loaded), ENGINE_OK) << path;
    Show(tolq::ComPtr<EngineInstance>::Adopt(loaded));
  }
  // `instance` shown as a document shows a diagram; the diagram the test works on from then on.
  void Show(tolq::ComPtr<EngineInstance> instance) {
    // The window and the attachment are held by pointer, so their addresses stay the same when
    // `opened` is moved into the vector and when the vector grows. AttachTo() is handed the raw
    // address of the attachment and depends on that.
    OpenedDiagram opened{std::move(instance), std::make_unique<tolq::testing::HostWindow>(),
                         std::make_unique<HostAttachment>()};
    HWND view = view1_.hwnd();
    // Sent before AttachTo(), because attaching creates the control and its parent window has to
    // be known by then. All shown diagrams use the same view1_, so a control's parent is the same
    // before and after a reload.
    GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, SHELL_VIEW, &view};
    opened.instance->SendGuiMessage(&hostWindow);
    AttachTo(opened.instance.get(), opened.window->hwnd(), opened.attachment.get());
    // root_ is set together with the push, so that the base fixture's helpers and Diagram() speak
    // of the same diagram.
    root_ = opened.instance->GetComponent(1);
    opened_.push_back(std::move(opened));
  }
  // The level that holds the container: null for the diagram's top level.
  virtual tolq::engine::Diagram* Level() const { return nullptr; }
  // The container: the one component of the diagram.
  virtual ComponentNode* Node() const { return OnlyComponent(); }
  // Looked up at each call and not cached, because a rebuild gives the component a new id. The
  // result is 0 when no component is found.
  int Component() const {
    const ComponentNode* node = Node();
    return node ? node->elementId : 0;
  }
  // The container object itself, found through the element of this library inside the component.
  // The pointer is good only until the next rebuild, which puts another object in its place; tests
  // call this again after each command that rebuilds.
  CActiveXContainer* Container() {
    return tolq::testlib::LibraryObject<CActiveXContainer>(Engine(), Component(), CLSID_TolqAxc, Level());
  }

  virtual void Command(int id) { ChooseContainerCommand(Engine(), Component(), id, Level()); }
  // "Eigenschaften": the control named `name` chosen in "OCX-Controls" once the dialog shows.
  void ChooseTestControl(const char* name = "TolqTestCtl") {
    constexpr int kTicksUntilShown = 300;  // about nine seconds of the driver's ticks
    int ticks = 0;
    bool chosen = false;
    // Command() below returns only when the modal dialog has closed, so the choice has to be made
    // from the driver's ticks while the dialog runs. The driver is therefore set up first, with a
    // callback that looks for the dialog by its caption.
    SheetDriver driver({}, [&] {
      HWND dialog = tolq::testing::FindThreadDialog(kChooserCaption);
      if (!dialog) {
        // Compared with == so that a missing dialog is reported once, at tick 300, although the
        // ticks go on.
        if (++ticks == kTicksUntilShown)
          ADD_FAILURE() << "\"OCX-Controls\" did not open";
        return;
      }
      if (chosen)
        return;
      // Set before the messages go out. The dialog may still exist at the next tick, and a second
      // pass would choose and confirm again.
      chosen = true;
      HWND list = GetDlgItem(dialog, IDC_AXC_CONTROL_LIST);
      // Starting at -1 searches the whole list, and the match is on the full text, so
      // "TolqTestCtl" does not find "TolqTestCtlGone".
      const LRESULT at =
          SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
      EXPECT_NE(at, LB_ERR) << name << " is listed";
      SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
      // LB_SETCURSEL does not notify the parent, so the notice a mouse click would cause is sent
      // by hand; without it the dialog would not learn of the selection.
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_AXC_CONTROL_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      // Posted and not sent, so that this callback has returned before the dialog closes. When the
      // name is not listed the dialog is cancelled, which ends the modal loop and lets the test
      // fail instead of hanging.
      PostMessageA(dialog, WM_COMMAND, at == LB_ERR ? IDCANCEL : IDOK, 0);
    });
    Command(ID_AXC_PROPERTIES);
    EXPECT_TRUE(chosen) << "\"OCX-Controls\" was shown";
  }
  // "Control-Interface" with the members of the table chosen.
  void ChooseInterface(std::vector<Chosen> chosen) {
    // The table has to be filled before the command, which calls ChooseMembers while it runs. An
    // empty table leaves the earlier choice in the description, so ChooseInterface({}) is a
    // rebuild with unchanged members.
    MembersToChoose() = std::move(chosen);
    Command(ID_AXC_CONTROL_INTERFACE);
  }
  std::vector<BoundaryPin> Pins(bool inputs) {
    return tolq::testlib::BoundaryPins(Engine(), Component(), inputs, Level());
  }
  std::vector<std::string> PinNames(bool inputs) {
    std::vector<std::string> names;
    for (const BoundaryPin& p : Pins(inputs))
      names.push_back(p.name);
    return names;
  }
  // The name "OCX-Controls" lists for the installed control `progId`.
  static std::string ListedName(const char* progId) {
    // The chooser shows display names, while tests know a control by its ProgID, which does not
    // depend on the name it was registered with. The first entry with that ProgID wins; without
    // one the failure is recorded and the test goes on.
    for (const InstalledControl& control : ListInstalledControls())
      if (std::strcmp(control.progId, progId) == 0)
        return control.name;
    ADD_FAILURE() << progId << " is not installed";
    return {};
  }
  // The chosen control's member `name` of the invoke kind `kind`, among its events or methods.
  Chosen Member(const char* name, int32_t kind, bool event) {
    // Name and kind are compared together because the accessors of a property are separate entries
    // under one name. The description must already be that of the chosen control, so call this
    // only after ChooseTestControl().
    OcxControlDescription& description = Container()->Description();
    const int count = event ? description.GetEventCount() : description.GetMethodCount();
    for (int i = 0; i < count; ++i) {
      const OcxMemberEntry* member = event ? description.GetEvent(i) : description.GetMethod(i);
      if (std::strcmp(member->name, name) == 0 && member->invokeKind == kind)
        return {member->memberId, kind, event};
    }
    ADD_FAILURE() << description.GetName() << " has no member " << name << " of kind " << kind;
    // The failure above is not fatal, so an entry with member id 0 goes back and the test runs on
    // to its own checks.
    return {0, kind, event};
  }
  // The own number (from 1) of the container's input or output of the member `member`
  // (its name, the parameters in brackets and a line break).
  int MemberPin(bool input, const std::string& member) {
    // rfind() from position 0 is a test for a prefix. With the bracket added, "Navigate" matches
    // "Navigate(...)" but neither "Navigate2(...)" nor "BeforeNavigate2(...)", and the caller need
    // not know the parameter names. The line break at the end keeps property pins out. The number
    // returned counts from 1, so the first pin gives 1 and 0 means not found.
    const std::vector<BoundaryPin> pins = Pins(input);
    for (std::size_t i = 0; i < pins.size(); ++i)
      if (pins[i].name.rfind(member + "(", 0) == 0 && pins[i].name.back() == '\n')
        return static_cast<int>(i) + 1;
    ADD_FAILURE() << "the container has no " << (input ? "input" : "output") << " of " << member;
    return 0;
  }
  // The own number (from 1) of the container's input or output named `name`.
  int OwnPin(bool input, const std::string& name) {
    // Compares the whole name, line break included: "Foo()\n" is the output and "Foo(a, b)\n" the
    // input of the same member.
    const std::vector<BoundaryPin> pins = Pins(input);
    for (std::size_t i = 0; i < pins.size(); ++i)
      if (pins[i].name == name)
        return static_cast<int>(i) + 1;
    ADD_FAILURE() << "the container has no pin " << name;
    return 0;
  }
  // A source feeding the container's input `name`; its id.
  int SourceAt(const char* name) { return SourceAtPin(OwnPin(true, name)); }
  int SourceAtPin(int ownInput) { return tolq::testlib::Source(Engine(), Component(), ownInput, Level()); }
  // A recorder hearing the container's output `name`: `hook` gets every value that leaves.
  void Hear(const char* name, std::function<void(const void*)> hook) { HearPin(OwnPin(false, name), std::move(hook)); }
  void HearPin(int ownOutput, std::function<void(const void*)> hook) {
    // The hook gets a bare pointer and casts it to the format of the pin it listens to: int32_t
    // for an Integer, tolq::StringValue for a text. Calls on other inputs of the recorder or
    // without data are dropped here, so a hook may dereference at once. Tests let hooks capture
    // their locals by reference, so those locals must outlive the last value sent.
    const int recorder = tolq::testlib::AddRecorder(
        Engine(),
        [hook = std::move(hook)](tolq::testlib::RecordingElement&, SCPU*, int input, void* data, int) {
          if (input == tolq::testlib::kValueInput && data)
            hook(data);
        },
        Level());
    tolq::testlib::WireToRecorder(Engine(), Component(), ownOutput, recorder, Level());
  }
  void Feed(int source, void* data, int size) { tolq::testlib::Feed(Engine(), source, data, size, Level()); }
  // The container's own records and the control's stored properties (section -4, the first
  // one) of the state `bytes`: what a container without its control keeps. The symbol is
  // drawn anew from the control's registration.
  static std::pair<std::vector<std::vector<BYTE>>, std::vector<std::vector<BYTE>>> KeptRecords(
      const std::vector<BYTE>& bytes) {
    // The state is split into the container's own records and the sections after them. Four 0xFF
    // bytes, an int32_t of -1, are put before the sections for OcxState to read its records from.
    // Only these two parts are returned, so that a symbol drawn differently without the control
    // does not spoil the comparison.
    const tolq::testing::StateImage image = tolq::testing::StateImage::Of(bytes);
    std::vector<BYTE> sections(sizeof(int32_t), 0xFF);
    sections.insert(sections.end(), image.sections.begin(), image.sections.end());
    return {image.own, tolq::testing::OcxState::Of(sections).records};
  }
  std::vector<BYTE> ContainerState() const {
    // Saves the element as it is now, including what the control holds at this moment. A container
    // must exist, since the element is dereferenced at once.
    return tolq::testlib::SavedElementState(
        *tolq::testlib::LibraryElement(Engine(), Component(), CLSID_TolqAxc, Level()));
  }

  // The second build of the test control registered and chosen with the must-show members;
  // its control made.
  void ChooseGoneControl(tolq::testing::GoneControl& gone) {
    // The control is registered before the chooser opens, because the chooser lists installed
    // controls. `gone` belongs to the caller, who takes the registration away later. A failed
    // assertion ends only this helper, hence the HasFatalFailure() checks after the calls.
    ASSERT_TRUE(gone.Ready());
    ASSERT_EQ(gone.Register(), S_OK);
    ChooseTestControl("TolqTestCtlGone");
    ChooseInterface(MustShowMembers());
    ASSERT_NE(Container(), nullptr);
    ASSERT_NE(Container()->GetControlWnd(), nullptr) << "the control was made while it was registered";
  }
  // The control gone: reported once, and the container configured without it, its records as
  // they were in `saved`.
  void ExpectKeptWithoutControl(const MessageBoxCapture& boxes, const std::vector<BYTE>& saved) {
    // `boxes` has to be set up before the container is attached, or the report would be missed.
    // The count is asserted first because the next lines read the box at index 0.
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the missing control is reported once";
    EXPECT_EQ(boxes.Boxes()[0].text, "Das Objekt konnte nicht gefunden werden.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq ActiveX-Container");
    CActiveXContainer* container = Container();
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->IsConfigured());
    EXPECT_EQ(container->GetControlWnd(), nullptr);
    // The state is saved afresh while the control is missing, so the container has to write out
    // properties it could not hand to any control.
    EXPECT_EQ(KeptRecords(ContainerState()), KeptRecords(saved)) << "kept byte for byte";
  }

  InterfaceEditor previousEditor_ = nullptr;
  tolq::testing::HostWindow view1_;
  // Members are destroyed in the reverse of their order here: the attachment, then the window,
  // then the diagram. The diagram thus outlives what is attached to it, so keep this order when
  // adding a field.
  struct OpenedDiagram {
    tolq::ComPtr<EngineInstance> instance;
    std::unique_ptr<tolq::testing::HostWindow> window;
    std::unique_ptr<HostAttachment> attachment;  // lives as long as the diagram is shown
  };
  std::vector<OpenedDiagram> opened_;
};

TEST_F(ContainerInEditor, ChoosingTheControlGivesThePropertyPins) {
  MessageBoxCapture boxes;
  // Noted before the choice, because the rebuilt component comes with a new id; an unchanged id
  // would mean that the editor did not carry out the replacement.
  const int before = Component();
  ChooseTestControl();
  EXPECT_NE(Component(), before) << "the editor put the rebuilt component in place of the old one";
  CActiveXContainer* container = Container();
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->IsConfigured());
  EXPECT_STREQ(container->Description().GetName(), "TolqTestCtl");
  // No member is chosen yet, so only the fixed property pins are there: two inputs and one output.
  const std::vector<BoundaryPin> inputs = Pins(true), outputs = Pins(false);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].name, "Eigenschaft lesen");
  EXPECT_EQ(inputs[0].format, FORMAT_STRING);
  EXPECT_EQ(inputs[1].name, "Eigenschaft schreiben");
  // Structure formats are numbered from FORMAT_USER_FIRST upwards as they are made, so only the
  // range can be checked and not a fixed number.
  EXPECT_GE(inputs[1].format, FORMAT_USER_FIRST) << "a structure format of two texts";
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].name, "Eigenschaftswert");
  EXPECT_EQ(outputs[0].format, FORMAT_STRING);
  // gtest evaluates the streamed text only when the check fails, so index 0 is read just when
  // there is a box to show.
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

TEST_F(ContainerInEditor, ChosenMembersGiveTheirPinsAgainAtEveryRebuild) {
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  ASSERT_EQ(InterfaceEdits(), 1);
  // Pass 0 looks at the pins made by the first choice; pass 1 rebuilds with an empty table first
  // and expects the same pins, neither doubled nor lost.
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    SCOPED_TRACE(rebuild);
    if (rebuild)
      ChooseInterface({});  // the same choice again
    const std::vector<BoundaryPin> inputs = Pins(true), outputs = Pins(false);
    std::vector<std::string> inputNames, outputNames;
    for (const BoundaryPin& p : inputs)
      inputNames.push_back(p.name);
    for (const BoundaryPin& p : outputs)
      outputNames.push_back(p.name);
    EXPECT_EQ(inputNames, MustShowInputs());
    EXPECT_EQ(outputNames, MustShowOutputs());
    // The comparisons of names do not stop the test, while the lines below index up to inputs[3]
    // and outputs[2] and count on seven and five pins.
    if (inputs.size() != 7 || outputs.size() != 5)
      return;
    EXPECT_EQ(inputs[0].format, FORMAT_INTEGER);
    EXPECT_GE(inputs[1].format, FORMAT_USER_FIRST) << "Foo's structure {Integer, String}";
    EXPECT_EQ(inputs[2].format, FORMAT_INTEGER);
    EXPECT_EQ(inputs[3].format, FORMAT_IMPULS);
    EXPECT_EQ(outputs[0].format, FORMAT_INTEGER);
    EXPECT_EQ(outputs[2].format, FORMAT_INTEGER);
    // Evenly along the edges, k / (count + 1): inputs at y = k/8, outputs at y = k/6.
    const ComponentNode* node = Node();
    ASSERT_NE(node, nullptr);
    // With seven inputs the first lies at 1/8 = 0.125 and the last at 7/8 = 0.875 of the height,
    // so both ends keep the same distance from the corners. x is 0.0 for the left edge and 1.0,
    // further down, for the right one.
    for (int k = 0; k < 7; ++k) {
      const PinRecord* pin = PinOf(node, kCodeInputFirst + tolq::editor::kFirstGeneratedInput + k);
      ASSERT_NE(pin, nullptr);
      EXPECT_DOUBLE_EQ(pin->x, 0.0) << k;
      EXPECT_DOUBLE_EQ(pin->y, (k + 1) / 8.0) << k;
    }
    for (int k = 0; k < 5; ++k) {
      const PinRecord* pin = PinOf(node, kCodeOutputFirst + tolq::editor::kFirstGeneratedOutput + k);
      ASSERT_NE(pin, nullptr);
      EXPECT_DOUBLE_EQ(pin->x, 1.0) << k;
      EXPECT_DOUBLE_EQ(pin->y, (k + 1) / 6.0) << k;
    }
  }
}

TEST_F(ContainerInEditor, TheInnerElementsLieOneBesideTheOtherFromOneInsertionPoint) {
  // Each inner element lands 10 units right and down of the one inserted before it, on the
  // process's one insertion point: the first of the process at (30, 30).
  constexpr int kFirstPoint = 30;
  constexpr int kStep = 10;
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  const tolq::engine::Element* component = Engine().top().Find(Component());
  ASSERT_NE(component, nullptr);
  ASSERT_NE(component->inner, nullptr);
  std::vector<const ComponentNode*> inserted;
  // The list also holds the component's own elements, whose ids go up to kInnerOwnElement; only
  // those above it were inserted by the rebuild. The checks below need them in the order of
  // insertion, which is the order of the list.
  for (const ComponentNode* node = component->inner->component.firstNode; node; node = node->next)
    if (node->elementId > kInnerOwnElement)
      inserted.push_back(node);
  const std::size_t pins = MustShowInputs().size() + MustShowOutputs().size();
  // Seven inputs and five outputs make twelve mappers, thirteen elements with the handler.
  ASSERT_EQ(inserted.size(), 1 + pins) << "the handler and one mapper per pin";
  const POINT first{inserted[0]->x, inserted[0]->y};
  // Earlier rebuilds in the same process have already moved the insertion point, so the first
  // place is not fixed. It may be (30, 30), (40, 40) or further along the diagonal: equal
  // coordinates, not below 30, and a whole number of steps away.
  EXPECT_EQ(first.x, first.y);
  EXPECT_GE(first.x, kFirstPoint);
  EXPECT_EQ((first.x - kFirstPoint) % kStep, 0) << first.x;
  for (std::size_t i = 0; i < inserted.size(); ++i) {
    SCOPED_TRACE(i);
    // For the last of the thirteen, i = 12, the step is 120 units from the first.
    const int step = static_cast<int>(i) * kStep;
    EXPECT_EQ(inserted[i]->x, first.x + step);
    EXPECT_EQ(inserted[i]->y, first.y + step);
    EXPECT_TRUE(PtInRect(&inserted[i]->rect, POINT{inserted[i]->x, inserted[i]->y})) << "its symbol lies there";
  }
}

// Text values as the pins carry them.
tolq::StringValue TextValue(const char* text) {
  // Only points at the text, so the text has to live until the value has been fed. The length
  // leaves out the terminator: "x" gives 1. The cast is needed because the field is a pointer to
  // non-const characters.
  return {static_cast<int32_t>(std::strlen(text)), const_cast<char*>(text)};
}
std::string TextOf(const void* data) {
  const auto* text = static_cast<const tolq::StringValue*>(data);
  // Copies by length and does not look for a terminator. A null text counts as empty.
  return text->text ? std::string(text->text, static_cast<std::size_t>(text->length)) : "";
}
// Foo's two arguments, as its input pin carries them.
struct FooArguments {
  // Fed as raw bytes with sizeof, so the order and types of the fields have to match the structure
  // format of Foo's input: the Integer, then the String.
  int32_t a;
  tolq::StringValue b;
};

TEST_F(ContainerInEditor, ValuesAtThePinsCallTheControlAndItsAnswersAndEventsLeave) {
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  CActiveXContainer* container = Container();
  ASSERT_NE(container, nullptr);
  // The window and the handler are asserted because the rest of the test feeds pins that lead to
  // them. Both belong to the component as rebuilt by ChooseInterface(), so the container is
  // fetched after that call.
  ASSERT_NE(container->GetControlWnd(), nullptr) << "the control was created at attach";
  EXPECT_EQ(GetParent(container->GetControlWnd()), view1_.hwnd()) << "the control shows in the user-interface view";
  ASSERT_NE(container->Handler(), nullptr) << "the control handler inside the rebuilt component was bound";
  tolq::testctl::State* control = tolq::testing::TestCtlState();
  ASSERT_NE(control, nullptr);
  // Events leave through the window route of the view-1 host.
  tolq::axc::testing::DeferringWindow route(view1_.hwnd(), &Engine());

  std::vector<int32_t> fooResults, changed;
  std::vector<std::string> propertyTexts;
  int queries = 0;
  Hear("Foo()\n", [&](const void* data) { fooResults.push_back(*static_cast<const int32_t*>(data)); });
  Hear("Changed(current)\n", [&](const void* data) { changed.push_back(*static_cast<const int32_t*>(data)); });
  Hear("Eigenschaftswert", [&](const void* data) { propertyTexts.push_back(TextOf(data)); });
  // Query is answered "yes" while the control waits for its event call to return.
  int32_t yes = 1, one = 1;
  // The by-reference answer travels as an array value with one dimension of length one, whose
  // single element is `yes`. It points at the locals above, which stay alive to the end of the
  // test.
  tolq::ArrayValue answer{1, &one, &yes};
  // Sends the answer from within the call that delivers the question. The container thus gets it
  // on "Query(answer)" before its own send returns, while the control still waits in the event; an
  // answer sent later would come too late for the control to see it.
  const int answerer = tolq::testlib::AddRecorder(
      Engine(), [&](tolq::testlib::RecordingElement& self, SCPU* ctx, int input, void*, int) {
        if (input != tolq::testlib::kValueInput)
          return;
        ++queries;
        self.Send(ctx, tolq::testlib::kValueOutput, &answer, sizeof answer);
      });
  tolq::testlib::WireToRecorder(Engine(), Component(), OwnPin(false, "Query(question, answer)\n"), answerer);
  {
    const auto& inner = *Engine().top().Find(Component())->inner;
    // The way back is wired by hand, as WireToRecorder() only leads from the container to a
    // recorder. AddWire() wants the engine's pin index, so the own number found by name is
    // converted through the component's input table.
    Engine().AddWire(Engine().top(), answerer, tolq::testlib::kValueOutput, Component(),
                     tolq::engine::OwnPinIndex(inner.boundaryRecords.descriptor()->tableB,
                                               OwnPin(true, "Query(answer)\n")),
                     nullptr);
  }

  SCOPED_TRACE("a method with parameters and result");
  FooArguments foo{3, TextValue("x")};
  // Feeding runs the whole chain before it returns, so the record of the control and the recorded
  // output can be checked on the next lines. Foo gets 3 and "x" and answers 3 + 1 = 4.
  Feed(SourceAt("Foo(a, b)\n"), &foo, sizeof foo);
  EXPECT_EQ(control->recorded.lastMember, kFoo);
  EXPECT_EQ(control->recorded.lastArgCount, 2u);
  EXPECT_EQ(fooResults, std::vector<int32_t>{4}) << "Foo answers a plus the length of b";

  SCOPED_TRACE("a put accessor");
  int32_t fortyTwo = 42;
  Feed(SourceAt("Value()\n"), &fortyTwo, sizeof fortyTwo);
  EXPECT_EQ(control->value, 42);

  SCOPED_TRACE("properties written and read by name");
  // The input takes a structure of two texts, the name first. The value is a text too, and the
  // control's variable becomes the number 7, so the conversion on the way is covered as well.
  struct PropertyText {
    tolq::StringValue name, value;
  } level{TextValue("Level"), TextValue("7")};
  Feed(SourceAt("Eigenschaft schreiben"), &level, sizeof level);
  EXPECT_EQ(control->level, 7);
  // The source is kept in `read` because the same input is fed three times: once with "Level" and
  // twice with an unknown name.
  const int read = SourceAt("Eigenschaft lesen");
  tolq::StringValue levelName = TextValue("Level");
  Feed(read, &levelName, sizeof levelName);
  EXPECT_EQ(propertyTexts, std::vector<std::string>{"7"});
  {
    // Captured in a scope of its own so that only the two reads with the unknown name count. The
    // second read shows that the report is repeated, unlike that of a missing control, and the
    // size of propertyTexts that nothing was sent for either.
    MessageBoxCapture boxes;
    tolq::StringValue unknown = TextValue("Nichts");
    Feed(read, &unknown, sizeof unknown);
    Feed(read, &unknown, sizeof unknown);
    ASSERT_EQ(boxes.Boxes().size(), 2u) << "one box per read of an unknown name";
    EXPECT_EQ(boxes.Boxes()[0].text, "Falscher Eigenschaftsname!");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq ActiveX-Container");
    EXPECT_EQ(propertyTexts.size(), 1u);
  }

  SCOPED_TRACE("events leave on their outputs, and a by-reference answer reaches the control");
  // Set to false first, so that VARIANT_TRUE at the end can come only from the answer to this
  // event.
  control->recorded.queryAnswer = VARIANT_FALSE;
  int32_t pulse = 1;
  // Fire has no parameters, so its input is a mere impulse. In the control it raises both events:
  // Changed with the 42 written above, and Query, answered by the recorder.
  Feed(SourceAt("Fire()\n"), &pulse, sizeof pulse);
  EXPECT_EQ(changed, std::vector<int32_t>{42}) << "Changed carries the control's value";
  EXPECT_EQ(queries, 1);
  EXPECT_EQ(control->recorded.queryAnswer, VARIANT_TRUE) << "the answer came back before the event returned";
}

TEST_F(ContainerInEditor, AnEventWhoseTextDoesNotFitItsPinLeavesWithThePinsEmptyValue) {
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  ASSERT_NE(Container(), nullptr);
  ASSERT_NE(Container()->Handler(), nullptr);
  tolq::testctl::State* control = tolq::testing::TestCtlState();
  ASSERT_NE(control, nullptr);
  tolq::axc::testing::DeferringWindow route(view1_.hwnd(), &Engine());
  std::vector<int32_t> changed;
  Hear("Changed(current)\n", [&](const void* data) { changed.push_back(*static_cast<const int32_t*>(data)); });
  // Changed's value is declared a long; the control passes its caption, a text.
  control->switches.changedAsText = 1;
  int32_t pulse = 1;
  Feed(SourceAt("Fire()\n"), &pulse, sizeof pulse);
  // The control's state is shared by the whole process, so the switch is put back before the
  // check; later tests expect Changed to carry the number.
  control->switches.changedAsText = 0;
  // One element with the value 0: the event still leaves, exactly once, although its text cannot
  // be turned into an Integer.
  EXPECT_EQ(changed, std::vector<int32_t>{0}) << "Changed left on its Integer output, empty";
}

// Controls of another maker: Wine's web browser (a window whose events arrive) and its script
// control (no window, methods called by name).
TEST_F(ContainerInEditor, TheWebBrowserNavigatesAndTellsWhereItIs) {
  MessageBoxCapture boxes;
  ChooseTestControl(ListedName("Shell.Explorer.2").c_str());
  ASSERT_NE(Container(), nullptr);
  // Member() reads the description of the control just chosen, and it runs before
  // ChooseInterface() starts the rebuild. LocationURL is taken as a get accessor, so an impulse on
  // its input makes the text leave on its output.
  ChooseInterface({Member("Navigate", tolq::ax::kInvokeMethod, false),
                   Member("LocationURL", tolq::ax::kInvokeGet, false),
                   Member("BeforeNavigate2", tolq::ax::kInvokeMethod, true)});
  CActiveXContainer* container = Container();
  ASSERT_NE(container, nullptr);
  ASSERT_NE(container->GetControlWnd(), nullptr) << "the web browser shows a window";
  ASSERT_NE(container->Handler(), nullptr);
  tolq::axc::testing::DeferringWindow route(view1_.hwnd(), &Engine());
  int beforeNavigate = 0;
  std::vector<std::string> locations;
  HearPin(MemberPin(false, "BeforeNavigate2"), [&](const void*) { ++beforeNavigate; });
  HearPin(MemberPin(false, "LocationURL"), [&](const void* data) { locations.push_back(TextOf(data)); });

  // The address, and Navigate's optional flags, target frame, post data and headers left empty.
  struct NavigateArguments {
    // One field per parameter of Navigate, in their order: the address as a text and the four
    // optional parameters as integers. The zeros stand for values left empty.
    tolq::StringValue url;
    int32_t flags, targetFrame, postData, headers;
  } navigate{TextValue("about:blank"), 0, 0, 0, 0};
  Feed(SourceAtPin(MemberPin(true, "Navigate")), &navigate, sizeof navigate);
  constexpr DWORD kNavigationTime = 30000;
  // The browser navigates asynchronously, so unlike with the test control the event may come after
  // Feed() has returned. Messages are pumped until it arrives, for at most 30000 ms.
  EXPECT_TRUE(tolq::testing::PumpUntil([&] { return beforeNavigate > 0; }, kNavigationTime))
      << "BeforeNavigate2 did not leave the container";
  // Asked again until the navigation has arrived where it went.
  const int location = SourceAtPin(MemberPin(true, "LocationURL"));
  int32_t pulse = 1;
  EXPECT_TRUE(tolq::testing::PumpUntil(
      [&] {
        // Each round sends an impulse and collects one more answer; only the latest counts,
        // because LocationURL may still give the former place while the navigation is under way.
        Feed(location, &pulse, sizeof pulse);
        return !locations.empty() && locations.back() == "about:blank";
      },
      kNavigationTime))
      << "LocationURL gave " << (locations.empty() ? std::string("nothing") : locations.back());
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

TEST_F(ContainerInEditor, TheScriptControlEvaluatesInTheLanguageSetAtItsPin) {
  MessageBoxCapture boxes;
  ChooseTestControl(ListedName("MSScriptControl.ScriptControl.1").c_str());
  ASSERT_NE(Container(), nullptr);
  ChooseInterface({Member("Language", tolq::ax::kInvokePut, false), Member("Eval", tolq::ax::kInvokeMethod, false)});
  ASSERT_NE(Container(), nullptr);
  ASSERT_NE(Container()->Handler(), nullptr);
  // A control without a window is still usable: the handler is bound, and calls go through its
  // dispatch interface.
  EXPECT_EQ(Container()->GetControlWnd(), nullptr) << "the script control has no window";
  std::vector<int32_t> results;
  HearPin(MemberPin(false, "Eval"), [&](const void* data) { results.push_back(*static_cast<const int32_t*>(data)); });
  tolq::StringValue language = TextValue("VBScript"), expression = TextValue("1+2");
  // The language goes in first, since the script control cannot evaluate before it has one. "1+2"
  // then gives 3, read from the output as an Integer.
  Feed(SourceAtPin(MemberPin(true, "Language")), &language, sizeof language);
  Feed(SourceAtPin(MemberPin(true, "Eval")), &expression, sizeof expression);
  EXPECT_EQ(results, std::vector<int32_t>{3});
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

TEST_F(ContainerInEditor, EditingAndRunningSwitchTheControlsWindowAndUserMode) {
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  ASSERT_NE(Container(), nullptr);
  const HWND control = Container()->GetControlWnd();
  ASSERT_NE(control, nullptr);
  tolq::testctl::State* state = tolq::testing::TestCtlState();
  ASSERT_NE(state, nullptr);
  // The third row repeats the first to show that running comes back after editing. The window
  // handle is taken once before the loop, because a change of mode does not rebuild the component.
  const struct {
    const char* what;
    int displayMode;
    bool enabled;
    LONG userMode;
  } modes[] = {{"running", DISPLAYMODE_RUN, true, 1},
               {"editing", DISPLAYMODE_EDIT, false, 0},
               {"running again", DISPLAYMODE_RUN, true, 1}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.what);
    // Sent to the root of the diagram and not to the container, so the mode takes the way it takes
    // in the editor. The window is enabled only while running, so that clicks during editing do
    // not reach the control.
    BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, m.displayMode, host_.hwnd()};
    Diagram()->SendToRoot(&mode);
    EXPECT_EQ(IsWindowEnabled(control) != 0, m.enabled);
    // The type is checked beside the value: it shows that the control asked its site for the
    // ambient property and got a Boolean, not merely that a number happens to fit.
    EXPECT_EQ(state->recorded.userModeType, VT_BOOL) << "the control read its ambient UserMode";
    EXPECT_EQ(state->recorded.userMode, m.userMode);
  }
}

TEST_F(ContainerInEditor, ThePropertyFrameShowsTheControlsPageAndMarksTheDiagramChanged) {
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  ASSERT_NE(Container(), nullptr);
  ASSERT_NE(Container()->GetControlWnd(), nullptr);
  tolq::testctl::State* state = tolq::testing::TestCtlState();
  ASSERT_NE(state, nullptr);
  // The counters belong to the process-wide state of the test control and go on from test to test,
  // so the checks compare with these values and not with zero.
  const int pagesBefore = state->recorded.pagesActivated;
  const int appliesBefore = state->recorded.pageApplies;
  // Choosing the control and its members has already reported changes to the host. Clearing them
  // leaves HM_CHANGED to count only what the property frame causes.
  host_.ClearReceived();
  tolq::testing::CaptionPageTyping typing(L"Neu");
  // The frame is modal, so the typing goes on step by step from the driver's ticks while Command()
  // waits.
  SheetDriver driver({}, [&] { typing.Step(driver); });
  Command(ID_AXC_CONTROL_PROPERTIES);
  ASSERT_NE(typing.Edit(), nullptr) << "\"Eigenschaften des Controls\" did not show the control's page";
  EXPECT_EQ(state->recorded.pagesActivated, pagesBefore + 1);
  EXPECT_GT(Received(HM_CHANGED), 0) << "the diagram was not marked changed";
  // Under Wine the frame closes on OK without applying its pages (see the container server's
  // test); where it applies, the control's Caption is the typed text.
  if (state->recorded.pageApplies > appliesBefore) {
    EXPECT_EQ(std::wstring(state->caption), L"Neu");
  }
}

TEST_F(ContainerInEditor, AControlThatIsGoneIsReportedOnceAndTheContainerKeepsItsRecords) {
  tolq::testing::GoneControl gone;
  ChooseGoneControl(gone);
  if (HasFatalFailure())
    return;
  // Taken while the control is still registered and made; the comparison after the loss needs
  // these records as its reference.
  const std::vector<BYTE> saved = ContainerState();

  ASSERT_EQ(gone.Unregister(), S_OK);
  MessageBoxCapture boxes;
  ChooseInterface({});  // the same choice again: the rebuilt component is attached anew
  ExpectKeptWithoutControl(boxes, saved);
  if (HasFatalFailure())
    return;
  FooArguments foo{3, TextValue("x")};
  // The second report would come here if the container tried the missing control again at each
  // call; the count of boxes stays at one.
  Feed(SourceAt("Foo(a, b)\n"), &foo, sizeof foo);  // runs without the control
  EXPECT_EQ(boxes.Boxes().size(), 1u);

  ASSERT_EQ(gone.Register(), S_OK);
  // Registering alone changes nothing in the diagram. The container looks for its control again
  // when it is attached, which this rebuild brings about.
  ChooseInterface({});
  ASSERT_NE(Container(), nullptr);
  EXPECT_NE(Container()->GetControlWnd(), nullptr) << "registered again, the control comes back";
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(ContainerInEditor, ADiagramWhoseControlIsGoneOpensRunsAndKeepsTheControlForItsReturn) {
  tolq::testing::GoneControl gone;
  ChooseGoneControl(gone);
  if (HasFatalFailure())
    return;
  constexpr int32_t kStoredValue = 31;
  int32_t value = kStoredValue;
  Feed(SourceAt("Value()\n"), &value, sizeof value);
  ASSERT_EQ(gone.state()->value, kStoredValue);
  const std::vector<BYTE> saved = ContainerState();
  const std::vector<BoundaryPin> inputs = Pins(true), outputs = Pins(false);
  // Two files: `configured` is written with the control present, `savedWithout` by the diagram
  // that was opened without it. The second shows that the container writes on properties it could
  // not apply itself.
  TemporaryFile configured("tolq_axc_gone.wvr"), savedWithout("tolq_axc_gone_again.wvr");
  ASSERT_EQ(instance_->Save(configured.c_str()), 0);

  ASSERT_EQ(gone.Unregister(), S_OK);
  {
    MessageBoxCapture boxes;
    Open(configured.c_str());
    ASSERT_FALSE(HasFatalFailure());
    ExpectKeptWithoutControl(boxes, saved);
    ASSERT_FALSE(HasFatalFailure());
    // The pins come from the description saved with the container and not from the control, so
    // wires in the diagram stay connected while the control is missing.
    EXPECT_EQ(Pins(true), inputs);
    EXPECT_EQ(Pins(false), outputs);
    ASSERT_EQ(Diagram()->Save(savedWithout.c_str()), 0);

    std::vector<int32_t> fooResults;
    Hear("Foo()\n", [&](const void* data) { fooResults.push_back(*static_cast<const int32_t*>(data)); });
    FooArguments foo{3, TextValue("x")};
    Feed(SourceAt("Foo(a, b)\n"), &foo, sizeof foo);
    // An empty result, not a zero: no value leaves the output at all when there is no control to
    // call.
    EXPECT_TRUE(fooResults.empty()) << "the diagram runs; without the control nothing answers";
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }

  ASSERT_EQ(gone.Register(), S_OK);
  // Cleared so that the 31 expected below can only have come from the file.
  gone.state()->value = 0;
  MessageBoxCapture boxes;
  Open(savedWithout.c_str());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(Container(), nullptr);
  EXPECT_NE(Container()->GetControlWnd(), nullptr) << "registered again, the control comes back";
  EXPECT_EQ(gone.state()->value, kStoredValue) << "with the properties saved without it";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

TEST_F(ContainerInEditor, ADiagramNamingARegisteredClassThatIsNoControlMakesNothingAndNamesTheControl) {
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  ASSERT_NE(Container(), nullptr);
  // The description names the control's property page instead: registered, and no control.
  std::vector<BYTE> description = Container()->Description().SaveDescription();
  const auto* control = reinterpret_cast<const BYTE*>(&tolq::testing::kTestCtlClsid);
  // The class id is looked up by its 16 bytes and overwritten in place by another of the same
  // size, so the lengths in the description stay right and it still loads.
  const auto at = std::search(description.begin(), description.end(), control, control + sizeof(CLSID));
  ASSERT_NE(at, description.end());
  std::memcpy(&*at, &tolq::testing::kTestCtlPageClsid, sizeof(CLSID));
  ASSERT_EQ(Container()->Description().LoadDescription(description.data(), static_cast<int>(description.size())), 1);
  TemporaryFile named("tolq_axc_no_control.wvr");
  // No command is run after the change, so the running container keeps its control; the altered
  // class id takes effect when the file is opened.
  ASSERT_EQ(instance_->Save(named.c_str()), 0);
  tolq::testctl::State* state = tolq::testing::TestCtlState();
  ASSERT_NE(state, nullptr);
  // The replaced class is the property page, and the control's state counts the pages made. An
  // unchanged count after opening shows that the container did not create the object just to find
  // out that it is no control.
  const int pagesMade = state->recorded.pagesMade;

  MessageBoxCapture boxes;
  Open(named.c_str());
  ASSERT_FALSE(HasFatalFailure());
  CActiveXContainer* container = Container();
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->IsConfigured());
  EXPECT_EQ(state->recorded.pagesMade, pagesMade) << "the class the diagram names was never made";
  EXPECT_EQ(container->GetControlWnd(), nullptr);
  IOcxContainer3* hosting = container->GetContainer();
  // Either there is no hosting container or it holds no control; both mean that nothing was made.
  // The box names the control by the name in its description, which the exchanged class id leaves
  // as it was.
  EXPECT_TRUE(!hosting || !hosting->GetControlDispatch()) << "nothing hosted";
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Das Control TolqTestCtl ist nicht installiert.");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq ActiveX-Container");
}

TEST_F(ContainerInEditor, InstalledControlsComeBackFromTheDiagramWithTheirProperties) {
  struct Case {
    const char* progId;
    bool testControl;
  } const cases[] = {{tolq::testing::kTestCtlProgId, true},
                     {"Shell.Explorer.2", false},
                     {"MSScriptControl.ScriptControl.1", false}};
  tolq::testctl::State* state = tolq::testing::TestCtlState();
  ASSERT_NE(state, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progId);
    // The last round left an opened diagram on top, and the helpers would work on that one.
    // Closing it brings instance_ back, in which the next control is chosen and which is saved
    // below.
    while (!opened_.empty())
      CloseLatest();
    ChooseTestControl(ListedName(c.progId).c_str());
    ASSERT_NE(Container(), nullptr);
    constexpr int32_t kSavedValue = 23;
    // Only the test control has a state that can be looked into; for the other two the test stops
    // at showing that the control was made again.
    if (c.testControl) {
      ChooseInterface(MustShowMembers());
      int32_t value = kSavedValue;
      Feed(SourceAt("Value()\n"), &value, sizeof value);
      ASSERT_EQ(state->value, kSavedValue);
    }
    TemporaryFile saved("tolq_axc_installed.wvr");
    ASSERT_EQ(instance_->Save(saved.c_str()), 0);
    // Set to zero after saving, so that 23 has to come back from the file.
    state->value = 0;
    MessageBoxCapture boxes;
    Open(saved.c_str());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Container(), nullptr);
    IOcxContainer3* hosting = Container()->GetContainer();
    ASSERT_NE(hosting, nullptr);
    // The dispatch interface is checked and not the window, because the script control has none.
    EXPECT_NE(hosting->GetControlDispatch(), nullptr) << "the control was made";
    if (c.testControl) {
      EXPECT_EQ(state->value, kSavedValue) << "with the properties saved with it";
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  }
}

TEST_F(ContainerInEditor, TheMembersChosenInTheInterfaceSheetBecomePins) {
  ChooseTestControl();
  // Puts the real sheet in place of ChooseMembers for this test. TearDown() sets the function that
  // was there before the fixture, so nothing has to be undone here.
  SetInterfaceEditor(&ShowInterfaceSheet);
  bool confirmed = false;
  SheetDriver driver({}, tolq::testing::OnceShown(&tolq::testing::FindThreadSheet, [&](HWND sheet) {
                       // The sheet opens on its methods page, so the current page holds the member
                       // list. Foo is then selected, the selection is notified by hand as
                       // LB_SETCURSEL does not do it, and "add" is pressed, all before the sheet
                       // is confirmed.
                       HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                       HWND members = GetDlgItem(page, IDC_AXC_MEMBERS);
                       const LRESULT foo = SendMessageA(members, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                        reinterpret_cast<LPARAM>("Foo"));
                       EXPECT_NE(foo, LB_ERR);
                       SendMessageA(members, LB_SETCURSEL, static_cast<WPARAM>(foo), 0);
                       SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_AXC_MEMBERS, LBN_SELCHANGE),
                                    reinterpret_cast<LPARAM>(members));
                       SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_AXC_ADD, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_AXC_ADD)));
                       confirmed = true;
                       // PSM_PRESSBUTTON presses OK as a user would, so the pages get their apply
                       // notices, by which the sheet knows that it was confirmed.
                       SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
                     }));
  Command(ID_AXC_CONTROL_INTERFACE);
  ASSERT_TRUE(confirmed) << "\"OCX-Interface\" did not show";
  std::vector<std::string> inputs, outputs;
  for (const BoundaryPin& p : Pins(true))
    inputs.push_back(p.name);
  for (const BoundaryPin& p : Pins(false))
    outputs.push_back(p.name);
  // Just the pins of Foo beside the fixed property pins, which shows that nothing else was chosen
  // along the way.
  EXPECT_EQ(inputs, (std::vector<std::string>{"Foo(a, b)\n", "Eigenschaft lesen", "Eigenschaft schreiben"}));
  EXPECT_EQ(outputs, (std::vector<std::string>{"Foo()\n", "Eigenschaftswert"}));
}

TEST_F(ContainerInEditor, ACancelledInterfaceLeavesDescriptionAndInsideAsTheyWere) {
  ChooseTestControl();
  ChooseInterface({{kFoo, tolq::ax::kInvokeMethod, false}});
  // Id, description and pins are taken before the cancelled edit. An unchanged id shows that no
  // rebuild took place, since a rebuild would have given a new one.
  const int component = Component();
  const std::vector<BYTE> saved = Container()->Description().SaveDescription();
  const std::vector<BoundaryPin> inputs = Pins(true);
  SetInterfaceEditor(&CancelInterface);
  Command(ID_AXC_CONTROL_INTERFACE);
  // One call from ChooseInterface() and one from CancelInterface, so the command did reach the
  // editor function and was not refused earlier.
  EXPECT_EQ(InterfaceEdits(), 2);
  EXPECT_EQ(Component(), component) << "nothing was rebuilt";
  EXPECT_EQ(Container()->Description().SaveDescription(), saved);
  EXPECT_EQ(Pins(true), inputs);
}

TEST_F(ContainerInEditor, TheDiagramIsSavedAndOpenedAgainWithTheContainerAsItWas) {
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  const int component = Component();
  const std::vector<BYTE> state = tolq::testlib::SavedElementState(
      *tolq::testlib::LibraryElement(Engine(), component, CLSID_TolqAxc));
  const std::vector<BoundaryPin> inputs = Pins(true), outputs = Pins(false);
  TemporaryFile saved("tolq_axc_container.wvr");
  ASSERT_EQ(instance_->Save(saved.c_str()), 0);
  EngineInstance* loaded = nullptr;
  ASSERT_EQ(service_->LoadDiagram(saved.c_str(), &loaded), ENGINE_OK);
  tolq::ComPtr<EngineInstance> reopened = tolq::ComPtr<EngineInstance>::Adopt(loaded);
  // This copy is loaded but not shown: it has no window and is not in opened_, so what is compared
  // is what came from the file, before any control is attached. `reopened` holds it to the end of
  // the test.
  Instance& copy = *static_cast<Instance*>(reopened.get());
  // Elements keep their ids in the file, so the id from the saved diagram finds the container in
  // the copy.
  ASSERT_NE(copy.top().Find(component), nullptr);
  EXPECT_EQ(tolq::testlib::BoundaryPins(copy, component, true), inputs);
  EXPECT_EQ(tolq::testlib::BoundaryPins(copy, component, false), outputs);
  const tolq::engine::Element* element = tolq::testlib::LibraryElement(copy, component, CLSID_TolqAxc);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(tolq::testlib::SavedElementState(*element), state) << "the container's state byte for byte";
  auto* container = tolq::testlib::LibraryObject<CActiveXContainer>(copy, component, CLSID_TolqAxc);
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->IsConfigured());
  const OcxMemberEntry* foo = container->Description().FindMethod(kFoo, tolq::ax::kInvokeMethod);
  ASSERT_NE(foo, nullptr);
  // The output format and the flags are kept in the description itself, so the next rebuild can
  // make the same pins without asking the user.
  EXPECT_TRUE(foo->flags & tolq::ax::kMemberChosen);
  EXPECT_TRUE(foo->flags & tolq::ax::kMemberHasOutput);
  EXPECT_EQ(foo->outputFormat, FORMAT_INTEGER);
}

// ---------------------------------------------------------------------------------------
// Inside a sub-diagram

// The container inside a sub-diagram: a diagram file holding its editor and a container,
// placed as a component of the diagram as a diagram file is placed. A user reaches the
// container's menu where the sub-diagram is opened in place (a copy in a window of its own,
// its components one level up), and the copy is written back into the diagram.
class ContainerInSubDiagram : public ContainerInEditor {
 protected:
  static constexpr SIZE kSubDiagramSize{160, 120};
  // The level of the container's own element there: below the diagram's and the sub-diagram's
  // editors.
  static constexpr int kLevelInSubDiagram = 2;
  // Points into subFile_, a member of the fixture, so the path stays valid as long as the
  // placement is used.
  std::vector<Placement> Placements() const override { return {{subFile_.c_str(), kCentre, kSubDiagramSize}}; }
  // Builds the file before placing it: a new diagram gets the editor as its element, the container
  // is placed in that, and the whole is saved under p.file. Only then is the file placed in the
  // diagram under test. A null result means that one of the steps failed.
  ComponentNode* PlaceFromFile(const Placement& p) override {
    EngineInstance* made = nullptr;
    EXPECT_EQ(service_->NewDiagram("tolq_axc_sub.wvr", &made), ENGINE_OK);
    const auto sub = tolq::ComPtr<EngineInstance>::Adopt(made);
    if (!sub)
      return nullptr;
    int id = -1, identity = -1;
    EXPECT_EQ(CreateElementOf(*sub.get(), CLSID_TolqEdit, 1, &id, &identity), ENGINE_OK);
    ComponentRecord* root = sub->GetComponent(1);
    if (!root || !PlaceComponentFromFile(sub.get(), root, kContainerElementFile, kCentre, {64, 32}))
      return nullptr;
    EXPECT_EQ(sub->Save(p.file), 0) << p.file;
    return PlaceComponentFromPath(instance_.get(), root_, p.file, p.centre, p.size);
  }

  // The sub-diagram opened in place as the development environment opens it: a copy of its
  // inside, its elements one level up, shown in a window of its own.
  void OpenInPlace() {
    EngineInstance* made = nullptr;
    // SubDiagram() has to be asked while inPlace_ is still false, since it gives 0 afterwards.
    ASSERT_EQ(Diagram()->OpenSubInstance(SubDiagram(), "tolq_axc_in_place.wvr", &made), ENGINE_OK);
    auto copy = tolq::ComPtr<EngineInstance>::Adopt(made);
    const InfoRecord* info = copy->GetInfo();
    GUIMESSAGE reset{GUIMSG_RESETTRANSFORM, nullptr, 0, nullptr};
    // Both messages go out before Show() attaches the copy and makes it the diagram under test.
    // The first goes to the copy's first node, or to id 0 when there is none.
    copy->SendGuiToNode(info && info->firstNode ? info->firstNode->elementId : 0, &reset);
    BSTMESSAGE levelDown{STDMSG_LEVELDOWN, nullptr, 0, nullptr};
    copy->SendToRoot(&levelDown);
    Show(std::move(copy));
    // From now on the container is at the top level of the diagram under test: Level() gives null,
    // and Node() and Command() take the ways of the base fixture.
    inPlace_ = true;
  }
  // The copy written back in place of the sub-diagram, and closed.
  void WriteBack() {
    EngineInstance* copy = Diagram();
    // The copy lies on top of opened_, so the diagram it belongs to is the one below it, or
    // instance_ when the copy is the only one.
    EngineInstance* diagram = opened_.size() > 1 ? opened_[opened_.size() - 2].instance.get() : instance_.get();
    diagram->Refresh();
    copy->Refresh();
    // The copy is named by its id, so it has to be alive until the replacement is done;
    // CloseLatest() may come only after this. subInDiagram_ must have been set before
    // OpenInPlace().
    SendReplace(diagram, copy->GetId(), {{subInDiagram_}});
    CloseLatest();
    inPlace_ = false;
  }

  // The sub-diagram: the one component of the diagram.
  int SubDiagram() const {
    const ComponentNode* node = inPlace_ ? nullptr : OnlyComponent();
    return node ? node->elementId : 0;
  }
  tolq::engine::Diagram* Level() const override {
    return inPlace_ ? nullptr : tolq::testlib::SubLevel(Engine(), SubDiagram());
  }
  // The container: the one component inside the sub-diagram (of the copy while it is open).
  ComponentNode* Node() const override {
    if (inPlace_)
      return OnlyComponent();
    const ComponentNode* sub = OnlyComponent();
    // The sub-diagram's inside is found by the identity of its node and not by its element id.
    // Nodes of other kinds are passed over, so only placed components count.
    const ComponentRecord* record = sub ? Diagram()->GetComponent(sub->identity) : nullptr;
    std::vector<ComponentNode*> components;
    for (ComponentNode* n = record ? record->firstNode : nullptr; n; n = n->next)
      if (n->kind == KIND_DIAGRAM)
        components.push_back(n);
    EXPECT_EQ(components.size(), 1u) << "one component in the sub-diagram";
    return components.empty() ? nullptr : components.front();
  }

  // A command of the container's menu. Inside the diagram the container offers no menu (only
  // components of the level below the editor do); a command handed to it there as the editor
  // hands back a chosen one rebuilds it where it is. The diagram's editor carries out the
  // replacement when a send of its own ends, as the one a host asks for after a replacement.
  void Command(int id) override {
    if (inPlace_) {
      ContainerInEditor::Command(id);
      return;
    }
    const tolq::engine::Element* element =
        tolq::testlib::LibraryElement(Engine(), Component(), CLSID_TolqAxc, Level());
    ASSERT_NE(element, nullptr) << "no container in the sub-diagram";
    tolq::testlib::ChooseMenuCommand(Engine(), Component(), element->id, id, Level());
    // Tells the editor that the replacement may be carried out now. When this returns the rebuilt
    // container is in place, so the callers can look at its pins at once.
    GUIMESSAGE done{GUIMSG_REPLACEDONE, nullptr, 0, nullptr};
    Diagram()->SendGuiMessage(&done);
  }

  // The value the members' run gives the control.
  static constexpr int32_t kValueSet = 42;
  // Foo called with {3, "x"} answers 4, Value is set to kValueSet, and Fire makes Changed
  // leave with it.
  void ExpectMembersRun(tolq::testctl::State& control) {
    std::vector<int32_t> fooResults, changed;
    Hear("Foo()\n", [&](const void* data) { fooResults.push_back(*static_cast<const int32_t*>(data)); });
    Hear("Changed(current)\n", [&](const void* data) { changed.push_back(*static_cast<const int32_t*>(data)); });
    FooArguments foo{3, TextValue("x")};
    // Cleared because the state outlives the test and would still name Foo from an earlier run.
    control.recorded.lastMember = 0;
    Feed(SourceAt("Foo(a, b)\n"), &foo, sizeof foo);
    EXPECT_EQ(control.recorded.lastMember, kFoo);
    EXPECT_EQ(fooResults, std::vector<int32_t>{4}) << "Foo answers a plus the length of b";
    int32_t value = kValueSet, pulse = 1;
    // Written before Fire, because Changed carries the control's value at the moment it is raised.
    Feed(SourceAt("Value()\n"), &value, sizeof value);
    EXPECT_EQ(control.value, kValueSet);
    Feed(SourceAt("Fire()\n"), &pulse, sizeof pulse);
    EXPECT_EQ(changed, std::vector<int32_t>{kValueSet}) << "Changed left the container";
  }
  // The control's variable Level written with `level` and read back by name.
  void ExpectPropertiesRun(tolq::testctl::State& control, int32_t level) {
    std::vector<std::string> texts;
    Hear("Eigenschaftswert", [&](const void* data) { texts.push_back(TextOf(data)); });
    // The property value only points into this string, so it has to live until the feed is over.
    const std::string text = std::to_string(level);
    struct PropertyText {
      tolq::StringValue name, value;
    } property{TextValue("Level"), TextValue(text.c_str())};
    Feed(SourceAt("Eigenschaft schreiben"), &property, sizeof property);
    EXPECT_EQ(control.level, level);
    tolq::StringValue levelName = TextValue("Level");
    Feed(SourceAt("Eigenschaft lesen"), &levelName, sizeof levelName);
    EXPECT_EQ(texts, std::vector<std::string>{text});
  }

  TemporaryFile subFile_{"tolq_axc_sub.wvr"};
  // Says which of two places the helpers look in: the copy opened in place, or the sub-diagram
  // within the diagram.
  bool inPlace_ = false;
  int subInDiagram_ = 0;  // the sub-diagram opened in place
};

TEST_F(ContainerInSubDiagram, IsConfiguredInPlaceRunsInTheDiagramAndIsSavedThere) {
  MessageBoxCapture boxes;
  // Kept before opening in place, because WriteBack() needs the id when SubDiagram() can no longer
  // tell it.
  subInDiagram_ = SubDiagram();
  ASSERT_NE(subInDiagram_, 0);
  OpenInPlace();
  ASSERT_FALSE(HasFatalFailure());
  ChooseTestControl();
  ChooseInterface(MustShowMembers());
  ASSERT_NE(Container(), nullptr);
  ASSERT_TRUE(Container()->IsConfigured());
  const std::vector<BoundaryPin> inputs = Pins(true), outputs = Pins(false);
  WriteBack();
  ASSERT_FALSE(HasFatalFailure());

  SCOPED_TRACE("written back into the sub-diagram");
  ASSERT_NE(SubDiagram(), 0);
  // Writing back makes a new container inside the sub-diagram, so the pointer from the copy must
  // not be used any more. Its pins have to equal those noted in the copy.
  CActiveXContainer* container = Container();
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->IsConfigured());
  EXPECT_EQ(Pins(true), inputs);
  EXPECT_EQ(Pins(false), outputs);
  std::vector<std::string> inputNames;
  for (const BoundaryPin& p : inputs)
    inputNames.push_back(p.name);
  EXPECT_EQ(inputNames, MustShowInputs());

  SCOPED_TRACE("running in the diagram");
  ASSERT_NE(container->GetControlWnd(), nullptr) << "the control was created at attach";
  ASSERT_NE(container->Handler(), nullptr) << "the control handler inside the rebuilt component was bound";
  tolq::testctl::State* control = tolq::testing::TestCtlState();
  ASSERT_NE(control, nullptr);
  tolq::axc::testing::DeferringWindow route(view1_.hwnd(), &Engine());
  ExpectMembersRun(*control);

  SCOPED_TRACE("saved and opened again");
  // Taken after the members have run, so the stored properties include the 42 that was written.
  // The control's value is set to zero after saving and has to be 42 again once the file is
  // opened.
  const std::vector<BYTE> state = ContainerState();
  TemporaryFile saved("tolq_axc_in_sub.wvr");
  ASSERT_EQ(Diagram()->Save(saved.c_str()), 0);
  control->value = 0;
  Open(saved.c_str());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(Container(), nullptr);
  EXPECT_TRUE(Container()->IsConfigured());
  EXPECT_EQ(ContainerState(), state) << "the container's state byte for byte";
  EXPECT_EQ(Pins(true), inputs);
  EXPECT_EQ(Pins(false), outputs);
  EXPECT_NE(Container()->GetControlWnd(), nullptr) << "the control is made again";
  EXPECT_EQ(control->value, kValueSet) << "with the properties saved";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

TEST_F(ContainerInSubDiagram, RebuiltWhereItIsTheSubDiagramStaysAroundIt) {
  MessageBoxCapture boxes;
  const int sub = SubDiagram();
  ChooseTestControl();
  // The container sits one level deeper than the command's diagram. The id of the sub-diagram
  // staying the same shows that the replacement hit the container and not the component around it.
  ASSERT_EQ(SubDiagram(), sub) << "the sub-diagram was replaced by the container's inside";
  ASSERT_NE(Container(), nullptr);
  // The level decides whether the container takes part in the diagram as a nested element, so a
  // rebuild has to give it the old one back.
  EXPECT_EQ(Container()->GetLevel(), kLevelInSubDiagram) << "two editors above it, as before the rebuild";
  EXPECT_TRUE(Container()->IsConfigured());
  EXPECT_STREQ(Container()->Description().GetName(), "TolqTestCtl");
  const std::vector<BoundaryPin> inputs = Pins(true), outputs = Pins(false);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].name, "Eigenschaft lesen");
  EXPECT_EQ(inputs[1].name, "Eigenschaft schreiben");
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].name, "Eigenschaftswert");

  SCOPED_TRACE("saved, opened again and run");
  const std::vector<BYTE> state = ContainerState();
  TemporaryFile saved("tolq_axc_rebuilt_in_sub.wvr");
  ASSERT_EQ(Diagram()->Save(saved.c_str()), 0);
  Open(saved.c_str());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(SubDiagram(), sub);
  ASSERT_NE(Container(), nullptr);
  EXPECT_EQ(ContainerState(), state) << "the container's state byte for byte, the control's properties with it";
  EXPECT_EQ(Pins(true), inputs);
  ASSERT_NE(Container()->GetControlWnd(), nullptr) << "the control is made";
  tolq::testctl::State* control = tolq::testing::TestCtlState();
  ASSERT_NE(control, nullptr);
  constexpr int32_t kLevel = 7;
  // Run on the reopened diagram without another command, so the property pins work straight from
  // the file.
  ExpectPropertiesRun(*control, kLevel);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// Rebuilt where it is, the container is attached at once, rebuild after rebuild: its control
// shows in the user-interface view, values at its pins reach the control and its answers and
// events leave, without the diagram being opened again.
TEST_F(ContainerInSubDiagram, RebuiltAgainAndAgainWhereItIsRunsAtOnce) {
  MessageBoxCapture boxes;
  const int sub = SubDiagram();
  tolq::testctl::State* control = tolq::testing::TestCtlState();
  ASSERT_NE(control, nullptr);
  tolq::axc::testing::DeferringWindow route(view1_.hwnd(), &Engine());
  struct Rebuild {
    const char* what;
    std::function<void()> step;
    std::vector<std::string> inputs, outputs;
    bool members;  // the chosen members run too
  };
  // The rows build on each other: the control is chosen first, then its members, then the same
  // members once more with an empty table. They cannot be reordered or run alone.
  const Rebuild rebuilds[] = {
      {"the control chosen", [&] { ChooseTestControl(); }, {"Eigenschaft lesen", "Eigenschaft schreiben"},
       {"Eigenschaftswert"}, false},
      {"members chosen", [&] { ChooseInterface(MustShowMembers()); }, MustShowInputs(), MustShowOutputs(), true},
      {"the same members again", [&] { ChooseInterface({}); }, MustShowInputs(), MustShowOutputs(), true},
  };
  // Counts up to 1, 2 and 3 over the rebuilds, so that each pass writes a level the control does
  // not hold yet; a write that got lost would leave the former number.
  int32_t written = 0;
  for (const Rebuild& rebuild : rebuilds) {
    SCOPED_TRACE(rebuild.what);
    const int before = Component();
    rebuild.step();
    ASSERT_EQ(SubDiagram(), sub) << "the sub-diagram stays around the container";
    ASSERT_NE(Component(), before) << "the rebuilt container was put in place of the old one";
    CActiveXContainer* container = Container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetLevel(), kLevelInSubDiagram);
    EXPECT_EQ(PinNames(true), rebuild.inputs);
    EXPECT_EQ(PinNames(false), rebuild.outputs);
    ASSERT_NE(container->GetControlWnd(), nullptr) << "the control was made where the container landed";
    EXPECT_EQ(GetParent(container->GetControlWnd()), view1_.hwnd()) << "in the user-interface view";
    ASSERT_NE(container->Handler(), nullptr) << "the control handler inside the rebuilt container was bound";

    // The property pins exist from the first rebuild on, so they are tried each time; the member
    // pins only in the rows that have members chosen.
    ExpectPropertiesRun(*control, ++written);
    if (rebuild.members)
      ExpectMembersRun(*control);
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// The state alone

TEST(ContainerState, SavedWholeAndReadBackFromDamagedRecords) {
  // A container without engine, editor or control: the description is read from the control's type
  // information, and one member is marked to see whether the mark survives.
  CActiveXContainer source;
  ASSERT_EQ(source.Description().DescribeControl("TolqTestCtl", tolq::testing::kTestCtlProgId,
                                                 tolq::testing::kTestCtlClsid),
            1);
  source.Description().FindMethod(kFoo, tolq::ax::kInvokeMethod)->flags |= tolq::ax::kMemberChosen;
  source.SetConfigured();
  const std::vector<BYTE> good = tolq::testing::SavedState(source);
  constexpr std::size_t kOwnRecords = 2;
  const tolq::testing::StateImage parts = tolq::testing::StateImage::Of(good, kOwnRecords);
  ASSERT_EQ(parts.own.size(), kOwnRecords);
  const std::vector<std::vector<BYTE>>& records = parts.own;
  ASSERT_EQ(records[0].size(), sizeof(tolq::axc::ContainerRecord));
  EXPECT_STREQ(reinterpret_cast<const char*>(records[0].data()), "Version 01.0000");
  // Splitting and joining gives the same bytes again. The damaged states below are made in this
  // way, so they differ from `good` only where a record was replaced.
  EXPECT_EQ(parts.Bytes(), good);

  // Works on a copy, so the cases do not add up. The index counts from 0, while the texts of the
  // cases speak of records 1 and 2.
  auto with = [&parts](std::size_t index, const std::vector<BYTE>& replacement) {
    tolq::testing::StateImage changed = parts;
    changed.own[index] = replacement;
    return changed.Bytes();
  };
  std::vector<BYTE> otherVersion = records[0];
  // Index 9 is the second digit: "Version 01.0000" becomes "Version 02.0000", of the same length
  // but another version.
  otherVersion[9] = '2';
  std::vector<BYTE> shortRecord(records[0].begin(), records[0].begin() + 20);
  std::vector<BYTE> progIdLength = records[1];
  // Chosen close to the largest int32_t, 2147483647: adding 16 to 2147483632 already overflows. A
  // range check that adds an offset to the length before comparing would let it pass.
  const int32_t huge = 0x7FFFFFF0;
  std::memcpy(progIdLength.data(), &huge, 4);
  std::vector<BYTE> cut(records[1].begin(), records[1].begin() + static_cast<std::ptrdiff_t>(records[1].size() / 2));
  struct Case {
    const char* what;
    std::vector<BYTE> state;
    bool configured;
    bool described;
  } cases[] = {
      {"whole", good, true, true},
      {"record 1 of another version", with(0, otherVersion), false, true},
      {"record 1 shorter than 24 bytes", with(0, shortRecord), false, true},
      {"no description (4 zero bytes)", with(1, {0, 0, 0, 0}), true, false},
      {"a ProgID length past the record", with(1, progIdLength), true, false},
      {"a description cut in half", with(1, cut), true, false},
      {"an empty record 2", with(1, {}), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuardedBuffer guarded(c.state);
    CActiveXContainer loaded;
    loaded.LoadState(guarded.data(), static_cast<int>(c.state.size()));
    EXPECT_EQ(loaded.IsConfigured(), c.configured);
    EXPECT_EQ(std::string(loaded.Description().GetName()), c.described ? "TolqTestCtl" : "");
    if (c.described) {
      const OcxMemberEntry* foo = loaded.Description().FindMethod(kFoo, tolq::ax::kInvokeMethod);
      ASSERT_NE(foo, nullptr);
      EXPECT_TRUE(foo->flags & tolq::ax::kMemberChosen);
    }
    // Saving is done for the damaged states too, since a container must be able to write out
    // whatever it made of them. Only the whole state has to give the same bytes.
    const std::vector<BYTE> again = tolq::testing::SavedState(loaded);
    if (c.configured && c.described) {
      EXPECT_EQ(again, good) << "saved again byte for byte";
    }
  }
}

// The module ends at the last comma, for a path may hold commas: "C:\\my,dir\\ctl.dll, 3" gives
// the full path and 3. The blank after the comma may be missing. A value is refused without a
// comma, without a module, without a number or with characters after it, and 70000 is refused
// because a resource number has 16 bits, at most 65535.
TEST(ContainerSymbolText, ToolboxValuesAreReadAsModuleAndNumber) {
  struct Case {
    const char* value;
    bool parsed;
    const char* module;
    int id;
  } cases[] = {
      {"C:\\x\\ctl.dll, 1", true, "C:\\x\\ctl.dll", 1},
      {"C:\\x\\ctl.dll,207", true, "C:\\x\\ctl.dll", 207},
      {"C:\\my,dir\\ctl.dll, 3", true, "C:\\my,dir\\ctl.dll", 3},
      {"C:\\x\\ctl.dll", false, "", 0},
      {"C:\\x\\ctl.dll, ", false, "", 0},
      {"C:\\x\\ctl.dll, 1x", false, "", 0},
      {", 1", false, "", 0},
      {"C:\\x\\ctl.dll, 70000", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string module;
    int id = 0;
    EXPECT_EQ(ParseToolboxBitmap(c.value, &module, &id), c.parsed);
    // Module and number mean something only after a successful parse, so they are not looked at
    // for refused values.
    if (c.parsed) {
      EXPECT_EQ(module, c.module);
      EXPECT_EQ(id, c.id);
    }
  }
}

}  // namespace
